// CCallManager: the single owner of voice-call state. It turns the user's
// keys into voice-service operations, the service's call events (through
// its adapter CCallEventHander) into state changes, keeps the current call
// and a second call (waiting call, three-way calling), stores finished
// calls into the call-record lists, and tells one ICallStatusListener about
// every change.
//
// Threads: keys and dial requests come from the window thread, events from
// the card engine's notification thread, the dial tail's digits from its
// own thread. One recursive lock serialises all of them, so that an event
// never sees a state half changed by an operation in progress (a hang-up
// and the card's end line, a dial and its originating line). The listener
// is called under it on the thread of the change, and may call back.
#pragma once

#include "card/voice/CallRecord.h"
#include "card/voice/CallRecordList.h"
#include "card/voice/CallSession.h"
#include "card/voice/DialTail.h"

#include "DevService.h"
#include "platform/Sync.h"
#include "platform/UserFiles.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace carddash::voice {

class CCallManager;

class ICallStatusListener {
public:
    virtual void OnCallEnded(CCallManager &manager) = 0;   // 0
    virtual void OnIncoming(CCallManager &manager) = 0;    // 1
    virtual void OnDialing(CCallManager &manager) = 0;     // 2
    virtual void OnConnected(CCallManager &manager) = 0;   // 3
    virtual void OnForwarded(const std::string &text) = 0; // 4
    virtual void OnRing(CCallManager &manager) = 0;        // 5
    virtual void OnNotice(const std::string &text) = 0;    // 6

protected:
    ~ICallStatusListener() = default;
};

// Forwards the voice service's events to its manager.
class CCallEventHander : public IVoiceEventHandler {
public:
    explicit CCallEventHander(CCallManager &manager) : m_manager(manager) {}
    void OnCallOriginating(const std::string &number) override;
    void OnCallIncoming(const std::string &number, int flag) override;
    void OnCallWaiting(const std::string &number) override;
    void OnCallConnect(int value) override;
    void OnCallEnd() override;
    void OnFlash() override;
    void OnCallText(const std::string &text) override;

private:
    CCallManager &m_manager;
};

// The last call that was not missed, and the redial party ("Config.ini").
struct LastCall {
    int32_t type = kCallIncoming;
    std::string number, name;
    int64_t startTime = 0;
    uint32_t duration = 0;
    bool operator==(const LastCall &) const = default;
};

class CCallManager {
public:
    // book: the call-record lists (loaded here); settingsFile: "Config.ini"
    // (default: the dashboard's settings file) for the last call and the
    // redial values, read here and written at destruction.
    CCallManager(ICallSession &session, CCallRecordBook &book, std::string settingsFile = {});
    ~CCallManager();
    CCallManager(const CCallManager &) = delete;
    CCallManager &operator=(const CCallManager &) = delete;

    // The device session hands the voice service over when the device
    // opens (null before it is released). The adapter is registered as the
    // service's event handler.
    void SetVoiceService(IVoiceService *service);
    IVoiceService *VoiceService() const { return m_service.load(); }
    CCallEventHander &EventHandler() { return m_adapter; }
    // Waits for a listener call in progress on another thread, so that a
    // listener that is taken away is not called any more.
    void SetListener(ICallStatusListener *listener);

    // Operations of the panels.
    bool Dial(const std::string &number, const std::string &name);
    void PressKey(char key);
    // Fills the dial field with a number chosen elsewhere (a contact, a
    // record, a paste), which may carry "P" and "T" pauses; at most 32
    // characters are kept, as typing keeps.
    void SetTypedNumber(const std::string &number);
    void Hangup();
    void Answer();
    // Three-way calling: calls a third party; false when refused or the flash failed.
    bool CallThirdParty(const std::string &number);
    void AcceptWaitingCall();
    void DropSecondCall();
    // Ends an outgoing second call without a flash (the three-way call's
    // third party was dropped by the flash "2"): stored and freed.
    void EndSecondCall();
    // Switches between calls: with digits SendFlash, else PlainFlash4. The service's answer.
    int Flash(const std::string &digits = {});
    // Sends DTMF digits; stops at the first refused one. The number sent.
    size_t SendDigits(const std::string &digits);
    // A key of the dial tail: pressed only while a call is connected; false otherwise.
    bool PressKeyInCall(char key);
    // The card is gone (removed): the call ends as if the network ended it.
    void DeviceGone();

    // Accessors.
    int State() const { return m_state.load(); }
    TCallRecord CurrentCall() const;
    // The second call while the second-call flag is set.
    std::optional<TCallRecord> SecondCall() const;
    // Seconds since the current call connected (0 when it is not connected).
    uint32_t ConnectedSeconds() const;
    std::string DigitsSent() const;
    std::string TypedNumber() const;
    std::string DialTail() const;
    std::string RedialNumber() const;
    std::string RedialName() const;
    LastCall GetLastCall() const;
    CCallRecordList &Dialled() { return m_book.Dialled(); }
    CCallRecordList &Received() { return m_book.Received(); }
    CCallRecordList &Missed() { return m_book.Missed(); }
    CDialTailSender &TailSender() { return m_tail; }

    // Events (from the adapter).
    void OnCallOriginating(const std::string &text);
    void OnCallIncoming(const std::string &number);
    void OnCallWaiting(const std::string &number);
    void OnCallConnect(int value);
    void OnCallEnd() { EndCall(kEndByNetwork); }
    void OnCallText(const std::string &text);

    // The last call and redial values of "Config.ini" (only when it exists).
    void LoadSettings();
    void SaveSettings() const;

private:
    struct Call {
        TCallRecord record;
        bool connected = false;
        uint64_t connectedAt = 0; // tick count at connection
    };
    void PlayKeyTone(char key);
    void EndCall(int reason);
    void EndSecondCallLocked();
    uint32_t SecondCallSeconds(const Call &call) const;
    uint32_t ElapsedSeconds(uint64_t since) const;
    // Whether the number may be called now; a refusal leaves its notice
    // to be shown after the lock (m_pendingNotice).
    bool AllowedNumber(const std::string &number, bool dialRule);
    class NoticeScope;
    void ShowPendingNotice();

    ICallSession &m_session;
    CCallRecordBook &m_book;
    std::string m_settingsFile;
    CCallEventHander m_adapter{*this};
    std::atomic<IVoiceService *> m_service{nullptr};
    std::atomic<ICallStatusListener *> m_listener{nullptr};
    std::atomic<int> m_state{kCallIdle};

    mutable platform::CriticalSection m_lock; // guards everything below
    Call m_current;
    std::unique_ptr<Call> m_second;
    bool m_secondActive = false; // the second-call flag
    std::string m_redialNumber, m_redialName;
    std::string m_typed;      // the number typed on the dial pad
    std::string m_dialTail;   // from the first "P" or "T" of the last number dialled from the keypad
    std::string m_digitsSent; // at most kMaxDigitsSent
    LastCall m_lastCall;
    int m_pendingNotice = 0; // a text to show once the lock is left; 0: none
    // The last call and redial values reach the file when the program ends,
    // also on a signal.
    platform::CSaveAtExit m_saveAtExit{[this] { SaveSettings(); }};

    CDialTailSender m_tail{*this}; // last: its thread ends before the rest goes
};

// "LastcallBegin": written as decimal seconds since 1970; older files hold
// a time of day ("%H:%M:%S"), read as that time on the day of `today`.
std::string FormatLastCallBegin(int64_t startTime);
int64_t ParseLastCallBegin(const std::string &text, int64_t today);

} // namespace carddash::voice
