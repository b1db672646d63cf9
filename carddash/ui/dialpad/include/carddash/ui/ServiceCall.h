// The call forwarding dialog as the main window runs it: the forwarding
// page in its own sheet (caption "Service call"), and what to dial after OK.
#pragma once

#include "card/UserPrompts.h"

#include <optional>
#include <string>

class QWidget;

namespace carddash::ui {

// The string to dial after OK (the chosen service's code, with the target
// number when activating), none when cancelled.
std::optional<std::string> RunCallForwarding(QWidget *parent, IMessagePrompt &prompt);

} // namespace carddash::ui
