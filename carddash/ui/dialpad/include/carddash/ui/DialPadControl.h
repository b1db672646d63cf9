// What the right dial panel does with its keys, its three-way button, its
// volume slider and its mute box, without widgets.
//
// CDialPadKeys turns a key character into the call manager's key press, or,
// for the three-way button ('F'), into the step of its mode: call a third
// party (the number asked first), join the three-way call (flash "3"), drop
// the third party (flash "2"), accept the waiting call, or the manager's 'F'.
//
// CDialVolume keeps the volume level (0..4, starting at 4) and the mute
// state, and applies them through the PC's sound library when the call
// audio runs through the PC, or to the card's voice service otherwise.
#pragma once

#include "card/MobileManager.h"
#include "card/voice/CallManager.h"

#include <functional>
#include <string>

namespace carddash::ui {

class CDialPadKeys {
public:
    // askNumber: the number dialog of the third party (title, number in and
    // out); false when cancelled. refresh: the dial screen after a key.
    CDialPadKeys(voice::CCallManager &calls, std::function<bool(const std::string &, std::string &)> askNumber,
                 std::function<void()> refresh);

    // A key of a button or of the keyboard.
    void OnKey(char key);
    // The star key button, released on its left edge or not (StarKeyFor).
    void OnStarKey(bool starFlag);
    int Mode() const { return m_mode; }
    // The main window's mode changes (with the call's events).
    void SetMode(int mode) { m_mode = mode; }

private:
    void OnThreeWay();
    voice::CCallManager &m_calls;
    std::function<bool(const std::string &, std::string &)> m_askNumber;
    std::function<void()> m_refresh;
    int m_mode = 0;
};

// Where the call volume and the microphone mute go.
class ICallAudioControl {
public:
    // The call audio runs through the PC's sound library.
    virtual bool ThroughPC() = 0;
    // The sound library's volume range; false without one.
    virtual bool VolumeRange(int &first, int &second) = 0;
    virtual void SetPcVolume(int volume) = 0;
    virtual void SetPcMute(bool on) = 0;
    // The card's voice service (SetSpeakerVolume, SetMute).
    virtual void SetCardVolume(int level) = 0;
    virtual void SetCardMute(bool on) = 0;

protected:
    ~ICallAudioControl() = default;
};

// The dashboard's: the session's sound library, or the card's voice service
// that the call manager holds.
class CSessionCallAudio : public ICallAudioControl {
public:
    CSessionCallAudio(CMobileManager &manager, voice::ICallSession &session, voice::CCallManager &calls)
        : m_manager(manager), m_session(session), m_calls(calls)
    {
    }
    bool ThroughPC() override { return m_session.RoutesAudioThroughPC(); }
    bool VolumeRange(int &first, int &second) override;
    void SetPcVolume(int volume) override;
    void SetPcMute(bool on) override;
    void SetCardVolume(int level) override;
    void SetCardMute(bool on) override;

private:
    CMobileManager &m_manager;
    voice::ICallSession &m_session;
    voice::CCallManager &m_calls;
};

class CDialVolume {
public:
    explicit CDialVolume(ICallAudioControl &audio) : m_audio(audio) {}
    // The panel opens: through the PC the level is applied at once; the
    // mute is switched off.
    void Open();
    // The slider moved: a changed position becomes the level and is
    // applied. Returns the level the slider should show.
    int OnSliderPosition(int position);
    void SetMute(bool on);
    int Level() const { return m_level; }
    bool Muted() const { return m_muted; }

private:
    void ApplyLevel();
    ICallAudioControl &m_audio;
    int m_level = 4;
    bool m_muted = false;
};

} // namespace carddash::ui
