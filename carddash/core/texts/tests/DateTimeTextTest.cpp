// Dates and times: the five styles in both locales, and parsing both date
// forms with two-digit years and clamped fields.
#include "carddash/DateTimeText.h"
#include "carddash_testing/UtcTime.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>

using namespace carddash;
using platform_testing::TempEnvironment;

namespace {

using carddash_testing::Utc;

// Local time is UTC for these tests, so that the expected values are fixed.
class DateTimeText : public ::testing::Test {
protected:
    // Setting TZ is not enough on its own: tzset makes localtime_r and mktime use the new zone
    // before any test runs.
    void SetUp() override
    {
        env.Set("TZ", "UTC");
        tzset();
    }
    void TearDown() override { tzset(); }
    TempEnvironment env;
};

} // namespace

TEST_F(DateTimeText, StylesInTheChineseLocale)
{
    env.Set("LANG", "zh_CN.GBK");
    // Utc gives the seconds of a UTC moment, which with TZ set to UTC is also the local time the
    // formatter sees.
    const int64_t morning = Utc(2008, 5, 6, 9, 5, 3);
    const int64_t evening = Utc(2008, 5, 6, 21, 5, 3);
    struct Case {
        int64_t time;
        int style;
        const char *text;
    } cases[] = {
        {morning, kDateTimeNoSeconds, "2008-5-6 9:05"},
        {evening, kDateTimeNoSeconds, "2008-5-6 21:05"},
        {morning, kDateTimeFull, "2008-5-6 9:05:03"},
        {morning, kDateOnly, "2008-5-6"},
        {morning, kTimeOnly, "9:05:03"},
        {morning, kMonthYear, "2008-5"},
        {morning, 3, ""},
        {INT64_MAX, kDateTimeFull, ""},
    };
    // Each case names its style in the failure message. The INT64_MAX case checks that a time too
    // far out for localtime_r gives an empty text rather than a date.
    for (const Case &c : cases) EXPECT_EQ(FormatDateTime(c.time, c.style), c.text) << c.style;
}

TEST_F(DateTimeText, StylesInTheEnglishLocale)
{
    env.Set("LANG", "en_US.UTF-8");
    const int64_t evening = Utc(2008, 12, 25, 21, 5, 3);
    EXPECT_EQ(FormatDateTime(evening, kDateTimeNoSeconds), "12/25/2008 9:05 PM");
    EXPECT_EQ(FormatDateTime(evening, kDateTimeFull), "12/25/2008 9:05:03 PM");
    EXPECT_EQ(FormatDateTime(evening, kMonthYear), "12/2008");
    // The 00:30 time checks that the midnight hour shows as 12 AM.
    EXPECT_EQ(FormatDateTime(Utc(2008, 1, 2, 0, 30, 0), kTimeOnly), "12:30:00 AM");
}

// The dates speak the language of the texts: a chosen language wins over
// the locale, as it does for the texts.
TEST_F(DateTimeText, TheChosenLanguageDecidesTheFormats)
{
    // Each step changes one variable, so every expectation shows which setting decided the format.
    const int64_t evening = Utc(2008, 12, 25, 21, 5, 3);
    env.Set("LANG", "en_US.UTF-8");
    env.Set("CARDDASH_LANG", "zh");
    EXPECT_EQ(FormatDateTime(evening, kDateTimeNoSeconds), "2008-12-25 21:05");
    env.Set("LANG", "zh_CN.UTF-8");
    env.Set("CARDDASH_LANG", "en");
    EXPECT_EQ(FormatDateTime(evening, kDateTimeNoSeconds), "12/25/2008 9:05 PM");
    // With the chosen language removed, LC_MESSAGES is set to English while LANG still names
    // Chinese.
    env.Unset("CARDDASH_LANG");
    env.Set("LC_MESSAGES", "en_US.UTF-8");
    EXPECT_EQ(FormatDateTime(evening, kDateOnly), "12/25/2008");
}

TEST_F(DateTimeText, ParsingBothFormsGivesTheSameMoment)
{
    // Dashes select year-month-day; anything else is read as month/day/year. Years below 70 get
    // 2000 added and 70 to 99 get 1900, so 69 becomes 2069 and 70 becomes 1970. The empty and
    // unreadable texts leave every field 0: year 0 becomes 2000, and month and day clamp to 1.
    struct Case {
        const char *text;
        int64_t expected;
    } cases[] = {
        {"2008-05-06 09:05:03", Utc(2008, 5, 6, 9, 5, 3)},
        {"05/06/2008 09:05:03", Utc(2008, 5, 6, 9, 5, 3)},
        {"08-5-6 9:5:3", Utc(2008, 5, 6, 9, 5, 3)},
        {"5/6/08 9:5:3", Utc(2008, 5, 6, 9, 5, 3)},
        {"69-1-1", Utc(2069, 1, 1, 0, 0, 0)},
        {"70-1-1", Utc(1970, 1, 1, 0, 0, 0)},
        {"99/12/31 23:59:59", Utc(2031, 12, 12, 23, 59, 59)}, // month first: 99 is a (clamped) month
        {"12/31/99 23:59:59", Utc(1999, 12, 31, 23, 59, 59)},
        {"2008-13-40 25:61:61", Utc(2008, 12, 31, 23, 59, 59)},
        {"2008-02-31", Utc(2008, 3, 2, 0, 0, 0)}, // day 31 of February runs on, as mktime does
        {"2008-05-06", Utc(2008, 5, 6, 0, 0, 0)},
        {"2008-05-06   9:05", Utc(2008, 5, 6, 9, 5, 0)},
        {"", Utc(2000, 1, 1, 0, 0, 0)},
        {"garbage", Utc(2000, 1, 1, 0, 0, 0)},
    };
    // Fields out of range are clamped, not rejected: 13-40 25:61:61 gives December 31 at 23:59:59.
    // A run of blanks before the time is accepted, and missing seconds read as 0.
    for (const Case &c : cases) EXPECT_EQ(ParseDateTime(c.text), c.expected) << c.text;
}

TEST_F(DateTimeText, FormattedTimesParseBack)
{
    // Only the date style is round-tripped; the time is appended in a fixed 24-hour form rather
    // than formatted.
    for (const char *lang : {"zh_CN.GBK", "en_US.UTF-8"}) {
        env.Set("LANG", lang);
        const int64_t time = Utc(2011, 11, 12, 13, 14, 15);
        EXPECT_EQ(ParseDateTime(FormatDateTime(time, kDateOnly) + " 13:14:15"), time) << lang;
    }
}
