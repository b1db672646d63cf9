#include "MessageTextReader.h"

#include "ATParser.h"

#include <algorithm>

namespace modemkit {
namespace {

// A final result line is short; a line longer than this is text.
constexpr size_t kLongestFinalLine = 24;

} // namespace

void CMessageTextReader::Begin(int64_t length, TextEnd end, bool headerEndedWithCR)
{
    m_end = end;
    m_length = length >= 0 && length <= kMaxCountedBytes ? length : -1;
    m_counted = m_length >= 0;
    m_text.clear();
    m_lineStart = 0;
    m_line.clear();
    m_lineTooLong = false;
    m_previous = '\0';
    m_finalLine.clear();
    if (headerEndedWithCR)
        m_state = State::SkipLineFeed;
    else
        StartText();
}

void CMessageTextReader::StartText()
{
    if (!m_counted)
        m_state = State::Lines;
    else
        m_state = m_length == 0 ? State::AfterCounted : State::Counted;
}

bool CMessageTextReader::Put(char c)
{
    switch (m_state) {
    case State::SkipLineFeed:
        StartText();
        if (c == '\n') return false;
        return Put(c);
    case State::Counted:
        m_text += c;
        if (static_cast<int64_t>(m_text.size()) == m_length) m_state = State::AfterCounted;
        return false;
    case State::AfterCounted:
        if (c == '\r') {
            m_state = State::AfterCountedCR;
            return false;
        }
        if (c == '\n') return Finish();
        // No line end where the count said the text ends: the count was
        // wrong (too short), and the rest is read as if there was none.
        FallBackToLines();
        return PutLineByte(c);
    case State::AfterCountedCR:
        if (c == '\n') return Finish();
        FallBackToLines();
        PutLineByte('\r');
        return PutLineByte(c);
    case State::Lines:
        return PutLineByte(c);
    case State::Done:
        break;
    }
    return true;
}

void CMessageTextReader::FallBackToLines()
{
    m_counted = false;
    m_state = State::Lines;
    size_t lastBreak = m_text.rfind('\n');
    m_lineStart = lastBreak == std::string::npos ? 0 : lastBreak + 1;
    m_line = m_text.substr(m_lineStart, kLongestFinalLine);
    m_lineTooLong = m_text.size() - m_lineStart > kLongestFinalLine;
    m_previous = m_text.empty() ? '\0' : m_text.back();
}

bool CMessageTextReader::PutLineByte(char c)
{
    const bool afterCR = m_previous == '\r';
    m_previous = c;
    if (m_text.size() < kMaxTextBytes) m_text += c;
    if (c != '\n') {
        if (m_line.size() < kLongestFinalLine)
            m_line += c;
        else
            m_lineTooLong = true;
        return false;
    }
    if (m_end == TextEnd::OneLine) {
        // The text line ends at a carriage return and line feed; a lone line
        // feed is part of it.
        if (!afterCR) return false;
        if (m_text.size() >= 2 && m_text.compare(m_text.size() - 2, 2, "\r\n") == 0) m_text.resize(m_text.size() - 2);
        return Finish();
    }
    std::string_view line(m_line);
    if (afterCR && !line.empty()) line.remove_suffix(1);
    if (!m_lineTooLong && IsFinalResultLine(line)) {
        m_finalLine = std::string(line) + "\r\n";
        m_text.resize(std::min(m_text.size(), m_lineStart));
        // The text's own line end and the one that frames the final result.
        for (int i = 0; i < 2 && m_text.size() >= 2 && m_text.compare(m_text.size() - 2, 2, "\r\n") == 0; ++i)
            m_text.resize(m_text.size() - 2);
        return Finish();
    }
    m_line.clear();
    m_lineTooLong = false;
    m_lineStart = m_text.size();
    return false;
}

bool CMessageTextReader::Finish()
{
    m_state = State::Done;
    return true;
}

} // namespace modemkit
