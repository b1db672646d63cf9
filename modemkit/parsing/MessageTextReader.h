// The text of a short message that follows its header line in the card's
// answer ("+CMGR", "+CMT"). A text is a stranger's bytes: it may hold line
// breaks, lines that look like the card's own ("RING", "OK", "+CMTI: ..."),
// and in UCS-2 form any byte pair. None of it may reach the line parser.
//
// With the length the header carries, exactly that many bytes are the text,
// whatever they are; the line end after them ends the answer's text part.
// Without one, the text runs up to a line end (see TextEnd).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace modemkit {

// How a text without a length ends.
enum class TextEnd {
    // Every line up to the command's final result ("OK", "ERROR",
    // "+CMS ERROR: n", ...) belongs to the text (a read's answer).
    FinalResult,
    // The first line is the text (a message the card delivers by itself:
    // no final result follows it).
    OneLine,
};

class CMessageTextReader {
public:
    // A header's count above this is not believed: the text is read as if
    // it had none (a message text is a few hundred bytes at most).
    static constexpr int64_t kMaxCountedBytes = 1024;
    // A text read without a length keeps at most this many bytes; the rest
    // is read and dropped.
    static constexpr size_t kMaxTextBytes = 4096;

    // Starts a text. length: the byte count the header gave, or -1.
    // headerEndedWithCR: the header line ended at a carriage return, so that
    // a line feed right after it is the rest of that line end.
    void Begin(int64_t length, TextEnd end, bool headerEndedWithCR);

    // Takes one byte; true once the text is complete.
    bool Put(char c);

    // The text's bytes (complete after Put returned true).
    const std::string &Text() const { return m_text; }
    // Whether the text was read by its length.
    bool Counted() const { return m_counted; }
    // The final result line that ended a text read without a length, with
    // its line end ("OK\r\n"); empty otherwise. It is the command's, not
    // the text's: the caller routes it again.
    const std::string &FinalLine() const { return m_finalLine; }

private:
    enum class State { SkipLineFeed, Counted, AfterCounted, AfterCountedCR, Lines, Done };
    void StartText();
    bool PutLineByte(char c);
    void FallBackToLines();
    bool Finish();

    State m_state = State::Done;
    TextEnd m_end = TextEnd::FinalResult;
    int64_t m_length = -1;
    bool m_counted = false;
    std::string m_text;
    // Reading by lines: where the current line starts in m_text, and its
    // first bytes (a final result is short; a longer line is none).
    size_t m_lineStart = 0;
    std::string m_line;
    bool m_lineTooLong = false;
    char m_previous = '\0'; // the byte before, reading by lines
    std::string m_finalLine;
};

} // namespace modemkit
