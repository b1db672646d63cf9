// Measures the engine against the physical limit of a pseudo-terminal link:
//   1. raw round trip: write "AT+CSQ?\r", read "+CSQ: 20,99 ... OK" back,
//      with a minimal peer thread and with the simulated card as the peer;
//   2. Module_QuerySignal against the same two peers;
//   3. the CPU cost of an idle started module (its 30 ms polls).
// Usage: modemkit_bench [queries=20000] [idle-seconds=10]
#include "ModemKit.h"
#include "cardsim/SimCard.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void MakeRaw(int fd)
{
    // cfmakeraw turns off canonical input, echo and CR/LF translation, so each byte passes
    // unchanged; VMIN 1 with VTIME 0 makes read wait, with no timeout, until at least one byte is
    // there.
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &tio);
}

// The smallest possible card: answers every line on the master side, the
// signal query with its information line, anything else with OK.
class MinimalPeer {
public:
    MinimalPeer()
    {
        // Terminal settings belong to the terminal, not the descriptor, so making the held slave
        // raw already holds for any client that later opens the path. Keeping that slave open also
        // spares the master a hangup between one client closing and the next opening.
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        grantpt(m_master);
        unlockpt(m_master);
        m_slavePath = ptsname(m_master);
        m_keepSlave = open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        MakeRaw(m_keepSlave);
        // The thread starts last, once the master and the slave path are ready for Serve.
        m_thread = std::thread([this] { Serve(); });
    }
    ~MinimalPeer()
    {
        // Serve checks the flag at least every 50 ms, so the join waits about one poll period. The
        // descriptors close only after the thread has ended.
        m_stop = true;
        m_thread.join();
        close(m_keepSlave);
        close(m_master);
    }
    const std::string &Path() const { return m_slavePath; }

private:
    void Serve()
    {
        // A line ends at a carriage return, as AT commands do. Every other line, the empty one and
        // "ATE0" included, gets a bare OK, and nothing is echoed.
        std::string line;
        char buffer[1024];
        while (!m_stop) {
            pollfd p{m_master, POLLIN, 0};
            // The 50 ms timeout keeps m_stop checked while no client writes; timeouts and poll
            // errors both just loop.
            if (poll(&p, 1, 50) <= 0) continue;
            ssize_t n = read(m_master, buffer, sizeof buffer);
            if (n <= 0) continue;
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] != '\r') {
                    line += buffer[i];
                    continue;
                }
                const char *answer = line == "AT+CSQ?" ? "\r\n+CSQ: 20,99\r\n\r\nOK\r\n" : "\r\nOK\r\n";
                ssize_t w = write(m_master, answer, std::strlen(answer));
                (void)w;
                line.clear();
            }
        }
    }
    int m_master = -1;
    int m_keepSlave = -1;
    std::string m_slavePath;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct Stats {
    double medianUs = 0;
    double p99Us = 0;
    double perSecond = 0;
};

Stats Summarise(std::vector<double> &us, double totalSeconds)
{
    // Sorts in place and needs a non-empty vector. The median is the element at size/2, the upper
    // middle for even sizes, and p99 for 20000 samples is index 19800. The rate divides the sample
    // count by the wall time of the whole loop, so the timing calls count too.
    std::sort(us.begin(), us.end());
    Stats s;
    s.medianUs = us[us.size() / 2];
    s.p99Us = us[us.size() * 99 / 100];
    s.perSecond = us.size() / totalSeconds;
    return s;
}

// Raw client: write the query, read until the final "OK\r\n".
Stats RawRoundTrips(const std::string &path, int count)
{
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    MakeRaw(fd);
    // Echo off first (the simulated card echoes at power-up).
    const char *echoOff = "ATE0\r";
    // Reads until "OK\r\n" appears anywhere, because an echoed "ATE0" may come first and the reply
    // may arrive in several pieces.
    if (write(fd, echoOff, 5) != 5) std::exit(1);
    std::string got;
    char buffer[256];
    while (got.find("OK\r\n") == std::string::npos) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) std::exit(1);
        got.append(buffer, n);
    }
    std::vector<double> us;
    us.reserve(count);
    // The clock starts after echo is off, so setup is kept out of the rate.
    auto begin = Clock::now();
    for (int i = 0; i < count; ++i) {
        auto t0 = Clock::now();
        if (write(fd, "AT+CSQ?\r", 8) != 8) std::exit(1);
        got.clear();
        // Checking that the text ends in "OK\r\n" waits past the "+CSQ" information line to the
        // final result.
        while (got.size() < 4 || got.compare(got.size() - 4, 4, "OK\r\n") != 0) {
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) std::exit(1);
            got.append(buffer, n);
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    double total = std::chrono::duration<double>(Clock::now() - begin).count();
    close(fd);
    return Summarise(us, total);
}

Stats EngineRoundTrips(const std::string &path, int count)
{
    MODULE_HANDLE h = Module_Create();
    if (Module_Start(h, path.c_str(), 115200) != 1) {
        std::fprintf(stderr, "Module_Start failed on %s\n", path.c_str());
        std::exit(1);
    }
    int signal = 0;
    Module_QuerySignal(h, &signal); // the first one also takes the network time
    std::vector<double> us;
    us.reserve(count);
    int failures = 0;
    auto begin = Clock::now();
    for (int i = 0; i < count; ++i) {
        auto t0 = Clock::now();
        // Every query is timed, even a failed one. A failure is a result other than 1, or a level
        // other than the 20 both peers answer.
        if (Module_QuerySignal(h, &signal) != 1 || signal != 20) ++failures;
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    double total = std::chrono::duration<double>(Clock::now() - begin).count();
    Module_Destroy(h);
    if (failures) std::fprintf(stderr, "%d queries failed\n", failures);
    return Summarise(us, total);
}

double IdleCpuPercent(const std::string &path, int seconds)
{
    MODULE_HANDLE h = Module_Create();
    Module_Start(h, path.c_str(), 115200);
    // Process CPU time covers every thread, so the figure also holds the simulated card and the
    // minimal peer's 50 ms polling thread, which is still alive here.
    timespec c0{}, c1{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
    auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    Module_Destroy(h);
    // A negative nanosecond difference still adds up right. For example, 1.9 s to 2.1 s gives 1 +
    // (100000000 − 900000000)/1e9 = 0.2 s. With 0.05 s of CPU over 10 s, the result is 0.5 %.
    double cpu = (c1.tv_sec - c0.tv_sec) + (c1.tv_nsec - c0.tv_nsec) / 1e9;
    return 100.0 * cpu / wall;
}

void Print(const char *name, const Stats &s)
{
    std::printf("%-42s median %8.1f us   p99 %8.1f us   %8.0f /s\n", name, s.medianUs, s.p99Us, s.perSecond);
}

} // namespace

int main(int argc, char **argv)
{
    int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    int idleSeconds = argc > 2 ? std::atoi(argv[2]) : 10;

    std::string pattern = (std::filesystem::temp_directory_path() / "mkbenchXXXXXX").string();
    std::string dir = mkdtemp(pattern.data());
    cardsim::Options options;
    options.runDir = dir + "/ports";
    cardsim::SimCard card(options);
    if (!card.Start()) {
        std::fprintf(stderr, "cardsim: %s\n", card.LastError().c_str());
        return 1;
    }
    MinimalPeer peer;

    std::printf("%d sequential AT+CSQ? round trips each\n", count);
    // Each measurement opens its own port. Both peers are set up before any timing starts.
    Stats rawPeer = RawRoundTrips(peer.Path(), count);
    Print("raw pty, minimal peer", rawPeer);
    Stats enginePeer = EngineRoundTrips(peer.Path(), count);
    Print("Module_QuerySignal, minimal peer", enginePeer);
    Stats rawSim = RawRoundTrips(card.PortPath(cardsim::Port::Interface1), count);
    Print("raw pty, cardsim", rawSim);
    Stats engineSim = EngineRoundTrips(card.PortPath(cardsim::Port::Interface2), count);
    Print("Module_QuerySignal, cardsim", engineSim);
    // With an engine median of 300 us against a raw median of 100 us, this prints 3.00x.
    std::printf("engine / raw median: minimal peer %.2fx, cardsim %.2fx\n", enginePeer.medianUs / rawPeer.medianUs,
                engineSim.medianUs / rawSim.medianUs);

    // An idle time of zero or less skips the CPU measurement.
    if (idleSeconds > 0) {
        double idle = IdleCpuPercent(card.PortPath(cardsim::Port::Modem), idleSeconds);
        std::printf("idle started module (with the idle card in-process): %.3f %% of one core over %d s\n", idle,
                    idleSeconds);
    }
    card.Stop();
    std::filesystem::remove_all(dir);
    return 0;
}
