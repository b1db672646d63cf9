/*
 * Builds the program's settings, defaults, user-data and lock-code paths, choosing by system
 * version where they differ.
 */
#include "card/SettingsPaths.h"

#include "card/CoreNames.h"
#include "platform/OsVersion.h"
#include "platform/Paths.h"

using platform::Paths;

namespace carddash {

std::string SettingsFolder()
{
    // Created on each call, so SettingsFilePath also makes its folder; the defaults file path
    // creates nothing.
    std::string folder = Paths::AppDataFolder() + "/" + kSettingsFolderName;
    Paths::EnsureFolder(folder);
    return folder;
}

std::string SettingsFilePath()
{
    return SettingsFolder() + "/" + kSettingsFileName;
}

std::string DefaultsFilePath()
{
    return Paths::AppDataFolder() + "/" + kDefaultsFileName;
}

std::string UserDataFolder()
{
    // Major version 5 uses the documents folder; any other version uses the folder beside the
    // Windows folder.
    std::string folder =
        platform::GetOsVersion().major == 5
            ? Paths::DocumentsFolder() + "/" + kUserDataFolderName
            : Paths::Resolve(Paths::WindowsFolder(), std::string("..\\") + kUserDataFolderName);
    Paths::EnsureFolder(folder);
    return folder + "/";
}

std::string LockCodeFilePath()
{
    platform::OsVersion version = platform::GetOsVersion();
    // Only version 6.0 puts the file in the user-data folder under the drive root.
    if (version.major == 6 && version.minor == 0)
        return Paths::DriveRoot() + "/" + kUserDataFolderName + "/" + kLockCodeFileName;
    return Paths::SystemFolder() + "/" + kLockCodeFileName;
}

} // namespace carddash
