// The answer line of a command whose expected prefix is only known at run
// time (a command line the caller of the engine supplies). Its parser has no
// key of its own: the table offers it each line whose key matches the
// prefix of the command attached to it, while that command still waits.
#pragma once

#include "ATParser.h"

#include <string>

namespace modemkit {

class CATCmdAnswerLine : public CATCmdBase {
public:
    // prefix: the key of the answer line to keep ("+ZAUDIO"), or empty.
    explicit CATCmdAnswerLine(std::string prefix) : m_prefix(std::move(prefix)) {}
    const std::string &Prefix() const { return m_prefix; }

    // The first line with the prefix, from the prefix to its end.
    std::string answer;    // guarded by FieldLock()
    bool answered = false; // guarded by FieldLock()

private:
    const std::string m_prefix;
};

class CParserCommandAnswer : public CSimpleParser {
public:
    explicit CParserCommandAnswer(CATLineBuffer &buffer) : CSimpleParser(std::string(), buffer) {}
    // Whether the line with this key belongs to the attached command: one
    // still waiting whose prefix is the key. Receive thread.
    bool Accepts(const std::string &key) const;

protected:
    void OnLine() override;
};

} // namespace modemkit
