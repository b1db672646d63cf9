// The audio channel of a SoundKit object and the volume and mute it shares
// with its owner.
#pragma once

#include "AudioPump.h"
#include "SoundBackend.h"
#include "SoundKit.h"

#include "platform/Sync.h"

#include <atomic>

namespace soundkit {

// Set by the kit on the window thread, read by the channel on the audio thread.
struct SoundLevels {
    std::atomic<int> volume{kSoundKitVolumeMax};
    // True while no playback volume control took the volume, so that the
    // channel scales the samples itself.
    std::atomic<bool> scaleSamples{true};
    std::atomic<bool> muted{false};
};

class CSoundChannel final : public ISoundChannel {
public:
    CSoundChannel(std::string port, const SoundLevels &levels) : m_port(std::move(port)), m_levels(levels) {}
    ~CSoundChannel() { Close(); }
    CSoundChannel(const CSoundChannel &) = delete;
    CSoundChannel &operator=(const CSoundChannel &) = delete;

    // Opens the port, then both streams in the voice format: 0, or an errno
    // value with nothing left open.
    int Open(const PortOpener &opener, uint32_t baud, IAudioBackend &backend, void *window);

    bool IsOpen() override;
    const char *GetPortName() override { return m_port.c_str(); }
    int GetSampleRate() override { return kSoundKitSampleRate; }
    int Play(const int16_t *samples, int count) override;
    int Record(int16_t *samples, int count) override;
    void Close() override;
    bool Start() override;
    void Stop() override;

    // What the pump moved since it last started.
    PumpCounts Counts() const { return m_pump.Counts(); }

private:
    const std::string m_port;
    const SoundLevels &m_levels;
    // Held while the pump starts or stops, never by the pump's threads; the
    // pump's threads take m_lock in Play and Record, so the pump is never
    // waited for under m_lock.
    platform::CriticalSection m_runLock;
    CAudioPump m_pump{*this};
    platform::CriticalSection m_lock; // guards everything below
    platform::SerialDevice m_device;
    std::unique_ptr<IPcm> m_playback;
    std::unique_ptr<IPcm> m_capture;
    void *m_window = nullptr;
};

} // namespace soundkit
