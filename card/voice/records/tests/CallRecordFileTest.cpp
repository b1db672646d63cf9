// "callrecord.txt" lines: the written form, the tolerant reader, and the
// program's own long calls.
#include "card/contacts/TextLines.h"
#include "card/voice/CallRecordList.h"
#include "card_testing/UtcTime.h"
#include "platform/LocalTime.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace carddash::voice;
using carddash::contacts::Trim;

namespace {

// Expected times are built in local time, as the file's date text is.
int64_t Local(int y, int mo, int d, int h, int mi, int s)
{
    return platform::MakeLocalTime(y, mo, d, h, mi, s);
}

TEST(CallRecordFile, WritesTheLineFormat)
{
    // The name is not written. "in" is padded to "in :" so both types take four characters, and
    // each line ends with CR CR LF.
    TCallRecord in{kCallIncoming, "13912345678", "ignored", Local(2008, 5, 14, 9, 3, 7), 65};
    EXPECT_EQ(FormatCallRecordLine(in), "in :\"13912345678\",\"2008-05-14 09:03:07\",65\r\r\n");
    TCallRecord out{kCallOutgoing, "10086", "", Local(2008, 12, 1, 23, 59, 0), 0};
    EXPECT_EQ(FormatCallRecordLine(out), "out:\"10086\",\"2008-12-01 23:59:00\",0\r\r\n");
}

// Accepted: any case, spaces around separators, a trimmed number, two-digit years (08 is 2008, 99
// is 1999) and an empty duration as 0. Rejected: no colon, an unknown type, an invalid month, hour
// or minute, year 3000, no time, missing quotes, and 3001 seconds outside the exact written form.
TEST(CallRecordFile, ParsesTolerantly)
{
    struct Case {
        std::string line;
        bool parses;
        int type;
        std::string number;
        int64_t start;
        uint32_t duration;
    } cases[] = {
        {"in :\"139\",\"2008-05-14 09:03:07\",65", true, kCallIncoming, "139", Local(2008, 5, 14, 9, 3, 7), 65},
        {" OUT   : \"10086\" , \"2008-05-14 09:03:00\" , 12", true, kCallOutgoing, "10086", Local(2008, 5, 14, 9, 3, 0),
         12},
        {"out:\" 10086 \",\"08-1-2 3:4:5\",", true, kCallOutgoing, "10086", Local(2008, 1, 2, 3, 4, 5), 0},
        {"in:\"1\",\"99-1-2 3:4:5\",1", true, kCallIncoming, "1", Local(1999, 1, 2, 3, 4, 5), 1},
        {"out\"10086\",\"2008-05-14 09:03:00\",12", false},
        {"call:\"10086\",\"2008-05-14 09:03:00\",12", false},
        {"out:\"10086\",\"2008-13-14 09:03:00\",12", false},
        {"out:\"10086\",\"2008-05-14 24:03:00\",12", false},
        {"out:\"10086\",\"2008-05-14 09:60:00\",12", false},
        {"out:\"10086\",\"3000-05-14 09:03:00\",12", false},
        {"out:\"10086\",\"2008-05-14\",12", false},
        {"out:\"10086,2008-05-14 09:03:00,12", false},
        {" out : \"10086\",\"2008-05-14 09:03:00\", 3001", false},
        {"out:\"10086\",\"2008-05-14 09:03:00\",3000", true, kCallOutgoing, "10086", Local(2008, 5, 14, 9, 3, 0), 3000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        TCallRecord record;
        ASSERT_EQ(ParseCallRecordLine(c.line, record), c.parses);
        // Rejected lines are checked only for the false result.
        if (!c.parses) continue;
        EXPECT_EQ(record.type, c.type);
        EXPECT_EQ(record.number, c.number);
        EXPECT_EQ(record.startTime, c.start);
        EXPECT_EQ(record.duration, c.duration);
    }
}

TEST(CallRecordFile, OwnLongCallsSurviveTheRoundTrip)
{
    // Durations above 3000 seconds, up to three days here, survive when the line is in the
    // program's own format.
    TCallRecord call{kCallOutgoing, "10086", "", Local(2008, 5, 14, 9, 3, 7), 3001};
    std::string line = FormatCallRecordLine(call);
    std::vector<TCallRecord> read = ParseCallRecordFile(line);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].duration, 3001u);
    call.duration = 86400 * 3;
    read = ParseCallRecordFile(FormatCallRecordLine(call));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].duration, 86400u * 3);
}

TEST(CallRecordFile, FileWithBadLinesAndCrCrLf)
{
    // Mixed line endings are accepted; the garbage and blank lines are skipped; the last line has
    // no line end and no duration.
    const std::string content = "in :\"1\",\"2008-05-14 09:03:07\",5\r\r\n"
                                "garbage\r\n"
                                "\r\n"
                                "out:\"2\",\"2008-05-14 09:03:00\",7\n"
                                "out:\"3\",\"2008-05-14 09:03:00\"";
    std::vector<TCallRecord> read = ParseCallRecordFile(content);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].number, "1");
    EXPECT_EQ(read[1].number, "2");
    // The third record is "3", whose missing duration reads as 0.
    EXPECT_EQ(read[2].duration, 0u);
}

TEST(CallRecordFile, NumbersWithQuotesAndEarlyYearsReadBackAsWritten)
{
    struct Case {
        std::string number;
        int year;
    } cases[] = {
        {"12\"34", 2008}, {"\"", 2008},    {"a\",\"b\",\"c", 2008}, {"\"\",\"", 2008}, {" 10086", 2008},
        {"10086", 1},     {"10086", 50},   {"10086", 99},           {"10086", 100},    {"10086", 999},
        {"10086", 1000},  {"10086", 1969}, {"10086", 2038},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number + " " + std::to_string(c.year));
        const TCallRecord call{kCallOutgoing, c.number, "", Local(c.year, 3, 4, 5, 6, 7), 42};
        const std::string line = FormatCallRecordLine(call);
        std::vector<TCallRecord> read = ParseCallRecordFile(line);
        ASSERT_EQ(read.size(), 1u) << line;
        EXPECT_EQ(read[0].number, Trim(c.number));
        EXPECT_EQ(read[0].startTime, call.startTime) << line;
        EXPECT_EQ(read[0].duration, 42u);
    }
    // A line break in a number would start a line of its own: it is left out.
    const std::string line =
        FormatCallRecordLine({kCallIncoming, "1\r\nout:\"666\"", "", Local(2008, 1, 1, 0, 0, 0), 1});
    std::vector<TCallRecord> read = ParseCallRecordFile(line);
    ASSERT_EQ(read.size(), 1u);
    // The CR and LF are removed on writing, so the text after them stays part of the same number.
    EXPECT_EQ(read[0].number, "1out:\"666\"");
}

TEST(CallRecordFile, AFileIsWholeOnlyWhenEveryLineIsACall)
{
    bool complete = false;
    // Blank and space-only lines do not make a file incomplete.
    ParseCallRecordFile("in :\"1\",\"2008-05-14 09:03:07\",5\r\r\n\r\n  \r\n", &complete);
    EXPECT_TRUE(complete);
    ParseCallRecordFile("in :\"1\",\"2008-05-14 09:03:07\",5\r\r\ngarbage\r\n", &complete);
    EXPECT_FALSE(complete);
    // A byte-order mark before the first call does not hide it.
    EXPECT_EQ(ParseCallRecordFile("\xEF\xBB\xBFin :\"1\",\"2008-05-14 09:03:07\",5\r\r\n", &complete).size(), 1u);
    EXPECT_TRUE(complete);
    // The second call differs from the written form by its spaces and lasts 3001 seconds, so it is
    // dropped and the file counts as incomplete.
    ParseCallRecordFile("out:\"1\",\"2008-05-14 09:03:07\",5\r\r\n in : \"2\",\"2008-05-14 09:03:07\",3001", &complete);
    EXPECT_FALSE(complete) << "a foreign long call is dropped";
}

TEST(CallRecordFile, CallTimeText)
{
    EXPECT_EQ(FormatCallTime(0), "00:00:00");
    // 3662 seconds is 1 hour, 1 minute and 2 seconds.
    EXPECT_EQ(FormatCallTime(3600 + 62), "01:01:02");
    // Hours do not wrap at 24 and widen past two digits.
    EXPECT_EQ(FormatCallTime(100 * 3600), "100:00:00");
}

} // namespace
