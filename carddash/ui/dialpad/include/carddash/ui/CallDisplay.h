// The main window's call display without widgets.
//
// CCallEventQueue is the window's ICallStatusListener: the call manager
// calls it on its own thread (under its lock), so it only copies what the
// event carries into a queue and posts the window one message per event
// (1047 incoming, 1055 connected, 1056 a waiting call's notice, 1058 a
// second call, and the window's private dialing, ended and forwarded
// messages). The window's thread takes the events in order and hands them
// to CCallDisplay.
//
// CCallDisplay decides what the dial screen shows (calling with its dots,
// the incoming call with its dots, the call timer, the end of a call and the
// prompt that follows it), the sounds, the timers 1006 to 1009, the
// incoming call's notice and the three-way button's mode.
#pragma once

#include "card/voice/CallManager.h"

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace carddash::ui {

enum class CallEventKind { Ended, Incoming, Dialing, Connected, Forwarded, Ring, Notice };

struct CallEvent {
    CallEventKind kind = CallEventKind::Ended;
    voice::TCallRecord call;                  // the current call at the event
    std::optional<voice::TCallRecord> second; // the second call, when active
    std::string text;                         // forwarded / notice text
};

class CCallEventQueue : public voice::ICallStatusListener {
public:
    // post: posts a message to the window (any thread, never blocks).
    explicit CCallEventQueue(std::function<void(unsigned message)> post) : m_post(std::move(post)) {}

    void OnCallEnded(voice::CCallManager &manager) override;
    void OnIncoming(voice::CCallManager &manager) override;
    void OnDialing(voice::CCallManager &manager) override;
    void OnConnected(voice::CCallManager &manager) override;
    void OnForwarded(const std::string &text) override;
    void OnRing(voice::CCallManager &manager) override;
    void OnNotice(const std::string &text) override;

    // The oldest event not yet taken (the window's thread, once per message).
    std::optional<CallEvent> Take();
    // The message posted for an event kind.
    static unsigned MessageOf(CallEventKind kind);
    // The last notice text (kept process-wide by the window).
    std::string LastNotice() const;

private:
    void Push(CallEvent event);
    std::function<void(unsigned)> m_post;
    mutable std::mutex m_lock;
    std::deque<CallEvent> m_events; // guarded by m_lock
    std::string m_notice;           // guarded by m_lock
};

// What the call display changes in the window.
class ICallDisplayView {
public:
    // The left dial panel's screen (large: the typed number's big type).
    virtual void ShowScreenText(const std::string &text, bool large) = 0;
    virtual void SetTimer(unsigned id, uint32_t periodMs) = 0;
    virtual void KillTimer(unsigned id) = 0;
    virtual void PlaySound(const std::string &file, bool loop) = 0;
    virtual void StopSounds() = 0;
    virtual void ShowNotice(const std::string &title, const std::string &message, const std::string &detail) = 0;
    // Takes the notice away while it still shows this message.
    virtual void HideNotice(const std::string &message) = 0;
    // Switches to the dial pad (panel 3), and whether it is the panel shown.
    virtual void ShowDialPad() = 0;
    virtual bool DialPadShown() = 0;
    // The right dial panel's three-way button and mute box.
    virtual void SetThreeWayMode(int mode) = 0;
    virtual void EnableMute(bool enable) = 0;

protected:
    ~ICallDisplayView() = default;
};

class CCallDisplay {
public:
    // nameOf: the phonebook's name of a number ("" when none matches).
    CCallDisplay(ICallDisplayView &view, voice::CCallManager &calls,
                 std::function<std::string(const std::string &)> nameOf);

    // An event of the queue.
    void OnEvent(const CallEvent &event);
    // Timers 1006 to 1009.
    void OnTimer(unsigned id);
    // After a dial pad key (not 'D', 'F', 'H' or 'R'): the typed number in
    // large type while idle, the call while in one.
    void RefreshAfterKey();
    // The voice button opened the dial pad: the prompt when nothing is typed.
    void ShowPromptIfEmpty();

    // The texts, also for tests.
    std::string CallTimerText() const;
    std::string DialingText(int dots) const;
    std::string IncomingText(int dots) const;
    // The end of a call: ended (116) when it was connected, else missed
    // (115) for an incoming and failed (114) for an outgoing call.
    std::string EndedText(const voice::TCallRecord &call, bool connected, bool &playRingEnd) const;
    std::string NumberLineOf(const voice::TCallRecord &call) const;
    int ThreeWayMode() const { return m_threeWayMode; }

private:
    void OnDialing();
    void OnIncoming(const CallEvent &event);
    void OnConnected();
    void OnEnded(const CallEvent &event);
    void OnRing(const CallEvent &event);
    void OnNotice(const CallEvent &event);
    void SetThreeWayMode(int mode);
    void StopCallTimers();
    // The incoming call's notice goes once the call is answered or ended.
    void TakeIncomingNoticeAway();

    ICallDisplayView &m_view;
    voice::CCallManager &m_calls;
    std::function<std::string(const std::string &)> m_nameOf;
    int m_dialingCounter = 0;
    int m_incomingCounter = 0;
    bool m_ringing = false;   // the incoming call is being presented
    bool m_connected = false; // the current call was connected
    std::string m_incomingNumber;
    std::string m_waitingNumber; // a waiting caller announced during the call (name or number)
    std::string m_incomingNotice; // the message of the incoming call's notice while it may show
    int m_threeWayMode = 0;
};

} // namespace carddash::ui
