// The direct dial-up back end: one thread per dial talks AT on the modem
// port itself ("AT", the card's credentials command, "ATD<number>"), maps
// the dial result to the RAS states and errors, then carries the data phase
// (counting every byte read and written, sending PPP flags as idle fill,
// watching for "NO CARRIER", carrier detect and the port going away), and
// hangs up by dropping DTR where the port has the line, else with "+++"
// between guard times and "ATH".
//
// The answer time-outs, the guard times and the idle fill run on the
// process's clock.
#include "RasCore.h"
#include "RasModemLines.h"

#include "platform/Clock.h"
#include "platform/SerialDevice.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform::ras {
namespace {

constexpr char kIdleFill = 0x7E; // the PPP flag sequence, the link's inter-frame fill

uint64_t NowMs()
{
    return GetTickCount64();
}

uint64_t RealNowMs()
{
    return SystemClock().NowMs();
}

class DirectLink : public RasLink {
public:
    DirectLink(RasHandle handle, RasDialCallback callback, RasEntry entry, RasDialParams params,
               const DirectRasOptions &options)
        : RasLink(handle, std::move(callback)), m_entry(std::move(entry)), m_params(std::move(params)),
          m_options(options)
    {
    }
    ~DirectLink() override { Wait(kInfinite); }

    bool Statistics(RasStatistics &statistics) const override
    {
        statistics = RasStatistics();
        statistics.bytesXmited = m_sent.load();
        statistics.bytesRcved = m_received.load();
        statistics.bps = m_bps.load();
        uint64_t since = m_connectedAtMs.load();
        if (since != 0) statistics.connectDurationMs = static_cast<uint32_t>(NowMs() - since);
        return true;
    }

protected:
    uint32_t Run() override
    {
        Dial();
        m_port.Close();
        return 0;
    }

private:
    enum class Io { Data, Timeout, Stopped, PortGone };

    void Dial()
    {
        Report(kRasOpenPort);
        const std::string path = ResolveModemPort(m_entry.deviceName);
        if (path.empty()) return Report(kRasOpenPort, kRasErrorDeviceDoesNotExist);
        int error = m_port.Open(path);
        if (error == 0) {
            SerialSettings settings;
            settings.baud = m_options.baud;
            error = m_port.SetSettings(settings);
        }
        if (error != 0)
            return Report(kRasOpenPort, error == ENOENT ? kRasErrorDeviceDoesNotExist : kRasErrorPortNotAvailable);
        SetDevice(kRasDeviceTypeModem, m_entry.deviceName);
        Report(kRasPortOpened);
        Report(kRasConnectDevice);

        const std::string dial = DialCommand(m_params.phoneNumber);
        if (dial.empty()) return Report(kRasConnectDevice, kRasErrorWrongInfo);
        std::string line;
        ModemResult result = Command("AT", m_options.commandTimeoutMs, line, true);
        if (HangUpRequested()) return;
        if (result != ModemResult::Ok) return Report(kRasConnectDevice, kRasErrorPortOrDevice);
        if (!m_params.userName.empty() || !m_params.password.empty()) {
            // A card without the command answers ERROR; it is dialled all the same.
            Command(AuthCommand(m_params.userName, m_params.password), m_options.commandTimeoutMs, line, true);
            if (HangUpRequested()) return;
        }

        result = Command(dial, m_options.dialTimeoutMs, line, true);
        if (HangUpRequested()) {
            AbortDial();
            return;
        }
        if (result != ModemResult::Connect) {
            std::string report;
            if (result == ModemResult::NoCarrier) Command("AT+CEER", m_options.commandTimeoutMs, report, false);
            uint32_t dialError = DialResultError(result, report);
            if (dialError == kRasErrorAuthenticationFailure) {
                Report(kRasAuthenticate);
                return Report(kRasAuthNotify, dialError);
            }
            return Report(kRasConnectDevice, dialError);
        }
        m_bps.store(ConnectRate(line, m_options.baud));
        for (uint32_t state : {kRasDeviceConnected, kRasAllDevicesConnected, kRasAuthenticate, kRasAuthNotify,
                               kRasAuthProject, kRasAuthAck})
            Report(state);
        m_connectedAtMs.store(NowMs());
        Report(kRasConnected);
        if (!CarryData()) {
            // The link dropped: the connection just ends, as a drop does.
            SetStatus(kRasDisconnected, 0);
            return;
        }
        HangUpModem();
    }

    // Writes "<command>\r" and reads until a result code; line receives the
    // result line, or the information lines when the result is OK.
    ModemResult Command(const std::string &command, uint32_t timeoutMs, std::string &line, bool stoppable)
    {
        line.clear();
        if (!WriteAll(command + "\r")) return ModemResult::None;
        std::string information;
        const uint64_t deadline = NowMs() + timeoutMs;
        for (;;) {
            std::string got;
            Io wait = ReadLine(got, deadline, stoppable);
            if (wait != Io::Data) return ModemResult::None;
            ModemResult result = ClassifyModemLine(got);
            if (result == ModemResult::None) {
                // Echo of the command, or an information line.
                if (got != command) information += got + "\n";
                continue;
            }
            line = result == ModemResult::Ok ? information : got;
            return result;
        }
    }

    Io ReadLine(std::string &line, uint64_t deadline, bool stoppable)
    {
        for (;;) {
            if (m_lines.Next(line)) return Io::Data;
            if (stoppable && StopEvent().IsSet()) return Io::Stopped;
            if (NowMs() >= deadline) return Io::Timeout;
            char buffer[512];
            ssize_t n = 0;
            Io wait = ReadSome(buffer, sizeof buffer, deadline, stoppable, n);
            if (wait == Io::PortGone) return wait;
            if (n > 0) m_lines.Push(buffer, static_cast<size_t>(n));
        }
    }

    // One poll of the port (and of the stop event when stoppable) until the
    // deadline (a time of the clock, kept so that the clock cannot move
    // between the look at the time and the wait), and one read.
    Io ReadSome(char *buffer, size_t size, uint64_t deadline, bool stoppable, ssize_t &n)
    {
        n = 0;
        pollfd fds[2] = {{m_port.Fd(), POLLIN, 0}, {-1, 0, 0}};
        fds[1].fd = StopEvent().PollFd(fds[1].events);
        int rc = PollLongUntil(fds, stoppable ? 2 : 1, deadline);
        if (rc < 0) return errno == EINTR ? Io::Timeout : Io::PortGone;
        if (rc == 0) return Io::Timeout;
        if (fds[0].revents & POLLIN) {
            n = read(m_port.Fd(), buffer, size);
            if (n > 0) return Io::Data;
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) return Io::PortGone;
            n = 0;
            return Io::Timeout;
        }
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return Io::PortGone;
        return stoppable && (fds[1].revents != 0) ? Io::Stopped : Io::Timeout;
    }

    bool WriteAll(const std::string &bytes)
    {
        size_t done = 0;
        // A port that takes no bytes is the port's problem, not an answer
        // the card owes: real time.
        const uint64_t deadline = RealNowMs() + m_options.commandTimeoutMs;
        while (done < bytes.size()) {
            ssize_t n = write(m_port.Fd(), bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
            if (RealNowMs() >= deadline) return false;
            pollfd p{m_port.Fd(), POLLOUT, 0};
            poll(&p, 1, 50);
        }
        return true;
    }

    // The data phase; true when it ends by a hang-up request, false when
    // the link drops.
    bool CarryData()
    {
        CarrierLossScanner scanner;
        // Data that came in the same read as CONNECT.
        std::string early = m_lines.TakeRest();
        if (!early.empty() && early[0] == '\n') early.erase(0, 1); // the end of the CONNECT line
        m_received.fetch_add(early.size());
        if (scanner.Push(early.data(), early.size())) return false;
        uint64_t nextFill = NowMs() + m_options.idleFillMs;
        for (;;) {
            if (StopEvent().IsSet()) return true;
            uint64_t until = kNoDeadline;
            if (m_options.idleFillMs > 0) {
                uint64_t now = NowMs();
                if (now >= nextFill) {
                    if (WriteAll(std::string(1, kIdleFill))) m_sent.fetch_add(1);
                    nextFill = now + m_options.idleFillMs;
                    if (CarrierDropped()) return false;
                }
                until = nextFill;
            }
            char buffer[4096];
            ssize_t n = 0;
            Io wait = ReadSome(buffer, sizeof buffer, until, true, n);
            if (wait == Io::PortGone) return false;
            if (n > 0) {
                m_received.fetch_add(static_cast<uint64_t>(n));
                if (scanner.Push(buffer, static_cast<size_t>(n))) return false;
            }
        }
    }

    // Carrier detect, where the port has the line (a pseudo-terminal has not).
    bool CarrierDropped()
    {
        int bits = 0;
        if (ioctl(m_port.Fd(), TIOCMGET, &bits) != 0) return false;
        return (bits & TIOCM_CD) == 0;
    }

    void HangUpModem()
    {
        int dtr = TIOCM_DTR;
        if (ioctl(m_port.Fd(), TIOCMBIC, &dtr) == 0) {
            // A modem set to hang up on DTR drops the call; give it time.
            Drain(500);
            ioctl(m_port.Fd(), TIOCMBIS, &dtr);
            if (CarrierDropped()) {
                std::string line;
                Command("ATH", m_options.commandTimeoutMs, line, false);
                return;
            }
        }
        // Escape to command mode: silence, "+++", silence, then hang up.
        Drain(m_options.guardMs);
        if (!WriteAll("+++")) return;
        m_lines.Clear();
        std::string line;
        const uint64_t deadline = NowMs() + m_options.guardMs + m_options.commandTimeoutMs;
        for (;;) {
            Io wait = ReadLine(line, deadline, false);
            if (wait != Io::Data) break;
            if (ClassifyModemLine(line) == ModemResult::Ok) break;
        }
        Command("ATH", m_options.commandTimeoutMs, line, false);
    }

    // Reads and counts what still arrives for a while, sending nothing.
    void Drain(uint32_t milliseconds)
    {
        const uint64_t deadline = NowMs() + milliseconds;
        while (NowMs() < deadline) {
            char buffer[4096];
            ssize_t n = 0;
            if (ReadSome(buffer, sizeof buffer, deadline, false, n) == Io::PortGone) return;
            if (n > 0) m_received.fetch_add(static_cast<uint64_t>(n));
        }
    }

    // Hang-up while the card dials: any character aborts the dial.
    void AbortDial()
    {
        std::string line;
        if (!WriteAll("\r")) return;
        const uint64_t deadline = NowMs() + m_options.commandTimeoutMs;
        while (ReadLine(line, deadline, false) == Io::Data && ClassifyModemLine(line) == ModemResult::None) {
        }
        Command("ATH", m_options.commandTimeoutMs, line, false);
    }

    const RasEntry m_entry;
    const RasDialParams m_params;
    const DirectRasOptions m_options;
    SerialDevice m_port; // used by the link's thread only
    ModemLineReader m_lines;
    std::atomic<uint64_t> m_sent{0};
    std::atomic<uint64_t> m_received{0};
    std::atomic<uint32_t> m_bps{0};
    std::atomic<uint64_t> m_connectedAtMs{0};
};

class DirectRas : public RasBackendBase {
public:
    explicit DirectRas(const DirectRasOptions &options) : m_options(options) {}
    ~DirectRas() override { CloseAllLinks(); }

protected:
    std::unique_ptr<RasLink> CreateLink(RasHandle handle, const RasEntry &entry, const RasDialParams &params,
                                        RasDialCallback callback, uint32_t &) override
    {
        return std::make_unique<DirectLink>(handle, std::move(callback), entry, params, m_options);
    }

private:
    const DirectRasOptions m_options;
};

} // namespace
} // namespace platform::ras

namespace platform {

std::unique_ptr<IRas> CreateDirectRas(const DirectRasOptions &options)
{
    return std::make_unique<ras::DirectRas>(options);
}

} // namespace platform
