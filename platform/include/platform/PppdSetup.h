// What the root-owned pppd set-up of the card's dial-up entry (written by
// the installer's set-up) and the pppd dial-up back end (run by the user)
// must agree on:
//
//   the number   the root peer file runs chat with -T "${VELMARIT_NUMBER:-N}":
//                pppd runs its connect script with the invoking user's id
//                and environment, so the dialling program hands chat the
//                number of the user's settings there, and N (the
//                administrator's number) serves a dial without one. chat
//                runs with -s -S: its reports reach pppd's output.
//   DNS, IP      the user's options file may carry "usepeerdns", a local
//                address "A.B.C.D:" and "ipparam" (options pppd takes from a
//                user); the ipparam word "velmarit", then "dns" and either
//                "peer" or one or two addresses, tells the root DNS hook
//                what the user chose. The hook trusts none of it beyond
//                addresses it checks itself.
//   hang-up      the peer file fixes pppd's time to end a link, so that a
//                hang-up knows how long to let pppd finish (terminate
//                exchange, ip-down) before it kills it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::pppd {

constexpr const char *kNumberVariable = "VELMARIT_NUMBER";
constexpr const char *kIpParamWord = "velmarit";

// pppd's ending of a link, as the peer file sets it: lcp-restart seconds
// between up to lcp-max-terminate terminate requests, then up to
// child-timeout seconds for ip-down and the other scripts.
constexpr uint32_t kLcpRestartSeconds = 3;
constexpr uint32_t kLcpMaxTerminate = 2;
constexpr uint32_t kChildTimeoutSeconds = 5;
// How long a hang-up lets pppd end by itself before it is killed: its own
// time to end with a margin for a loaded machine.
constexpr uint32_t kHangUpBoundMs = (kLcpRestartSeconds * kLcpMaxTerminate + kChildTimeoutSeconds + 4) * 1000;
// The peer file's lines that set those times.
std::string TerminateOptionsText();

// True when every character is one a modem dials (digits, * # + , and the
// modifiers T P W ! @, in either case) and there are 1 to 40 of them.
bool IsDialString(const std::string &number);

struct ChatTimeouts {
    uint32_t commandSeconds = 10; // the modem's answer to AT and to the dial command's echo
    uint32_t dialSeconds = 60;    // CONNECT after the dial
};
// The chat script: every failure the modem reports aborts it under its own
// name, the number comes from chat's -T.
std::string ChatScriptText(const ChatTimeouts &timeouts = {});
// The command of the peer file's connect option (run by /bin/sh as the
// user); defaultNumber must pass IsDialString.
std::string ConnectCommand(const std::string &chatProgram, const std::string &scriptPath,
                           const std::string &defaultNumber);

// A word of a pppd options file in double quotes: '\\' and '"' escaped,
// control characters as octal escapes.
std::string Quote(const std::string &text);

// True for a dotted quad of four decimal numbers up to 255.
bool IsIpv4Text(const std::string &text);
// True for an address a resolver can be asked at: a dotted quad outside
// 0.0.0.0/8 ("this network"), multicast (224/4) and the reserved class with
// the broadcast address (240/4). A loopback resolver (a local cache) is one.
bool IsNameServerText(const std::string &text);
// pppd's file of the link's process id and interface (the peer file's
// "linkname"), under the root: how a removal finds the connection to end.
constexpr const char *kLinkName = "velmarit";
constexpr const char *kLinkPidFile = "var/run/ppp-velmarit.pid";
// The ipparam value of a dial: "velmarit dns peer" for the peer's servers,
// else "velmarit dns" and the given addresses.
std::string IpParam(const std::vector<std::string> &dnsServers);

} // namespace platform::pppd
