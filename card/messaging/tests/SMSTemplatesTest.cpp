// The template file: tags, text-mode line breaks, damaged files, and when
// the list reaches the file.
#include "card/SMSTemplates.h"

#include "platform/FileUtil.h"
#include "platform/UserFiles.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace carddash;

namespace {

TEST(SMSTemplates, FileBytesAndWhatTheyReadBackAs)
{
    // Each text is wrapped in <!Item> and </!Item> and followed by CR LF. Line breaks inside a
    // text are doubled as in the message files: CR LF becomes CR CR LF.
    EXPECT_EQ(FormatTemplates({"one", "two\r\nlines"}), "<!Item>one</!Item>\r\n<!Item>two\r\r\nlines</!Item>\r\n");
    struct Case {
        const char *bytes;
        std::vector<std::string> expected;
    };
    // Text outside the tags is skipped, an item with no end tag is dropped, an empty item is kept,
    // and a second start tag inside an item stays text up to the first end tag.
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
    // Load succeeds on a missing file and creates it empty.
    EXPECT_TRUE(list.Load());
    EXPECT_TRUE(std::filesystem::exists(list.FilePath()));
    EXPECT_TRUE(list.Templates().empty());
    // Add refuses an empty text, and so does Replace below.
    EXPECT_FALSE(list.Add(""));
    EXPECT_TRUE(list.Add("first"));
    EXPECT_TRUE(list.Add("second"));
    EXPECT_TRUE(list.Add("third"));
    EXPECT_TRUE(list.Replace(2, "3rd"));
    EXPECT_FALSE(list.Replace(2, ""));
    // Removing the first leaves the file as it was until the next write.
    list.Remove(0);
    EXPECT_EQ(list.Templates().front(), "second");
    // A second list on the same folder still sees "first", which shows Remove changed only the
    // list in memory.
    CSMSTemplates reread(env.root);
    reread.Load();
    EXPECT_EQ(reread.Templates(), (std::vector<std::string>{"first", "second", "3rd"}));
    // Save writes the list as it now stands, which a fresh Load confirms.
    EXPECT_TRUE(list.Save());
    reread.Load();
    EXPECT_EQ(reread.Templates(), (std::vector<std::string>{"second", "3rd"}));
}

TEST(SMSTemplates, AnUnreadableFileGivesAnEmptyListAndIsKeptAside)
{
    platform_testing::TempEnvironment env;
    // Takes any earlier notices first so the count checked below holds only what this Load
    // reported.
    platform::TakeUserFileNotices();
    std::filesystem::create_directories(env.root + "/SMSTemplates.txt/inside"); // a folder where the file should be
    CSMSTemplates list(env.root);
    EXPECT_FALSE(list.Load());
    EXPECT_TRUE(list.Templates().empty());
    const std::vector<platform::UserFileNotice> told = platform::TakeUserFileNotices();
    ASSERT_EQ(told.size(), 1u);
    // The notice's aside path holds the moved folder, with its contents kept.
    EXPECT_TRUE(std::filesystem::is_directory(told[0].aside + "/inside"));
    // The new file takes its place; what was there stays aside.
    EXPECT_TRUE(list.Add("written"));
    CSMSTemplates reread(env.root);
    EXPECT_TRUE(reread.Load());
    EXPECT_EQ(reread.Templates(), std::vector<std::string>{"written"});
}

TEST(SMSTemplates, TextOutsideTheTagsOrAnOpenTagMakeTheFileDamaged)
{
    struct Case {
        std::string bytes;
        bool complete;
    } cases[] = {
        {"", true},
        {"<!Item>a</!Item>\r\n<!Item>b\r\nc</!Item>\r\n", true},
        {"\xEF\xBB\xBF<!Item>a</!Item>\r\n", true},
        {"<!Item>a</!Item>\r\nstray\r\n", false},
        {"stray<!Item>a</!Item>", false},
        {"<!Item>a</!Item><!Item>open", false},
    };
    for (const Case &c : cases) {
        // Starts at the opposite of the expected value, so the check fails unless ParseTemplates
        // writes the flag.
        bool complete = !c.complete;
        ParseTemplates(c.bytes, &complete);
        EXPECT_EQ(complete, c.complete) << c.bytes;
    }
}

} // namespace
