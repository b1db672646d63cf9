// SoundKit: the sound library behind the PC audio path of voice calls. The
// card carries the call's audio over its interface-2 port; a SoundKit object
// checks that this port and the PC's sound devices can carry it, opens the
// audio channel (the port plus one playback and one capture stream of the
// card's voice format, 8000 Hz mono 16-bit) and sets the call volume and the
// microphone mute.
//
// Every interface below is an abstract class whose operations are all pure
// virtual and whose order is fixed: the program and the library agree on the
// slot of each operation, so never reorder, insert or remove one. The
// destructors are protected and not virtual (they occupy no slot): every
// object belongs to the library and is freed by ReleaseSoundKit.
//
// Objects are meant for one thread at a time, except that a channel's Play
// and Record may run on an audio thread while the window thread sets the
// volume or the mute, and that Stop and Close may come from any thread while
// the channel carries a call.
//
// Carrying a call (Start to Stop): the card sends the far end's voice on the
// interface-2 port as 8000 Hz mono 16-bit signed little-endian PCM and takes
// the PC's microphone in the same format. Two threads of the channel move it:
// one reads the port and plays what arrives, the other answers every sample
// the card sent with one captured sample, so the card's clock paces both
// directions (a card that sends nothing is sent nothing). The PC's streams
// have 10 ms periods and a 40 ms buffer; playback starts once 20 ms wait.
// Nothing queues beyond that: samples the playback buffer has no room for,
// microphone samples the port cannot take at once, and answers owed to the
// card for more than 40 ms (when the answering thread fell behind) are
// dropped; a capture stream that overruns is restarted (its backlog
// dropped), and missing microphone samples are sent as silence.
#ifndef SOUNDKIT_H
#define SOUNDKIT_H

#include <cstdint>

// The volume range that GetVolumeRange reports.
constexpr int kSoundKitVolumeMin = 0;
constexpr int kSoundKitVolumeMax = 65535;
// The card's voice format: 16-bit signed little-endian samples, one channel.
constexpr int kSoundKitSampleRate = 8000;

// One part of what the audio path needs. The four components of a SoundKit
// object, in slot order of ISoundKit:
//   "port"     the interface-2 port opens exclusively at the requested speed
//   "codec"    the playback device accepts the card's voice format
//   "playback" the PC's default playback device opens
//   "capture"  the PC's default capture device opens
// Readiness is what the checks found when the object was created.
class ISoundComponent {
public:
    virtual bool IsReady() = 0;        // 0
    virtual const char *GetName() = 0; // 1: one of the names above
    // 2: 0 when ready, otherwise the error number (an errno value) that
    // kept it from being ready.
    virtual int GetError() = 0;

protected:
    ~ISoundComponent() = default;
};

// The audio channel of one call: while open it holds the interface-2 port
// and a playback and a capture stream. It belongs to its ISoundKit and stays
// valid (closed or open) until ReleaseSoundKit.
class ISoundChannel {
public:
    virtual bool IsOpen() = 0;             // 0
    virtual const char *GetPortName() = 0; // 1: the port as given to CreateSoundKit
    virtual int GetSampleRate() = 0;       // 2: kSoundKitSampleRate
    // 3: plays count samples without blocking, scaled by the volume when no
    // mixer control took it; the number of samples taken (possibly fewer, 0
    // when the device is full) or a negative errno value (-EBADF when closed).
    virtual int Play(const int16_t *samples, int count) = 0;
    // 4: reads up to count captured samples without blocking, silence while
    // muted; the number read (0 when none are waiting) or a negative errno
    // value (-EBADF when closed).
    virtual int Record(int16_t *samples, int count) = 0;
    virtual void Close() = 0; // 5: stops carrying a call, releases the port and both streams
    // 6: starts carrying a call's audio both ways (above). Input the port
    // held from before (lines of the card's other traffic) and both streams'
    // old contents are dropped first. False when closed; true when running.
    virtual bool Start() = 0;
    // 7: stops carrying the call and waits for both threads; what the
    // playback stream still holds is dropped. Nothing when not running.
    virtual void Stop() = 0;

protected:
    ~ISoundChannel() = default;
};

// The audio path can run when all four components are ready.
class ISoundKit {
public:
    virtual ISoundComponent *GetPort() = 0;     // 0
    virtual ISoundComponent *GetCodec() = 0;    // 1
    virtual ISoundComponent *GetPlayback() = 0; // 2
    virtual ISoundComponent *GetCapture() = 0;  // 3
    // 4: opens the audio channel for the given window (kept as its owner; no
    // messages are sent to it). Null when a component is not ready or the
    // port or a stream cannot be opened now. While the channel is open the
    // same channel is returned.
    virtual ISoundChannel *OpenChannel(void *window) = 0;
    // 5: the volume range, kSoundKitVolumeMin and kSoundKitVolumeMax; either
    // pointer may be null.
    virtual void GetVolumeRange(int *first, int *second) = 0;
    // 6: sets the playback volume, clamped into the range. It goes to the
    // sound card's playback volume control when the device has one, otherwise
    // the channel scales the played samples. False when the control refused.
    virtual bool SetVolume(int volume) = 0;
    // 7: switches the microphone mute on (non-zero) or off; while on, the
    // channel records silence. Always succeeds.
    virtual bool SetMute(int on) = 0;
    virtual int GetVolume() = 0; // 8: the clamped volume last set (initially the maximum)
    virtual bool IsMuted() = 0;  // 9: initially false

protected:
    ~ISoundKit() = default;
};

// The two exports (C linkage):
//   CreateSoundKit: an object for the card's interface-2 port (a port name
//   such as "ttyUSB2" or a device path) at baud. Null only when port is null
//   or empty or baud is not positive; otherwise an object whose components
//   tell whether the audio path can run. The checks leave nothing open.
//   ReleaseSoundKit: closes the channel and frees the object; null is ignored.
#if defined(__GNUC__)
#define SOUNDKIT_API __attribute__((visibility("default")))
#else
#define SOUNDKIT_API
#endif

extern "C" {
SOUNDKIT_API ISoundKit *CreateSoundKit(const char *port, int baud);
SOUNDKIT_API void ReleaseSoundKit(ISoundKit *kit);
}

#endif // SOUNDKIT_H
