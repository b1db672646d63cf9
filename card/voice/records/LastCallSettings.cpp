// The last call and the redial party in "Config.ini" (section "Setting"),
// read when the call manager is created and written when it goes, both
// only when the file exists.
#include "card/voice/CallManager.h"

#include "platform/FileUtil.h"
#include "platform/LocalTime.h"
#include "platform/ProfileFile.h"
#include "platform/UserFiles.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace carddash::voice {

std::string FormatLastCallBegin(int64_t startTime)
{
    return std::to_string(startTime);
}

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
        const int64_t t =
            platform::MakeLocalTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, hour, minute, second);
        return t == -1 ? 0 : t;
    }
    long long seconds = 0;
    if (std::sscanf(text.c_str(), " %lld", &seconds) != 1 || seconds < 0) return 0;
    return static_cast<int64_t>(seconds);
}

void CCallManager::LoadSettings()
{
    // One reading of the file for every value; an unreadable file is left
    // to the settings (which keep it aside): no values then.
    std::string text;
    if (!platform::ReadWholeFile(m_settingsFile, text)) return;
    const platform::ProfileData file = platform::ProfileData::Parse(text);
    LastCall last;
    last.number = file.GetString(kSettingSection, kKeyLastNumber, "");
    last.name = file.GetString(kSettingSection, kKeyLastName, "");
    last.startTime = ParseLastCallBegin(file.GetString(kSettingSection, kKeyLastBegin, ""), m_session.Now());
    last.duration = static_cast<uint32_t>(file.GetInt(kSettingSection, kKeyLastPeriod, 0));
    last.type = file.GetInt(kSettingSection, kKeyLastType, 0) != 0 ? kCallOutgoing : kCallIncoming;
    platform::CSLock lock(m_lock);
    m_redialNumber = file.GetString(kSettingSection, kKeyRedialNumber, "");
    m_redialName = file.GetString(kSettingSection, kKeyRedialName, "");
    m_lastCall = last;
}

void CCallManager::SaveSettings() const
{
    std::error_code error;
    if (!std::filesystem::exists(m_settingsFile, error)) return;
    std::vector<std::pair<std::string, std::string>> values;
    {
        platform::CSLock lock(m_lock);
        values = {{kKeyRedialNumber, m_redialNumber},
                  {kKeyRedialName, m_redialName},
                  {kKeyLastNumber, m_lastCall.number},
                  {kKeyLastName, m_lastCall.name},
                  {kKeyLastBegin, FormatLastCallBegin(m_lastCall.startTime)},
                  {kKeyLastPeriod, std::to_string(m_lastCall.duration)},
                  {kKeyLastType, std::to_string(m_lastCall.type)}};
    }
    // A value that cannot be one line (a line break in a number or name)
    // is written without its line breaks rather than not at all.
    for (auto &[key, value] : values)
        std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
    // The settings file holds the dial-up password: owner-only, one write.
    const bool saved =
        platform::WriteProfileStrings(m_settingsFile, kSettingSection, values, platform::kPrivateFileMode);
    platform::ReportUserFileSave(m_settingsFile, saved, saved ? 0 : errno);
}

} // namespace carddash::voice
