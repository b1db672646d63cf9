// Starting a program at login. The entry is the Windows one, a string value
// in the user hive's Run key holding the program's full path in double
// quotes, and, since that is how a Linux desktop starts programs at login,
// the same entry mirrored as an XDG autostart file
// $XDG_CONFIG_HOME/autostart/<name>.desktop. Both come and go together.
#pragma once

#include <string>

namespace platform {

class Autostart {
public:
    static constexpr const char *kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    // Longest program path the Run value takes, as a 1024-byte buffer holds it.
    static constexpr size_t kMaxPathLength = 1023;

    // Adds or removes the entry. When the Run key cannot be opened or
    // created nothing is changed and the result is false; false also when
    // the desktop file cannot be written or removed.
    static bool Set(const std::string &name, const std::string &programPath, bool enabled);
    // Whether the Run value exists.
    static bool IsSet(const std::string &name);

    static std::string DesktopFilePath(const std::string &name);
    // The desktop file for the program, its path quoted for the Exec key.
    static std::string DesktopFileContent(const std::string &name, const std::string &programPath);
};

} // namespace platform
