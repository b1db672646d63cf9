// Counting and cutting texts that mix single-byte and double-byte characters.
#include "card/AnsiText.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

using namespace carddash;

namespace {
// "中文字" in code page 936, then "ab".
const std::string kMixed = "\xd6\xd0\xce\xc4\xd7\xd6"
                           "ab";
} // namespace

TEST(AnsiText, CharCountAndLeftChars)
{
    if (platform::AnsiCodePage() != 936) GTEST_SKIP() << "needs code page 936";
    EXPECT_EQ(CharCount(kMixed), 5);
    EXPECT_EQ(CharCount("a\xd6\xd0"
                        "b"),
              3);
    EXPECT_EQ(CharCount("ab\xd6"), 3); // a lead byte at the end stands alone
    EXPECT_EQ(CharCount(""), 0);
    EXPECT_EQ(LeftChars(kMixed, 1), "\xd6\xd0");
    EXPECT_EQ(LeftChars(kMixed, 4), "\xd6\xd0\xce\xc4\xd7\xd6"
                                    "a");
    EXPECT_EQ(LeftChars(kMixed, 0), "");
    EXPECT_EQ(LeftChars(kMixed, 99), kMixed);
    EXPECT_EQ(LeftChars("a\xd6\xd0"
                        "b",
                        2),
              "a\xd6\xd0"); // never half a character
}

TEST(AnsiText, TextClass)
{
    if (platform::AnsiCodePage() != 936) GTEST_SKIP() << "needs code page 936";
    struct Case {
        std::string text;
        int textClass;
    } cases[] = {
        {"", kTextSevenBit},
        {"Hello 123", kTextSevenBit},
        {kMixed, kTextDoubleByte},
        {"a\x80z", kTextEightBit},
        {"\xff", kTextEightBit},
        {"ok\xd6", kTextDoubleByte},
        {"\x80\xd6\xd0", kTextDoubleByte},
    };
    for (const Case &c : cases) EXPECT_EQ(TextClass(c.text), c.textClass) << c.text;
}
