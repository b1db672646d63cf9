// Whether the R-UIM can be used right now, as the error a command reports
// when it cannot (shared by the R-UIM, phonebook and voice commands).
#pragma once

#include "CommandTable.h"

namespace cardsim {

// Ok for a ready R-UIM; else "+CME ERROR" 10 (none), 11 (PIN required),
// 12 (PUK required) or 13 (unusable).
CommandResult RuimAccess(RuimState state);

} // namespace cardsim
