/*
 * Turns the time left before giving up into a delay.
 */
#include "ReloadRetry.h"

#include <algorithm>

namespace quillan {

void TReloadRetry::Changed(int64_t now)
{
    FLastChange = now;
    FActive = true;
}

int TReloadRetry::Failed(int64_t now)
{
    if (!FActive)
        return -1;
    const int64_t left = FLastChange + GiveUpAfter - now;
    if (left <= 0) {
        FActive = false;
        return -1;
    }
    // Failing 4900 ms after the change leaves 100, below 250.
    return static_cast<int>(std::min<int64_t>(RetryInterval, left));
}

} // namespace quillan
