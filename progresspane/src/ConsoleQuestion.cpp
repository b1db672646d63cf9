// Message boxes on the console.
#include "ConsoleQuestion.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <cerrno>
#include <unistd.h>

namespace progresspane {

int CConsoleQuestion::Ask(const std::string &text, const std::string &caption, unsigned style)
{
    std::lock_guard lock(m_lock);
    // Every path returns the style's default button; the console only decides when the call
    // returns.
    const int answer = platform::DefaultButton(style);
    const std::string box = "[" + caption + "] " + text;
    if (!m_inputEnded) {
        std::fprintf(m_output, "%s\n(Press Enter to go on.)\n", box.c_str());
        std::fflush(m_output);
        // ReadLine is true only once a newline is read; at the end of input or on an error, the
        // input is marked ended.
        if (ReadLine()) return answer;
        m_inputEnded = true;
        m_lastUnanswered = box;
        std::fprintf(m_output, "(No answer can be read here: going on by itself.)\n");
        std::fflush(m_output);
    } else if (box != m_lastUnanswered) {
        // Nobody can answer: each new box is said once, then only paused on.
        std::fprintf(m_output, "%s\n", box.c_str());
        std::fflush(m_output);
        // Remembering the box makes a repeat of the same box silent, so it only pauses.
        m_lastUnanswered = box;
    }
    // The pause goes through the platform clock, not a direct system sleep.
    platform::Sleep(kUnansweredBoxPauseMs);
    return answer;
}

bool CConsoleQuestion::ReadLine()
{
    for (;;) {
        char c = 0;
        const ssize_t n = read(m_input, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // A read of zero bytes means the input has ended.
        if (n <= 0) return false;
        if (c == '\n') return true;
    }
}

CConsoleQuestion &ConsoleQuestion()
{
    // A function-local static is built once, on the first call.
    static CConsoleQuestion question(STDIN_FILENO, stderr);
    return question;
}

} // namespace progresspane
