// The installer's text object: entries, fonts, language, fall-backs and the
// shipped text files.
#include "localize/Localizer.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace localize;

namespace {

// Converting to UTF-8 makes failed comparisons print readable text instead of UTF-16 code units.
std::string U8(std::u16string_view text)
{
    return platform::Utf16ToUtf8(text);
}

TEST(LocalizerTest, TextEntriesFromValues)
{
    struct Case {
        const char16_t *value;
        const char16_t *text;
        std::array<int32_t, 4> numbers;
    };
    // Each case gives the raw file value, the text left after parsing, and the four numbers read
    // from a brace prefix.
    const Case cases[] = {
        {u"Plain text", u"Plain text", {0, 0, 0, 0}},
        {u"Line one\\nLine two", u"Line one\r\nLine two", {0, 0, 0, 0}},
        {u"\\n\\nx\\", u"\r\n\r\nx\\", {0, 0, 0, 0}},
        {u"{1,2,3,4}Word", u"Word", {1, 2, 3, 4}},
        {u"{10,-2,30,4} two words", u" two words", {10, -2, 30, 4}},
        {u"{1,2}Word", u"{1,2}Word", {0, 0, 0, 0}},         // "}" before position 7
        {u"{1,2,30}Word", u"Word", {1, 2, 30, 0}},          // "}" at 7: read, last number missing
        {u"{a,b,c,d}Word", u"Word", {0, 0, 0, 0}},          // no numbers to read
        {u"{1,2,3,4}\\nafter", u"\r\nafter", {1, 2, 3, 4}}, // line break first, then the prefix
        {u"x{1,2,3,4}", u"x{1,2,3,4}", {0, 0, 0, 0}},       // prefix only at the start
        {u"{1,2,3,4}", u"", {1, 2, 3, 4}},
    };
    // The value is attached to each failure so the failing case can be found in the output.
    for (const Case &c : cases) {
        TTextEntry entry = ParseTextEntry(c.value);
        EXPECT_EQ(U8(entry.text), U8(c.text)) << U8(c.value);
        EXPECT_EQ(entry.numbers, c.numbers) << U8(c.value);
    }
}

TEST(LocalizerTest, FontValuesLanguageIdsAndNumbers)
{
    struct FontCase {
        const char16_t *value;
        const char16_t *face;
        int32_t size;
    };
    // Covers trimming around a non-ASCII face, a value without a comma (face empty, whole value
    // read as the size) and a size that is not a number.
    const FontCase fonts[] = {
        {u"Tahoma, 9", u"Tahoma", 9}, {u" 宋体 ,12 ", u"宋体", 12},   {u"11", u"", 11},
        {u"Arial, big", u"Arial", 0}, {u"Arial,9,bold", u"Arial", 9}, {u"Arial", u"", 0},
        {u"Arial,", u"Arial", 0},
    };
    for (const FontCase &c : fonts) {
        TFontValue font = ParseFontValue(c.value);
        EXPECT_EQ(U8(font.face), U8(c.face)) << U8(c.value);
        EXPECT_EQ(font.pointSize, c.size) << U8(c.value);
    }

    struct IdCase {
        const char16_t *value;
        uint16_t id;
    };
    // "804" is padded to "0804". "12345" is padded to "012345" and cut to its low 16 bits, 0x2345.
    // "0x" reads only its "0".
    const IdCase ids[] = {{u"0804", 0x0804}, {u"804", 0x0804}, {u"409", 0x0409},   {u"0x", 0},
                          {u"zz", 0},        {u"", 0},         {u"12345", 0x2345}, {u"1f", 0x1f}};
    for (const IdCase &c : ids)
        EXPECT_EQ(ParseLanguageId(c.value), c.id) << U8(c.value);

    EXPECT_EQ(ParseDecimal(u"936"), 936);
    EXPECT_EQ(ParseDecimal(u"-12x"), -12);
    EXPECT_EQ(ParseDecimal(u"x12"), 0);
    // Digits beyond the int32 range cap the result instead of wrapping.
    EXPECT_EQ(ParseDecimal(u"99999999999"), INT32_MAX);
}

TEST(LocalizerTest, LookUpsAndTheirFallBacks)
{
    CLocalizer texts;
    // The content is ASCII, so code page 936 does not change it. "[TEXT]" becomes table "text",
    // which answers look-ups with an empty section.
    texts.LoadFrom(CSectionFile::FromBytes("[Text-Setup]\n"
                                           "InstallOK=Done\\nReally\n"
                                           "[TEXT]\n"
                                           "Plain=In the unnamed table\n"
                                           "[Font]\n"
                                           "Normal=DejaVu Sans, 9\n"
                                           "Small=7\n"
                                           "TooLong=" +
                                               std::string(40, 'F') +
                                               ",9\n"
                                               "[TimeFormat]\n"
                                               "Log=%H:%M\n"
                                               "[Language]\n"
                                               "ID=804\n"
                                               "CodePage=1252\n",
                                           936));
    // The key and section match in any case, and the "\n" escape comes back as CR LF.
    EXPECT_EQ(texts.GetText(u"INSTALLOK", u"setup"), u"Done\r\nReally");
    EXPECT_EQ(texts.GetText(u"plain", u""), u"In the unnamed table");
    EXPECT_EQ(texts.GetText(u"Reboot", u"Setup"), u"Reboot");                      // missing key
    EXPECT_EQ(texts.GetText(u"ConnectionName", u"Connection"), u"ConnectionName"); // missing table
    EXPECT_EQ(texts.GetTimeFormat(u"LOG"), u"%H:%M");
    EXPECT_EQ(texts.GetTimeFormat(u"Other"), u"%Y-%m-%d,%H:%M:%S");
    EXPECT_EQ(texts.GetLanguageId(), 0x0804);
    // The file's CodePage replaces the system code page the object started with.
    EXPECT_EQ(texts.GetCodePage(), 1252);

    HPANEFONT normal = texts.GetFont(u"normal");
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(std::u16string(normal->faceName), u"DejaVu Sans");
    EXPECT_EQ(normal->pointSize, 9);
    HPANEFONT small = texts.GetFont(u"Small");
    ASSERT_NE(small, nullptr);
    // "Small=7" has no comma, so the face is empty and 7 is the size.
    EXPECT_EQ(std::u16string(small->faceName), u"");
    EXPECT_EQ(small->pointSize, 7);
    // MakeFont refused the 40-character face, so the null stored for this name comes back, not the
    // default font.
    EXPECT_EQ(texts.GetFont(u"TooLong"), nullptr); // a face too long to describe is stored empty
    HPANEFONT unknown = texts.GetFont(u"Title");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->pointSize, DefaultPaneFont().pointSize);
    // Unknown names all share one default font object.
    EXPECT_EQ(unknown, texts.GetFont(u"Other")); // the one default font
}

TEST(LocalizerTest, LoadForgetsThePreviousFileAndAMissingFileFallsBackEverywhere)
{
    CLocalizer texts;
    // Read before any load, so this is the system's ANSI code page.
    const int systemCodePage = texts.GetCodePage();
    texts.LoadFrom(CSectionFile::FromBytes("[Text-Setup]\nMsgBoxTitle=Setup\n[Font]\nNormal=X,9\n"
                                           "[TimeFormat]\nLog=%H\n[Language]\nID=0409\nCodePage=1252\n",
                                           936));
    ASSERT_EQ(texts.GetText(u"MsgBoxTitle", u"Setup"), u"Setup");

    // A missing file gives no sections. LoadFrom still clears the tables, fonts and time formats
    // loaded before.
    texts.Load("/nonexistent/Setup.ini");
    EXPECT_EQ(texts.GetText(u"MsgBoxTitle", u"Setup"), u"MsgBoxTitle");
    EXPECT_EQ(texts.GetTimeFormat(u"Log"), u"%Y-%m-%d,%H:%M:%S");
    EXPECT_EQ(texts.GetFont(u"Normal")->pointSize, DefaultPaneFont().pointSize);
    // The empty ID value parses to 0.
    EXPECT_EQ(texts.GetLanguageId(), 0);
    // The code page stays as it was when the file names none.
    EXPECT_EQ(texts.GetCodePage(), 1252);
    EXPECT_NE(systemCodePage, 0);
}

// Every key the installer looks up has a text of its own in both shipped files.
TEST(LocalizerTest, ShippedFilesHaveEveryInstallerText)
{
    // The keys are spelled exactly as the installer asks for them, "UinstallModem" included. A
    // missing key would come back as itself and fail the check below.
    const char16_t *setupKeys[] = {u"MsgBoxTitle",      u"PlugAlert",   u"DeviceExistAlert", u"InstallModem",
                                   u"FailInstallModem", u"InstallPort", u"FailInstallPort",  u"NewDeviceTimeout",
                                   u"Reboot",           u"InstallOK",   u"UninstallPort",    u"UinstallModem",
                                   u"FailDialUpSetup"};
    struct Shipped {
        const char *path;
        uint16_t languageId;
        const char16_t *title;
    };
    // Each shipped file is paired with the language ID and dialog title it must give.
    const Shipped files[] = {{SHIPPED_SETUP_ZH, 0x0804, u"Velmar 高速数据卡安装程序"},
                             {SHIPPED_SETUP_EN, 0x0409, u"Velmar High Speed Data Card Setup"}};
    for (const Shipped &file : files) {
        CLocalizer texts;
        texts.Load(file.path);
        EXPECT_EQ(texts.GetLanguageId(), file.languageId) << file.path;
        EXPECT_EQ(U8(texts.GetText(u"MsgBoxTitle", u"Setup")), U8(file.title)) << file.path;
        for (const char16_t *key : setupKeys) {
            std::u16string text = texts.GetText(key, u"Setup");
            EXPECT_NE(text, key) << file.path << " " << U8(key);
            // A backslash left in a text would mean an escape that was not turned into a line
            // break.
            EXPECT_EQ(text.find(u'\\'), std::u16string::npos) << file.path << " " << U8(key);
        }
        // Both files give the connection the same name.
        EXPECT_EQ(texts.GetText(u"ConnectionName", u"Connection"), u"High Speed Data") << file.path;
        HPANEFONT normal = texts.GetFont(u"Normal");
        ASSERT_NE(normal, nullptr);
        EXPECT_EQ(normal->pointSize, 9) << file.path;
        EXPECT_NE(normal->faceName[0], u'\0') << file.path;
    }
    // The Chinese file ships as UTF-16 with its byte-order mark.
    std::ifstream in(SHIPPED_SETUP_ZH, std::ios::binary);
    std::string head(2, '\0');
    in.read(head.data(), 2);
    // The byte-order mark FF FE is what makes the reader decode the file as UTF-16.
    EXPECT_EQ(head, "\xFF\xFE");
}

} // namespace
