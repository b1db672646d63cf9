// The pppd dial-up back end: the user's files of an entry are kept in step
// with the phone book, and a dial runs "pppd call <entry> file <options>
// nodetach" (an argument vector given to posix_spawn, no shell) with the
// number in its environment, reads its output for the states and errors,
// and hangs up by asking pppd to end (SIGTERM): pppd ends the link and runs
// ip-down, which restores the routes and name servers; only a pppd still
// there after kHangUpBoundMs on the process clock is killed.
#include "PppdFiles.h"
#include "RasCore.h"
#include "RasModemLines.h"

#include "platform/CardSetup.h"
#include "platform/Clock.h"
#include "platform/FileUtil.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace platform::ras {
namespace {

constexpr unsigned kOwnerOnly = 0600;

// The process clock: a test moves it to reach the hang-up's deadline.
uint64_t NowMs()
{
    return GetTickCount64();
}

// True when a process named ModemManager runs (its name is readable for
// every user, unlike its open files).
bool ModemManagerRunning(const std::string &procRoot)
{
    DIR *folder = opendir(procRoot.c_str());
    if (!folder) return false;
    bool found = false;
    while (dirent *entry = readdir(folder)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        std::string name;
        if (ReadWholeFile(procRoot + "/" + entry->d_name + "/comm", name) && name.rfind("ModemManager", 0) == 0) {
            found = true;
            break;
        }
    }
    closedir(folder);
    return found;
}

// The device the root peer file names (its line that is a path).
std::string PeerFileDevice(const std::string &peerFile)
{
    std::string text;
    if (!ReadWholeFile(peerFile, text)) return std::string();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!line.empty() && line[0] == '/') return line.substr(0, line.find_first_of(" \t"));
        start = end + 1;
    }
    return std::string();
}

// Why pppd (the given program, else one in the usual places) cannot be run
// by this user: 0 when it can.
uint32_t PppdProgramError(const std::string &path)
{
    std::vector<std::string> candidates = {path};
    if (path.empty()) candidates = {"/usr/sbin/pppd", "/sbin/pppd"};
    for (const std::string &candidate : candidates) {
        struct stat st {};
        if (stat(candidate.c_str(), &st) != 0) continue;
        // Debian's pppd is set-uid root and runs for root and the group dip only.
        return access(candidate.c_str(), X_OK) == 0 ? kRasOk : kRasErrorNotInDipGroup;
    }
    return kRasErrorPppdMissing;
}

class PppdLink : public RasLink {
public:
    PppdLink(RasHandle handle, RasDialCallback callback, std::string entryName, std::string deviceName,
             std::string number, const PppdRasOptions &options)
        : RasLink(handle, std::move(callback)), m_entryName(std::move(entryName)),
          m_deviceName(std::move(deviceName)), m_number(std::move(number)), m_options(options)
    {
    }
    ~PppdLink() override { Wait(kInfinite); }

    bool Statistics(RasStatistics &statistics) const override
    {
        std::string interface;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            interface = m_interface;
        }
        statistics = RasStatistics();
        statistics.bps = m_options.baud;
        uint64_t since = m_connectedAtMs.load();
        if (since != 0) statistics.connectDurationMs = static_cast<uint32_t>(NowMs() - since);
        // Before the interface exists nothing has been carried yet.
        return interface.empty() || ReadInterfaceStatistics(m_options.sysfsRoot, interface, statistics);
    }

protected:
    uint32_t Run() override
    {
        Report(kRasOpenPort);
        SetDevice(kRasDeviceTypeModem, m_deviceName);
        int output[2];
        if (pipe2(output, O_CLOEXEC) != 0) {
            Report(kRasOpenPort, kRasErrorPortNotAvailable);
            return 0;
        }
        pid_t pid = Spawn(output[1]);
        close(output[1]);
        if (pid <= 0) {
            close(output[0]);
            Report(kRasOpenPort, kRasErrorPortNotAvailable);
            return 0;
        }
        PppdOutputParser parser;
        uint32_t state = kRasOpenPort;
        const int status = Follow(output[0], pid, parser, state);
        close(output[0]);
        if (HangUpRequested()) return 0;
        if (parser.Connected()) {
            SetStatus(kRasDisconnected, 0); // a drop: the connection just ends
            return 0;
        }
        uint32_t error = parser.ExitError(status);
        if (error == kRasErrorPortNotAvailable && parser.PortBusy() && ModemManagerRunning(m_options.procRoot))
            error = kRasErrorPortHeldByModemManager;
        Report(state, error);
        return 0;
    }

private:
    pid_t Spawn(int outputFd)
    {
        std::vector<std::string> arguments =
            PppdArguments(m_options.pppdPath, m_entryName, PppdFilesFor(m_options.folder, m_entryName).peer);
        std::vector<char *> argv;
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment = PppdEnvironment(environ, m_number);
        std::vector<char *> envp;
        for (std::string &variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, m_options.pppdPath.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }

    // Reads pppd's output until pppd has ended, reporting the states it
    // shows. A hang-up request asks pppd to end (SIGTERM) and lets it finish
    // its terminate exchange and ip-down; SIGKILL only once the grace time
    // has passed on the process clock. Returns pppd's wait status. A child
    // of pppd that still holds the output open does not keep the link waiting.
    int Follow(int fd, pid_t pid, PppdOutputParser &parser, uint32_t &state)
    {
        constexpr int kExitCheckMs = 100;
        ModemLineReader lines;
        uint64_t killAt = 0;
        bool killed = false;
        bool open = true;
        for (;;) {
            int status = 0;
            pid_t ended = waitpid(pid, &status, WNOHANG);
            if (ended == pid || (ended < 0 && errno == ECHILD)) {
                // What pppd wrote before it ended is still in the pipe.
                while (open && ReadOutput(fd, 0, lines, parser, state)) {
                }
                return status;
            }
            if (!killAt && StopEvent().IsSet()) {
                kill(pid, SIGTERM);
                killAt = NowMs() + m_options.terminateGraceMs;
            } else if (killAt && !killed && NowMs() >= killAt) {
                kill(pid, SIGKILL);
                killed = true;
            }
            if (!open) {
                // The output is closed: only the exit is left to see.
                pollfd stop{-1, 0, 0};
                stop.fd = StopEvent().PollFd(stop.events);
                poll(&stop, killAt ? 0 : 1, kExitCheckMs);
                continue;
            }
            pollfd fds[2] = {{fd, POLLIN, 0}, {-1, 0, 0}};
            fds[1].fd = StopEvent().PollFd(fds[1].events);
            if (poll(fds, killAt ? 1 : 2, kExitCheckMs) > 0 && (fds[0].revents & (POLLIN | POLLHUP)))
                open = ReadOutput(fd, 0, lines, parser, state);
        }
    }

    // One read of pppd's output; false at its end.
    bool ReadOutput(int fd, int timeoutMs, ModemLineReader &lines, PppdOutputParser &parser, uint32_t &state)
    {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        char buffer[1024];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        if (n <= 0) return false;
        lines.Push(buffer, static_cast<size_t>(n));
        std::string line;
        while (lines.Next(line)) {
            for (uint32_t reached : parser.Line(line)) {
                if (reached == kRasConnected) m_connectedAtMs.store(NowMs());
                if (reached == kRasConnected || !parser.Connected()) {
                    state = reached;
                    Report(reached);
                }
            }
            std::lock_guard<std::mutex> guard(m_lock);
            m_interface = parser.Interface();
        }
        return true;
    }

    const std::string m_entryName;
    const std::string m_deviceName;
    const std::string m_number;
    const PppdRasOptions m_options;
    std::atomic<uint64_t> m_connectedAtMs{0};
    mutable std::mutex m_lock;
    std::string m_interface; // guarded by m_lock
};

class PppdRas : public RasBackendBase {
public:
    explicit PppdRas(const PppdRasOptions &options) : m_options(options)
    {
        if (m_options.pppdPath.empty()) m_options.pppdPath = FindPppdProgram();
        if (m_options.folder.empty()) m_options.folder = DefaultPppdFolder();
    }
    ~PppdRas() override { CloseAllLinks(); }

protected:
    uint32_t EntryWritten(const std::string &entryName, const RasEntry &entry) override
    {
        return WriteFiles(entryName, entry, RasDialParams());
    }

    uint32_t DialParamsWritten(const std::string &entryName, const RasEntry &entry,
                               const RasDialParams &params) override
    {
        return WriteFiles(entryName, entry, params);
    }

    void EntryDeleted(const std::string &entryName) override
    {
        PppdFiles files = PppdFilesFor(m_options.folder, entryName);
        for (const std::string &path : {files.peer, files.chat, files.secrets})
            unlink(path.c_str());
    }

    std::unique_ptr<RasLink> CreateLink(RasHandle handle, const RasEntry &entry, const RasDialParams &params,
                                        RasDialCallback callback, uint32_t &error) override
    {
        // What cannot work is said at once, each with what to do about it,
        // not after a dial that never starts.
        std::string staticIp;
        std::vector<std::string> dnsServers;
        if (!pppd::IsDialString(params.phoneNumber)) {
            error = kRasErrorBadPhoneNumber;
            return nullptr;
        }
        if ((error = EntryAddresses(entry, staticIp, dnsServers)) != kRasOk) return nullptr;
        if ((error = PppdProgramError(m_options.pppdPath)) != kRasOk) return nullptr;
        struct stat st {};
        if (stat(m_options.devPpp.c_str(), &st) != 0) {
            error = kRasErrorNoKernelPpp;
            return nullptr;
        }
        const std::string peerFile = m_options.systemPeers + "/" + params.entryName;
        if (stat(peerFile.c_str(), &st) != 0) {
            error = kRasErrorEntryNotSetUp; // the installer's set-up has not run
            return nullptr;
        }
        const std::string device = PeerFileDevice(peerFile);
        if (!device.empty() && stat(device.c_str(), &st) != 0) {
            // The rules make the modem's link; without them it never comes.
            error = platform::cardsetup::RulesInstalled(platform::cardsetup::Root()) ? kRasErrorDeviceDoesNotExist
                                                                                     : kRasErrorCardRulesMissing;
            return nullptr;
        }
        return std::make_unique<PppdLink>(handle, std::move(callback), params.entryName, entry.deviceName,
                                          params.phoneNumber, m_options);
    }

private:
    uint32_t WriteFiles(const std::string &entryName, const RasEntry &entry, const RasDialParams &params)
    {
        PeerFileInput input;
        input.entryName = entryName;
        input.options = entry.options;
        input.userName = params.userName;
        input.hasPassword = !params.password.empty();
        input.files = PppdFilesFor(m_options.folder, entryName);
        // Addresses nobody can use are refused by the dial, with their text.
        EntryAddresses(entry, input.staticIp, input.dnsServers);
        // The card must be there; its port is the root peer file's.
        if (ResolveModemPort(entry.deviceName).empty()) return kRasErrorDeviceDoesNotExist;

        std::error_code ec;
        std::filesystem::create_directories(m_options.folder, ec);
        chmod(m_options.folder.c_str(), 0700);
        unlink(input.files.chat.c_str()); // an earlier version's chat script
        bool ok = true;
        if (input.hasPassword)
            ok = ok && WriteFileAtomically(input.files.secrets, SecretsText(params.password), kOwnerOnly);
        else
            unlink(input.files.secrets.c_str());
        ok = ok && WriteFileAtomically(input.files.peer, PeerFileText(input), kOwnerOnly);
        return ok ? kRasOk : kRasErrorCannotWritePhonebook;
    }

    PppdRasOptions m_options;
};

} // namespace
} // namespace platform::ras

namespace platform {

std::unique_ptr<IRas> CreatePppdRas(const PppdRasOptions &options)
{
    return std::make_unique<ras::PppdRas>(options);
}

} // namespace platform
