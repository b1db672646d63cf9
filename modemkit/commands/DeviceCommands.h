// Device queries: signal, port speed, network time, firmware version,
// R-UIM support and state, echo and power-off.
#pragma once

#include "ATCommand.h"
#include "ATTokenizer.h"
#include "InfoParser.h"

#include <string>

namespace modemkit {

// Time-outs of the device operations, in milliseconds.
constexpr uint32_t kEchoWaitMs = 100;
constexpr uint32_t kSignalTimeoutMs = 1000;
constexpr uint32_t kQueryBaudTimeoutMs = 1500;
constexpr uint32_t kSetBaudTimeoutMs = 100;
constexpr uint32_t kClockTimeoutMs = 100;
constexpr uint32_t kVersionTimeoutMs = 300;
constexpr uint32_t kRUIMSupportTimeoutMs = 500;
constexpr uint32_t kPinStateTimeoutMs = 1000;
constexpr uint32_t kPowerOffTimeoutMs = 3000;

// Adds one expected key to the base command's keys.
template <const char *Key> class CATCmdWithKey : public CATCmdBase {
public:
    // Runs the base attachment first and then registers Key in the table for this command.
    void AttachParsers(CATParserTable &table) override
    {
        CATCmdBase::AttachParsers(table);
        AttachKey(table, Key);
    }
};

// Each key is an array with static storage so that it can serve as a template argument of
// CATCmdWithKey. The same array is also the key of the matching parser below, so a command and its
// parser always share one text.
inline constexpr char kKeySignal[] = "+CSQ";
inline constexpr char kKeyBaud[] = "+IPR";
inline constexpr char kKeyClock[] = "+CCLK";
// The answer to "ATI3" is keyed by this text, not by a "+" prefix.
inline constexpr char kKeyVersion[] = "S/W VER";
inline constexpr char kKeyRUIMSupport[] = "+ZDPB";
inline constexpr char kKeyPinState[] = "+CPIN";

// Commands without a key of their own, such as this one, the baud setting and power-off, attach
// only what CATCmdBase attaches and carry no answer fields.
class CATCmdEchoOff : public CATCmdBase {
public:
    CATCmdEchoOff() { SetCommand("ATE0\r"); }
};

class CATCmdQuerySignal : public CATCmdWithKey<kKeySignal> {
public:
    // The constructor also sets m_signalPoll. No other command in these files sets it.
    CATCmdQuerySignal();
    void TakeAnswer(const CATTokenizer &fields);
    int32_t signal = 0;
};

class CATCmdQueryBaud : public CATCmdWithKey<kKeyBaud> {
public:
    CATCmdQueryBaud() { SetCommand("AT+IPR?\r"); }
    void TakeAnswer(const CATTokenizer &fields);
    int32_t baud = 0;
};

class CATCmdSetBaud : public CATCmdBase {
public:
    // The speed goes out as decimal digits: 115200 gives "AT+IPR=115200\r".
    explicit CATCmdSetBaud(int baud) { SetCommand("AT+IPR=" + std::to_string(baud) + "\r"); }
};

class CATCmdQueryClock : public CATCmdWithKey<kKeyClock> {
public:
    CATCmdQueryClock() { SetCommand("AT+CCLK?\r"); }
    void TakeAnswer(const CATTokenizer &fields);
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class CATCmdQueryVersion : public CATCmdWithKey<kKeyVersion> {
public:
    CATCmdQueryVersion() { SetCommand("ATI3\r"); }
    void TakeAnswer(const CATTokenizer &fields);
    std::string version;
};

class CATCmdQueryRUIMSupport : public CATCmdWithKey<kKeyRUIMSupport> {
public:
    CATCmdQueryRUIMSupport() { SetCommand("AT+ZDPB=?\r"); }
    void TakeAnswer(const CATTokenizer &fields);
    std::string range;
};

// The state answer is kept as the card's text in status and is not mapped to a code.
class CATQueryPin : public CATCmdWithKey<kKeyPinState> {
public:
    CATQueryPin() { SetCommand("AT+CPIN?\r"); }
    void TakeAnswer(const CATTokenizer &fields);
    std::string status;
};

class CATCmdPowerOff : public CATCmdBase {
public:
    CATCmdPowerOff() { SetCommand("AT+ZPWROFF\r"); }
};

// Each parser takes the same key as its command and works on the shared line buffer b. Its
// template argument names the command type it serves.
class CParserQuerySignal : public CInfoParser<CATCmdQuerySignal> {
public:
    explicit CParserQuerySignal(CATLineBuffer &b) : CInfoParser(kKeySignal, b) {}
};
// The card ends its baud answer without a separate OK that we wait for.
class CParserQueryBaud : public CInfoParser<CATCmdQueryBaud, true> {
public:
    explicit CParserQueryBaud(CATLineBuffer &b) : CInfoParser(kKeyBaud, b) {}
};
class CParserQueryClock : public CInfoParser<CATCmdQueryClock> {
public:
    explicit CParserQueryClock(CATLineBuffer &b) : CInfoParser(kKeyClock, b) {}
};
class CParserQueryVersion : public CInfoParser<CATCmdQueryVersion> {
public:
    explicit CParserQueryVersion(CATLineBuffer &b) : CInfoParser(kKeyVersion, b) {}
};
class CParserRUIMSupport : public CInfoParser<CATCmdQueryRUIMSupport> {
public:
    explicit CParserRUIMSupport(CATLineBuffer &b) : CInfoParser(kKeyRUIMSupport, b) {}
};
class CParserQueryPin : public CInfoParser<CATQueryPin> {
public:
    explicit CParserQueryPin(CATLineBuffer &b) : CInfoParser(kKeyPinState, b) {}
};

// Model family from the firmware version: 1 for "KV210" (and "KV210+"),
// "KT601A", "KT650"; 2 for "KT640", "KT440", "KT140"; 0 otherwise.
int ModelFamilyOf(const std::string &version);

} // namespace modemkit
