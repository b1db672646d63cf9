// Control commands of the card's registration ("network ...").
#include "ControlArgs.h"
#include "cardsim/SimCard.h"

namespace cardsim {
namespace {

// With "network" alone, reports the registration name, the system ID and the +CREG status number
// that RegistrationStatus derives from them; "network sid <n>" sets the system ID and "network
// <name>" sets the registration.
std::string Network(SimCard &card, const ControlArgs &a)
{
    const std::string usage = "usage: network [home|roaming|searching|denied|none|sid <0-32767>]";
    if (a.words.size() == 1) {
        const CardState state = card.State();
        return "OK state=" + std::string(RegistrationName(state.registration)) +
               " sid=" + std::to_string(state.systemId) + " creg=" + std::to_string(RegistrationStatus(state));
    }
    int sid = 0;
    // The sid form is matched first and needs exactly three words; a number that SetSystemId
    // refuses is answered with "out of range".
    if (a.words[1] == "sid" && a.words.size() == 3) {
        if (!ParseControlInt(a.words[2], sid)) return ControlFail(usage);
        return card.SetSystemId(sid) ? kControlOk : ControlFail("out of range");
    }
    Registration registration;
    if (a.words.size() != 2 || !ParseRegistration(a.words[1], registration)) return ControlFail(usage);
    card.SetRegistration(registration);
    return kControlOk;
}

} // namespace

void AddNetworkControl(ControlTable &table)
{
    table["network"] = Network;
}

} // namespace cardsim
