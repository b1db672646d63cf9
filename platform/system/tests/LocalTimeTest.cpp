// Local times: the lenient conversion of the card's times and calendar
// days, and the text of the record files, in a zone with daylight saving.
#include "platform/LocalTime.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace platform;

namespace {

class LocalTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        // UTC+1, daylight saving UTC+2 from the last Sunday of March (a rule, so
        // that no zone file is needed)
        env.Set("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
    }
    void TearDown() override
    {
        env.Unset("TZ");
        tzset();
    }
    platform_testing::TempEnvironment env;
};

// 2008-05-14 10:20:30 there (daylight saving).
constexpr int64_t kMay14 = 1210753230;

} // namespace

TEST_F(LocalTime, FieldsCarryOverAsMktimeReadsThem)
{
    struct Case {
        int year, month, day, hour, minute, second;
        int64_t seconds;
    } cases[] = {
        {2008, 5, 14, 10, 20, 30, kMay14},
        {2008, 4, 44, 10, 20, 30, kMay14},             // day 44 of April
        {2007, 17, 14, 10, 20, 30, kMay14},            // month 17 of 2007
        {2008, 5, 14, 9, 80, 30, kMay14},              // minute 80
        {2008, 1, 1, 0, 0, 0, 1199142000},             // standard time, UTC+1
        {1970, 1, 1, 1, 0, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MakeLocalTime(c.year, c.month, c.day, c.hour, c.minute, c.second), c.seconds)
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;

    // In range, the checked conversion agrees.
    int64_t checked = 0;
    ASSERT_TRUE(LocalTimeToSeconds(2008, 5, 14, 10, 20, 30, checked));
    EXPECT_EQ(checked, kMay14);
    EXPECT_FALSE(LocalTimeToSeconds(2008, 4, 44, 10, 20, 30, checked));
}

TEST_F(LocalTime, TextOfTheRecordFiles)
{
    EXPECT_EQ(LocalTimeText(kMay14), "2008-05-14 10:20:30");
    EXPECT_EQ(LocalTimeText(0), "1970-01-01 01:00:00");
    EXPECT_EQ(LocalTimeText(1199142000 - 1), "2007-12-31 23:59:59");
    EXPECT_EQ(LocalTimeText(MakeLocalTime(999, 3, 4, 5, 6, 7)), "0999-03-04 05:06:07") << "four year digits";
    int64_t back = 0;
    ASSERT_TRUE(LocalTimeToSeconds(2008, 5, 14, 10, 20, 30, back));
    EXPECT_EQ(LocalTimeText(back), "2008-05-14 10:20:30") << "the text reads back to the same moment";
}

TEST(CalendarDays, DatesAndDaysSince1970BothWays)
{
    struct Case {
        int year, month, day;
        int64_t days;
    } cases[] = {
        {1970, 1, 1, 0},      {1969, 12, 31, -1},   {2000, 2, 29, 11016}, {2000, 3, 1, 11017},
        {2100, 3, 1, 47541},  {1601, 1, 1, -134774}, {2008, 5, 14, 14013},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DaysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day)), c.days)
            << c.year << "-" << c.month << "-" << c.day;
        int year = 0, month = 0, day = 0;
        CivilFromDays(c.days, year, month, day);
        EXPECT_EQ(year, c.year) << c.days;
        EXPECT_EQ(month, c.month) << c.days;
        EXPECT_EQ(day, c.day) << c.days;
    }
}
