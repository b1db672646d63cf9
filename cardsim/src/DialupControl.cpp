// Control commands of the modem port's dial-up ("dial ...") and of the
// card's devices ("kind", "face").
#include "ControlArgs.h"
#include "cardsim/SimCard.h"

namespace cardsim {
namespace {

std::string DialStatus(SimCard &card)
{
    // Puts the state on one line of key=value pairs, with "-" for an empty number or user.
    const DataCall call = card.State().dataCall;
    return "OK state=" + std::string(DataCallStateName(call.state)) + " number=" +
           (call.number.empty() ? "-" : call.number) + " sent=" + std::to_string(call.bytesSent) +
           " received=" + std::to_string(call.bytesReceived) + " answer=" + DialAnswerName(call.answer) +
           " rate=" + std::to_string(call.rateBytesPerSecond) + " delay=" + std::to_string(call.answerDelayMs) +
           " guard=" + std::to_string(call.guardMs) + " calls=" + std::to_string(call.dialled.size()) +
           " drops=" + std::to_string(call.drops) + " user=" + (call.givenUser.empty() ? "-" : call.givenUser) +
           " cause=" + call.failure;
}

std::string Dial(SimCard &card, const ControlArgs &a)
{
    const std::string usage = "usage: dial answer <connect|busy|no-dialtone|no-carrier|no-answer|auth-failure>"
                              "|delay <ms>|guard <ms>|rate <bytes/s>|credentials <user> <password>|any"
                              "|drop|status";
    // Each subcommand needs its exact word count; any other form returns the usage text.
    if (a.words.size() < 2) return ControlFail(usage);
    const std::string &what = a.words[1];
    int value = 0;
    if (what == "status" && a.words.size() == 2) return DialStatus(card);
    if (what == "drop" && a.words.size() == 2) return card.DropDataCall() ? kControlOk : ControlFail("no data call");
    if (what == "answer" && a.words.size() == 3) {
        DialAnswer answer;
        if (!ParseDialAnswer(a.words[2], answer)) return ControlFail("unknown answer");
        card.SetDialAnswer(answer);
        return kControlOk;
    }
    if (what == "credentials" && a.words.size() == 3 && a.words[2] == "any") {
        // Sets both the expected user and the expected password to empty strings.
        card.SetDialCredentials("", "");
        return kControlOk;
    }
    if (what == "credentials" && a.words.size() == 4) {
        card.SetDialCredentials(a.words[2], a.words[3]);
        return kControlOk;
    }
    if ((what == "delay" || what == "guard" || what == "rate") && a.words.size() == 3) {
        if (!ParseControlInt(a.words[2], value)) return ControlFail("not a number");
        const DataCall call = card.State().dataCall;
        // Delay and guard share SetDialTiming, so the other value is passed back unchanged from
        // the current state. With a delay of 3000, "dial guard 1000" calls SetDialTiming(3000,
        // 1000).
        bool ok = what == "rate"    ? card.SetDataRate(value)
                  : what == "delay" ? card.SetDialTiming(value, call.guardMs)
                                    : card.SetDialTiming(call.answerDelayMs, value);
        return ok ? kControlOk : ControlFail("out of range");
    }
    return ControlFail(usage);
}

std::string Kind(SimCard &card, const ControlArgs &a)
{
    // With no argument it reports the current kind; with one argument it sets a new kind.
    if (a.words.size() == 1) return "OK " + std::string(CardKindName(card.Kind()));
    CardKind kind;
    if (a.words.size() != 2 || !ParseCardKind(a.words[1], kind)) return ControlFail("usage: kind [usb|usb-if2|pcmcia]");
    card.SetKind(kind);
    return kControlOk;
}

std::string Face(SimCard &card, const ControlArgs &a)
{
    if (a.words.size() == 1) return "OK " + std::string(CardFaceName(card.Face()));
    CardFace face;
    if (a.words.size() != 2 || !ParseCardFace(a.words[1], face)) return ControlFail("usage: face [cdrom|modem]");
    // Cdrom shows the storage face and modem switches to the modem face; a failure reports the
    // card's LastError text.
    bool ok = face == CardFace::Cdrom ? card.ShowCdromFace() : card.SwitchToModem();
    return ok ? kControlOk : ControlFail(card.LastError());
}

} // namespace

void AddDialupControl(ControlTable &table)
{
    table["dial"] = Dial;
    table["kind"] = Kind;
    table["face"] = Face;
}

} // namespace cardsim
