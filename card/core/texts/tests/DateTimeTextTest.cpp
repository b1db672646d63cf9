// Dates and times: the five styles in both languages, and parsing both date
// forms with two-digit years and clamped fields.
#include "card/DateTimeText.h"
#include "card_testing/UtcTime.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>

using namespace carddash;
using platform_testing::TempEnvironment;

namespace {

using card_testing::Utc;

// Local time is UTC for these tests, so that the expected values are fixed.
class DateTimeText : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.Set("TZ", "UTC");
        tzset();
    }
    void TearDown() override { tzset(); }
    TempEnvironment env;
};

} // namespace

// One form in every language, the message lists' own: year first, two
// digits for everything else, a 24-hour clock, whatever chose the language.
TEST_F(DateTimeText, EveryStyleHasTheListsFormInBothLanguages)
{
    const int64_t morning = Utc(2008, 5, 6, 9, 5, 3);
    const int64_t evening = Utc(2008, 12, 25, 21, 5, 3);
    const int64_t midnight = Utc(2008, 1, 2, 0, 30, 0);
    struct Case {
        int64_t time;
        int style;
        const char *text;
    } cases[] = {
        {morning, kDateTimeNoSeconds, "2008-05-06 09:05"},
        {evening, kDateTimeNoSeconds, "2008-12-25 21:05"},
        {morning, kDateTimeFull, "2008-05-06 09:05:03"},
        {evening, kDateTimeFull, "2008-12-25 21:05:03"},
        {morning, kDateOnly, "2008-05-06"},
        {morning, kTimeOnly, "09:05:03"},
        {midnight, kTimeOnly, "00:30:00"},
        {morning, kMonthYear, "2008-05"},
        {evening, kMonthYear, "2008-12"},
        {morning, 3, ""},
        {INT64_MAX, kDateTimeFull, ""},
    };
    struct Language {
        const char *lang;
        const char *chosen; // CARDDASH_LANG, or null for the locale's
    } languages[] = {
        {"zh_CN.GBK", nullptr}, {"en_US.UTF-8", nullptr}, {"en_US.UTF-8", "zh"}, {"zh_CN.UTF-8", "en"}, {"C", nullptr},
    };
    for (const Language &language : languages) {
        env.Set("LANG", language.lang);
        if (language.chosen)
            env.Set("CARDDASH_LANG", language.chosen);
        else
            env.Unset("CARDDASH_LANG");
        for (const Case &c : cases)
            EXPECT_EQ(FormatDateTime(c.time, c.style), c.text)
                << language.lang << " " << (language.chosen ? language.chosen : "-") << " style " << c.style;
    }
}

TEST_F(DateTimeText, ParsingBothFormsGivesTheSameMoment)
{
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
    for (const Case &c : cases) EXPECT_EQ(ParseDateTime(c.text), c.expected) << c.text;
}

TEST_F(DateTimeText, FormattedTimesParseBack)
{
    for (const char *lang : {"zh_CN.GBK", "en_US.UTF-8"}) {
        env.Set("LANG", lang);
        const int64_t time = Utc(2011, 11, 12, 13, 14, 15);
        EXPECT_EQ(ParseDateTime(FormatDateTime(time, kDateOnly) + " 13:14:15"), time) << lang;
        EXPECT_EQ(ParseDateTime(FormatDateTime(time, kDateTimeFull)), time) << lang;
    }
}
