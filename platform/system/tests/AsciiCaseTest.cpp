// ASCII letter case: only the 52 letters change, in every locale, and the
// comparisons treat a letter and its other case alike.
#include "platform/AsciiCase.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace platform;

TEST(AsciiCase, OnlyTheAsciiLettersChangeWhateverTheLocale)
{
    // Every byte value once: the letters move, the rest stays (0x80 and up
    // too, which a single-byte locale's toupper would change).
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    std::setlocale(LC_ALL, "C.UTF-8");
    const std::string upper = UpperAscii(all), lower = LowerAscii(all);
    std::setlocale(LC_ALL, "C");
    ASSERT_EQ(upper.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        const char c = all[i];
        const bool small = c >= 'a' && c <= 'z', capital = c >= 'A' && c <= 'Z';
        EXPECT_EQ(upper[i], small ? static_cast<char>(c - 32) : c) << i;
        EXPECT_EQ(lower[i], capital ? static_cast<char>(c + 32) : c) << i;
    }
    EXPECT_EQ(UpperAscii("usb\\vid_3a9c&pid_fff1\\5&1"), "USB\\VID_3A9C&PID_FFF1\\5&1");
    EXPECT_EQ(LowerAscii("Log01.TXT"), "log01.txt");
    EXPECT_EQ(UpperAscii(""), "");
}

TEST(AsciiCase, ComparisonsIgnoreTheLetterCaseOnly)
{
    struct Case {
        const char *text, *part;
        bool equal, starts, ends, contains;
    } cases[] = {
        {"Modem", "MODEM", true, true, true, true},
        {"libSoundKit.DLL", ".dll", false, false, true, true},
        {"AT+CPIN=1234", "at+cpin", false, true, false, true},
        {"USB\\VID_3A9C&PID_FFF1", "vid_3a9c", false, false, false, true},
        {"abc", "abd", false, false, false, false},
        {"ab", "abc", false, false, false, false},
        {"a@", "A`", false, false, false, false}, // '@' and '`' are no letters
        {"", "", true, true, true, true},
        {"x", "", false, true, true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EqualsNoCase(c.text, c.part), c.equal) << c.text << " / " << c.part;
        EXPECT_EQ(StartsWithNoCase(c.text, c.part), c.starts) << c.text << " / " << c.part;
        EXPECT_EQ(EndsWithNoCase(c.text, c.part), c.ends) << c.text << " / " << c.part;
        EXPECT_EQ(ContainsNoCase(c.text, c.part), c.contains) << c.text << " / " << c.part;
    }
}
