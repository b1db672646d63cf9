// CLogFile: the engine's optional trace file ("Applog.txt" beside the program
// by default). Each line starts with the local time as H:M:S.
#pragma once

#include "platform/Sync.h"

#include <atomic>
#include <fstream>
#include <string>

namespace modemkit {

class CLogFile {
public:
    static CLogFile &Instance();

    void Enable(bool enable);
    bool IsEnabled() const { return m_enabled.load(std::memory_order_relaxed); }
    void SetFileName(const std::string &path);
    std::string FileName();
    void Write(const std::string &text);

private:
    CLogFile();

    std::atomic<bool> m_enabled{false};
    std::string m_fileName; // guarded by m_lock
    std::ofstream m_stream; // guarded by m_lock
    platform::CriticalSection m_lock;
};

// The folder of the running program, with a trailing '/'.
std::string ProgramFolder();

} // namespace modemkit
