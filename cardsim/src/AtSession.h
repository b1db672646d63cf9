// The AT interpreter of one port: assembles command lines from the received
// bytes, echoes them while echo is on and answers them through the command
// table in V.250 framing ("\r\n<line>\r\n" per information line, then
// "\r\nOK\r\n", "\r\nERROR\r\n" or "\r\n+CME ERROR: <n>\r\n").
#pragma once

#include "CommandTable.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace cardsim {

class AtSession {
public:
    explicit AtSession(const CommandTable &table = DefaultCommands()) : m_table(table) {}

    // Collects bytes; returns the command lines they complete. "\r" ends a
    // line, "\n" is ignored, empty lines are dropped.
    std::vector<std::string> Feed(std::string_view bytes);

    struct Reply {
        std::string echo;   // the line and its "\r" while echo is on, else empty
        std::string answer; // information lines and the final result, framed
    };
    // Runs one command line against the card's state.
    Reply Execute(const std::string &line, CardState &card, std::time_t now);

    // Back to power-up: echo on, no partial line.
    void Reset();
    bool Echo() const { return m_settings.echo; }

    // A longer line is cut (it is then answered with ERROR, like a modem whose
    // command buffer overflowed).
    static constexpr size_t kMaxLine = 4096;

private:
    const CommandTable &m_table;
    SessionSettings m_settings;
    std::string m_partial;
};

// V.250 framing of one information line and of the final results.
std::string FrameLine(const std::string &line);
std::string FrameFinal(const CommandResult &result);

} // namespace cardsim
