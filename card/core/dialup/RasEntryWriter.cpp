// The dial-up entry written from the connection settings, the dotted-quad
// addresses in it, and the texts of the dial-up states.
#include "card/RasConnection.h"

#include "card/TextTable.h"

#include <cstdlib>

namespace carddash {

std::array<uint8_t, 4> ParseDottedQuad(const std::string &text)
{
    std::array<uint8_t, 4> address{};
    size_t start = 0;
    for (size_t part = 0; part < address.size() && start <= text.size() && !text.empty(); ++part) {
        size_t dot = text.find('.', start);
        std::string field = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        address[part] = static_cast<uint8_t>(std::atoi(field.c_str()));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return address;
}

// Returns 0 for states that have no text. The device-connected and all-devices-connected states
// share one text.
int StateTextNumber(uint32_t state)
{
    switch (state) {
    case platform::kRasOpenPort:
        return kTextOpeningPort;
    case platform::kRasPortOpened:
        return kTextPortOpened;
    case platform::kRasConnectDevice:
        return kTextConnectingDevice;
    case platform::kRasDeviceConnected:
    case platform::kRasAllDevicesConnected:
        return kTextDeviceConnected;
    case platform::kRasAuthenticate:
        return kTextAuthenticating;
    case platform::kRasAuthNotify:
        return kTextAuthNotify;
    case platform::kRasAuthProject:
        return kTextRegistering;
    case platform::kRasAuthAck:
        return kTextAuthAcknowledged;
    case platform::kRasLogonNetwork:
        return kTextLoggingOn;
    case platform::kRasConnected:
        return kTextNetworkConnected;
    case platform::kRasDisconnected:
        return kTextConnectionDropped;
    default:
        return 0;
    }
}

std::string StateText(uint32_t state)
{
    int number = StateTextNumber(state);
    // States without a text give an empty string rather than a table lookup of 0.
    return number == 0 ? std::string() : GetText(number);
}

// CHAP and PAP are independent flags, so both may be required at once.
uint32_t DialOptions(const CConnectionSettings &settings)
{
    return (settings.requireChap ? platform::kRasEoRequireChap : 0u) |
           (settings.requirePap ? platform::kRasEoRequirePap : 0u);
}

platform::RasEntry CRasEntryWriter::BuildEntry(const std::string &phone, const std::string &staticIp,
                                               const std::string &dns1, const std::string &dns2,
                                               uint32_t options) const
{
    platform::RasEntry entry;
    // The base options are always present, and the caller's authentication options are added to
    // them.
    entry.options = kBaseEntryOptions | options;
    // Name servers are marked as specific if either address is given. An address that is not given
    // is still copied in, as 0.0.0.0.
    if (!dns1.empty() || !dns2.empty()) entry.options |= platform::kRasEoSpecificNameServers;
    if (!staticIp.empty()) entry.options |= platform::kRasEoSpecificIpAddr;
    entry.localPhoneNumber = phone;
    const auto ip = ParseDottedQuad(staticIp), dns = ParseDottedQuad(dns1), alternate = ParseDottedQuad(dns2);
    std::copy(ip.begin(), ip.end(), entry.ipAddress);
    std::copy(dns.begin(), dns.end(), entry.dnsAddress);
    std::copy(alternate.begin(), alternate.end(), entry.dnsAddressAlt);
    entry.networkProtocols = platform::kRasNetIp;
    entry.framingProtocol = platform::kRasFramingPpp;
    entry.deviceType = platform::kRasDeviceTypeModem;
    entry.deviceName = m_deviceName;
    entry.entryType = platform::kRasEntryPhone;
    // Encryption becomes optional only when CHAP or PAP is required; otherwise the type is 0.
    const bool authentication = options & (platform::kRasEoRequireChap | platform::kRasEoRequirePap);
    entry.encryptionType = authentication ? kEncryptionOptional : 0;
    return entry;
}

bool CRasEntryWriter::Write(const std::string &phone, const std::string &staticIp, const std::string &dns1,
                            const std::string &dns2, const std::string &user, const std::string &password,
                            uint32_t options)
{
    platform::IRas &ras = CRasDispatcher::Instance().Ras();
    // The old entry is deleted first and the result is not checked, so a first write with no entry
    // still proceeds. The name check also accepts "already exists" for the case where the delete
    // left the entry in place.
    ras.DeleteEntry(m_entryName);
    const uint32_t valid = ras.ValidateEntryName(m_entryName);
    if (valid != platform::kRasOk && valid != platform::kRasErrorAlreadyExists) return false;
    // Stops at the first step that fails. The dial parameters are only stored once the entry's
    // properties were accepted.
    if (ras.SetEntryProperties(m_entryName, BuildEntry(phone, staticIp, dns1, dns2, options)) != platform::kRasOk)
        return false;
    platform::RasDialParams params{m_entryName, phone, "", user, password, ""};
    return ras.SetEntryDialParams(params, false) == platform::kRasOk;
}

} // namespace carddash
