// Test helpers for SoundKit: a pseudo-terminal standing for the card's
// interface-2 port, and fake sound devices that record what the kit did.
#pragma once

#include "SoundBackend.h"
#include "SoundKit.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include "platform_testing/Pty.h"

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace soundtest {

using platform_testing::Pty;

// True when nobody holds the port (an exclusive open succeeds).
inline bool PortIsFree(const std::string &port)
{
    platform::SerialDevice device;
    return device.Open(port) == 0;
}

// What the fake devices answer and what they saw. Errors are negative.
// The streams may be used from the channel's pump threads: they take the
// lock, and a test that reads what they saw while a call runs takes it too
// (Locked) or waits for a condition (WaitFor).
struct FakeDevices {
    std::mutex lock;
    std::condition_variable changed;
    int restarts = 0;
    // Waits (at most ten seconds) until done() holds under the lock.
    template <typename Done> bool WaitFor(Done done)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), done);
    }

    int playbackError = 0;
    int captureError = 0;
    int formatError = 0;
    int mixerResult = 0;
    int writeRoom = INT_MAX; // samples the playback device still has room for
    int openStreams = 0;
    std::vector<double> mixerLevels;
    std::vector<int16_t> played;
    std::vector<int16_t> captureSource; // handed out by reads, then removed
};

class FakePcm final : public soundkit::IPcm {
public:
    explicit FakePcm(FakeDevices &devices) : m_devices(devices) { ++m_devices.openStreams; }
    ~FakePcm() override { --m_devices.openStreams; }
    int SetVoiceFormat() override { return m_devices.formatError; }
    int Write(const int16_t *samples, int count) override
    {
        std::lock_guard<std::mutex> guard(m_devices.lock);
        m_devices.changed.notify_all();
        const int n = std::min(count, m_devices.writeRoom);
        if (m_devices.writeRoom != INT_MAX) m_devices.writeRoom -= n;
        m_devices.played.insert(m_devices.played.end(), samples, samples + n);
        return n;
    }
    int Read(int16_t *samples, int count) override
    {
        std::lock_guard<std::mutex> guard(m_devices.lock);
        m_devices.changed.notify_all();
        auto &source = m_devices.captureSource;
        const int n = std::min<int>(count, static_cast<int>(source.size()));
        std::copy_n(source.begin(), n, samples);
        source.erase(source.begin(), source.begin() + n);
        return n;
    }
    int Restart() override
    {
        std::lock_guard<std::mutex> guard(m_devices.lock);
        ++m_devices.restarts;
        return 0;
    }

private:
    FakeDevices &m_devices;
};

class FakeBackend final : public soundkit::IAudioBackend {
public:
    explicit FakeBackend(FakeDevices &devices) : m_devices(devices) {}
    int OpenPcm(soundkit::PcmStream stream, std::unique_ptr<soundkit::IPcm> &pcm) override
    {
        const int err = stream == soundkit::PcmStream::Playback ? m_devices.playbackError : m_devices.captureError;
        if (err == 0) pcm = std::make_unique<FakePcm>(m_devices);
        return err;
    }
    int SetMixerVolume(double level) override
    {
        if (m_devices.mixerResult == 0) m_devices.mixerLevels.push_back(level);
        return m_devices.mixerResult;
    }

private:
    FakeDevices &m_devices;
};

// The card's side of the port, sample by sample (16-bit little-endian).
inline std::string EncodeSamples(const std::vector<int16_t> &samples)
{
    std::string bytes;
    for (int16_t s : samples) {
        bytes += static_cast<char>(static_cast<uint16_t>(s) & 0xFF);
        bytes += static_cast<char>(static_cast<uint16_t>(s) >> 8);
    }
    return bytes;
}
inline std::vector<int16_t> DecodeSamples(const std::string &bytes)
{
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                          (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return samples;
}
// Writes the samples on the card's side in pieces of `piece` bytes (odd
// pieces split samples between reads); false when the port refused.
inline bool CardSends(int master, const std::vector<int16_t> &samples, size_t piece = 0)
{
    const std::string bytes = EncodeSamples(samples);
    if (piece == 0) piece = bytes.size();
    for (size_t at = 0; at < bytes.size(); at += piece) {
        const size_t n = std::min(piece, bytes.size() - at);
        if (write(master, bytes.data() + at, n) != static_cast<ssize_t>(n)) return false;
    }
    return true;
}
// What the card receives: count samples, or fewer when they have not all
// come within ten seconds.
inline std::vector<int16_t> CardReceives(int master, size_t count)
{
    std::string bytes;
    while (bytes.size() < 2 * count) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 10000) <= 0) break;
        char buffer[4096];
        const ssize_t n = read(master, buffer, std::min(sizeof buffer, 2 * count - bytes.size()));
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return DecodeSamples(bytes);
}
// A card's side of a call: 20 ms frames sent, each answered before the
// next goes out (as a card paces its frames); what it heard.
inline std::vector<int16_t> CardExchange(int master, const std::vector<int16_t> &samples)
{
    constexpr size_t kFrame = kSoundKitSampleRate / 50;
    std::vector<int16_t> heard;
    for (size_t at = 0; at < samples.size(); at += kFrame) {
        const size_t n = std::min(kFrame, samples.size() - at);
        if (!CardSends(master, std::vector<int16_t>(samples.begin() + at, samples.begin() + at + n), 7)) break;
        const std::vector<int16_t> part = CardReceives(master, n);
        heard.insert(heard.end(), part.begin(), part.end());
        if (part.size() < n) break;
    }
    return heard;
}

// An ALSA configuration (for ALSA_CONFIG_PATH) whose default device plays
// into a raw file and captures from another, on the "null" device, so that
// no sound card is needed.
inline std::string FileDeviceConfig(const std::string &played, const std::string &captured)
{
    return "pcm.!default {\n"
           "    type asym\n"
           "    playback.pcm { type file slave.pcm { type null } file \"" + played + "\" format \"raw\" }\n"
           "    capture.pcm { type file slave.pcm { type null } file \"/dev/null\" infile \"" + captured +
           "\" format \"raw\" }\n"
           "}\n";
}

struct KitDeleter {
    void operator()(ISoundKit *kit) const { ReleaseSoundKit(kit); }
};
using KitPtr = std::unique_ptr<ISoundKit, KitDeleter>;

} // namespace soundtest
