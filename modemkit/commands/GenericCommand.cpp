/*
 * Builds a caller-given command line with its carriage return, adds the "+CMS ERROR" key and the
 * optional answer-line parser, and checks that a text is one printable line short enough to send.
 */
#include "GenericCommand.h"

#include "ATParserTable.h"

namespace modemkit {

CATCmdGeneric::CATCmdGeneric(const std::string &line, std::string prefix) : CATCmdAnswerLine(std::move(prefix))
{
    SetCommand(line + "\r");
}

void CATCmdGeneric::AttachParsers(CATParserTable &table)
{
    CATCmdBase::AttachParsers(table);
    AttachKey(table, "+CMS ERROR");
    // Only a non-empty prefix joins the command to the command-answer parser, so with an empty
    // prefix no answer line is kept.
    if (!Prefix().empty()) table.CommandAnswerParser().Attach(this);
}

bool IsOneCommandLine(const std::string &line)
{
    // A line of kMaxCommandBytes - 1 bytes still fits with its carriage return. Bytes of 0x80 and
    // above pass the check.
    if (line.empty() || line.size() >= kMaxCommandBytes) return false;
    for (unsigned char c : line)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

} // namespace modemkit
