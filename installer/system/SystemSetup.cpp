// The dial-up set-up and desktop integration the installer writes as root.
#include "SystemSetup.h"

#include "drvsetup/CardRules.h"
#include "platform/FileUtil.h"

#include <cctype>
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <filesystem>
#include <sstream>
#include <unistd.h>

extern char **environ;

namespace installer {
namespace {

constexpr const char *kPeersFolder = "etc/ppp/peers/";
constexpr const char *kChatScript = "etc/chatscripts/velmarit";
constexpr const char *kDnsUpHook = "etc/ppp/ip-up.d/velmarit-dns";
constexpr const char *kDnsDownHook = "etc/ppp/ip-down.d/velmarit-dns";
constexpr const char *kApplications = "usr/share/applications/";
constexpr const char *kIcons = "usr/share/icons/hicolor/scalable/apps/";

struct DesktopProgram {
    const char *file;
    const char *name;
    const char *program;
    const char *icon;
    const char *colour;
};
constexpr DesktopProgram kPrograms[] = {
    {"velmarit-carddash.desktop", "CardDash", "CardDash", "velmarit-carddash", "#2a6fb0"},
    {"velmarit-quickdial.desktop", "QuickDial", "QuickDial", "velmarit-quickdial", "#3b9a4a"},
};

std::string Quote(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string IconText(const DesktopProgram &program)
{
    return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n"
                       "  <rect x=\"4\" y=\"14\" width=\"56\" height=\"36\" rx=\"6\" fill=\"") +
           program.colour +
           "\"/>\n"
           "  <path d=\"M18 40 q14 -20 28 0\" stroke=\"#ffffff\" stroke-width=\"4\" fill=\"none\"/>\n"
           "  <circle cx=\"32\" cy=\"40\" r=\"4\" fill=\"#ffffff\"/>\n"
           "</svg>\n";
}

bool WriteOwned(const std::string &path, const std::string &text, unsigned mode)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!platform::WriteFileAtomically(path, text, mode)) return false;
    if (geteuid() == 0 && chown(path.c_str(), 0, 0) != 0) return false;
    return true;
}

// Runs a program with an argument vector (no shell) and waits; true when it
// ended with 0.
bool RunProgram(std::vector<std::string> arguments)
{
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool StaticDns(const DialUpSettings &settings)
{
    return !settings.dns1.empty() || !settings.dns2.empty();
}

} // namespace

bool IsUsablePeerName(const std::string &entryName)
{
    if (entryName.empty() || entryName.size() > 64 || entryName[0] == '.') return false;
    for (char c : entryName)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '-' && c != '_' && c != '.') return false;
    return entryName.find("..") == std::string::npos;
}

std::string CleanDialNumber(const std::string &number)
{
    std::string out;
    for (char c : number)
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '#' || c == '+') out += c;
    return out;
}

bool IsDottedQuad(const std::string &text)
{
    int parts = 0, digits = 0, value = 0;
    for (char c : text) {
        if (c == '.') {
            if (digits == 0) return false;
            ++parts;
            digits = value = 0;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            value = value * 10 + (c - '0');
            if (++digits > 3 || value > 255) return false;
        } else {
            return false;
        }
    }
    return parts == 3 && digits > 0;
}

std::string SystemPeerFileText(const DialUpSettings &settings, const SystemSetupOptions &options)
{
    std::string out;
    out += "# pppd peer file of the dial-up entry " + Quote(settings.entryName) + " of the Velmar data card.\n";
    out += "# Written by its installer as root: every privileged option is here. The user's own\n";
    out += "# options file adds only the user name, the password file and time-outs.\n";
    out += options.modemDevice + "\n230400\nmodem\ncrtscts\nlock\n";
    out += "connect " + Quote(std::string("/usr/sbin/chat -v -f /") + kChatScript) + "\n";
    out += "noauth\nnoipdefault\ndefaultroute\nreplacedefaultroute\n";
    if (!StaticDns(settings)) out += "usepeerdns\n";
    out += "novj\nnoccp\nhide-password\nmaxfail 1\nlcp-echo-interval 30\nlcp-echo-failure 4\n";
    out += "ipparam " + Quote(settings.entryName) + "\n";
    return out;
}

std::string SystemChatScriptText(const std::string &number)
{
    return "ABORT \"BUSY\"\nABORT \"NO CARRIER\"\nABORT \"NO DIALTONE\"\nABORT \"NO ANSWER\"\nABORT \"ERROR\"\n"
           "TIMEOUT 10\n\"\" \"AT\"\nTIMEOUT 60\nOK \"ATD" +
           CleanDialNumber(number) + "\"\nCONNECT \"\"\n";
}

std::string DnsUpHookText(const DialUpSettings &settings)
{
    std::string servers;
    for (const std::string &dns : {settings.dns1, settings.dns2})
        if (IsDottedQuad(dns)) servers += (servers.empty() ? "" : " ") + dns;
    return "#!/bin/sh\n"
           "# The static DNS servers of the Velmar data card's dial-up entry (written by its installer).\n"
           "[ \"$6\" = " + Quote(settings.entryName) + " ] || exit 0\n"
           "SERVERS=\"" + servers + "\"\n"
           "if command -v resolvconf >/dev/null 2>&1; then\n"
           "    for s in $SERVERS; do echo \"nameserver $s\"; done | resolvconf -a \"$1.velmarit\"\n"
           "else\n"
           "    [ -e /run/velmarit-resolv.conf ] || cp -P /etc/resolv.conf /run/velmarit-resolv.conf\n"
           "    rm -f /etc/resolv.conf\n"
           "    for s in $SERVERS; do echo \"nameserver $s\"; done > /etc/resolv.conf\n"
           "fi\n";
}

std::string DnsDownHookText(const DialUpSettings &settings)
{
    return "#!/bin/sh\n"
           "# Takes back what velmarit-dns of ip-up.d gave the resolver.\n"
           "[ \"$6\" = " + Quote(settings.entryName) + " ] || exit 0\n"
           "if command -v resolvconf >/dev/null 2>&1; then\n"
           "    resolvconf -d \"$1.velmarit\"\n"
           "elif [ -e /run/velmarit-resolv.conf ] || [ -L /run/velmarit-resolv.conf ]; then\n"
           "    rm -f /etc/resolv.conf\n"
           "    mv /run/velmarit-resolv.conf /etc/resolv.conf\n"
           "fi\n";
}

std::string DesktopEntryText(const std::string &name, const std::string &program, const std::string &icon)
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nComment=Velmar CDMA data card\nExec=" + program +
           "\nIcon=" + icon + "\nTerminal=false\nCategories=Network;Dialup;\n";
}

std::vector<std::string> SystemSetupFiles(const DialUpSettings &settings, const SystemSetupOptions &options)
{
    using drvsetup::UnderRoot;
    std::vector<std::string> files = {UnderRoot(options.root, kPeersFolder + settings.entryName),
                                      UnderRoot(options.root, kChatScript)};
    if (StaticDns(settings)) {
        files.push_back(UnderRoot(options.root, kDnsUpHook));
        files.push_back(UnderRoot(options.root, kDnsDownHook));
    }
    for (const DesktopProgram &p : kPrograms) {
        files.push_back(UnderRoot(options.root, std::string(kApplications) + p.file));
        files.push_back(UnderRoot(options.root, std::string(kIcons) + p.icon + ".svg"));
    }
    return files;
}

bool InstallSystemSetup(const DialUpSettings &settings, const SystemSetupOptions &options)
{
    using drvsetup::UnderRoot;
    if (!IsUsablePeerName(settings.entryName) || CleanDialNumber(settings.phoneNumber).empty()) return false;
    bool ok = WriteOwned(UnderRoot(options.root, kPeersFolder + settings.entryName),
                         SystemPeerFileText(settings, options), 0644) &&
              WriteOwned(UnderRoot(options.root, kChatScript), SystemChatScriptText(settings.phoneNumber), 0644);
    // A DNS setting changed to automatic leaves no hook of an earlier run.
    std::error_code ec;
    if (StaticDns(settings)) {
        ok = ok && WriteOwned(UnderRoot(options.root, kDnsUpHook), DnsUpHookText(settings), 0755) &&
             WriteOwned(UnderRoot(options.root, kDnsDownHook), DnsDownHookText(settings), 0755);
    } else {
        std::filesystem::remove(UnderRoot(options.root, kDnsUpHook), ec);
        std::filesystem::remove(UnderRoot(options.root, kDnsDownHook), ec);
    }
    for (const DesktopProgram &p : kPrograms) {
        ok = ok &&
             WriteOwned(UnderRoot(options.root, std::string(kApplications) + p.file),
                        DesktopEntryText(p.name, options.programFolder + p.program, p.icon), 0644) &&
             WriteOwned(UnderRoot(options.root, std::string(kIcons) + p.icon + ".svg"), IconText(p), 0644);
    }
    if (ok && !options.userToAdd.empty()) {
        if (options.root == "/" && options.groupFile.empty())
            ok = RunProgram({"/usr/bin/gpasswd", "-a", options.userToAdd, "dip"}); // keeps gshadow in step
        else
            ok = AddUserToGroup(options.groupFile.empty() ? UnderRoot(options.root, "etc/group") : options.groupFile,
                                "dip", options.userToAdd);
    }
    if (!ok) RemoveSystemSetup(settings, options);
    return ok;
}

void RemoveSystemSetup(const DialUpSettings &settings, const SystemSetupOptions &options)
{
    std::error_code ec;
    if (!IsUsablePeerName(settings.entryName)) return;
    DialUpSettings withHooks = settings;
    if (withHooks.dns1.empty() && withHooks.dns2.empty()) withHooks.dns1 = "0.0.0.0"; // list the hooks too
    for (const std::string &file : SystemSetupFiles(withHooks, options))
        std::filesystem::remove(file, ec);
}

bool AddUserToGroup(const std::string &groupFile, const std::string &group, const std::string &user)
{
    std::string text;
    if (!platform::ReadWholeFile(groupFile, text)) return false;
    std::istringstream in(text);
    std::string line, out;
    bool found = false;
    while (std::getline(in, line)) {
        if (line.rfind(group + ":", 0) == 0) {
            found = true;
            const auto members = line.substr(line.rfind(':') + 1);
            std::istringstream list(members);
            std::string member;
            bool present = false;
            while (std::getline(list, member, ','))
                present |= member == user;
            if (!present) line += (members.empty() ? "" : ",") + user;
        }
        out += line + "\n";
    }
    if (!found) return false;
    if (out == text) return true;
    return platform::WriteFileAtomically(groupFile, out, 0644);
}

} // namespace installer
