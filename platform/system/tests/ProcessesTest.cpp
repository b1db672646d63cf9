// Processes by name and the one-instance lock: a second holder in another
// process is refused until the first lets go or ends, and a process is
// found and ended by its executable's name whatever its case.
#include "platform/Processes.h"
#include "platform/Paths.h"
#include "platform_testing/ChildRun.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

// Whether another process can take the lock now (its exit status says).
bool OtherProcessGetsLock(const std::string &name)
{
    pid_t child = fork();
    if (child == 0) {
        CSingleInstanceLock lock(name);
        _exit(lock.Held() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SingleInstance, OneHolderAtATime)
{
    platform_testing::TempEnvironment env;
    {
        CSingleInstanceLock first("VelmaritEVDOCard");
        ASSERT_TRUE(first.Created());
        ASSERT_TRUE(first.Held());
        EXPECT_FALSE(OtherProcessGetsLock("VelmaritEVDOCard"));
        EXPECT_TRUE(OtherProcessGetsLock("AnotherName"));
        first.Release();
        EXPECT_TRUE(OtherProcessGetsLock("VelmaritEVDOCard"));
    }
    // A holder that dies leaves the lock free.
    int held[2];
    ASSERT_EQ(pipe(held), 0);
    pid_t child = fork();
    if (child == 0) {
        CSingleInstanceLock lock("VelmaritEVDOCard");
        char byte = lock.Held() ? 1 : 0;
        (void)!write(held[1], &byte, 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(held[0], &byte, 1), 1);
    EXPECT_EQ(byte, 1);
    EXPECT_FALSE(OtherProcessGetsLock("VelmaritEVDOCard"));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(held[0]);
    close(held[1]);
    EXPECT_TRUE(OtherProcessGetsLock("VelmaritEVDOCard"));
}

// Without XDG_RUNTIME_DIR the lock lives in /tmp/velmarit-<uid>, a name
// anyone can take first: a folder of another user there (writable by all,
// or not) must not keep the programs from starting.
TEST(SingleInstance, AStrangersFolderUnderTmpDoesNotStopTheLock)
{
    platform_testing::TempEnvironment env;
    const uid_t user = 65534; // nobody: a user no real program runs as
    const std::string shared = "/tmp/velmarit-" + std::to_string(user);
    if (mkdir(shared.c_str(), 0777) != 0) GTEST_SKIP() << shared << " exists already";
    chmod(shared.c_str(), 0777); // the stranger (root here) lets everyone in
    const std::string home = env.root + "/nobody";
    std::filesystem::create_directories(home);
    chown(home.c_str(), user, user);
    chmod(env.root.c_str(), 0755);
    env.Unset("XDG_RUNTIME_DIR");
    env.Set("HOME", home);
    env.Unset("XDG_CACHE_HOME");
    EXPECT_CHILD_RUN(platform_testing::RunAsUser(user, user,
                                                 [&] {
                                                     EXPECT_EQ(Paths::RuntimeFolder(),
                                                               home + "/.cache/velmarit-runtime");
                                                     CSingleInstanceLock first("VelmaritEVDOCard");
                                                     EXPECT_TRUE(first.Created());
                                                     EXPECT_TRUE(first.Held());
                                                     CSingleInstanceLock second("VelmaritEVDOCard");
                                                     EXPECT_FALSE(second.Held());
                                                     struct stat info {};
                                                     stat(Paths::RuntimeFolder().c_str(), &info);
                                                     EXPECT_EQ(info.st_mode & 0777, 0700u);
                                                 }),
                     "cannot run as another user");
    std::filesystem::remove_all(shared);
}

TEST(SingleInstance, TheLockFolderIsTheUsersOwnAndPrivate)
{
    platform_testing::TempEnvironment env;
    const std::string own = env.root + "/own";
    std::filesystem::create_directory(own);
    chmod(own.c_str(), 0777);
    EXPECT_TRUE(Paths::EnsurePrivateFolder(own));
    struct stat info {};
    stat(own.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u); // tightened
    EXPECT_TRUE(Paths::EnsurePrivateFolder(env.root + "/new/deeper"));

    const std::string strangers = env.root + "/strangers";
    std::filesystem::create_directory(strangers);
    chown(strangers.c_str(), 65534, 65534);
    EXPECT_FALSE(Paths::EnsurePrivateFolder(strangers));
    std::filesystem::create_directory_symlink(own, env.root + "/link");
    EXPECT_FALSE(Paths::EnsurePrivateFolder(env.root + "/link"));
    std::ofstream(env.root + "/file") << "x";
    EXPECT_FALSE(Paths::EnsurePrivateFolder(env.root + "/file"));
}

TEST(Processes, FoundAndEndedByNameWithoutRegardToCase)
{
    // A copy of sleep named as the acceleration client, in the test's own
    // folder, so that only this test's child carries the name.
    platform_testing::TempEnvironment env;
    const std::string program = env.root + "/ventC.exe";
    std::filesystem::copy_file("/bin/sleep", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    // The pipe's write end closes when exec has run (it is close-on-exec).
    int ready[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    pid_t child = fork();
    if (child == 0) {
        execl(program.c_str(), "ventC.exe", "60", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    char byte;
    EXPECT_EQ(read(ready[0], &byte, 1), 0);
    close(ready[0]);

    EXPECT_EQ(FindProcessesByName("VENTC.EXE"), std::vector<int>{child});
    EXPECT_TRUE(FindProcessesByName("ventcsquid.exe").empty());
    EXPECT_FALSE(TerminateFirstProcessNamed("ventcsquid.exe"));
    EXPECT_TRUE(TerminateFirstProcessNamed("VentC.exe"));
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

} // namespace
