// The AT side of the direct dial-up back end as pure functions: splitting
// what the modem sends into lines, telling result codes apart, turning a
// dial result into a RAS error number, building the commands, and spotting
// "NO CARRIER" in the data stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::ras {

enum class ModemResult { None, Ok, Connect, NoCarrier, NoDialtone, Busy, NoAnswer, Error };

// The result code a line carries; None for echo and information lines.
ModemResult ClassifyModemLine(const std::string &line);

// The RAS error of a dial result: 0 for CONNECT. For NO CARRIER the
// modem's failure report ("+CEER: ..." answer) tells an authentication
// failure from a missing carrier.
uint32_t DialResultError(ModemResult result, const std::string &failureReport);

// The speed of a "CONNECT <rate>" line, or fallback.
uint32_t ConnectRate(const std::string &line, uint32_t fallback);

// "ATD<number>" with only the dial-string characters of the number kept
// (digits, * # + , and the modifiers T P W ! @); empty when none is left.
std::string DialCommand(const std::string &number);

// The card's command that hands it the user name and password of the
// connection: AT+ZPPPAUTH="<user>","<password>", with '"', '\\' and
// control characters written as \HH.
std::string AuthCommand(const std::string &user, const std::string &password);

// Collects bytes and hands out complete lines (ended by CR or LF; empty
// lines skipped).
class ModemLineReader {
public:
    void Push(const char *data, size_t length);
    bool Next(std::string &line);
    void Clear();
    // The bytes after the last complete line (what followed CONNECT is data).
    std::string TakeRest();

private:
    std::string m_pending;
};

// Watches the data stream for the modem's "NO CARRIER" result, also when
// it arrives split over several reads.
class CarrierLossScanner {
public:
    // True when the bytes complete "NO CARRIER".
    bool Push(const char *data, size_t length);

private:
    std::string m_tail;
};

} // namespace platform::ras
