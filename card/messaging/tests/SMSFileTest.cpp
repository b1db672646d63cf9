// The PC message files: the exact bytes written, and what damaged, old and
// odd files read back as.
#include "card/SMSFile.h"

#include "card/DateTimeText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

using namespace carddash;

namespace {

// Builds a record with state, priority, validity and id defaulting to 0, so the read cases below
// only name the fields a file sets.
TSMSRecord Record(std::string number, int64_t time, std::string text, int state = 0, int priority = 0, int validity = 0,
                  int id = 0)
{
    TSMSRecord r;
    r.number = std::move(number);
    r.time = time;
    r.text = std::move(text);
    r.state = state;
    r.priority = priority;
    r.validity = validity;
    r.id = id;
    return r;
}

// Compares all seven fields one by one and tags each failure with what, so a failure inside a loop
// names its case or index.
void ExpectSame(const TSMSRecord &a, const TSMSRecord &b, const std::string &what)
{
    EXPECT_EQ(a.number, b.number) << what;
    EXPECT_EQ(a.time, b.time) << what;
    EXPECT_EQ(a.text, b.text) << what;
    EXPECT_EQ(a.state, b.state) << what;
    EXPECT_EQ(a.priority, b.priority) << what;
    EXPECT_EQ(a.validity, b.validity) << what;
    EXPECT_EQ(a.id, b.id) << what;
}

// The bytes show the writer's text-mode rule: every LF in the text is written as CR LF, so a CR LF
// in the text becomes CR CR LF and a lone LF becomes CR LF. Each record is followed by an empty
// line, and the first line holds the count.
TEST(SMSFile, WritesTextModeLinesWithLineBreaksOfTheTextDoubled)
{
    // The time comes from the shared parser, so the expected Time line and the value read back use
    // the same local-time reading.
    int64_t t = ParseDateTime("2008-05-06 09:05:03");
    std::string bytes = FormatSMSFile({Record("13800138000", t, "line one\r\nline two\nend", 1, 2, 3, 17)});
    EXPECT_EQ(bytes, "1\r\n"
                     "Number:13800138000\r\n"
                     "Time:2008-05-06 09:05:03\r\n"
                     "Text:line one\r\r\nline two\r\nend\r\n"
                     "State:1\r\n"
                     "Priority:2\r\n"
                     "Days:3\r\n"
                     "ID:17\r\n"
                     "\r\n");
    SMSFileContent back = ParseSMSFile(bytes);
    ASSERT_EQ(back.records.size(), 1u);
    // The count line says 1 and one record follows, so the file reads as whole.
    EXPECT_TRUE(back.complete);
    // Each line break comes back as it was: CR LF as CR LF, a lone LF as LF.
    ExpectSame(back.records[0], Record("13800138000", t, "line one\r\nline two\nend", 1, 2, 3, 17), "round trip");
}

TEST(SMSFile, EveryTextReadsBackExactly)
{
    // Several texts copy field lines or even a whole forged record after a line break; each must
    // stay inside its own text and not start a field or a record.
    const std::string texts[] = {
        "",
        "one line",
        "crlf\r\nbetween",
        "lone lf\nbetween",
        "lone cr\rbetween",
        "\r\nstarts with a line break",
        "ends with a line break\r\n",
        "ends with a lone cr\r",
        "\n",
        "\r\n\r\n\r\n",
        "cr cr lf\r\r\nin it",
        "   leading blanks and trailing ones   ",
        "\ttab first",
        "x\r\nState:1",
        "x\nState: 2 \r\nmore",
        "x\r\n  State:3",
        "x\n State:-4\nPriority:0\nDays:0\nID:0\n\nNumber:10086\nTime:2008-01-01 00:00:00\nText:forged",
        "x\r\nState:not a number",
        "Meet at 5\r\nRING\r\n+CLIP: \"900777\",129\r\nOK",
        std::string(1017, 'a'),
        std::string(1018, 'b'),
        std::string(5000, 'c') + "\r\n" + std::string(3000, 'd'),
        "\xC4\xE3\xBA\xC3\r\n\xCA\xC0\xBD\xE7",
    };
    std::vector<TSMSRecord> records;
    for (const std::string &text : texts)
        records.push_back(Record("13800138000", 1200000000, text, 1, 0, 2, static_cast<int>(records.size())));
    // A plain record after the last odd text proves the text before it ended where it was written.
    records.push_back(Record("after", 1200000001, "last", 0, 0, 0, 99));
    SMSFileContent back = ParseSMSFile(FormatSMSFile(records));
    EXPECT_TRUE(back.complete);
    ASSERT_EQ(back.records.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i)
        ExpectSame(back.records[i], records[i], "text " + std::to_string(i));
}

// From the expected bytes: "State:1" becomes " State:1" and "  State:2" becomes "   State:2", but
// "State:x" stays, since no number follows it. The round trip of "x\r\n  State:3" in the test
// above shows the reader takes the added space off again.
TEST(SMSFile, TextLinesThatLookLikeTheStateLineGetOneMoreSpaceInTheFile)
{
    std::string bytes = FormatSMSFile({Record("1", 0, "a\r\nState:1\n  State:2\nState:x")});
    EXPECT_NE(bytes.find("Text:a\r\r\n State:1\r\n   State:2\r\nState:x\r\nState:0\r\n"), std::string::npos) << bytes;
}

TEST(SMSFile, ManyRecordsComeBackInFileOrder)
{
    std::vector<TSMSRecord> records;
    // Every field differs between records, so any reordering or mixing fails at the index where it
    // starts.
    for (int i = 0; i < 300; ++i)
        records.push_back(Record("1390000" + std::to_string(i), 1200000000 + i * 61,
                                 "text \xC4\xE3\xBA\xC3 " + std::to_string(i), i % 4, i % 4, i % 4, i));
    SMSFileContent back = ParseSMSFile(FormatSMSFile(records));
    ASSERT_EQ(back.records.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i)
        ExpectSame(back.records[i], records[i], std::to_string(i));
}

// One read case gives the raw bytes, the records expected from them, and whether the file should
// report itself as whole.
struct ReadCase {
    const char *name;
    std::string bytes;
    std::vector<TSMSRecord> expected;
    bool complete;
};

TEST(SMSFile, ReadsEveryRecordOfDamagedAndOddFilesAndTellsWhetherTheyWereWhole)
{
    const int64_t march2007 = ParseDateTime("2007-03-15 10:20:30");
    // One well-formed record, ending with its blank line; the cases join copies of it to build
    // whole, damaged and cut-off files.
    const std::string block = "Number:1\r\nTime:2007-03-15 10:20:30\r\nText:hi\r\nState:0\r\nPriority:0\r\n"
                              "Days:0\r\nID:0\r\n\r\n";
    // The cases show complete is false whenever the count line is missing, not a number, or
    // differs from the records read, and also when a line lacks its label. A missing final blank
    // line alone does not make a file damaged.
    const std::vector<ReadCase> cases = {
        {"empty file", "", {}, true},
        {"a count of 0 does not hide the record that follows", "0\r\n" + block, {Record("1", march2007, "hi")}, false},
        {"non-numeric count", "x\r\n" + block, {Record("1", march2007, "hi")}, false},
        {"a byte-order mark before the count",
         "\xEF\xBB\xBF"
         "1\r\n" +
             block,
         {Record("1", march2007, "hi")},
         true},
        {"a count smaller than the records present",
         "1\r\n" + block + block,
         {Record("1", march2007, "hi"), Record("1", march2007, "hi")},
         false},
        {"no count line at all", block + block, {Record("1", march2007, "hi"), Record("1", march2007, "hi")}, false},
        {"a damaged middle is skipped up to the next record",
         "2\r\n" + block + "garbage\r\nmore garbage\r\n" + block,
         {Record("1", march2007, "hi"), Record("1", march2007, "hi")},
         false},
        {"count larger than the records present stops at the last complete one",
         "3\r\n" + block + block,
         {Record("1", march2007, "hi"), Record("1", march2007, "hi")},
         false},
        {"slashes, month first, two-digit year",
         "1\r\nNumber:5\r\nTime:3/15/07 10:20:30\r\nText:x\r\nState:1\r\nPriority:2\r\nDays:1\r\nID:4\r\n\r\n",
         {Record("5", march2007, "x", 1, 2, 1, 4)},
         true},
        {"leading white space of the fields is dropped, the text keeps its own",
         "1\r\nNumber:  7\r\nTime: 2007-03-15 10:20:30\r\nText:   indented\r\nState: 3\r\nPriority:\t1\r\n"
         "Days: 2\r\nID: 9\r\n\r\n",
         {Record("7", march2007, "   indented", 3, 1, 2, 9)},
         true},
        {"values that are not numbers read as 0",
         "1\r\nNumber:8\r\nTime:2007-03-15 10:20:30\r\nText:t\r\nState:0\r\nPriority:high\r\nDays:?\r\nID:\r\n\r\n",
         {Record("8", march2007, "t")},
         true},
        {"a text line beginning with State: but no number stays text",
         "1\r\nNumber:9\r\nTime:2007-03-15 10:20:30\r\nText:first\r\r\nState: all good\r\nState:1\r\n"
         "Priority:0\r\nDays:0\r\nID:2\r\n\r\n",
         {Record("9", march2007, "first\r\nState: all good", 1, 0, 0, 2)},
         true},
        {"a record cut off in its text keeps what was read",
         "2\r\n" + block + "Number:2\r\nTime:2007-03-15 10:20:30\r\nText:cut",
         {Record("1", march2007, "hi"), Record("2", march2007, "cut")},
         false},
        {"blank lines before a record are skipped; the last blank line may be missing",
         "1\n\n\nNumber:3\nTime:2007-03-15 10:20:30\nText:lf only\nState:0\nPriority:0\nDays:0\nID:1",
         {Record("3", march2007, "lf only", 0, 0, 0, 1)},
         true},
        {"a line without its label leaves the field empty",
         "1\r\nNumero:3\r\nTime:2007-03-15 10:20:30\r\nText:a\r\nState:0\r\nPriority:0\r\nDays:0\r\nID:1\r\n",
         {Record("", march2007, "a", 0, 0, 0, 1)},
         false},
    };
    for (const ReadCase &c : cases) {
        SMSFileContent content = ParseSMSFile(c.bytes);
        // ASSERT stops the test on a size mismatch before the loop below indexes past the records
        // read.
        ASSERT_EQ(content.records.size(), c.expected.size()) << c.name;
        EXPECT_EQ(content.complete, c.complete) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i)
            ExpectSame(content.records[i], c.expected[i], c.name);
    }
}

TEST(SMSFile, LongLinesAreReadWholeNotInPieces)
{
    // Lines of the fields too: a number of 2000 bytes leaves the next lines
    // in their places.
    const std::vector<TSMSRecord> records = {Record(std::string(2000, '1'), 0, std::string(1500, 'a'), 1, 2, 3, 4),
                                             Record("2", 0, std::string(1023, 'b'))};
    SMSFileContent back = ParseSMSFile(FormatSMSFile(records));
    EXPECT_TRUE(back.complete);
    ASSERT_EQ(back.records.size(), 2u);
    for (size_t i = 0; i < records.size(); ++i)
        ExpectSame(back.records[i], records[i], std::to_string(i));
}

TEST(SMSFile, TimesOfTheWriterAndOfOtherFormsReadAsTheSharedParserReadsThem)
{
    // The list mixes the writer's form, short and slashed forms, out-of-range fields and garbage;
    // the test only requires the file reader to agree with ParseDateTime on each one, whatever
    // that value is.
    for (const char *text : {"2008-05-06 09:05:03", "1999-12-31 23:59:59", "2038-01-19 03:14:08", "2007-3-5 1:2:3",
                             "08-05-06 09:05:03", "2008-13-40 25:61:61", "3/15/07 10:20:30", "garbage"}) {
        // The record stops after State, with no Priority, Days or ID lines, yet it is still read.
        std::string file = "1\r\nNumber:1\r\nTime:" + std::string(text) + "\r\nText:t\r\nState:0\r\n";
        SMSFileContent back = ParseSMSFile(file);
        ASSERT_EQ(back.records.size(), 1u) << text;
        EXPECT_EQ(back.records[0].time, ParseDateTime(text)) << text;
    }
}

// Local time in a zone with daylight saving for the scope of a test.
class ScopedTimeZone {
public:
    // Saves the current TZ, sets the new zone and calls tzset so later local-time conversions use
    // it.
    explicit ScopedTimeZone(const char *zone)
    {
        // The value is copied into a string because the pointer getenv returns may be invalidated
        // by the setenv that follows.
        if (const char *old = std::getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // Puts TZ back, or removes it if it was unset before, and calls tzset again so later tests see
    // the old zone.
    ~ScopedTimeZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Stays empty when TZ was unset, which makes the destructor unset it rather than set it to an
    // empty string.
    std::optional<std::string> m_old;
};

TEST(SMSFile, WrittenTimesComeBackAcrossDaylightSavingChanges)
{
    ScopedTimeZone berlin("Europe/Berlin");
    // Every half hour of a year reads back as written; a time the clock
    // shows twice (the hour after the autumn change) as the earlier moment.
    for (int64_t t = 1199145600; t < 1199145600 + 366 * 86400; t += 1799) {
        SMSFileContent back = ParseSMSFile(FormatSMSFile({Record("1", t, "x")}));
        const int64_t autumnRepeat = 1224982800; // 2008-10-26 01:00 UTC: 02:00 again
        // Example: t = autumnRepeat + 600 is written as 02:10, which also names the earlier 02:10,
        // so it reads back as t - 3600.
        int64_t expected = t >= autumnRepeat && t < autumnRepeat + 3600 ? t - 3600 : t;
        // On failure the message shows the Time text that was written for t.
        ASSERT_EQ(back.records[0].time, expected) << SMSFileTime(t);
    }
    // A time the clock skips reads as the shared parser reads it.
    const char *skipped = "2008-03-30 02:30:00";
    SMSFileContent back = ParseSMSFile("1\r\nNumber:1\r\nTime:" + std::string(skipped) + "\r\nText:t\r\nState:0\r\n");
    EXPECT_EQ(back.records[0].time, ParseDateTime(skipped));
}

TEST(SMSFile, BinaryAndHugeCountsDoNotHurt)
{
    std::string binary;
    // Fills 4096 varied bytes; the only check is that the reader returns, with no more records
    // than there are bytes.
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 7919) & 0xFF);
    EXPECT_LE(ParseSMSFile(binary).records.size(), 4096u);
    // The count overflows any integer type, yet the record after it is still read; whether the
    // file is whole is not checked here.
    SMSFileContent huge = ParseSMSFile("99999999999999999999\r\nNumber:1\r\n");
    ASSERT_EQ(huge.records.size(), 1u);
    EXPECT_EQ(huge.records[0].number, "1");
    // A negative count announces no record: the file is not what was written.
    EXPECT_FALSE(ParseSMSFile("-5\r\n").complete);
    // A count of 0 with no records matches, so the file is whole.
    EXPECT_TRUE(ParseSMSFile("0\r\n").complete);
}

} // namespace
