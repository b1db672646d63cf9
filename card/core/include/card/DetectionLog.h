// The detection log "EnableLog.txt": the printf-style trace of the card's
// mode switch and device search at start-up. It is active only when a file
// of that name already exists in the program folder at the first call of
// the run; the file is then emptied and receives the trace, which also goes
// to the standard output.
#pragma once

#include "card/TextModeFile.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace carddash {

class CDetectionLog {
public:
    // Messages are cut to this many bytes less one.
    static constexpr size_t kBufferSize = 256;

    explicit CDetectionLog(std::string programFolder, std::FILE *console = stdout);
    void Write(const char *format, va_list arguments);
    bool IsActive() const { return m_active; }

private:
    std::string m_programFolder;
    std::FILE *m_console;
    bool m_firstCall = true;
    bool m_active = false;
    CTextModeFile m_file;
};

// The process-wide detection log (program folder of the running program).
void DetectionLog(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Sends DetectionLog to another log (tests); null restores the process-wide
// one. The caller keeps ownership.
void SetDetectionLog(CDetectionLog *log);

} // namespace carddash
