// The AT interpreter of one port: assembles command lines from the received
// bytes (and, after the line of a payload command such as "AT+CMGS", the
// bytes up to its terminator), echoes them while echo is on and answers them
// through the command table in V.250 framing ("\r\n<line>\r\n" per
// information line, then "\r\nOK\r\n", "\r\nERROR\r\n", "\r\n+CME ERROR: <n>\r\n"
// or "\r\n+CMS ERROR: <n>\r\n").
#pragma once

#include "CommandTable.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace cardsim {

// One command line as received, with the payload that followed it.
struct SessionInput {
    std::string line;
    bool hasPayload = false;
    std::string payload;          // without its terminator
    bool payloadOverflow = false; // more than kMaxPayload bytes came without a terminator
};

class AtSession {
public:
    explicit AtSession(const CommandTable &table = DefaultCommands()) : m_table(table) {}

    // Takes received bytes; Next then hands out what they complete.
    void Push(std::string_view bytes);
    // The next complete command line (with its payload), or false when the
    // bytes pushed so far complete nothing more. "\r" ends a line, "\n" is
    // ignored, spaces before a command and empty lines are dropped. Whether
    // a line starts a payload is decided when the line is taken out, so the
    // caller executes each input before asking for the next one.
    bool Next(SessionInput &input);

    struct Reply {
        std::string echo;   // the line and its "\r" while echo is on, else empty
        std::string answer; // information lines and the final result, framed
        CardOutput output;  // unsolicited lines and timers the commands asked for
    };
    // Runs one command line against the card's state.
    Reply Execute(const SessionInput &input, CardState &card, std::time_t now, uint64_t nowMs = 0);
    Reply Execute(const std::string &line, CardState &card, std::time_t now)
    {
        SessionInput input;
        input.line = line;
        return Execute(input, card, now);
    }

    // Answers a line with ERROR without running it (a busy card), echoed
    // as usual.
    Reply Refuse(const SessionInput &input) const;

    // Back to power-up: echo on, nothing pending, no payload being read.
    void Reset();
    // Marks the modem port's session: its commands may make data calls.
    void SetDataPort(bool dataPort) { m_dataPort = dataPort; }
    bool Echo() const { return m_settings.echo; }
    const SessionSettings &Settings() const { return m_settings; }

    // A longer line is cut (it is then answered with ERROR, like a modem whose
    // command buffer overflowed).
    static constexpr size_t kMaxLine = 4096;
    // A payload without its terminator after this many bytes is answered with
    // ERROR, and the port reads command lines again.
    static constexpr size_t kMaxPayload = 4096;

private:
    bool StartsPayload(const std::string &line);
    bool PayloadEnded(size_t &textLength) const;

    const CommandTable &m_table;
    bool m_dataPort = false;
    SessionSettings m_settings;
    std::string m_pending; // pushed bytes not looked at yet, from m_pendingPos
    size_t m_pendingPos = 0;
    std::string m_partial;
    bool m_inPayload = false;
    std::string m_header;
    PayloadFormat m_format;
    std::string m_payload;
};

// V.250 framing of one information line and of the final results.
std::string FrameLine(const std::string &line);
std::string FrameFinal(const CommandResult &result);

} // namespace cardsim
