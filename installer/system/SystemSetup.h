// What the installer writes as root on Linux beside the driver binding: the
// dial-up set-up of the card's entry and the desktop integration.
//
//   /etc/ppp/peers/<entry>              every privileged pppd option: the
//                                       card's modem link, speed, chat
//                                       script, default route (replacing an
//                                       existing one), peer DNS when the DNS
//                                       setting is automatic, noipdefault
//   /etc/chatscripts/velmarit           the chat script dialling the number
//   /etc/ppp/ip-up.d/velmarit-dns       static DNS servers to the resolver
//   /etc/ppp/ip-down.d/velmarit-dns     (resolvconf when present); only
//                                       with static servers
//   /usr/share/applications/*.desktop   CardDash and QuickDial, with
//   /usr/share/icons/hicolor/scalable/apps/velmarit-*.svg  their icons
//
// Every path lies under a root folder ("/" on a real machine). Root-owned
// (when run as root), 0644, the hooks 0755. Removal deletes exactly these.
#pragma once

#include <string>
#include <vector>

namespace installer {

struct DialUpSettings {
    std::string entryName = "High Speed Data";
    std::string phoneNumber = "#777";
    std::string dns1; // empty: automatic
    std::string dns2;
};

struct SystemSetupOptions {
    std::string root = "/";
    std::string programFolder = "/usr/lib/velmarit/bin/";
    std::string modemDevice = "/dev/velmarit-modem";
    std::string userToAdd; // joins the dip group when not empty
    std::string groupFile; // empty: <root>/etc/group
};

// False when the name cannot be a peer file name.
bool IsUsablePeerName(const std::string &entryName);
// Keeps only what a dial string may hold; empty when nothing is left.
std::string CleanDialNumber(const std::string &number);
bool IsDottedQuad(const std::string &text);

std::string SystemPeerFileText(const DialUpSettings &settings, const SystemSetupOptions &options);
std::string SystemChatScriptText(const std::string &number);
std::string DnsUpHookText(const DialUpSettings &settings);
std::string DnsDownHookText(const DialUpSettings &settings);
std::string DesktopEntryText(const std::string &name, const std::string &program, const std::string &icon);

// The files installation writes, under the root.
std::vector<std::string> SystemSetupFiles(const DialUpSettings &settings, const SystemSetupOptions &options);

// Writes everything (root-owned when run as root); false on a failure, in
// which case nothing written stays.
bool InstallSystemSetup(const DialUpSettings &settings, const SystemSetupOptions &options);
// Deletes what installation writes; quietly succeeds when nothing is there.
void RemoveSystemSetup(const DialUpSettings &settings, const SystemSetupOptions &options);

// Adds a user to the dip group in a group file (etc/group format); true when
// the user is a member afterwards.
bool AddUserToGroup(const std::string &groupFile, const std::string &group, const std::string &user);

} // namespace installer
