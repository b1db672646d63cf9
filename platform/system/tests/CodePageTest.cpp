/*
 * Checks the conversions between code-page bytes and UTF-16, and between UTF-8 and UTF-16. It also
 * checks the lead-byte test and the cuts of byte strings at character boundaries. Code page 936 is
 * the default unless CARDDASH_ACP is set, and the cut test needs it.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

TEST(CodePage, DefaultIs936)
{
    if (std::getenv("CARDDASH_ACP")) GTEST_SKIP() << "code page overridden";
    EXPECT_EQ(AnsiCodePage(), 936);
}

TEST(CodePage, LeadBytes)
{
    struct Case {
        unsigned char byte;
        int codePage;
        bool lead;
    } cases[] = {
        {0x80, 936, false}, {0x81, 936, true},  {0xFE, 936, true},  {0xFF, 936, false},
        {0x41, 936, false}, {0xA0, 932, false}, {0xE0, 932, true},  {0xC4, 1252, false},
    };
    // In 936, 0x81 and 0xFE are lead bytes, while 0x80 and 0xFF are not. In 932, 0xE0 leads but
    // 0xA0 does not.
    for (const auto &c : cases)
        EXPECT_EQ(IsLeadByte(c.byte, c.codePage), c.lead) << int(c.byte) << " in " << c.codePage;
}

TEST(CodePage, GbkRoundTrip)
{
    const std::string gbk = "\xD6\xD0\xCE\xC4 OK"; // "中文 OK"
    std::u16string wide = AnsiToWide(gbk, 936);
    EXPECT_EQ(wide, u"\u4E2D\u6587 OK");
    EXPECT_EQ(WideToAnsi(wide, 936), gbk);
}

TEST(CodePage, BadBytesBecomeQuestionMarksWithoutStopping)
{
    // A lone lead byte at the end, and an unassigned pair, do not end the conversion.
    std::u16string wide = AnsiToWide(std::string("A\xFF" "B\xD6", 4), 936);
    // Only a lower bound: how many replacement characters the bad bytes give is left open.
    ASSERT_GE(wide.size(), 3u);
    EXPECT_EQ(wide.front(), u'A');
    EXPECT_NE(wide.find(u'B'), std::u16string::npos);
    // The character outside the BMP is a surrogate pair. Whatever it turns into, x and y must stay
    // at the ends.
    EXPECT_EQ(WideToAnsi(u"x\U0001F600y", 936).front(), 'x');
    EXPECT_EQ(WideToAnsi(u"x\U0001F600y", 936).back(), 'y');
}

TEST(CodePage, Utf8RoundTrip)
{
    EXPECT_EQ(Utf16ToUtf8(u"\u4E2D\u6587"), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(Utf8ToUtf16("\xE4\xB8\xAD\xE6\x96\x87"), u"\u4E2D\u6587");
}

TEST(CodePage, CutsNeverSplitADoubleByteCharacter)
{
    if (AnsiCodePage() != 936) GTEST_SKIP() << "code page overridden";
    // "中A文" then a lone lead byte: the second byte of a character may look
    // like an ASCII letter ("\xB0\x41" is one character).
    const std::string text = "\xD6\xD0" "A" "\xB0\x41" "\xD6";
    struct Case {
        size_t maxBytes;
        std::string kept;
    } cases[] = {
        {0, ""}, {1, ""}, {2, "\xD6\xD0"}, {3, "\xD6\xD0" "A"}, {4, "\xD6\xD0" "A"},
        {5, "\xD6\xD0" "A\xB0\x41"}, {6, text}, {100, text},
    };
    // Keeps at most maxBytes and backs off to a whole character. At 4 the cut would fall between
    // 0xB0 and 0x41, so 3 bytes are kept.
    for (const Case &c : cases) EXPECT_EQ(std::string(AnsiPrefix(text, c.maxBytes)), c.kept) << c.maxBytes;

    std::vector<size_t> lengths;
    // The lengths 2, 1, 2 and 1 add to 6, the text's size, so the walk ends exactly at the end.
    for (size_t pos = 0; pos < text.size(); pos += AnsiCharLength(text, pos)) lengths.push_back(AnsiCharLength(text, pos));
    EXPECT_EQ(lengths, (std::vector<size_t>{2, 1, 2, 1})) << "a lead byte at the very end stands alone";
}
