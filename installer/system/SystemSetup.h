// What the set-up writes as root for the card's dial-up beside the driver
// binding. The administrator's choices live in one configuration file,
//
//   /etc/velmarit/card.conf             ENTRY, NUMBER, DNS1, DNS2 (the
//                                       package's conffile: upgrades keep
//                                       it, purge removes it)
//
// from which the set-up generates
//
//   /etc/ppp/peers/<entry>              every privileged pppd option: the
//                                       card's modem link, speed, the chat
//                                       connect command (the dialling
//                                       user's number through chat -T, the
//                                       administrator's without one),
//                                       default route (replacing one and
//                                       restoring it at the end), the times
//                                       pppd takes to end a link
//   /etc/chatscripts/velmarit           the chat script
//   /etc/ppp/ip-up.d/velmarit-dns       hooks that run velmarit-dns, which
//   /etc/ppp/ip-down.d/velmarit-dns     hands the servers to the resolver
//                                       and takes them back
//   /var/lib/velmarit/setup-files       the list of what it generated (and
//                                       card.conf when it created that, not
//                                       a package), so that removal deletes
//                                       exactly that, for every entry name
//                                       set up so far
//
// Every path lies under a root folder ("/" on a real machine). Generated
// files are root-owned (when run as root), 0644, the hooks 0755.
#pragma once

#include "platform/CardConf.h"

#include <string>
#include <vector>

namespace installer {

// The administrator's choices (card.conf).
struct DialUpSettings {
    std::string entryName = platform::cardconf::kDefaultEntryName;
    std::string phoneNumber = "#777";
    std::string dns1; // both empty: the peer's servers
    std::string dns2;
};

struct SystemSetupOptions {
    std::string root = "/";
    std::string programFolder = "/usr/lib/velmarit/bin/";
    std::string modemDevice = "/dev/velmarit-modem";
    std::string userToAdd; // joins the dip group when not empty
    std::string groupFile; // empty: <root>/etc/group
};

constexpr const char *kCardConfFile = platform::cardconf::kFile;
constexpr const char *kSetupFilesList = "var/lib/velmarit/setup-files";

// Empty when the settings can be set up; else what is wrong, naming the key.
std::string CheckDialUpSettings(const DialUpSettings &settings);

// card.conf: its text for the settings, keeping the comments and order of
// an existing text and adding what it lacks.
std::string CardConfText(const DialUpSettings &settings, const std::string &existing = std::string());
// Reads card.conf's text over the defaults; false with the reason when a
// line is not KEY=VALUE or a value is not usable.
bool ParseCardConf(const std::string &text, DialUpSettings &settings, std::string &error);

std::string SystemPeerFileText(const DialUpSettings &settings, const SystemSetupOptions &options);
std::string SystemChatScriptText();
// The ip-up.d (up) or ip-down.d hook: runs velmarit-dns of the program folder.
std::string DnsHookText(bool up, const DialUpSettings &settings, const SystemSetupOptions &options);

// The files Configure generates, under the root.
std::vector<std::string> GeneratedFiles(const DialUpSettings &settings, const SystemSetupOptions &options);

// Generates the files from the settings (root-owned when run as root),
// deletes those an earlier run generated that these settings do not (a
// renamed entry), and records the list. False on a failure; the files this
// run created are then deleted again.
// confCreated: card.conf was created by this set-up (it then goes with the rest).
bool ConfigureSystemSetup(const DialUpSettings &settings, const SystemSetupOptions &options,
                          bool confCreated = false);
// Writes card.conf from the settings and configures from it; adds the user
// to the dip group. False with the reason when the settings are not usable
// (nothing is written then) or a file cannot be written.
bool InstallSystemSetup(const DialUpSettings &settings, const SystemSetupOptions &options, std::string &error);
// Reads card.conf (the defaults when it is missing) and configures from it.
bool ConfigureFromCardConf(const SystemSetupOptions &options, std::string &error);
// Ends the card's connection before its set-up goes: asks the pppd that
// holds it (var/run/ppp-velmarit.pid under the root, a running pppd) to
// end and waits as long as a hang-up allows (ip-down puts back the route and
// the name servers), kills it after that; then lets velmarit-dns put back
// name servers a killed pppd left ("restore").
void EndConnection(const SystemSetupOptions &options);
// Ends the connection, then deletes what the set-up generated: the recorded
// files, and those of the given entry names (set up by versions that kept no
// list); with purge also card.conf and the list's folder. True when nothing
// of it is left (also when nothing was there); else false with the first
// file that stays and why.
bool RemoveSystemSetup(const SystemSetupOptions &options, const std::vector<std::string> &entryNames, bool purge,
                       std::string &error);

// Adds a user to the dip group in a group file (etc/group format); true when
// the user is a member afterwards.
bool AddUserToGroup(const std::string &groupFile, const std::string &group, const std::string &user);

} // namespace installer
