// A message box asked on the console, for a progress window without a
// display: the box is printed once and waits for its answer, a line on the
// standard input (Enter gives the box's default button). Without an input
// to read (its end reached, as with </dev/null), nobody can answer: the box
// then says so once, pauses on the process clock and gives the default, and
// the same box asked again stays silent, so that a caller that asks until
// something changes (the removal waiting for the card to be pulled out)
// polls quietly instead of flooding the console.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace progresspane {

// The pause of an unanswerable box before it gives its default.
constexpr uint32_t kUnansweredBoxPauseMs = 1000;

class CConsoleQuestion {
public:
    // Reads answers from input and prints to output (not owned).
    CConsoleQuestion(int input, FILE *output) : m_input(input), m_output(output) {}
    // Texts in UTF-8; the result is the button's (platform message boxes).
    int Ask(const std::string &text, const std::string &caption, unsigned style);

private:
    // True when a line was read; false at the input's end or on an error.
    bool ReadLine();

    std::mutex m_lock; // one question at a time
    int m_input;
    FILE *m_output;
    bool m_inputEnded = false;  // guarded by m_lock
    std::string m_lastUnanswered; // guarded by m_lock
};

// The one of the process: the standard input and the standard error.
CConsoleQuestion &ConsoleQuestion();

} // namespace progresspane
