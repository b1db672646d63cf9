// Control commands of the voice side: the far end calling, answering,
// hanging up and giving up, network flash, timing, busy numbers, and what
// the card was asked to do.
#include "ControlArgs.h"
#include "cardsim/SimCard.h"

#include <fstream>
#include <initializer_list>

namespace cardsim {
namespace {

// Returned for any "call" line that matches no subcommand form, and by the Sound, Tone, Heard and
// Timing handlers when the word count is wrong.
const char *const kUsage =
    "usage: call incoming <number|withheld>, call cancel, call connect, call hangup, call flash, "
    "call connect-delay <ms|off>, call ring-interval <ms>, call busy <number> [reason], "
    "call busy <number> off, call status, call scenario [<name> ...], call three-way, "
    "call sound [on|off], call tone <hz> [level], call heard <file>";

// Returned by Scenario when the name is unknown, a time is not a number, or there are more words
// than the scenario takes.
const char *const kScenarioUsage =
    "usage: call scenario answered [ring-ms] [talk-ms] | unanswered [ring-ms] | busy [ring-ms] | "
    "dropped [ring-ms] [talk-ms] | waiting <number|withheld> [after-ms] [give-up-ms] | three-way [ring-ms] | "
    "withheld [give-up-ms] | incoming <number> [give-up-ms] | none";

// The scenario's numbers, in the order given; false when one is not a number.
bool ScenarioTimes(const ControlArgs &a, size_t first, std::initializer_list<int *> values)
{
    // Words are taken from `first` and written through the pointers in order, so the caller's
    // defaults stay in any value whose word is missing.
    size_t i = first;
    for (int *value : values) {
        if (i >= a.words.size()) break;
        // A word that is not a number fails the whole scenario at once, and the values already
        // written are thrown away with `s`.
        if (!ParseControlInt(a.words[i++], *value)) return false;
    }
    // Leftover words make the line fail; for example "call scenario answered 1 2 3" has 6 words,
    // two values take words 3 and 4, and i stops at 5, which is less than 6.
    return i >= a.words.size();
}

std::string Scenario(SimCard &card, const ControlArgs &a)
{
    // The bare "call scenario" reports the armed scenario and the running one, each "-" when its
    // name is empty.
    if (a.words.size() == 2) {
        const VoiceState voice = card.State().voice;
        auto name = [](const CallScenario &s) { return s.name.empty() ? std::string("-") : s.name; };
        return "OK armed=" + name(voice.scenario) + " running=" + name(voice.running);
    }
    // Each branch sets its defaults before ScenarioTimes, so omitted times keep them; for example
    // "dropped 20" gives ringMs 20 and talkMs 3000.
    CallScenario s;
    s.name = a.words[2];
    bool ok = false;
    if (s.name == "answered" || s.name == "three-way") {
        s.farEnd = FarEnd::Answers;
        ok = ScenarioTimes(a, 3, {&s.ringMs, &s.talkMs});
        // three-way takes only a ring time, so at most 4 words.
        if (s.name == "three-way") ok = ok && a.words.size() <= 4;
    } else if (s.name == "dropped") {
        s.farEnd = FarEnd::Answers;
        s.talkMs = 3000;
        ok = ScenarioTimes(a, 3, {&s.ringMs, &s.talkMs});
    } else if (s.name == "unanswered") {
        s.farEnd = FarEnd::NoAnswer;
        s.ringMs = 30000;
        ok = ScenarioTimes(a, 3, {&s.ringMs});
    } else if (s.name == "busy") {
        s.farEnd = FarEnd::Busy;
        ok = ScenarioTimes(a, 3, {&s.ringMs});
    } else if (s.name == "waiting" && a.words.size() >= 4) {
        s.farEnd = FarEnd::Answers;
        // "withheld" is stored as an empty number, which the number check below lets through.
        s.waitingNumber = a.words[3] == "withheld" ? std::string() : a.words[3];
        s.waitingAfterMs = 1000;
        ok = ScenarioTimes(a, 4, {&s.waitingAfterMs, &s.giveUpMs});
    } else if (s.name == "withheld") {
        ok = ScenarioTimes(a, 3, {&s.giveUpMs});
    } else if (s.name == "incoming" && a.words.size() >= 4) {
        s.waitingNumber = a.words[3];
        // A withheld caller is the "withheld" scenario, so "incoming withheld" is refused here.
        ok = a.words[3] != "withheld" && ScenarioTimes(a, 4, {&s.giveUpMs});
    } else if (s.name == "none" && a.words.size() == 3) {
        // A default CallScenario has an empty name, so the status shows "armed=-" afterwards;
        // "none" takes no further words.
        s = CallScenario();
        ok = true;
    }
    if (!ok) return ControlFail(kScenarioUsage);
    // Only digits, '*', '#' and '+' are allowed; for example "waiting 12a" fails here after the
    // usage checks have passed.
    if (s.waitingNumber.find_first_not_of("0123456789*#+") != std::string::npos) return ControlFail("bad number");
    if (card.StartCallScenario(s)) return kControlOk;
    // When the card refuses, a removed card is reported first; otherwise the refusal names the
    // current call state.
    if (!card.IsInserted()) return ControlFail("card removed");
    return ControlFail("line busy (" + std::string(CallStateName(card.State().voice.state)) + ")");
}

// OK on=0|1 running=0|1 tone=<hz>/<level> sent=.. dropped=.. heard=..
std::string Sound(SimCard &card, const ControlArgs &a)
{
    // Starts from the current settings, so switching sound on or off keeps the tone frequency and
    // level.
    CallSound sound = card.State().voice.sound;
    if (a.words.size() == 3) {
        if (a.words[2] != "on" && a.words[2] != "off") return ControlFail(kUsage);
        sound.on = a.words[2] == "on";
        // The result of SetCallSound is not checked for on/off.
        card.SetCallSound(sound);
        return kControlOk;
    }
    if (a.words.size() != 2) return ControlFail(kUsage);
    const SimCard::CallSoundCounts counts = card.CallSoundStatus();
    return "OK on=" + std::string(sound.on ? "1" : "0") + " running=" + (counts.running ? "1" : "0") +
           " tone=" + std::to_string(sound.toneHz) + "/" + std::to_string(sound.toneLevel) +
           " sent=" + std::to_string(counts.sent) + " dropped=" + std::to_string(counts.dropped) +
           " heard=" + std::to_string(counts.heard);
}

std::string Tone(SimCard &card, const ControlArgs &a)
{
    // A copy of the current settings, so a line without a level keeps the present level.
    CallSound sound = card.State().voice.sound;
    if (a.words.size() < 3 || a.words.size() > 4) return ControlFail(kUsage);
    if (!ParseControlInt(a.words[2], sound.toneHz) ||
        (a.words.size() == 4 && !ParseControlInt(a.words[3], sound.toneLevel)))
        return ControlFail("not a number");
    // The range check is left to SetCallSound; its refusal becomes "out of range".
    return card.SetCallSound(sound) ? kControlOk : ControlFail("out of range");
}

// Writes the samples received during the current or last call to a file
// (raw 16-bit little-endian): OK <samples>.
std::string Heard(SimCard &card, const ControlArgs &a)
{
    const std::string path = a.After(2);
    if (path.empty()) return ControlFail(kUsage);
    const std::vector<int16_t> heard = card.CallSoundHeard();
    std::string bytes;
    bytes.reserve(2 * heard.size());
    for (int16_t sample : heard) {
        // The cast to uint16_t makes the shift well defined for negative samples; for example -2
        // (0xFFFE) is written as FE then FF, low byte first.
        bytes += static_cast<char>(static_cast<uint16_t>(sample) & 0xFF);
        bytes += static_cast<char>(static_cast<uint16_t>(sample) >> 8);
    }
    // trunc replaces any earlier file, and a file that cannot be opened makes the write below
    // fail.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush())
        return ControlFail("cannot write " + path);
    // The count is in samples, not bytes.
    return "OK " + std::to_string(heard.size());
}

std::string Joined(const std::vector<std::string> &items)
{
    // "-" marks an empty list and "~" an empty item, so every field in the status line stays one
    // space-free token; for example {"1", "", "2"} gives "1,~,2".
    if (items.empty()) return "-";
    std::string out;
    for (const std::string &item : items)
        out += (out.empty() ? "" : ",") + (item.empty() ? "~" : item);
    return out;
}

// OK state=.. number=.. waiting=.. speaker=.. mic=.. mute=.. dialled=.. dtmf=.. flash=.. tones=..
// Lists are comma-separated, "-" when empty, "~" for an empty item.
std::string Status(SimCard &card)
{
    // Each tone is shown as frequency/level/duration.
    const VoiceState voice = card.State().voice;
    std::vector<std::string> tones;
    for (const ToneRecord &t : voice.tones)
        tones.push_back(std::to_string(t.frequency) + "/" + std::to_string(t.level) + "/" + std::to_string(t.duration));
    return "OK state=" + std::string(CallStateName(voice.state)) +
           " number=" + (voice.number.empty() ? "-" : voice.number) +
           " waiting=" + (voice.waitingNumber.empty() ? "-" : voice.waitingNumber) +
           " speaker=" + std::to_string(voice.speakerLevel) + " mic=" + std::to_string(voice.micLevel) +
           " mute=" + (voice.muted ? "1" : "0") + " dialled=" + Joined(voice.dialled) + " dtmf=" + Joined(voice.dtmf) +
           " flash=" + Joined(voice.flashes) + " tones=" + Joined(tones);
}

std::string Timing(SimCard &card, const ControlArgs &a)
{
    VoiceState voice = card.State().voice;
    // Both values start from the card's current ones, so setting one keeps the other.
    int connect = voice.connectDelayMs, ring = voice.ringIntervalMs;
    if (a.words.size() != 3) return ControlFail(kUsage);
    // Only connect-delay accepts "off", which becomes -1; "ring-interval off" fails the parse and
    // gives "not a number".
    bool ok = a.words[1] == "connect-delay"
                  ? (a.words[2] == "off" ? (connect = -1, true) : ParseControlInt(a.words[2], connect))
                  : ParseControlInt(a.words[2], ring);
    if (!ok) return ControlFail("not a number");
    return card.SetCallTiming(connect, ring) ? kControlOk : ControlFail("out of range");
}

std::string Call(SimCard &card, const ControlArgs &a)
{
    // With no subcommand this is empty and the line falls through to the usage answer.
    const std::string what = a.words.size() > 1 ? a.words[1] : std::string();
    // Read before any change, so a busy refusal reports the state the line was in.
    const std::string state = CallStateName(card.State().voice.state);
    if (what == "incoming" && a.words.size() == 3) {
        std::string number = a.words[2] == "withheld" ? std::string() : a.words[2];
        if (card.IncomingCall(number)) return kControlOk;
        if (!card.IsInserted()) return ControlFail("card removed");
        // Failure reasons are tried in order: card removed, incoming calls barred, a bad number,
        // and otherwise a busy line.
        if (card.State().security.incomingBarred) return ControlFail("incoming calls barred");
        return ControlFail(number.find_first_not_of("0123456789*#+") != std::string::npos
                               ? "bad number"
                               : "line busy (" + state + ")");
    }
    // These subcommands take no arguments; with extra words they fall through to the usage answer.
    if (a.words.size() == 2) {
        if (what == "cancel") return card.CancelIncomingCall() ? kControlOk : ControlFail("no incoming call");
        if (what == "connect") return card.RemoteAnswer() ? kControlOk : ControlFail("no call being dialled");
        if (what == "hangup") return card.RemoteHangup() ? kControlOk : ControlFail("no call");
        // Any refusal of a flash is reported as a removed card.
        if (what == "flash") return card.NetworkFlash() ? kControlOk : ControlFail("card removed");
        if (what == "status") return Status(card);
        if (what == "three-way") {
            const VoiceState voice = card.State().voice;
            return "OK third=" + (voice.thirdParty.empty() ? std::string("-") : voice.thirdParty) +
                   " joined=" + (voice.conference ? "1" : "0");
        }
    }
    if (what == "scenario") return Scenario(card, a);
    if (what == "sound") return Sound(card, a);
    if (what == "tone") return Tone(card, a);
    if (what == "heard") return Heard(card, a);
    if (what == "connect-delay" || what == "ring-interval") return Timing(card, a);
    if (what == "busy" && (a.words.size() == 3 || a.words.size() == 4)) {
        int reason = 17; // "user busy"
        // "off" becomes reason -1, and any other fourth word must be a number.
        if (a.words.size() == 4 && a.words[3] == "off")
            reason = -1;
        else if (a.words.size() == 4 && !ParseControlInt(a.words[3], reason))
            return ControlFail("not a number");
        return card.SetBusyNumber(a.words[2], reason) ? kControlOk : ControlFail("bad number");
    }
    return ControlFail(kUsage);
}

} // namespace

void AddVoiceControl(ControlTable &table)
{
    // Every "call" subcommand goes through this one entry, and Call dispatches on the second word.
    table["call"] = Call;
}

} // namespace cardsim
