// The files and the argument vector of the pppd back end, and the
// interface statistics it reads from sysfs.
#include "PppdFiles.h"
#include "RasModemLines.h"

#include "platform/FileUtil.h"
#include "platform/Paths.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace platform::ras {
namespace {

bool IsPlainName(const std::string &name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > 64) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
    return true;
}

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
    return {base, base + ".chat", base + ".secrets"};
}

std::string DefaultPppdFolder()
{
    return Paths::AppDataFolder() + "/velmarit/ppp";
}

std::string PppdQuote(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", byte);
            out += octal;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string ShellQuote(const std::string &text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string PeerFileText(const PeerFileInput &in)
{
    // Device, speed, chat script, routes and name servers are privileged
    // options: they are in the installer's peer file, and pppd would refuse
    // them (or let them override root's choice) from here.
    std::string out;
    out += "# The user's pppd options of the dial-up entry " + PppdQuote(in.entryName) + ".\n";
    out += "# The privileged options are in /etc/ppp/peers/, written by the installer;\n";
    out += "# the password is in the secrets file.\n";
    // The authentication the entry requires: a user may narrow it.
    const bool chap = in.options & kRasEoRequireChap;
    const bool pap = in.options & kRasEoRequirePap;
    if (chap || pap) out += "refuse-eap\nrefuse-mschap\nrefuse-mschap-v2\n";
    if (chap && !pap) out += "refuse-pap\n";
    if (pap && !chap) out += "refuse-chap\n";
    if (!in.userName.empty()) out += "user " + PppdQuote(in.userName) + "\n";
    if (in.hasPassword) out += "file " + PppdQuote(in.files.secrets) + "\n";
    return out;
}

std::string ChatScriptText(const std::string &number)
{
    const std::string dial = DialCommand(number);
    if (dial.empty()) return std::string();
    return "ABORT \"BUSY\"\n"
           "ABORT \"NO CARRIER\"\n"
           "ABORT \"NO DIALTONE\"\n"
           "ABORT \"NO ANSWER\"\n"
           "ABORT \"ERROR\"\n"
           "TIMEOUT 10\n"
           "\"\" \"AT\"\n"
           "TIMEOUT 60\n"
           "OK \"" +
           dial +
           "\"\n"
           "CONNECT \"\"\n";
}

std::string SecretsText(const std::string &password)
{
    return "# The password of a dial-up entry; readable by its owner only.\npassword " + PppdQuote(password) + "\n";
}

std::vector<std::string> PppdArguments(const std::string &pppdProgram, const std::string &entryName,
                                       const std::string &optionsFile)
{
    return {pppdProgram, "call", entryName, "file", optionsFile, "nodetach"};
}

bool ReadInterfaceStatistics(const std::string &sysfsRoot, const std::string &interface, RasStatistics &statistics)
{
    if (!IsPlainName(interface)) return false;
    const std::string folder = sysfsRoot + "/class/net/" + interface + "/statistics";
    RasStatistics s;
    if (!ReadCounter(folder, "tx_bytes", s.bytesXmited) || !ReadCounter(folder, "rx_bytes", s.bytesRcved))
        return false;
    ReadCounter(folder, "tx_packets", s.framesXmited);
    ReadCounter(folder, "rx_packets", s.framesRcved);
    const std::pair<const char *, uint32_t *> errors[] = {{"rx_crc_errors", &s.crcErr},
                                                          {"rx_frame_errors", &s.framingErr},
                                                          {"rx_over_errors", &s.bufferOverrunErr},
                                                          {"rx_fifo_errors", &s.hardwareOverrunErr}};
    for (const auto &[name, field] : errors) {
        uint64_t value = 0;
        if (ReadCounter(folder, name, value)) *field = static_cast<uint32_t>(value);
    }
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
