// The files and the argument vector of the pppd back end, and the
// interface statistics it reads from sysfs.
#include "PppdFiles.h"

#include "platform/FileUtil.h"
#include "platform/Paths.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace platform::ras {
namespace {

// Unlike entry names, spaces are refused and only the exact names "." and ".." are rejected;
// "a..b" passes. Applied to the interface name before it goes into a sysfs path.
bool IsPlainName(const std::string &name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > 64) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
    return true;
}

// Parses base 10. It is false when the file cannot be read, or when no digit is parsed, in which
// case value is set to 0.
bool ReadCounter(const std::string &folder, const char *name, uint64_t &value)
{
    std::string text;
    if (!ReadWholeFile(folder + "/" + name, text)) return false;
    char *end = nullptr;
    value = std::strtoull(text.c_str(), &end, 10);
    return end != text.c_str();
}

} // namespace

PppdFiles PppdFilesFor(const std::string &folder, const std::string &entryName)
{
    const std::string base = folder + "/" + entryName;
    // Results are in the order peer, chat, secrets: "<folder>/<entry>", then with ".chat" and
    // ".secrets" appended.
    return {base, base + ".chat", base + ".secrets"};
}

std::string DefaultPppdFolder()
{
    return Paths::AppDataFolder() + "/velmarit/ppp";
}

std::string PeerFileText(const PeerFileInput &in)
{
    // Device, speed, chat script, routes and name servers are privileged
    // options: they are in the installer's peer file, and pppd would refuse
    // them (or let them override root's choice) from here.
    std::string out;
    out += "# The user's pppd options of the dial-up entry " + Quote(in.entryName) + ".\n";
    out += "# The privileged options are in /etc/ppp/peers/, written by the installer;\n";
    out += "# the password is in the secrets file.\n";
    // The authentication the entry requires: a user may narrow it.
    const bool chap = in.options & kRasEoRequireChap;
    const bool pap = in.options & kRasEoRequirePap;
    if (chap || pap) out += "refuse-eap\nrefuse-mschap\nrefuse-mschap-v2\n";
    if (chap && !pap) out += "refuse-pap\n";
    if (pap && !chap) out += "refuse-chap\n";
    if (!in.userName.empty()) out += "user " + Quote(in.userName) + "\n";
    // The password itself is written only to the secrets file; this line makes pppd read that
    // file.
    if (in.hasPassword) out += "file " + Quote(in.files.secrets) + "\n";
    // The local address to ask for: the peer must agree, pppd takes no other.
    if (!in.staticIp.empty()) out += in.staticIp + ":\n";
    // The name servers: the peer's, or the given ones, which the root DNS
    // hook reads (and checks) from the ipparam.
    if (in.dnsServers.empty()) out += "usepeerdns\n";
    // Written in every case, including when no servers are given.
    out += "ipparam " + Quote(pppd::IpParam(in.dnsServers)) + "\n";
    return out;
}

namespace {

std::string AddressText(const uint8_t (&address)[4])
{
    return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." + std::to_string(address[2]) + "." +
           std::to_string(address[3]);
}

bool IsZero(const uint8_t (&address)[4])
{
    // ORs the four bytes together, so the result is zero only when every byte is zero.
    return (address[0] | address[1] | address[2] | address[3]) == 0;
}

} // namespace

// Both outputs are cleared first. An error return can leave them partly filled, for example
// staticIp set with the DNS list still empty.
uint32_t EntryAddresses(const RasEntry &entry, std::string &staticIp, std::vector<std::string> &dnsServers)
{
    staticIp.clear();
    dnsServers.clear();
    // A zero address with the flag set is treated like the flag being clear: no static address.
    if ((entry.options & kRasEoSpecificIpAddr) && !IsZero(entry.ipAddress)) {
        if (IsUnusableDialAddress(entry.ipAddress)) return kRasErrorBadAddress;
        staticIp = AddressText(entry.ipAddress);
    }
    if (entry.options & kRasEoSpecificNameServers) {
        // The primary server comes before the alternate. A zero primary with a set alternate gives
        // a one-entry list.
        for (const auto *server : {&entry.dnsAddress, &entry.dnsAddressAlt}) {
            if (IsZero(*server)) continue; // an empty field of the settings
            if (IsUnusableDialAddress(*server)) return kRasErrorBadAddress;
            dnsServers.push_back(AddressText(*server));
        }
    }
    return kRasOk;
}

std::string SecretsText(const std::string &password)
{
    return "# The password of a dial-up entry; readable by its owner only.\npassword " + Quote(password) + "\n";
}

std::vector<std::string> PppdArguments(const std::string &pppdProgram, const std::string &entryName,
                                       const std::string &optionsFile)
{
    // nodetach keeps pppd in the foreground, where its output can be read and its exit waited for.
    return {pppdProgram, "call", entryName, "file", optionsFile, "nodetach"};
}

// Drops every inherited entry that begins with "<name>=" and appends one new entry last, so the
// number appears once. A null environment gives just that entry.
std::vector<std::string> PppdEnvironment(char **environment, const std::string &number)
{
    const std::string prefix = std::string(pppd::kNumberVariable) + "=";
    std::vector<std::string> out;
    for (char **entry = environment; entry && *entry; ++entry)
        if (std::string(*entry).rfind(prefix, 0) != 0) out.push_back(*entry);
    out.push_back(prefix + number);
    return out;
}

bool ReadInterfaceStatistics(const std::string &sysfsRoot, const std::string &interface, RasStatistics &statistics)
{
    // The name is checked before it is built into the path.
    if (!IsPlainName(interface)) return false;
    const std::string folder = sysfsRoot + "/class/net/" + interface + "/statistics";
    // Filled in a local first, so the caller's struct is left untouched when either byte counter
    // fails.
    RasStatistics s;
    if (!ReadCounter(folder, "tx_bytes", s.bytesXmited) || !ReadCounter(folder, "rx_bytes", s.bytesRcved))
        return false;
    // A packet counter that cannot be read does not fail the call.
    ReadCounter(folder, "tx_packets", s.framesXmited);
    ReadCounter(folder, "rx_packets", s.framesRcved);
    const std::pair<const char *, uint32_t *> errors[] = {{"rx_crc_errors", &s.crcErr},
                                                          {"rx_frame_errors", &s.framingErr},
                                                          {"rx_over_errors", &s.bufferOverrunErr},
                                                          {"rx_fifo_errors", &s.hardwareOverrunErr}};
    for (const auto &[name, field] : errors) {
        uint64_t value = 0;
        // Only the low 32 bits of each error counter are kept.
        if (ReadCounter(folder, name, value)) *field = static_cast<uint32_t>(value);
    }
    // Only these eight fields of the caller's struct are written.
    statistics.bytesXmited = s.bytesXmited;
    statistics.bytesRcved = s.bytesRcved;
    statistics.framesXmited = s.framesXmited;
    statistics.framesRcved = s.framesRcved;
    statistics.crcErr = s.crcErr;
    statistics.framingErr = s.framingErr;
    statistics.bufferOverrunErr = s.bufferOverrunErr;
    statistics.hardwareOverrunErr = s.hardwareOverrunErr;
    return true;
}

} // namespace platform::ras
