// The cardsim program as a peer process: start-up lines, the control socket
// with several clients, standard input, and the three ways it ends.
#include "RawClient.h"

#include "platform/DeviceTable.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

// The parent's environment, copied into the child's environment after any extra entries.
extern char **environ;

using namespace cardsim::test;
namespace fs = std::filesystem;

namespace {

// Reads lines from a descriptor with a time-out.
class LineReader {
public:
    // Reads from the descriptor but never closes it; its owner does that.
    explicit LineReader(int fd) : m_fd(fd) {}
    // The next line without its "\n"; empty at time-out or end of file.
    std::string Next(int timeoutMs = 5000)
    {
        // One deadline covers the whole call, so however many chunks arrive, a single line waits
        // at most timeoutMs in all.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Bytes after the first "\n" stay in m_buffer for the next call, so a chunk that holds two
        // lines answers two calls.
        while (m_buffer.find('\n') == std::string::npos) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{m_fd, POLLIN, 0};
            // A time-out or poll failure returns empty without setting m_eof, so a later call can
            // still read.
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::string();
            char chunk[512];
            ssize_t n = read(m_fd, chunk, sizeof chunk);
            // A read of 0 (the writer closed) or an error ends the stream. Text still buffered
            // without a "\n" is never returned.
            if (n <= 0) {
                m_eof = true;
                return std::string();
            }
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
        size_t end = m_buffer.find('\n');
        std::string line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return line;
    }
    // True once the writer has closed its end (all its output read).
    bool WaitEof(int timeoutMs = 5000)
    {
        // Drains and discards lines until end of file. The deadline is checked only between calls
        // and each Next may wait a full timeoutMs, so the whole wait can run up to about twice
        // timeoutMs.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!m_eof && std::chrono::steady_clock::now() < deadline)
            Next(timeoutMs);
        return m_eof;
    }

private:
    int m_fd;
    std::string m_buffer;
    bool m_eof = false;
};

// Runs CARDSIM_PROGRAM as a child process with pipes for its standard input and output and its
// errors sent to /dev/null. The destructor kills and reaps any child that WaitExit has not reaped.
class Program {
public:
    Program(const std::vector<std::string> &args, const std::vector<std::string> &extraEnv = {})
    {
        int in[2], out[2];
        // Close-on-exec keeps all four pipe ends out of the child; dup2 clears that flag on the
        // copies made as descriptors 0 and 1, so only those stay open after exec.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // The program path is also argv[0]. argv and envp point into argStore and envStore, which
        // must stay alive until posix_spawn returns.
        std::vector<std::string> argStore = {CARDSIM_PROGRAM};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char *> argv, envp;
        for (auto &a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // Extra entries come before the inherited ones in the child's environment.
        std::vector<std::string> envStore(extraEnv);
        for (char **e = environ; *e; ++e)
            envStore.emplace_back(*e);
        for (auto &e : envStore)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, CARDSIM_PROGRAM, &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes the child's pipe ends. Otherwise its own copy of the write end would
        // keep the output pipe open, and WaitEof would never see end of file after the child
        // exits.
        close(in[0]);
        close(out[1]);
        m_stdin = in[1];
        m_stdout = out[0];
        m_reader = std::make_unique<LineReader>(m_stdout);
    }
    // m_pid is still positive only if WaitExit has not reaped the child, so a finished child is
    // not signalled again.
    ~Program()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        CloseStdin();
        if (m_stdout >= 0) close(m_stdout);
    }

    bool Started() const { return m_pid > 0; }
    LineReader &Out() { return *m_reader; }
    // A single write; a short write counts as failure.
    bool Send(const std::string &text)
    {
        return write(m_stdin, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    // Closing gives the child end of file on its standard input, which ends the program in two of
    // the tests.
    void CloseStdin()
    {
        if (m_stdin >= 0) close(m_stdin);
        m_stdin = -1;
    }
    void Signal(int signal) { kill(m_pid, signal); }
    // The exit status once the program has closed its output, else -1.
    int WaitExit()
    {
        // Waits first for the child to close its output, then blocks in waitpid. A child ended by
        // a signal, or one whose output stays open too long, gives -1.
        if (m_pid <= 0 || !m_reader->WaitEof()) return -1;
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    std::unique_ptr<LineReader> m_reader;
};

// A stream connection to the program's control socket. Each request is one line and is answered by
// one line.
class SocketClient {
public:
    explicit SocketClient(const std::string &path)
    {
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // snprintf keeps the path within sun_path and always ends it with a null byte.
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            close(m_fd);
            m_fd = -1;
        }
        m_reader = std::make_unique<LineReader>(m_fd);
    }
    ~SocketClient()
    {
        if (m_fd >= 0) close(m_fd);
    }
    bool Connected() const { return m_fd >= 0; }
    std::string Ask(const std::string &line)
    {
        std::string text = line + "\n";
        // MSG_NOSIGNAL turns a write to a socket the program has closed into a failed send instead
        // of a SIGPIPE that would end the test process.
        if (send(m_fd, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size()))
            return "<send failed>";
        return m_reader->Next();
    }

private:
    int m_fd = -1;
    std::unique_ptr<LineReader> m_reader;
};

// The program first prints the path of each port, one per line, in this order, and then "ready".
// Each line gets the reader's default of 5 seconds.
void ExpectStartupLines(Program &program, const fs::path &run)
{
    EXPECT_EQ(program.Out().Next(), "modem " + (run / "modem").string());
    EXPECT_EQ(program.Out().Next(), "if1 " + (run / "if1").string());
    EXPECT_EQ(program.Out().Next(), "if2 " + (run / "if2").string());
    EXPECT_EQ(program.Out().Next(), "ready");
}

// symlink_status counts a dangling link as existing, so a link left behind after its target is
// gone still fails the check.
void ExpectLinksGone(const fs::path &run)
{
    for (const char *name : {"modem", "if1", "if2"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(run / name))) << name;
}

TEST(Program, ServesTheControlSocketToSeveralClientsAndQuits)
{
    TempDir dir;
    const fs::path run = dir.Path() / "run";
    const std::string socketPath = dir / "control";
    Program program({"--dir", run.string(), "--control", socketPath, "--device-table", dir / "devices.txt", "--signal",
                     "9", "--version", "KT650_V3.1"});
    ASSERT_TRUE(program.Started());
    ExpectStartupLines(program, run);

    struct stat st {};
    ASSERT_EQ(stat(socketPath.c_str(), &st), 0);
    // Only the owner may read or write the control socket.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    SocketClient first(socketPath), second(socketPath);
    ASSERT_TRUE(first.Connected());
    ASSERT_TRUE(second.Connected());
    // rfind with position 0 only matches at the start, so this checks the status line's prefix.
    EXPECT_EQ(first.Ask("status").rfind("OK signal=9 ber=99 ", 0), 0u);
    // One client's change is seen by every side: interface 1 then reports signal 12.
    EXPECT_EQ(second.Ask("signal 12"), "OK");
    EXPECT_EQ(first.Ask("bogus"), "ERROR unknown command bogus");
    EXPECT_EQ(second.Ask("ports"),
              "OK " + (run / "modem").string() + " " + (run / "if1").string() + " " + (run / "if2").string());

    RawClient if1((run / "if1").string());
    ASSERT_TRUE(if1.IsOpen());
    EXPECT_EQ(if1.Command("AT+CSQ?"), "AT+CSQ?\r\r\n+CSQ: 12,99\r\n\r\nOK\r\n");
    EXPECT_NE(if1.Command("ATI3").find("\r\nS/W VER: KT650_V3.1,"), std::string::npos);
    // The two lines are the AT+CSQ? and ATI3 commands sent above.
    EXPECT_EQ(first.Ask("received if1"), "OK 2");
    EXPECT_EQ(platform::ReadDeviceTable(dir / "devices.txt").size(), 3u);

    // "quit" from any client ends the program with 0: the port hangs up, the links and the socket
    // go away, and the device rows stay in the table but are marked not present.
    EXPECT_EQ(second.Ask("quit"), "OK");
    EXPECT_EQ(program.WaitExit(), 0);
    EXPECT_TRUE(if1.WaitHangup());
    ExpectLinksGone(run);
    EXPECT_FALSE(fs::exists(fs::symlink_status(socketPath)));
    for (const auto &row : platform::ReadDeviceTable(dir / "devices.txt"))
        EXPECT_FALSE(row.present);
}

TEST(Program, ReadsStandardInputAndEndsWithIt)
{
    TempDir dir;
    const fs::path run = dir.Path() / "run";
    // With no --device-table, the table path comes from the environment.
    Program program({"--dir", run.string()}, {"CARDDASH_DEVICE_TABLE=" + (dir / "env-devices.txt")});
    ASSERT_TRUE(program.Started());
    ExpectStartupLines(program, run);
    EXPECT_EQ(platform::ReadDeviceTable(dir / "env-devices.txt").size(), 3u);
    // Both commands travel in one write and are answered in order; 50 is outside the accepted
    // range and 5 is not.
    ASSERT_TRUE(program.Send("signal 5\nsignal 50\n"));
    EXPECT_EQ(program.Out().Next(), "OK");
    EXPECT_EQ(program.Out().Next(), "ERROR out of range");
    program.CloseStdin();
    EXPECT_EQ(program.WaitExit(), 0);
    ExpectLinksGone(run);
}

TEST(Program, ContentsPreparedWithSetAndEventsFromStandardInput)
{
    TempDir dir;
    const fs::path run = dir.Path() / "run";
    // --time fixes the card's clock that the message's time stamp shows, and each --set line is
    // applied before the ports open.
    Program program({"--dir", run.string(), "--time", "07/05/14,10:20:30", "--set",
                     "sms inject MT 10086 priority=1 Hello", "--set", "ruim pin 2468"});
    ASSERT_TRUE(program.Started());
    ExpectStartupLines(program, run);
    RawClient if1((run / "if1").string());
    ASSERT_TRUE(if1.IsOpen());
    ASSERT_EQ(if1.Command("ATE0"), "ATE0\r\r\nOK\r\n");
    EXPECT_EQ(if1.Command("AT+CMGR=0"),
              "\r\n+CMGR: \"REC UNREAD\",\"10086\",,\"07/05/14,10:20:30\",129,0,1,5\r\nHello\r\n\r\nOK\r\n");
    // Events from standard input get one OK each. The incoming call shows up on interface 1 as
    // RING followed by +CLIP, and the PIN set by --set unlocks the R-UIM.
    ASSERT_TRUE(program.Send("ruim locked\ncall incoming 13912345678\n"));
    EXPECT_EQ(program.Out().Next(), "OK");
    EXPECT_EQ(program.Out().Next(), "OK");
    EXPECT_EQ(if1.ReadUntil(",129\r\n"), "\r\nRING\r\n\r\n+CLIP: \"13912345678\",129\r\n");
    EXPECT_EQ(if1.Command("AT+CPIN=2468"), "\r\nOK\r\n");
    program.CloseStdin();
    EXPECT_EQ(program.WaitExit(), 0);
}

TEST(Program, TerminationSignalEndsItCleanly)
{
    // SIGTERM and SIGINT each end a fresh program with status 0, with its links and control socket
    // removed.
    for (int signal : {SIGTERM, SIGINT}) {
        TempDir dir;
        const fs::path run = dir.Path() / "run";
        Program program({"--dir", run.string(), "--control", dir / "control"});
        ASSERT_TRUE(program.Started());
        ExpectStartupLines(program, run);
        program.Signal(signal);
        EXPECT_EQ(program.WaitExit(), 0) << signal;
        ExpectLinksGone(run);
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "control")));
    }
}

TEST(Program, BadArgumentsExitWithTwo)
{
    TempDir dir;
    // The arguments in the second case are otherwise valid, since signal 5 is accepted elsewhere,
    // so a missing --dir alone gives status 2. So do an out-of-range signal, an unknown R-UIM
    // state, an unknown option and --dir with no value.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--signal", "5"},
        {"--dir", dir / "run", "--signal", "40"},
        {"--dir", dir / "run", "--ruim", "sideways"},
        {"--dir", dir / "run", "--frobnicate", "1"},
        {"--dir"},
    };
    for (const auto &args : cases) {
        Program program(args);
        ASSERT_TRUE(program.Started());
        // The last argument names the failing case in the message.
        EXPECT_EQ(program.WaitExit(), 2) << (args.empty() ? "(none)" : args.back());
    }
}

} // namespace
