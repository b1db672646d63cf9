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
    void Remove() override { RemoveSystemSetup(m_settings, m_options); }

private:
    DialUpSettings m_settings;
    SystemSetupOptions m_options;
};

} // namespace installer
