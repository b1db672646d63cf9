/*
 * Holds the dial-up settings. On construction they come from the defaults file and the MTU
 * registry values. Load then reads the user's settings file, creating it from the defaults when it
 * does not exist. Save writes every file field back and updates the autostart entry to match
 * connectAtStartup. Load and Save use the same keys; entryName, networkMode and the MTUs are not
 * stored in the file.
 */
#include "carddash/ConnectionSettings.h"

#include "carddash/CoreNames.h"
#include "carddash/SettingsPaths.h"
#include "platform/Autostart.h"
#include "platform/FileUtil.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "platform/Registry.h"

#include <filesystem>
#include <functional>

namespace carddash {
namespace {

// Texts are read into buffers of 1024 bytes.
constexpr size_t kTextBuffer = 1024;
constexpr unsigned kOwnerOnly = 0600;

} // namespace

CConnectionSettings::CConnectionSettings()
{
    SetDefaults();
    ReadMtuValues();
}

void CConnectionSettings::SetDefaults()
{
    const std::string defaults = DefaultsFilePath();
    // Number, user, password and network mode fall back to the given literals when the defaults
    // file or key is missing; the other fields are fixed.
    phoneNumber = platform::GetProfileString(defaults, kDefaultsSection, "number", "#777", kTextBuffer);
    userName = platform::GetProfileString(defaults, kDefaultsSection, "user", "", kTextBuffer);
    password = platform::GetProfileString(defaults, kDefaultsSection, "password", "", kTextBuffer);
    entryName = "High Speed Data";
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

// A key that cannot be opened gives 1500 and 1400.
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
    const std::string file = SettingsFilePath();
    // A missing file is created from the defaults, so the next Load reads it.
    if (!std::filesystem::exists(file)) {
        SetDefaults();
        Save();
        return true;
    }
    // Keys absent from an existing file read as empty text or 0, not as the defaults: a file
    // without AutoReconnect turns automatic reconnection off.
    auto text = [&](const char *key) {
        return platform::GetProfileString(file, kSettingsSection, key, "", kTextBuffer);
    };
    auto flag = [&](const char *key) { return platform::GetProfileInt(file, kSettingsSection, key, 0) != 0; };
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
    // Load reports true in both branches, even when saving the defaults failed.
    return true;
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
                                                  kOwnerOnly);
    // The autostart entry follows connectAtStartup even when the file write failed; the result
    // returned is that of the file write only.
    UpdateStartWithWindows();
    return ok;
}

// Adds or removes the Run entry for the program's own path, according to connectAtStartup.
bool CConnectionSettings::UpdateStartWithWindows()
{
    // A Run key that cannot be opened or created leaves the entry as it was.
    return platform::Autostart::Set(kRunValueName, platform::Paths::ProgramPath(), connectAtStartup);
}

} // namespace carddash
