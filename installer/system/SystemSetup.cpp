// The dial-up set-up the installer writes as root, from card.conf.
#include "SystemSetup.h"

#include "drvsetup/CardRules.h"
#include "platform/CardConf.h"
#include "platform/Clock.h"
#include "platform/FileUtil.h"
#include "platform/PppdSetup.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, handed unchanged to each program RunProgram starts.
extern char **environ;

namespace installer {
namespace {

using drvsetup::UnderRoot;
namespace pppd = platform::pppd;

// Paths relative to the root folder, in the form the setup-files list records them and
// IsGeneratedPath compares them; UnderRoot puts the root before them when a file is touched.
constexpr const char *kPeersFolder = "etc/ppp/peers/";
constexpr const char *kChatScript = "etc/chatscripts/velmarit";
constexpr const char *kDnsUpHook = "etc/ppp/ip-up.d/velmarit-dns";
constexpr const char *kDnsDownHook = "etc/ppp/ip-down.d/velmarit-dns";
// An absolute path, not under the root: it goes into the peer file as the program pppd starts on
// the machine that dials.
constexpr const char *kChatProgram = "/usr/sbin/chat";
// How often a removal looks whether the pppd it asked to end has ended.
constexpr uint32_t kEndPollMs = 100;

// The keys of card.conf, in the order a new file lists them.
struct ConfKey {
    const char *name;
    // The member of DialUpSettings this key reads and writes, so CardConfText and ParseCardConf
    // handle all four keys with one loop over kConfKeys.
    std::string DialUpSettings::*field;
    // Written above the key when CardConfText adds it; null adds no line, so DNS2 follows DNS1
    // under DNS1's comment.
    const char *comment;
};
const ConfKey kConfKeys[] = {
    {"ENTRY", &DialUpSettings::entryName, "# The dial-up entry: the name of its file in /etc/ppp/peers."},
    {"NUMBER", &DialUpSettings::phoneNumber,
     "# The number dialled when the dialling program gives none (digits, * # +)."},
    {"DNS1", &DialUpSettings::dns1,
     "# Name servers for dials that choose none; both empty: the peer's servers."},
    {"DNS2", &DialUpSettings::dns2, nullptr},
};

// Cuts spaces, tabs and carriage returns from both ends; a text of only those gives an empty
// string. For " ENTRY\r" first is 1 and the last kept index is 5, so substr(1, 5) gives "ENTRY".
std::string Trim(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool WriteOwned(const std::string &path, const std::string &text, unsigned mode)
{
    std::error_code ec;
    // A failure to create the parent folders is ignored here, as the write then fails and returns
    // false.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!platform::WriteFileAtomically(path, text, mode)) return false;
    // The owner becomes root:root only when running as root; any other user keeps the file as its
    // own, with the given mode.
    if (geteuid() == 0 && chown(path.c_str(), 0, 0) != 0) return false;
    return true;
}

// Runs a program with an argument vector (no shell) and waits; true when it
// ended with 0.
bool RunProgram(std::vector<std::string> arguments)
{
    // The pointers point into the strings of the by-value vector, which lives until the wait ends;
    // argv[0] is the program's path, as posix_spawn does no PATH search.
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    // A wait interrupted by a signal is retried; any other wait error counts as a failure.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    // A program ended by a signal counts as failed, like a non-zero exit.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> Servers(const DialUpSettings &settings)
{
    std::vector<std::string> servers;
    for (const std::string &dns : {settings.dns1, settings.dns2})
        if (!dns.empty()) servers.push_back(dns);
    return servers;
}

// A missing or unreadable file gives an empty list; blank lines are skipped, other lines kept as
// they are.
std::vector<std::string> ReadList(const std::string &path)
{
    std::string text;
    std::vector<std::string> lines;
    if (!platform::ReadWholeFile(path, text)) return lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// Only files the set-up can have written are ever deleted from the list
// (card.conf is on it only when the set-up, not a package, created it).
bool IsGeneratedPath(const std::string &relative)
{
    // The fixed files match only by exact relative path, with no slash in front.
    if (relative == kChatScript || relative == kDnsUpHook || relative == kDnsDownHook || relative == kCardConfFile)
        return true;
    const std::string peers = kPeersFolder;
    // A peer file counts only when the part after etc/ppp/peers/ passes the same name check ENTRY
    // has to pass; any other line of the list is left alone by both callers.
    return relative.rfind(peers, 0) == 0 && platform::cardconf::IsUsableEntryName(relative.substr(peers.size()));
}

// True while the process is a pppd that has not ended (a zombie has).
bool IsRunningPppd(pid_t pid)
{
    std::string comm, stat;
    const std::string proc = "/proc/" + std::to_string(pid);
    // The command name must be exactly pppd, so a pid file whose number now belongs to another
    // process is not acted on.
    if (!platform::ReadWholeFile(proc + "/comm", comm) || comm != "pppd\n") return false;
    if (!platform::ReadWholeFile(proc + "/stat", stat)) return false;
    // The command name in stat is wrapped in parentheses and may itself hold one, so the last ')'
    // is taken; the state letter is two characters after it. For "812 (pppd) S ..." close is 9 and
    // stat[11] is 'S'.
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// Deletes a file; false (with the reason) when it is there and stays.
bool RemoveFile(const std::string &path, std::string &error)
{
    if (std::remove(path.c_str()) == 0 || errno == ENOENT) return true;
    // Only the first reason is kept, so after a series of calls the error names the first file
    // that stayed.
    if (error.empty()) error = "cannot delete " + path + ": " + std::strerror(errno);
    return false;
}

} // namespace

// Checked in the order ENTRY, NUMBER, DNS1, DNS2, and only the first problem is returned; an empty
// DNS value is accepted and means the peer's servers.
std::string CheckDialUpSettings(const DialUpSettings &settings)
{
    if (!platform::cardconf::IsUsableEntryName(settings.entryName))
        return "ENTRY \"" + settings.entryName + "\" cannot name a file in /etc/ppp/peers";
    if (!pppd::IsDialString(settings.phoneNumber))
        return "NUMBER \"" + settings.phoneNumber + "\" is not a number a modem dials (digits, * # +)";
    if (!settings.dns1.empty() && !pppd::IsNameServerText(settings.dns1))
        return "DNS1 \"" + settings.dns1 + "\" is not the IPv4 address of a name server";
    if (!settings.dns2.empty() && !pppd::IsNameServerText(settings.dns2))
        return "DNS2 \"" + settings.dns2 + "\" is not the IPv4 address of a name server";
    return std::string();
}

std::string CardConfText(const DialUpSettings &settings, const std::string &existing)
{
    std::set<std::string> written;
    std::string out;
    std::istringstream in(existing);
    std::string line;
    while (std::getline(in, line)) {
        // A line without '=' gets an empty key, which matches no known key and is copied
        // unchanged, like comments.
        const auto equals = line.find('=');
        const std::string key = equals == std::string::npos ? std::string() : Trim(line.substr(0, equals));
        for (const ConfKey &k : kConfKeys) {
            if (key != k.name) continue;
            // A known key's line is rewritten as KEY=value with no spaces around '=', dropping the
            // old value; when the key appears twice, both lines get the new value.
            line = key + "=" + settings.*k.field;
            written.insert(key);
        }
        out += line + "\n";
    }
    // The header goes only into a new file; an existing file that lacks some keys just gets them
    // appended below.
    if (existing.empty())
        out += "# The Velmar data card's dial-up set-up, kept by package upgrades.\n"
               "# After a change run: sudo velmarit-setup configure\n";
    // Example: an existing "# mine\nNUMBER = *99#\n" with the default settings becomes "#
    // mine\nNUMBER=#777\n" followed by ENTRY, DNS1 and DNS2, each under its comment where it has
    // one.
    for (const ConfKey &k : kConfKeys) {
        if (written.count(k.name)) continue;
        if (k.comment) out += std::string(k.comment) + "\n";
        out += std::string(k.name) + "=" + settings.*k.field + "\n";
    }
    return out;
}

bool ParseCardConf(const std::string &text, DialUpSettings &settings, std::string &error)
{
    std::map<std::string, std::string> values;
    // Keys present in the text override the fields; absent ones leave what settings already held,
    // and keys not in kConfKeys are read by ParseLines but not used here.
    if (!platform::cardconf::ParseLines(text, values, error)) return false;
    for (const ConfKey &k : kConfKeys)
        if (const auto value = values.find(k.name); value != values.end()) settings.*k.field = value->second;
    // The result is checked as a whole, so an unusable value from the text or from the starting
    // fields fails the parse, with settings already overwritten.
    error = CheckDialUpSettings(settings);
    return error.empty();
}

std::string SystemPeerFileText(const DialUpSettings &settings, const SystemSetupOptions &options)
{
    std::string out;
    out += "# pppd peer file of the dial-up entry " + pppd::Quote(settings.entryName) + " of the Velmar data card.\n";
    out += "# Generated by velmarit-setup from /etc/velmarit/card.conf: edit that file instead.\n";
    out += "# Every privileged option is here; the dialling user's options file adds only\n";
    out += "# the user name, the password file, a local address, usepeerdns and the ipparam.\n";
    // The device line and the speed, then pppd's modem, crtscts and lock options: modem control
    // lines, hardware flow control and a lock on the device.
    out += options.modemDevice + "\n230400\nmodem\ncrtscts\nlock\n";
    // chat reports on pppd's output (-s -S), so that every outcome reaches
    // the dialling program; the number is the user's, else the administrator's.
    out += "connect " +
           pppd::Quote(pppd::ConnectCommand(kChatProgram, std::string("/") + kChatScript, settings.phoneNumber)) +
           "\n";
    out += "noauth\nnoipdefault\ndefaultroute\nreplacedefaultroute\n";
    // maxfail 1 ends pppd after one failed connection attempt; the echo options send an LCP echo
    // every 30 seconds and take the link as dead after 4 unanswered, about 120 seconds.
    out += "novj\nnoccp\nhide-password\nmaxfail 1\nlcp-echo-interval 30\nlcp-echo-failure 4\n";
    // How long pppd takes to end the link: a hang-up waits that long for it.
    out += pppd::TerminateOptionsText();
    // pppd hands the ipparam word to the ip-up and ip-down scripts it runs.
    out += "ipparam " + pppd::Quote(pppd::kIpParamWord) + "\n";
    // pppd names its process in /var/run/ppp-velmarit.pid: a removal ends
    // the connection through it before the hooks go.
    out += std::string("linkname ") + pppd::kLinkName + "\n";
    return out;
}

std::string SystemChatScriptText()
{
    return "# The Velmar data card's chat script (generated by velmarit-setup).\n" + pppd::ChatScriptText();
}

std::string DnsHookText(bool up, const DialUpSettings &settings, const SystemSetupOptions &options)
{
    std::string servers;
    for (const std::string &server : Servers(settings))
        servers += (servers.empty() ? "" : " ") + server;
    // The program folder without the root: the path the hook finds at run time on the dialling
    // machine.
    const std::string script = options.programFolder + "velmarit-dns";
    // The hook ends with 0 and does nothing while velmarit-dns is not executable. The server text
    // is written into the shell script as it stands; ConfigureSystemSetup writes it only after
    // CheckDialUpSettings took each server as an IPv4 address.
    return "#!/bin/sh\n"
           "# The name servers of the Velmar data card's connections (generated by\n"
           "# velmarit-setup from /etc/velmarit/card.conf: edit that file instead).\n"
           "[ -x " + script + " ] || exit 0\n"
           "exec " + script + (up ? " up \"" + servers + "\"" : std::string(" down \"\"")) + " \"$@\"\n";
}

std::vector<std::string> GeneratedFiles(const DialUpSettings &settings, const SystemSetupOptions &options)
{
    // The order matches the texts and modes in ConfigureSystemSetup; only the peer file's name
    // depends on the settings.
    return {UnderRoot(options.root, kPeersFolder + settings.entryName), UnderRoot(options.root, kChatScript),
            UnderRoot(options.root, kDnsUpHook), UnderRoot(options.root, kDnsDownHook)};
}

bool ConfigureSystemSetup(const DialUpSettings &settings, const SystemSetupOptions &options, bool confCreated)
{
    // Unusable settings write nothing; this returns no reason, so callers give their own.
    if (!CheckDialUpSettings(settings).empty()) return false;
    const std::vector<std::string> files = GeneratedFiles(settings, options);
    const std::string texts[] = {SystemPeerFileText(settings, options), SystemChatScriptText(),
                                 DnsHookText(true, settings, options), DnsHookText(false, settings, options)};
    const unsigned modes[] = {0644, 0644, 0755, 0755};
    const std::string listPath = UnderRoot(options.root, kSetupFilesList);
    // Read before this run rewrites the list, to know what earlier runs generated.
    const std::vector<std::string> earlier = ReadList(listPath);
    std::vector<std::string> written;
    bool ok = true;
    // Stops at the first failed write; only files that did not exist before are remembered, so a
    // rollback deletes those and leaves overwritten ones with their new text.
    for (size_t i = 0; i < files.size() && ok; ++i) {
        const bool existed = std::filesystem::exists(files[i]);
        ok = WriteOwned(files[i], texts[i], modes[i]);
        if (ok && !existed) written.push_back(files[i]);
    }
    std::string list;
    // Each entry is made relative by cutting off what UnderRoot puts before an empty path.
    for (const std::string &file : files)
        list += file.substr(UnderRoot(options.root, "").size()) + "\n";
    // Once any run put card.conf on the list it stays there, so a later configure with confCreated
    // false still lets removal delete it; a card.conf from a package never gets on.
    if (confCreated || std::find(earlier.begin(), earlier.end(), kCardConfFile) != earlier.end())
        list += std::string(kCardConfFile) + "\n";
    // The list is written only when all files were; its own failure also rolls back the created
    // files.
    ok = ok && WriteOwned(listPath, list, 0644);
    std::error_code ec;
    if (!ok) {
        for (const std::string &file : written)
            std::filesystem::remove(file, ec);
        return false;
    }
    // A renamed entry leaves no peer file of its old name behind.
    for (const std::string &relative : earlier) {
        // Earlier entries the check does not accept are never deleted; card.conf is skipped here,
        // as it goes only on removal.
        if (!IsGeneratedPath(relative)) continue;
        const std::string path = UnderRoot(options.root, relative);
        // Example: ENTRY changed from a to b; etc/ppp/peers/a is on the earlier list but not among
        // this run's files and is deleted, errors ignored.
        if (relative != kCardConfFile && std::find(files.begin(), files.end(), path) == files.end())
            std::filesystem::remove(path, ec);
    }
    return true;
}

bool InstallSystemSetup(const DialUpSettings &settings, const SystemSetupOptions &options, std::string &error)
{
    // Checked before anything is written, so unusable settings leave card.conf untouched.
    error = CheckDialUpSettings(settings);
    if (!error.empty()) return false;
    const std::string conf = UnderRoot(options.root, kCardConfFile);
    std::string existing;
    platform::ReadWholeFile(conf, existing);
    // An empty card.conf counts as none: it is then taken as created by the set-up, listed for
    // removal and deleted again if the install fails.
    const bool hadConf = !existing.empty();
    if (!WriteOwned(conf, CardConfText(settings, existing), 0644)) {
        error = "cannot write " + conf;
        return false;
    }
    bool ok = ConfigureSystemSetup(settings, options, !hadConf);
    if (ok && !options.userToAdd.empty()) {
        // On the real machine gpasswd is run by its absolute path with no shell; under another
        // root or with a given group file, the file is edited directly.
        if (options.root == "/" && options.groupFile.empty())
            ok = RunProgram({"/usr/bin/gpasswd", "-a", options.userToAdd, "dip"}); // keeps gshadow in step
        else
            ok = AddUserToGroup(options.groupFile.empty() ? UnderRoot(options.root, "etc/group") : options.groupFile,
                                "dip", options.userToAdd);
        if (!ok) error = "cannot add " + options.userToAdd + " to the group dip";
    } else if (!ok) {
        error = "cannot write the dial-up set-up under " + options.root;
    }
    // card.conf gets its old text back, or goes when there was none; files that
    // ConfigureSystemSetup wrote stay when only adding the user failed.
    if (!ok) {
        std::error_code ec;
        if (hadConf)
            platform::WriteFileAtomically(conf, existing, 0644);
        else
            std::filesystem::remove(conf, ec);
    }
    return ok;
}

bool ConfigureFromCardConf(const SystemSetupOptions &options, std::string &error)
{
    const std::string conf = UnderRoot(options.root, kCardConfFile);
    DialUpSettings settings;
    std::string text;
    // When the file cannot be read, the defaults are written in its place and count as created by
    // the set-up.
    const bool hadConf = platform::ReadWholeFile(conf, text);
    if (hadConf) {
        // A parse error is prefixed with the file's path; nothing is generated then.
        if (!ParseCardConf(text, settings, error)) {
            error = conf + ": " + error;
            return false;
        }
    } else if (!WriteOwned(conf, CardConfText(settings), 0644)) {
        error = "cannot write " + conf;
        return false;
    }
    if (!ConfigureSystemSetup(settings, options, !hadConf)) {
        error = "cannot write the dial-up set-up under " + options.root;
        return false;
    }
    return true;
}

void EndConnection(const SystemSetupOptions &options)
{
    std::string text;
    if (platform::ReadWholeFile(UnderRoot(options.root, pppd::kLinkPidFile), text)) {
        // atol gives 0 for text that is not a number, and pid > 1 rules out that and init.
        const pid_t pid = static_cast<pid_t>(std::atol(text.c_str()));
        if (pid > 1 && IsRunningPppd(pid) && kill(pid, SIGTERM) == 0) {
            // pppd ends the link and runs ip-down, which restores the route
            // and the name servers; as long as a hang-up allows it.
            const uint64_t start = platform::GetTickCount64();
            // Looks every kEndPollMs (100 ms) until pppd is gone or kHangUpBoundMs has passed
            // since SIGTERM; only then SIGKILL.
            while (IsRunningPppd(pid) && platform::GetTickCount64() - start < pppd::kHangUpBoundMs)
                platform::Sleep(kEndPollMs);
            if (IsRunningPppd(pid)) kill(pid, SIGKILL);
        }
    }
    // What a pppd that was killed (now or in a crash) left in the resolver.
    const std::string script = UnderRoot(options.root, options.programFolder + "velmarit-dns");
    // Without an executable velmarit-dns under the root, nothing is restored.
    if (access(script.c_str(), X_OK) != 0) return;
    // On the real machine the script runs directly; under another root it runs through /bin/sh
    // with that root given as --root.
    if (options.root == "/")
        RunProgram({script, "restore"});
    else
        RunProgram({"/bin/sh", script, "--root", options.root, "restore"});
}

bool RemoveSystemSetup(const SystemSetupOptions &options, const std::vector<std::string> &entryNames, bool purge,
                       std::string &error)
{
    EndConnection(options);
    // Cleared here because RemoveFile keeps only the first reason: an error text from the caller
    // would otherwise hide this removal's.
    error.clear();
    bool ok = true;
    const std::string listPath = UnderRoot(options.root, kSetupFilesList);
    // &= does not stop at a failure, so every listed file is tried and ok ends false if any stays.
    for (const std::string &relative : ReadList(listPath))
        if (IsGeneratedPath(relative)) ok &= RemoveFile(UnderRoot(options.root, relative), error);
    for (const std::string &name : entryNames) {
        // Names that fail the entry-name check are skipped silently; the chat script and hooks
        // come again here and count as deleted when already gone.
        if (!platform::cardconf::IsUsableEntryName(name)) continue;
        DialUpSettings settings;
        settings.entryName = name;
        for (const std::string &file : GeneratedFiles(settings, options))
            ok &= RemoveFile(file, error);
    }
    // The list goes even when some of its files stayed.
    ok &= RemoveFile(listPath, error);
    if (!purge) return ok;
    ok &= RemoveFile(UnderRoot(options.root, kCardConfFile), error);
    std::error_code ec;
    // These remove only empty folders; when other files remain the folders stay and the error is
    // ignored.
    std::filesystem::remove(std::filesystem::path(UnderRoot(options.root, kCardConfFile)).parent_path(), ec);
    std::filesystem::remove(std::filesystem::path(listPath).parent_path(), ec);
    return ok;
}

bool AddUserToGroup(const std::string &groupFile, const std::string &group, const std::string &user)
{
    std::string text;
    if (!platform::ReadWholeFile(groupFile, text)) return false;
    std::istringstream in(text);
    std::string line, out;
    bool found = false;
    while (std::getline(in, line)) {
        // A line belongs to the group when it begins with the name and a colon, so dip does not
        // match dipx; each such line is updated.
        if (line.rfind(group + ":", 0) == 0) {
            found = true;
            // Members are what follows the last colon. Example: adding bob to "dip:x:30:alice"
            // gives "dip:x:30:alice,bob", and to "dip:x:30:" gives "dip:x:30:bob".
            const auto members = line.substr(line.rfind(':') + 1);
            std::istringstream list(members);
            std::string member;
            bool present = false;
            // Names are compared whole, so bobby does not count as bob.
            while (std::getline(list, member, ','))
                present |= member == user;
            if (!present) line += (members.empty() ? "" : ",") + user;
        }
        out += line + "\n";
    }
    if (!found) return false;
    // Unchanged text is not written again; a file without a final newline gains one and is
    // rewritten.
    if (out == text) return true;
    return platform::WriteFileAtomically(groupFile, out, 0644);
}

} // namespace installer
