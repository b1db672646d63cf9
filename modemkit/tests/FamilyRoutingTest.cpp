// The answers of the message, phonebook, PIN and voice commands, and the
// unsolicited lines, fed straight to the parser table.
#include "ATParserTable.h"
#include "RoutingFixture.h"
#include "ActiveParsers.h"
#include "PhonebookCommands.h"
#include "PinCommands.h"
#include "SmsCommands.h"
#include "TextCodec.h"
#include "VoiceCommands.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace modemkit;
using namespace std::string_literals;

namespace {

// Adds nothing to RoutingTest; it only gives these tests their own suite name.
class FamilyRouting : public RoutingTest {};

} // namespace

TEST_F(FamilyRouting, ReadMessageIn8BitForm)
{
    auto cmd = Attached(new CATCmdReadSMS(3));
    // After the type 129 come the encoding 0, the priority 2 and the text length 5, which matches
    // the five bytes of Hello; the two-digit year 07 becomes 2007.
    Feed("\r\n+CMGR: \"REC UNREAD\",\"13800138000\",,\"07/05/14,10:20:30\",129,0,2,5\r\nHello\r\n\r\nOK\r\n");
    EXPECT_EQ(cmd->Result(), MODULE_OK);
    EXPECT_EQ(cmd->text, "Hello");
    EXPECT_EQ(cmd->number, "13800138000");
    EXPECT_EQ(cmd->status, "REC UNREAD");
    EXPECT_EQ(cmd->priority, 2);
    EXPECT_EQ(cmd->year, 2007);
    EXPECT_EQ(cmd->month, 5);
    EXPECT_EQ(cmd->day, 14);
    EXPECT_EQ(cmd->hour, 10);
    EXPECT_EQ(cmd->minute, 20);
    EXPECT_EQ(cmd->second, 30);
    // The final OK was taken too, so no partial line is left in the table's buffer.
    EXPECT_TRUE(table.LineBuffer().Empty());
}

TEST_F(FamilyRouting, ReadMessageInUcs2FormWithLineEndBytesInside)
{
    // U+4E2D U+6587, then U+0D41 whose low byte is a carriage return alone.
    std::string text = Ucs2(u"\u4E2D\u6587\u0D41A");
    auto cmd = Attached(new CATCmdReadSMS(1));
    // Encoding 4 marks a UCS-2 text of 8 bytes, which is four code units; the read must take all
    // of them, the lone carriage return byte included, for the trailing A to arrive.
    Feed("\r\n+CMGR: \"REC READ\",\"10086\",,\"69/01/01,00:00:00\",129,4,0,8\r\n" + text + "\r\n\r\nOK\r\n");
    EXPECT_EQ(cmd->Result(), MODULE_OK);
    // The text comes back in the ANSI code page, so it is widened again before the first two
    // characters and the last one are compared.
    std::u16string back = platform::AnsiToWide(cmd->text);
    EXPECT_EQ(back.substr(0, 2), u"\u4E2D\u6587");
    EXPECT_EQ(back.back(), u'A');
    EXPECT_EQ(cmd->year, 2069) << "69 is this century";
}

TEST_F(FamilyRouting, ReadMessageYearsAndMissingStamp)
{
    // A year up to 69 counts from 2000 and 70 counts from 1900; spaces around the time separators
    // are accepted; an all-zero stamp stays year 0 and month 0 instead of becoming 2000.
    struct Case {
        const char *stamp;
        int year, month;
    } cases[] = {{"\"70/02/03,04:05:06\"", 1970, 2}, {"\"08/12/31, 23 : 59 : 59\"", 2008, 12},
                 {"\"00/00/00,00:00:00\"", 0, 0}};
    for (const auto &c : cases) {
        auto cmd = Attached(new CATCmdReadSMS(1));
        Feed(std::string("\r\n+CMGR: \"REC READ\",\"1\",,") + c.stamp + ",129,0,0,1\r\nx\r\n\r\nOK\r\n");
        EXPECT_EQ(cmd->year, c.year) << c.stamp;
        EXPECT_EQ(cmd->month, c.month) << c.stamp;
    }
}

TEST_F(FamilyRouting, DirectDeliveryDuringAReadFailsTheRead)
{
    auto cmd = Attached(new CATCmdReadSMS(1));
    // A +CMT delivery that arrives while a read waits is not taken as its answer; it completes the
    // read at once with MODULE_CARD_ERROR.
    Feed("\r\n+CMT: \"10086\",,\"07/05/14,10:20:30\"\r\n");
    EXPECT_TRUE(cmd->IsComplete(0));
    EXPECT_EQ(cmd->Result(), MODULE_CARD_ERROR);
}

TEST_F(FamilyRouting, ReadMessageWithoutANumberKeepsItsFieldsInPlace)
{
    // A message saved without a recipient: the card sends its number as "".
    struct Case {
        std::string header, text;
        const char *expectedText, *status;
        int priority, year, minute;
    } cases[] = {
        {"+CMGR: \"STO UNSENT\",\"\",,\"07/05/14,10:20:30\",129,0,3,5", "Draft", "Draft", "STO UNSENT", 3, 2007, 20},
        {"+CMGR: \"REC READ\",\"\",,\"08/01/02,03:04:05\",129,4,1,4", Ucs2(u"Hi"), "Hi", "REC READ", 1, 2008, 4},
    };
    // The empty quoted number still counts as a field, so encoding, priority and length stay in
    // place: 0,3,5 is 8-bit text of 5 bytes and 4,1,4 is UCS-2 Hi in 4 bytes.
    for (const auto &c : cases) {
        auto cmd = Attached(new CATCmdReadSMS(2));
        Feed("\r\n" + c.header + "\r\n" + c.text + "\r\n\r\nOK\r\n");
        EXPECT_EQ(cmd->Result(), MODULE_OK) << c.header;
        EXPECT_EQ(cmd->number, "") << c.header;
        EXPECT_EQ(cmd->status, c.status) << c.header;
        EXPECT_EQ(cmd->priority, c.priority) << c.header;
        EXPECT_EQ(cmd->year, c.year) << c.header;
        EXPECT_EQ(cmd->minute, c.minute) << c.header;
        EXPECT_EQ(cmd->text, c.expectedText) << "the encoding field is read from its own place: " << c.header;
    }
}

TEST_F(FamilyRouting, StatusReportForANumberlessMessage)
{
    auto send = Attached(new CATCmdSendSMS("hi", "", 0, -1, 2, 0));
    // The empty recipient does not shift the later fields: the last one, status 0, still reaches
    // reportStatus and sets the report event.
    Feed("\r\n+CDS: 6,1,\"\",129,\"07/05/14,10:20:30\",\"07/05/14,10:20:35\",0\r\n");
    EXPECT_TRUE(send->ReportEvent().IsSet());
    EXPECT_EQ(send->reportStatus, 0);
}

TEST_F(FamilyRouting, StorageSelectionNeedsThreeFields)
{
    auto cmd = Attached(new CATCmdSelectSMSStorage("MT"));
    // The four numbers fill used and total of the first two storages, in order.
    Feed("\r\n+CPMS: 3,50,7,40\r\n\r\nOK\r\n");
    EXPECT_EQ(cmd->used1, 3);
    EXPECT_EQ(cmd->total1, 50);
    EXPECT_EQ(cmd->used2, 7);
    EXPECT_EQ(cmd->total2, 40);
    auto short_ = Attached(new CATCmdSelectSMSStorage("MT"));
    // A line with a single number fills nothing, not even used1.
    Feed("\r\n+CPMS: 3\r\n\r\nOK\r\n");
    EXPECT_EQ(short_->used1, 0);
    auto err = Attached(new CATCmdSelectSMSStorage("XX"));
    // A message error ends the command with MODULE_EXTENDED_ERROR_BASE plus its code, here 302.
    Feed("\r\n+CMS ERROR: 302\r\n");
    EXPECT_EQ(err->Result(), MODULE_EXTENDED_ERROR_BASE + 302);
}

TEST_F(FamilyRouting, StatusReportNeedsEightFieldsAndASendCommand)
{
    auto send = Attached(new CATCmdSendSMS("hi", "10086", 0, -1, 2, 0));
    // A report cut off after the type field is ignored and leaves the event unset.
    Feed("\r\n+CDS: 6,1,\"10086\",129\r\n");
    EXPECT_FALSE(send->ReportEvent().IsSet());
    // The complete report sets the event and hands on its last field, 32768, unchanged.
    Feed("\r\n+CDS: 6,1,\"10086\",129,\"07/05/14,10:20:30\",\"07/05/14,10:20:35\",32768\r\n");
    EXPECT_TRUE(send->ReportEvent().IsSet());
    EXPECT_EQ(send->reportStatus, 32768);
}

TEST_F(FamilyRouting, SendCommandBytes)
{
    struct Case {
        const char *text;
        int textClass, family;
        std::string expected;
    } cases[] = {
        {"Hello", 2, 0, std::string("AT+CMGS=\"10086\",5,1,-1\rHello\x1A")},
        {"Hello", 2, 1, std::string("AT+CMGS=\"10086\",,1,-1\rHello\x1A")},
        {"x\x80\xFF", 1, 2, std::string("AT+CMGS=\"10086\",3,1,-1\rx\x80\xFF\x1A")},
        {"\xD6\xD0", 0, 0, std::string("AT+CMGS=\"10086\",2,1,-1\r\x4E\x2D\0\x1A", 27)},
    };
    for (const auto &c : cases) {
        // TextClass gives 2 for Hello, 1 for x followed by 0x80 and 0xFF, and 0 for the
        // double-byte character; class 0 goes out as the UCS-2 unit 4E2D, with byte length 2, and
        // a zero byte before 0x1A; family 1 leaves the length field empty.
        EXPECT_EQ(TextClass(c.text), c.textClass) << c.text;
        CATCmdSendSMS send(c.text, "10086", 1, -1, c.textClass, c.family);
        EXPECT_EQ(send.Text(), c.expected) << c.text;
    }
    // 80 UCS-2 characters: length 160, payload 162 bytes.
    std::string eighty;
    for (int i = 0; i < 80; ++i) eighty += "\xD6\xD0";
    // Each two-byte ANSI character becomes one code unit, so 80 of them give the length 160; the
    // zero byte and 0x1A bring the payload to 162.
    CATCmdSendSMS send(eighty, "1", 0, 0, 0, 0);
    std::string bytes = send.Text();
    size_t cr = bytes.find('\r');
    EXPECT_EQ(bytes.substr(0, cr), "AT+CMGS=\"1\",160,0,0");
    EXPECT_EQ(bytes.size() - cr - 1, 162u);
    // Over 99 code units are cut to 99 (198 bytes).
    CATCmdSendSMS longer(eighty + eighty, "1", 0, 0, 0, 0);
    EXPECT_EQ(longer.Text().substr(0, 20), "AT+CMGS=\"1\",198,0,0\r");
    // The header is 20 bytes, the cut text is 198 and the closing zero byte and 0x1A add two more.
    EXPECT_EQ(longer.ByteCount(), 20u + 198 + 2);
    // A plain text too long for one command is never written.
    CATCmdSendSMS plain(std::string(300, 'a'), "1", 0, 0, 2, 0);
    EXPECT_EQ(plain.ByteCount(), 0u);
}

TEST_F(FamilyRouting, PhonebookEntryLines)
{
    // A name starting with 0x80 is UCS-2 and comes out in ANSI; a 0xFF byte or the code unit FFFF
    // ends the name; a missing closing quote keeps the rest of the line; a line ending inside the
    // number leaves the name empty; CR and LF inside the quotes stay in the name; a bare +CPBR:
    // gives index 0 and empty strings.
    struct Case {
        std::string line;
        int index;
        std::string number, name;
    } cases[] = {
        {"+CPBR: 1,\"13800138000\",129,\"Alice\"", 1, "13800138000", "Alice"},
        {"+CPBR: 250,\"+8610086\",145,\"\x80\x4E\x2D\x65\x87\"", 250, "+8610086", "\xD6\xD0\xCE\xC4"},
        {"+CPBR: 2,\"110\",129,\"Bo\xFFgus\"", 2, "110", "Bo"},
        {"+CPBR: 3,\"119\",129,\"\x80\x00\x41\xFF\xFF\x00\x42\""s, 3, "119", "A"},
        {"+CPBR: 4,\"12\",129,\"unterminated", 4, "12", "unterminated"},
        {"+CPBR: 5,\"12", 5, "12", ""},
        {"+CPBR: 6,\"1\",129,\"a\rb\nc\"", 6, "1", "a\rb\nc"},
        {"+CPBR:", 0, "", ""},
    };
    for (const auto &c : cases) {
        auto cmd = Attached(new CATCmdReadPB(c.index));
        Feed("\r\n" + c.line + "\r\n\r\nOK\r\n");
        EXPECT_EQ(cmd->Result(), MODULE_OK) << c.line;
        EXPECT_EQ(cmd->index, c.index) << c.line;
        EXPECT_EQ(cmd->number, c.number) << c.line;
        EXPECT_EQ(cmd->name, c.name) << c.line;
    }
}

TEST_F(FamilyRouting, PhonebookRangeAndWriteBytes)
{
    auto cmd = Attached(new CATCmdQueryPBParam);
    Feed("\r\n+CPBU: 1-250,20,14\r\n\r\nOK\r\n");
    EXPECT_EQ(cmd->first, 1);
    EXPECT_EQ(cmd->last, 250);
    auto noDash = Attached(new CATCmdQueryPBParam);
    // Without a dash only first is set, and last stays 0.
    Feed("\r\n+CPBU: 7,20,14\r\n\r\nOK\r\n");
    EXPECT_EQ(noDash->first, 7);
    EXPECT_EQ(noDash->last, 0);

    // Each write sends type 145, a carriage return, then the name, a zero byte and 0x1A; a
    // double-byte name goes as 0x80 and its UCS-2 units, and an empty name as just the two end
    // bytes.
    EXPECT_EQ(CATCmdWritePB(5, "Alice", "123").Text(), std::string("AT+CPBW=5,\"123\",145,\rAlice\0\x1A", 28));
    EXPECT_EQ(CATCmdWritePB(6, "\xD6\xD0", "1").Text(), std::string("AT+CPBW=6,\"1\",145,\r\x80\x4E\x2D\0\x1A", 24));
    EXPECT_EQ(CATCmdWritePB(7, "", "").Text(), std::string("AT+CPBW=7,\"\",145,\r\0\x1A", 20));
    // Enabling writes 0 and disabling writes 1.
    EXPECT_EQ(CATCmdEnablePhonebook(true).Text(), "AT+ZAIP=0\r");
    EXPECT_EQ(CATCmdEnablePhonebook(false).Text(), "AT+ZAIP=1\r");
}

TEST_F(FamilyRouting, PinAndLockAnswers)
{
    auto counts = Attached(new CATCmdQueryPinPukCount);
    Feed("\r\n+CPINC: 3,3,10,10\r\n\r\nOK\r\n");
    EXPECT_EQ(counts->pinCount, 3);
    EXPECT_EQ(counts->pukCount, 10);
    auto one = Attached(new CATCmdQueryPinPukCount);
    Feed("\r\n+CPINC:\r\n\r\nOK\r\n");
    EXPECT_EQ(one->pinCount, 0) << "the line needs two fields";
    // Only the first field decides the lock state, so 1,2 still counts as locked.
    for (auto [line, locked] : {std::pair{"+CLCK: 1", true}, {"+CLCK: 0", false}, {"+CLCK: 1,2", true}}) {
        auto lock = Attached(new CATQueryLock("AI"));
        Feed(std::string("\r\n") + line + "\r\n\r\nOK\r\n");
        EXPECT_EQ(lock->locked, locked) << line;
    }
    EXPECT_EQ(CATCmdUnlockPuk("12345678", "1234").Text(), "AT+CPIN=12345678,1234\r ");
    EXPECT_EQ(CATCmdEnablePin("1234", false).Text(), "AT+CLCK=\"SC\",0,1234\r ");
    EXPECT_EQ(CATCmdModifyPin("1234", "4321").Text(), "AT+CPWD=\"SC\",1234,4321\r ");
    EXPECT_EQ(CATSetLock("AO", false, "7391").Text(), "AT+CLCK=\"AO\",0,7391\r");
    // Mode 2 asks for the lock state, while CATSetLock with false sends 0 followed by the
    // password.
    EXPECT_EQ(CATQueryLock("AI").Text(), "AT+CLCK=\"AI\",2\r");
}

TEST_F(FamilyRouting, VoiceCommandBytesAndToneLimits)
{
    struct Case {
        int frequency, level, duration;
        const char *expected;
    } tones[] = {
        {100, 9, 70, "AT+ZTONE=1,1,150,4,50\r"},   {941, 2, 1, "AT+ZTONE=1,1,941,2,1\r"},
        {5000, 4, 50, "AT+ZTONE=1,1,4000,4,50\r"}, {65536 + 941, 256 + 3, 512 + 7, "AT+ZTONE=1,1,941,3,7\r"},
        {-1, -1, -1, "AT+ZTONE=1,1,4000,4,50\r"},  {150, 5, 51, "AT+ZTONE=1,1,150,4,50\r"},
    };
    // Frequency is held to 150..4000, level to at most 4 and duration to at most 50; 65536+941,
    // 259 and 519 come out as 941, 3 and 7, so values are narrowed before the limits apply, and -1
    // ends at the upper limits.
    for (const auto &t : tones) EXPECT_EQ(CATCmdPlayTone(t.frequency, t.level, t.duration).Text(), t.expected);
    EXPECT_EQ(CATCmdDial("13800138000").Text(), "ATD13800138000;\r");
    EXPECT_EQ(CATCmdFlash("123").Text(), "AT+ZFLSH=123\r");
    // Without digits the command has no equals sign.
    EXPECT_EQ(CATCmdFlash("").Text(), "AT+ZFLSH\r");
    auto speaker = Attached(new CATCmdQuerySpeakerVolume);
    Feed("\r\n+VGR: 3\r\n\r\nOK\r\n");
    EXPECT_EQ(speaker->level, 3);
    auto mic = Attached(new CATCmdQueryMicVolume);
    Feed("\r\n+VGT: 5\r\n\r\nOK\r\n");
    EXPECT_EQ(mic->level, 5);
}

TEST_F(FamilyRouting, UnsolicitedLinesArriveInOrderOnTheNotificationThread)
{
    RecordingListener listener;
    table.SetListener(&listener);
    // A key without its value gives 0: +ZCEND alone is end 0, and +CMTI with only a storage is new
    // MT 0; RING and +RING both give ring, and +ZMGF gives full.
    Feed("\r\n+CMTI: \"SM\",7\r\n\r\nRING\r\n\r\n+CLIP: \"13800138000\",129\r\n\r\n+ZCEND: 3\r\n"
         "\r\n+ZCEND\r\n\r\n+RING\r\n\r\n+ZMGF\r\n\r\n+ZCORG: 10086\r\n\r\n+ZCCNT: 1\r\n\r\n+ZFLSH\r\n"
         "\r\n+CCWA: \"10010\",129\r\n\r\n+CMTI: \"MT\"\r\n");
    std::vector<std::string> expected = {"new SM 7",       "ring",      "incoming 13800138000",
                                         "end 3",          "end 0",     "ring",
                                         "full",           "originating 10086", "connect 1",
                                         "flash",          "waiting 10010",     "new MT 0"};
    // The events must match the fed lines one for one and in the same order.
    EXPECT_EQ(listener.WaitFor(expected.size()), expected);
}

TEST_F(FamilyRouting, WithheldCallerIdentityIsAnEmptyNumber)
{
    RecordingListener listener;
    table.SetListener(&listener);
    // A withheld number, sent as empty quotes with type 128, still raises the incoming and waiting
    // events, with an empty number.
    Feed("\r\nRING\r\n\r\n+CLIP: \"\",128\r\n\r\n+CCWA: \"\",128\r\n\r\n+CLIP: \"+8613800138000\",145\r\n");
    std::vector<std::string> expected = {"ring", "incoming ", "waiting ", "incoming +8613800138000"};
    EXPECT_EQ(listener.WaitFor(expected.size()), expected);
}

TEST_F(FamilyRouting, NoListenerConsumesEventsSilently)
{
    Feed("\r\nRING\r\n\r\n+CLIP: \"1\",129\r\n");
    // With no listener the ring and caller lines are still consumed, so the next command gets its
    // own answer.
    auto cmd = Attached(new CATCmdQuerySignal);
    Feed("\r\n+CSQ: 9,99\r\n\r\nOK\r\n");
    EXPECT_EQ(cmd->Result(), MODULE_OK);
    EXPECT_EQ(cmd->signal, 9);
}

TEST(TextCodec, CopiesNeverSplitADoubleByteCharacter)
{
    char out[4];
    // The 4-byte buffer holds three bytes and the terminator, so a plus the two-byte character
    // fits exactly.
    CopyAnsiText(out, sizeof out, "a\xD6\xD0\xCE\xC4");
    EXPECT_STREQ(out, "a\xD6\xD0");
    CopyAnsiText(out, sizeof out, "ab\xD6\xD0");
    EXPECT_STREQ(out, "ab") << "the character that does not fit is left out whole";
    // A zero byte in the source ends the copy.
    CopyAnsiText(out, sizeof out, std::string("x\0y", 3));
    EXPECT_STREQ(out, "x");
    EXPECT_EQ(Ucs2BEToAnsi(std::string("\x4E\x2D\x41", 3)), "\xD6\xD0") << "odd last byte ignored";
    // The second argument 1 limits the output to one code unit, which is two bytes.
    EXPECT_EQ(AnsiToUcs2BE("\xD6\xD0\xCE\xC4", 1), std::string("\x4E\x2D"));
}

// Capacities from the card are sized by last - first + 1 and looped over by
// their counts: whatever the card answers, they stay within sane limits.
TEST_F(FamilyRouting, CapacitiesFromTheCardStaySane)
{
    struct Range {
        const char *line;
        int32_t first, last;
    } ranges[] = {
        {"+CPBU: 1-250,20,14", 1, 250},
        {"+CPBU: 1-2147483647,20,14", 1, 10000},
        {"+CPBU: 0-99999999999,20,14", 0, 9999},
        {"+CPBU: -2147483648-2147483647,20,14", 0, 0},
        {"+CPBU: 5--7,20,14", 0, 0},
    };
    // A range over the limit keeps first and lowers last, so 1-2147483647 ends at 10000 and
    // 0-99999999999 at 9999; a negative first, or a last below first, gives 0 and 0.
    for (const Range &r : ranges) {
        auto cmd = Attached(new CATCmdQueryPBParam);
        Feed("\r\n"s + r.line + "\r\n\r\nOK\r\n");
        EXPECT_EQ(cmd->first, r.first) << r.line;
        EXPECT_EQ(cmd->last, r.last) << r.line;
        // The size is computed in 64 bits so the check itself cannot overflow.
        EXPECT_LE(static_cast<int64_t>(cmd->last) - cmd->first + 1, kMaxPhonebookEntries) << r.line;
    }
    auto storage = Attached(new CATCmdSelectSMSStorage("MT"));
    // Counts are held between 0 and kMaxStoredMessages: 2147483647 and 99999999999 become the
    // maximum, -5 becomes 0, and 50 stays.
    Feed("\r\n+CPMS: 2147483647,-5,99999999999,50\r\n\r\nOK\r\n");
    EXPECT_EQ(storage->used1, kMaxStoredMessages);
    EXPECT_EQ(storage->total1, 0);
    EXPECT_EQ(storage->used2, kMaxStoredMessages);
    EXPECT_EQ(storage->total2, 50);
}
