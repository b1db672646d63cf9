/*
 * Keeps one trace log for the whole process: a single instance holds the enable flag, the file
 * name and the open stream. Writes and renames run under one lock, so lines from different threads
 * never mix. The file is truncated each time it is opened, either by SetFileName while logging is
 * enabled or by the first Write after that.
 */
#include "LogFile.h"

#include "platform/SecretMask.h"

#include <ctime>
#include <filesystem>

namespace modemkit {

std::string ProgramFolder()
{
    std::error_code ec;
    // On Linux /proc/self/exe resolves to the running program; when it cannot be read, the current
    // folder "./" is used.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    return exe.parent_path().string() + "/";
}

CLogFile &CLogFile::Instance()
{
    static CLogFile instance;
    return instance;
}

CLogFile::CLogFile() : m_fileName(ProgramFolder() + "Applog.txt") {}

void CLogFile::Enable(bool enable)
{
    platform::CSLock guard(m_lock);
    m_enabled.store(enable, std::memory_order_relaxed);
}

void CLogFile::SetFileName(const std::string &path)
{
    platform::CSLock guard(m_lock);
    m_fileName = path;
    if (m_stream.is_open()) m_stream.close();
    // While logging is disabled the stream stays closed, and the first Write after enabling opens
    // the new name.
    if (IsEnabled()) m_stream.open(m_fileName, std::ios::out | std::ios::trunc | std::ios::binary);
}

std::string CLogFile::FileName()
{
    platform::CSLock guard(m_lock);
    return m_fileName;
}

void CLogFile::Write(const std::string &text)
{
    platform::CSLock guard(m_lock);
    if (!IsEnabled()) return;
    if (!m_stream.is_open()) {
        // Clears the failure bits left by an earlier failed open, so the retry starts clean.
        m_stream.clear();
        m_stream.open(m_fileName, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!m_stream.is_open()) return; // lost, as the log is best effort
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fields are not zero-padded, so 09:05:03 is written as 9:5:3.
    localtime_r(&now, &local);
    // PINs, PUKs and passwords in the commands never reach the file.
    m_stream << local.tm_hour << ':' << local.tm_min << ':' << local.tm_sec << ' ' << platform::MaskSecrets(text)
             << '\n';
    m_stream.flush();
}

} // namespace modemkit
