// Removing the set-up while the card is connected: the pppd of the
// connection (named by its link's pid file) is asked to end first, while
// its ip-down hook is still there, and name servers a pppd left behind are
// put back; a pid file that names some other process ends nothing. And the
// set-up command as a user: it says to run it as root.
#include "SystemSetup.h"

#include "platform/FileUtil.h"
#include "platform/PppdSetup.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace installer;
using platform_testing::TempEnvironment;
namespace fs = std::filesystem;

namespace {

// Stands in for the pppd of a connection: up until it is asked to end; then,
// as pppd runs ip-down, it notes whether the card's ip-down hook was there.
constexpr const char *kConnectedPppd = R"SH(#!/bin/sh
trap 'if [ -x "$1/etc/ppp/ip-down.d/velmarit-dns" ]; then echo hook; else echo no-hook; fi > "$2"; exit 0' TERM
echo up
while :; do sleep 0.05; done
)SH";

std::string Read(const std::string &path)
{
    std::string text;
    platform::ReadWholeFile(path, text);
    return text;
}

// A started process and its standard output.
struct Child {
    pid_t pid = -1;
    int output = -1;

    explicit Child(std::vector<std::string> arguments)
    {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<char *> argv;
        for (std::string &a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        output = out[0];
    }
    ~Child()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (output >= 0) close(output);
    }
    // Reads until the process has written a line.
    std::string Line()
    {
        std::string line;
        char c = 0;
        pollfd p{output, POLLIN, 0};
        while (poll(&p, 1, 30000) > 0 && read(output, &c, 1) == 1 && c != '\n') // the test's guard
            line += c;
        return line;
    }
    // Reaps the process; its exit code, -1 when a signal ended it.
    int Reap()
    {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool Running() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }
};

struct RemovalFixture : ::testing::Test {
    TempEnvironment env;
    std::string root = env.root + "/rootfs";
    DialUpSettings dial;
    SystemSetupOptions options;

    void SetUp() override
    {
        options.root = root;
        options.programFolder = "/usr/lib/velmarit/bin/";
        ASSERT_TRUE(ConfigureSystemSetup(dial, options));
        // The DNS script where the set-up's hooks and the removal look for it.
        fs::create_directories(root + "/usr/lib/velmarit/bin");
        fs::copy_file(DNS_SCRIPT, root + "/usr/lib/velmarit/bin/velmarit-dns");
        fs::permissions(root + "/usr/lib/velmarit/bin/velmarit-dns", fs::perms::owner_all);
        fs::create_directories(root + "/var/run");
    }
    void WritePidFile(pid_t pid)
    {
        ASSERT_TRUE(platform::WriteFileAtomically(root + "/" + platform::pppd::kLinkPidFile,
                                                  std::to_string(pid) + "\nppp0\n", 0644));
    }
};

} // namespace

TEST_F(RemovalFixture, RemovalEndsTheConnectionFirstAndPutsTheNameServersBack)
{
    // Connected: the resolver file holds the connection's server, the one
    // before is kept beside it, as the DNS hook leaves them.
    ASSERT_TRUE(platform::WriteFileAtomically(root + "/etc/resolv.conf", "nameserver 61.139.2.69\n", 0644));
    ASSERT_TRUE(platform::WriteFileAtomically(root + "/etc/ppp/velmarit-resolv.ppp0.ours", "nameserver 61.139.2.69\n"));
    ASSERT_TRUE(platform::WriteFileAtomically(root + "/etc/ppp/velmarit-resolv.ppp0.backup",
                                              "nameserver 192.168.1.1\n"));
    const std::string pppd = env.root + "/bin/pppd", ended = env.root + "/ended";
    ASSERT_TRUE(platform::WriteFileAtomically(pppd, kConnectedPppd, 0755));
    Child connection({pppd, root, ended});
    ASSERT_EQ(connection.Line(), "up");
    WritePidFile(connection.pid);

    std::string error;
    EXPECT_TRUE(RemoveSystemSetup(options, {}, false, error)) << error;
    EXPECT_EQ(connection.Reap(), 0);
    EXPECT_EQ(Read(ended), "hook\n") << "the hooks went before the connection ended";
    EXPECT_EQ(Read(root + "/etc/resolv.conf"), "nameserver 192.168.1.1\n");
    EXPECT_FALSE(fs::exists(root + "/etc/ppp/velmarit-resolv.ppp0.backup"));
    EXPECT_FALSE(fs::exists(root + "/etc/ppp/ip-down.d/velmarit-dns"));
    EXPECT_FALSE(fs::exists(root + "/etc/ppp/peers/High Speed Data"));
}

TEST_F(RemovalFixture, APidFileOfAnotherProgramEndsNothing)
{
    // A pid file left from an earlier boot, its number now some other program's.
    Child other({"/bin/sleep", "60"});
    ASSERT_GT(other.pid, 0);
    WritePidFile(other.pid);
    std::string error;
    EXPECT_TRUE(RemoveSystemSetup(options, {}, false, error)) << error;
    EXPECT_TRUE(other.Running());
}

TEST_F(RemovalFixture, TheSetUpCommandAsAUserSaysToRunItAsRoot)
{
    // A user who cannot write the set-up is told what to do, and nothing changes.
    if (geteuid() != 0) GTEST_SKIP() << "runs the command as the user nobody, which only root can start";
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs setpriv (package util-linux)";
    const std::string before = Read(root + "/etc/ppp/peers/High Speed Data");
    for (const char *command : {"configure", "remove"}) {
        const std::string line = "setpriv --reuid 65534 --regid 65534 --clear-groups env VELMARIT_ROOT='" + root +
                                 "' '" SUITE_BIN_DIR "/velmarit-setup' " + command + " 2>&1";
        FILE *pipe = popen(line.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        const int status = pclose(pipe);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << command << ": " << output;
        EXPECT_NE(output.find(std::string("; run it as root (sudo velmarit-setup ") + command + ")\n"),
                  std::string::npos)
            << output;
        EXPECT_EQ(Read(root + "/etc/ppp/peers/High Speed Data"), before) << command;
    }
}
