// Reading a text file line by line the way the dashboard's files have
// always been read: a line ends at LF, carriage returns before that LF are
// not part of the line (a text-mode CR LF, or the CR CR LF that a stored
// CR LF becomes), and a line longer than the reader's buffer comes back in
// pieces of that length.
#pragma once

#include <string>
#include <string_view>

namespace carddash::contacts {

class CTextLineReader {
public:
    explicit CTextLineReader(std::string_view content) : m_content(content) {}

    // The next line, at most maxLength bytes; false at the end of the text.
    // The rest of a longer line comes back as the next line.
    bool ReadLine(std::string &line, size_t maxLength);
    bool AtEnd() const { return m_pos >= m_content.size(); }

private:
    std::string_view m_content;
    size_t m_pos = 0;
};

// White space as the file readers trim it.
bool IsBlank(char c);
std::string TrimLeft(std::string_view text);
std::string Trim(std::string_view text);

// The text as a text-mode stream writes it: every LF becomes CR LF.
void AppendTextMode(std::string &out, std::string_view text);

} // namespace carddash::contacts
