// Commands of the card family that the Relayer service library serves on the
// interface-1 port: the preferred network ("AT+ZNETMODE": 0 HSD only, 1 1X
// only, 2 hybrid) and the path of call audio ("AT+ZAUDIO": 1 the card's own
// headset jack, 2 the PC through the interface-2 port).
//
#include "CommandTable.h"

namespace cardsim {
namespace {

constexpr int kModeHsdOnly = 0;
constexpr int kModeHybrid = 2;
constexpr int kAudioHeadset = 1;
constexpr int kAudioPc = 2;

// "?" answers the value, "=?" the range, "=<n>" sets a value within it.
CommandResult Setting(CommandContext &context, const AtCommand &command, const char *key, int &value, int low, int high)
{
    switch (command.form) {
    case AtForm::Read:
        context.lines.Add(std::string(key) + ": " + std::to_string(value));
        return Ok();
    case AtForm::Test:
        context.lines.Add(std::string(key) + ": (" + std::to_string(low) + "-" + std::to_string(high) + ")");
        return Ok();
    case AtForm::Set: {
        int requested = 0;
        if (!ParseDecimal(command.args, requested) || requested < low || requested > high) return Error();
        value = requested;
        return Ok();
    }
    case AtForm::Action:
        break;
    }
    return Error();
}

CommandResult NetworkMode(CommandContext &context, const AtCommand &command)
{
    return Setting(context, command, "+ZNETMODE", context.card.networkMode, kModeHsdOnly, kModeHybrid);
}

CommandResult AudioPath(CommandContext &context, const AtCommand &command)
{
    return Setting(context, command, "+ZAUDIO", context.card.audioPath, kAudioHeadset, kAudioPc);
}

} // namespace

void AddRelayerCommands(CommandTable &table)
{
    table.Add("+ZNETMODE", NetworkMode);
    table.Add("+ZAUDIO", AudioPath);
}

} // namespace cardsim
