// Registration and the serving system, as dialers and modem managers ask
// for them before they dial: "+CREG" (27.007 registration status, also
// reported unsolicited on a port that asked with "+CREG=1"), and the IS-707
// queries "+CAD" (analog or digital service) and "+CSS" (serving system:
// band class, band and SID). All follow RegistrationStatus, so signal,
// R-UIM and the network's answer agree across them.
#include "CommandTable.h"

namespace cardsim {
namespace {

// The card works in the 800 MHz cellular band (band class 0, which IS-707
// numbers 1), block A.
constexpr const char *kServingBand = "1,A,";
constexpr const char *kNoService = "0,Z,99999";

CommandResult RegistrationReport(CommandContext &context, const AtCommand &command)
{
    switch (command.form) {
    case AtForm::Read:
        context.lines.Add("+CREG: " + std::to_string(context.session.registrationReports) + "," +
                          std::to_string(RegistrationStatus(context.card)));
        return Ok();
    case AtForm::Test:
        context.lines.Add("+CREG: (0-1)");
        return Ok();
    case AtForm::Set: {
        int mode = 0;
        if (!command.args.empty() && (!ParseDecimal(command.args, mode) || mode > 1)) return Error();
        context.session.registrationReports = mode;
        return Ok();
    }
    case AtForm::Action:
        break;
    }
    return Error();
}

// 0 no service, 1 CDMA digital service.
CommandResult AnalogDigital(CommandContext &context, const AtCommand &command)
{
    if (command.form == AtForm::Test) {
        context.lines.Add("+CAD: (0-3)");
        return Ok();
    }
    if (command.form != AtForm::Read && command.form != AtForm::Action) return Error();
    context.lines.Add(std::string("+CAD: ") + (IsRegistered(context.card) ? "1" : "0"));
    return Ok();
}

// "<band class>,<band>,<SID>"; "0,Z,99999" while not registered.
CommandResult ServingSystem(CommandContext &context, const AtCommand &command)
{
    if (command.form == AtForm::Test) return Ok();
    if (command.form != AtForm::Read && command.form != AtForm::Action) return Error();
    if (IsRegistered(context.card))
        context.lines.Add(std::string("+CSS: ") + kServingBand + std::to_string(context.card.systemId));
    else
        context.lines.Add(std::string("+CSS: ") + kNoService);
    return Ok();
}

} // namespace

void AddNetworkCommands(CommandTable &table)
{
    table.Add("+CREG", RegistrationReport);
    table.Add("+CAD", AnalogDigital);
    table.Add("+CSS", ServingSystem);
}

} // namespace cardsim
