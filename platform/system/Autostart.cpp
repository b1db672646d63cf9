/*
 * Registers a program to start at login in two places. One is a quoted-path string value under the
 * current user's run key. The other is a .desktop file in the app data folder's autostart folder.
 * Set writes or removes both and reports failure if either step fails, while IsSet looks only at
 * the registry value.
 */
#include "platform/Autostart.h"

#include "platform/FileUtil.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

// Quotes an argument of the Exec key: inside double quotes '"', '`', '$'
// and '\\' take a backslash; then the value's own escaping doubles every
// backslash, and '%' is doubled so it is not a field code.
std::string ExecArgument(const std::string &argument)
{
    // Example: a"b\c becomes "a\"b\\c" after the first pass and "a\\"b\\\\c" after the second.
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '%')
            value += "%%";
        else
            value += c;
    }
    return value;
}

bool HasControlCharacter(const std::string &text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

} // namespace

std::string Autostart::DesktopFilePath(const std::string &name)
{
    return Paths::AppDataFolder() + "/autostart/" + name + ".desktop";
}

std::string Autostart::DesktopFileContent(const std::string &name, const std::string &programPath)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           name +
           "\n"
           "Exec=" +
           ExecArgument(programPath) +
           "\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool Autostart::Set(const std::string &name, const std::string &programPath, bool enabled)
{
    // The name becomes a file name and a Name= line, so an empty name, a slash or a control
    // character such as a newline is refused.
    if (name.empty() || name.find('/') != std::string::npos || HasControlCharacter(name)) return false;
    const std::string path = programPath.substr(0, kMaxPathLength);
    // Control characters in the path are checked only when enabling, since only then is the path
    // written into the file.
    if (enabled && HasControlCharacter(path)) return false;

    RegistryKey run;
    if (!run.Create(RegHive::CurrentUser, kRunKey)) return false;
    const std::string desktopFile = DesktopFilePath(name);
    if (enabled) {
        bool ok = run.SetString(name, "\"" + path + "\"");
        // Each step runs even after an earlier one failed, because the call is evaluated before &&
        // ok.
        ok = Paths::EnsureFolder(Paths::AppDataFolder() + "/autostart") && ok;
        return WriteFileAtomically(desktopFile, DesktopFileContent(name, path), 0644) && ok;
    }
    RegValue existing;
    // A value that is absent counts as removed, as does a desktop file that does not exist.
    bool ok = !run.QueryValue(name, existing) || run.DeleteValue(name);
    if (std::remove(desktopFile.c_str()) != 0 && errno != ENOENT) ok = false;
    return ok;
}

bool Autostart::IsSet(const std::string &name)
{
    RegistryKey run;
    RegValue value;
    return run.Open(RegHive::CurrentUser, kRunKey) && run.QueryValue(name, value);
}

} // namespace platform
