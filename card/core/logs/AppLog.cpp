/*
 * Keeps one process-wide application log whose on/off switch is stored as the double word
 * kValueEnableLog under kConfigKey in the local-machine hive. The constructor reads that switch,
 * and Enable writes it back, so the next start comes up in the same state. Write stamps each text
 * with the local time, masks its secrets and appends it to the file under m_lock. Switching on
 * opens the file in the program folder again, which empties it. The free functions all act on one
 * static instance, made on first use.
 */
#include "card/AppLog.h"

#include "card/CoreNames.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/SecretMask.h"

#include <ctime>
#include <mutex>

namespace carddash {
namespace {

CAppLog &TheLog()
{
    // Built on the first call of any free function below, which is also when the stored switch is
    // first read.
    static CAppLog log;
    return log;
}

} // namespace

// When the key cannot be opened the log stays off and nothing is written to the configuration; a
// missing value leaves stored at 0, which also means off.
CAppLog::CAppLog()
{
    platform::RegistryKey key;
    uint32_t stored = 0;
    if (!key.Open(platform::RegHive::LocalMachine, kConfigKey)) return;
    key.QueryDword(kValueEnableLog, stored);
    if (stored != 0) Enable(true);
}

// Fields carry no leading zeros: (9, 5, 3, 27, "x") gives "9:5:3:27 x\n", and the file stores the
// line feed as CR LF.
std::string CAppLog::FormatLine(int hour, int minute, int second, int milliseconds, const char *text)
{
    return std::to_string(hour) + ":" + std::to_string(minute) + ":" + std::to_string(second) + ":" +
           std::to_string(milliseconds) + " " + text + "\n";
}

void CAppLog::Write(const char *text)
{
    // A null text or a switched-off log returns before the lock, so a disabled log costs no
    // locking.
    if (!text || !m_enabled.load()) return;
    std::lock_guard<platform::CriticalSection> guard(m_lock);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    // PINs, PUKs and passwords in a command given to the log never reach the file.
    const std::string masked = platform::MaskSecrets(text);
    // Nanoseconds divided by 1000000 give milliseconds from 0 to 999.
    m_file.Write(FormatLine(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 1000000),
                            masked.c_str()));
}

void CAppLog::Enable(bool on)
{
    // The lock keeps a switch from landing between the timestamp and the file write of a
    // concurrent Write.
    std::lock_guard<platform::CriticalSection> guard(m_lock);
    m_enabled.store(on);
    platform::RegistryKey key;
    // The key is created when it is missing, so the first switch-on stores the value even on a
    // fresh system.
    if (key.Open(platform::RegHive::LocalMachine, kConfigKey) ||
        key.Create(platform::RegHive::LocalMachine, kConfigKey, false))
        key.SetDword(kValueEnableLog, on ? 1 : 0);
    // Only switching on touches the file, and every switch-on empties it. Switching off leaves the
    // lines written so far in place.
    if (on) m_file.Open(platform::Paths::ProgramFolder() + kAppLogFileName);
}

void WriteAppLog(const char *text)
{
    TheLog().Write(text);
}

void EnableAppLog(bool on)
{
    TheLog().Enable(on);
}

bool IsAppLogEnabled()
{
    return TheLog().IsEnabled();
}

} // namespace carddash
