// Control commands of the voice side: the far end calling, answering,
// hanging up and giving up, network flash, timing, busy numbers, and what
// the card was asked to do.
#include "ControlArgs.h"
#include "cardsim/SimCard.h"

namespace cardsim {
namespace {

const char *const kUsage =
    "usage: call incoming <number|withheld>, call cancel, call connect, call hangup, call flash, "
    "call connect-delay <ms|off>, call ring-interval <ms>, call busy <number> [reason], "
    "call busy <number> off, call status";

std::string Joined(const std::vector<std::string> &items)
{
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
    int connect = voice.connectDelayMs, ring = voice.ringIntervalMs;
    if (a.words.size() != 3) return ControlFail(kUsage);
    bool ok = a.words[1] == "connect-delay"
                  ? (a.words[2] == "off" ? (connect = -1, true) : ParseControlInt(a.words[2], connect))
                  : ParseControlInt(a.words[2], ring);
    if (!ok) return ControlFail("not a number");
    return card.SetCallTiming(connect, ring) ? kControlOk : ControlFail("out of range");
}

std::string Call(SimCard &card, const ControlArgs &a)
{
    const std::string what = a.words.size() > 1 ? a.words[1] : std::string();
    const std::string state = CallStateName(card.State().voice.state);
    if (what == "incoming" && a.words.size() == 3) {
        std::string number = a.words[2] == "withheld" ? std::string() : a.words[2];
        if (card.IncomingCall(number)) return kControlOk;
        if (!card.IsInserted()) return ControlFail("card removed");
        if (card.State().security.incomingBarred) return ControlFail("incoming calls barred");
        return ControlFail(number.find_first_not_of("0123456789*#+") != std::string::npos
                               ? "bad number"
                               : "line busy (" + state + ")");
    }
    if (a.words.size() == 2) {
        if (what == "cancel") return card.CancelIncomingCall() ? kControlOk : ControlFail("no incoming call");
        if (what == "connect") return card.RemoteAnswer() ? kControlOk : ControlFail("no call being dialled");
        if (what == "hangup") return card.RemoteHangup() ? kControlOk : ControlFail("no call");
        if (what == "flash") return card.NetworkFlash() ? kControlOk : ControlFail("card removed");
        if (what == "status") return Status(card);
    }
    if (what == "connect-delay" || what == "ring-interval") return Timing(card, a);
    if (what == "busy" && (a.words.size() == 3 || a.words.size() == 4)) {
        int reason = 17; // "user busy"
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
    table["call"] = Call;
}

} // namespace cardsim
