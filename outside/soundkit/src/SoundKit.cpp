// The SoundKit object: checks at creation whether the card's interface-2 port
// and the PC's sound devices can carry a call's audio, owns the one audio
// channel, and keeps the call volume and the microphone mute.
#include "SoundBackend.h"
#include "SoundChannel.h"

#include <algorithm>
#include <cerrno>

namespace soundkit {
namespace {

// Reports one part that Check tested. The error starts at ENODEV, so a part that was never checked
// reads as not ready; SetError stores a positive errno value, and only 0 counts as ready.
class CSoundComponent final : public ISoundComponent {
public:
    explicit CSoundComponent(const char *name) : m_name(name) {}
    void SetError(int error) { m_error = error; }

    bool IsReady() override { return m_error == 0; }
    const char *GetName() override { return m_name; }
    int GetError() override { return m_error; }

private:
    const char *m_name;
    int m_error = ENODEV;
};

class CSoundKit final : public ISoundKit {
public:
    // m_channel is given a reference to m_levels, which is declared before it and so is already
    // built when the channel is constructed.
    CSoundKit(std::string port, uint32_t baud, std::unique_ptr<IAudioBackend> backend, PortOpener opener)
        : m_baud(baud), m_backend(std::move(backend)), m_opener(std::move(opener)), m_channel(std::move(port), m_levels)
    {
    }
    // Closing the channel first stops the pump's threads and frees the port and both streams while
    // m_backend and m_levels still exist.
    ~CSoundKit() { m_channel.Close(); }
    CSoundKit(const CSoundKit &) = delete;
    CSoundKit &operator=(const CSoundKit &) = delete;

    // Each check opens what it checks and closes it again at once.
    void Check()
    {
        {
            platform::SerialDevice device;
            // The opener returns 0 or a positive errno value, which is stored as it is; the device
            // goes out of scope at the closing brace, so the port is free again after the check.
            m_port.SetError(m_opener(m_channel.GetPortName(), m_baud, device));
        }
        std::unique_ptr<IPcm> pcm;
        const int playback = m_backend->OpenPcm(PcmStream::Playback, pcm);
        // OpenPcm returns a negative error, negated here to the positive errno value that GetError
        // reports.
        m_playback.SetError(-playback);
        // Without a playback device the format cannot be asked: same answer.
        m_codec.SetError(playback < 0 ? -playback : -pcm->SetVoiceFormat());
        // The playback stream is released before the capture stream is opened, so the two are
        // never open together during the check.
        pcm.reset();
        m_capture.SetError(-m_backend->OpenPcm(PcmStream::Capture, pcm));
    }

    ISoundComponent *GetPort() override { return &m_port; }
    ISoundComponent *GetCodec() override { return &m_codec; }
    ISoundComponent *GetPlayback() override { return &m_playback; }
    ISoundComponent *GetCapture() override { return &m_capture; }

    ISoundChannel *OpenChannel(void *window) override
    {
        // The four results from creation are not checked again here, so a device that appears
        // later still gets null until a new kit is made.
        if (!m_port.IsReady() || !m_codec.IsReady() || !m_playback.IsReady() || !m_capture.IsReady()) return nullptr;
        // Open returns 0 for a channel that is already open, so a second call returns the same
        // channel.
        return m_channel.Open(m_opener, m_baud, *m_backend, window) == 0 ? &m_channel : nullptr;
    }

    void GetVolumeRange(int *first, int *second) override
    {
        if (first) *first = kSoundKitVolumeMin;
        if (second) *second = kSoundKitVolumeMax;
    }

    bool SetVolume(int volume) override
    {
        // The clamped volume maps linearly to 0.0 to 1.0; a volume halfway between min and max
        // gives a level of 0.5.
        volume = std::clamp(volume, kSoundKitVolumeMin, kSoundKitVolumeMax);
        const double level =
            static_cast<double>(volume - kSoundKitVolumeMin) / (kSoundKitVolumeMax - kSoundKitVolumeMin);
        const int err = m_backend->SetMixerVolume(level);
        // Any error other than -ENOENT leaves the volume and scaleSamples unchanged and reports
        // failure.
        if (err != 0 && err != -ENOENT) return false;
        // When the mixer accepted the level, scaleSamples becomes false and Play writes samples
        // unscaled.
        m_levels.scaleSamples = err == -ENOENT;
        m_levels.volume = volume;
        return true;
    }

    bool SetMute(int on) override
    {
        // Any nonzero value mutes.
        m_levels.muted = on != 0;
        return true;
    }

    int GetVolume() override { return m_levels.volume; }
    bool IsMuted() override { return m_levels.muted; }

private:
    const uint32_t m_baud;
    const std::unique_ptr<IAudioBackend> m_backend;
    const PortOpener m_opener;
    SoundLevels m_levels;
    CSoundComponent m_port{"port"};
    CSoundComponent m_codec{"codec"};
    CSoundComponent m_playback{"playback"};
    CSoundComponent m_capture{"capture"};
    CSoundChannel m_channel; // after m_levels, which it reads
};

} // namespace

int OpenSerialPort(const std::string &port, uint32_t baud, platform::SerialDevice &device)
{
    int err = device.Open(port);
    if (err != 0) return err;
    platform::SerialSettings settings; // raw 8N1, no flow control
    settings.baud = baud;
    err = device.SetSettings(settings);
    // The device is closed on a settings failure, so an error never leaves the port held.
    if (err != 0) device.Close();
    return err;
}

ISoundKit *CreateSoundKitWith(const char *port, int baud, std::unique_ptr<IAudioBackend> backend, PortOpener opener)
{
    // Returns null on an early return, and the backend passed by value is released with it.
    if (!port || !*port || baud <= 0 || !backend || !opener) return nullptr;
    try {
        auto kit =
            std::make_unique<CSoundKit>(port, static_cast<uint32_t>(baud), std::move(backend), std::move(opener));
        // Check runs once, and its results stay fixed for the kit's life.
        kit->Check();
        return kit.release();
    } catch (...) {
        return nullptr;
    }
}

void DestroySoundKit(ISoundKit *kit)
{
    // Only objects made by CreateSoundKitWith may be passed; deleting null does nothing.
    delete static_cast<CSoundKit *>(kit);
}

} // namespace soundkit
