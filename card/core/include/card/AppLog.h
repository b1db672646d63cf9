// The dashboard's application log "Applog.txt" beside the program: one
// time-stamped line per milestone of opening the card, switched by the
// user and remembered in the configuration key's "EnableLog" value.
#pragma once

#include "card/TextModeFile.h"
#include "platform/Sync.h"

#include <atomic>
#include <string>

namespace carddash {

// The milestone texts, in code page 936 as the log stores them.
constexpr const char *kLogFindingPorts = "\xb2\xe9\xd5\xd2\xb6\xcb\xbf\xda\xc9\xe8\xb1\xb8"; // 查找端口设备
constexpr const char *kLogProbingService =
    "\xbc\xec\xb2\xe2\xc7\xb6\xc8\xeb\xc8\xed\xbc\xfe\xcf\xec\xd3\xa6"; // 检测嵌入软件响应
constexpr const char *kLogServiceSilent =
    "\xc7\xb6\xc8\xeb\xc8\xed\xbc\xfe\xce\xde\xcf\xec\xd3\xa6"; // 嵌入软件无响应
constexpr const char *kLogDeviceRemoved = "Device removed";

class CAppLog {
public:
    // Reads the stored switch; when it is on, switches logging on, which
    // empties the log file.
    CAppLog();

    // One line "H:M:S:ms text" (local time, no leading zeros) when logging
    // is on and the text is not null.
    void Write(const char *text);
    // Switches logging and stores the switch. Switching on empties the file
    // and writes to it from then on; switching off leaves it as it is.
    void Enable(bool on);
    bool IsEnabled() const { return m_enabled.load(); }

    static std::string FormatLine(int hour, int minute, int second, int milliseconds, const char *text);

private:
    platform::CriticalSection m_lock; // guards m_file and the writes of m_enabled
    CTextModeFile m_file;
    std::atomic<bool> m_enabled{false};
};

// The process-wide log, created on first use.
void WriteAppLog(const char *text);
void EnableAppLog(bool on);
bool IsAppLogEnabled();

} // namespace carddash
