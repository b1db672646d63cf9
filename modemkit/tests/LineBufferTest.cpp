// The 512-byte line buffer and the key extraction that routes lines.
#include "ATParser.h"

#include <gtest/gtest.h>

#include <string>

using namespace modemkit;

TEST(CATLineBuffer, Fills511CharactersAndClearsAt512)
{
    struct Case {
        size_t appended;
        size_t expectLength;
    } cases[] = {{0, 0}, {1, 1}, {511, 511}, {512, 0}, {513, 1}, {1100, 1100 - 1024}};
    // The buffer empties itself each time it reaches 512 bytes, so 513 appends leave 1, and 1100
    // appends, emptied at 512 and 1024, leave 76.
    for (const auto &c : cases) {
        CATLineBuffer b;
        for (size_t i = 0; i < c.appended; ++i) b.Append(static_cast<char>('a' + i % 26));
        EXPECT_EQ(b.Length(), c.expectLength) << c.appended;
        EXPECT_EQ(std::string(b.Text()).size(), c.expectLength) << "text stays zero-terminated";
    }
}

TEST(CATLineBuffer, ClearZeroesEverything)
{
    CATLineBuffer b;
    for (char c : std::string("+CSQ: 20")) b.Append(c);
    b.Clear();
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Text()[0], '\0');
    // Byte 7, the last of the eight appended, is zeroed too, not only the first.
    EXPECT_EQ(b.Text()[7], '\0');
}

TEST(ExtractKey, TakesThePrefixOfALine)
{
    struct Case {
        const char *line;
        const char *key;
    } cases[] = {
        {"+CSQ:", "+CSQ"},
        {"OK", "OK"},
        {"S/W VER:", "S/W VER"},
        {"AT+CSQ?", "+CSQ?"},
        {"  ERROR", "ERROR"},
        {"+CME ERROR :", "+CME ERROR"},
        {"garbage+CMTI:", "+CMTI"},
        {":", ""},
        {"   ", ""},
        {"", ""},
        {"OK  ", "OK  "},
    };
    // The key starts at the first + or after leading spaces, and ends before the colon with
    // trailing spaces cut; a line without a colon runs to its end, spaces included.
    for (const auto &c : cases)
        EXPECT_EQ(ExtractKey(c.line, std::string(c.line).size()), c.key) << "line: '" << c.line << "'";
}

TEST(DecimalValue, ParsesLikeTheCardsNumbers)
{
    // Leading spaces are skipped, parsing stops at the first non-digit, no digits give 0, and a
    // value past the int32 range gives INT32_MAX.
    EXPECT_EQ(DecimalValue("20"), 20);
    EXPECT_EQ(DecimalValue(" 7"), 7);
    EXPECT_EQ(DecimalValue("abc"), 0);
    EXPECT_EQ(DecimalValue(""), 0);
    EXPECT_EQ(DecimalValue("12abc"), 12);
    EXPECT_EQ(DecimalValue("-3"), -3);
    EXPECT_EQ(DecimalValue("99999999999999"), INT32_MAX);
}
