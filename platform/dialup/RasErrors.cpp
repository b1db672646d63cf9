// The texts of the dial-up error numbers, the addresses no dial can use and
// the choice of the dial-up back end.
#include "platform/Ras.h"

#include "platform/AsciiCase.h"
#include "platform/DeviceTable.h"

#include <cstdlib>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// The text is looked up in a map built once, on the first call; a number the map does not hold
// yields an empty string rather than a general text, so a caller can tell "no wording here" from a
// real message.
std::string RasErrorText(uint32_t error)
{
    // Our wording of the standard messages of these numbers: the English
    // text of each; the programs show their text table's (the dashboard's
    // DialUpErrorText), which holds every one a dial can report.
    static const std::map<uint32_t, const char *> kTexts = {
        {kRasErrorInvalidHandle, "The handle is invalid."},
        {kRasErrorInvalidName, "The name of the connection is not valid."},
        {kRasErrorAlreadyExists, "A connection with this name already exists."},
        {kRasPending, "An operation is pending."},
        {601, "The port handle is invalid."},
        {kRasErrorPortAlreadyOpen, "The port is already open."},
        {603, "The caller's buffer is too small."},
        {kRasErrorWrongInfo, "Wrong information was specified."},
        {606, "The port is not connected."},
        {kRasErrorDeviceDoesNotExist, "The device does not exist."},
        {615, "The port was not found."},
        {617, "The port or device is already disconnecting."},
        {618, "The port is not open."},
        {619, "The port is disconnected."},
        {kRasErrorCannotFindEntry, "The system could not find the phone book entry for this connection."},
        {kRasErrorCannotWritePhonebook, "The system could not update the phone book file."},
        {628, "The connection was closed."},
        {kRasErrorRemoteDisconnection, "The connection was closed by the remote computer."},
        {kRasErrorHardwareFailure, "The modem (or other connecting device) was disconnected due to hardware failure."},
        {kRasErrorUserDisconnection, "The user disconnected the modem (or other connecting device)."},
        {kRasErrorPortNotAvailable, "The modem (or other connecting device) is already in use or is not configured properly."},
        {kRasErrorUnknown, "An unknown error occurred."},
        {638, "The request has timed out."},
        {kRasErrorFromDevice, "The modem (or other connecting device) has reported an error."},
        {kRasErrorUnrecognizedResponse, "There was an unrecognized response from the modem (or other connecting device)."},
        {668, "The connection was terminated."},
        {kRasErrorLineBusy, "The phone line is busy."},
        {kRasErrorNoAnswer, "The remote computer did not respond."},
        {kRasErrorNoCarrier, "The system could not detect the carrier."},
        {kRasErrorNoDialtone, "There was no dial tone."},
        {kRasErrorAuthenticationFailure, "Access was denied because the user name and/or password was invalid."},
        {kRasErrorPortOrDevice, "There was a hardware failure in the modem (or other connecting device)."},
        {kRasErrorPppTimeout, "The connection was terminated because the remote computer did not respond in a timely manner."},
        {720, "No PPP control protocols were configured."},
        {kRasErrorPppLcpTerminated, "The PPP link control protocol was terminated."},
        // What keeps the pppd back end from dialling, and what to do about it.
        {kRasErrorPppdMissing, "The dial-up program pppd is not installed. Install it as root "
                               "(sudo apt install ppp) and dial again."},
        {kRasErrorNotInDipGroup, "You may not start the dial-up program pppd: your user is not in the group "
                                 "dip. Add it as root (sudo adduser <your user name> dip), log out and in "
                                 "again, and dial again."},
        {kRasErrorNoKernelPpp, "The kernel has no PPP support (/dev/ppp is missing). Load it as root "
                               "(sudo modprobe ppp_generic) and dial again."},
        {kRasErrorEntryNotSetUp, "This dial-up connection is not set up for pppd on this computer (it has no "
                                 "file in /etc/ppp/peers). Install the velmarit package, or run "
                                 "sudo /usr/lib/velmarit/bin/velmarit-setup install from a built tree."},
        {kRasErrorCardRulesMissing, "The card's udev rules are not installed, so its modem port "
                                    "/dev/velmarit-modem does not exist. Install the velmarit package (or run "
                                    "sudo /usr/lib/velmarit/bin/velmarit-setup install from a built tree), "
                                    "then plug the card in again."},
        {kRasErrorPortHeldByModemManager, "ModemManager holds the card's modem port. Install the card's udev "
                                          "rules (they tell ModemManager to leave the card alone) and plug the "
                                          "card in again, or stop ModemManager (sudo systemctl stop "
                                          "ModemManager)."},
        {kRasErrorBadPhoneNumber, "The phone number of this connection holds characters a modem cannot dial. "
                                  "Use only digits, *, # and +."},
        {kRasErrorBadAddress, "The static IP address or a DNS server of this connection cannot be used (a "
                              "loopback, multicast or reserved address). Correct it in the settings."},
    };
    // A single lookup, so each number has at most one wording here and any number outside the
    // table returns empty.
    auto it = kTexts.find(error);
    return it == kTexts.end() ? std::string() : std::string(it->second);
}

bool IsUnusableDialAddress(const uint8_t (&address)[4])
{
    // pppd refuses such a local address ("bad local IP address").
    return address[0] == 127 || address[0] >= 224 || address[0] == 0;
}

// Matching ignores ASCII case, so "PPPD" and "Auto" are accepted. On any other text, the empty
// string included, backend is left exactly as it was and false is returned, so a caller keeps its
// earlier value.
bool ParseRasBackend(const std::string &text, RasBackend &backend)
{
    if (EqualsNoCase(text, "auto"))
        backend = RasBackend::Automatic;
    else if (EqualsNoCase(text, "pppd"))
        backend = RasBackend::Pppd;
    else if (EqualsNoCase(text, "direct"))
        backend = RasBackend::Direct;
    else
        return false;
    // Reached only after one of the three branches has assigned backend.
    return true;
}

// Gives the same words ParseRasBackend accepts, so a name written out with this parses back to the
// same value.
const char *RasBackendName(RasBackend backend)
{
    switch (backend) {
    case RasBackend::Automatic:
        return "auto";
    case RasBackend::Pppd:
        return "pppd";
    case RasBackend::Direct:
        return "direct";
    }
    // Reached only by a value outside the three enumerators; it is named as the automatic choice.
    return "auto";
}

// Looks in two fixed places first and then in each folder of PATH in order; the first executable
// candidate wins, and an empty string means none was found.
std::string FindPppdProgram()
{
    // Because these come before PATH, a pppd placed earlier in PATH never takes precedence over
    // one in the usual system folders.
    for (const char *path : {"/usr/sbin/pppd", "/sbin/pppd"})
        if (access(path, X_OK) == 0) return path;
    // An unset PATH is treated as empty, so the loop below runs once on an empty folder and finds
    // nothing.
    const char *searchPath = std::getenv("PATH");
    std::string folders = searchPath ? searchPath : "";
    size_t start = 0;
    // The "<=" visits the segment after the last colon. For "/a::/b" the folders are "/a", "" and
    // "/b", and a trailing colon gives one more empty segment. Empty segments are skipped rather
    // than searched as the current folder, and start then passes the size, which ends the loop.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            std::string candidate = folder + "/pppd";
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

// The PPP device must exist (stat only, so any file type counts) before the program is considered.
// A given pppdPath is the only one checked; it is not searched for elsewhere when it is not
// executable.
bool PppdAvailable(const std::string &devPpp, const std::string &pppdPath)
{
    struct stat st {};
    if (stat(devPpp.c_str(), &st) != 0) return false;
    if (!pppdPath.empty()) return access(pppdPath.c_str(), X_OK) == 0;
    return !FindPppdProgram().empty();
}

// A parsable value of the environment variable overrides the setting, and an unparsable one is
// ignored. "auto" from either source is then resolved below, so the result is never Automatic.
RasBackend ResolveRasBackend(RasBackend setting)
{
    RasBackend chosen = setting;
    if (const char *value = std::getenv(kRasBackendVariable)) {
        RasBackend fromEnvironment;
        if (ParseRasBackend(value, fromEnvironment)) chosen = fromEnvironment;
    }
    // The simulated card lives in a device table and carries no PPP; every
    // real card dials through pppd (whose absence the dial itself reports).
    if (chosen == RasBackend::Automatic) chosen = DeviceTablePath().empty() ? RasBackend::Pppd : RasBackend::Direct;
    return chosen;
}

// The backend is resolved again on each call, so a change to the environment variable takes effect
// on the next creation; every result other than Pppd gets the direct back end.
std::unique_ptr<IRas> CreateRas(RasBackend setting)
{
    if (ResolveRasBackend(setting) == RasBackend::Pppd) return CreatePppdRas();
    return CreateDirectRas();
}

} // namespace platform
