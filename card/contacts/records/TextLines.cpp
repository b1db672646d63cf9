/*
 * Hands out the lines of a text view one by one, and writes text so that its line breaks come back
 * through that reading. ReadLine removes every CR before a line end and may split a long line;
 * ReadTextLine removes exactly one CR before an LF and never splits. AppendTextMode turns each LF
 * into CR LF, so a CR LF in the text is written as CR CR LF and read back as a line that still
 * ends in CR.
 */
#include "card/contacts/TextLines.h"

namespace carddash::contacts {

size_t CTextLineReader::LineEnd()
{
    // A long line is handed out in pieces: its end is found once.
    if (m_lineEnd == std::string_view::npos || m_lineEnd < m_pos) {
        m_lineEnd = m_content.find('\n', m_pos);
        if (m_lineEnd == std::string_view::npos) m_lineEnd = m_content.size();
    }
    return m_lineEnd;
}

bool CTextLineReader::ReadLine(std::string &line, size_t maxLength)
{
    if (m_pos >= m_content.size()) return false;
    const size_t lineEnd = LineEnd();
    size_t stop = lineEnd;
    while (stop > m_pos && m_content[stop - 1] == '\r')
        --stop;
    // A line longer than maxLength comes out in pieces of maxLength, the rest staying for the next
    // call: 2500 bytes with a maxLength of 1023 give 1023, 1023 and 454.
    if (stop - m_pos > maxLength) {
        line.assign(m_content.substr(m_pos, maxLength));
        m_pos += maxLength;
        return true;
    }
    line.assign(m_content.substr(m_pos, stop - m_pos));
    m_pos = lineEnd < m_content.size() ? lineEnd + 1 : m_content.size();
    return true;
}

bool CTextLineReader::ReadTextLine(std::string &line)
{
    if (m_pos >= m_content.size()) return false;
    const size_t lineEnd = LineEnd();
    size_t stop = lineEnd;
    if (lineEnd < m_content.size() && stop > m_pos && m_content[stop - 1] == '\r') --stop;
    line.assign(m_content.substr(m_pos, stop - m_pos));
    m_pos = lineEnd < m_content.size() ? lineEnd + 1 : m_content.size();
    return true;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string TrimLeft(std::string_view text)
{
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    return std::string(text.substr(start));
}

std::string Trim(std::string_view text)
{
    size_t start = 0, end = text.size();
    while (start < end && IsBlank(text[start]))
        ++start;
    while (end > start && IsBlank(text[end - 1]))
        --end;
    return std::string(text.substr(start, end - start));
}

void AppendTextMode(std::string &out, std::string_view text)
{
    size_t start = 0;
    for (size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', start)) {
        out.append(text.substr(start, lf - start));
        out.append("\r\n");
        start = lf + 1;
    }
    out.append(text.substr(start));
}

} // namespace carddash::contacts
