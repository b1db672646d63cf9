// Identification and capabilities as programs other than ours ask for them:
// the V.250 and IS-707 queries ("+GMI", "+GMM", "+GMR", "+GSN", "+GCAP"),
// their 27.007 spellings ("+CGMI", ...) and the subscriber identity
// ("+CIMI"). The answers are the bare information text, as both standards
// write them (no "+GMI: " prefix); "+GCAP" is the one that names itself.
#include "CommandTable.h"
#include "RuimAccess.h"

namespace cardsim {
namespace {

// Only the plain query form; "=?" is accepted with nothing to list.
bool IsQuery(const AtCommand &command, CommandResult &result)
{
    if (command.form == AtForm::Action) return true;
    result = command.form == AtForm::Test ? Ok() : Error();
    return false;
}

CommandResult Manufacturer(CommandContext &context, const AtCommand &command)
{
    CommandResult result;
    if (!IsQuery(command, result)) return result;
    context.lines.Add("Velmarit");
    return Ok();
}

CommandResult Model(CommandContext &context, const AtCommand &command)
{
    CommandResult result;
    if (!IsQuery(command, result)) return result;
    context.lines.Add(ModelName(context.card));
    return Ok();
}

CommandResult Revision(CommandContext &context, const AtCommand &command)
{
    CommandResult result;
    if (!IsQuery(command, result)) return result;
    context.lines.Add(context.card.firmwareVersion);
    return Ok();
}

// A CDMA card's serial number is its ESN, written in hex with "0x".
CommandResult SerialNumber(CommandContext &context, const AtCommand &command)
{
    CommandResult result;
    if (!IsQuery(command, result)) return result;
    context.lines.Add("0x" + context.card.esn);
    return Ok();
}

// IS-707-A (1X data), IS-856 (EV-DO), the V.250 modulation, error control
// and compression groups and the service classes.
CommandResult Capabilities(CommandContext &context, const AtCommand &command)
{
    CommandResult result;
    if (!IsQuery(command, result)) return result;
    context.lines.Add("+GCAP: +CIS707-A, CIS-856, +MS, +ES, +DS, +FCLASS");
    return Ok();
}

// The IMSI comes from the R-UIM; a card without a slot keeps its own.
CommandResult SubscriberIdentity(CommandContext &context, const AtCommand &command)
{
    CommandResult result;
    if (!IsQuery(command, result)) return result;
    if (context.card.ruim != RuimState::Unsupported) {
        result = RuimAccess(context.card.ruim);
        if (result.result != FinalResult::Ok) return result;
    }
    context.lines.Add(context.card.imsi);
    return Ok();
}

} // namespace

void AddIdentityCommands(CommandTable &table)
{
    for (const char *name : {"+GMI", "+CGMI"})
        table.Add(name, Manufacturer);
    for (const char *name : {"+GMM", "+CGMM"})
        table.Add(name, Model);
    for (const char *name : {"+GMR", "+CGMR"})
        table.Add(name, Revision);
    for (const char *name : {"+GSN", "+CGSN"})
        table.Add(name, SerialNumber);
    table.Add("+GCAP", Capabilities);
    table.Add("+CIMI", SubscriberIdentity);
}

} // namespace cardsim
