// The ALSA side of SoundKit: non-blocking streams of the card's voice format
// on a named PCM device, and the playback volume control of the sound card
// behind that device.
#include "SoundBackend.h"
#include "SoundKit.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace soundkit {
namespace {

// The streams' buffers: periods of 10 ms in a buffer of 40 ms, enough to
// ride over scheduling delays of the audio threads while bounding what a
// stream can add to the call's delay. Playback starts once 20 ms wait.
constexpr snd_pcm_uframes_t kPeriodFrames = kSoundKitSampleRate / 100;
constexpr snd_pcm_uframes_t kBufferFrames = 4 * kPeriodFrames;
constexpr snd_pcm_uframes_t kPlaybackStartFrames = 2 * kPeriodFrames;

// Controls tried for the playback volume, most general first; a device that
// has none of them gets its first playback volume control.
constexpr const char *kVolumeControls[] = {"Master", "PCM", "Speaker", "Headphone"};

// Checking a machine without sound makes ALSA print its configuration errors
// on stderr; an absent device is an answer here, not something to report.
class QuietAlsa {
public:
    QuietAlsa() : m_saved(snd_lib_error) { snd_lib_error_set_handler(&Ignore); }
    ~QuietAlsa() { snd_lib_error_set_handler(m_saved); }
    QuietAlsa(const QuietAlsa &) = delete;
    QuietAlsa &operator=(const QuietAlsa &) = delete;

private:
    static void Ignore(const char *, int, const char *, int, const char *, ...) {}
    snd_lib_error_handler_t m_saved;
};

class AlsaPcm final : public IPcm {
public:
    explicit AlsaPcm(snd_pcm_t *pcm) : m_pcm(pcm) {}
    ~AlsaPcm() override { snd_pcm_close(m_pcm); }
    AlsaPcm(const AlsaPcm &) = delete;
    AlsaPcm &operator=(const AlsaPcm &) = delete;

    int SetVoiceFormat() override
    {
        QuietAlsa quiet;
        snd_pcm_hw_params_t *hw;
        snd_pcm_hw_params_alloca(&hw);
        unsigned rate = kSoundKitSampleRate;
        snd_pcm_uframes_t period = kPeriodFrames, buffer = kBufferFrames;
        int err = snd_pcm_hw_params_any(m_pcm, hw);
        if (err >= 0) err = snd_pcm_hw_params_set_rate_resample(m_pcm, hw, 1);
        if (err >= 0) err = snd_pcm_hw_params_set_access(m_pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
        if (err >= 0) err = snd_pcm_hw_params_set_format(m_pcm, hw, SND_PCM_FORMAT_S16_LE);
        if (err >= 0) err = snd_pcm_hw_params_set_channels(m_pcm, hw, 1);
        if (err >= 0) err = snd_pcm_hw_params_set_rate(m_pcm, hw, rate, 0);
        if (err >= 0) err = snd_pcm_hw_params_set_period_size_near(m_pcm, hw, &period, nullptr);
        if (err >= 0) err = snd_pcm_hw_params_set_buffer_size_near(m_pcm, hw, &buffer);
        if (err >= 0) err = snd_pcm_hw_params(m_pcm, hw);
        if (err < 0) return err;

        snd_pcm_sw_params_t *sw;
        snd_pcm_sw_params_alloca(&sw);
        const bool playback = snd_pcm_stream(m_pcm) == SND_PCM_STREAM_PLAYBACK;
        err = snd_pcm_sw_params_current(m_pcm, sw);
        if (err >= 0) err = snd_pcm_sw_params_set_avail_min(m_pcm, sw, period);
        if (err >= 0)
            err = snd_pcm_sw_params_set_start_threshold(m_pcm, sw,
                                                        playback ? std::min(kPlaybackStartFrames, buffer) : 1);
        if (err >= 0) err = snd_pcm_sw_params(m_pcm, sw);
        return err < 0 ? err : 0;
    }

    int Restart() override
    {
        snd_pcm_drop(m_pcm);
        int err = snd_pcm_prepare(m_pcm);
        if (err == 0 && snd_pcm_stream(m_pcm) == SND_PCM_STREAM_CAPTURE) err = snd_pcm_start(m_pcm);
        return err;
    }

    int Write(const int16_t *samples, int count) override
    {
        return Transfer([&] { return snd_pcm_writei(m_pcm, samples, static_cast<snd_pcm_uframes_t>(count)); });
    }

    int Read(int16_t *samples, int count) override
    {
        return Transfer([&] { return snd_pcm_readi(m_pcm, samples, static_cast<snd_pcm_uframes_t>(count)); });
    }

private:
    // An under- or overrun is recovered once and the transfer retried; a
    // device that is not ready moves nothing.
    template <typename Op> int Transfer(Op op)
    {
        snd_pcm_sframes_t n = op();
        if (n == -EPIPE || n == -ESTRPIPE || n == -EINTR) {
            int err = snd_pcm_recover(m_pcm, static_cast<int>(n), 1);
            if (err < 0) return err;
            n = op();
        }
        if (n == -EAGAIN) return 0;
        return static_cast<int>(n);
    }

    snd_pcm_t *m_pcm;
};

struct MixerCloser {
    void operator()(snd_mixer_t *mixer) const { snd_mixer_close(mixer); }
};

snd_mixer_elem_t *FindVolumeControl(snd_mixer_t *mixer)
{
    for (const char *name : kVolumeControls) {
        snd_mixer_selem_id_t *id;
        snd_mixer_selem_id_alloca(&id);
        snd_mixer_selem_id_set_name(id, name);
        snd_mixer_elem_t *elem = snd_mixer_find_selem(mixer, id);
        if (elem && snd_mixer_selem_is_active(elem) && snd_mixer_selem_has_playback_volume(elem)) return elem;
    }
    for (snd_mixer_elem_t *elem = snd_mixer_first_elem(mixer); elem; elem = snd_mixer_elem_next(elem))
        if (snd_mixer_selem_is_active(elem) && snd_mixer_selem_has_playback_volume(elem)) return elem;
    return nullptr;
}

class AlsaBackend final : public IAudioBackend {
public:
    explicit AlsaBackend(std::string device) : m_device(std::move(device)) {}

    int OpenPcm(PcmStream stream, std::unique_ptr<IPcm> &pcm) override
    {
        QuietAlsa quiet;
        snd_pcm_t *handle = nullptr;
        const snd_pcm_stream_t direction =
            stream == PcmStream::Playback ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE;
        int err = snd_pcm_open(&handle, m_device.c_str(), direction, SND_PCM_NONBLOCK);
        if (err < 0) return err;
        pcm = std::make_unique<AlsaPcm>(handle);
        return 0;
    }

    int SetMixerVolume(double level) override
    {
        QuietAlsa quiet;
        snd_mixer_t *raw = nullptr;
        if (snd_mixer_open(&raw, 0) < 0) return -ENOENT;
        std::unique_ptr<snd_mixer_t, MixerCloser> mixer(raw);
        // A device whose controls cannot be reached has no volume control
        // for us: the channel then scales the samples itself.
        if (snd_mixer_attach(raw, m_device.c_str()) < 0 || snd_mixer_selem_register(raw, nullptr, nullptr) < 0 ||
            snd_mixer_load(raw) < 0)
            return -ENOENT;
        snd_mixer_elem_t *elem = FindVolumeControl(raw);
        if (!elem) return -ENOENT;
        long min = 0, max = 0;
        int err = snd_mixer_selem_get_playback_volume_range(elem, &min, &max);
        if (err < 0) return err;
        const long value = min + std::lround(level * static_cast<double>(max - min));
        return snd_mixer_selem_set_playback_volume_all(elem, value);
    }

private:
    std::string m_device;
};

} // namespace

std::unique_ptr<IAudioBackend> CreateAlsaBackend(const std::string &device)
{
    return std::make_unique<AlsaBackend>(device);
}

} // namespace soundkit
