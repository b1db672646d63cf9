/*
 * Writes a device-detection trace only when the detection-log file already exists in the program
 * folder at the first call. In that case the file is emptied and then receives every formatted
 * message. Each message is also copied, with a line feed, to the console stream when one is given.
 * DetectionLog goes to the instance installed with SetDetectionLog, or else to a static one for
 * the program folder.
 */
#include "card/DetectionLog.h"

#include "card/CoreNames.h"
#include "platform/Paths.h"

#include <atomic>
#include <filesystem>

namespace carddash {

CDetectionLog::CDetectionLog(std::string programFolder, std::FILE *console)
    : m_programFolder(std::move(programFolder)), m_console(console)
{
}

void CDetectionLog::Write(const char *format, va_list arguments)
{
    // The existence check runs once, so a file created later in the run never activates the log.
    if (m_firstCall) {
        m_firstCall = false;
        const std::string path = m_programFolder + kDetectionLogFileName;
        std::error_code error;
        if (std::filesystem::exists(path, error)) {
            m_file.Open(path);
            m_active = true; // even when the file cannot be opened
        }
    }
    if (!m_active || !format) return;
    char message[kBufferSize] = {};
    // A message longer than the buffer is cut: in the tests a 400-character text keeps 255.
    std::vsnprintf(message, sizeof message, format, arguments);
    m_file.Write(std::string(message) + "\n");
    // There is no debugger output channel here; the console copy stands in.
    if (m_console) {
        std::fputs(message, m_console);
        std::fputc('\n', m_console);
        std::fflush(m_console);
    }
}

namespace {
std::atomic<CDetectionLog *> g_replacement{nullptr};
} // namespace

void DetectionLog(const char *format, ...)
{
    // The replacement is read on every call, yet the static log is still built on the first call
    // even while a replacement is installed.
    CDetectionLog *replacement = g_replacement.load();
    static CDetectionLog log(platform::Paths::ProgramFolder());
    va_list arguments;
    va_start(arguments, format);
    (replacement ? *replacement : log).Write(format, arguments);
    va_end(arguments);
}

void SetDetectionLog(CDetectionLog *log) { g_replacement.store(log); }

} // namespace carddash
