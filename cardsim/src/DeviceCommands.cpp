// Device queries: identity ("ATI3"), signal ("+CSQ"), port speed ("+IPR"),
// network time ("+CCLK") and power-off ("+ZPWROFF").
#include "CommandTable.h"

#include <cstdio>
#include <cstdlib>

namespace cardsim {
namespace {

// "ATI3": the engine reads the text after "S/W VER:" up to the first comma
// as the firmware version; the lines before it are ignored by it.
CommandResult Identity(CommandContext &context, const AtCommand &command)
{
    if (command.args != "3" && command.args != "" && command.args != "0") return Error();
    context.lines.push_back("Manufacturer: Velmarit");
    context.lines.push_back("Model: " + ModelName(context.card));
    context.lines.push_back("S/W VER: " + context.card.firmwareVersion + "," + context.card.buildDate);
    return Ok();
}

CommandResult Signal(CommandContext &context, const AtCommand &command)
{
    switch (command.form) {
    case AtForm::Action:
    case AtForm::Read:
        context.lines.push_back("+CSQ: " + std::to_string(context.card.signal) + "," +
                                std::to_string(context.card.ber));
        return Ok();
    case AtForm::Test:
        context.lines.push_back("+CSQ: (0-31,99),(0-7,99)");
        return Ok();
    case AtForm::Set:
        break;
    }
    return Error();
}

bool ParseDecimal(const std::string &text, int &value)
{
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::atoi(text.c_str());
    return true;
}

// The card answers the speed query with its information line alone: the
// engine completes the query on that line, so an OK after it would complete
// the next command early.
CommandResult Baud(CommandContext &context, const AtCommand &command)
{
    switch (command.form) {
    case AtForm::Read:
        context.lines.push_back("+IPR: " + std::to_string(context.card.baud));
        return InfoOnly();
    case AtForm::Test:
        context.lines.push_back("+IPR: (),(9600,19200,38400,57600,115200,230400)");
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

std::string LocalTimeText(std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d,%02d:%02d:%02d", local.tm_year % 100, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

CommandResult NetworkTime(CommandContext &context, const AtCommand &command)
{
    if (command.form == AtForm::Test) return Ok();
    if (command.form != AtForm::Read) return Error();
    const std::string &fixed = context.card.networkTime;
    context.lines.push_back("+CCLK: \"" + (fixed.empty() ? LocalTimeText(context.now) : fixed) + "\"");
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
