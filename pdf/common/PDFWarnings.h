#pragma once

#include "PDFExceptions.h"

#include <cstddef>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quillan {

// An error that was absorbed so that drawing could go on: where it happened (an operator, a
// font, an image, ...) and what it said, with how often the same pair occurred.
struct TPDFWarning {
    std::string Kind;
    std::string Message;
    int Count = 0;
};

// The errors absorbed while a page was drawn or read. Equal warnings are counted once; a
// hostile page can repeat an error millions of times, so distinct ones are capped.
class TPDFWarningLog {
public:
    static constexpr size_t MaxDistinct = 200;

    void Add(std::string_view kind, std::string_view message);
    const std::vector<TPDFWarning>& GetWarnings() const { return FWarnings; }
    // Warnings that came after the cap and are in no entry.
    long long GetUnlistedCount() const { return FUnlistedCount; }

private:
    std::vector<TPDFWarning> FWarnings;
    long long FUnlistedCount = 0;
};

// Makes the log the one this thread's absorbed errors go to until the scope ends; scopes nest,
// the innermost log wins (a scope without a log keeps the one already listening). Code that absorbs an error calls PDFWarn whether or not a log listens.
class TPDFWarningScope {
public:
    explicit TPDFWarningScope(TPDFWarningLog* log);
    ~TPDFWarningScope();
    TPDFWarningScope(const TPDFWarningScope&) = delete;
    TPDFWarningScope& operator=(const TPDFWarningScope&) = delete;

private:
    TPDFWarningLog* FPrevious;
};

// Records an absorbed error in this thread's current log, if there is one.
void PDFWarn(std::string_view kind, std::string_view message);
// The same for an exception: its message, or a generic text for errors outside the engine.
void PDFWarn(std::string_view kind, const std::exception& error);

// The one way to absorb a document's fault: runs work, and when it raises an engine error the
// error goes to the warning log under the kind and the fallback stands for the result. Errors
// that are no fault of the document (memory exhausted, a programming error outside the
// engine's hierarchy) pass through.
template <class TWork>
void PDFAbsorbError(std::string_view kind, TWork&& work)
{
    try {
        work();
    } catch (const EPDFException& error) {
        PDFWarn(kind, error);
    }
}

template <class TWork, class TResult = std::invoke_result_t<TWork>>
TResult PDFAbsorbError(std::string_view kind, TWork&& work, std::type_identity_t<TResult> fallback)
{
    try {
        return work();
    } catch (const EPDFException& error) {
        PDFWarn(kind, error);
        return fallback;
    }
}

// For probes whose failure is an answer rather than a fault to report (a repair scan trying a
// candidate object, a check counting unreadable objects, a function tried as a table): runs
// work and gives its result, or nothing when it failed (for work without a result, whether it
// finished). Running out of memory says nothing about the document and passes through.
template <class TWork, class TResult = std::invoke_result_t<TWork>>
auto PDFProbe(TWork&& work) -> std::conditional_t<std::is_void_v<TResult>, bool, std::optional<TResult>>
{
    try {
        if constexpr (std::is_void_v<TResult>) {
            work();
            return true;
        } else {
            return work();
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace quillan
