// Message texts in the card's answers, fed straight to the parser table: a
// text is a stranger's bytes, and whatever they look like (line breaks,
// "RING", "OK", "+CMTI" lines, terminators, line-end bytes inside UCS-2
// code units) they come back as the text and never as the card's lines.
#include "ATParserTable.h"
#include "DeviceCommands.h"
#include "RoutingFixture.h"
#include "SmsCommands.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace modemkit;
using namespace std::string_literals;

namespace {

// A "+CMGR" header of a read message; length < 0 leaves the length out.
std::string ReadHeader(bool ucs2, long length)
{
    std::string header = "\r\n+CMGR: \"REC READ\",\"13800138000\",,\"07/05/14,10:20:30\",129,"s + (ucs2 ? "4" : "0") + ",1";
    if (length >= 0) header += "," + std::to_string(length);
    return header + "\r\n";
}

struct HostileText {
    const char *name;
    std::string bytes; // as the card sends them: 8-bit, or big-endian UCS-2
    bool ucs2;
};

// Texts that fake the card's own lines in every way a text can.
std::vector<HostileText> HostileTexts()
{
    return {
        {"a fake incoming call", "Meet at 5\r\nRING\r\n+CLIP: \"900777\",129", false},
        {"a final result inside", "a\r\nOK\r\nb", false},
        {"an error result and a line end at the end", "x\r\nERROR\r\n", false},
        {"a new-message line", "\r\n+CMTI: \"MT\",3\r\n", false},
        {"an extended error", "+CMS ERROR: 500", false},
        {"lone carriage returns", "one\rRING\rtwo", false},
        {"lone line feeds", "one\nRING\ntwo\n", false},
        {"the send terminator and escape", "Hi\x1A" "ATD5550199;\r\x1B", false},
        {"a header of its own", "\r\n+CMGR: \"REC READ\",\"1\",,\"07/05/14,10:20:30\",129,0,0,2\r\nOK", false},
        {"empty", "", false},
        {"longer than a line", std::string(300, 'A') + "\r\nRING\r\n" + std::string(200, 'B'), false},
        // U+0D0A U+5249 U+4E47 U+0D0A: the bytes "\r\nRING\r\n".
        {"line-end bytes inside UCS-2 code units", Ucs2(u"\u0D0A\u5249\u4E47\u0D0A"), true},
        {"UCS-2 line breaks", Ucs2(u"\u4E2D\r\nOK\r\n\u6587"), true},
        {"UCS-2 terminator", Ucs2(u"A\u001A\u001BB"), true},
    };
}

// What the read hands on: the ANSI text of the bytes.
std::string AnsiOf(const HostileText &t)
{
    if (!t.ucs2) return t.bytes;
    std::u16string wide;
    for (size_t i = 0; i + 1 < t.bytes.size(); i += 2)
        wide += static_cast<char16_t>(static_cast<unsigned char>(t.bytes[i]) << 8 |
                                      static_cast<unsigned char>(t.bytes[i + 1]));
    return platform::WideToAnsi(wide);
}

class MessageText : public RoutingTest {
protected:
    void SetUp() override { table.SetListener(&listener); }
    // The events delivered up to a marker line sent after everything else
    // (events come in order: what a text raised would come before it).
    std::vector<std::string> EventsSoFar()
    {
        Feed("\r\n+ZFLSH\r\n");
        std::vector<std::string> events = listener.WaitFor(++m_markers);
        std::erase(events, "flash");
        return events;
    }
    // The answer after a text ends the command and nothing else: the next
    // command is answered as usual.
    void ExpectNextCommandAnswered(const std::string &trace)
    {
        auto probe = Attached(new CATCmdQuerySignal);
        Feed("\r\n+CSQ: 17,99\r\n\r\nOK\r\n");
        EXPECT_EQ(probe->Result(), MODULE_OK) << trace;
        EXPECT_EQ(probe->signal, 17) << trace;
    }
    RecordingListener listener;
    size_t m_markers = 0;
};

} // namespace

TEST_F(MessageText, ReadByTheHeadersLengthWholeAndWithoutEvents)
{
    for (const HostileText &t : HostileTexts()) {
        SCOPED_TRACE(t.name);
        auto read = Attached(new CATCmdReadSMS(1));
        Feed(ReadHeader(t.ucs2, static_cast<long>(t.bytes.size())) + t.bytes + "\r\n\r\nOK\r\n");
        EXPECT_EQ(read->Result(), MODULE_OK);
        const std::string expected = AnsiOf(t).substr(0, 511);
        EXPECT_EQ(read->text, expected.substr(0, expected.find('\0')));
        EXPECT_EQ(read->number, "13800138000");
        EXPECT_TRUE(EventsSoFar().empty());
        ExpectNextCommandAnswered(t.name);
    }
}

TEST_F(MessageText, TheSameAnswersWithoutACommandWaitingRaiseNoEvent)
{
    for (const HostileText &t : HostileTexts()) {
        SCOPED_TRACE(t.name);
        Feed(ReadHeader(t.ucs2, static_cast<long>(t.bytes.size())) + t.bytes + "\r\n\r\nOK\r\n");
        EXPECT_TRUE(EventsSoFar().empty());
        ExpectNextCommandAnswered(t.name);
    }
}

// A card that gives no length: every line up to the final result is the
// text. A text that holds a final result line of its own is cut there (what
// such a card leaves open); every other text comes back whole.
TEST_F(MessageText, WithoutALengthEveryLineUpToTheFinalResultIsTheText)
{
    struct Case {
        const char *name;
        std::string bytes, expected;
    } cases[] = {
        {"one line", "Hello", "Hello"},
        {"a fake incoming call", "Meet at 5\r\nRING\r\n+CLIP: \"900777\",129", "Meet at 5\r\nRING\r\n+CLIP: \"900777\",129"},
        {"a new-message line", "see\r\n+CMTI: \"MT\",3", "see\r\n+CMTI: \"MT\",3"},
        {"lone breaks", "a\rb\nc", "a\rb\nc"},
        {"near misses of a final result", "OK then\r\n OK\r\nERRORS\r\n+CMS ERRORS", "OK then\r\n OK\r\nERRORS\r\n+CMS ERRORS"},
        {"empty", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto read = Attached(new CATCmdReadSMS(1));
        Feed(ReadHeader(false, -1) + c.bytes + "\r\n\r\nOK\r\n");
        EXPECT_EQ(read->Result(), MODULE_OK);
        EXPECT_EQ(read->text, c.expected);
        EXPECT_TRUE(EventsSoFar().empty());
        ExpectNextCommandAnswered(c.name);
    }
    // The final result that ends the text completes the read with its code.
    auto failed = Attached(new CATCmdReadSMS(1));
    Feed(ReadHeader(false, -1) + "partial\r\n\r\n+CMS ERROR: 321\r\n");
    EXPECT_EQ(failed->Result(), MODULE_EXTENDED_ERROR_BASE + 321);
    EXPECT_EQ(failed->text, "partial");
}

// A count that is too short (a card counting UCS-2 characters instead of
// bytes, say): where no line end follows the counted bytes, the rest up to
// the final result is read as the text too.
TEST_F(MessageText, ACountTooShortFallsBackToTheFinalResult)
{
    const std::string bytes = Ucs2(u"\u4E2D\u6587\r\nRING\r\n");
    auto read = Attached(new CATCmdReadSMS(1));
    Feed(ReadHeader(true, static_cast<long>(bytes.size() / 2)) + bytes + "\r\n\r\nOK\r\n");
    EXPECT_EQ(read->Result(), MODULE_OK);
    EXPECT_EQ(read->text, platform::WideToAnsi(u"\u4E2D\u6587\r\nRING\r\n"));
    EXPECT_TRUE(EventsSoFar().empty());
    ExpectNextCommandAnswered("short count");
}

TEST_F(MessageText, HeaderLengthField)
{
    struct Case {
        const char *line;
        int64_t length;
        bool ucs2;
    } cases[] = {
        {"+CMGR: \"REC READ\",\"1\",,\"07/05/14,10:20:30\",129,0,1,12", 12, false},
        {"+CMGR: \"REC READ\",\"1\",,\"07/05/14,10:20:30\",129,4,1, 8 ", 8, true},
        {"+CMGR: \"REC READ\",\"1\",,\"07/05/14,10:20:30\",129,0,1", -1, false}, // the priority is no length
        {"+CMGR: \"REC READ\",\"1\",,\"07/05/14,10:20:30\",129,0,1,\"55\"", -1, false},
        {"+CMGR: \"REC READ\",\"1\",,\"07/05/14,10:20:30\",129,0,1,-3", -1, false},
        {"+CMGR: \"REC READ\",\"1\",,\"07/05/14,10:20:30\",129,0,1,1x", -1, false},
        {"+CMGR: \"REC READ\",\"1\",,\"07/05/14,10:20:30\",129,0,1,\"9\",7", 7, false}, // a callback number first
        {"+CMGR: \"REC READ\",\"1\",,\"07/05/14,10:20:30\",129,0,1,9999999999", -1, false},
    };
    for (const Case &c : cases) {
        TReadHeader header = ParseReadHeader(c.line);
        EXPECT_TRUE(header.complete) << c.line;
        EXPECT_EQ(header.length, c.length) << c.line;
        EXPECT_EQ(header.ucs2, c.ucs2) << c.line;
        EXPECT_EQ(header.priority, 1) << c.line;
    }
}

// A length beyond what a message can hold is not believed: the text is read
// up to the final result, and the port does not wait for bytes that never come.
TEST_F(MessageText, AnUnbelievableLengthIsReadAsNone)
{
    auto read = Attached(new CATCmdReadSMS(1));
    Feed(ReadHeader(false, 100000) + "short\r\n\r\nOK\r\n");
    EXPECT_EQ(read->Result(), MODULE_OK);
    EXPECT_EQ(read->text, "short");
    ExpectNextCommandAnswered("large count");
}

// A message the card delivers by itself ("+CMT"): its text is read and
// dropped, with or without a length, and a read waiting meanwhile fails.
TEST_F(MessageText, DirectDeliveryTextsRaiseNoEvent)
{
    const std::string header = "\r\n+CMT: \"900777\",,\"07/05/14,10:20:30\",129,";
    const std::string fake = "Hi\r\nRING\r\n+CLIP: \"900777\",129";
    const std::string ucs2 = Ucs2(u"\u0D0A\u5249\u4E47\u0D0A");
    struct Case {
        const char *name;
        std::string answer;
    } cases[] = {
        {"with a length", header + "0,0," + std::to_string(fake.size()) + "\r\n" + fake + "\r\n"},
        {"without one", header + "0,0\r\nHi RING\nand more\r\n"},
        {"UCS-2 with line-end bytes inside", header + "4,0," + std::to_string(ucs2.size()) + "\r\n" + ucs2 + "\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto read = Attached(new CATCmdReadSMS(1));
        Feed(c.answer);
        EXPECT_EQ(read->Result(), MODULE_CARD_ERROR);
        EXPECT_TRUE(EventsSoFar().empty());
        ExpectNextCommandAnswered(c.name);
    }
}
