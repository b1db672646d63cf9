// Result codes, dial errors and commands of the direct dial-up back end.
#include "RasModemLines.h"

#include "platform/AsciiCase.h"
#include "platform/Ras.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace platform::ras {
namespace {

// A text shorter than the prefix compares unequal instead of reading past its end.
bool StartsWith(const std::string &text, const char *prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Only spaces and tabs are stripped; a text of nothing but blanks becomes empty.
std::string Trimmed(const std::string &text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Each double quote, backslash, control byte below 0x20 and 0x7F is written as a backslash and two
// uppercase hex digits, e.g. a tab becomes \09 and '"' becomes \22. Bytes from 0x80 up pass
// through unchanged.
void AppendQuoted(std::string &out, const std::string &text)
{
    static const char kHex[] = "0123456789ABCDEF";
    out += '"';
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || byte < 0x20 || byte == 0x7F) {
            out += '\\';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace

// The line is trimmed and uppercased first, so " ok\t" is Ok. Only CONNECT followed by a space and
// the +CME/+CMS error prefixes allow trailing text; "CONNECTED" is therefore None.
ModemResult ClassifyModemLine(const std::string &line)
{
    const std::string text = UpperAscii(Trimmed(line));
    if (text == "OK") return ModemResult::Ok;
    if (text == "CONNECT" || StartsWith(text, "CONNECT ")) return ModemResult::Connect;
    if (text == "NO CARRIER") return ModemResult::NoCarrier;
    if (text == "NO DIALTONE" || text == "NO DIAL TONE") return ModemResult::NoDialtone;
    if (text == "BUSY") return ModemResult::Busy;
    if (text == "NO ANSWER") return ModemResult::NoAnswer;
    if (text == "ERROR" || StartsWith(text, "+CME ERROR:") || StartsWith(text, "+CMS ERROR:")) return ModemResult::Error;
    return ModemResult::None;
}

// OK as a dial's result means the modem answered without connecting, so it counts as an
// unrecognized response. For NO CARRIER, "AUTH" anywhere in the uppercased report (e.g. "+CEER:
// auth failed") gives an authentication failure, and an empty report gives no carrier.
uint32_t DialResultError(ModemResult result, const std::string &failureReport)
{
    switch (result) {
    case ModemResult::Connect:
        return kRasOk;
    case ModemResult::NoCarrier:
        return UpperAscii(failureReport).find("AUTH") != std::string::npos ? kRasErrorAuthenticationFailure
                                                                       : kRasErrorNoCarrier;
    case ModemResult::NoDialtone:
        return kRasErrorNoDialtone;
    case ModemResult::Busy:
        return kRasErrorLineBusy;
    case ModemResult::NoAnswer:
    case ModemResult::None: // no result in time
        return kRasErrorNoAnswer;
    case ModemResult::Ok:
        return kRasErrorUnrecognizedResponse;
    case ModemResult::Error:
        return kRasErrorFromDevice;
    }
    // Only a value outside the enumerators gets here.
    return kRasErrorUnknown;
}

// Uses the leading digits after the first space: "CONNECT 230400/V42" gives 230400, while
// "CONNECT" and "CONNECT V42" give fallback.
uint32_t ConnectRate(const std::string &line, uint32_t fallback)
{
    std::string text = Trimmed(line);
    size_t space = text.find(' ');
    if (space == std::string::npos) return fallback;
    std::string digits = Trimmed(text.substr(space + 1));
    size_t used = 0;
    while (used < digits.size() && std::isdigit(static_cast<unsigned char>(digits[used])))
        ++used;
    // Allowing at most nine digits keeps the value at or below 999,999,999, so it always fits in
    // 32 bits.
    if (used == 0 || used > 9) return fallback;
    return static_cast<uint32_t>(std::strtoul(digits.substr(0, used).c_str(), nullptr, 10));
}

// Letters are kept in uppercase and other characters are dropped without notice, so "t 555-1234"
// becomes "ATDT5551234". A number with nothing dialable left gives an empty string, not a bare
// "ATD".
std::string DialCommand(const std::string &number)
{
    std::string kept;
    for (char c : number) {
        const char u = UpperAsciiChar(c);
        if (std::isdigit(static_cast<unsigned char>(c)) || std::strchr("*#+,TPW!@", u)) kept += u;
    }
    return kept.empty() ? std::string() : "ATD" + kept;
}

std::string AuthCommand(const std::string &user, const std::string &password)
{
    std::string command = "AT+ZPPPAUTH=";
    AppendQuoted(command, user);
    command += ',';
    AppendQuoted(command, password);
    return command;
}

void ModemLineReader::Push(const char *data, size_t length)
{
    m_pending.append(data, length);
}

// CR and LF each end a line, so a CRLF pair leaves an empty line that the loop skips. For
// "\r\nOK\r\n" the first call returns "OK" and leaves "\n" pending; the next call drops that and
// returns false.
bool ModemLineReader::Next(std::string &line)
{
    for (;;) {
        size_t end = m_pending.find_first_of("\r\n");
        if (end == std::string::npos) {
            // A line longer than any answer is noise; keep the buffer small.
            if (m_pending.size() > 4096) m_pending.erase(0, m_pending.size() - 4096);
            return false;
        }
        line = m_pending.substr(0, end);
        m_pending.erase(0, end + 1);
        if (!line.empty()) return true;
    }
}

void ModemLineReader::Clear()
{
    m_pending.clear();
}

// Returns everything Next has not yet handed out, complete lines included, and leaves the reader
// empty.
std::string ModemLineReader::TakeRest()
{
    std::string rest;
    rest.swap(m_pending);
    return rest;
}

// Appends to the kept tail and searches the whole tail, so "NO CAR" in one read and "RIER" in the
// next is found on the second push.
bool CarrierLossScanner::Push(const char *data, size_t length)
{
    static const std::string kNoCarrier = "NO CARRIER";
    m_tail.append(data, length);
    bool found = m_tail.find(kNoCarrier) != std::string::npos;
    // Keeps the last nine bytes, one fewer than the pattern, so a split match stays findable while
    // the same ten bytes can never be reported twice.
    if (m_tail.size() >= kNoCarrier.size()) m_tail.erase(0, m_tail.size() - (kNoCarrier.size() - 1));
    return found;
}

} // namespace platform::ras
