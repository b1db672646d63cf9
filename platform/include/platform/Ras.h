// Dial-up networking (the Remote Access Service the programs were written
// against): phone-book entries with their dial parameters, an asynchronous
// dial whose progress arrives as RAS connection states on a callback thread,
// the connection status, hang-up, the connection statistics and the texts of
// the RAS error numbers.
//
// Two back ends stand behind IRas:
//   pppd    every privileged option (device, speed, chat script, default
//           route, peer DNS) is in the root-owned peer file
//           /etc/ppp/peers/<entry> that the installer writes; the entry
//           becomes only the user's own options file under
//           $XDG_CONFIG_HOME/velmarit/ppp/ (user name, and the password in a
//           0600 secrets file it includes), options pppd accepts from a
//           user. Dialing runs "pppd call <entry> file <options> nodetach"
//           without a shell (the user must be in the dip group); the states
//           and errors come from pppd's output and exit status, the
//           statistics from /sys/class/net/<ppp interface>/statistics.
//           The number reaches the root peer file's chat through the
//           environment, static IP and DNS servers through the user's file
//           (see PppdSetup.h). A hang-up lets pppd end the link and run
//           ip-down (kHangUpBoundMs) before it kills it.
//           What cannot work (no pppd, the user not in dip, no /dev/ppp, no
//           set-up for the entry, no udev rules) fails the dial at once with
//           an error of its own whose text says what to do.
//   direct  dials with AT commands on the modem port itself ("ATD<number>",
//           CONNECT / NO CARRIER / NO DIALTONE / BUSY / NO ANSWER, carrier
//           loss) and counts the bytes the port really carries in the data
//           phase; hang-up drops DTR where the port has the line and leaves
//           data mode with "+++" and ATH. This is the back end of the
//           simulated card, where no PPP can run.
//
// Choice (ResolveRasBackend): the variable CARDDASH_RAS ("pppd", "direct" or
// "auto") wins over the setting the program passes; "auto" takes direct for
// the simulated card (its devices come from a device table, where no PPP can
// run) and pppd for every real card. The direct back end makes no IP link,
// so a real card never falls back to it.
#pragma once

#include "platform/PppdSetup.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A connection handle; 0 is no connection.
using RasHandle = uint32_t;

// RAS connection states (RASCONNSTATE).
enum RasState : uint32_t {
    kRasOpenPort = 0,
    kRasPortOpened = 1,
    kRasConnectDevice = 2,
    kRasDeviceConnected = 3,
    kRasAllDevicesConnected = 4,
    kRasAuthenticate = 5,
    kRasAuthNotify = 6,
    kRasAuthProject = 10,
    kRasAuthAck = 12,
    kRasAuthenticated = 14,
    kRasLogonNetwork = 21,
    kRasConnected = 0x2000,
    kRasDisconnected = 0x2001,
};

// The message number the dial callback receives (WM_RASDIALEVENT).
constexpr uint32_t kRasDialEventMessage = 0xCCCD;

// Error numbers: the system's and the standard RAS ones.
enum RasError : uint32_t {
    kRasOk = 0,
    kRasErrorInvalidHandle = 6,
    kRasErrorInvalidName = 123,
    kRasErrorAlreadyExists = 183,
    kRasPending = 600,
    kRasErrorPortAlreadyOpen = 602,
    kRasErrorWrongInfo = 604,
    kRasErrorDeviceDoesNotExist = 608,
    kRasErrorCannotFindEntry = 623,
    kRasErrorCannotWritePhonebook = 624,
    kRasErrorRemoteDisconnection = 629,
    kRasErrorHardwareFailure = 630,
    kRasErrorUserDisconnection = 631,
    kRasErrorPortNotAvailable = 633,
    kRasErrorUnknown = 635,
    kRasErrorFromDevice = 651,
    kRasErrorUnrecognizedResponse = 652,
    kRasErrorLineBusy = 676,
    kRasErrorNoAnswer = 678,
    kRasErrorNoCarrier = 679,
    kRasErrorNoDialtone = 680,
    kRasErrorAuthenticationFailure = 691,
    kRasErrorPortOrDevice = 692,
    kRasErrorPppTimeout = 718,
    kRasErrorPppLcpTerminated = 734,
    kRasErrorNoPppProtocols = 720,

    // What keeps the pppd back end from dialling on this machine: numbers
    // of our own, beyond the system's, each with a text saying what to do.
    kRasErrorPppdMissing = 20001,     // no pppd program
    kRasErrorNotInDipGroup = 20002,   // pppd is there, the user may not run it
    kRasErrorNoKernelPpp = 20003,     // no /dev/ppp
    kRasErrorEntryNotSetUp = 20004,   // no root peer file for the entry
    kRasErrorCardRulesMissing = 20005, // no udev rules: no modem link
    kRasErrorPortHeldByModemManager = 20006,
    kRasErrorBadPhoneNumber = 20007,  // characters a modem cannot dial
    kRasErrorBadAddress = 20008,      // a static IP or DNS address nobody can use
};

// The system's text for an error number (RasGetErrorString); empty for 0 and
// for numbers it does not know.
std::string RasErrorText(uint32_t error);

// Whether an address is one no dial can use, as a static address or a name
// server: loopback, multicast, the reserved class with the broadcast
// address, and 0.x.x.x (pppd refuses such a local address, and no resolver
// answers there).
bool IsUnusableDialAddress(const uint8_t (&address)[4]);

// Entry options (RASEO_*) the programs use.
enum RasEntryOption : uint32_t {
    kRasEoSpecificIpAddr = 0x00000002,
    kRasEoSpecificNameServers = 0x00000004,
    kRasEoIpHeaderCompression = 0x00000008,
    kRasEoRemoteDefaultGateway = 0x00000010,
    kRasEoSwCompression = 0x00000200,
    kRasEoRequirePap = 0x00040000,
    kRasEoPreviewPhoneNumber = 0x00200000,
    kRasEoPreviewUserPw = 0x01000000,
    kRasEoShowDialingProgress = 0x04000000,
    kRasEoRequireChap = 0x08000000,
};

constexpr uint32_t kRasNetIp = 4;       // network protocols: IP
constexpr uint32_t kRasFramingPpp = 1;  // framing protocol: PPP
constexpr uint32_t kRasEntryPhone = 1;  // entry type: phone
constexpr const char *kRasDeviceTypeModem = "modem";

// A phone-book entry (RASENTRY), with the fields the programs set.
struct RasEntry {
    uint32_t options = 0;
    std::string localPhoneNumber;
    uint8_t ipAddress[4] = {};
    uint8_t dnsAddress[4] = {};
    uint8_t dnsAddressAlt[4] = {};
    uint32_t networkProtocols = kRasNetIp;
    uint32_t framingProtocol = kRasFramingPpp;
    std::string deviceType = kRasDeviceTypeModem;
    // The modem's friendly name (as the device search shows it), or a port path.
    std::string deviceName;
    uint32_t entryType = kRasEntryPhone;
    uint32_t encryptionType = 0;
};

// Dial parameters (RASDIALPARAMS).
struct RasDialParams {
    std::string entryName;
    std::string phoneNumber;
    std::string callbackNumber;
    std::string userName;
    std::string password;
    std::string domain;
};

// Connection status (RASCONNSTATUS).
struct RasConnStatus {
    uint32_t state = kRasOpenPort;
    uint32_t error = 0;
    std::string deviceType;
    std::string deviceName;
};

// Connection statistics (RAS_STATS), with 64-bit byte counts.
struct RasStatistics {
    uint64_t bytesXmited = 0;
    uint64_t bytesRcved = 0;
    uint64_t framesXmited = 0;
    uint64_t framesRcved = 0;
    uint32_t crcErr = 0;
    uint32_t timeoutErr = 0;
    uint32_t alignmentErr = 0;
    uint32_t hardwareOverrunErr = 0;
    uint32_t framingErr = 0;
    uint32_t bufferOverrunErr = 0;
    uint32_t bps = 0;
    uint32_t connectDurationMs = 0;
};

// The dial callback (RasDialFunc1): handle, message, state, error, extended
// error. It runs on the connection's own thread and must not hang up or
// wait for that connection.
using RasDialCallback = std::function<void(RasHandle, uint32_t, uint32_t, uint32_t, uint32_t)>;

class IRas {
public:
    virtual ~IRas() = default;

    // The calls return 0 or an error number.
    // 0 when the name is usable for a new entry; kRasErrorAlreadyExists
    // when an entry has it; kRasErrorInvalidName when it cannot be one.
    virtual uint32_t ValidateEntryName(const std::string &entryName) = 0;
    virtual uint32_t DeleteEntry(const std::string &entryName) = 0;
    virtual uint32_t SetEntryProperties(const std::string &entryName, const RasEntry &entry) = 0;
    // Stores the dial parameters of params.entryName; removePassword drops
    // a stored password instead of keeping params.password.
    virtual uint32_t SetEntryDialParams(const RasDialParams &params, bool removePassword) = 0;

    // Starts dialing the entry params.entryName (given phone number, user
    // name and password replace the stored ones when not empty). On 0 the
    // handle is valid until HangUp, and the callback reports the states;
    // an error reported there stays in the status until HangUp.
    virtual uint32_t Dial(const RasDialParams &params, RasDialCallback callback, RasHandle &handle) = 0;
    // Starts hanging up and returns; the handle stays valid (its status
    // answers) until the port is released, then GetConnectStatus answers
    // kRasErrorInvalidHandle. Calling it again is harmless.
    virtual uint32_t HangUp(RasHandle handle) = 0;
    // A link that dropped after it was up reports kRasDisconnected with
    // error 0 (the handle stays valid, with its statistics, until HangUp).
    virtual uint32_t GetConnectStatus(RasHandle handle, RasConnStatus &status) = 0;
    virtual uint32_t GetConnectionStatistics(RasHandle handle, RasStatistics &statistics) = 0;
};

enum class RasBackend { Automatic, Pppd, Direct };

// "auto", "pppd", "direct" (any case); false for anything else.
bool ParseRasBackend(const std::string &text, RasBackend &backend);
const char *RasBackendName(RasBackend backend);

constexpr const char *kRasBackendVariable = "CARDDASH_RAS";

// The back end in force: CARDDASH_RAS when it names one, else the setting;
// Automatic is then pppd unless a device table (CARDDASH_DEVICE_TABLE) is in use.
RasBackend ResolveRasBackend(RasBackend setting);
// True when devPpp exists and a pppd program is found (pppdPath, or the
// usual places and PATH when empty).
bool PppdAvailable(const std::string &devPpp = "/dev/ppp", const std::string &pppdPath = "");
// The pppd program: /usr/sbin/pppd, /sbin/pppd or one on PATH; empty when none.
std::string FindPppdProgram();

std::unique_ptr<IRas> CreateRas(RasBackend setting = RasBackend::Automatic);

// Settings of the back ends; the defaults suit real devices, tests shorten
// the times and point the files elsewhere.
struct DirectRasOptions {
    uint32_t baud = 230400;
    uint32_t commandTimeoutMs = 3000; // answer to a plain command
    uint32_t dialTimeoutMs = 60000;   // answer to the dial command
    uint32_t guardMs = 1000;          // silence around "+++"
    uint32_t idleFillMs = 1000;       // the data phase sends a PPP flag this often (0: never)
};
std::unique_ptr<IRas> CreateDirectRas(const DirectRasOptions &options = {});

struct PppdRasOptions {
    std::string pppdPath;             // empty: FindPppdProgram()
    std::string folder;               // empty: $XDG_CONFIG_HOME/velmarit/ppp
    std::string devPpp = "/dev/ppp";  // the kernel's PPP device
    std::string systemPeers = "/etc/ppp/peers"; // where the installer's peer file lies
    std::string sysfsRoot = "/sys";   // statistics from <root>/class/net/<if>/statistics
    std::string procRoot = "/proc";   // where running programs are seen (ModemManager)
    uint32_t baud = 230400;
    // SIGTERM, then SIGKILL once this has passed on the process clock: longer
    // than pppd's own time to end the link as the peer file sets it.
    uint32_t terminateGraceMs = pppd::kHangUpBoundMs;
};
std::unique_ptr<IRas> CreatePppdRas(const PppdRasOptions &options = {});

} // namespace platform
