// Control commands of the R-UIM: its state, PIN, PUK, attempts left, PIN
// request, call barring and the barring password.
#include "ControlArgs.h"
#include "cardsim/SimCard.h"

namespace cardsim {
namespace {

// The usage text is also the failure answer for a wrong word count and for an on/off word that is
// neither "on" nor "off".
const char *const kUsage = "usage: ruim supported|unsupported|absent|ready|locked|blocked|unusable, "
                           "ruim pin|puk|password <code>, ruim attempts <pin> <puk>, ruim request on|off, "
                           "ruim bar ai|ao on|off, ruim info";

// On any word other than exactly "on" or "off" this returns false and leaves on untouched.
bool ParseOnOff(const std::string &word, bool &on)
{
    if (word != "on" && word != "off") return false;
    on = word == "on";
    return true;
}

std::string OnOff(bool on)
{
    return on ? "on" : "off";
}

std::string State(SimCard &card, const std::string &word)
{
    // "supported" is not a parsed state: it moves an Unsupported card to Absent and leaves any
    // other state as it is, so a Ready card stays Ready.
    if (word == "supported") {
        if (card.State().ruim == RuimState::Unsupported) card.SetRuim(RuimState::Absent);
        return kControlOk;
    }
    RuimState state;
    if (!ParseRuimState(word, state)) return ControlFail("unknown R-UIM state");
    card.SetRuim(state);
    return kControlOk;
}

std::string Info(SimCard &card)
{
    CardState state = card.State();
    const RuimSecurity &s = state.security;
    // Only state, attempts, PIN request and barring are reported; the PIN, PUK and barring
    // password are never part of the answer.
    return "OK state=" + std::string(RuimStateName(state.ruim)) + " pin-attempts=" + std::to_string(s.pinAttempts) +
           " puk-attempts=" + std::to_string(s.pukAttempts) + " request=" + OnOff(s.pinRequest) +
           " ai=" + OnOff(s.incomingBarred) + " ao=" + OnOff(s.outgoingBarred);
}

// The settings that go through SetRuimSecurity; the secrets are never echoed.
std::string Security(SimCard &card, const ControlArgs &a)
{
    const std::string &what = a.words[1];
    // The current settings are copied and one field is changed, so SetRuimSecurity checks the
    // whole set; when it refuses, the card keeps its old settings.
    RuimSecurity security = card.State().security;
    if ((what == "pin" || what == "puk" || what == "password") && a.words.size() == 3) {
        // The target is a reference into the copy, chosen by the second word.
        std::string &target = what == "pin" ? security.pin : what == "puk" ? security.puk : security.barringPassword;
        target = a.words[2];
        return card.SetRuimSecurity(security)
                   ? kControlOk
                   : ControlFail(what == "puk" ? "a PUK has 8 digits" : "a " + what + " has 4 to 8 digits");
    }
    if (what == "attempts" && a.words.size() == 4) {
        // Both numbers must parse before SetRuimSecurity is tried.
        if (!ParseControlInt(a.words[2], security.pinAttempts) || !ParseControlInt(a.words[3], security.pukAttempts))
            return ControlFail("not a number");
        return card.SetRuimSecurity(security) ? kControlOk : ControlFail("attempts are 0-3 and 0-10");
    }
    if (what == "request" && a.words.size() == 3) {
        if (!ParseOnOff(a.words[2], security.pinRequest)) return ControlFail(kUsage);
        return card.SetRuimSecurity(security) ? kControlOk : ControlFail("rejected");
    }
    if (what == "bar" && a.words.size() == 4 && (a.words[2] == "ai" || a.words[2] == "ao")) {
        // The barring flag is a reference into the copy; "ai" picks incoming barring and "ao"
        // picks outgoing barring.
        bool &barred = a.words[2] == "ai" ? security.incomingBarred : security.outgoingBarred;
        if (!ParseOnOff(a.words[3], barred)) return ControlFail(kUsage);
        return card.SetRuimSecurity(security) ? kControlOk : ControlFail("rejected");
    }
    return ControlFail(kUsage);
}

std::string Ruim(SimCard &card, const ControlArgs &a)
{
    // A security word goes to Security whatever the word count, and Security checks the count
    // itself. Only "info" and state names need exactly two words, so "ruim locked" sets the state
    // and "ruim locked x" gets the usage text.
    if (a.words.size() < 2) return ControlFail(kUsage);
    const std::string &what = a.words[1];
    if (a.words.size() == 2 && what == "info") return Info(card);
    for (const char *setting : {"pin", "puk", "password", "attempts", "request", "bar"})
        if (what == setting) return Security(card, a);
    if (a.words.size() == 2) return State(card, what);
    return ControlFail(kUsage);
}

} // namespace

void AddRuimControl(ControlTable &table)
{
    // The handler is registered under the command word "ruim".
    table["ruim"] = Ruim;
}

} // namespace cardsim
