// Where the card's system set-up lives on this machine, for the programs
// that look for it: the udev rules (the package's, or the ones the installer
// writes from a built tree), the mode-switch helper that the rules run as
// root, and the note the helper leaves when a switch failed, so that the
// dashboard can say so at once instead of waiting for ports that never come.
//
// Every path lies under the root that $VELMARIT_ROOT names ("/" when unset),
// so that tests work in a scratch folder. Header only: the helper links
// nothing of the platform library.
#pragma once

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace platform::cardsetup {

constexpr const char *kRootVariable = "VELMARIT_ROOT";
// The package's rules, and those the installer writes where no package did.
constexpr const char *kPackagedRulesFile = "usr/lib/udev/rules.d/61-velmarit-card.rules";
constexpr const char *kLocalRulesFile = "etc/udev/rules.d/61-velmarit-card.rules";
// Where the package puts the helper the rules run.
constexpr const char *kModeSwitchHelper = "/usr/lib/velmarit/velmarit-modeswitch";
// The helper's notes of failed switches: modeswitch-<node name> in this folder.
constexpr const char *kModeSwitchNoteFolder = "run/velmarit";

// $VELMARIT_ROOT without a trailing separator, else "/".
inline std::string Root()
{
    const char *root = std::getenv(kRootVariable);
    std::string text = root && *root ? root : "/";
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// root joined with a path, whether or not that path begins with '/'.
inline std::string UnderRoot(const std::string &root, const std::string &path)
{
    std::string relative = path;
    while (!relative.empty() && relative.front() == '/')
        relative.erase(relative.begin());
    return root == "/" ? "/" + relative : root + "/" + relative;
}

inline bool Exists(const std::string &path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

inline bool RulesInstalled(const std::string &root)
{
    return Exists(UnderRoot(root, kPackagedRulesFile)) || Exists(UnderRoot(root, kLocalRulesFile));
}

// The helper is there and may be run (by root, as udev does).
inline bool ModeSwitchHelperInstalled(const std::string &root)
{
    struct stat st {};
    return stat(UnderRoot(root, kModeSwitchHelper).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           (st.st_mode & S_IXUSR);
}

// "/dev/sg0" -> <root>/run/velmarit/modeswitch-sg0
inline std::string ModeSwitchNotePath(const std::string &root, const std::string &node)
{
    const auto slash = node.rfind('/');
    const std::string name = slash == std::string::npos ? node : node.substr(slash + 1);
    return UnderRoot(root, std::string(kModeSwitchNoteFolder) + "/modeswitch-" + name);
}

} // namespace platform::cardsetup
