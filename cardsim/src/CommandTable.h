// The card's command set: one handler per command name, registered by the
// command families (BasicCommands.cpp, DeviceCommands.cpp, RuimCommands.cpp,
// ...). A handler appends its information lines and returns the final result;
// the session frames both for the wire.
#pragma once

#include "AtCommand.h"
#include "cardsim/CardState.h"

#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

namespace cardsim {

// Per-port settings of the command interpreter.
struct SessionSettings {
    bool echo = true; // on at power-up, like a real modem
};

struct CommandContext {
    CardState &card;
    SessionSettings &session;
    std::vector<std::string> &lines; // information lines of the answer, unframed
    std::time_t now;                 // the host's time when the command arrived
};

// InfoOnly: the information line is the whole answer (no final result code
// follows it), as the card does for the speed query.
enum class FinalResult { Ok, Error, CmeError, InfoOnly };

struct CommandResult {
    FinalResult result = FinalResult::Ok;
    int code = 0; // the number of a "+CME ERROR"
};

inline CommandResult Ok()
{
    return {FinalResult::Ok, 0};
}
inline CommandResult InfoOnly()
{
    return {FinalResult::InfoOnly, 0};
}
inline CommandResult Error()
{
    return {FinalResult::Error, 0};
}
inline CommandResult CmeError(int code)
{
    return {FinalResult::CmeError, code};
}

using CommandHandler = CommandResult (*)(CommandContext &context, const AtCommand &command);

class CommandTable {
public:
    // name as AtCommand spells it ("E", "I", "+CSQ"); a second Add replaces.
    void Add(const std::string &name, CommandHandler handler) { m_handlers[name] = handler; }
    CommandHandler Find(const std::string &name) const
    {
        auto it = m_handlers.find(name);
        return it == m_handlers.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<std::string, CommandHandler> m_handlers;
};

// The families; each lives in its own file.
void AddBasicCommands(CommandTable &table);
void AddDeviceCommands(CommandTable &table);
void AddRuimCommands(CommandTable &table);

// The full command set of the card, built once.
const CommandTable &DefaultCommands();

} // namespace cardsim
