// Reading a text file line by line the way the dashboard's files have
// always been read: a line ends at LF, carriage returns before that LF are
// not part of the line (a text-mode CR LF, or the CR CR LF that a stored
// CR LF becomes), and a line longer than the reader's buffer comes back in
// pieces of that length. Every byte is looked at a bounded number of times,
// also in a long line without a line feed.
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
    // The next line whole, as a text-mode stream reads it: without its LF
    // and the one CR before it, so that the CR of a stored CR LF (written
    // as CR CR LF) stays in the line. False at the end of the text.
    bool ReadTextLine(std::string &line);
    bool AtEnd() const { return m_pos >= m_content.size(); }

    // Where the next line starts, and a move back or ahead to such a place.
    size_t Position() const { return m_pos; }
    void Seek(size_t position)
    {
        m_pos = position;
        m_lineEnd = std::string_view::npos;
    }
    std::string_view Content() const { return m_content; }

    // A damaged place seen while reading (records note it; the reader of
    // the whole file keeps the file aside).
    void NoteDamage() { m_damaged = true; }
    bool Damaged() const { return m_damaged; }

    // The last answer of a forward search kept with the reader: the first
    // place at or after from where something holds. Asked again from a
    // place between from and that answer, the answer is the same, which
    // keeps a reader that looks ahead linear in the size of the text.
    struct ForwardSearch {
        size_t from = std::string_view::npos;
        size_t answer = 0;
        bool Covers(size_t position) const
        {
            return from != std::string_view::npos && from <= position && position <= answer;
        }
    };
    ForwardSearch &Lookahead() { return m_lookahead; }

private:
    // The end (LF or end of text) of the line the reader is in.
    size_t LineEnd();

    std::string_view m_content;
    size_t m_pos = 0;
    size_t m_lineEnd = std::string_view::npos; // found for the line at m_pos
    bool m_damaged = false;
    ForwardSearch m_lookahead;
};

// White space as the file readers trim it.
bool IsBlank(char c);
std::string TrimLeft(std::string_view text);
std::string Trim(std::string_view text);

// The text as a text-mode stream writes it: every LF becomes CR LF.
void AppendTextMode(std::string &out, std::string_view text);

} // namespace carddash::contacts
