// Assembles the card's command set from its families.
#include "CommandTable.h"

namespace cardsim {

// The function-local static is built once, on the first call, and C++ makes that initialization
// thread-safe. Because a repeated Add replaces the earlier handler, a family added later wins for
// any name that two families register.
const CommandTable &DefaultCommands()
{
    static const CommandTable table = [] {
        CommandTable t;
        AddBasicCommands(t);
        AddDeviceCommands(t);
        AddRuimCommands(t);
        AddSmsCommands(t);
        AddPhonebookCommands(t);
        AddVoiceCommands(t);
        AddRelayerCommands(t);
        AddDialupCommands(t);
        AddIdentityCommands(t);
        AddNetworkCommands(t);
        return t;
    }();
    return table;
}

} // namespace cardsim
