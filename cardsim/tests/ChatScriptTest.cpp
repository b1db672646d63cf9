// The card as a program that is not ours sees it: ppp's chat(8) runs a
// typical dial script on the modem port (reset, init string, dial, CONNECT)
// and then hangs up with the "+++" escape and ATH. chat has the port as its
// standard input and output, as pppd's connect script gives it.
#include "CardFixture.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char **environ;

namespace cardsim::test {
namespace {

constexpr const char *kChat = "/usr/sbin/chat";

class ChatScriptTest : public CardTest {
protected:
    // Runs chat with the script words on the port; its exit status, or -1
    // when it could not run. Its log (-v on standard error) goes to log.
    int RunChat(const std::vector<std::string> &script, std::string &log)
    {
        const std::string logPath = Dir() / "chat.log";
        int port = open(Card().PortPath(Port::Modem).c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (port < 0 || logFd < 0) {
            if (port >= 0) close(port);
            if (logFd >= 0) close(logFd);
            return -1;
        }
        termios tio{};
        tcgetattr(port, &tio);
        cfmakeraw(&tio);
        tcsetattr(port, TCSANOW, &tio);

        std::vector<std::string> words = {"chat", "-s", "-v", "-t", "5"};
        words.insert(words.end(), script.begin(), script.end());
        std::vector<char *> argv;
        for (std::string &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, port, 0);
        posix_spawn_file_actions_adddup2(&actions, port, 1);
        posix_spawn_file_actions_adddup2(&actions, logFd, 2);
        pid_t pid = -1;
        int err = posix_spawn(&pid, kChat, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(port);
        close(logFd);
        if (err != 0) return -1;
        int status = 0;
        while (waitpid(pid, &status, 0) < 0)
            if (errno != EINTR) return -1;
        std::ifstream in(logPath);
        std::stringstream text;
        text << in.rdbuf();
        log = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(ChatScriptTest, DialScriptConnectsAndHangsUp)
{
    // test.sh installs ppp, so a missing chat is a failure, not a reason to skip.
    ASSERT_EQ(access(kChat, X_OK), 0) << kChat << " is missing: install the package ppp";
    // Half a second of silence around "+++"; chat's "\d" waits a second.
    ASSERT_TRUE(Card().SetDialTiming(200, 500));

    std::string log;
    const std::vector<std::string> dial = {
        "ABORT", "BUSY",        "ABORT",   "NO CARRIER", "ABORT", "ERROR",
        "ABORT", "NO DIALTONE", "",        "ATZ",        "OK",    "AT&F E0 V1 &C1 &D2 S0=0",
        "OK",    "ATDT#777",    "CONNECT",
    };
    ASSERT_EQ(RunChat(dial, log), 0) << log;
    ASSERT_TRUE(Card().WaitDataCall(DataCallState::Online, 3000));

    const std::vector<std::string> hangup = {"ABORT", "ERROR", "", "\\d+++\\c", "OK", "ATH", "OK"};
    ASSERT_EQ(RunChat(hangup, log), 0) << log;
    const DataCall call = Card().State().dataCall;
    EXPECT_EQ(call.state, DataCallState::Idle);
    EXPECT_EQ(call.dialled, std::vector<std::string>{"#777"});
    EXPECT_EQ(call.failure, "Normal call clearing");
    EXPECT_EQ(Card().Received(Port::Modem),
              (std::vector<std::string>{"ATZ", "AT&F E0 V1 &C1 &D2 S0=0", "ATDT#777", "ATH"}));
}

} // namespace
} // namespace cardsim::test
