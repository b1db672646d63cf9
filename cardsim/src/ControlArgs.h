// What the control protocol's command files share: the split control line,
// number parsing, the answer texts and the table each file adds its
// commands to.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace cardsim {

class SimCard;

struct ControlArgs {
    std::string line;               // the whole line
    std::vector<std::string> words; // words[0] is the command
    std::string rest;               // the line after the command word, leading spaces removed

    // The line after its first count words, leading spaces removed.
    std::string After(size_t count) const;
};

ControlArgs SplitControlLine(const std::string &line);

// Decimal numbers of at most nine digits; ParseControlSigned also takes a leading '-'.
bool ParseControlInt(const std::string &text, int &value);
bool ParseControlSigned(const std::string &text, int &value);

inline const std::string kControlOk = "OK";
inline std::string ControlFail(const std::string &reason)
{
    return "ERROR " + reason;
}

using ControlHandler = std::string (*)(SimCard &card, const ControlArgs &args);
using ControlTable = std::map<std::string, ControlHandler>;

// The command families of the control protocol, one file each.
void AddSmsControl(ControlTable &table);       // "sms"
void AddPhonebookControl(ControlTable &table); // "pb"
void AddRuimControl(ControlTable &table);      // "ruim"
void AddVoiceControl(ControlTable &table);     // "call"
void AddDialupControl(ControlTable &table);    // "dial", "kind", "face"
void AddNetworkControl(ControlTable &table);   // "network"

// Control-side texts: C escapes decoded (see DecodeEscapes) and, for the
// listings, bytes below 0x20, '\\' and 0x7F written back as escapes.
std::string EscapeText(const std::string &bytes);

} // namespace cardsim
