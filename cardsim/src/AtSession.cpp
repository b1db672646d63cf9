// Line assembly, echo and answer framing of one port.
#include "AtSession.h"

namespace cardsim {

std::vector<std::string> AtSession::Feed(std::string_view bytes)
{
    std::vector<std::string> lines;
    for (char c : bytes) {
        if (c == '\n') continue;
        if (c == '\r') {
            if (!m_partial.empty()) lines.push_back(std::move(m_partial));
            m_partial.clear();
            continue;
        }
        // One byte past the limit is kept so that Execute sees the overflow.
        if (m_partial.size() <= kMaxLine) m_partial += c;
    }
    return lines;
}

AtSession::Reply AtSession::Execute(const std::string &line, CardState &card, std::time_t now)
{
    Reply reply;
    // The echo reflects the setting when the line came in, so "ATE0" is still echoed.
    if (m_settings.echo) reply.echo = line + "\r";

    std::vector<AtCommand> commands;
    std::vector<std::string> lines;
    CommandResult result = Ok();
    if (line.size() > kMaxLine || !ParseCommandLine(line, commands)) {
        result = Error();
    } else {
        CommandContext context{card, m_settings, lines, now};
        for (const AtCommand &command : commands) {
            CommandHandler handler = m_table.Find(command.name);
            result = handler ? handler(context, command) : Error();
            if (result.result != FinalResult::Ok && result.result != FinalResult::InfoOnly) break;
        }
    }
    for (const std::string &info : lines) reply.answer += FrameLine(info);
    reply.answer += FrameFinal(result);
    return reply;
}

void AtSession::Reset()
{
    m_settings = SessionSettings();
    m_partial.clear();
}

std::string FrameLine(const std::string &line)
{
    return "\r\n" + line + "\r\n";
}

std::string FrameFinal(const CommandResult &result)
{
    switch (result.result) {
    case FinalResult::Ok:
        return FrameLine("OK");
    case FinalResult::Error:
        return FrameLine("ERROR");
    case FinalResult::CmeError:
        return FrameLine("+CME ERROR: " + std::to_string(result.code));
    case FinalResult::InfoOnly:
        return std::string();
    }
    return FrameLine("ERROR");
}

} // namespace cardsim
