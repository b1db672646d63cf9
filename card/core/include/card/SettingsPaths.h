// Where the dashboard and the quick-connect program keep their files: the
// settings folder and files, the user data folder and the lock-code file.
#pragma once

#include <string>

namespace carddash {

// The application-data folder + "/Velmar_CDMA_1X", created when missing.
std::string SettingsFolder();
// SettingsFolder() + "/Config.ini".
std::string SettingsFilePath();
// The application-data folder + "/default_conf.txt" (read only).
std::string DefaultsFilePath();
// Version 5 systems (2000, XP, Server 2003): the documents folder +
// "/Velmarit"; all others: the Windows folder + "/../Velmarit". Created when
// missing; returned with a trailing separator.
std::string UserDataFolder();
// Vista (6.0): the drive of the program + "/Velmarit/CardShim.dll"; all
// others: the system folder + "/CardShim.dll".
std::string LockCodeFilePath();

} // namespace carddash
