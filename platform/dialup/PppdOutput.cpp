// Reading pppd's output (and the log lines of its chat script) into RAS
// connection states and error numbers.
#include "PppdFiles.h"

#include <cstring>
#include <sys/wait.h>

namespace platform::ras {
namespace {

bool Contains(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

// The reason chat names in "Failed (<reason>)", as a RAS error.
uint32_t ChatFailureError(const std::string &reason)
{
    if (reason == "BUSY") return kRasErrorLineBusy;
    if (reason == "NO CARRIER") return kRasErrorNoCarrier;
    if (reason == "NO DIALTONE" || reason == "NO DIAL TONE") return kRasErrorNoDialtone;
    if (reason == "NO ANSWER") return kRasErrorNoAnswer;
    return kRasErrorFromDevice;
}

} // namespace

std::vector<uint32_t> PppdOutputParser::Line(const std::string &rawLine)
{
    std::string line = rawLine;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    std::vector<uint32_t> states;

    // chat -v -s logs what it sends and expects to pppd's output: the port
    // is open and the modem is being dialled.
    if (!m_portOpened && (line.rfind("send (", 0) == 0 || line.rfind("expect (", 0) == 0 ||
                          line.rfind("abort on (", 0) == 0 || line.rfind("timeout set to", 0) == 0)) {
        m_portOpened = true;
        states = {kRasPortOpened, kRasConnectDevice};
    }
    if (line.rfind("Failed (", 0) == 0 && line.back() == ')') {
        SetError(ChatFailureError(line.substr(8, line.size() - 9)));
    } else if (line == "alarm" || line == "Failed") {
        SetError(kRasErrorNoAnswer); // chat timed out waiting for the modem
    } else if (Contains(line, "Serial connection established")) {
        states.insert(states.end(), {kRasDeviceConnected, kRasAllDevicesConnected});
    } else if (line.rfind("Using interface ", 0) == 0) {
        m_interface = line.substr(16);
    } else if (line.rfind("Connect: ", 0) == 0) {
        size_t end = line.find(' ', 9);
        if (m_interface.empty()) m_interface = line.substr(9, end == std::string::npos ? end : end - 9);
        states.push_back(kRasAuthenticate);
    } else if (Contains(line, "authentication succeeded")) {
        states.push_back(kRasAuthNotify);
    } else if (Contains(line, "authentication failed") || Contains(line, "Authentication failure") ||
               Contains(line, "Remote message: Authentication")) {
        SetError(kRasErrorAuthenticationFailure);
    } else if (line.rfind("local  IP address", 0) == 0 || line.rfind("local IP address", 0) == 0) {
        states.insert(states.end(), {kRasAuthProject, kRasAuthAck});
    } else if (line.rfind("remote IP address", 0) == 0) {
        if (!m_connected) states.push_back(kRasConnected);
        m_connected = true;
    } else if (Contains(line, "LCP: timeout sending Config-Requests")) {
        SetError(kRasErrorPppTimeout);
    } else if (Contains(line, "Modem hangup")) {
        if (!m_connected) SetError(kRasErrorNoCarrier);
    } else if (line.rfind("Failed to open ", 0) == 0 || Contains(line, "is locked by pid") ||
               Contains(line, "Can't create lock file")) {
        // "Device or resource busy": a program holds the port exclusively.
        if (Contains(line, "Device or resource busy")) m_portBusy = true;
        SetError(kRasErrorPortNotAvailable);
    } else if (Contains(line, "unable to open options file") || Contains(line, "Can't open options file")) {
        SetError(kRasErrorCannotFindEntry);
    } else if (Contains(line, "Connect script failed")) {
        SetError(kRasErrorFromDevice);
    }
    return states;
}

uint32_t PppdExitCodeError(int exitCode)
{
    switch (exitCode) {
    case 2: // options error: the peer file cannot be read or is wrong
        return kRasErrorCannotFindEntry;
    case 3: // not set-uid root
    case 4: // no PPP in the kernel
    case 6: // the port could not be locked
    case 7: // the port could not be opened
        return kRasErrorPortNotAvailable;
    case 5: // ended by a signal it was sent
        return kRasErrorUserDisconnection;
    case 8: // connect script failed
    case 9: // pty command failed
    case 17: // loopback
    case 18: // init script failed
        return kRasErrorFromDevice;
    case 10: // negotiation failed
        return kRasErrorPppLcpTerminated;
    case 11: // the peer did not authenticate itself
    case 19: // we could not authenticate to the peer
        return kRasErrorAuthenticationFailure;
    case 15: // the peer stopped answering echo requests
        return kRasErrorPppTimeout;
    case 16: // the modem hung up
        return kRasErrorNoCarrier;
    case 0:
    case 12: // idle
    case 13: // connect time limit
        return kRasErrorRemoteDisconnection;
    default:
        return kRasErrorUnknown;
    }
}

uint32_t PppdOutputParser::ExitError(int waitStatus) const
{
    if (m_error != 0) return m_error;
    if (WIFSIGNALED(waitStatus)) return kRasErrorUserDisconnection;
    if (!WIFEXITED(waitStatus)) return kRasErrorUnknown;
    return PppdExitCodeError(WEXITSTATUS(waitStatus));
}

} // namespace platform::ras
