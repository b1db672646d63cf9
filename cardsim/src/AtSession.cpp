// Line and payload assembly, echo and answer framing of one port.
#include "AtSession.h"

namespace cardsim {

void AtSession::Push(std::string_view bytes)
{
    if (m_pendingPos > 0) {
        m_pending.erase(0, m_pendingPos);
        m_pendingPos = 0;
    }
    m_pending.append(bytes);
}

bool AtSession::StartsPayload(const std::string &line)
{
    if (line.size() > kMaxLine) return false;
    std::vector<AtCommand> commands;
    if (!ParseCommandLine(line, commands) || commands.empty()) return false;
    // Only the last command of a line can be followed by bytes.
    PayloadRule rule = m_table.FindPayloadRule(commands.back().name);
    m_format = PayloadFormat();
    return rule && rule(commands.back(), m_settings, m_format);
}

// Looks at the terminator position that the newest byte completes. With an
// announced length the terminator is only looked for from that offset on.
bool AtSession::PayloadEnded(size_t &textLength) const
{
    const bool sub = m_format.end == PayloadEnd::Sub;
    const size_t size = m_payload.size();
    const size_t termLength = sub ? 1 : 2;
    if (size < termLength) return false;
    const size_t at = size - termLength;
    if (sub ? m_payload[at] != '\x1A' : (m_payload[at] != '\0' || m_payload[at + 1] != '\x1A')) return false;
    if (m_format.length >= 0 && at < static_cast<size_t>(m_format.length)) return false;
    if (m_format.end == PayloadEnd::Ucs2 && at % 2 != 0) return false;
    // A UCS-2 name is the marker 0x80 followed by code units.
    if (m_format.end == PayloadEnd::PhonebookName && m_payload[0] == '\x80' && at % 2 != 1) return false;
    textLength = at;
    return true;
}

// A modem ignores what comes before the "AT" prefix of a command line:
// stray bytes of a data phase that has just ended, line noise. A line
// without the prefix stays as it is (and is refused).
static void DropBeforePrefix(std::string &line)
{
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        if ((line[i] == 'A' || line[i] == 'a') && (line[i + 1] == 'T' || line[i + 1] == 't')) {
            line.erase(0, i);
            return;
        }
    }
}

bool AtSession::Next(SessionInput &input)
{
    while (m_pendingPos < m_pending.size()) {
        char c = m_pending[m_pendingPos++];
        if (m_inPayload) {
            m_payload += c;
            size_t textLength = 0;
            bool ended = PayloadEnded(textLength);
            if (!ended && m_payload.size() <= kMaxPayload) continue;
            input = SessionInput{std::move(m_header), true, ended ? m_payload.substr(0, textLength) : "", !ended};
            m_inPayload = false;
            m_header.clear();
            m_payload.clear();
            return true;
        }
        if (c == '\n') continue;
        if (c == '\r') {
            if (m_partial.empty()) continue;
            std::string line = std::move(m_partial);
            m_partial.clear();
            DropBeforePrefix(line);
            if (StartsPayload(line)) {
                m_inPayload = true;
                m_header = std::move(line);
                continue;
            }
            input = SessionInput();
            input.line = std::move(line);
            return true;
        }
        // Spaces before a command are dropped: some commands end with "\r "
        // and the space would otherwise start the next line.
        if (c == ' ' && m_partial.empty()) continue;
        // One byte past the limit is kept so that Execute sees the overflow.
        if (m_partial.size() <= kMaxLine) m_partial += c;
    }
    m_pending.clear();
    m_pendingPos = 0;
    return false;
}

AtSession::Reply AtSession::Execute(const SessionInput &input, CardState &card, std::time_t now, uint64_t nowMs)
{
    Reply reply;
    // The echo reflects the setting when the line came in, so "ATE0" is still echoed.
    if (m_settings.echo) reply.echo = input.line + "\r";

    std::vector<AtCommand> commands;
    AnswerLines lines;
    CommandResult result = Ok();
    if (input.line.size() > kMaxLine || input.payloadOverflow || !ParseCommandLine(input.line, commands)) {
        result = Error();
    } else {
        CommandContext context{card, m_settings, lines, reply.output, now, nowMs};
        context.dataPort = m_dataPort;
        for (size_t i = 0; i < commands.size(); ++i) {
            context.payload = input.hasPayload && i + 1 == commands.size() ? &input.payload : nullptr;
            CommandHandler handler = m_table.Find(commands[i].name);
            result = handler ? handler(context, commands[i]) : Error();
            if (result.result != FinalResult::Ok && result.result != FinalResult::InfoOnly) break;
        }
    }
    reply.answer = lines.Bytes() + FrameFinal(result);
    return reply;
}

AtSession::Reply AtSession::Refuse(const SessionInput &input) const
{
    Reply reply;
    if (m_settings.echo) reply.echo = input.line + "\r";
    reply.answer = FrameFinal(Error());
    return reply;
}

void AtSession::Reset()
{
    m_settings = SessionSettings();
    m_pending.clear();
    m_pendingPos = 0;
    m_partial.clear();
    m_inPayload = false;
    m_header.clear();
    m_payload.clear();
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
    case FinalResult::CmsError:
        return FrameLine("+CMS ERROR: " + std::to_string(result.code));
    case FinalResult::InfoOnly:
        return std::string();
    }
    return FrameLine("ERROR");
}

} // namespace cardsim
