// The text table: the line rules of "resource.txt", the lookup fallback,
// the message boxes and the export of the built-in texts.
#include "card/TextTable.h"
#include "card/BuiltInTexts.h"
#include "platform/FileUtil.h"
#include "platform/Locale.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace carddash;
using platform_testing::TempEnvironment;

// Each case loads its own text into a fresh table. The number is read the way atoi reads it:
// leading space and trailing letters are skipped, a non-number gives 0, and 99999999999 ends up as
// 2147483647. The text runs from the first ";;;" to a CR, LF or zero byte. A later line replaces
// an earlier one, but an empty text defines nothing and leaves an earlier text in place.
TEST(TextTable, LineRules)
{
    // A null expected means the number must stay undefined, so the case checks Has instead of
    // GetText.
    struct Case {
        const char *name;
        std::string content;
        int number;
        const char *expected; // null: not defined
    } cases[] = {
        {"word", "200;;;word\n", 200, "word"},
        {"empty text", "200;;;\n", 200, nullptr},
        {"no separator", "200 word\n", 200, nullptr},
        {"nothing before", ";;;word\n", 0, nullptr},
        {"line break escape", "200;;;two\\nwords\n", 200, "two\nwords"},
        {"later line wins", "200;;;first\n200;;;second\n", 200, "second"},
        {"CR LF", "200;;;word\r\n201;;;next\r\n", 201, "next"},
        {"text ends at a CR", "200;;;word\rrest\n", 200, "word"},
        {"separator inside the text", "200;;;a;;;b\n", 200, "a;;;b"},
        {"atoi of the number", " 201xyz;;;word\n", 201, "word"},
        {"non-numeric number", "abc;;;zero\n", 0, "zero"},
        {"negative", "-5;;;minus\n", -5, "minus"},
        {"huge number", "99999999999;;;big\n", 2147483647, "big"},
        {"last line without line end", "1;;;a\n200;;;last", 200, "last"},
        {"zero byte ends the line", std::string("200;;;wo\0rd\n", 12), 200, "wo"},
        {"an empty repeat is ignored", "200;;;x\n200;;;\n", 200, "x"},
    };
    for (const Case &c : cases) {
        CTextTable table;
        table.LoadFromText(c.content);
        if (c.expected)
            EXPECT_EQ(table.GetText(c.number), c.expected) << c.name;
        else
            EXPECT_FALSE(table.Has(c.number)) << c.name;
    }
}

TEST(TextTable, OverlongLinesAreCutAndTheirRestIgnored)
{
    std::string longText(1500, 'x');
    // The first line is 1206 characters long. The next line starts with 1100 'y's, which pushes
    // its ";;;" past the cut, so 301 gets no separator. The line after it shows that reading picks
    // up again at the next line end.
    std::string content =
        "300;;;" + longText.substr(0, 1200) + "\n" + std::string(1100, 'y') + "301;;;hidden\n302;;;seen\n";
    CTextTable table;
    table.LoadFromText(content);
    // The kept text is the cut line minus the six characters of "300;;;".
    EXPECT_EQ(table.GetText(300).size(), CTextTable::kMaxLineLength - 6);
    EXPECT_FALSE(table.Has(301)); // beyond the first 1023 characters of its line
    EXPECT_EQ(table.GetText(302), "seen");
}

// A file that cannot be read makes LoadFile return false. Any number the table lacks, negative
// ones included, then reads as "<number>: Message not defined".
TEST(TextTable, MissingNumbersAndFilesGiveTheFallback)
{
    TempEnvironment env;
    CTextTable table;
    EXPECT_FALSE(table.LoadFile(env.root + "/none/resource.txt"));
    EXPECT_EQ(table.GetText(9999), "9999: Message not defined");
    EXPECT_EQ(table.GetText(-3), "-3: Message not defined");
    // The file is looked for in ../Localize/resource/ of the program folder.
    EXPECT_EQ(TextFilePath(), env.root + "/Localize/resource/resource.txt");
}

// The texts, the message-box buttons, the tray and the dates all follow one
// setting: the user's default UI language of the platform.
TEST(TextTable, TheLanguageFollowsTheLocaleUnlessChosen)
{
    // Each field holds a value for CARDDASH_LANG, LC_ALL, LC_MESSAGES and LANG, in that order,
    // followed by the language expected. A null field means the variable is unset.
    struct Case {
        const char *chosen, *all, *messages, *lang;
        TextLanguage language;
    } const cases[] = {
        {nullptr, nullptr, nullptr, "zh_CN.UTF-8", TextLanguage::Chinese},
        {nullptr, nullptr, nullptr, "zh_TW.UTF-8", TextLanguage::Chinese},
        {nullptr, nullptr, nullptr, "en_GB.UTF-8", TextLanguage::English},
        {nullptr, nullptr, nullptr, "C.UTF-8", TextLanguage::English},
        {nullptr, nullptr, nullptr, nullptr, TextLanguage::English},
        {nullptr, nullptr, "zh_CN.GBK", "en_US.UTF-8", TextLanguage::Chinese}, // LC_MESSAGES before LANG
        {nullptr, "de_DE.UTF-8", "zh_CN.GBK", "zh_CN.UTF-8", TextLanguage::English}, // LC_ALL first
        {"en", nullptr, nullptr, "zh_CN.UTF-8", TextLanguage::English},
        {"zh", nullptr, nullptr, "en_US.UTF-8", TextLanguage::Chinese},
        {"fr", nullptr, nullptr, "zh_CN.UTF-8", TextLanguage::Chinese}, // an unknown choice is ignored
    };
    TempEnvironment env;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.chosen ? c.chosen : "-") << " " << (c.all ? c.all : "-") << " "
                                        << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-"));
        const std::pair<const char *, const char *> variables[] = {
            {"CARDDASH_LANG", c.chosen}, {"LC_ALL", c.all}, {"LC_MESSAGES", c.messages}, {"LANG", c.lang}};
        // Every case sets or unsets all four variables, so nothing from the previous case carries
        // over.
        for (const auto &[name, value] : variables)
            value ? env.Set(name, value) : env.Unset(name);
        EXPECT_EQ(UserTextLanguage(), c.language);
        // The platform's user UI language has to agree with the text language, and the system
        // default has to agree with the user's.
        EXPECT_EQ(platform::UserDefaultUILanguage(), c.language == TextLanguage::Chinese
                                                         ? platform::kLangChineseSimplified
                                                         : platform::kLangEnglishUS);
        EXPECT_EQ(platform::SystemDefaultLanguage(), platform::UserDefaultUILanguage());
    }
}

TEST(TextTable, AnEnglishReaderGetsTheEnglishTableWhenItIsShipped)
{
    TempEnvironment env;
    // With both of these unset, only CARDDASH_LANG and LANG are left to decide the language.
    env.Unset("LC_ALL");
    env.Unset("LC_MESSAGES");
    env.Set("CARDDASH_LANG", "en");
    const std::string chinese = env.root + "/Localize/resource/resource.txt";
    const std::string english = env.root + "/Localize/en/resource.txt";
    // The English table is used only once its file exists. Until then, even with English chosen,
    // the path stays the Chinese one.
    EXPECT_EQ(TextFilePath(), chinese); // no English table: the one there is
    std::filesystem::create_directories(env.root + "/Localize/en");
    ASSERT_TRUE(platform::WriteFileAtomically(english, "561;;;CardDash\n"));
    EXPECT_EQ(TextFilePath(), english);
    env.Set("CARDDASH_LANG", "zh");
    // Choosing Chinese goes back to the Chinese path even though the English file now exists.
    EXPECT_EQ(TextFilePath(), chinese);

    // The user guide follows the same rule.
    const std::string chineseGuide = env.root + "/Localize/resource/help.html";
    const std::string englishGuide = env.root + "/Localize/en/help.html";
    env.Set("CARDDASH_LANG", "en");
    EXPECT_EQ(LocalizedFilePath("help.html"), chineseGuide);
    ASSERT_TRUE(platform::WriteFileAtomically(englishGuide, "<html></html>"));
    EXPECT_EQ(LocalizedFilePath("help.html"), englishGuide);
    env.Set("CARDDASH_LANG", "zh");
    EXPECT_EQ(LocalizedFilePath("help.html"), chineseGuide);
}

TEST(TextTable, BuiltInTextsStandInForAnUnreadableFile)
{
    // LoadBuiltInTexts fills the table from the built-in list alone, so a number that only the
    // text file has stays undefined.
    CTextTable table;
    table.LoadBuiltInTexts();
    EXPECT_EQ(table.GetText(116), BuiltInText(116));
    EXPECT_EQ(table.GetText(131), BuiltInText(131));
    EXPECT_FALSE(table.Has(568)); // only the text file has it
}

TEST(TextTable, MessageBoxesUseTheTextsAndTheApplicationTitle)
{
    // The recorder logs each box as caption|text|type, with the type in decimal. It always answers
    // IDCANCEL, so every Show call is expected to return that.
    struct Recorder : platform::IMessageBoxHost {
        int ShowMessageBox(const std::string &text, const std::string &caption, unsigned type) override
        {
            boxes.push_back(caption + "|" + text + "|" + std::to_string(type));
            return platform::IDCANCEL;
        }
        std::vector<std::string> boxes;
    } recorder;
    platform::SetMessageBoxHost(&recorder);
    // This loads the shared table that the message boxes read. Text 561 becomes the caption of
    // every box.
    TextTable().LoadFromText("561;;;Title\n253;;;Exit?\n");
    EXPECT_EQ(ShowMessage(253, platform::MB_OKCANCEL | platform::MB_ICONQUESTION), platform::IDCANCEL);
    EXPECT_EQ(ShowMessageText("680 : error", platform::MB_OK), platform::IDCANCEL);
    EXPECT_EQ(ShowMessage(9999, platform::MB_OK), platform::IDCANCEL);
    // The host is cleared before the checks because the recorder is a local that dies with the
    // test.
    platform::SetMessageBoxHost(nullptr);
    EXPECT_EQ(recorder.boxes, (std::vector<std::string>{"Title|Exit?|33", "Title|680 : error|0",
                                                        "Title|9999: Message not defined|0"}));
    // The shared table was replaced above, so it is loaded again for the tests that run after this
    // one.
    TextTable().LoadFile(TextFilePath()); // back to the shipped texts
}

TEST(TextTable, ExportWritesEveryBuiltInTextAsATemplate)
{
    TempEnvironment env;
    // The template is written to bin/string_table.txt under the temporary root.
    ASSERT_TRUE(ExportBuiltInTexts());
    std::string content;
    ASSERT_TRUE(platform::ReadWholeFile(env.root + "/bin/string_table.txt", content));
    size_t count = 0;
    BuiltInTextTable(count);
    size_t lines = 0;
    // Only CR LF counts as a line end here. Getting exactly one per built-in text shows that the
    // line breaks inside texts were escaped rather than written out.
    for (size_t pos = content.find("\r\n"); pos != std::string::npos; pos = content.find("\r\n", pos + 2))
        ++lines;
    EXPECT_EQ(lines, count);
    // Line breaks inside texts become the two characters "\n"...
    EXPECT_NE(content.find("131;;;" + BuiltInText(131).substr(0, BuiltInText(131).size() - 2) + "\\n\r\n"),
              std::string::npos);
    EXPECT_NE(content.find("599;;;CDMA_1X \\n"), std::string::npos);
    // ...so the template reads back as the built-in texts (CR LF as LF).
    CTextTable table;
    table.LoadFromText(content);
    EXPECT_EQ(table.Texts().size(), count);
    // Reading the escape back gives a bare LF, so the text returns with LF where the built-in text
    // had CR LF.
    EXPECT_EQ(table.GetText(131), BuiltInText(131).substr(0, BuiltInText(131).size() - 2) + "\n");
    EXPECT_EQ(table.GetText(274), BuiltInText(274));
    EXPECT_EQ(table.GetText(616), "You can not make phone calls under \"HSD\" work mode.");

    // A template that cannot be written is simply not written.
    platform::Paths::OverrideProgramPath(env.root + "/missing/CardDash");
    EXPECT_FALSE(ExportBuiltInTexts());
}
