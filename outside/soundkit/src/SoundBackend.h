// The seams of SoundKit: the sound devices (ALSA in the library, a fake in
// tests) and the opener of the card's port, so that tests can drive every
// path on a machine without sound hardware.
#pragma once

#include "platform/SerialDevice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ISoundKit;

namespace soundkit {

enum class PcmStream { Playback, Capture };

// One open stream, non-blocking. Errors are negative errno values.
class IPcm {
public:
    virtual ~IPcm() = default;
    // Sets the card's voice format (16-bit mono at kSoundKitSampleRate).
    virtual int SetVoiceFormat() = 0;
    // Frames moved (0 when the device is not ready) or a negative error.
    virtual int Write(const int16_t *samples, int count) = 0;
    virtual int Read(int16_t *samples, int count) = 0;
    // Drops what the stream holds and makes it ready to run again (a
    // capture stream starts capturing): 0 or a negative error.
    virtual int Restart() = 0;
};

class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;
    // 0 and an open stream, or a negative error and null.
    virtual int OpenPcm(PcmStream stream, std::unique_ptr<IPcm> &pcm) = 0;
    // Sets the device's playback volume control to level (0.0 to 1.0): 0 when
    // applied, -ENOENT when the device has no such control, another negative
    // error when the control refused.
    virtual int SetMixerVolume(double level) = 0;
};

// The ALSA devices behind a PCM name ("default" for the library).
std::unique_ptr<IAudioBackend> CreateAlsaBackend(const std::string &device);

// Opens the port exclusively at baud into device: 0 or an errno value.
using PortOpener = std::function<int(const std::string &port, uint32_t baud, platform::SerialDevice &device)>;
int OpenSerialPort(const std::string &port, uint32_t baud, platform::SerialDevice &device);

// CreateSoundKit with the seams given; the same null rules.
ISoundKit *CreateSoundKitWith(const char *port, int baud, std::unique_ptr<IAudioBackend> backend, PortOpener opener);
// Frees an object made by CreateSoundKitWith (null is ignored).
void DestroySoundKit(ISoundKit *kit);

} // namespace soundkit
