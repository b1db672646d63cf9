// Test helper: points every folder of the Paths service (and so the
// registry hives, profile files and autostart entries) at a fresh temporary
// folder for the lifetime of the object, and restores the environment after.
#pragma once

#include "platform/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace platform_testing {

class TempEnvironment {
public:
    TempEnvironment()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmaritXXXXXX").string();
        root = mkdtemp(pattern.data());
        Set("HOME", root + "/home");
        Set("XDG_CONFIG_HOME", root + "/home/.config");
        Set("XDG_DOCUMENTS_DIR", root + "/home/Documents");
        Set("XDG_STATE_HOME", root + "/home/.local/state");
        Set("XDG_RUNTIME_DIR", root + "/run");
        Set("CARDDASH_SYSTEM_ROOT", root + "/system");
        // The card's system set-up (card.conf, rules, peer files): a root of
        // its own, not the machine's.
        Set("VELMARIT_ROOT", root + "/rootfs");
        Unset("CARDDASH_OSVERSION");
        // The user's language is then LANG's alone, whatever the caller's
        // environment chose.
        Unset("CARDDASH_LANG");
        Unset("LC_ALL");
        Unset("LC_MESSAGES");
        std::filesystem::create_directories(root + "/home/.config");
        std::filesystem::create_directories(root + "/bin");
        platform::Paths::OverrideProgramPath(root + "/bin/CardDash");
    }
    ~TempEnvironment()
    {
        platform::Paths::OverrideProgramPath("");
        for (const auto &[name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    TempEnvironment(const TempEnvironment &) = delete;
    TempEnvironment &operator=(const TempEnvironment &) = delete;

    void Set(const std::string &name, const std::string &value)
    {
        Save(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void Unset(const std::string &name)
    {
        Save(name);
        unsetenv(name.c_str());
    }

    std::string root;

private:
    void Save(const std::string &name)
    {
        if (m_saved.count(name)) return;
        const char *old = std::getenv(name.c_str());
        m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};

} // namespace platform_testing
