// The system steps of the installer on Linux: the dial-up set-up of the
// card's entry (card.conf from the connection settings, and what is
// generated from it), under the root folder of $VELMARIT_ROOT.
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
    bool Install(std::string &error) override { return InstallSystemSetup(m_settings, m_options, error); }
    // What the set-up generated goes, for the entry the texts name and the
    // settings' entry too (set up by versions that kept no list of it).
    bool Remove(const std::string &entryName, std::string &error) override
    {
        return RemoveSystemSetup(m_options, {entryName, m_settings.entryName}, false, error);
    }

private:
    DialUpSettings m_settings;
    SystemSetupOptions m_options;
};

} // namespace installer
