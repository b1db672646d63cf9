// Numbered timers as due times: firing, periods, replacing and killing.
#include "carddash/ui/TimerTable.h"

#include <gtest/gtest.h>

using namespace carddash::ui;

TEST(TimerTableTest, FiresOncePerPeriodAndKeepsItsPeriodFromTheFiring)
{
    CTimerTable timers;
    timers.Set(10, 20, 1000);
    EXPECT_EQ(timers.NextDue(), 1020u);
    EXPECT_FALSE(timers.TakeDue(1019));
    EXPECT_EQ(timers.TakeDue(1020), 10u);
    EXPECT_FALSE(timers.TakeDue(1020)); // not again at the same time
    // Late by 50 ms: one firing, then 20 ms from then (missed periods are dropped).
    EXPECT_EQ(timers.TakeDue(1090), 10u);
    EXPECT_FALSE(timers.TakeDue(1090));
    EXPECT_EQ(timers.NextDue(), 1110u);
}

TEST(TimerTableTest, EarliestFirstAndLowestNumberOnTies)
{
    CTimerTable timers;
    timers.Set(12, 5000, 0);
    timers.Set(11, 20, 0);
    timers.Set(10, 20, 0);
    EXPECT_EQ(timers.TakeDue(6000), 10u);
    EXPECT_EQ(timers.TakeDue(6000), 11u);
    EXPECT_EQ(timers.TakeDue(6000), 12u);
    EXPECT_FALSE(timers.TakeDue(6000));
}

TEST(TimerTableTest, SetReplacesKillRemovesAndZeroBecomesTheMinimum)
{
    CTimerTable timers;
    timers.Set(1, 750, 0);
    timers.Set(1, 100, 50); // replaced: due at 150
    EXPECT_EQ(timers.Period(1), 100u);
    EXPECT_EQ(timers.NextDue(), 150u);
    EXPECT_TRUE(timers.Kill(1));
    EXPECT_FALSE(timers.Kill(1));
    EXPECT_TRUE(timers.Empty());
    EXPECT_FALSE(timers.NextDue());

    timers.Set(2, 0, 0);
    EXPECT_EQ(timers.Period(2), CTimerTable::kMinimumPeriodMs);
    EXPECT_FALSE(timers.TakeDue(0));
}
