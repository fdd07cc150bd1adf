#pragma once

#include <exception>
#include <utility>

namespace quillan {

// Runs a cleanup when the scope ends, however it ends. A cleanup that raises while an error
// is already on its way out is dropped, so that the first error is the one reported.
template <class TCleanup>
class TPDFScopeGuard {
public:
    explicit TPDFScopeGuard(TCleanup cleanup) : FCleanup(std::move(cleanup)) {}
    TPDFScopeGuard(const TPDFScopeGuard&) = delete;
    TPDFScopeGuard& operator=(const TPDFScopeGuard&) = delete;

    ~TPDFScopeGuard() noexcept(false)
    {
        if (!FActive)
            return;
        if (std::uncaught_exceptions() > FUncaught) {
            try {
                FCleanup();
            } catch (...) {
            }
        } else {
            FCleanup();
        }
    }

    // The cleanup will not run.
    void Dismiss() { FActive = false; }

private:
    TCleanup FCleanup;
    int FUncaught = std::uncaught_exceptions();
    bool FActive = true;
};

} // namespace quillan
