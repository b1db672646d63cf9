// The root peer file's connect command with the real chat program, run the
// way pppd runs it (by /bin/sh -c, the modem as standard input and output,
// its reports on the standard error that pppd passes to its own output)
// against a fake modem on a pseudo-terminal that answers each outcome: every
// outcome reaches the parser of pppd's output as its own dial-up error, the
// number of the dialling program reaches the modem (the administrator's
// default without one), and shell text in that number is dialled as text,
// never run.
#include "PppdFiles.h"

#include "platform/FileUtil.h"
#include "platform/PppdSetup.h"
#include "platform_testing/Pty.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace platform;
using platform_testing::Pty;
using platform_testing::TempEnvironment;

extern char **environ;

namespace {

constexpr const char *kChat = "/usr/sbin/chat";

// Answers "AT" with OK and the dial with the given answer (nothing when
// empty: a modem that never answers); keeps the dial command it saw.
class FakeModem {
public:
    FakeModem(int master, std::string dialAnswer) : m_master(master), m_answer(std::move(dialAnswer))
    {
        m_thread = std::thread([this] { Serve(); });
    }
    ~FakeModem()
    {
        if (m_thread.joinable()) m_thread.join();
    }
    // Once chat has ended (the modem's thread then ends too).
    std::string Dialled()
    {
        if (m_thread.joinable()) m_thread.join();
        return m_dialled;
    }

private:
    void Serve()
    {
        std::string pending;
        for (;;) {
            pollfd p{m_master, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0) return; // the test's guard, never reached by a working run
            char buffer[256];
            const ssize_t n = read(m_master, buffer, sizeof buffer);
            if (n <= 0) return; // chat has closed the line
            pending.append(buffer, static_cast<size_t>(n));
            size_t end;
            while ((end = pending.find('\r')) != std::string::npos) {
                const std::string command = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (command == "AT") {
                    Send("\r\nOK\r\n");
                } else if (command.rfind("ATD", 0) == 0) {
                    m_dialled = command;
                    if (!m_answer.empty()) Send("\r\n" + m_answer + "\r\n");
                    return;
                }
            }
        }
    }
    void Send(const std::string &text)
    {
        if (write(m_master, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return;
    }

    int m_master;
    std::string m_answer;
    std::string m_dialled;
    std::thread m_thread;
};

struct ChatRun {
    int exitCode = -1;
    std::vector<std::string> lines; // what pppd's output receives
};

// The modem's line as pppd hands it to its connect script: opened, raw.
struct Line {
    Pty pty;
    int fd = open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    Line()
    {
        termios raw{};
        tcgetattr(fd, &raw);
        cfmakeraw(&raw);
        tcsetattr(fd, TCSANOW, &raw);
    }
    ~Line() { close(fd); }
};

// Runs the connect command as pppd does and collects its report lines.
ChatRun RunConnect(const std::string &command, int line, const char *number)
{
    int log[2];
    EXPECT_EQ(pipe2(log, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, line, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, line, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, log[1], STDERR_FILENO);
    std::vector<std::string> environment;
    for (char **e = environ; *e; ++e)
        if (std::string(*e).rfind("VELMARIT_NUMBER=", 0) != 0) environment.push_back(*e);
    if (number) environment.push_back(std::string("VELMARIT_NUMBER=") + number);
    std::vector<char *> envp;
    for (std::string &e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string shellCommand = command;
    char sh[] = "/bin/sh", dashC[] = "-c";
    char *argv[] = {sh, dashC, shellCommand.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(log[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = read(log[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buffer, static_cast<size_t>(n));
    close(log[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ChatRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
        run.lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return run;
}

struct ChatFixture : ::testing::Test {
    TempEnvironment env;
    std::string script = env.root + "/chatscript";

    void SetUp() override
    {
        if (access(kChat, X_OK) != 0) GTEST_SKIP() << "no chat program (package ppp)";
        // Short waits, so that the time-outs end quickly; chat types a
        // character every 10 ms, and the dial command is sent within the first.
        ASSERT_TRUE(WriteFileAtomically(script, pppd::ChatScriptText({3, 1}), 0644));
    }

    std::string Command() const { return pppd::ConnectCommand(kChat, script, "#777"); }
};

} // namespace

TEST_F(ChatFixture, EveryOutcomeOfTheModemReachesTheParserAsItsOwnError)
{
    struct Case {
        const char *answer;
        uint32_t error; // 0: connected
    } cases[] = {
        {"BUSY", kRasErrorLineBusy},         {"NO CARRIER", kRasErrorNoCarrier},
        {"NO DIALTONE", kRasErrorNoDialtone}, {"NO DIAL TONE", kRasErrorNoDialtone},
        {"NO ANSWER", kRasErrorNoAnswer},     {"ERROR", kRasErrorFromDevice},
        {"", kRasErrorNoAnswer}, // silence: chat's time-out
        {"CONNECT 230400", 0},
    };
    for (const Case &c : cases) {
        Line line;
        FakeModem modem(line.pty.master, c.answer);
        const ChatRun run = RunConnect(Command(), line.fd, "#777");
        EXPECT_EQ(modem.Dialled(), "ATD#777") << c.answer;
        ras::PppdOutputParser parser;
        std::vector<uint32_t> states;
        for (const std::string &line : run.lines)
            for (uint32_t state : parser.Line(line))
                states.push_back(state);
        // chat's reports open the dial as pppd's output shows it.
        EXPECT_EQ(states, (std::vector<uint32_t>{kRasPortOpened, kRasConnectDevice})) << c.answer;
        EXPECT_EQ(parser.Error(), c.error) << c.answer;
        EXPECT_EQ(run.exitCode == 0, c.error == 0) << c.answer;
        // pppd adds its own line after a failed connect script; the first error named stays.
        parser.Line("Connect script failed");
        if (c.error != 0) {
            EXPECT_EQ(parser.ExitError(8 << 8), c.error) << c.answer;
        }
    }
}

TEST_F(ChatFixture, TheDiallingProgramsNumberReachesTheModemAndIsNeverRunAsShellText)
{
    const std::string marker = env.root + "/ran";
    struct Case {
        const char *name;
        const char *number; // in the environment; null: none
        std::string dialled;
    } cases[] = {
        {"the window's number", "*99#", "ATD*99#"},
        {"no number: the administrator's", nullptr, "ATD#777"},
        {"an empty number: the administrator's", "", "ATD#777"},
    };
    for (const Case &c : cases) {
        Line line;
        FakeModem modem(line.pty.master, "CONNECT");
        RunConnect(Command(), line.fd, c.number);
        EXPECT_EQ(modem.Dialled(), c.dialled) << c.name;
    }
    // Shell text cannot run: the variable's text is never read as words.
    const std::string hostile = "$(touch " + marker + ")`touch " + marker + "`;touch " + marker;
    Line line;
    FakeModem modem(line.pty.master, "CONNECT");
    RunConnect(Command(), line.fd, hostile.c_str());
    EXPECT_EQ(modem.Dialled(), "ATD" + hostile);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(PppdSetupTexts, DialStringsAndAddressesAreCheckedStrictly)
{
    for (const char *good : {"#777", "*99#", "+8613912345678", "T0,,123", "9W555"})
        EXPECT_TRUE(pppd::IsDialString(good)) << good;
    for (const char *bad : {"", "#777\r", "1;2", "\"", "$(x)", "12 34", "a", "01234567890123456789012345678901234567890"})
        EXPECT_FALSE(pppd::IsDialString(bad)) << bad;
    EXPECT_TRUE(pppd::IsIpv4Text("10.0.0.1"));
    for (const char *bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1..2.3", "a.b.c.d", "1.2.3.4 "})
        EXPECT_FALSE(pppd::IsIpv4Text(bad)) << bad;
    // Name servers: a loopback cache is one; "this network", multicast,
    // the reserved class and the broadcast address are not.
    for (const char *good : {"61.139.2.69", "127.0.0.53", "1.0.0.1", "223.255.255.255"})
        EXPECT_TRUE(pppd::IsNameServerText(good)) << good;
    for (const char *bad : {"0.0.0.0", "0.1.2.3", "224.0.0.251", "239.1.1.1", "240.0.0.1", "255.255.255.255", "8.8.8"})
        EXPECT_FALSE(pppd::IsNameServerText(bad)) << bad;
    EXPECT_EQ(pppd::IpParam({}), "velmarit dns peer");
    EXPECT_EQ(pppd::IpParam({"61.139.2.69", "8.8.8.8"}), "velmarit dns 61.139.2.69 8.8.8.8");
    EXPECT_EQ(pppd::TerminateOptionsText(), "lcp-restart 3\nlcp-max-terminate 2\nchild-timeout 5\n");
}
