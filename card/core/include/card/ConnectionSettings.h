// CConnectionSettings: the dial-up settings of the dashboard and the
// quick-connect program, their settings file "Config.ini" (section
// "Setting"), the defaults file, the start-with-Windows entry, the dial-up
// MTU values and the detection results of the device search.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace carddash {

class CConnectionSettings {
public:
    // Sets the defaults (reading the defaults file) and reads the MTU values.
    CConnectionSettings();

    // Reads the settings file; when it does not exist, sets the defaults and
    // saves them. A file that cannot be read is kept aside (the user is
    // told) and treated as missing. Always true.
    bool Load();
    // Writes the settings file ("Config.ini", owner-only, created empty when
    // missing) in its fixed key order and updates the start-with-Windows
    // entry. False when the file could not be written: the user is told,
    // and these values are written again when the program ends unless a
    // later save succeeds first.
    bool Save();
    // The defaults of a first start.
    void SetDefaults();
    // The values of a settings file's content (section "Setting"; a missing
    // key gives an empty text or false).
    void ReadSettingsFile(std::string_view content);

    std::string entryName;              // dial-up entry name, not stored
    std::string phoneNumber;            // "phone"
    std::string userName;               // "UserId"
    std::string password;               // "PassWord", stored as typed
    std::string modemDeviceName;        // detection result, not stored
    std::string primaryDns;             // "DNS1"
    std::string secondaryDns;           // "DNS2"
    std::string staticIp;               // "StaticIP"
    bool useDnsServers = false;         // "DNSEnable"
    bool useStaticIp = false;           // "UseStaticIP"
    bool connectAtStartup = false;      // "ConnectOnStartup", and the Run entry
    bool reconnectAutomatically = true; // "AutoReconnect"
    std::string networkMode;            // "mode" of the defaults file, not stored
    bool requireChap = false;           // "Chap"
    bool requirePap = false;            // "Pap"
    // Detection results (the device search fills them), not stored.
    std::string modemPort;
    std::string interface1Port;
    std::string interface2Port;
    // Read from the system's dial-up parameters at construction.
    uint32_t protocolMtu = 1500;
    uint32_t tunnelMtu = 1400;

private:
    void ReadMtuValues();
    bool UpdateStartWithWindows();
};

} // namespace carddash
