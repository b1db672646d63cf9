// The call display: the listener's queue and what the window shows of calls.
#include "carddash/ui/CallDisplay.h"

#include "card/TextTable.h"
#include "carddash/ui/DialPadNames.h"
#include "carddash/ui/DialPadRules.h"

namespace carddash::ui {
namespace {

// Builds count pairs of " .", so Dots(3) is " . . ." and a count of zero or less gives an empty
// string.
std::string Dots(int count)
{
    std::string dots;
    for (int i = 0; i < count; ++i)
        dots += " .";
    return dots;
}

} // namespace

// ---- CCallEventQueue

unsigned CCallEventQueue::MessageOf(CallEventKind kind)
{
    switch (kind) {
    case CallEventKind::Ended:
        return kMsgCallEnded;
    case CallEventKind::Incoming:
        return kMsgIncomingCall;
    case CallEventKind::Dialing:
        return kMsgCallDialing;
    case CallEventKind::Connected:
        return kMsgCallConnected;
    case CallEventKind::Forwarded:
        return kMsgCallForwarded;
    case CallEventKind::Ring:
        return kMsgCallRing;
    case CallEventKind::Notice:
        return kMsgCallNotice;
    }
    // Reached only by a value outside the enum, which maps to no message.
    return 0;
}

void CCallEventQueue::Push(CallEvent event)
{
    // The message is taken before the event is moved into the deque.
    const unsigned message = MessageOf(event.kind);
    {
        // The lock covers m_events and m_notice, which Take and LastNotice read under the same
        // lock.
        std::lock_guard<std::mutex> guard(m_lock);
        // The notice text is kept apart from the queue, so LastNotice still has it after the event
        // has been taken.
        if (event.kind == CallEventKind::Notice) m_notice = event.text;
        m_events.push_back(std::move(event));
    }
    // The message is posted outside the lock, one per pushed event. Without m_post, events still
    // queue but nothing is told.
    if (m_post) m_post(message);
}

std::optional<CallEvent> CCallEventQueue::Take()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // First in, first out. An empty queue gives nullopt.
    if (m_events.empty()) return std::nullopt;
    CallEvent event = std::move(m_events.front());
    m_events.pop_front();
    return event;
}

std::string CCallEventQueue::LastNotice() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_notice;
}

void CCallEventQueue::OnCallEnded(voice::CCallManager &manager)
{
    // The ended call's record is complete here; the manager clears it after.
    Push({CallEventKind::Ended, manager.CurrentCall(), manager.SecondCall(), {}});
}

void CCallEventQueue::OnIncoming(voice::CCallManager &manager)
{
    Push({CallEventKind::Incoming, manager.CurrentCall(), std::nullopt, {}});
}

void CCallEventQueue::OnDialing(voice::CCallManager &manager)
{
    Push({CallEventKind::Dialing, manager.CurrentCall(), std::nullopt, {}});
}

void CCallEventQueue::OnConnected(voice::CCallManager &manager)
{
    Push({CallEventKind::Connected, manager.CurrentCall(), std::nullopt, {}});
}

void CCallEventQueue::OnForwarded(const std::string &text)
{
    // Forwarded and notice events carry only text: an empty call record and no second call.
    Push({CallEventKind::Forwarded, {}, std::nullopt, text});
}

void CCallEventQueue::OnRing(voice::CCallManager &manager)
{
    Push({CallEventKind::Ring, manager.CurrentCall(), manager.SecondCall(), {}});
}

void CCallEventQueue::OnNotice(const std::string &text)
{
    Push({CallEventKind::Notice, {}, std::nullopt, text});
}

// ---- CCallDisplay

CCallDisplay::CCallDisplay(ICallDisplayView &view, voice::CCallManager &calls,
                           std::function<std::string(const std::string &)> nameOf)
    : m_view(view), m_calls(calls), m_nameOf(std::move(nameOf))
{
}

std::string CCallDisplay::NumberLineOf(const voice::TCallRecord &call) const
{
    // The name callback is used only when the record has no name, its number is not empty, and a
    // callback exists. Otherwise NumberLine gets an empty name.
    const std::string name = call.name.empty() && !call.number.empty() && m_nameOf ? m_nameOf(call.number) : "";
    return NumberLine(call, name);
}

std::string CCallDisplay::DialingText(int dots) const
{
    // DialingText(2) gives the calling text, then " . .", then two blanks, then the current call's
    // number line.
    return GetText(kTextCalling) + Dots(dots) + "  " + NumberLineOf(m_calls.CurrentCall());
}

std::string CCallDisplay::IncomingText(int dots) const
{
    return GetText(kTextNewCall) + Dots(dots) + "  " + NumberLineOf(m_calls.CurrentCall());
}

std::string CCallDisplay::CallTimerText() const
{
    // The lines are joined with \r\n: the in-call text, the formatted connected time, and the
    // number line. After them come an optional second party or waiting caller, then any digits
    // sent.
    std::string text = GetText(kTextInCall) + "\r\n" + voice::FormatCallTime(m_calls.ConnectedSeconds()) + "\r\n" +
                       NumberLineOf(m_calls.CurrentCall());
    // The second party: a joined call, or a caller waiting to be accepted.
    if (std::optional<voice::TCallRecord> second = m_calls.SecondCall())
        text += "\r\n+ " + NumberLineOf(*second);
    else if (!m_waitingNumber.empty())
        text += "\r\n" + GetText(kTextNewCall) + ": " + m_waitingNumber;
    const std::string digits = m_calls.DigitsSent();
    if (!digits.empty()) text += "\r\n" + digits;
    return text;
}

std::string CCallDisplay::EndedText(const voice::TCallRecord &call, bool connected, bool &playRingEnd) const
{
    // Whether the call was connected, rather than its whole seconds: a call
    // answered and ended within its first second still ended normally.
    playRingEnd = connected;
    // Connected means the call ended normally. Otherwise an incoming call was missed and any other
    // call failed.
    const int text = connected ? kTextCallEnded : call.type == voice::kCallIncoming ? kTextMissedCall : kTextCallFailed;
    return GetText(text) + "\r\n" + NumberLineOf(call);
}

void CCallDisplay::SetThreeWayMode(int mode)
{
    m_threeWayMode = mode;
    m_view.SetThreeWayMode(mode);
}

void CCallDisplay::StopCallTimers()
{
    // The end prompt timer is left alone, since OnEnded starts it right after this.
    for (unsigned id : {kTimerCallDuration, kTimerDialingDots, kTimerIncomingDots})
        m_view.KillTimer(id);
}

void CCallDisplay::OnEvent(const CallEvent &event)
{
    switch (event.kind) {
    case CallEventKind::Dialing:
        OnDialing();
        break;
    case CallEventKind::Incoming:
        OnIncoming(event);
        break;
    case CallEventKind::Connected:
        OnConnected();
        break;
    case CallEventKind::Ended:
        OnEnded(event);
        break;
    case CallEventKind::Ring:
        OnRing(event);
        break;
    case CallEventKind::Notice:
        OnNotice(event);
        break;
    case CallEventKind::Forwarded:
        // The ": text" suffix is added only when the event has text.
        m_view.ShowScreenText(GetText(kTextForwarding) + (event.text.empty() ? "" : ": " + event.text), false);
        break;
    }
}

void CCallDisplay::OnDialing()
{
    m_connected = false;
    // A pending end prompt is cancelled so it cannot replace the dialing text.
    m_view.KillTimer(kTimerEndPrompt);
    m_dialingCounter = 0;
    m_waitingNumber.clear();
    m_view.ShowScreenText(DialingText(0), false);
    m_view.SetTimer(kTimerDialingDots, kCallTimerPeriodMs);
}

void CCallDisplay::OnIncoming(const CallEvent &event)
{
    // The ring line comes first, the caller's number after it: the call is
    // presented once and its number filled in when it arrives.
    const bool numberArrived = m_ringing && m_incomingNumber.empty() && !event.call.number.empty();
    // A repeated ring while ringing is ignored. It goes through only when it brings the first
    // number for a call that had none so far.
    if (m_ringing && !numberArrived) return;
    m_incomingNumber = event.call.number;
    // An empty number shows the unknown-name text. Otherwise the phonebook name is used, falling
    // back to the number.
    const std::string caller = event.call.number.empty() ? GetText(kTextUnknownName) : [&] {
        const std::string name = m_nameOf ? m_nameOf(event.call.number) : "";
        return name.empty() ? event.call.number : name;
    }();
    // Only the first presentation starts the looping ring, shows the dial pad and starts the dots
    // timer. A number that arrives later just redraws the notice and the screen.
    if (!m_ringing) {
        m_ringing = true;
        m_connected = false;
        m_waitingNumber.clear();
        m_view.KillTimer(kTimerEndPrompt);
        m_view.StopSounds();
        m_view.PlaySound(kSoundRing, true);
        m_view.ShowDialPad();
        m_incomingCounter = 0;
        m_view.SetTimer(kTimerIncomingDots, kCallTimerPeriodMs);
    }
    // The exact text is kept so TakeIncomingNoticeAway can hide this notice and no other.
    m_incomingNotice = GetText(kTextNewCall) + " " + caller;
    m_view.ShowNotice(GetText(kTextIncomingNoticeTitle), m_incomingNotice, event.call.number);
    m_view.ShowScreenText(IncomingText(0), false);
}

void CCallDisplay::TakeIncomingNoticeAway()
{
    // Does nothing when no incoming notice is shown.
    if (m_incomingNotice.empty()) return;
    m_view.HideNotice(m_incomingNotice);
    m_incomingNotice.clear();
}

void CCallDisplay::OnConnected()
{
    TakeIncomingNoticeAway();
    m_ringing = false;
    m_connected = true;
    m_incomingNumber.clear();
    m_view.KillTimer(kTimerDialingDots);
    m_view.KillTimer(kTimerIncomingDots);
    m_view.StopSounds();
    m_view.PlaySound(kSoundConnected, false);
    SetThreeWayMode(kThreeWayCallThird);
    m_view.EnableMute(true);
    m_view.ShowScreenText(CallTimerText(), false);
    m_view.SetTimer(kTimerCallDuration, kCallTimerPeriodMs);
}

void CCallDisplay::OnEnded(const CallEvent &event)
{
    // A caller who gave up (a withheld one too) leaves no notice behind.
    TakeIncomingNoticeAway();
    m_ringing = false;
    m_incomingNumber.clear();
    m_waitingNumber.clear();
    StopCallTimers();
    m_view.StopSounds();
    bool playRingEnd = false;
    // EndedText reads m_connected before it is cleared on the next line.
    const std::string text = EndedText(event.call, m_connected, playRingEnd);
    m_connected = false;
    if (playRingEnd) m_view.PlaySound(kSoundRingEnd, false);
    m_view.ShowScreenText(text, false);
    // When this timer fires it may put back the enter-number prompt (see OnTimer).
    m_view.SetTimer(kTimerEndPrompt, kEndPromptPeriodMs);
    SetThreeWayMode(kThreeWayNone);
    m_view.EnableMute(false);
}

void CCallDisplay::OnRing(const CallEvent &event)
{
    // A second call joined: the one called here can be joined into a
    // three-way call, an accepted waiting call switched with.
    m_view.StopSounds();
    m_waitingNumber.clear();
    // An outgoing second call offers joining and any other offers switching. With no second call
    // the mode stays as it was.
    if (event.second) SetThreeWayMode(event.second->type == voice::kCallOutgoing ? kThreeWayStart : kThreeWaySwitch);
    m_view.ShowScreenText(CallTimerText(), false);
}

void CCallDisplay::OnNotice(const CallEvent &event)
{
    const int state = m_calls.State();
    // A waiting-call notice matters only while a call is in progress.
    if (state != voice::kCallInIncoming && state != voice::kCallInOutgoing) return;
    // The waiting caller by the phonebook's name, else the number.
    const std::string name = event.text.empty() || !m_nameOf ? std::string() : m_nameOf(event.text);
    // Text "5551234" with a phonebook name shows the name, and without one shows "5551234". Empty
    // text shows the unknown-name text.
    m_waitingNumber = event.text.empty() ? GetText(kTextUnknownName) : name.empty() ? event.text : name;
    SetThreeWayMode(kThreeWayAcceptWaiting);
    m_view.ShowScreenText(CallTimerText(), false);
}

void CCallDisplay::OnTimer(unsigned id)
{
    switch (id) {
    case kTimerCallDuration:
        // The duration timer stops itself once no call is in progress.
        if (m_calls.State() == voice::kCallInIncoming || m_calls.State() == voice::kCallInOutgoing)
            m_view.ShowScreenText(CallTimerText(), false);
        else
            m_view.KillTimer(kTimerCallDuration);
        break;
    case kTimerDialingDots:
        if (m_calls.State() != voice::kCallDialing) {
            m_view.KillTimer(kTimerDialingDots);
            break;
        }
        ++m_dialingCounter;
        // The counter modulo 4 cycles the dots: counter 5 shows one dot, and counter 4 shows none.
        m_view.ShowScreenText(DialingText(m_dialingCounter % 4), false);
        break;
    case kTimerIncomingDots:
        if (m_calls.State() != voice::kCallRinging) {
            m_view.KillTimer(kTimerIncomingDots);
            break;
        }
        ++m_incomingCounter;
        m_view.ShowScreenText(IncomingText(m_incomingCounter % 4), false);
        break;
    case kTimerEndPrompt:
        // Only seen on the dial pad: elsewhere the prompt waits for it.
        if (!m_view.DialPadShown()) break;
        if (m_calls.State() == voice::kCallIdle && m_calls.TypedNumber().empty())
            m_view.ShowScreenText(GetText(kTextEnterNumber), false);
        m_view.KillTimer(kTimerEndPrompt);
        break;
    default:
        break;
    }
}

void CCallDisplay::RefreshAfterKey()
{
    const int state = m_calls.State();
    // Idle shows the typed number and in-call shows the call text. Any other state leaves the
    // screen as it is.
    if (state == voice::kCallIdle)
        m_view.ShowScreenText(m_calls.TypedNumber(), true);
    else if (state == voice::kCallInIncoming || state == voice::kCallInOutgoing)
        m_view.ShowScreenText(CallTimerText(), false);
}

void CCallDisplay::ShowPromptIfEmpty()
{
    // The same condition OnTimer uses for the end prompt: idle with nothing typed.
    if (m_calls.State() == voice::kCallIdle && m_calls.TypedNumber().empty())
        m_view.ShowScreenText(GetText(kTextEnterNumber), false);
}

} // namespace carddash::ui
