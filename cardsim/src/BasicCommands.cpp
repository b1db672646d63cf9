// V.250 basic commands that only change how the port talks: echo, and the
// settings every dialer and modem manager sends before it dials ("ATZ",
// "AT&F E0 V1 &C1 &D2 S0=0", "ATX3", "+FCLASS=0"). The card has no
// numeric result codes and no quiet mode, so "ATV0" and "ATQ1" are refused
// rather than accepted and then ignored.
#include "CommandTable.h"

#include <cstdio>

namespace cardsim {
namespace {

// The S-registers that name characters of the framing cannot change.
bool IsFixedRegister(int reg)
{
    return reg == 2 || reg == 3 || reg == 4 || reg == 5;
}

// The number of a basic command: none means 0, as V.250 has it.
bool BasicValue(const AtCommand &command, int max, int &value)
{
    if (command.args.empty()) {
        value = 0;
        return true;
    }
    return ParseDecimal(command.args, value) && value <= max;
}

void ResetProfile(SessionSettings &session)
{
    const SessionSettings defaults;
    session.echo = defaults.echo;
    session.resultCodes = defaults.resultCodes;
    session.dcdMode = defaults.dcdMode;
    session.dtrMode = defaults.dtrMode;
    session.flowControl = defaults.flowControl;
    session.speakerLevel = defaults.speakerLevel;
    session.speakerMode = defaults.speakerMode;
    session.serviceClass = defaults.serviceClass;
    session.sRegisters = defaults.sRegisters;
    session.registrationReports = defaults.registrationReports;
}

// "ATE" and "ATE0" switch echo off, "ATE1" on.
CommandResult Echo(CommandContext &context, const AtCommand &command)
{
    if (command.args.empty() || command.args == "0")
        context.session.echo = false;
    else if (command.args == "1")
        context.session.echo = true;
    else
        return Error();
    return Ok();
}

// "ATZ" (stored profile) and "AT&F" (factory profile) are the same here:
// the card stores no profile of its own. Calls are left as they are.
CommandResult ResetSettings(CommandContext &context, const AtCommand &command)
{
    if (command.args != "" && command.args != "0") return Error();
    ResetProfile(context.session);
    return Ok();
}

CommandResult Verbose(CommandContext &, const AtCommand &command)
{
    return command.args == "1" ? Ok() : Error();
}

CommandResult Quiet(CommandContext &, const AtCommand &command)
{
    return command.args == "" || command.args == "0" ? Ok() : Error();
}

CommandResult ResultCodes(CommandContext &context, const AtCommand &command)
{
    return BasicValue(command, 4, context.session.resultCodes) ? Ok() : Error();
}

CommandResult DcdMode(CommandContext &context, const AtCommand &command)
{
    return BasicValue(command, 1, context.session.dcdMode) ? Ok() : Error();
}

CommandResult DtrMode(CommandContext &context, const AtCommand &command)
{
    return BasicValue(command, 2, context.session.dtrMode) ? Ok() : Error();
}

// "&K": 0 none, 3 RTS/CTS, 4 XON/XOFF.
CommandResult FlowControl(CommandContext &context, const AtCommand &command)
{
    int value = 0;
    if (!BasicValue(command, 4, value) || value == 1 || value == 2) return Error();
    context.session.flowControl = value;
    return Ok();
}

CommandResult SpeakerLevel(CommandContext &context, const AtCommand &command)
{
    return BasicValue(command, 3, context.session.speakerLevel) ? Ok() : Error();
}

CommandResult SpeakerMode(CommandContext &context, const AtCommand &command)
{
    return BasicValue(command, 2, context.session.speakerMode) ? Ok() : Error();
}

std::string ThreeDigits(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%03d", value);
    return text;
}

// "ATSn?" answers three digits; "ATSn=v" sets 0..255.
CommandResult SRegister(CommandContext &context, const AtCommand &command)
{
    int reg = 0;
    if (!ParseDecimal(command.name.substr(1), reg)) return Error();
    size_t slot = kSRegisters.size();
    for (size_t i = 0; i < kSRegisters.size(); ++i)
        if (kSRegisters[i] == reg) slot = i;
    if (slot == kSRegisters.size()) return Error();
    int &value = context.session.sRegisters[slot];
    switch (command.form) {
    case AtForm::Read:
        context.lines.Add(ThreeDigits(value));
        return Ok();
    case AtForm::Set: {
        int wanted = 0;
        if (!command.args.empty() && !ParseDecimal(command.args, wanted)) return Error();
        if (wanted > 255 || (IsFixedRegister(reg) && wanted != value)) return Error();
        value = wanted;
        return Ok();
    }
    case AtForm::Action:
    case AtForm::Test:
        break;
    }
    return Error();
}

// S12: the escape guard time in fiftieths of a second, the card's own
// setting (the "dial guard" control sets it in milliseconds).
CommandResult GuardTime(CommandContext &context, const AtCommand &command)
{
    int &guardMs = context.card.dataCall.guardMs;
    switch (command.form) {
    case AtForm::Read:
        context.lines.Add(ThreeDigits((guardMs + 10) / 20));
        return Ok();
    case AtForm::Set: {
        int value = 0;
        if (!ParseDecimal(command.args, value) || value < 1 || value > 255) return Error();
        guardMs = value * 20;
        return Ok();
    }
    case AtForm::Action:
    case AtForm::Test:
        break;
    }
    return Error();
}

// The card is a data modem only: service class 0.
CommandResult ServiceClass(CommandContext &context, const AtCommand &command)
{
    switch (command.form) {
    case AtForm::Read:
        context.lines.Add(std::to_string(context.session.serviceClass));
        return Ok();
    case AtForm::Test:
        context.lines.Add("0");
        return Ok();
    case AtForm::Set:
        if (command.args != "0") return Error();
        context.session.serviceClass = 0;
        return Ok();
    case AtForm::Action:
        break;
    }
    return Error();
}

} // namespace

void AddBasicCommands(CommandTable &table)
{
    table.Add("E", Echo);
    table.Add("Z", ResetSettings);
    table.Add("&F", ResetSettings);
    table.Add("V", Verbose);
    table.Add("Q", Quiet);
    table.Add("X", ResultCodes);
    table.Add("&C", DcdMode);
    table.Add("&D", DtrMode);
    table.Add("&K", FlowControl);
    table.Add("L", SpeakerLevel);
    table.Add("M", SpeakerMode);
    for (int reg : kSRegisters)
        table.Add("S" + std::to_string(reg), SRegister);
    table.Add("S12", GuardTime);
    table.Add("+FCLASS", ServiceClass);
}

} // namespace cardsim
