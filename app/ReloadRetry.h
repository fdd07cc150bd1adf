#pragma once

#include <cstdint>

namespace quillan {

// When to try reading a file that changed on disk again. A program that writes a file (a TeX
// run, a download) leaves it half written for a moment: an attempt that fails is repeated
// every RetryInterval until GiveUpAfter has passed since the last change was seen; a further
// change starts the wait again. Times are milliseconds of any steady clock.
class TReloadRetry {
public:
    static constexpr int RetryInterval = 250;
    static constexpr int GiveUpAfter = 5000;

    // A change was seen: attempts may go on until GiveUpAfter from now.
    void Changed(int64_t now);
    // An attempt failed: the delay before the next one, or -1 to give up.
    int Failed(int64_t now);
    // An attempt succeeded (or the file was given up on).
    void Finished() { FActive = false; }
    bool IsActive() const { return FActive; }

private:
    int64_t FLastChange = 0;
    bool FActive = false;
};

} // namespace quillan
