// The text and settings file reader: line kinds, names, replacement rules,
// both encodings and damaged files.
#include "localize/SectionFile.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using localize::CSectionFile;
using localize::ParseSections;

namespace {

// "section: key=value, key=value | section: ..." in UTF-8, for readable failures.
std::string Dump(const localize::Sections &sections)
{
    // Sections and keys come out in map order, so names are sorted. An empty section shows as its
    // name and a colon, as in "s:".
    std::string out;
    for (const auto &[name, keys] : sections) {
        if (!out.empty()) out += " | ";
        out += platform::Utf16ToUtf8(name) + ":";
        bool first = true;
        for (const auto &[key, value] : keys) {
            out += (first ? " " : ", ") + platform::Utf16ToUtf8(key) + "=" + platform::Utf16ToUtf8(value);
            first = false;
        }
    }
    return out;
}

// Writes the mark FF FE, then each code unit low byte first, which is the layout DecodeFileText
// reads.
std::string Utf16File(std::u16string_view text)
{
    std::string bytes("\xFF\xFE");
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// A case name for the failure message, the file text, and the expected result written in Dump's
// format.
struct ParseCase {
    const char *name;
    const char16_t *text;
    const char *expected;
};

// In the bracketed-value case, "A=[Other]" opens section "other" and leaves "s" empty. Sorting
// then gives "other: b=2 | s:".
const ParseCase kParseCases[] = {
    {"plain", u"[Setup]\nA=1\nB = two words \n", "setup: a=1, b=two words"},
    {"crlf line ends and last line unterminated", u"[S]\r\nA=1\r\nB=2", "s: a=1, b=2"},
    {"names lower-cased, values keep case", u"[Text-SETUP]\nMsgBoxTitle=Hello World\n",
     "text-setup: msgboxtitle=Hello World"},
    {"mixed-case headers name one section, later replaces earlier", u"[Text-Setup]\nA=1\nB=2\n[text-setup]\nC=3\n",
     "text-setup: c=3"},
    {"later key replaces earlier, whatever its case", u"[S]\nA=1\nb=0\na=x\nA=2\n", "s: a=2, b=0"},
    {"comments and empty lines ignored", u"#c\n\n[S]\n#A=1\n\nB=2\n", "s: b=2"},
    {"comment with a leading space ends reading", u"[S]\nA=1\n  # note\nB=2\n", "s: a=1"},
    {"comment with a leading space holding = is a key", u"[S]\n #x=1\n", "s: #x=1"},
    {"key before any section ignored", u"A=1\n[S]\nB=2\n", "s: b=2"},
    {"empty key or empty value ignored", u"[S]\n x =\nk= \nB=2\n", "s: b=2"},
    {"= in first position ends reading", u"[S]\nA=1\n=2\nB=3\n", "s: a=1"},
    {"value keeps further = signs", u"[S]\nA = b=c\n", "s: a=b=c"},
    {"bracketed value opens a section", u"[S]\nA=[Other]\nB=2\n", "other: b=2 | s:"},
    {"header name trimmed, leading space allowed", u"  [  Font  ]  \nNormal=Arial,9\n", "font: normal=Arial,9"},
    {"empty header name keeps the previous section", u"[S]\nA=1\n[  ]\nB=2\n", "s: a=1, b=2"},
    {"] right after [ ends reading", u"[S]\nA=1\n[]\nB=2\n", "s: a=1"},
    {"] before [ without = ends reading", u"[S]\nA=1\n]x[\nB=2\n", "s: a=1"},
    {"text after ] is ignored", u"[S] trailing\nA=1\n", "s: a=1"},
    {"plain word ends reading", u"[S]\nA=1\nword\nB=2\n", "s: a=1"},
    {"white-space-only line ends reading", u"[S]\nA=1\n   \nB=2\n", "s: a=1"},
    {"CR alone is an empty line", u"[S]\r\n\r\nA=1\r\n", "s: a=1"},
    {"backslash n kept by the reader", u"[S]\nA=one\\ntwo\n", "s: a=one\\ntwo"},
    {"nothing", u"", ""},
};

// Comparing whole dumps catches extra sections or keys as well as missing ones.
TEST(SectionFileTest, LineKindsAndNames)
{
    for (const ParseCase &c : kParseCases)
        EXPECT_EQ(Dump(ParseSections(c.text)), c.expected) << c.name;
}

// The same text as UTF-16 with its mark, and as code page 936 bytes, must read to identical
// sections.
TEST(SectionFileTest, Utf16AndAnsiFilesWithTheSameContentAreEqual)
{
    const std::u16string text =
        u"[Text-Setup]\r\nMsgBoxTitle = 数据卡安装程序\r\nInstallOK=驱动程序安装成功。\\n完成\r\n"
        u"[Font]\r\nNormal=宋体, 9\r\n";
    CSectionFile utf16 = CSectionFile::FromBytes(Utf16File(text), 936);
    CSectionFile ansi = CSectionFile::FromBytes(platform::WideToAnsi(text, 936), 936);
    EXPECT_EQ(Dump(utf16.AllSections()), Dump(ansi.AllSections()));
    // Section and key are both matched without regard to case.
    EXPECT_EQ(utf16.Value(u"TEXT-setup", u"MSGBOXTITLE"), u"数据卡安装程序");
    EXPECT_EQ(ansi.Value(u"font", u"normal"), u"宋体, 9");
}

TEST(SectionFileTest, LookUpsByIndexCountAndName)
{
    // The map sorts a before b, so the file's first key b ends up at index 1.
    CSectionFile file = CSectionFile::FromBytes("[S]\nb=2\na=1\n", 936);
    EXPECT_EQ(file.KeyCount(u"s"), 2u);
    EXPECT_EQ(file.KeyCount(u"missing"), 0u);
    std::u16string key, value;
    ASSERT_TRUE(file.KeyAt(u"S", 1, key, value));
    EXPECT_EQ(key + u"=" + value, u"b=2");
    // An index equal to the key count is out of range.
    EXPECT_FALSE(file.KeyAt(u"S", 2, key, value));
    EXPECT_FALSE(file.KeyAt(u"missing", 0, key, value));
    EXPECT_EQ(file.Value(u"S", u"missing"), u"");
    EXPECT_EQ(file.Value(u"missing", u"a"), u"");
}

// Damaged files: each reads what it can and nothing worse happens.
TEST(SectionFileTest, DamagedFiles)
{
    struct Case {
        const char *name;
        std::string bytes;
        std::string expected;
    };
    // 2 + 22 + 1 bytes: the added odd byte is dropped, and the complete text is read.
    std::string oddUtf16 = Utf16File(u"[S]\nA=1\nB=2");
    oddUtf16 += '\x41'; // half a character
    std::string truncatedUtf16 = Utf16File(u"[S]\nA=12345");
    // The 24 bytes lose the whole "5" and the high byte of "4". That leaves 21 bytes, or 9 whole
    // code units, ending at "3"; the half "4" is dropped.
    truncatedUtf16.resize(truncatedUtf16.size() - 3);
    const Case cases[] = {
        {"odd-length UTF-16 drops the half character", oddUtf16, "s: a=1, b=2"},
        {"UTF-16 cut inside a character", truncatedUtf16, "s: a=123"},
        {"byte-order mark alone", std::string("\xFF\xFE"), ""},
        {"one byte of a byte-order mark", std::string("\xFF"), ""},
        {"ANSI cut after a lead byte", std::string("[S]\nA=ab\xC4"), "s: a=ab?"},
        {"binary ends the reading at its first line", std::string("\x00\x01\x02\xFF\n[S]\nA=1\n", 11), ""},
        {"NUL inside a value is kept", std::string("[S]\nA=x\0y\n", 10), std::string("s: a=x\0y", 8)},
    };
    for (const Case &c : cases) {
        // Every damaged case is decoded with code page 936.
        CSectionFile file = CSectionFile::FromBytes(c.bytes, 936);
        EXPECT_EQ(Dump(file.AllSections()), c.expected) << c.name;
    }
}

TEST(SectionFileTest, OverLongLinesAndManyKeysAreReadWhole)
{
    // The 1 MiB value and the 5000 further keys check that the reader puts no limit on line length
    // or key count.
    std::string bytes = "[S]\nLong=" + std::string(1 << 20, 'x') + "\n";
    for (int i = 0; i < 5000; ++i)
        bytes += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    CSectionFile file = CSectionFile::FromBytes(bytes, 936);
    EXPECT_EQ(file.Value(u"S", u"Long").size(), size_t{1} << 20);
    // 5001 keys: "long" plus k0 to k4999.
    EXPECT_EQ(file.KeyCount(u"S"), 5001u);
    EXPECT_EQ(file.Value(u"S", u"k4999"), u"4999");
}

TEST(SectionFileTest, MissingFileGivesNoSectionsAndAFileOnDiskIsRead)
{
    EXPECT_TRUE(CSectionFile("/nonexistent/Setup.ini").AllSections().empty());

    // The process ID in the name keeps parallel test runs from sharing one file.
    auto path = std::filesystem::temp_directory_path() / ("section_file_test_" + std::to_string(::getpid()) + ".ini");
    {
        // The inner scope closes the stream, so the bytes are on disk before the reader opens the
        // file.
        std::ofstream out(path, std::ios::binary);
        out << Utf16File(u"[Text-Setup]\r\nInstallOK=完成\r\n");
    }
    CSectionFile file(path.string());
    // The constructor has already read everything into memory, so the file can go before the
    // checks.
    std::filesystem::remove(path);
    EXPECT_EQ(file.Value(u"text-setup", u"installok"), u"完成");
}

} // namespace
