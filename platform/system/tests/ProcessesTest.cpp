// Processes by name and the one-instance lock: a second holder in another
// process is refused until the first lets go or ends, and a process is
// found and ended by its executable's name whatever its case.
#include "platform/Processes.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>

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
