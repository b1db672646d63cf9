// The last call and the redial party in "Config.ini" (section "Setting"),
// read when the call manager is created and written when it goes, both
// only when the file exists.
#include "carddash/voice/CallManager.h"

#include "platform/ProfileFile.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

namespace carddash::voice {

// Stored as plain decimal seconds, the form the second branch of ParseLastCallBegin reads back.
std::string FormatLastCallBegin(int64_t startTime)
{
    return std::to_string(startTime);
}

// Returns 0 for anything it cannot use. sscanf returns exactly 3 only when the text ends right
// after the seconds, because %c would otherwise take the next character. So "08:15:30" becomes
// 08:15:30 local time on the calendar day of today. Plain seconds such as "3600" are returned as
// they are, and negative values give 0.
int64_t ParseLastCallBegin(const std::string &text, int64_t today)
{
    int hour, minute, second;
    char end;
    // Older files hold the time of day only: that time on the given day.
    if (std::sscanf(text.c_str(), " %d:%d:%d%c", &hour, &minute, &second, &end) == 3) {
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return 0;
        const std::time_t base = static_cast<std::time_t>(today);
        std::tm local{};
        if (!localtime_r(&base, &local)) return 0;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        // Lets mktime work out daylight saving for that time instead of carrying over today's
        // flag.
        local.tm_isdst = -1;
        const std::time_t t = std::mktime(&local);
        return t == static_cast<std::time_t>(-1) ? 0 : static_cast<int64_t>(t);
    }
    long long seconds = 0;
    if (std::sscanf(text.c_str(), " %lld", &seconds) != 1 || seconds < 0) return 0;
    return static_cast<int64_t>(seconds);
}

void CCallManager::LoadSettings()
{
    std::error_code error;
    // Without the file nothing is changed, so the previous last call and redial party stay.
    if (!std::filesystem::exists(m_settingsFile, error)) return;
    const std::string &file = m_settingsFile;
    LastCall last;
    last.number = platform::GetProfileString(file, kSettingSection, kKeyLastNumber, "");
    last.name = platform::GetProfileString(file, kSettingSection, kKeyLastName, "");
    last.startTime =
        ParseLastCallBegin(platform::GetProfileString(file, kSettingSection, kKeyLastBegin, ""), m_session.Now());
    last.duration = static_cast<uint32_t>(platform::GetProfileInt(file, kSettingSection, kKeyLastPeriod, 0));
    // Any nonzero stored type reads as outgoing, and 0 reads as incoming.
    last.type = platform::GetProfileInt(file, kSettingSection, kKeyLastType, 0) != 0 ? kCallOutgoing : kCallIncoming;
    // The last-call values are read before the lock is taken. The redial pair is read under it,
    // and the last call is replaced as a whole.
    platform::CSLock lock(m_lock);
    m_redialNumber = platform::GetProfileString(file, kSettingSection, kKeyRedialNumber, "");
    m_redialName = platform::GetProfileString(file, kSettingSection, kKeyRedialName, "");
    m_lastCall = last;
}

void CCallManager::SaveSettings() const
{
    std::error_code error;
    // As in LoadSettings, only an existing file is updated. The lock is held across all seven
    // writes, so they come from one consistent state.
    if (!std::filesystem::exists(m_settingsFile, error)) return;
    platform::CSLock lock(m_lock);
    const std::string &file = m_settingsFile;
    platform::WriteProfileString(file, kSettingSection, kKeyRedialNumber, m_redialNumber);
    platform::WriteProfileString(file, kSettingSection, kKeyRedialName, m_redialName);
    platform::WriteProfileString(file, kSettingSection, kKeyLastNumber, m_lastCall.number);
    platform::WriteProfileString(file, kSettingSection, kKeyLastName, m_lastCall.name);
    platform::WriteProfileString(file, kSettingSection, kKeyLastBegin, FormatLastCallBegin(m_lastCall.startTime));
    platform::WriteProfileString(file, kSettingSection, kKeyLastPeriod, std::to_string(m_lastCall.duration));
    platform::WriteProfileString(file, kSettingSection, kKeyLastType, std::to_string(m_lastCall.type));
}

} // namespace carddash::voice
