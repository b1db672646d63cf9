// Installer: installs ("/i") or removes (any other argument) the card's
// drivers, inside the progress window.
#include "Installer.h"
#include "InstallerSystem.h"
#include "../system/LinuxSteps.h"

#include "card/ConnectionSettings.h"
#include "drvsetup/CardRules.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    std::setlocale(LC_ALL, "");
    if (argc < 2) {
        std::printf("Usage:\n");
        std::printf("Installer.exe /i ------- for install\n");
        std::printf("Installer.exe /u ------- for uninstall\n");
        return 2;
    }
    const bool install = std::strcmp(argv[1], "/i") == 0;

    carddash::CConnectionSettings connection;
    connection.Load();
    installer::DialUpSettings dial;
    dial.entryName = connection.entryName;
    if (!connection.phoneNumber.empty()) dial.phoneNumber = connection.phoneNumber;
    // The settings' servers only when they are switched on; what is not an
    // address is refused by the set-up, with its reason.
    if (connection.useDnsServers) {
        dial.dns1 = connection.primaryDns;
        dial.dns2 = connection.secondaryDns;
    }
    installer::SystemSetupOptions options;
    options.root = drvsetup::SystemRoot();
    options.programFolder = installer::ProgramFolder();
    if (const char *user = std::getenv("SUDO_USER"); user && *user && install) options.userToAdd = user;
    installer::LinuxSystemSteps steps(dial, options);

    // The progress window brings the window system with it (offscreen, with
    // its questions on the console, when there is no display); a display that
    // cannot be opened is the framework's failure.
    std::unique_ptr<installer::IProgressWindow> window = installer::CreatePaneWindow();
    if (!window) {
        std::printf("FatalError: MFC initialize fail\n");
        return 1;
    }
    {
        installer::CUpdateInstaller installer(install, std::move(window), &steps);
        installer.Execute();
    }
    return 0;
}
