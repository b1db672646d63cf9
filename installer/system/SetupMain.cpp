// velmarit-setup: the card's dial-up set-up as root, for the package's
// maintainer scripts and for a built tree.
//
//   velmarit-setup configure [--root DIR]
//       generates the pppd peer file, the chat script and the DNS hooks from
//       /etc/velmarit/card.conf (written with the defaults when missing);
//       what the package runs at every installation and upgrade.
//   velmarit-setup install [--root DIR] [--user NAME] [--entry NAME]
//                          [--number N] [--dns1 A.B.C.D] [--dns2 A.B.C.D]
//       stores the given values in card.conf (the others stay), configures,
//       puts the card's udev rules in place where no package did, and adds
//       the user to the group dip.
//   velmarit-setup remove [--root DIR] [--purge] [--entry NAME]...
//       deletes what configure generated (and the rules install wrote); with
//       --purge also card.conf.
//   velmarit-setup print rules|card.conf|devices
//       prints the card's udev rules or the default card.conf (the package
//       ships both), or the sysfs folders of the card's USB devices plugged
//       in now, one a line (the package has udev look at them again).
//   velmarit-setup --help | --version
//
// Exit codes: 0 done, 1 failed (the reason on standard error), 2 a command
// line it does not take.
#include "SystemSetup.h"

#include "drvsetup/CardRules.h"
#include "platform/CommandLine.h"
#include "platform/FileUtil.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char *kUsage =
    "Usage: velmarit-setup configure [--root DIR]\n"
    "       velmarit-setup install [--root DIR] [--user NAME] [--entry NAME] [--number N] [--dns1 ADDR] [--dns2 ADDR]\n"
    "       velmarit-setup remove [--root DIR] [--purge] [--entry NAME]...\n"
    "       velmarit-setup print rules|card.conf|devices\n"
    "       velmarit-setup --help | --version\n"
    "The Velmar data card's dial-up set-up, generated from /etc/velmarit/card.conf\n"
    "(see velmarit-setup(8)). Every command but print needs root.\n";

// The reason on standard error; a user who cannot write is told to be root.
int Fail(const std::string &message, const std::string &command)
{
    if (geteuid() != 0)
        std::fprintf(stderr, "velmarit-setup: %s; run it as root (sudo velmarit-setup %s)\n", message.c_str(),
                     command.c_str());
    else
        std::fprintf(stderr, "velmarit-setup: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (platform::AnswerInfoRequest(platform::InfoRequestOf(argc, argv), "velmarit-setup", kUsage)) return 0;
    const std::string command = argc >= 2 ? argv[1] : "";
    if (command != "configure" && command != "install" && command != "remove" && command != "print") {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (command == "print") {
        const std::string what = argc == 3 ? argv[2] : "";
        if (what == "rules")
            std::fputs(drvsetup::RulesText().c_str(), stdout);
        else if (what == "card.conf")
            std::fputs(installer::CardConfText(installer::DialUpSettings()).c_str(), stdout);
        else if (what == "devices")
            for (const std::string &device : drvsetup::PluggedCardDevices(drvsetup::SystemRoot()))
                std::printf("%s\n", device.c_str());
        else {
            std::fputs(kUsage, stderr);
            return 2;
        }
        return 0;
    }
    installer::SystemSetupOptions options;
    options.root = drvsetup::SystemRoot();
    std::map<std::string, std::string> given;
    std::vector<std::string> entries;
    bool purge = false;
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--purge" && command == "remove") {
            purge = true;
            continue;
        }
        const bool known = name == "--root" || (command != "configure" && name == "--entry") ||
                           (command == "install" &&
                            (name == "--user" || name == "--number" || name == "--dns1" || name == "--dns2"));
        if (!known) {
            std::fprintf(stderr, "velmarit-setup: unknown option %s\n%s", name.c_str(), kUsage);
            return 2;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "velmarit-setup: %s needs a value\n", name.c_str());
            return 2;
        }
        const std::string value = argv[++i];
        if (name == "--root")
            options.root = value;
        else if (name == "--user")
            options.userToAdd = value;
        else if (name == "--entry" && command == "remove")
            entries.push_back(value);
        else
            given[name] = value;
    }

    // Only root writes the machine's set-up: said before anything is touched.
    if (options.root == "/" && geteuid() != 0)
        return Fail("cannot write the dial-up set-up under / as this user", command);

    std::string error;
    if (command == "configure") {
        if (!installer::ConfigureFromCardConf(options, error)) return Fail(error, command);
        return 0;
    }
    if (command == "remove") {
        const bool removed = installer::RemoveSystemSetup(options, entries, purge, error);
        if (!drvsetup::RemoveRules(options.root) && removed)
            error = "cannot delete " + drvsetup::UnderRoot(options.root, drvsetup::kRulesFile);
        return error.empty() ? 0 : Fail(error, command);
    }

    // install: the values given over those card.conf holds.
    installer::DialUpSettings settings;
    std::string text;
    if (platform::ReadWholeFile(drvsetup::UnderRoot(options.root, installer::kCardConfFile), text)) {
        // A broken card.conf is replaced by what is given, as long as that is usable.
        std::string ignored;
        installer::ParseCardConf(text, settings, ignored);
    }
    if (given.count("--entry")) settings.entryName = given["--entry"];
    if (given.count("--number")) settings.phoneNumber = given["--number"];
    if (given.count("--dns1")) settings.dns1 = given["--dns1"];
    if (given.count("--dns2")) settings.dns2 = given["--dns2"];
    if (error = installer::CheckDialUpSettings(settings); !error.empty()) return Fail(error, command);
    const bool hadRules = std::filesystem::exists(drvsetup::UnderRoot(options.root, drvsetup::kRulesFile));
    if (!drvsetup::InstallRules(options.root))
        return Fail("cannot write the udev rules under " + options.root, command);
    if (!installer::InstallSystemSetup(settings, options, error)) {
        if (!hadRules) drvsetup::RemoveRules(options.root);
        return Fail(error, command);
    }
    if (options.userToAdd.empty())
        std::printf("velmarit-setup: users who dial with the card must be in the group dip "
                    "(sudo adduser <user> dip, then log in again).\n");
    return 0;
}
