// Names and numbers of the dashboard core that files, registry values and
// other programs of the suite share.
#pragma once

namespace carddash {

// Registry (values of the configuration key are under HKEY_LOCAL_MACHINE).
constexpr const char *kConfigKey = "Software\\CDMA_1X\\CardDash\\CDMA1XCONF";
constexpr const char *kValueNetworkName = "ZFNM";
constexpr const char *kValueQuickDialUrl = "QuickDialURL";
constexpr const char *kValueEnableLog = "EnableLog";
constexpr const char *kValueNoDeleteConfirm = "NoDeleteConfirm";
// The lock-code cipher's key: a setting whose default is the key the
// lock-code files of the suite have always been written with.
constexpr const char *kValueLockCodeKey = "LockCodeKey";
constexpr const char *kDefaultLockCodeKey = "QWPLM-RT-KAVOS.";
constexpr const char *kMtuKey = "SYSTEM\\CurrentControlSet\\Ndiswan\\Parameters\\Protocols\\0";
constexpr const char *kValueProtocolMtu = "ProtocolMTU";
constexpr const char *kValueTunnelMtu = "TunnelMTU";
constexpr const char *kRunValueName = "Velmar-CDMA1X";

// Files.
constexpr const char *kSettingsFolderName = "Velmar_CDMA_1X";
constexpr const char *kSettingsFileName = "Config.ini";
constexpr const char *kDefaultsFileName = "default_conf.txt";
constexpr const char *kUserDataFolderName = "Velmarit";
constexpr const char *kLockCodeFileName = "CardShim.dll";
constexpr const char *kTextFileFolder = "..\\Localize\\resource\\";
constexpr const char *kTextFileName = "resource.txt";
constexpr const char *kEnglishTextFileFolder = "..\\Localize\\en\\";
constexpr const char *kTextTemplateFileName = "string_table.txt";
constexpr const char *kAppLogFileName = "Applog.txt";
constexpr const char *kDetectionLogFileName = "EnableLog.txt";

// Profile sections.
constexpr const char *kSettingsSection = "Setting";
constexpr const char *kDefaultsSection = "network";

// Text numbers the core itself uses.
constexpr int kTextAppTitle = 561;
// Device detection.
constexpr int kTextNoCardPorts = 235;  // no modem or no interface port
constexpr int kTextNoModemName = 243;  // no suitable modem for the dial-up entry
// Connection text.
constexpr int kTextConnected = 213;
constexpr int kTextStartTime = 214;
constexpr int kTextConnectionTime = 215;
constexpr int kTextSent = 217;
constexpr int kTextReceived = 218;

// Files of the connection records.
constexpr const char *kConnectRecordFileName = "ConnectRecord.txt";

} // namespace carddash
