/*
 * Collects the card's answer lines and hands them to the command each parser serves. A fixed-size
 * line buffer gathers characters; the parsers fill it and decide where a line or key ends, and the
 * result parsers complete the attached command with OK, ERROR or the extended-error base plus the
 * card's code. Attach and each OnLine take the same parser lock, so swapping the served command
 * never overlaps a completion. Free helpers derive a line's key, read saturated decimals and
 * recognise final results.
 */
#include "ATParser.h"

#include "ATTokenizer.h"
#include "LogFile.h"

#include <cstdlib>
#include <cstring>

namespace modemkit {

// A line that reaches kSize characters is wiped and collection starts again from empty.
void CATLineBuffer::Append(char c)
{
    m_text[m_position++] = c;
    if (m_position >= kSize) Clear();
}

void CATLineBuffer::Clear()
{
    std::memset(m_text, 0, sizeof m_text);
    m_position = 0;
}

CATParser::~CATParser() = default;

void CATParser::GetKeys(std::vector<std::string> &keys) const
{
    keys.clear();
    keys.push_back(m_key);
}

void CATParser::Attach(CATCmdBase *command)
{
    CRef<CATCmdBase> incoming = CRef<CATCmdBase>::Share(command);
    platform::CSLock guard(m_lock);
    m_command = std::move(incoming); // the previous command is released here
}

void CATParser::LogLine() const
{
    CLogFile &log = CLogFile::Instance();
    if (log.IsEnabled()) log.Write(m_buffer.Text());
}

void CATParser::EndLine()
{
    // The terminator makes Text() a C string for the log and for OnLine.
    m_buffer.Append('\0');
    LogLine();
}

// Either a carriage return or a line feed ends the line, and only then is true returned.
bool CSimpleParser::PutChar(char c)
{
    if (c != '\r' && c != '\n') {
        m_buffer.Append(c);
        return false;
    }
    EndLine();
    OnLine();
    return true;
}

// NUL bytes are dropped. A colon is kept and reports the end of a key, and a line end reports
// whether anything was collected; neither clears the buffer.
bool CNormalParser::PutChar(char c)
{
    if (c == '\0') return false;
    if (c == ':') {
        m_buffer.Append(c);
        return !m_buffer.Empty();
    }
    if (c == '\r' || c == '\n') return !m_buffer.Empty();
    m_buffer.Append(c);
    return false;
}

void CParserOK::OnLine()
{
    platform::CSLock guard(m_lock);
    if (m_command) m_command->Complete(kResultOk);
}

void CResponseError::OnLine()
{
    platform::CSLock guard(m_lock);
    if (m_command) m_command->Complete(kResultError);
}

// With a second token, its decimal value is added to the base (field "10" gives
// kResultExtendedError + 10); with fewer tokens the base alone is the result.
void CParserExtendedError::OnLine()
{
    CATTokenizer tokens;
    tokens.Split(m_buffer.Text(), std::strlen(m_buffer.Text()));
    int32_t code = kResultExtendedError;
    if (tokens.Count() >= 2) code += DecimalValue(tokens.Field(1));
    platform::CSLock guard(m_lock);
    if (m_command) m_command->Complete(code);
}

// The key starts at the first '+', or else at the first non-space, and runs to the colon with
// trailing spaces trimmed: "+CME ERROR : 10" gives "+CME ERROR", and " RING" gives "RING". Without
// a colon the rest of the line is kept untrimmed. A blank line gives "".
std::string ExtractKey(const char *text, size_t length)
{
    std::string_view line(text, length);
    size_t start = line.find('+');
    if (start == std::string_view::npos) {
        start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) return std::string();
    }
    size_t colon = line.find(':', start);
    std::string_view key = colon == std::string_view::npos ? line.substr(start) : line.substr(start, colon - start);
    if (colon != std::string_view::npos)
        while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    return std::string(key);
}

int32_t DecimalValue(const std::string &field)
{
    // Like atoi, but a value out of range saturates instead of being undefined.
    long long value = std::strtoll(field.c_str(), nullptr, 10);
    // For example, "99999999999" gives INT32_MAX.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool IsFinalResultKey(const std::string &key)
{
    return key == "OK" || key == "ERROR" || key == "+CME ERROR" || key == "+CMS ERROR";
}

// "+CME ERROR", "+CMS ERROR: 5" and "+CME ERROR  :" count as final results, while "+CME ERRORS"
// does not.
bool IsFinalResultLine(std::string_view line)
{
    if (line == "OK" || line == "ERROR") return true;
    for (std::string_view key : {std::string_view("+CME ERROR"), std::string_view("+CMS ERROR")}) {
        if (line.substr(0, key.size()) != key) continue;
        std::string_view rest = line.substr(key.size());
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        return rest.empty() || rest.front() == ':';
    }
    return false;
}

} // namespace modemkit
