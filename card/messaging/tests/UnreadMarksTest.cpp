// The marks of the card messages the user has not opened: their file's
// lines and what reads back, marks made before the file was known, the
// pruning to what a storage holds, and the file written owner-only.
#include "card/UnreadMarks.h"

#include "platform/FileUtil.h"
#include "platform/UserFiles.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace carddash;

namespace {

TEST(UnreadMarks, LinesAndWhatReadsBack)
{
    const std::vector<UnreadMark> marks = {
        {"MT", 0, 1210000000, "13900000001"},
        {"VM", 12, -5, "+8613900000002"},
        {"MT", 3, 0, "China Mobile 10086"}, // a sender name with spaces
        {"MT", 4, 7, ""},                   // no number at all
    };
    const std::string bytes = FormatUnreadMarks(marks);
    EXPECT_EQ(bytes, "MT 0 1210000000 13900000001\nVM 12 -5 +8613900000002\nMT 3 0 China Mobile 10086\nMT 4 7 \n");
    bool complete = false;
    EXPECT_EQ(ParseUnreadMarks(bytes, &complete), marks);
    EXPECT_TRUE(complete);

    // A number that cannot be a line is not written (the message shows read
    // after a restart, nothing else).
    EXPECT_EQ(FormatUnreadMarks({{"MT", 1, 2, "12\n34"}}), "");

    struct Case {
        const char *name;
        std::string content;
        size_t marks;
        bool complete;
    };
    for (const Case &c : {Case{"empty", "", 0, true},
                          Case{"CR LF and blank lines", "MT 1 2 3\r\n\r\nVM 2 3 4\r\n", 2, true},
                          Case{"a word missing", "MT 1 2\nMT 1 2 3\n", 1, false},
                          Case{"not a number", "MT x 2 3\nMT 1 2y 3\n", 0, false},
                          Case{"a negative index", "MT -1 2 3\n", 0, false},
                          Case{"binary", std::string("\x00\xFF MT 1 2 3", 12), 0, false}}) {
        bool whole = !c.complete;
        EXPECT_EQ(ParseUnreadMarks(c.content, &whole).size(), c.marks) << c.name;
        EXPECT_EQ(whole, c.complete) << c.name;
    }
}

TEST(UnreadMarks, KeptInTheirFileOwnerOnlyWithWhatCameBefore)
{
    platform_testing::TempEnvironment env;
    const std::string path = env.root + "/SMSUnread.txt";
    ASSERT_TRUE(platform::WriteFileAtomically(path, "MT 0 100 111\nVM 1 200 800\n"));

    CUnreadMarks marks;
    // An arrival before the user's files were read.
    marks.Add({"MT", 5, 500, "555"});
    marks.Load(path);
    EXPECT_EQ(marks.Marks(), (std::vector<UnreadMark>{{"MT", 0, 100, "111"}, {"VM", 1, 200, "800"}, {"MT", 5, 500, "555"}}));
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "MT 0 100 111\nVM 1 200 800\nMT 5 500 555\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    marks.Remove({"MT", 0, 100, "111"});
    marks.Add({"MT", 5, 500, "555"}); // held already
    EXPECT_TRUE(marks.Has({"MT", 5, 500, "555"}));
    EXPECT_FALSE(marks.Has({"MT", 5, 501, "555"})) << "another message at that index";
    // The inbox holds index 5 no more; voice mail is not touched.
    marks.KeepOnly("MT", {{"MT", 6, 600, "666"}});
    EXPECT_EQ(marks.Marks(), (std::vector<UnreadMark>{{"VM", 1, 200, "800"}}));
    ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "VM 1 200 800\n");
    EXPECT_FALSE(marks.Unsaved());
}

TEST(UnreadMarks, ADamagedFileIsKeptAsideAndItsMarksRead)
{
    platform_testing::TempEnvironment env;
    const std::string path = env.root + "/SMSUnread.txt";
    ASSERT_TRUE(platform::WriteFileAtomically(path, "MT 0 100 111\ngarbage\n"));
    CUnreadMarks marks;
    marks.Load(path);
    EXPECT_EQ(marks.Marks(), (std::vector<UnreadMark>{{"MT", 0, 100, "111"}}));
    const std::vector<platform::UserFileNotice> notices = platform::TakeUserFileNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, platform::UserFileNotice::Kind::KeptAside);
    std::string aside;
    ASSERT_TRUE(platform::ReadWholeFile(notices[0].aside, aside));
    EXPECT_EQ(aside, "MT 0 100 111\ngarbage\n");
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "MT 0 100 111\n") << "written again without what could not be read";
}

} // namespace
