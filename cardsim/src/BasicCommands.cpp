// V.250 basic commands that only change how the port talks: echo.
#include "CommandTable.h"

namespace cardsim {
namespace {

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

} // namespace

void AddBasicCommands(CommandTable &table)
{
    table.Add("E", Echo);
}

} // namespace cardsim
