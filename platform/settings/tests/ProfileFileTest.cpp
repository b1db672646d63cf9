// Profile files: the reading rules of GetPrivateProfileString, writing that
// keeps every other line, and several processes writing one file.
#include "platform/ProfileFile.h"
#include "platform/FileUtil.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using platform_testing::TempEnvironment;

namespace {

// Returns whatever ReadWholeFile placed in text, so the expectations compare exact bytes, CR
// characters included.
std::string FileText(const std::string &path)
{
    std::string text;
    ReadWholeFile(path, text);
    return text;
}

} // namespace

// Each line of the file exercises one reading rule: blanks around names and values are trimmed,
// matching ignores case, a pair of double or single quotes around a value is removed, a lone quote
// stays, a line without '=' is no key, and the first of duplicate keys or sections wins.
TEST(ProfileFile, ReadingRules)
{
    TempEnvironment env;
    const std::string file = env.root + "/test.ini";
    ASSERT_TRUE(WriteFileAtomically(file, "orphan=before any section\r\n"
                                          "; a comment\r\n"
                                          "[Setting]\r\n"
                                          "  Phone  =  #777  \r\n"
                                          "quoted=\"  spaced  \"\r\n"
                                          "single='x'\r\n"
                                          "half=\"open\n"
                                          "novalue\n"
                                          "empty=\n"
                                          "dup=first\n"
                                          "DUP=second\n"
                                          "eq=a=b\n"
                                          "[ spaced ]\n"
                                          "k=inner\n"
                                          "[setting]\n"
                                          "late=from the second section\n"
                                          "[Numbers]\n"
                                          "n1=12abc\n"
                                          "n2=abc\n"
                                          "n3=-3\n"
                                          "n4=\n"
                                          "n5=99999999999\n"));
    // def is what GetProfileString returns for an absent key; the "dflt  " case shows trailing
    // blanks of the default are trimmed too.
    struct Case {
        const char *section, *key, *def, *expected;
    } cases[] = {
        {"Setting", "phone", "", "#777"},
        {"SETTING", "PHONE", "", "#777"},
        {" Setting ", " Phone ", "", "#777"},
        {"Setting", "quoted", "", "  spaced  "},
        {"Setting", "single", "", "x"},
        {"Setting", "half", "", "\"open"},
        {"Setting", "novalue", "dflt", "dflt"},
        {"Setting", "empty", "dflt", ""},
        {"Setting", "dup", "", "first"},
        {"Setting", "eq", "", "a=b"},
        {"Setting", "late", "dflt", "dflt"},   // only the first section of a name counts
        {"Setting", "orphan", "dflt", "dflt"}, // keys before any section belong to none
        {"Setting", "missing", "dflt  ", "dflt"},
        {"spaced", "k", "dflt", "dflt"}, // the header's own blanks are part of its name
        {" spaced ", "k", "dflt", "dflt"},
        {"Nothing", "phone", "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetProfileString(file, c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;

    // A size of 3 yields two characters, as if one place were kept for a terminator, and a size of
    // 0 yields nothing.
    EXPECT_EQ(GetProfileString(file, "Setting", "phone", "", 3), "#7");
    EXPECT_EQ(GetProfileString(file, "Setting", "phone", "", 0), "");
    EXPECT_EQ(GetProfileString(env.root + "/missing.ini", "Setting", "phone", "#777"), "#777");

    // Leading digits with an optional sign are read: "12abc" gives 12, text with no digits gives 0
    // rather than the default, an empty value gives the default, and a number too large gives
    // 2147483647.
    EXPECT_EQ(GetProfileInt(file, "Numbers", "n1", 7), 12);
    EXPECT_EQ(GetProfileInt(file, "Numbers", "n2", 7), 0);
    EXPECT_EQ(GetProfileInt(file, "Numbers", "n3", 7), -3);
    EXPECT_EQ(GetProfileInt(file, "Numbers", "n4", 7), 7);
    EXPECT_EQ(GetProfileInt(file, "Numbers", "n5", 7), 2147483647);
    EXPECT_EQ(GetProfileInt(file, "Numbers", "none", 7), 7);

    // Section names come back in file order with their own blanks and case, duplicates included,
    // while the key-name lookup finds "Numbers" from "numbers".
    EXPECT_EQ(GetProfileSectionNames(file),
              (std::vector<std::string>{"Setting", " spaced ", "setting", "Numbers"}));
    EXPECT_EQ(GetProfileKeyNames(file, "numbers"), (std::vector<std::string>{"n1", "n2", "n3", "n4", "n5"}));
}

// Writing changes only what it must: an existing key is rewritten in its own line keeping the name
// spelling in the file, a new key goes after the last non-blank line of its section, and a new
// section is appended after a blank line.
TEST(ProfileFile, WritingKeepsEveryOtherLine)
{
    TempEnvironment env;
    const std::string file = env.root + "/keep.ini";
    const std::string before = "; settings\r\n"
                               "[Setting]\r\n"
                               "Phone=#777\r\n"
                               "other line without equals\r\n"
                               "\r\n"
                               "[Next]\r\n"
                               "a=1";
    // The text ends without a line break, so appending b=2 must first end the a=1 line.
    ASSERT_TRUE(WriteFileAtomically(file, before));
    ASSERT_TRUE(WriteProfileString(file, "setting", "PHONE", "#888"));
    ASSERT_TRUE(WriteProfileString(file, "Setting", "UserId", "card"));
    ASSERT_TRUE(WriteProfileString(file, "next", "b", "2"));
    ASSERT_TRUE(WriteProfileString(file, "New", "k", " v "));
    EXPECT_EQ(FileText(file), "; settings\r\n"
                              "[Setting]\r\n"
                              "Phone=#888\r\n"
                              "other line without equals\r\n"
                              "UserId=card\r\n"
                              "\r\n"
                              "[Next]\r\n"
                              "a=1\r\n"
                              "b=2\r\n"
                              "\r\n"
                              "[New]\r\n"
                              "k= v \r\n");
    EXPECT_EQ(GetProfileString(file, "New", "k", ""), "v");

    // Deleting a key removes only its line; deleting a section removes its header, its keys and
    // the blank line that followed.
    ASSERT_TRUE(DeleteProfileKey(file, "SETTING", "userid"));
    ASSERT_TRUE(DeleteProfileSection(file, "next"));
    EXPECT_EQ(FileText(file), "; settings\r\n"
                              "[Setting]\r\n"
                              "Phone=#888\r\n"
                              "other line without equals\r\n"
                              "\r\n"
                              "[New]\r\n"
                              "k= v \r\n");
}

// A new file gets CRLF endings and the requested mode, while an existing file keeps its mode and
// its line ending style.
TEST(ProfileFile, NewFilesLineEndsModesAndRefusals)
{
    TempEnvironment env;
    const std::string file = env.root + "/new.ini";
    ASSERT_TRUE(WriteProfileString(file, "Setting", "phone", "#777", 0600));
    EXPECT_EQ(FileText(file), "[Setting]\r\nphone=#777\r\n");
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // Only the permission bits are compared, since st_mode also holds the file type.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // An existing file keeps its permissions.
    chmod(file.c_str(), 0640);
    ASSERT_TRUE(WriteProfileString(file, "Setting", "phone", "#778", 0600));
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // A file written with LF keeps LF.
    const std::string unix = env.root + "/unix.ini";
    ASSERT_TRUE(WriteFileAtomically(unix, "[S]\na=1\n"));
    ASSERT_TRUE(WriteProfileString(unix, "S", "b", "2"));
    EXPECT_EQ(FileText(unix), "[S]\na=1\nb=2\n");

    // Line breaks would add lines of their own; the folder is not created.
    EXPECT_FALSE(WriteProfileString(file, "Setting", "phone", "1\r\n[Evil]\r\nx=1"));
    // A section name with ']' and an empty key name are refused as well, and the read below shows
    // no refused write touched the stored value.
    EXPECT_FALSE(WriteProfileString(file, "Set]ting", "phone", "1"));
    EXPECT_FALSE(WriteProfileString(file, "Setting", "", "1"));
    EXPECT_EQ(GetProfileString(file, "Setting", "phone", ""), "#778");
    // A missing parent folder makes the write fail instead of being created.
    EXPECT_FALSE(WriteProfileString(env.root + "/no/such/folder/x.ini", "S", "k", "v"));
    EXPECT_FALSE(std::filesystem::exists(env.root + "/no"));
    // Deleting from a missing file changes nothing and creates nothing.
    EXPECT_TRUE(DeleteProfileKey(env.root + "/absent.ini", "S", "k"));
    EXPECT_FALSE(std::filesystem::exists(env.root + "/absent.ini"));
}

// Four child processes each add fifteen distinct keys to one file; finding all 60 names afterwards
// shows no process overwrote another's change.
TEST(ProfileFile, SeveralProcessesWritingOneFileLoseNothing)
{
    TempEnvironment env;
    const std::string file = env.root + "/shared.ini";
    constexpr int kProcesses = 4;
    constexpr int kKeys = 15;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, which skips the atexit handlers inherited from the
        // parent, and reports its result only through the exit code.
        if (pid == 0) {
            bool ok = true;
            // The loop stops at the first failed write so the exit code reflects it.
            for (int k = 0; ok && k < kKeys; ++k)
                ok = WriteProfileString(file, "Setting", "p" + std::to_string(p) + "k" + std::to_string(k),
                                        "1");
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(GetProfileKeyNames(file, "Setting").size(), static_cast<size_t>(kProcesses * kKeys));
}
