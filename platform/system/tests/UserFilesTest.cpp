// The user's files: reading that tells missing from unreadable, keeping
// what could not be read aside, the one atomic write (modes, leftovers, a
// full disk), the notices and the flushes at the end of a program.
#include "platform/UserFiles.h"
#include "platform/FileUtil.h"
#include "platform_testing/ChildRun.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using platform_testing::TempEnvironment;
namespace fs = std::filesystem;

namespace {

// The chmod after writing makes the mode exact whatever the umask.
void Write(const std::string &path, const std::string &content, unsigned mode = 0644)
{
    std::ofstream(path, std::ios::binary) << content;
    chmod(path.c_str(), mode);
}

// Any result other than Read records a failure, and the content read so far is still returned.
std::string Read(const std::string &path)
{
    std::string content;
    EXPECT_EQ(ReadFileChecked(path, content), FileRead::Read) << path;
    return content;
}

unsigned Mode(const std::string &path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    // Keeps the setuid, setgid and sticky bits too. A failed stat leaves the zeroed struct and
    // gives 0.
    return info.st_mode & 07777;
}

// The files beside path whose names start with its name and the mark.
std::vector<std::string> Siblings(const std::string &path, const std::string &mark)
{
    std::vector<std::string> found;
    // For SMSRecv.txt and ".tmp" the prefix is "SMSRecv.txt.tmp". Results are sorted so tests can
    // compare a fixed list.
    const std::string prefix = fs::path(path).filename().string() + mark;
    for (const auto &entry : fs::directory_iterator(fs::path(path).parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path().string());
    std::sort(found.begin(), found.end());
    return found;
}

// Every test starts and ends without notices of an earlier one.
class UserFilesTest : public ::testing::Test {
protected:
    // Notices outlive a test, so draining before and after keeps each test's counts its own.
    void SetUp() override { TakeUserFileNotices(); }
    void TearDown() override { TakeUserFileNotices(); }
    TempEnvironment env;
    const std::string folder = env.root;
};

// A folder and a named pipe exist but count as unreadable. A name that is absent, or a path below
// a regular file, counts as missing.
TEST_F(UserFilesTest, ReadingTellsAMissingFileFromOneThatCannotBeRead)
{
    Write(folder + "/file.txt", "abc");
    fs::create_directory(folder + "/folder.txt");
    mkfifo((folder + "/pipe.txt").c_str(), 0600);
    struct Case {
        const char *name;
        FileRead read;
    } cases[] = {
        {"file.txt", FileRead::Read},         {"none.txt", FileRead::Missing},    {"file.txt/below", FileRead::Missing},
        {"folder.txt", FileRead::Unreadable}, {"pipe.txt", FileRead::Unreadable},
    };
    for (const Case &c : cases) {
        std::string content;
        EXPECT_EQ(ReadFileChecked(folder + "/" + c.name, content), c.read) << c.name;
    }
    std::string content;
    ReadFileChecked(folder + "/file.txt", content);
    EXPECT_EQ(content, "abc");
}

TEST_F(UserFilesTest, AFileWithoutReadPermissionIsUnreadableNotMissing)
{
    const std::string path = folder + "/private.txt";
    Write(path, "secret", 0600);
    // The folder must be searchable by the other user, so the failure comes from the file's own
    // 0600 mode and reads EACCES.
    chmod(folder.c_str(), 0755);
    // The check runs in a child as user 65534.
    EXPECT_CHILD_RUN(platform_testing::RunAsUser(65534, 65534,
                                                 [&] {
                                                     std::string content;
                                                     int error = 0;
                                                     EXPECT_EQ(ReadFileChecked(path, content, &error),
                                                               FileRead::Unreadable);
                                                     EXPECT_EQ(error, EACCES);
                                                 }),
                     "cannot run as another user");
}

TEST_F(UserFilesTest, SavesGetExactlyTheirModeWhateverTheUmaskAndTightenWiderFiles)
{
    // Under each umask, SaveUserFile gives 0600 to a new file and narrows a 0666 one to 0600.
    // WriteFileAtomically gives exactly 0644, even under 077.
    for (mode_t mask : {mode_t(077), mode_t(022), mode_t(0)}) {
        const mode_t old = umask(mask);
        const std::string fresh = folder + "/fresh" + std::to_string(mask);
        const std::string wide = folder + "/wide" + std::to_string(mask);
        Write(wide, "old", 0666);
        EXPECT_TRUE(SaveUserFile(fresh, "new"));
        EXPECT_TRUE(SaveUserFile(wide, "new"));
        EXPECT_TRUE(WriteFileAtomically(folder + "/shared" + std::to_string(mask), "x", 0644));
        umask(old);
        EXPECT_EQ(Mode(fresh), 0600u) << mask;
        EXPECT_EQ(Mode(wide), 0600u) << mask;
        EXPECT_EQ(Mode(folder + "/shared" + std::to_string(mask)), 0644u) << mask;
        EXPECT_EQ(Read(wide), "new");
    }
}

TEST_F(UserFilesTest, LeftoverTemporariesOfTheFileAreRemovedAtItsNextSave)
{
    const std::string path = folder + "/SMSRecv.txt";
    // The test expects the two names with six characters after .tmp to go. The .tmp12 name,
    // another file's temporary and the kept-aside copy stay.
    for (const char *name : {"SMSRecv.txt.tmpAbc123", "SMSRecv.txt.tmpXYZ789", "SMSRecv.txt.tmp12",
                             "Other.txt.tmpAbc123", "SMSRecv.txt.unreadable-20240101-000000"})
        Write(folder + "/" + name, "left");
    // A write in progress holds its temporary file locked: it stays.
    const std::string busy = folder + "/SMSRecv.txt.tmpBusy01";
    Write(busy, "writing");
    // An exclusive flock on this file must make the save's cleanup leave it.
    const int fd = open(busy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);

    EXPECT_TRUE(SaveUserFile(path, "saved"));
    // The lock is let go only after the save, so it was held throughout.
    close(fd);
    // Sorted, so tmp12 comes before tmpBusy01, since '1' sorts before 'B'.
    EXPECT_EQ(Siblings(path, ".tmp"), (std::vector<std::string>{folder + "/SMSRecv.txt.tmp12", busy}));
    EXPECT_TRUE(fs::exists(folder + "/Other.txt.tmpAbc123"));
    EXPECT_TRUE(fs::exists(folder + "/SMSRecv.txt.unreadable-20240101-000000"));
    EXPECT_EQ(Read(path), "saved");
}

// A folder in the file's place cannot be read. LoadUserFile renames it, contents and all, to a
// name starting with ".unreadable-" after the file name. It queues one KeptAside notice with error
// 0.
TEST_F(UserFilesTest, AnUnreadableFileIsMovedAsideAndTheUserToldOnce)
{
    const std::string path = folder + "/Phonebook.txt";
    fs::create_directory(path);
    Write(path + "/inside", "kept");
    std::string content;
    EXPECT_EQ(LoadUserFile(path, content), FileRead::Unreadable);
    EXPECT_FALSE(fs::exists(path));
    const std::vector<std::string> aside = Siblings(path, ".unreadable-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Read(aside[0] + "/inside"), "kept");
    EXPECT_EQ(TakeUserFileNotices(),
              (std::vector<UserFileNotice>{{UserFileNotice::Kind::KeptAside, path, aside[0], 0}}));
    // What takes its place is a new file; the next read is a plain one.
    EXPECT_TRUE(SaveUserFile(path, "new"));
    EXPECT_EQ(LoadUserFile(path, content), FileRead::Read);
    EXPECT_TRUE(TakeUserFileNotices().empty());
}

// KeepDamagedFile copies rather than moves: the file stays and the copy has mode 0600. The same
// bytes again add no copy or notice, while new bytes give a second copy that sorts second.
TEST_F(UserFilesTest, ADamagedFileIsCopiedAsideOnceForTheSameBytes)
{
    const std::string path = folder + "/SMSSend.txt";
    Write(path, "damaged one");
    KeepDamagedFile(path, "damaged one");
    KeepDamagedFile(path, "damaged one"); // read again: the copy is there already
    std::vector<std::string> aside = Siblings(path, ".unreadable-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Read(aside[0]), "damaged one");
    EXPECT_EQ(Mode(aside[0]), 0600u);
    EXPECT_EQ(Read(path), "damaged one"); // the file itself is left for its store to replace
    EXPECT_EQ(TakeUserFileNotices().size(), 1u);

    KeepDamagedFile(path, "damaged two");
    aside = Siblings(path, ".unreadable-");
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_EQ(Read(aside[1]), "damaged two");
    const std::vector<UserFileNotice> told = TakeUserFileNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].aside, aside[1]);
    // Empty content keeps nothing and queues no notice.
    KeepDamagedFile(path, ""); // nothing to keep
    EXPECT_TRUE(TakeUserFileNotices().empty());
}

// A run of failures is told once: the second failing save adds no notice and the listener runs
// once. A success resets this, and no temporary is left behind.
TEST_F(UserFilesTest, AFailingSaveIsToldOnceUntilASaveSucceeds)
{
    const std::string path = folder + "/callrecord.txt";
    Write(path, "before");
    // A folder with something in it where the file is: the rename fails.
    const auto block = [&] {
        fs::remove(path);
        // A rename over a non-empty folder fails, so the temporary is written but cannot take the
        // file's place.
        fs::create_directories(path + "/x");
    };
    block();
    int listened = 0;
    // The listener takes no arguments, so the notices themselves come from TakeUserFileNotices.
    SetUserFileNoticeListener([&] { ++listened; });
    EXPECT_FALSE(SaveUserFile(path, "one"));
    EXPECT_FALSE(SaveUserFile(path, "two"));
    std::vector<UserFileNotice> told = TakeUserFileNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, UserFileNotice::Kind::SaveFailed);
    EXPECT_EQ(told[0].path, path);
    EXPECT_NE(told[0].error, 0);
    EXPECT_EQ(listened, 1);
    EXPECT_TRUE(Siblings(path, ".tmp").empty());

    fs::remove_all(path);
    EXPECT_TRUE(SaveUserFile(path, "three"));
    EXPECT_EQ(Read(path), "three");
    block();
    EXPECT_FALSE(SaveUserFile(path, "four"));
    EXPECT_EQ(TakeUserFileNotices().size(), 1u); // a new failure after a success is told again
    // An empty function removes the listener so later tests do not call into this test's locals.
    SetUserFileNoticeListener({});
}

// A notice queued before a listener is set is announced at once when one is set.
TEST_F(UserFilesTest, TheListenerHearsOfNoticesThatWereWaiting)
{
    fs::create_directory(folder + "/Config.ini");
    std::string content;
    LoadUserFile(folder + "/Config.ini", content);
    int listened = 0;
    SetUserFileNoticeListener([&] { ++listened; });
    EXPECT_EQ(listened, 1);
    SetUserFileNoticeListener({});
}

// Each CSaveAtExit adds its function to SaveAllUserFiles while it lives. second is destroyed
// before the call and never runs. The call after the scope runs nothing, so 1 and 3 each appear
// once, in the order they were made.
TEST_F(UserFilesTest, TheEndOfTheProgramRunsTheFlushesOfTheStoresThatLive)
{
    std::vector<int> ran;
    {
        CSaveAtExit first([&] { ran.push_back(1); });
        auto second = std::make_unique<CSaveAtExit>([&] { ran.push_back(2); });
        CSaveAtExit third([&] { ran.push_back(3); });
        second.reset();
        SaveAllUserFiles();
    }
    SaveAllUserFiles();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST_F(UserFilesTest, AFullDiskFailsTheSaveKeepsTheOldFileAndTheNextSaveSucceedsWithRoom)
{
    // The check runs in a child on a 64 KiB disk. The filler takes all its room, so the 8192-byte
    // save fails with ENOSPC.
    EXPECT_CHILD_RUN(platform_testing::RunWithSmallDisk(64 * 1024,
                                                        [](const std::string &disk) {
                                                            const std::string path = disk + "/SMSRecv.txt";
                                                            ASSERT_TRUE(SaveUserFile(path, "old content"));
                                                            // Fill the disk.
                                                            Write(disk + "/filler", std::string(64 * 1024, 'f'));
                                                            EXPECT_FALSE(SaveUserFile(path, std::string(8192, 'n')));
                                                            std::vector<UserFileNotice> told = TakeUserFileNotices();
                                                            ASSERT_EQ(told.size(), 1u);
                                                            EXPECT_EQ(told[0].error, ENOSPC);
                                                            // The old content stays whole and the failed
                                                            // temporary is gone. With the filler removed, the
                                                            // same save succeeds.
                                                            EXPECT_EQ(Read(path), "old content");
                                                            EXPECT_TRUE(Siblings(path, ".tmp").empty());
                                                            fs::remove(disk + "/filler");
                                                            EXPECT_TRUE(SaveUserFile(path, std::string(8192, 'n')));
                                                            EXPECT_EQ(Read(path), std::string(8192, 'n'));
                                                        }),
                     "no private mount namespace (unshare -m is not permitted here)");
}

TEST_F(UserFilesTest, AFileThatCouldNotBeMovedAsideIsMovedBeforeItIsReplaced)
{
    // A read-only folder (a read-only mount: root ignores permission bits)
    // keeps the unreadable file where it is; once it can be written, the
    // first save moves it aside before it writes.
    EXPECT_CHILD_RUN(platform_testing::RunWithSmallDisk(
                         64 * 1024,
                         [](const std::string &disk) {
                             const std::string path = disk + "/ConnectRecord.txt";
                             fs::create_directories(path + "/x");
                             // Remounting read-only makes the rename fail even for root. The load
                             // reports Unreadable and queues KeptAside, but the folder stays in
                             // place.
                             ASSERT_EQ(mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
                             std::string content;
                             EXPECT_EQ(LoadUserFile(path, content), FileRead::Unreadable);
                             EXPECT_TRUE(fs::is_directory(path));
                             std::vector<UserFileNotice> told = TakeUserFileNotices();
                             ASSERT_EQ(told.size(), 1u);
                             EXPECT_EQ(told[0].kind, UserFileNotice::Kind::KeptAside);
                             // While read-only, the save fails too.
                             EXPECT_FALSE(SaveUserFile(path, "records"));
                             ASSERT_EQ(mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT, nullptr), 0);
                             // Once writable, the save first moves the folder to the notice's
                             // aside path, then writes, so x turns up under that path.
                             EXPECT_TRUE(SaveUserFile(path, "records"));
                             EXPECT_EQ(Read(path), "records");
                             EXPECT_TRUE(fs::is_directory(told[0].aside + "/x"));
                         }),
                     "no private mount namespace (unshare -m is not permitted here)");
}

// Only the whole three-byte UTF-8 mark is removed, and two of its bytes alone stay.
TEST(FileUtil, ByteOrderMarkIsSkipped)
{
    EXPECT_EQ(WithoutByteOrderMark("\xEF\xBB\xBF"
                                   "3\r\n"),
              "3\r\n");
    EXPECT_EQ(WithoutByteOrderMark("3\r\n"), "3\r\n");
    EXPECT_EQ(WithoutByteOrderMark("\xEF\xBB"), "\xEF\xBB");
}

} // namespace
