// The one check of the texts the commands carry: what would end a command
// line, chain another command or leave its field is refused, and what the
// programs really send passes.
#include "ArgumentCheck.h"
#include "SmsCommands.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <string>

using namespace modemkit;
using namespace std::string_literals;

TEST(ArgumentCheck, EachKindRefusesWhatLeavesItsField)
{
    struct Case {
        ArgumentKind kind;
        std::string text;
        bool safe;
    } cases[] = {
        {ArgumentKind::Number, "13800138000", true},
        {ArgumentKind::Number, "+86 (10) 8888-1234", true},
        {ArgumentKind::Number, "10086P1234W5#*", true},
        {ArgumentKind::Number, "", true},
        {ArgumentKind::Number, "5550100;+CPBW=1", false}, // chains a command to a dial
        {ArgumentKind::Number, "123\"", false},           // leaves the quotes of AT+CMGS and AT+CPBW
        {ArgumentKind::Number, "123\r", false},
        {ArgumentKind::Number, "123\nATH", false},
        {ArgumentKind::Number, "123\x1A", false},
        {ArgumentKind::Number, "S=1", false}, // a stored number, not this one
        {ArgumentKind::Number, "\xD6\xD0", false},
        {ArgumentKind::ToneDigits, "0123456789*#ABCDabcd", true},
        {ArgumentKind::ToneDigits, "1,2", false},
        {ArgumentKind::ToneDigits, "1;+CPIN=1", false},
        {ArgumentKind::ToneDigits, "1\r", false},
        {ArgumentKind::Code, "1234", true},
        {ArgumentKind::Code, "12345678", true},
        {ArgumentKind::Code, "", true},
        {ArgumentKind::Code, "1234,5678", false}, // a PIN that turns AT+CPIN into a PUK unlock
        {ArgumentKind::Code, "1234;+CLCK=\"SC\",0,1234", false},
        {ArgumentKind::Code, "12\"34", false},
        {ArgumentKind::Code, "12 34", false},
        {ArgumentKind::Code, "1234\r", false},
        {ArgumentKind::Code, "12\x7F", false},
        {ArgumentKind::StorageName, "MT", true},
        {ArgumentKind::StorageName, "SM", true},
        {ArgumentKind::StorageName, "MT\"", false},
        {ArgumentKind::StorageName, "MT\";+CMGD=1", false},
        {ArgumentKind::StorageName, "M T", false},
        {ArgumentKind::StorageName, std::string(17, 'M'), false},
        {ArgumentKind::PhonebookName, "Alice \"Al\" O'Neil; Jr.", true}, // the name is no quoted field
        {ArgumentKind::PhonebookName, "\xD6\xD0\xCE\xC4", true},
        {ArgumentKind::PhonebookName, "a\r\nb", false}, // would split the card's "+CPBR" line
        {ArgumentKind::PhonebookName, "a\x1A" "b", false},
        {ArgumentKind::PhonebookName, "a\tb", false},
        {ArgumentKind::PhonebookName, "\x80" "ab", false}, // the mark of a UCS-2 name
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsSafeArgument(c.kind, c.text), c.safe) << static_cast<int>(c.kind) << " " << c.text;
}

TEST(ArgumentCheck, MessageTextsWithoutALengthMayNotHoldTheTerminator)
{
    struct Case {
        const char *name;
        std::string text;
        bool safeWithoutLength;
    } cases[] = {
        {"plain", "Hello", true},
        {"line breaks", "one\r\ntwo\rthree\nfour", true},
        {"the terminator", "Hi, please forward\x1A" "ATD5550199;\r", false},
        {"an escape", "Hi\x1B", false},
        {"double-byte text", "\xD6\xD0\xCE\xC4\r\n", true},
        {"double-byte text with the terminator", "\xD6\xD0\x1A", false}, // 0x001A in UCS-2
        {"double-byte text with an escape", "\xD6\xD0\x1B", false},
    };
    for (const Case &c : cases) {
        const int textClass = TextClass(c.text);
        const std::string payload = CATCmdSendSMS::Payload(c.text, textClass);
        EXPECT_EQ(IsSafeMessagePayload(payload, textClass == 0, false), c.safeWithoutLength) << c.name;
        EXPECT_TRUE(IsSafeMessagePayload(payload, textClass == 0, true)) << c.name << ": counted, any byte goes";
    }
    // UCS-2 bytes 0x00 0x1A across two code units (U+4E00 U+1A2B) end the
    // text on a card that looks for them anywhere.
    EXPECT_FALSE(IsSafeMessagePayload("\x4E\x00\x1A\x2B"s, true, false));
    EXPECT_TRUE(IsSafeMessagePayload("\x4E\x1A\x1B\x2B"s, true, false)) << "U+4E1A U+1B2B hold no terminator";
}
