// Voice calls: dialling ("ATD<number>;", answered by "+ZCORG" and later
// "+ZCCNT" or "+ZCEND"), answering ("ATA"), hanging up ("ATH"), flash
// ("+ZFLSH"), DTMF ("+VTS"), local tones ("+ZTONE"), speaker and microphone
// levels ("+VGR", "+VGT") and mute ("+CMUT"); and the far end's side:
// incoming calls ("RING", "+CLIP", "+CCWA"), answering and hanging up.
#include "CardEvents.h"

#include <algorithm>
#include <utility>

namespace cardsim {
namespace {

// Implements the voice-call AT commands, plus the far-end actions the control side calls, all
// working on card.voice. A call goes from Idle to Dialling or Incoming, then to Active. It
// switches between Active and Waiting while a second caller knocks. Delayed events go through
// output.After with voice.callId as the token, and each timer callback checks that token and the
// expected state first, so a timer left from an ended call does nothing. Dial moves an armed
// voice.scenario into voice.running, which Connect uses for the far end's hang-up and a second
// caller.
constexpr int kFallbackDelayMs = 300;
// Upper bound for "+VGR" and "+VGT"; the test form reports "(0-5)" from it.
constexpr int kMaxLevel = 5;
// The end reasons of calls that did not connect: user busy, no answer.
constexpr const char *kReasonBusy = "17";
constexpr const char *kReasonNoAnswer = "19";

bool IsInCall(CallState state)
{
    // Waiting counts as being in a call because the first call stays connected while the second
    // caller waits.
    return state == CallState::Active || state == CallState::Waiting;
}

bool OnlyOf(const std::string &text, const char *allowed)
{
    // An empty text never passes, so "ATD;" is an error.
    return !text.empty() && text.find_first_not_of(allowed) == std::string::npos;
}

int SecondsConnected(const VoiceState &voice, uint64_t nowMs)
{
    if (!IsInCall(voice.state) || nowMs < voice.connectedAtMs) return 0;
    // Gives whole seconds, rounded down: a call connected 2999 ms ago gives 2. Gives 0 when not
    // connected or when nowMs is earlier than the connection time.
    return static_cast<int>((nowMs - voice.connectedAtMs) / 1000);
}

// Ends whatever call there is with "+ZCEND: <seconds connected>".
void EndCall(VoiceState &voice, uint64_t nowMs, CardOutput &output)
{
    // The seconds are read before DropCall, so they come from the call being ended.
    int seconds = SecondsConnected(voice, nowMs);
    DropCall(voice);
    output.Line("+ZCEND: " + std::to_string(seconds));
}

// Declared ahead because Connect schedules them.
void SecondCaller(TimerContext &context);
void FarEndHangsUp(TimerContext &context);

void Connect(VoiceState &voice, uint64_t nowMs, CardOutput &output)
{
    voice.state = CallState::Active;
    voice.connectedAtMs = nowMs;
    output.Line("+ZCCNT: 1");
    const CallScenario &script = voice.running;
    // A negative talkMs or waitingAfterMs leaves that event out. Both timers carry the callId, so
    // they do nothing once this call has ended.
    if (script.talkMs >= 0) output.After(static_cast<uint64_t>(script.talkMs), FarEndHangsUp, voice.callId);
    if (script.waitingAfterMs >= 0)
        output.After(static_cast<uint64_t>(script.waitingAfterMs), SecondCaller, voice.callId, script.waitingNumber);
}

std::string ClipLine(const char *prefix, const std::string &number)
{
    if (number.empty()) return std::string(prefix) + "\"\",128"; // withheld
    // A number starting with '+' gets type 145, any other 129, the same rule as NumberType. For
    // example "+123" gives +CLIP: "+123",145.
    return std::string(prefix) + "\"" + number + "\"," + (number[0] == '+' ? "145" : "129");
}

void Ring(const VoiceState &voice, CardOutput &output)
{
    output.Line("RING");
    output.Line(ClipLine("+CLIP: ", voice.number));
    // Each ring schedules the next one ringIntervalMs later. The chain stops once the call is
    // answered, dropped or replaced, because the callback checks both state and callId.
    output.After(
        static_cast<uint64_t>(voice.ringIntervalMs),
        [](TimerContext &context) {
            VoiceState &voice = context.card.voice;
            if (voice.state == CallState::Incoming && voice.callId == context.timer.token) Ring(voice, context.output);
        },
        voice.callId);
}

bool IsEmergencyNumber(const CardState &card, const std::string &number)
{
    // Emergency numbers are the entries of the phonebook storage "EN". Without that storage
    // nothing counts as emergency, and the match is on the exact number string.
    auto it = card.phonebook.storages.find("EN");
    if (it == card.phonebook.storages.end()) return false;
    return std::any_of(it->second.entries.begin(), it->second.entries.end(),
                       [&](const auto &entry) { return entry.second.number == number; });
}

// Only emergency numbers get through without a usable R-UIM (a card without
// a slot keeps its identity itself) or while outgoing calls are barred.
bool MayDial(const CardState &card, const std::string &number)
{
    if (IsEmergencyNumber(card, number)) return true;
    bool identity = card.ruim == RuimState::Ready || card.ruim == RuimState::Unsupported;
    return identity && !card.security.outgoingBarred;
}

void ConnectDialled(TimerContext &context)
{
    VoiceState &voice = context.card.voice;
    // Does nothing if the call was hung up, answered remotely or replaced before the delay ran
    // out.
    if (voice.state == CallState::Dialling && voice.callId == context.timer.token)
        Connect(voice, context.nowMs, context.output);
}

void FailDialled(TimerContext &context)
{
    VoiceState &voice = context.card.voice;
    if (voice.state != CallState::Dialling || voice.callId != context.timer.token) return;
    DropCall(voice);
    // The timer's text is the end reason: "17", "19" or the code configured for a busy number.
    context.output.Line("+ZCEND: " + context.timer.text);
}

// A caller of a scenario who was not answered (or taken) in time gives up.
void CallerGivesUp(TimerContext &context)
{
    VoiceState &voice = context.card.voice;
    if (voice.callId != context.timer.token) return;
    if (voice.state == CallState::Incoming) {
        DropCall(voice);
        context.output.Line("+ZCEND: 0");
    } else if (voice.state == CallState::Waiting && voice.waitingNumber == context.timer.text) {
        voice.state = CallState::Active;
        voice.waitingNumber.clear();
    }
}

void SecondCaller(TimerContext &context)
{
    VoiceState &voice = context.card.voice;
    // A second caller knocks only on an active call, never on one that already has a caller
    // waiting.
    if (voice.state != CallState::Active || voice.callId != context.timer.token) return;
    voice.state = CallState::Waiting;
    voice.waitingNumber = context.timer.text;
    context.output.Line(ClipLine("+CCWA: ", voice.waitingNumber));
    if (voice.running.giveUpMs >= 0)
        context.output.After(static_cast<uint64_t>(voice.running.giveUpMs), CallerGivesUp, voice.callId,
                             voice.waitingNumber);
}

void FarEndHangsUp(TimerContext &context)
{
    VoiceState &voice = context.card.voice;
    if (IsInCall(voice.state) && voice.callId == context.timer.token) EndCall(voice, context.nowMs, context.output);
}

// "ATD<number>;" is a voice call; without the ';' it is a data call, which
// only the modem port makes.
CommandResult Dial(CommandContext &context, const AtCommand &command)
{
    std::string number = command.args;
    if (number.empty()) return Error();
    if (number.back() != ';') return DataDial(context, command);
    // The ';' and any spaces are stripped before the digit check, so "ATD 12 34;" dials "1234".
    number.pop_back();
    number.erase(std::remove(number.begin(), number.end(), ' '), number.end());
    if (!OnlyOf(number, "0123456789*#+")) return Error();
    VoiceState &voice = context.card.voice;
    // Any call in progress, or a number MayDial rejects, gives the "not allowed" CME error.
    if (voice.state != CallState::Idle || !MayDial(context.card, number)) return CmeError(kCmeNotAllowed);

    DropCall(voice); // a fresh call id
    voice.state = CallState::Dialling;
    voice.number = number;
    voice.dialled.push_back(number);
    context.output.Line("+ZCORG: " + number);
    auto busy = voice.busyNumbers.find(number);
    // Precedence is an armed scenario first, then the busy list, then connectDelayMs. If none
    // applies and the delay is negative, no timer is set, and the call stays Dialling until
    // RemoteAnswer, RemoteHangup or "ATH".
    if (voice.scenario.farEnd != FarEnd::Default) {
        // The armed scenario decides this call, once.
        voice.running = std::exchange(voice.scenario, CallScenario());
        const auto ring = static_cast<uint64_t>(voice.running.ringMs);
        // Answers leads to ConnectDialled after ringMs. Busy fails with reason 17, and any other
        // far end with 19.
        if (voice.running.farEnd == FarEnd::Answers)
            context.output.After(ring, ConnectDialled, voice.callId);
        else
            context.output.After(ring, FailDialled, voice.callId,
                                 voice.running.farEnd == FarEnd::Busy ? kReasonBusy : kReasonNoAnswer);
    } else if (busy != voice.busyNumbers.end()) {
        // A busy number fails after connectDelayMs, or after kFallbackDelayMs when that is
        // negative. The end reason is the code stored for that number.
        int delay = voice.connectDelayMs >= 0 ? voice.connectDelayMs : kFallbackDelayMs;
        context.output.After(static_cast<uint64_t>(delay), FailDialled, voice.callId, std::to_string(busy->second));
    } else if (voice.connectDelayMs >= 0) {
        context.output.After(static_cast<uint64_t>(voice.connectDelayMs), ConnectDialled, voice.callId);
    }
    return Ok();
}

CommandResult Answer(CommandContext &context, const AtCommand &command)
{
    VoiceState &voice = context.card.voice;
    // Only a bare "ATA" while ringing is accepted. Connect then starts the timers of
    // voice.running, which StartScenario sets for incoming scenarios.
    if (!command.args.empty() || voice.state != CallState::Incoming) return Error();
    Connect(voice, context.nowMs, context.output);
    return Ok();
}

CommandResult Hangup(CommandContext &context, const AtCommand &command)
{
    // Accepts "ATH" and "ATH0". A data call is hung up first, and with no call at all "ATH" still
    // answers OK.
    if (command.args != "" && command.args != "0") return Error();
    if (HangUpDataCall(context)) return Ok();
    if (context.card.voice.state != CallState::Idle) EndCall(context.card.voice, context.nowMs, context.output);
    return Ok();
}

// A flash during a waiting call takes the waiting caller.
CommandResult Flash(CommandContext &context, const AtCommand &command)
{
    VoiceState &voice = context.card.voice;
    // The action form has no digits and is recorded as an empty string.
    std::string digits = command.form == AtForm::Set ? Unquote(command.args) : std::string();
    if ((command.form != AtForm::Action && command.form != AtForm::Set) || !IsInCall(voice.state) ||
        (command.form == AtForm::Set && !OnlyOf(digits, "0123456789*#")))
        return Error();
    // Every accepted flash is recorded, including single digits such as "5" that change nothing
    // else. The waiting-caller case below is checked before the three-way cases, so it wins
    // whatever the digits are.
    voice.flashes.push_back(digits);
    if (voice.state == CallState::Waiting) {
        voice.number = voice.waitingNumber;
        voice.waitingNumber.clear();
        voice.state = CallState::Active;
    } else if (digits.size() > 1) {
        // Three-way calling: a number reaches a third party, "3" joins it
        // to the call, "2" drops it again.
        voice.thirdParty = digits;
        voice.conference = false;
    } else if (digits == "3" && !voice.thirdParty.empty()) {
        voice.conference = true;
    } else if (digits == "2") {
        voice.thirdParty.clear();
        voice.conference = false;
    }
    return Ok();
}

CommandResult Dtmf(CommandContext &context, const AtCommand &command)
{
    VoiceState &voice = context.card.voice;
    std::string digits = Unquote(command.args);
    // Accepts one or more of 0-9, *, # and A-D, and only during a call.
    if (command.form != AtForm::Set || !IsInCall(voice.state) || !OnlyOf(digits, "0123456789*#ABCD")) return Error();
    voice.dtmf.push_back(digits);
    return Ok();
}

// AT+ZTONE=1,1,<frequency>,<level>,<duration>
CommandResult Tone(CommandContext &context, const AtCommand &command)
{
    if (command.form != AtForm::Set) return Error();
    std::vector<std::string> fields = SplitArgs(command.args);
    int values[5] = {};
    if (fields.size() != 5) return Error();
    // All five fields must be decimal, but only the last three are kept.
    for (size_t i = 0; i < fields.size(); ++i)
        if (!ParseDecimal(fields[i], values[i])) return Error();
    context.card.voice.tones.push_back(ToneRecord{values[2], values[3], values[4]});
    return Ok();
}

CommandResult Level(CommandContext &context, const AtCommand &command, const char *prefix, int &level)
{
    switch (command.form) {
    case AtForm::Read:
        context.lines.Add(std::string(prefix) + std::to_string(level));
        return Ok();
    case AtForm::Test:
        context.lines.Add(std::string(prefix) + "(0-" + std::to_string(kMaxLevel) + ")");
        return Ok();
    case AtForm::Set: {
        int value = 0;
        // A value above kMaxLevel is rejected and the old level is kept.
        if (!ParseDecimal(command.args, value) || value > kMaxLevel) return Error();
        level = value;
        return Ok();
    }
    // The bare action form is not supported and ends in Error.
    case AtForm::Action:
        break;
    }
    return Error();
}

CommandResult SpeakerLevel(CommandContext &context, const AtCommand &command)
{
    return Level(context, command, "+VGR: ", context.card.voice.speakerLevel);
}

CommandResult MicLevel(CommandContext &context, const AtCommand &command)
{
    return Level(context, command, "+VGT: ", context.card.voice.micLevel);
}

CommandResult Mute(CommandContext &context, const AtCommand &command)
{
    if (command.form == AtForm::Read) {
        context.lines.Add(std::string("+CMUT: ") + (context.card.voice.muted ? "1" : "0"));
        return Ok();
    }
    // Only "0" and "1" are accepted.
    if (command.form != AtForm::Set || (command.args != "0" && command.args != "1")) return Error();
    context.card.voice.muted = command.args == "1";
    return Ok();
}

} // namespace

bool IncomingCall(CardState &card, const std::string &number, CardOutput &output, std::string &error)
{
    VoiceState &voice = card.voice;
    // An empty number is accepted and rings as a withheld caller.
    if (!number.empty() && !OnlyOf(number, "0123456789*#+")) {
        error = "bad number";
        return false;
    }
    if (card.security.incomingBarred) {
        error = "incoming calls barred";
        return false;
    }
    // During an active call the new caller becomes the waiting one. In any other non-idle state
    // the line is reported busy.
    if (voice.state == CallState::Active) {
        voice.state = CallState::Waiting;
        voice.waitingNumber = number;
        output.Line(ClipLine("+CCWA: ", number));
        return true;
    }
    if (voice.state != CallState::Idle) {
        error = std::string("line busy (") + CallStateName(voice.state) + ")";
        return false;
    }
    DropCall(voice);
    voice.state = CallState::Incoming;
    voice.number = number;
    Ring(voice, output);
    return true;
}

bool CancelIncomingCall(CardState &card, CardOutput &output, std::string &error)
{
    VoiceState &voice = card.voice;
    if (voice.state == CallState::Incoming) {
        DropCall(voice);
        output.Line("+ZCEND: 0");
        return true;
    }
    // A waiting caller hangs up without any line being sent; the active call simply continues.
    if (voice.state == CallState::Waiting) {
        voice.state = CallState::Active;
        voice.waitingNumber.clear();
        return true;
    }
    error = "no incoming call";
    return false;
}

bool RemoteAnswer(CardState &card, uint64_t nowMs, CardOutput &output, std::string &error)
{
    if (card.voice.state != CallState::Dialling) {
        error = "no call being dialled";
        return false;
    }
    // Connect moves the call out of Dialling, so any pending ConnectDialled or FailDialled timer
    // then does nothing.
    Connect(card.voice, nowMs, output);
    return true;
}

bool RemoteHangup(CardState &card, uint64_t nowMs, CardOutput &output, std::string &error)
{
    if (card.voice.state == CallState::Idle) {
        error = "no call";
        return false;
    }
    // Also ends ringing or dialling calls, reporting 0 seconds because they never connected.
    EndCall(card.voice, nowMs, output);
    return true;
}

void NetworkFlash(CardOutput &output)
{
    // Only the "+ZFLSH" line is sent; the call state does not change.
    output.Line("+ZFLSH");
}

bool StartScenario(CardState &card, const CallScenario &scenario, CardOutput &output, std::string &error)
{
    VoiceState &voice = card.voice;
    if (scenario.name == "incoming" || scenario.name == "withheld") {
        // These scenarios take the caller's number from waitingNumber.
        if (!IncomingCall(card, scenario.waitingNumber, output, error)) return false;
        if (voice.state != CallState::Incoming) { // it came as a waiting call
            // Only giveUpMs is taken over, so the active call keeps the talk and second-caller
            // settings of its running scenario.
            voice.running.giveUpMs = scenario.giveUpMs;
        } else {
            voice.running = scenario;
        }
        if (scenario.giveUpMs >= 0)
            output.After(static_cast<uint64_t>(scenario.giveUpMs), CallerGivesUp, voice.callId, scenario.waitingNumber);
        return true;
    }
    // A "waiting" scenario with no active call falls through and is armed for the next dialled
    // call, like any other scenario.
    if (scenario.name == "waiting" && voice.state == CallState::Active) {
        // A call is up already: the second caller comes from now on.
        voice.running.waitingNumber = scenario.waitingNumber;
        voice.running.waitingAfterMs = scenario.waitingAfterMs;
        voice.running.giveUpMs = scenario.giveUpMs;
        // The second caller is timed from now, not from when the call connected.
        output.After(static_cast<uint64_t>(scenario.waitingAfterMs), SecondCaller, voice.callId,
                     scenario.waitingNumber);
        return true;
    }
    voice.scenario = scenario; // for the next dialled call ("none" forgets it)
    return true;
}

void AddVoiceCommands(CommandTable &table)
{
    // "D" covers both voice and data dialling; Dial tells them apart by the trailing ';'.
    table.Add("D", Dial);
    table.Add("A", Answer);
    table.Add("H", Hangup);
    table.Add("+ZFLSH", Flash);
    table.Add("+VTS", Dtmf);
    table.Add("+ZTONE", Tone);
    table.Add("+VGR", SpeakerLevel);
    table.Add("+VGT", MicLevel);
    table.Add("+CMUT", Mute);
}

} // namespace cardsim
