// R-UIM queries: whether the card has an R-UIM slot ("+ZDPB=?") and the
// PIN state of the inserted R-UIM ("+CPIN?").
#include "CommandTable.h"

namespace cardsim {
namespace {

// The phonebook range tells the engine whether an R-UIM is supported: the
// R-UIM storages make it 0-6, a card without a slot only has 0-4.
CommandResult PhonebookRange(CommandContext &context, const AtCommand &command)
{
    if (command.form != AtForm::Test) return Error();
    context.lines.push_back(context.card.ruim == RuimState::Unsupported ? "+ZDPB: (0-4)" : "+ZDPB: (0-6)");
    return Ok();
}

const char *PinStatus(RuimState state)
{
    switch (state) {
    case RuimState::Ready:
        return "READY";
    case RuimState::Locked:
        return "SIM PIN";
    case RuimState::Blocked:
        return "SIM PUK";
    case RuimState::Unsupported:
    case RuimState::Absent:
        break;
    }
    return ""; // no R-UIM: the status stays empty
}

CommandResult PinState(CommandContext &context, const AtCommand &command)
{
    if (command.form == AtForm::Test) return Ok();
    if (command.form != AtForm::Read) return Error();
    context.lines.push_back(std::string("+CPIN: ") + PinStatus(context.card.ruim));
    return Ok();
}

} // namespace

void AddRuimCommands(CommandTable &table)
{
    table.Add("+ZDPB", PhonebookRange);
    table.Add("+CPIN", PinState);
}

} // namespace cardsim
