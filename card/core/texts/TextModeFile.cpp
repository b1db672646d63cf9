/*
 * Writes text to a binary-mode file, turning each '\n' into "\r\n" itself and flushing after every
 * Write. Open closes any earlier file first, and a Write with no open file does nothing.
 */
#include "card/TextModeFile.h"

namespace carddash {

bool CTextModeFile::Open(const std::string &path)
{
    Close();
    m_file = std::fopen(path.c_str(), "wbe"); // 'e': not inherited by child processes
    return m_file != nullptr;
}

void CTextModeFile::Close()
{
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

void CTextModeFile::Write(std::string_view text)
{
    if (!m_file) return;
    std::string converted;
    converted.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    std::fwrite(converted.data(), 1, converted.size(), m_file);
    std::fflush(m_file);
}

} // namespace carddash
