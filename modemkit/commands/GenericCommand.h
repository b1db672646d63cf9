// A command line given by the caller of the engine (Module_ExecuteCommand):
// sent as it is, completed by the card's final result, keeping the first
// answer line with the prefix the caller names.
#pragma once

#include "CommandAnswerParser.h"

#include <string>

namespace modemkit {

class CATCmdGeneric : public CATCmdAnswerLine {
public:
    // line: one command line without its final carriage return.
    CATCmdGeneric(const std::string &line, std::string prefix);
    void AttachParsers(CATParserTable &table) override;
};

// Whether a text can be sent as one command line: not empty, short enough
// for the line and its carriage return to fit a command (256 bytes), and
// without control characters, so that it never holds a second line or a
// message payload.
bool IsOneCommandLine(const std::string &line);

} // namespace modemkit
