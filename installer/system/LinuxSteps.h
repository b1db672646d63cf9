// The system steps of the installer on Linux: the dial-up set-up of the
// card's entry (from the connection settings) and the desktop entries, under
// the root folder of $VELMARIT_ROOT.
#pragma once

#include "../src/Installer.h"
#include "SystemSetup.h"

namespace installer {

class LinuxSystemSteps : public ISystemSteps {
public:
    LinuxSystemSteps(DialUpSettings settings, SystemSetupOptions options)
        : m_settings(std::move(settings)), m_options(std::move(options))
    {
    }
    bool Install() override { return InstallSystemSetup(m_settings, m_options); }
    void Remove(const std::string &entryName) override
    {
        DialUpSettings settings = m_settings;
        settings.entryName = entryName;
        RemoveSystemSetup(settings, m_options);
        // The texts may name another entry than the settings: both go.
        if (entryName != m_settings.entryName) RemoveSystemSetup(m_settings, m_options);
    }

private:
    DialUpSettings m_settings;
    SystemSetupOptions m_options;
};

} // namespace installer
