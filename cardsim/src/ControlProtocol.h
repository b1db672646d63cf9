// The text control protocol of the simulated card: one command per line,
// answered by one line "OK", "OK <value>" or "ERROR <reason>". The commands
// are listed in cardsim/README.md.
#pragma once

#include <string>

namespace cardsim {

class SimCard;

// Runs one control line against the card ("quit" is SimCard::Control's own).
std::string RunControlCommand(SimCard &card, const std::string &line);

// Decodes C escapes: \r \n \t \a \b \e \0 \\ \" and \xNN (one or two hex
// digits). False for an unknown escape or a bare backslash at the end.
bool DecodeEscapes(const std::string &text, std::string &bytes);

} // namespace cardsim
