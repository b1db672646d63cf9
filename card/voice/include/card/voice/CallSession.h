// What the call manager needs of the device session and the main window:
// the dial rules' inputs (R-UIM, lock type, the card's emergency numbers),
// where the call audio runs, the MIDI output of key tones, the network
// clock and the message boxes. The dashboard's session implements it (see
// MobileManagerCallSession.h); tests give their own.
#pragma once

#include <cstdint>
#include <string>

namespace carddash::voice {

class ICallSession {
public:
    virtual ~ICallSession() = default;
    // No R-UIM: only emergency numbers may be called (text 447).
    virtual bool NoRuim() = 0;
    // The lock type of the lock-code store: 0 none, 1 locked (only
    // emergency calls, text 287), 2 voice locked.
    virtual int LockType() = 0;
    // The number equals (byte for byte) the number of an entry of the
    // card's "EN" store.
    virtual bool IsEmergencyNumber(const std::string &number) = 0;
    // The session routes call audio through the PC (audio path 2 and a
    // ready sound library).
    virtual bool RoutesAudioThroughPC() = 0;
    // Starts and stops carrying the call's audio between the card and the PC.
    virtual void StartAudioPath() = 0;
    virtual void StopAudioPath() = 0;
    // Sounds a key tone as a MIDI note on the default MIDI output (silent
    // when there is none): note-on, the length, note-off.
    virtual void PlayKeyNote(int note, int velocity, uint32_t milliseconds) = 0;
    // The network clock's current time, seconds since 1970.
    virtual int64_t Now() = 0;
    // A message box with a text of the text table (caption text 561).
    virtual void ShowMessage(int textNumber, unsigned type) = 0;
};

} // namespace carddash::voice
