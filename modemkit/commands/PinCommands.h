// R-UIM PIN and PUK commands and the call-barring facilities "AI" and "AO".
// The PIN-changing commands end with a carriage return and one space, as
// the card expects them.
#pragma once

#include "DeviceCommands.h"
#include "InfoParser.h"

#include <string>

namespace modemkit {

constexpr uint32_t kPinTimeoutMs = 1000;
constexpr uint32_t kModifyPinTimeoutMs = 2000;
constexpr uint32_t kLockTimeoutMs = 600;
// The facility password of the call-barring locks unless set otherwise.
inline constexpr char kDefaultLockPassword[] = "7391";

inline constexpr char kKeyCPINC[] = "+CPINC";
inline constexpr char kKeyCLCK[] = "+CLCK";

// The PIN is placed in the line unquoted, the form ArgumentKind::Code describes. A ',' or ';' in
// it would change the command.
class CATCmdInputPin : public CATCmdBase {
public:
    explicit CATCmdInputPin(const std::string &pin) { SetCommand("AT+CPIN=" + pin + "\r"); }
};

class CATCmdUnlockPuk : public CATCmdBase {
public:
    // The PUK comes first and then the new PIN, as in "AT+CPIN=<puk>,<pin>\r ".
    CATCmdUnlockPuk(const std::string &puk, const std::string &pin) { SetCommand("AT+CPIN=" + puk + "," + pin + "\r "); }
};

class CATCmdEnablePin : public CATCmdBase {
public:
    CATCmdEnablePin(const std::string &pin, bool request)
    {
        // request true sends mode 1 for facility "SC", and false sends mode 0.
        SetCommand(std::string("AT+CLCK=\"SC\",") + (request ? "1" : "0") + "," + pin + "\r ");
    }
};

class CATCmdModifyPin : public CATCmdBase {
public:
    CATCmdModifyPin(const std::string &oldPin, const std::string &newPin)
    {
        SetCommand("AT+CPWD=\"SC\"," + oldPin + "," + newPin + "\r ");
    }
};

class CATCmdQueryPinPukCount : public CATCmdWithKey<kKeyCPINC> {
public:
    CATCmdQueryPinPukCount() { SetCommand("AT+CPINC?\r"); }
    void TakeAnswer(const CATTokenizer &fields);
    // TakeAnswer fills pinCount from field 1 and pukCount from field 3 of the "+CPINC" answer.
    int32_t pinCount = 0, pukCount = 0;
};

class CATQueryLock : public CATCmdWithKey<kKeyCLCK> {
public:
    // Mode 2 asks for the facility's state. TakeAnswer sets locked only when field 1 is exactly
    // "1".
    explicit CATQueryLock(const std::string &facility) { SetCommand("AT+CLCK=\"" + facility + "\",2\r"); }
    void TakeAnswer(const CATTokenizer &fields);
    bool locked = false;
};

class CATSetLock : public CATCmdBase {
public:
    CATSetLock(const std::string &facility, bool lock, const std::string &password)
    {
        // Unlike the PIN-changing commands, this one ends with a bare carriage return.
        SetCommand("AT+CLCK=\"" + facility + "\"," + (lock ? "1" : "0") + "," + password + "\r");
    }
};

class CParserQueryPinPukCount : public CInfoParser<CATCmdQueryPinPukCount> {
public:
    explicit CParserQueryPinPukCount(CATLineBuffer &b) : CInfoParser(kKeyCPINC, b) {}
};

class CParserQueryLock : public CInfoParser<CATQueryLock> {
public:
    explicit CParserQueryLock(CATLineBuffer &b) : CInfoParser(kKeyCLCK, b) {}
};

} // namespace modemkit
