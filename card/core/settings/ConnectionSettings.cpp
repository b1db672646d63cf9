#include "card/ConnectionSettings.h"

#include "card/CoreNames.h"
#include "card/SettingsPaths.h"
#include "platform/Autostart.h"
#include "platform/CardConf.h"
#include "platform/FileUtil.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "platform/Registry.h"
#include "platform/UserFiles.h"

#include <cerrno>
#include <functional>
#include <mutex>
#include <optional>

namespace carddash {
namespace {

// Texts are read into buffers of 1024 bytes.
constexpr size_t kTextBuffer = 1024;

// The values of the last save when it failed: written again when the
// program ends (a later save replaces them).
struct UnsavedSettings {
    std::mutex lock;
    std::optional<CConnectionSettings> values; // guarded by lock
};

UnsavedSettings &Unsaved()
{
    static UnsavedSettings unsaved;
    return unsaved;
}

void SaveAgainAtExit()
{
    static platform::CSaveAtExit retry([] {
        std::optional<CConnectionSettings> values;
        {
            std::lock_guard<std::mutex> guard(Unsaved().lock);
            values.swap(Unsaved().values);
        }
        if (values) values->Save();
    });
}

} // namespace

CConnectionSettings::CConnectionSettings()
{
    SetDefaults();
    ReadMtuValues();
}

void CConnectionSettings::SetDefaults()
{
    const std::string defaults = DefaultsFilePath();
    phoneNumber = platform::GetProfileString(defaults, kDefaultsSection, "number", "#777", kTextBuffer);
    userName = platform::GetProfileString(defaults, kDefaultsSection, "user", "", kTextBuffer);
    password = platform::GetProfileString(defaults, kDefaultsSection, "password", "", kTextBuffer);
    // The entry the administrator set up (card.conf), "High Speed Data" by default.
    entryName = platform::cardconf::EntryName();
    staticIp.clear();
    primaryDns.clear();
    secondaryDns.clear();
    useStaticIp = false;
    useDnsServers = false;
    connectAtStartup = false;
    reconnectAutomatically = true;
    networkMode = platform::GetProfileString(defaults, kDefaultsSection, "mode", "HYBRID", kTextBuffer);
    requireChap = false;
    requirePap = false;
}

void CConnectionSettings::ReadMtuValues()
{
    platform::RegistryKey key;
    if (!key.Open(platform::RegHive::LocalMachine, kMtuKey)) {
        protocolMtu = 1500;
        tunnelMtu = 1400;
        return;
    }
    // A missing value keeps the integer as it was: the defaults above.
    key.QueryDword(kValueProtocolMtu, protocolMtu);
    key.QueryDword(kValueTunnelMtu, tunnelMtu);
}

bool CConnectionSettings::Load()
{
    // A file that cannot be read is kept aside (and the user told), and a
    // new one written with the defaults, as for a first start.
    const std::string file = SettingsFilePath();
    std::string content;
    if (platform::LoadUserFile(file, content) != platform::FileRead::Read) {
        SetDefaults();
        Save();
        return true;
    }
    ReadSettingsFile(content);
    return true;
}

void CConnectionSettings::ReadSettingsFile(std::string_view content)
{
    const platform::ProfileData data = platform::ProfileData::Parse(content);
    auto text = [&](const char *key) { return data.GetString(kSettingsSection, key, "", kTextBuffer); };
    auto flag = [&](const char *key) { return data.GetInt(kSettingsSection, key, 0) != 0; };
    phoneNumber = text("phone");
    userName = text("UserId");
    password = text("PassWord");
    primaryDns = text("DNS1");
    secondaryDns = text("DNS2");
    staticIp = text("StaticIP");
    useDnsServers = flag("DNSEnable");
    useStaticIp = flag("UseStaticIP");
    connectAtStartup = flag("ConnectOnStartup");
    reconnectAutomatically = flag("AutoReconnect");
    requireChap = flag("Chap");
    requirePap = flag("Pap");
}

bool CConnectionSettings::Save()
{
    // One atomic replacement of the file, owner-only (a file found with a
    // wider mode is tightened): it holds the dial-up password.
    const auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
    const bool ok = platform::WriteProfileStrings(SettingsFilePath(), kSettingsSection,
                                                  {{"phone", phoneNumber},
                                                   {"UserId", userName},
                                                   {"PassWord", password},
                                                   {"DNS1", primaryDns},
                                                   {"DNS2", secondaryDns},
                                                   {"StaticIP", staticIp},
                                                   {"DNSEnable", flag(useDnsServers)},
                                                   {"UseStaticIP", flag(useStaticIp)},
                                                   {"ConnectOnStartup", flag(connectAtStartup)},
                                                   {"AutoReconnect", flag(reconnectAutomatically)},
                                                   {"Chap", flag(requireChap)},
                                                   {"Pap", flag(requirePap)}},
                                                  platform::kPrivateFileMode);
    platform::ReportUserFileSave(SettingsFilePath(), ok, ok ? 0 : errno);
    {
        std::lock_guard<std::mutex> guard(Unsaved().lock);
        if (ok)
            Unsaved().values.reset();
        else
            Unsaved().values = *this;
    }
    if (!ok) SaveAgainAtExit();
    UpdateStartWithWindows();
    return ok;
}

bool CConnectionSettings::UpdateStartWithWindows()
{
    // A Run key that cannot be opened or created leaves the entry as it was.
    return platform::Autostart::Set(kRunValueName, platform::Paths::ProgramPath(), connectAtStartup);
}

} // namespace carddash
