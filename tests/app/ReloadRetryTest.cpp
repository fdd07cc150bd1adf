#include "app/ReloadRetry.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

TEST(TReloadRetry, FailedAttemptsAreRetriedUntilFiveSecondsAfterTheLastChange)
{
    TReloadRetry retry;
    EXPECT_EQ(retry.Failed(0), -1) << "nothing changed";
    retry.Changed(1000);
    struct TCase {
        int64_t Now;
        int Delay;
    };
    // Every quarter second, the last wait cut short at the limit, then no more.
    for (const TCase& c : {TCase{1100, 250}, TCase{3000, 250}, TCase{5900, 100}, TCase{6000, -1}, TCase{6100, -1}})
        EXPECT_EQ(retry.Failed(c.Now), c.Delay) << c.Now;
    EXPECT_FALSE(retry.IsActive());

    // A change while retrying gives the writer another five seconds.
    retry.Changed(10000);
    EXPECT_EQ(retry.Failed(14000), 250);
    retry.Changed(14500);
    EXPECT_EQ(retry.Failed(19000), 250);
    EXPECT_EQ(retry.Failed(19500), -1);

    retry.Changed(20000);
    retry.Finished();
    EXPECT_EQ(retry.Failed(20100), -1) << "a success ends the retries";
}

} // namespace
} // namespace quillan
