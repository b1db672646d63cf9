// The lock-code store and its file: codes of 4, 0 and 3 characters, the
// exact file bytes, damaged files, the version-dependent place, the key
// setting and a second process reading the code back.
#include "card/LockCodeStore.h"
#include "card/CoreNames.h"
#include "card/SettingsPaths.h"
#include "platform/FileUtil.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/UserFiles.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

// Declared here for posix_spawn, which takes the environment to hand on; passing the current one
// carries the test's temporary settings and the output-path variable into the child.
extern char **environ;

using namespace carddash;
using platform_testing::TempEnvironment;

namespace {

// The read's result is not checked, so a caller sees only what content holds afterwards, starting
// from empty.
std::string FileBytes(const std::string &path)
{
    std::string content;
    platform::ReadWholeFile(path, content);
    return content;
}

// Lowercase two-digit hex per byte, so file bytes compare as a string against the cipher's known
// answers; for example bytes 0xd0 0xad give "d0ad".
std::string Hex(const std::string &bytes)
{
    std::string hex;
    char byte[3];
    for (unsigned char c : bytes) {
        std::snprintf(byte, sizeof byte, "%02x", c);
        hex += byte;
    }
    return hex;
}

// The parent test passes the child's output path through this variable; its absence marks an
// ordinary run in which the child test skips.
constexpr const char *kChildOutput = "LOCKCODE_CHILD_OUTPUT";

} // namespace

TEST(LockCodeStore, FourCharacterCodeIsWrittenAsOneCipheredBlock)
{
    TempEnvironment env;
    CLockCodeStore store;
    EXPECT_EQ(store.FilePath(), env.root + "/system/Windows/system32/CardShim.dll");
    EXPECT_EQ(store.GetLockType(), 0);
    EXPECT_EQ(store.GetCode(), "");
    // SetCode returns true and keeps code and type both in memory and in the file, which holds
    // exactly one 8-byte block.
    ASSERT_TRUE(store.SetCode("1234", 1));
    EXPECT_EQ(store.GetCode(), "1234");
    EXPECT_EQ(store.GetLockType(), 1);
    // The whole string is compared, so a longer input that begins with the right code is refused.
    EXPECT_TRUE(store.CheckCode("1234"));
    EXPECT_FALSE(store.CheckCode("12345"));
    // "12340001" ciphered with the program's key (see the cipher's tests).
    EXPECT_EQ(Hex(FileBytes(store.FilePath())), "d0ade8c03c38b07e");
    struct stat info {};
    ASSERT_EQ(stat(store.FilePath().c_str(), &info), 0);
    // Masking with 0777 drops the file-type bits, leaving only the permissions: readable and
    // writable by the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A second store reads the file anew, so this checks the on-disk form rather than the first
    // store's memory.
    CLockCodeStore reread;
    EXPECT_EQ(reread.GetCode(), "1234");
    EXPECT_EQ(reread.GetLockType(), 1);
}

TEST(LockCodeStore, EmptyCodeEmptiesTheFileAndOtherLengthsChangeNothing)
{
    TempEnvironment env;
    CLockCodeStore store;
    // Lock type 2 is used so the later checks can tell whether a refused SetCode left the type
    // alone.
    ASSERT_TRUE(store.SetCode("AbCd", 2));
    EXPECT_FALSE(store.CheckCode("abcd")); // case matters
    const std::string before = FileBytes(store.FilePath());

    // Codes of 3 or 5 characters make SetCode return false and leave code, type and file bytes as
    // they were.
    EXPECT_FALSE(store.SetCode("123", 1));
    EXPECT_FALSE(store.SetCode("12345", 1));
    EXPECT_EQ(store.GetCode(), "AbCd");
    EXPECT_EQ(store.GetLockType(), 2);
    EXPECT_EQ(FileBytes(store.FilePath()), before);

    // An empty code clears the lock: the type drops to 0 whatever type was passed, and the file
    // stays with zero bytes.
    ASSERT_TRUE(store.SetCode("", 1));
    EXPECT_EQ(store.GetCode(), "");
    EXPECT_EQ(store.GetLockType(), 0);
    EXPECT_TRUE(std::filesystem::exists(store.FilePath()));
    EXPECT_EQ(FileBytes(store.FilePath()), "");
    CLockCodeStore reread;
    EXPECT_EQ(reread.GetCode(), "");
    EXPECT_EQ(reread.GetLockType(), 0);
}

TEST(LockCodeStore, FilesOfTheWrongSizeGiveNoCode)
{
    TempEnvironment env;
    const std::string path = env.root + "/CardShim.dll";
    // Sizes 0, 7, 9 and 4096, none of them 8, each give no code and lock type 0.
    for (const std::string &content : {std::string(), std::string("\x01\x02\x03\x04\x05\x06\x07", 7),
                                       std::string("123456789"), std::string(4096, '\xFF')}) {
        ASSERT_TRUE(platform::WriteFileAtomically(path, content));
        CLockCodeStore store(path);
        EXPECT_EQ(store.GetCode(), "") << content.size();
        EXPECT_EQ(store.GetLockType(), 0) << content.size();
    }
    // A path whose folder does not exist reads as no lock; writing then yields an 8-byte file
    // there.
    CLockCodeStore missing(env.root + "/none/CardShim.dll");
    EXPECT_EQ(missing.GetLockType(), 0);
    ASSERT_TRUE(missing.SetCode("4321", 1)); // writing creates the file
    EXPECT_EQ(FileBytes(missing.FilePath()).size(), 8u);
}

TEST(LockCodeStore, AFileOfAnotherSizeOrOneThatCannotBeReadIsKeptAsideAndTheUserTold)
{
    TempEnvironment env;
    // Drains notices left by earlier tests so the counts below see only this test's.
    platform::TakeUserFileNotices();
    const std::string path = env.root + "/CardShim.dll";
    ASSERT_TRUE(platform::WriteFileAtomically(path, "123456789"));
    CLockCodeStore store(path);
    CLockCodeStore again(path); // the same damage is kept and told once
    std::vector<platform::UserFileNotice> told = platform::TakeUserFileNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(FileBytes(told[0].aside), "123456789");

    // A folder in place of the file is moved aside whole, contents included, with one notice, and
    // the freed path takes a normal 8-byte file afterwards.
    std::filesystem::remove(path);
    std::filesystem::create_directories(path + "/inside");
    CLockCodeStore unreadable(path);
    EXPECT_EQ(unreadable.GetLockType(), 0);
    told = platform::TakeUserFileNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(told[0].aside + "/inside"));
    ASSERT_TRUE(unreadable.SetCode("1234", 1));
    EXPECT_EQ(FileBytes(path).size(), 8u);
}

TEST(LockCodeStore, ACodeThatCouldNotBeWrittenIsWrittenWhenTheProgramEnds)
{
    TempEnvironment env;
    const std::string path = env.root + "/CardShim.dll";
    CLockCodeStore store(path);
    std::filesystem::create_directories(path + "/blocked");
    // A folder at the path blocks the write, so SetCode returns false, yet the code is in force in
    // memory; once the blocker is gone, SaveAllUserFiles performs the pending write and a fresh
    // store reads it.
    EXPECT_FALSE(store.SetCode("2468", 1));
    EXPECT_EQ(store.GetLockType(), 1); // in force now
    std::filesystem::remove_all(path);
    platform::SaveAllUserFiles();
    CLockCodeStore reread(path);
    EXPECT_EQ(reread.GetCode(), "2468");
    EXPECT_EQ(reread.GetLockType(), 1);
    // Drains this test's notices so they do not reach later tests.
    platform::TakeUserFileNotices();
}

TEST(LockCodeStore, FilePlaceDependsOnTheSystemVersion)
{
    TempEnvironment env;
    struct Case {
        const char *version, *path;
    } cases[] = {
        {"5.1", "/system/Windows/system32/CardShim.dll"},  {"5.0", "/system/Windows/system32/CardShim.dll"},
        {"6.0", "/system/Velmarit/CardShim.dll"},          {"6.1", "/system/Windows/system32/CardShim.dll"},
        {"4.10", "/system/Windows/system32/CardShim.dll"},
    };
    for (const Case &c : cases) {
        // The place follows CARDDASH_OSVERSION on each call; of these versions only "6.0" gives
        // the other folder.
        env.Set("CARDDASH_OSVERSION", c.version);
        EXPECT_EQ(LockCodeFilePath(), env.root + c.path) << c.version;
    }
}

TEST(LockCodeStore, CipherKeyIsASettingWithTheProgramsKeyAsDefault)
{
    TempEnvironment env;
    EXPECT_EQ(CLockCodeStore::CipherKey(), "QWPLM-RT-KAVOS.");
    platform::RegistryKey config;
    ASSERT_TRUE(config.Create(platform::RegHive::LocalMachine, kConfigKey));
    ASSERT_TRUE(config.SetString(kValueLockCodeKey, "another key"));
    // A string value under the configuration key replaces the built-in key for writing and reading
    // alike, so the bytes differ yet a new store still decodes "1234".
    EXPECT_EQ(CLockCodeStore::CipherKey(), "another key");
    CLockCodeStore store;
    ASSERT_TRUE(store.SetCode("1234", 1));
    EXPECT_NE(Hex(FileBytes(store.FilePath())), "d0ade8c03c38b07e");
    EXPECT_EQ(CLockCodeStore().GetCode(), "1234");
}

TEST(LockCodeStore, SecondProcessReadsTheCodeBack)
{
    TempEnvironment env;
    ASSERT_TRUE(CLockCodeStore().SetCode("2580", 1));
    const std::string output = env.root + "/child.txt";
    env.Set(kChildOutput, output);
    // Reruns this same test binary with a filter that selects only the child test, so the code
    // must travel through the file alone.
    std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=LockCodeStoreChild.ReportsTheStoredCode";
    char *argv[] = {program.data(), filter.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The child must exit normally with status 0; a failed assertion in the child makes it exit
    // nonzero.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(FileBytes(output), "2580 1");
}

// Runs only as the second process of the test above.
TEST(LockCodeStoreChild, ReportsTheStoredCode)
{
    const char *output = std::getenv(kChildOutput);
    if (!output) GTEST_SKIP() << "run by SecondProcessReadsTheCodeBack";
    CLockCodeStore &store = CLockCodeStore::Instance();
    // Writes "code type", for example "2580 1", for the parent to compare.
    std::ofstream(output) << store.GetCode() << " " << store.GetLockType();
}
