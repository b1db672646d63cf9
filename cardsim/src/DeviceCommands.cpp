// Device queries: identity ("ATI3"), signal ("+CSQ"), port speed ("+IPR"),
// network time ("+CCLK") and power-off ("+ZPWROFF").
#include "CommandTable.h"

namespace cardsim {
namespace {

// "ATI3": the engine reads the text after "S/W VER:" up to the first comma
// as the firmware version; the lines before it are ignored by it.
CommandResult Identity(CommandContext &context, const AtCommand &command)
{
    if (command.args != "3" && command.args != "" && command.args != "0") return Error();
    context.lines.Add("Manufacturer: Velmarit");
    context.lines.Add("Model: " + ModelName(context.card));
    context.lines.Add("S/W VER: " + context.card.firmwareVersion + "," + context.card.buildDate);
    return Ok();
}

CommandResult Signal(CommandContext &context, const AtCommand &command)
{
    switch (command.form) {
    case AtForm::Action:
    case AtForm::Read:
        context.lines.Add("+CSQ: " + std::to_string(context.card.signal) + "," + std::to_string(context.card.ber));
        return Ok();
    case AtForm::Test:
        context.lines.Add("+CSQ: (0-31,99),(0-7,99)");
        return Ok();
    case AtForm::Set:
        break;
    }
    return Error();
}

// The card answers the speed query with its information line alone: the
// engine completes the query on that line, so an OK after it would complete
// the next command early.
CommandResult Baud(CommandContext &context, const AtCommand &command)
{
    switch (command.form) {
    case AtForm::Read:
        context.lines.Add("+IPR: " + std::to_string(context.card.baud));
        return InfoOnly();
    case AtForm::Test:
        context.lines.Add("+IPR: (),(9600,19200,38400,57600,115200,230400)");
        return Ok();
    case AtForm::Set: {
        int baud = 0;
        if (!ParseDecimal(command.args, baud) || !IsSupportedBaud(baud)) return Error();
        context.card.baud = baud;
        return Ok();
    }
    case AtForm::Action:
        break;
    }
    return Error();
}

CommandResult NetworkTime(CommandContext &context, const AtCommand &command)
{
    if (command.form == AtForm::Test) return Ok();
    if (command.form != AtForm::Read) return Error();
    context.lines.Add("+CCLK: \"" + CardTimeText(context.card, context.now) + "\"");
    return Ok();
}

// The OK still goes out; everything after it is ignored until the card is
// powered on again from the control channel.
CommandResult PowerOff(CommandContext &context, const AtCommand &command)
{
    if (command.form != AtForm::Action) return Error();
    context.card.poweredOn = false;
    return Ok();
}

} // namespace

void AddDeviceCommands(CommandTable &table)
{
    table.Add("I", Identity);
    table.Add("+CSQ", Signal);
    table.Add("+IPR", Baud);
    table.Add("+CCLK", NetworkTime);
    table.Add("+ZPWROFF", PowerOff);
}

} // namespace cardsim
