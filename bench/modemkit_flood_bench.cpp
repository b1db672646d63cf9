// A card that floods its port with unsolicited lines: the engine's memory
// must stay bounded however many come. Floods of growing size are written
// through a pseudo-terminal (RING, +CLIP, +CMTI and +ZCEND lines in turn)
// while the program's callback is held on its first event, as a busy
// program would be, so that every line turns into a waiting event; then a
// signal query behind the flood shows the engine has read all of it, the
// callback is let go and the events still delivered are counted. The
// process's peak resident memory (VmHWM) is printed after each flood: with
// the bound it does not grow with the flood.
// Usage: modemkit_flood_bench [lines...]   (default 10000 100000 1000000)
#include "ModemKit.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long StatusKiB(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
    return -1;
}

// The card's side of the pseudo-terminal: answers every command line with
// OK (the signal query with its line), and writes floods between answers.
class FloodingCard {
public:
    FloodingCard()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) std::exit(1);
        m_slavePath = ptsname(m_master);
        m_keepSlave = open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios tio{};
        tcgetattr(m_keepSlave, &tio);
        cfmakeraw(&tio);
        tcsetattr(m_keepSlave, TCSANOW, &tio);
        m_thread = std::thread([this] { Serve(); });
    }
    ~FloodingCard()
    {
        m_stop = true;
        m_thread.join();
        close(m_keepSlave);
        close(m_master);
    }
    const std::string &Path() const { return m_slavePath; }

    void Flood(size_t lines)
    {
        static const char *const kLines[] = {"\r\nRING\r\n", "\r\n+CLIP: \"13800138000\",129\r\n",
                                             "\r\n+CMTI: \"MT\",7\r\n", "\r\n+ZCEND: 0\r\n"};
        std::string chunk;
        for (size_t i = 0; i < lines; ++i) {
            chunk += kLines[i % 4];
            if (chunk.size() >= 4096 || i + 1 == lines) {
                Write(chunk);
                chunk.clear();
            }
        }
    }

private:
    void Write(const std::string &bytes)
    {
        std::lock_guard<std::mutex> guard(m_writeLock);
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            pollfd p{m_master, POLLOUT, 0};
            poll(&p, 1, 50);
        }
    }
    void Serve()
    {
        std::string line;
        char buffer[1024];
        while (!m_stop) {
            pollfd p{m_master, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            ssize_t n = read(m_master, buffer, sizeof buffer);
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] != '\r') {
                    line += buffer[i];
                    continue;
                }
                Write(line == "AT+CSQ?" ? "\r\n+CSQ: 20,99\r\n\r\nOK\r\n" : "\r\nOK\r\n");
                line.clear();
            }
        }
    }
    int m_master = -1;
    int m_keepSlave = -1;
    std::string m_slavePath;
    std::mutex m_writeLock;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Counts the events; holds the first one until let go.
struct HeldProgram {
    std::mutex lock;
    std::condition_variable changed;
    bool held = true;
    bool entered = false;
    std::atomic<uint64_t> events{0};

    void Event()
    {
        std::unique_lock<std::mutex> guard(lock);
        entered = true;
        changed.notify_all();
        changed.wait(guard, [&] { return !held; });
        ++events;
    }
};

HeldProgram *From(uintptr_t data) { return reinterpret_cast<HeldProgram *>(data); }

} // namespace

int main(int argc, char **argv)
{
    std::vector<size_t> floods;
    for (int i = 1; i < argc; ++i) floods.push_back(std::strtoul(argv[i], nullptr, 10));
    if (floods.empty()) floods = {10000, 100000, 1000000};

    FloodingCard card;
    MODULE_HANDLE h = Module_Create();
    if (Module_Start(h, card.Path().c_str(), 115200) != MODULE_OK) {
        std::fprintf(stderr, "the engine did not start on %s\n", card.Path().c_str());
        return 1;
    }
    int signal = 0;
    Module_QuerySignal(h, &signal); // everything the engine needs is set up
    std::printf("started: VmRSS %ld KiB, VmHWM %ld KiB\n", StatusKiB("VmRSS:"), StatusKiB("VmHWM:"));

    for (size_t lines : floods) {
        HeldProgram program;
        TModuleCallListener call{};
        TModuleSMSListener sms{};
        call.userData = sms.userData = reinterpret_cast<uintptr_t>(&program);
        call.onRing = [](uintptr_t d) { From(d)->Event(); };
        call.onIncoming = [](const char *, uintptr_t d) { From(d)->Event(); };
        call.onEnded = [](int, uintptr_t d) { From(d)->Event(); };
        sms.onNewMessage = [](MODULE_HANDLE, int, uintptr_t d) { From(d)->Event(); };
        Module_ConfigCallListener(h, &call);
        Module_ConfigSMSListener(h, &sms);

        const Clock::time_point start = Clock::now();
        card.Flood(lines);
        // The answer behind the flood: once it is in, the flood was read.
        int result = Module_QuerySignal(h, &signal);
        while (result != MODULE_OK) result = Module_QuerySignal(h, &signal);
        const double readSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        const long hwm = StatusKiB("VmHWM:");
        const long rss = StatusKiB("VmRSS:");
        {
            std::lock_guard<std::mutex> guard(program.lock);
            program.held = false;
            program.changed.notify_all();
        }
        // The events left are delivered; then the listener goes quiet.
        uint64_t seen = 0;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            uint64_t now = program.events.load();
            if (now == seen) break;
            seen = now;
        }
        std::printf("%8zu lines: read in %6.2f s (%8.0f lines/s); VmRSS %ld KiB, VmHWM %ld KiB; "
                    "%llu events delivered after the hold, %llu dropped\n",
                    lines, readSeconds, lines / readSeconds, rss, hwm, static_cast<unsigned long long>(seen),
                    static_cast<unsigned long long>(lines - seen));
        TModuleCallListener quiet{};
        Module_ConfigCallListener(h, &quiet);
        Module_ConfigSMSListener(h, nullptr);
    }
    Module_Destroy(h);
    return 0;
}
