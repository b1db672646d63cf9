// The template file: tags, text-mode line breaks, damaged files, and when
// the list reaches the file.
#include "carddash/SMSTemplates.h"

#include "platform/FileUtil.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace carddash;

namespace {

TEST(SMSTemplates, FileBytesAndWhatTheyReadBackAs)
{
    EXPECT_EQ(FormatTemplates({"one", "two\r\nlines"}), "<!Item>one</!Item>\r\n<!Item>two\r\r\nlines</!Item>\r\n");
    struct Case {
        const char *bytes;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", {}},
        {"<!Item>one</!Item>\r\n<!Item>two\r\r\nlines</!Item>\r\n", {"one", "two\r\nlines"}},
        // One complete text, then a start tag and text without an end tag.
        {"<!Item>kept</!Item>\r\n<!Item>lost", {"kept"}},
        {"junk<!Item>a</!Item>junk<!Item></!Item>", {"a", ""}},
        {"</!Item><!Item>x<!Item>y</!Item>", {"x<!Item>y"}},
        {"no tags at all", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseTemplates(c.bytes), c.expected) << c.bytes;
}

TEST(SMSTemplates, ListCreatesItsFileAndWritesOnAddAndReplaceOnly)
{
    platform_testing::TempEnvironment env;
    CSMSTemplates list(env.root);
    EXPECT_TRUE(list.Load());
    EXPECT_TRUE(std::filesystem::exists(list.FilePath()));
    EXPECT_TRUE(list.Templates().empty());
    EXPECT_FALSE(list.Add(""));
    EXPECT_TRUE(list.Add("first"));
    EXPECT_TRUE(list.Add("second"));
    EXPECT_TRUE(list.Add("third"));
    EXPECT_TRUE(list.Replace(2, "3rd"));
    EXPECT_FALSE(list.Replace(2, ""));
    // Removing the first leaves the file as it was until the next write.
    list.Remove(0);
    EXPECT_EQ(list.Templates().front(), "second");
    CSMSTemplates reread(env.root);
    reread.Load();
    EXPECT_EQ(reread.Templates(), (std::vector<std::string>{"first", "second", "3rd"}));
    EXPECT_TRUE(list.Save());
    reread.Load();
    EXPECT_EQ(reread.Templates(), (std::vector<std::string>{"second", "3rd"}));
}

TEST(SMSTemplates, AnUnreadableFileGivesAnEmptyList)
{
    platform_testing::TempEnvironment env;
    std::filesystem::create_directories(env.root + "/SMSTemplates.txt"); // a folder where the file should be
    CSMSTemplates list(env.root);
    list.Load();
    EXPECT_TRUE(list.Templates().empty());
    EXPECT_FALSE(list.Add("not written"));
}

} // namespace
