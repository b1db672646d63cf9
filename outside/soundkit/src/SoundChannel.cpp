// The audio channel: the card's interface-2 port held exclusively plus one
// playback and one capture stream, with the volume applied to played samples
// when the sound card has no volume control and the microphone mute applied
// to recorded ones; while it carries a call, its pump moves the sound.
#include "SoundChannel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <termios.h>

namespace soundkit {
namespace {

// Samples scaled per step on the stack when the volume is applied here.
constexpr int kScaleChunk = 256;

int OpenVoiceStream(IAudioBackend &backend, PcmStream stream, std::unique_ptr<IPcm> &pcm)
{
    int err = backend.OpenPcm(stream, pcm);
    if (err == 0) err = pcm->SetVoiceFormat();
    if (err != 0) pcm.reset();
    return -err;
}

} // namespace

int CSoundChannel::Open(const PortOpener &opener, uint32_t baud, IAudioBackend &backend, void *window)
{
    platform::CSLock lock(m_lock);
    if (m_device.IsOpen()) return 0;
    int err = opener(m_port, baud, m_device);
    if (err == 0) err = OpenVoiceStream(backend, PcmStream::Playback, m_playback);
    if (err == 0) err = OpenVoiceStream(backend, PcmStream::Capture, m_capture);
    if (err != 0) {
        m_playback.reset();
        m_capture.reset();
        m_device.Close();
        return err;
    }
    m_window = window;
    return 0;
}

bool CSoundChannel::IsOpen()
{
    platform::CSLock lock(m_lock);
    return m_device.IsOpen();
}

int CSoundChannel::Play(const int16_t *samples, int count)
{
    platform::CSLock lock(m_lock);
    if (!m_playback) return -EBADF;
    if (!samples || count <= 0) return count == 0 ? 0 : -EINVAL;
    const int volume = m_levels.volume.load();
    if (!m_levels.scaleSamples.load() || volume == kSoundKitVolumeMax) return m_playback->Write(samples, count);

    int done = 0;
    int16_t scaled[kScaleChunk];
    while (done < count) {
        const int n = std::min(kScaleChunk, count - done);
        for (int i = 0; i < n; ++i)
            scaled[i] = static_cast<int16_t>(static_cast<int32_t>(samples[done + i]) * volume / kSoundKitVolumeMax);
        const int written = m_playback->Write(scaled, n);
        if (written < 0) return done > 0 ? done : written;
        done += written;
        if (written < n) break;
    }
    return done;
}

int CSoundChannel::Record(int16_t *samples, int count)
{
    platform::CSLock lock(m_lock);
    if (!m_capture) return -EBADF;
    if (!samples || count <= 0) return count == 0 ? 0 : -EINVAL;
    // The stream is read even while muted so that it does not overrun and
    // the microphone comes back without a burst of stale audio.
    const int n = m_capture->Read(samples, count);
    if (n > 0 && m_levels.muted.load()) std::memset(samples, 0, static_cast<size_t>(n) * sizeof *samples);
    return n;
}

bool CSoundChannel::Start()
{
    platform::CSLock run(m_runLock);
    int fd;
    {
        platform::CSLock lock(m_lock);
        if (!m_device.IsOpen()) return false;
        if (m_pump.Running()) return true;
        // Whatever the card wrote while nobody carried a call (its lines for
        // the other ports) is not sound, and old samples are late now.
        tcflush(m_device.Fd(), TCIFLUSH);
        m_playback->Restart();
        m_capture->Restart();
        fd = m_device.Fd();
    }
    return m_pump.Start(fd);
}

void CSoundChannel::Stop()
{
    platform::CSLock run(m_runLock);
    if (!m_pump.Running()) return;
    m_pump.Stop();
    platform::CSLock lock(m_lock);
    if (m_playback) m_playback->Restart();
}

void CSoundChannel::Close()
{
    platform::CSLock run(m_runLock);
    m_pump.Stop();
    platform::CSLock lock(m_lock);
    m_playback.reset();
    m_capture.reset();
    m_device.Close();
    m_window = nullptr;
}

} // namespace soundkit
