// The pppd back end as pure functions: the user's files an entry becomes
// (options file and secrets file; the privileged options are in the
// installer's root-owned peer file), the argument vector and environment of
// a dial, the reading of pppd's output into RAS states and errors, and the
// statistics of the ppp interface from sysfs.
#pragma once

#include "platform/PppdSetup.h"
#include "platform/Ras.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::ras {

// Where the user's files of an entry live: <folder>/<entry> (the options
// file), <folder>/<entry>.secrets; <folder>/<entry>.chat is a chat script
// earlier versions wrote, deleted with the entry.
struct PppdFiles {
    std::string peer;
    std::string chat;
    std::string secrets;
};
PppdFiles PppdFilesFor(const std::string &folder, const std::string &entryName);
// $XDG_CONFIG_HOME/velmarit/ppp
std::string DefaultPppdFolder();

using pppd::Quote;

struct PeerFileInput {
    std::string entryName;
    uint32_t options = 0; // the entry's RASEO_* options
    std::string userName;
    bool hasPassword = false; // the options file then includes the secrets file
    std::string staticIp;     // "A.B.C.D" to ask for, empty: the peer's choice
    std::vector<std::string> dnsServers; // empty: the peer's servers
    PppdFiles files;
};
// The user's options file: only options pppd accepts from a user (the
// refused authentication protocols, user name, secrets file, the local
// address, usepeerdns and the ipparam that tells the DNS hook the servers).
std::string PeerFileText(const PeerFileInput &input);
// What of an entry the user's options file carries: its static IP and DNS
// servers as texts. 0 when the entry can be dialled so, else the error that
// says why not (an address pppd or a resolver cannot use).
uint32_t EntryAddresses(const RasEntry &entry, std::string &staticIp, std::vector<std::string> &dnsServers);
// The secrets file: the "password" option.
std::string SecretsText(const std::string &password);
// "pppd call <entry> file <options file> nodetach", program first.
std::vector<std::string> PppdArguments(const std::string &pppdProgram, const std::string &entryName,
                                       const std::string &optionsFile);
// The environment of pppd: the caller's, with the number to dial in
// VELMARIT_NUMBER (for the root peer file's chat) instead of any it had.
std::vector<std::string> PppdEnvironment(char **environment, const std::string &number);

// Follows pppd's output (with chat's log lines) line by line.
class PppdOutputParser {
public:
    // The RAS states this line reaches, in order (often none).
    std::vector<uint32_t> Line(const std::string &line);
    // The first error the output names; 0 when none.
    uint32_t Error() const { return m_error; }
    const std::string &Interface() const { return m_interface; }
    bool Connected() const { return m_connected; }
    // pppd could not open the port because another program holds it.
    bool PortBusy() const { return m_portBusy; }
    // The error of a dial that ended with this wait status without being
    // connected: what the output said, else what the exit code means.
    uint32_t ExitError(int waitStatus) const;

private:
    void SetError(uint32_t error)
    {
        if (m_error == 0) m_error = error;
    }

    bool m_portOpened = false;
    bool m_connected = false;
    bool m_portBusy = false;
    uint32_t m_error = 0;
    std::string m_interface;
};

// pppd's exit code as a RAS error.
uint32_t PppdExitCodeError(int exitCode);

// Byte and packet counts of a network interface from
// <sysfsRoot>/class/net/<interface>/statistics; false when they cannot be
// read or the interface name is not a plain name.
bool ReadInterfaceStatistics(const std::string &sysfsRoot, const std::string &interface, RasStatistics &statistics);

} // namespace platform::ras
