// Splitting one received command line into its V.250 commands: basic
// commands ("E0", "I3", "&F", "S0=1", "D<number>") and extended commands
// ("+CSQ?", "+IPR=115200", "+ZDPB=?"), several of them on one line.
#pragma once

#include <string>
#include <vector>

namespace cardsim {

enum class AtForm {
    Action, // "+ZPWROFF", "E0", "I3"
    Read,   // "+CSQ?", "S0?"
    Test,   // "+ZDPB=?"
    Set,    // "+IPR=115200", "S0=1"
};

struct AtCommand {
    std::string name; // upper case: "E", "I", "&F", "S0", "D", "+CSQ", "^XYZ"
    AtForm form = AtForm::Action;
    // Basic command: its number ("0" of "E0"), or the dial string of "D".
    // Set form: everything after '=' (quotes kept) up to ';' or the line end.
    std::string args;

    bool operator==(const AtCommand &) const = default;
};

// Parses a line such as "AT+CSQ?" or "ATE0I3". The "AT" prefix is required
// (any case); a bare "AT" gives an empty list. False for a malformed line.
bool ParseCommandLine(const std::string &line, std::vector<AtCommand> &commands);

// Splits the arguments of a set command at commas outside double quotes,
// trimming spaces; quotes stay on the fields.
std::vector<std::string> SplitArgs(const std::string &args);

// Argument helpers: a decimal number of at most nine digits (ParseSigned
// also takes a leading '-'), and a field without its surrounding quotes.
bool ParseDecimal(const std::string &text, int &value);
bool ParseSigned(const std::string &text, int &value);
bool IsQuoted(const std::string &field);
std::string Unquote(const std::string &field);

} // namespace cardsim
