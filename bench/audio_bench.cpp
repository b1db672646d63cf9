// Measures the PC audio path of a call: what SoundKit adds between the card's
// interface-2 port and the ALSA devices, against the raw port, in one run.
//
// A pseudo-terminal stands for the port; its master side is the card, which
// writes a 20 ms frame (160 samples) every 20 ms of real time, the first two
// samples of each a marker and the frame's number, and reads what comes
// back. Two peers answer on the slave side, one after the other:
//   raw:      a thread that writes back every byte it reads (the port's own
//             round trip, the least any audio path could take);
//   SoundKit: the channel of a SoundKit object on the same port and on the
//             ALSA library's default device, here the "file" plugin over
//             "null" from a temporary configuration (no sound card needed).
//             Its streams are wrapped to note when a frame's marker enters
//             snd_pcm_writei (card to PC) and to put a marker and number
//             into the samples snd_pcm_readi returns (PC to card).
// Figures per direction: card to PC = from the card's write to the marker
// entering ALSA; PC to card = from the samples leaving ALSA to their arrival
// at the card; reply = from the card's write of a frame to the arrival of the
// frame sent in answer (raw: the echo). CPU: the process's CPU time over the
// phase minus the card thread's own, as a share of one core.
// Not measured here: the time a sample spends in the devices' buffers (the
// stream's 20-40 ms playback queue, and up to one card frame, 20 ms, that a
// microphone sample waits for the card's next frame).
// Usage: audio_bench [seconds per phase=10]
#include "SoundBackend.h"
#include "SoundChannel.h"
#include "SoundKit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrame = 160;
constexpr int16_t kDownMarker = 0x7ABC;
constexpr int16_t kUpMarker = 0x7ABD;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Times noted by the wrapped streams and by the card, by frame number.
struct Marks {
    std::mutex lock;
    std::map<int, Clock::time_point> enteredAlsa; // card to PC
    std::map<int, Clock::time_point> leftAlsa;    // PC to card
};

// Finds "marker, number" pairs in a stream of samples that may be cut anywhere.
class MarkerScanner {
public:
    explicit MarkerScanner(int16_t marker) : m_marker(marker) {}
    template <typename Found> void Scan(const int16_t *samples, int count, Found found)
    {
        for (int i = 0; i < count; ++i) {
            if (m_afterMarker) found(static_cast<int>(static_cast<uint16_t>(samples[i])));
            m_afterMarker = samples[i] == m_marker;
        }
    }

private:
    int16_t m_marker;
    bool m_afterMarker = false;
};

class TimedPcm final : public soundkit::IPcm {
public:
    TimedPcm(std::unique_ptr<soundkit::IPcm> pcm, Marks &marks) : m_pcm(std::move(pcm)), m_marks(marks) {}
    int SetVoiceFormat() override { return m_pcm->SetVoiceFormat(); }
    int Restart() override { return m_pcm->Restart(); }
    int Write(const int16_t *samples, int count) override
    {
        const Clock::time_point now = Clock::now();
        m_down.Scan(samples, count, [&](int frame) {
            std::lock_guard<std::mutex> guard(m_marks.lock);
            m_marks.enteredAlsa.emplace(frame, now);
        });
        return m_pcm->Write(samples, count);
    }
    int Read(int16_t *samples, int count) override
    {
        const int n = m_pcm->Read(samples, count);
        // Each block the microphone hands over carries a marker and a number.
        if (n >= 2) {
            const int id = m_nextId++ & 0x7FFF;
            samples[0] = kUpMarker;
            samples[1] = static_cast<int16_t>(id);
            std::lock_guard<std::mutex> guard(m_marks.lock);
            m_marks.leftAlsa.emplace(id, Clock::now());
        }
        return n;
    }

private:
    std::unique_ptr<soundkit::IPcm> m_pcm;
    Marks &m_marks;
    MarkerScanner m_down{kDownMarker};
    int m_nextId = 0;
};

class TimedBackend final : public soundkit::IAudioBackend {
public:
    explicit TimedBackend(Marks &marks) : m_alsa(soundkit::CreateAlsaBackend("default")), m_marks(marks) {}
    int OpenPcm(soundkit::PcmStream stream, std::unique_ptr<soundkit::IPcm> &pcm) override
    {
        std::unique_ptr<soundkit::IPcm> real;
        const int err = m_alsa->OpenPcm(stream, real);
        if (err == 0) pcm = std::make_unique<TimedPcm>(std::move(real), m_marks);
        return err;
    }
    int SetMixerVolume(double level) override { return m_alsa->SetMixerVolume(level); }

private:
    std::unique_ptr<soundkit::IAudioBackend> m_alsa;
    Marks &m_marks;
};

struct CardRun {
    std::map<int, Clock::time_point> written;               // frame number -> when the card wrote it
    std::vector<std::pair<int, Clock::time_point>> echoes;  // card frame numbers coming back (raw)
    std::vector<std::pair<int, Clock::time_point>> answers; // PC block numbers arriving (SoundKit)
    std::vector<Clock::time_point> replyFirstBytes;         // when a reply's bytes started to arrive
    double cpuSeconds = 0;                                  // the card thread's own
    size_t bytesBack = 0;
};

// The card: a frame every 20 ms for the given time, reading all the while.
CardRun RunCard(int master, double seconds)
{
    CardRun run;
    const double cpuStart = ThreadCpuSeconds();
    MarkerScanner echoScan(kDownMarker), answerScan(kUpMarker);
    std::vector<int16_t> frame(kFrame, 0);
    const int frames = static_cast<int>(seconds * 50);
    const Clock::time_point start = Clock::now();
    int next = 0;
    uint8_t carry = 0;
    bool hasCarry = false;
    for (;;) {
        const Clock::time_point due = start + std::chrono::milliseconds(20) * next;
        const Clock::time_point now = Clock::now();
        if (next < frames && now >= due) {
            frame[0] = kDownMarker;
            frame[1] = static_cast<int16_t>(next);
            for (int i = 2; i < kFrame; ++i)
                frame[i] = static_cast<int16_t>(((i * 37 + next) % 2000) - 1000); // never a marker
            run.written[next] = Clock::now();
            std::string bytes;
            for (int16_t s : frame) {
                bytes += static_cast<char>(static_cast<uint16_t>(s) & 0xFF);
                bytes += static_cast<char>(static_cast<uint16_t>(s) >> 8);
            }
            if (write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) break;
            ++next;
            continue;
        }
        if (next >= frames && now >= due + std::chrono::milliseconds(200)) break; // the last replies
        pollfd fd{master, POLLIN, 0};
        const int wait = static_cast<int>(
            std::max<int64_t>(1, std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()));
        if (poll(&fd, 1, next < frames ? wait : 200) <= 0) continue;
        uint8_t buffer[4096];
        const ssize_t n = read(master, buffer + 1, sizeof buffer - 1);
        if (n <= 0) break;
        const Clock::time_point arrived = Clock::now();
        run.replyFirstBytes.push_back(arrived);
        run.bytesBack += static_cast<size_t>(n);
        uint8_t *begin = buffer + 1;
        size_t length = static_cast<size_t>(n);
        if (hasCarry) {
            *--begin = carry;
            ++length;
        }
        std::vector<int16_t> samples(length / 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(begin[2 * i] | (begin[2 * i + 1] << 8));
        hasCarry = length % 2 != 0;
        if (hasCarry) carry = begin[length - 1];
        echoScan.Scan(samples.data(), static_cast<int>(samples.size()),
                      [&](int id) { run.echoes.emplace_back(id, arrived); });
        answerScan.Scan(samples.data(), static_cast<int>(samples.size()),
                        [&](int id) { run.answers.emplace_back(id, arrived); });
    }
    run.cpuSeconds = ThreadCpuSeconds() - cpuStart;
    return run;
}

struct Figures {
    size_t count = 0;
    double median = 0, p99 = 0, max = 0;
};

Figures Summarise(std::vector<double> ms)
{
    Figures f;
    if (ms.empty()) return f;
    std::sort(ms.begin(), ms.end());
    f.count = ms.size();
    f.median = ms[ms.size() / 2];
    f.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    f.max = ms.back();
    return f;
}

void Print(const char *what, const Figures &f)
{
    std::printf("  %-34s %6zu frames  median %7.3f ms  p99 %7.3f ms  max %7.3f ms\n", what, f.count, f.median, f.p99,
                f.max);
}

struct Pty {
    int master = -1;
    std::string slave;
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        grantpt(master);
        unlockpt(master);
        slave = ptsname(master);
    }
    ~Pty() { close(master); }
};

} // namespace

int main(int argc, char **argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: audio_bench [seconds per phase]\n");
        return 2;
    }

    // The ALSA devices: playback into a file, capture from a file of silence.
    std::string pattern = (std::filesystem::temp_directory_path() / "audiobenchXXXXXX").string();
    const std::string dir = mkdtemp(pattern.data());
    {
        std::ofstream(dir + "/microphone.raw", std::ios::binary)
            << std::string(static_cast<size_t>(2 * 8000 * (seconds + 5)), '\0');
        std::ofstream(dir + "/asound.conf")
            << "pcm.!default {\n  type asym\n"
               "  playback.pcm { type file slave.pcm { type null } file \""
            << dir
            << "/played.raw\" format \"raw\" }\n"
               "  capture.pcm { type file slave.pcm { type null } file \"/dev/null\" infile \""
            << dir << "/microphone.raw\" format \"raw\" }\n}\n";
    }
    setenv("ALSA_CONFIG_PATH", (dir + "/asound.conf").c_str(), 1);

    std::printf("audio_bench: %.0f s per phase, a 20 ms frame (160 samples, 8000 Hz 16-bit mono) every 20 ms\n",
                seconds);

    // Phase 1: the raw port, echoed.
    CardRun raw;
    double rawCpu = 0;
    {
        Pty pty;
        platform::SerialDevice port;
        if (soundkit::OpenSerialPort(pty.slave, 115200, port) != 0) {
            std::fprintf(stderr, "cannot open %s\n", pty.slave.c_str());
            return 1;
        }
        std::atomic<bool> stop{false};
        std::thread echo([&] {
            uint8_t buffer[4096];
            while (!stop) {
                pollfd fd{port.Fd(), POLLIN, 0};
                if (poll(&fd, 1, 50) <= 0) continue;
                const ssize_t n = read(port.Fd(), buffer, sizeof buffer);
                if (n > 0 && write(port.Fd(), buffer, static_cast<size_t>(n)) != n) break;
            }
        });
        const double cpu0 = CpuSeconds(RUSAGE_SELF);
        raw = RunCard(pty.master, seconds);
        rawCpu = CpuSeconds(RUSAGE_SELF) - cpu0 - raw.cpuSeconds;
        stop = true;
        echo.join();
    }

    // Phase 2: the same card against SoundKit's channel.
    Marks marks;
    CardRun kit;
    double kitCpu = 0;
    soundkit::PumpCounts counts;
    {
        Pty pty;
        ISoundKit *sound = soundkit::CreateSoundKitWith(
            pty.slave.c_str(), 115200, std::make_unique<TimedBackend>(marks), soundkit::OpenSerialPort);
        ISoundChannel *channel = sound ? sound->OpenChannel(nullptr) : nullptr;
        if (!channel || !channel->Start()) {
            std::fprintf(stderr, "SoundKit is not ready on the file devices\n");
            soundkit::DestroySoundKit(sound);
            return 1;
        }
        const double cpu0 = CpuSeconds(RUSAGE_SELF);
        kit = RunCard(pty.master, seconds);
        kitCpu = CpuSeconds(RUSAGE_SELF) - cpu0 - kit.cpuSeconds;
        channel->Stop();
        counts = static_cast<soundkit::CSoundChannel *>(channel)->Counts();
        soundkit::DestroySoundKit(sound);
    }
    std::filesystem::remove_all(dir);

    std::vector<double> rawReply, down, up, reply;
    for (const auto &[id, at] : raw.echoes)
        if (raw.written.count(id)) rawReply.push_back(Ms(at - raw.written[id]));
    {
        std::lock_guard<std::mutex> guard(marks.lock);
        for (const auto &[id, at] : marks.enteredAlsa)
            if (kit.written.count(id)) down.push_back(Ms(at - kit.written[id]));
        for (const auto &[id, at] : kit.answers)
            if (marks.leftAlsa.count(id)) up.push_back(Ms(at - marks.leftAlsa[id]));
    }
    // A microphone block answers the last frame that entered ALSA before it
    // was read.
    {
        std::lock_guard<std::mutex> guard(marks.lock);
        for (const auto &[id, at] : kit.answers) {
            auto read = marks.leftAlsa.find(id);
            if (read == marks.leftAlsa.end()) continue;
            int answered = -1;
            for (const auto &[frame, entered] : marks.enteredAlsa)
                if (entered <= read->second) answered = frame;
            if (answered >= 0 && kit.written.count(answered)) reply.push_back(Ms(at - kit.written[answered]));
        }
    }

    const double frames = seconds * 50;
    std::printf("raw port (echo thread):\n");
    Print("reply (card -> port -> card)", Summarise(rawReply));
    std::printf("  CPU of the echo thread: %.3f %% of a core\n", 100 * rawCpu / seconds);
    std::printf("SoundKit (pump threads, ALSA file plugin over null):\n");
    Print("card -> ALSA (snd_pcm_writei)", Summarise(down));
    Print("ALSA (snd_pcm_readi) -> card", Summarise(up));
    Print("reply (card -> pump -> card)", Summarise(reply));
    std::printf("  CPU of the channel's threads: %.3f %% of a core\n", 100 * kitCpu / seconds);
    std::printf("  samples: from card %llu, played %llu, dropped to PC %llu, to card %llu (silence %llu), dropped to "
                "card %llu; frames sent %.0f\n",
                static_cast<unsigned long long>(counts.fromCard), static_cast<unsigned long long>(counts.played),
                static_cast<unsigned long long>(counts.droppedToPc), static_cast<unsigned long long>(counts.toCard),
                static_cast<unsigned long long>(counts.silence), static_cast<unsigned long long>(counts.droppedToCard),
                frames);
    const Figures rawF = Summarise(rawReply), downF = Summarise(down), upF = Summarise(up);
    std::printf("added against the raw port's one-way time (half its reply): card -> ALSA %.3f ms (p99 %.3f), "
                "ALSA -> card %.3f ms (p99 %.3f)\n",
                downF.median - rawF.median / 2, downF.p99 - rawF.median / 2, upF.median - rawF.median / 2,
                upF.p99 - rawF.median / 2);
    return 0;
}
