// Installer: installs ("/i") or removes ("/u") the card's drivers, inside
// the progress window. Exactly one of those two arguments: anything else
// changes nothing, prints the usage and ends with 2 ("--help" and
// "--version" answer and end with 0). A run that fails ends with 1 and its
// reason on standard error.
#include "Installer.h"
#include "InstallerSystem.h"
#include "../system/LinuxSteps.h"

#include "card/ConnectionSettings.h"
#include "drvsetup/CardRules.h"
#include "platform/CommandLine.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr const char *kUsage = "Usage:\n"
                               "Installer.exe /i ------- for install\n"
                               "Installer.exe /u ------- for uninstall\n";

} // namespace

int main(int argc, char **argv)
{
    std::setlocale(LC_ALL, "");
    if (platform::AnswerInfoRequest(platform::InfoRequestOf(argc, argv), "Installer", kUsage)) return 0;
    const bool install = argc == 2 && std::strcmp(argv[1], "/i") == 0;
    const bool remove = argc == 2 && std::strcmp(argv[1], "/u") == 0;
    if (!install && !remove) {
        if (argc > 1) std::fprintf(stderr, "Installer: takes /i or /u alone; nothing was changed\n");
        std::fputs(kUsage, stdout);
        return 2;
    }
    // The drivers and the dial-up set-up are the machine's: only root changes them.
    if (drvsetup::SystemRoot() == "/" && geteuid() != 0) {
        std::fprintf(stderr, "Installer: cannot change the card's set-up as this user; run it as root (sudo %s %s)\n",
                     argv[0], argv[1]);
        return 1;
    }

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
    installer::CUpdateInstaller installer(install, std::move(window), &steps);
    installer.Execute();
    if (!installer.Succeeded()) {
        std::fprintf(stderr, "Installer: %s\n", installer.FailureText().c_str());
        return 1;
    }
    return 0;
}
