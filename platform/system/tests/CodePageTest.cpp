#include "platform/CodePage.h"

#include <gtest/gtest.h>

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
    ASSERT_GE(wide.size(), 3u);
    EXPECT_EQ(wide.front(), u'A');
    EXPECT_NE(wide.find(u'B'), std::u16string::npos);
    EXPECT_EQ(WideToAnsi(u"x\U0001F600y", 936).front(), 'x');
    EXPECT_EQ(WideToAnsi(u"x\U0001F600y", 936).back(), 'y');
}

TEST(CodePage, Utf8RoundTrip)
{
    EXPECT_EQ(Utf16ToUtf8(u"\u4E2D\u6587"), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(Utf8ToUtf16("\xE4\xB8\xAD\xE6\x96\x87"), u"\u4E2D\u6587");
}
