// The call manager's state machine: dialling with the emergency-only rule,
// keys by state, key tones, DTMF, hang-up, incoming, waiting and second
// calls, connection and the end of a call.
#include "card/voice/CallManager.h"

#include "card/SettingsPaths.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <filesystem>

namespace carddash::voice {
namespace {

// The '\0' check is needed because strchr also finds the string's terminating null, so without it
// a null key would count as a member of every alphabet.
bool InAlphabet(const char *alphabet, char key)
{
    return key != '\0' && std::strchr(alphabet, key) != nullptr;
}

// Gives the keys that PressKey accepts in each state. Any other state gets an empty alphabet, so
// every key is dropped there.
const char *AlphabetOf(int state)
{
    switch (state) {
    case kCallIdle:
        return kIdleKeys;
    case kCallRinging:
        return kRingingKeys;
    case kCallInIncoming:
    case kCallInOutgoing:
        return kInCallKeys;
    case kCallDialing:
        return kDialingKeys;
    default:
        return "";
    }
}

// MIDI notes of the key tones, rising through "123456789*0#+HRCD".
int KeyNote(char key)
{
    // The two tables line up by position: 17 keys and 17 notes. For example, '1' is at index 0 and
    // gives 60, '#' is at index 11 and gives 80, and 'C' is at index 15 and gives 87.
    static const char keys[] = "123456789*0#+HRCD";
    static const int notes[] = {60, 62, 64, 66, 67, 69, 71, 73, 74, 76, 78, 80, 81, 83, 85, 87, 88};
    const char *at = std::strchr(keys, key);
    // A key that is not in the table, or a null key, gets note 90.
    return key != '\0' && at ? notes[at - keys] : 90;
}

// The call counts as connected in either direction. Ringing and dialling do not count.
bool IsInCall(int state)
{
    return state == kCallInIncoming || state == kCallInOutgoing;
}

} // namespace

// ---- The adapter.
void CCallEventHander::OnCallOriginating(const std::string &number)
{
    m_manager.OnCallOriginating(number);
}
// The second value of the event is dropped, so only the number reaches the manager.
void CCallEventHander::OnCallIncoming(const std::string &number, int)
{
    m_manager.OnCallIncoming(number);
}
void CCallEventHander::OnCallWaiting(const std::string &number)
{
    m_manager.OnCallWaiting(number);
}
void CCallEventHander::OnCallConnect(int value)
{
    m_manager.OnCallConnect(value);
}
void CCallEventHander::OnCallEnd()
{
    m_manager.OnCallEnd();
}
// Flash events are ignored.
void CCallEventHander::OnFlash() {}
void CCallEventHander::OnCallText(const std::string &text)
{
    m_manager.OnCallText(text);
}

// ---- Life.
CCallManager::CCallManager(ICallSession &session, CCallRecordBook &book, std::string settingsFile)
    : m_session(session), m_book(book), m_settingsFile(settingsFile.empty() ? SettingsFilePath() : settingsFile)
{
    // Settings and call records are loaded once, here. The destructor saves them back.
    LoadSettings();
    m_book.Load();
}

CCallManager::~CCallManager()
{
    // The tail sender is stopped first because its thread calls back into this manager through
    // PressKeyInCall.
    m_tail.Stop();
    // Unregistering the adapter stops new card events from reaching a manager that is being
    // destroyed.
    SetVoiceService(nullptr);
    // An event already being handled finishes before the manager goes.
    {
        platform::CSLock lock(m_lock);
    }
    // Settings and records are saved only after any event still being handled has released the
    // lock.
    SaveSettings();
    m_book.Save();
}

void CCallManager::SetVoiceService(IVoiceService *service)
{
    // The exchange is atomic, so readers that load m_service without the lock see either the old
    // service or the new one.
    IVoiceService *old = m_service.exchange(service);
    // The old service is detached only when it differs from the new one. Passing the same service
    // again would otherwise unregister the handler that the next line sets.
    if (old && old != service) old->SetEventHandler(nullptr);
    if (service) service->SetEventHandler(&m_adapter);
}

void CCallManager::SetListener(ICallStatusListener *listener)
{
    platform::CSLock lock(m_lock);
    m_listener = listener;
}

// ---- Accessors.
TCallRecord CCallManager::CurrentCall() const
{
    platform::CSLock lock(m_lock);
    return m_current.record;
}

std::optional<TCallRecord> CCallManager::SecondCall() const
{
    platform::CSLock lock(m_lock);
    // A waiting call that has not been accepted exists but is not active, so it is not reported
    // here.
    if (!m_second || !m_secondActive) return std::nullopt;
    return m_second->record;
}

uint32_t CCallManager::ConnectedSeconds() const
{
    platform::CSLock lock(m_lock);
    // The time is counted on the tick clock from the moment of connection. A call that is not
    // connected reports 0.
    return m_current.connected ? ElapsedSeconds(m_current.connectedAt) : 0;
}

std::string CCallManager::DigitsSent() const
{
    platform::CSLock lock(m_lock);
    return m_digitsSent;
}

std::string CCallManager::TypedNumber() const
{
    platform::CSLock lock(m_lock);
    return m_typed;
}

std::string CCallManager::DialTail() const
{
    platform::CSLock lock(m_lock);
    return m_dialTail;
}

std::string CCallManager::RedialNumber() const
{
    platform::CSLock lock(m_lock);
    return m_redialNumber;
}

std::string CCallManager::RedialName() const
{
    platform::CSLock lock(m_lock);
    return m_redialName;
}

LastCall CCallManager::GetLastCall() const
{
    platform::CSLock lock(m_lock);
    return m_lastCall;
}

// The argument and the result are tick-clock milliseconds and whole seconds. The division
// truncates, so 65000 ms gives 65 and 999 ms gives 0.
uint32_t CCallManager::ElapsedSeconds(uint64_t since) const
{
    const uint64_t now = platform::GetTickCount64();
    // A start that lies in the future, or equals now, gives 0 rather than a wrapped value.
    return now > since ? static_cast<uint32_t>((now - since) / 1000) : 0;
}

// ---- Dialling.
// The notice a refused number leaves is shown once the outermost public
// call has left the lock: a modal box under the lock would keep the card's
// call events (an incoming call, a hang-up) waiting for the user.
class CCallManager::NoticeScope {
public:
    // Scopes nest through PressKey → Dial on one thread. The depth is counted per thread, so only
    // the outermost scope on each thread shows the notice.
    explicit NoticeScope(CCallManager &manager) : m_manager(manager) { ++Depth(); }
    ~NoticeScope()
    {
        if (--Depth() == 0) m_manager.ShowPendingNotice();
    }
    NoticeScope(const NoticeScope &) = delete;
    NoticeScope &operator=(const NoticeScope &) = delete;

private:
    static int &Depth()
    {
        thread_local int depth = 0;
        return depth;
    }
    CCallManager &m_manager;
};

// The notice is taken and cleared under the lock, then shown outside it. A second refusal before
// the notice is shown overwrites the first, so only one notice is ever shown.
void CCallManager::ShowPendingNotice()
{
    int text;
    {
        platform::CSLock lock(m_lock);
        text = std::exchange(m_pendingNotice, 0);
    }
    if (text != 0) m_session.ShowMessage(text, platform::MB_OK | platform::MB_ICONINFORMATION);
}

// This must be called with m_lock held, because it writes m_pendingNotice. With dialRule, lock
// type 2 is unrestricted, while for a third party any nonzero lock type restricts. A refused
// number leaves the matching notice pending.
bool CCallManager::AllowedNumber(const std::string &number, bool dialRule)
{
    // Dial: without an R-UIM or while locked (type 1) only emergency
    // numbers. A third party: under any lock type.
    const bool noRuim = dialRule && m_session.NoRuim();
    const int lockType = m_session.LockType();
    const bool restricted = noRuim || (dialRule ? lockType == 1 : lockType != 0);
    if (!restricted || m_session.IsEmergencyNumber(number)) return true;
    // When both conditions apply, the missing R-UIM takes priority for the notice.
    m_pendingNotice = noRuim ? kTextNoRuimEmergencyOnly : kTextLockedEmergencyOnly;
    return false;
}

bool CCallManager::Dial(const std::string &number, const std::string &name)
{
    // The scope is declared before the lock, so it is destroyed after the lock is released. This
    // puts any notice from AllowedNumber outside the lock.
    NoticeScope notice(*this);
    platform::CSLock lock(m_lock);
    if (m_state != kCallIdle) return false;
    // The number and name are stored before any check, so a refused dial still leaves them in
    // CurrentCall.
    m_current.record.number = number;
    m_current.record.name = name;
    IVoiceService *service = m_service.load();
    if (number.empty() || !service) return false;
    if (!AllowedNumber(number, true)) return false;
    int res = kDMResultFailed;
    // The call succeeds only if both the returned code and the code written into res are OK. res
    // starts as failed in case the service never writes it.
    if (service->Call(number, &res) != kDMResultOk || res != kDMResultOk) {
        // Refused before anything was dialled: the number itself is at fault.
        if (res == kDMResultNotSupported)
            m_session.ShowMessage(kTextNumberRefused, platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    // Digits, connection state and duration from the previous call are reset only once the card
    // has accepted the dial.
    m_digitsSent.clear();
    m_current.connected = false;
    m_current.record.duration = 0;
    m_current.record.type = kCallOutgoing;
    // This start time is provisional. OnCallOriginating, and then OnCallConnect, move it forward.
    m_current.record.startTime = m_session.Now();
    m_state = kCallDialing;
    if (ICallStatusListener *listener = m_listener.load()) listener->OnDialing(*this);
    return true;
}

// ---- Keys.
void CCallManager::PlayKeyTone(char key)
{
    // When audio is routed through the PC, the tone is played locally as a MIDI-style note and the
    // card is not asked.
    if (m_session.RoutesAudioThroughPC()) {
        m_session.PlayKeyNote(KeyNote(key), kKeyNoteVelocity, kKeyNoteMs);
        return;
    }
    IVoiceService *service = m_service.load();
    if (!service) return;
    const char *at = key != '\0' ? std::strchr(kCardToneKeys, key) : nullptr;
    // The card tone rises by a fixed step for each position in kCardToneKeys. The tests expect
    // '0', '5' and '+' to give 400, 700 and 1360.
    const int frequency = at ? kCardToneBase + kCardToneStep * static_cast<int>(at - kCardToneKeys) : kCardToneOther;
    int res = kDMResultFailed;
    // The result of the tone request is ignored, so a failed tone never blocks the key's action.
    service->PlayTone(frequency, kCardToneMs, &res);
}

// Keys that are not in the current state's alphabet are dropped silently, with no tone.
void CCallManager::PressKey(char key)
{
    NoticeScope notice(*this);
    platform::CSLock lock(m_lock);
    // The state is read once, so the tone and the action both follow the same state even if a
    // nested call changes it.
    const int state = m_state;
    if (!InAlphabet(AlphabetOf(state), key)) return;
    PlayKeyTone(key);
    switch (state) {
    case kCallIdle:
        if (key == 'A') {
            m_typed.clear();
        } else if (key == 'C') {
            if (!m_typed.empty()) m_typed.pop_back();
        } else if (key == 'D') {
            // The typed number is split at the first P or T. For example, "12345P678T9" dials
            // "12345" and keeps "P678T9" as the tail, which is sent after the call connects.
            const size_t cut = m_typed.find_first_of("PT");
            const std::string part = m_typed.substr(0, cut);
            m_dialTail = cut == std::string::npos ? std::string() : m_typed.substr(cut);
            Dial(part, {});
        } else if (key == 'R') {
            if (!m_redialNumber.empty()) {
                m_dialTail.clear();
                // The redial sends no tail: the tail is cleared so that a tail left by an earlier
                // D is not sent after this call connects.
                const std::string number = m_redialNumber, name = m_redialName;
                Dial(number, name);
            }
        } else if (m_typed.size() < kMaxTypedNumber) {
            m_typed += key;
        }
        break;
    case kCallRinging:
        // In the ringing state, D answers and any other accepted key rejects the call.
        if (key == 'D')
            Answer();
        else
            Hangup();
        break;
    case kCallInIncoming:
    case kCallInOutgoing:
        if (key == 'D')
            AcceptWaitingCall();
        else if (key == 'F')
            DropSecondCall();
        else if (key == 'H')
            Hangup();
        else
            SendDigits(std::string(1, key));
        break;
    case kCallDialing:
        // While dialling, any accepted key cancels the call.
        Hangup();
        break;
    }
}

void CCallManager::SetTypedNumber(const std::string &number)
{
    platform::CSLock lock(m_lock);
    // A number set from outside is cut to the same length limit that typing enforces.
    m_typed = number.substr(0, kMaxTypedNumber);
}

size_t CCallManager::SendDigits(const std::string &digits)
{
    platform::CSLock lock(m_lock);
    IVoiceService *service = m_service.load();
    size_t sent = 0;
    for (char digit : digits) {
        int res = kDMResultFailed;
        // Sending stops at the first digit the card refuses, or straight away when there is no
        // service. The return value counts only the digits that were accepted.
        if (!service || service->SendDTMF(digit, &res) != kDMResultOk || res != kDMResultOk) break;
        m_digitsSent += digit;
        // Only the newest kMaxDigitsSent digits are kept. With 40 digits sent and a limit of 32,
        // the first 8 are erased.
        if (m_digitsSent.size() > kMaxDigitsSent) m_digitsSent.erase(0, m_digitsSent.size() - kMaxDigitsSent);
        ++sent;
    }
    return sent;
}

// ---- Answer and hang-up.
void CCallManager::Answer()
{
    platform::CSLock lock(m_lock);
    IVoiceService *service = m_service.load();
    int res = kDMResultFailed;
    // Answering does not change the state. The card's connect event moves ringing to in-call.
    if (service) service->AcceptCall(&res);
}

void CCallManager::Hangup()
{
    platform::CSLock lock(m_lock);
    // The state is set to idle before the card is asked. If the card reports failure, the previous
    // state is restored.
    const int previous = m_state.exchange(kCallIdle);
    IVoiceService *service = m_service.load();
    int res = kDMResultFailed;
    if (service) service->HangupCall(&res);
    // Idle, there is no call to end: recording one would store an empty
    // record and wipe the redial number.
    if (previous == kCallIdle) return;
    // A busy card often answers the hang-up late (no answer) but carries it out.
    if (service && (res == kDMResultOk || res == kDMResultNoAnswer))
        EndCall(kEndHungUpHere);
    else
        m_state = previous;
}

// Used by the dial tail sender's thread. A false return tells it the call is over. A key outside
// the alphabet still returns true and is skipped by PressKey.
bool CCallManager::PressKeyInCall(char key)
{
    platform::CSLock lock(m_lock);
    if (!IsInCall(m_state)) return false;
    PressKey(key);
    return true;
}

void CCallManager::DeviceGone()
{
    SetVoiceService(nullptr);
    // After the service is detached, the call is ended as if the network had ended it. This does
    // nothing when no call is in progress.
    EndCall(kEndByNetwork);
}

// ---- Events.
void CCallManager::OnCallOriginating(const std::string &)
{
    platform::CSLock lock(m_lock);
    // The origination event only restarts the record's clock for the outgoing call being dialled.
    if (m_state != kCallDialing) return;
    m_current.record.startTime = m_session.Now();
    m_current.record.duration = 0;
}

void CCallManager::OnCallIncoming(const std::string &number)
{
    platform::CSLock lock(m_lock);
    // The ring line carries no number: during a call it means nothing.
    if (m_state != kCallIdle && number.empty()) return;
    // A number during a call is the identity of the ringing call (the ring
    // line comes first); a second caller arrives as a waiting call instead.
    if (IsInCall(m_state) || m_state == kCallDialing) return;
    // This point is reached only from idle, or from ringing with a number. The latter replaces the
    // empty number of the first ring on the same ring.
    m_state = kCallRinging;
    m_current.record.number = number;
    m_current.record.name.clear();
    m_current.record.type = kCallIncoming;
    m_current.record.duration = 0;
    m_current.connected = false;
    m_current.record.startTime = m_session.Now();
    // The listener is notified again each time this point is reached, so a ring followed by its
    // number fires OnIncoming twice.
    if (ICallStatusListener *listener = m_listener.load()) listener->OnIncoming(*this);
}

void CCallManager::OnCallWaiting(const std::string &number)
{
    platform::CSLock lock(m_lock);
    // An existing second call is reused and its number and time are overwritten.
    if (!m_second) m_second = std::make_unique<Call>();
    m_second->record.number = number;
    // m_secondActive stays unchanged here, so the waiting call stays hidden from SecondCall until
    // it is accepted.
    m_second->record.type = kCallIncoming;
    // Unanswered, the record keeps the time it rang.
    m_second->record.startTime = m_session.Now();
    if (ICallStatusListener *listener = m_listener.load()) listener->OnNotice(number);
}

void CCallManager::OnCallConnect(int)
{
    std::string tail;
    {
        platform::CSLock lock(m_lock);
        const int state = m_state;
        // Only ringing or dialling calls connect. A repeated connect event during a call is
        // ignored.
        if (state != kCallRinging && state != kCallDialing) return;
        // The record's start time becomes the moment of connection, not the moment of ringing or
        // dialling.
        m_current.record.startTime = m_session.Now();
        m_state = state == kCallRinging ? kCallInIncoming : kCallInOutgoing;
        m_current.connected = true;
        m_current.connectedAt = platform::GetTickCount64();
        if (ICallStatusListener *listener = m_listener.load()) listener->OnConnected(*this);
        if (m_session.RoutesAudioThroughPC()) m_session.StartAudioPath();
        // Swapping the tail out empties m_dialTail, so it is sent once. An incoming call never
        // sends a typed tail.
        if (state == kCallDialing) tail.swap(m_dialTail);
    }
    // Outside the lock: a tail thread of an earlier call may still wait for it.
    if (!tail.empty()) m_tail.Start(tail);
}

void CCallManager::OnCallText(const std::string &text)
{
    // No lock is taken here. The listener is read atomically and is notified whether or not a call
    // exists.
    if (ICallStatusListener *listener = m_listener.load()) listener->OnForwarded(text);
}

// ---- Second calls.
bool CCallManager::CallThirdParty(const std::string &number)
{
    NoticeScope notice(*this);
    platform::CSLock lock(m_lock);
    // Only one second call is allowed. A waiting call that has not been accepted also blocks a
    // third party.
    if (!IsInCall(m_state) || m_second) return false;
    if (!AllowedNumber(number, false)) return false;
    IVoiceService *service = m_service.load();
    int res = kDMResultFailed;
    if (!service || service->SendFlash(number, &res) != kDMResultOk || res != kDMResultOk) return false;
    m_second = std::make_unique<Call>();
    m_second->record.type = kCallOutgoing;
    m_second->record.number = number;
    m_second->record.startTime = m_session.Now();
    // A third party counts as connected from the flash itself, so its duration runs from here.
    m_second->connected = true;
    m_second->connectedAt = platform::GetTickCount64();
    m_secondActive = true;
    if (ICallStatusListener *listener = m_listener.load()) listener->OnRing(*this);
    return true;
}

void CCallManager::AcceptWaitingCall()
{
    platform::CSLock lock(m_lock);
    IVoiceService *service = m_service.load();
    if (!m_second || !service) return;
    int res = kDMResultFailed;
    // The call is accepted only when both result codes are OK. On failure, the waiting call stays
    // as it was.
    if (service->PlainFlash6(&res) != kDMResultOk || res != kDMResultOk) return;
    // The start time moves from when the call rang to when it was accepted.
    m_second->record.startTime = m_session.Now();
    m_second->connected = true;
    m_second->connectedAt = platform::GetTickCount64();
    m_secondActive = true;
    if (ICallStatusListener *listener = m_listener.load()) listener->OnRing(*this);
}

void CCallManager::DropSecondCall()
{
    platform::CSLock lock(m_lock);
    IVoiceService *service = m_service.load();
    if (!m_second) return;
    int res = kDMResultFailed;
    // The card's answer is ignored, and the second call is stored and cleared even if the flash
    // failed.
    if (service) service->PlainFlash7(&res);
    EndSecondCallLocked();
}

void CCallManager::EndSecondCall()
{
    platform::CSLock lock(m_lock);
    // Only a dialled third party is ended this way. A waiting call is left alone.
    if (m_second && m_second->record.type == kCallOutgoing) EndSecondCallLocked();
}

uint32_t CCallManager::SecondCallSeconds(const Call &call) const
{
    // A second call that was talked on (a waiting call accepted, a third
    // party called) is received or dialled, never missed: it counts at
    // least one second.
    return std::max<uint32_t>(1, static_cast<uint32_t>(ElapsedSeconds(call.connectedAt)));
}

// The caller must hold the lock, and m_second must be non-null.
void CCallManager::EndSecondCallLocked()
{
    if (m_second->connected) m_second->record.duration = SecondCallSeconds(*m_second);
    m_second->record.duringAnotherCall = true;
    // The record is stored before the second call is cleared. A waiting call that was never
    // connected keeps its existing duration.
    m_book.Store(m_second->record);
    m_second.reset();
    m_secondActive = false;
}

int CCallManager::Flash(const std::string &digits)
{
    platform::CSLock lock(m_lock);
    IVoiceService *service = m_service.load();
    if (!service) return kDMResultFailed;
    int res = kDMResultFailed;
    // The service's own return code is passed back and res is ignored. An empty digit string sends
    // a plain flash, and anything else sends a flash with those digits.
    return digits.empty() ? service->PlainFlash4(&res) : service->SendFlash(digits, &res);
}

// ---- End of a call.
void CCallManager::EndCall(int reason)
{
    platform::CSLock lock(m_lock);
    const int state = m_state;
    // While idle, only a hang-up made on this side gets through. Hangup has already set the state
    // to idle, so this reason is what lets its call be recorded.
    if (state == kCallIdle && reason != kEndHungUpHere) return;
    // Outgoing calls, including dials that never connected, and calls hung up on this side become
    // the redial target.
    if (state == kCallInOutgoing || state == kCallDialing || reason == kEndHungUpHere) {
        m_redialNumber = m_current.record.number;
        m_redialName = m_current.record.name;
    }
    // Only a call that connected gets a duration. For example, a call connected for 65000 ms is
    // stored with 65, and a call that never connected is stored with 0.
    if (m_current.connected) m_current.record.duration = ElapsedSeconds(m_current.connectedAt);
    m_current.connected = false;
    if (m_second && m_second->connected) m_second->record.duration = SecondCallSeconds(*m_second);
    // The main call is stored before any second call, so each list holds the second call as its
    // newer entry.
    m_book.Store(m_current.record);
    if (m_second) {
        m_second->record.duringAnotherCall = true;
        m_book.Store(m_second->record);
    }
    m_state = kCallIdle;
    // Cancelling the tail stops the sender from pressing keys into a call that has ended.
    m_tail.Cancel();
    if (ICallStatusListener *listener = m_listener.load()) listener->OnCallEnded(*this);
    if (m_session.RoutesAudioThroughPC()) m_session.StopAudioPath();
    const TCallRecord &ended = m_current.record;
    // A record that the book counts as missed leaves the last call unchanged.
    if (!ended.IsMissed()) m_lastCall = LastCall{ended.type, ended.number, ended.name, ended.startTime, ended.duration};
    // The number and duration are cleared but the name is kept. Dial and OnCallIncoming overwrite
    // it before the next call.
    m_current.record.number.clear();
    m_current.record.duration = 0;
    m_digitsSent.clear();
    m_second.reset();
    m_secondActive = false;
}

} // namespace carddash::voice
