// The texts the root pppd set-up and the pppd back end share.
#include "platform/PppdSetup.h"

#include "platform/AsciiCase.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::pppd {

std::string TerminateOptionsText()
{
    return "lcp-restart " + std::to_string(kLcpRestartSeconds) + "\nlcp-max-terminate " +
           std::to_string(kLcpMaxTerminate) + "\nchild-timeout " + std::to_string(kChildTimeoutSeconds) + "\n";
}

bool IsDialString(const std::string &number)
{
    if (number.empty() || number.size() > 40) return false;
    for (char c : number) {
        const char upper = UpperAsciiChar(c);
        if (!std::isdigit(static_cast<unsigned char>(c)) && (c == '\0' || !std::strchr("*#+,TPW!@", upper)))
            return false;
    }
    return true;
}

std::string ChatScriptText(const ChatTimeouts &timeouts)
{
    // Each failure the modem can report is an ABORT of its own, so that
    // chat names it ("Failed (BUSY)") and the dial shows its own error.
    return "ABORT \"BUSY\"\n"
           "ABORT \"NO CARRIER\"\n"
           "ABORT \"NO DIALTONE\"\n"
           "ABORT \"NO DIAL TONE\"\n"
           "ABORT \"NO ANSWER\"\n"
           "ABORT \"ERROR\"\n"
           "TIMEOUT " +
           std::to_string(timeouts.commandSeconds) +
           "\n"
           "\"\" \"AT\"\n"
           "OK \"ATD\\T\"\n"
           "TIMEOUT " +
           std::to_string(timeouts.dialSeconds) +
           "\n"
           "CONNECT \"\"\n";
}

std::string ConnectCommand(const std::string &chatProgram, const std::string &scriptPath,
                           const std::string &defaultNumber)
{
    // The default is a dial string (no quote, '$', '`' or '\\' can be in it),
    // and the variable is expanded inside double quotes: its text is never
    // read as shell words. The connect script runs as the dialling user.
    return chatProgram + " -v -s -S -T \"${" + kNumberVariable + ":-" + defaultNumber + "}\" -f " + scriptPath;
}

std::string Quote(const std::string &text)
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

bool IsIpv4Text(const std::string &text)
{
    int parts = 0, digits = 0, value = 0;
    for (char c : text) {
        if (c == '.') {
            if (digits == 0) return false;
            ++parts;
            digits = value = 0;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            value = value * 10 + (c - '0');
            if (++digits > 3 || value > 255) return false;
        } else {
            return false;
        }
    }
    return parts == 3 && digits > 0;
}

bool IsNameServerText(const std::string &text)
{
    if (!IsIpv4Text(text)) return false;
    const int first = std::atoi(text.c_str());
    return first != 0 && first < 224;
}

std::string IpParam(const std::vector<std::string> &dnsServers)
{
    std::string out = std::string(kIpParamWord) + " dns";
    if (dnsServers.empty()) return out + " peer";
    for (const std::string &server : dnsServers)
        out += " " + server;
    return out;
}

} // namespace platform::pppd
