// The device session's sound library: a SoundKit object for the card's
// interface-2 port, kept only when all four of its components are ready, and
// its audio channel opened for the main window.
#pragma once

#include "card/MobileManager.h"

class ISoundKit;
class ISoundChannel;

namespace carddash {

class CSoundKitLibrary : public ISoundLibrary {
public:
    ~CSoundKitLibrary() override;
    bool Open(const std::string &port, int baud, void *window) override;
    void Close() override;
    bool GetVolumeRange(int &first, int &second) override;
    bool SetVolume(int volume) override;
    bool SetMute(bool on) override;
    ISoundKit *Kit() const { return m_kit; }
    ISoundChannel *Channel() const { return m_channel; }
    // The channel carries the call's audio from StartAudio to StopAudio.
    bool StartAudio() override;
    void StopAudio() override;

private:
    ISoundKit *m_kit = nullptr;
    ISoundChannel *m_channel = nullptr;
};

} // namespace carddash
