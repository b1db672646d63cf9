// Test helpers for SoundKit: a pseudo-terminal standing for the card's
// interface-2 port, and fake sound devices that record what the kit did.
#pragma once

#include "SoundBackend.h"
#include "SoundKit.h"

#include <algorithm>
#include <climits>
#include "platform_testing/Pty.h"

#include <cstdlib>
#include <fcntl.h>
#include <memory>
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
struct FakeDevices {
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
        const int n = std::min(count, m_devices.writeRoom);
        if (m_devices.writeRoom != INT_MAX) m_devices.writeRoom -= n;
        m_devices.played.insert(m_devices.played.end(), samples, samples + n);
        return n;
    }
    int Read(int16_t *samples, int count) override
    {
        auto &source = m_devices.captureSource;
        const int n = std::min<int>(count, static_cast<int>(source.size()));
        std::copy_n(source.begin(), n, samples);
        source.erase(source.begin(), source.begin() + n);
        return n;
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

struct KitDeleter {
    void operator()(ISoundKit *kit) const { ReleaseSoundKit(kit); }
};
using KitPtr = std::unique_ptr<ISoundKit, KitDeleter>;

} // namespace soundtest
