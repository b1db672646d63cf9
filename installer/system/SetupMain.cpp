// velmarit-setup: the installer's Linux steps without the card, for the
// package's maintainer scripts: the card's udev rules, the dial-up set-up of
// its entry and the desktop entries; "remove" deletes exactly those.
//
//   velmarit-setup install|remove [--root DIR] [--user NAME] [--entry NAME]
//                  [--number N] [--dns1 A.B.C.D] [--dns2 A.B.C.D]
#include "SystemSetup.h"

#include "drvsetup/CardRules.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 2 || (std::strcmp(argv[1], "install") != 0 && std::strcmp(argv[1], "remove") != 0)) {
        std::fprintf(stderr, "Usage: velmarit-setup install|remove [--root DIR] [--user NAME] [--entry NAME] "
                             "[--number N] [--dns1 ADDR] [--dns2 ADDR]\n");
        return 2;
    }
    const bool install = std::strcmp(argv[1], "install") == 0;
    installer::DialUpSettings dial;
    installer::SystemSetupOptions options;
    options.root = drvsetup::SystemRoot();
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--root") options.root = value;
        else if (name == "--user") options.userToAdd = value;
        else if (name == "--entry") dial.entryName = value;
        else if (name == "--number") dial.phoneNumber = value;
        else if (name == "--dns1") dial.dns1 = value;
        else if (name == "--dns2") dial.dns2 = value;
        else {
            std::fprintf(stderr, "velmarit-setup: unknown option %s\n", name.c_str());
            return 2;
        }
    }
    if ((argc - 2) % 2 != 0) {
        std::fprintf(stderr, "velmarit-setup: %s needs a value\n", argv[argc - 1]);
        return 2;
    }
    for (const std::string &dns : {dial.dns1, dial.dns2})
        if (!dns.empty() && !installer::IsDottedQuad(dns)) {
            std::fprintf(stderr, "velmarit-setup: not an IPv4 address: %s\n", dns.c_str());
            return 2;
        }
    if (!install) {
        installer::RemoveSystemSetup(dial, options);
        drvsetup::RemoveRules(options.root);
        return 0;
    }
    if (!drvsetup::InstallRules(options.root)) {
        std::fprintf(stderr, "velmarit-setup: cannot write the udev rules under %s\n", options.root.c_str());
        return 1;
    }
    if (!installer::InstallSystemSetup(dial, options)) {
        drvsetup::RemoveRules(options.root);
        std::fprintf(stderr, "velmarit-setup: cannot write the dial-up set-up under %s\n", options.root.c_str());
        return 1;
    }
    if (options.userToAdd.empty())
        std::printf("velmarit-setup: users who dial with the card must be in the group dip "
                    "(sudo adduser <user> dip).\n");
    return 0;
}
