// The real CardDash against the simulated card (offscreen), ended by
// SIGTERM as a logout ends it: a change that was not on disk yet (its save
// had failed and the disk has room again) is there afterwards, and the
// program ends by itself, without a question.
#include "cardsim_testing/StartedCard.h"
#include "platform/DeviceTable.h"
#include "platform/Ras.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string FileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits, on the folder's change events, until the condition holds or the
// guard time passes (a failure then).
bool WaitInFolder(const std::string &folder, const std::function<bool(const std::string &changed)> &condition,
                  int guardMs = 60000)
{
    const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) return false;
    inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE);
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(guardMs);
    bool met = condition("");
    while (!met && Clock::now() < end) {
        pollfd wait{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (poll(&wait, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) continue;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                met = met || condition(event->len ? event->name : "");
                at += sizeof(inotify_event) + event->len;
            }
        }
    }
    close(fd);
    return met;
}

// Waits for the child's end (a pidfd); false when it did not end in time.
bool WaitForExit(pid_t pid, int &status, int guardMs)
{
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd wait{pidfd, POLLIN, 0};
        const bool ended = poll(&wait, 1, guardMs) == 1;
        close(pidfd);
        if (!ended) return false;
    }
    return waitpid(pid, &status, 0) == pid;
}

TEST(CardDashProgram, SigtermSavesWhatWasNotOnDiskAndEndsTheProgram)
{
    platform_testing::TempEnvironment env;
    env.Set(platform::kDeviceTableVariable, env.root + "/devices.txt");
    env.Set(platform::kRasBackendVariable, "direct");
    env.Set("QT_QPA_PLATFORM", "offscreen");
    env.Set("CARDDASH_LANG", "en");
    cardsim_testing::StartedCard card([&](cardsim::Options &options) {
        options.deviceTablePath = env.root + "/devices.txt";
        options.state.ruim = cardsim::RuimState::Unsupported;
    });
    ASSERT_STARTED(card);
    const std::string data = env.root + "/home/Documents/Velmarit";
    std::filesystem::create_directories(data);

    const std::string program = std::string(SUITE_BIN_DIR) + "/CardDash";
    const std::string output = env.root + "/output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    struct Reaper {
        pid_t pid;
        ~Reaper()
        {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
        }
    } reaper{pid};

    // The call-record panel writes its totals file once the window is built.
    ASSERT_TRUE(WaitInFolder(data, [&](const std::string &) {
        return std::filesystem::exists(data + "/totalcalltime.txt");
    })) << FileText(output);
    // From now on the record file cannot be written: a folder holds its place.
    const std::string records = data + "/callrecord.txt";
    std::filesystem::create_directories(records + "/blocked");
    card.Control("call incoming 5550123");
    card.Control("call cancel");
    // The missed call's save: its temporary file comes and goes.
    ASSERT_TRUE(WaitInFolder(data, [&](const std::string &changed) {
        return changed.rfind("callrecord.txt.tmp", 0) == 0 && !std::filesystem::exists(data + "/" + changed);
    })) << FileText(output);
    std::filesystem::remove_all(records);

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_TRUE(WaitForExit(pid, status, 60000)) << "CardDash did not end on SIGTERM\n" << FileText(output);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << FileText(output);
    EXPECT_NE(FileText(records).find("in :\"5550123\""), std::string::npos) << FileText(output);
}

} // namespace
