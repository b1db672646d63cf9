// The card's command set: one handler per command name, registered by the
// command families (BasicCommands.cpp, DeviceCommands.cpp, RuimCommands.cpp,
// SmsCommands.cpp, PhonebookCommands.cpp, VoiceCommands.cpp,
// RelayerCommands.cpp, DialupCommands.cpp, IdentityCommands.cpp,
// NetworkCommands.cpp). A handler
// appends its information lines, may announce unsolicited lines and arm
// timers, and returns the final result; the session frames the answer.
// Commands that carry bytes after their line ("AT+CMGS", "AT+CPBW") also
// register a payload rule that tells the session how to read those bytes.
#pragma once

#include "AtCommand.h"
#include "cardsim/CardState.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

namespace cardsim {

// The V.250 S-registers a port keeps (S12, the escape guard time, is the
// card's: DataCall::guardMs).
constexpr std::array<int, 9> kSRegisters = {0, 2, 3, 4, 5, 6, 7, 8, 10};
constexpr std::array<int, 9> kSRegisterDefaults = {0, 43, 13, 10, 8, 2, 50, 2, 14};

// Per-port settings of the command interpreter.
struct SessionSettings {
    bool echo = true; // on at power-up, like a real modem
    // The dialer's settings ("ATZ" and "AT&F" bring them back): result code
    // choice (X), DCD (&C), DTR (&D) and flow control (&K) handling, speaker
    // (L, M), service class (+FCLASS), S-registers in kSRegisters order, and
    // the "+CREG" report mode. A pseudo-terminal has no modem lines, so they
    // are kept and reported but change nothing else.
    int resultCodes = 4;
    int dcdMode = 1;
    int dtrMode = 2;
    int flowControl = 3;
    int speakerLevel = 1;
    int speakerMode = 1;
    int serviceClass = 0;
    std::array<int, kSRegisters.size()> sRegisters = kSRegisterDefaults;
    int registrationReports = 0;   // "+CREG=1": "+CREG: <status>" on this port when the status changes
    std::string smsStorage = "MT"; // "AT+CPMS": the storage "AT+CMGR" and "AT+CMGD" act on
    SmsSendEncoding smsEncoding = SmsSendEncoding::Ascii; // "AT+ZMSGL"
    std::string phonebook = "SM";                         // "AT+CPBS"
};

// The information part of an answer: framed lines, and raw bytes for the
// text line that follows a message header.
class AnswerLines {
public:
    void Add(const std::string &line) { m_bytes += "\r\n" + line + "\r\n"; }
    void AddRaw(const std::string &bytes) { m_bytes += bytes; }
    const std::string &Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

struct CardOutput;
struct TimerContext;
using TimerAction = void (*)(TimerContext &context);

// Something the card does by itself later; token and text are the action's own.
struct TimerRequest {
    uint64_t delayMs = 0;
    TimerAction action = nullptr;
    uint64_t token = 0;
    std::string text;
};

// What the card announces on its own as a consequence of a command, a
// control request or a timer: unsolicited lines (for both interface ports,
// written after the answer) and timers to arm.
struct CardOutput {
    std::string unsolicited; // framed bytes
    std::string modem;       // bytes for the modem port (results of a data call), after the answer
    std::vector<TimerRequest> timers;

    void Line(const std::string &line) { unsolicited += "\r\n" + line + "\r\n"; }
    void Raw(const std::string &bytes) { unsolicited += bytes; }
    void After(uint64_t delayMs, TimerAction action, uint64_t token = 0, std::string text = {})
    {
        timers.push_back({delayMs, action, token, std::move(text)});
    }
};

struct TimerContext {
    CardState &card;
    CardOutput &output;
    const TimerRequest &timer;
    uint64_t nowMs;
};

struct CommandContext {
    CardState &card;
    SessionSettings &session;
    AnswerLines &lines;
    CardOutput &output;
    std::time_t now; // the host's time when the command arrived
    uint64_t nowMs;  // the monotonic clock at the same moment
    // The bytes read after the line of a payload command, without their
    // terminator; null for every other command.
    const std::string *payload = nullptr;
    // The command came on the modem port, the one port that makes data calls.
    bool dataPort = false;
};

// InfoOnly: the information line is the whole answer (no final result code
// follows it), as the card does for the speed query.
enum class FinalResult { Ok, Error, CmeError, CmsError, InfoOnly };

struct CommandResult {
    FinalResult result = FinalResult::Ok;
    int code = 0; // the number of a "+CME ERROR" or "+CMS ERROR"
};

inline CommandResult Ok()
{
    return {FinalResult::Ok, 0};
}
inline CommandResult InfoOnly()
{
    return {FinalResult::InfoOnly, 0};
}
inline CommandResult Error()
{
    return {FinalResult::Error, 0};
}
inline CommandResult CmeError(int code)
{
    return {FinalResult::CmeError, code};
}
inline CommandResult CmsError(int code)
{
    return {FinalResult::CmsError, code};
}

// The error numbers the card uses.
constexpr int kCmeNotAllowed = 3;
constexpr int kCmeNoRuim = 10;
constexpr int kCmePinRequired = 11;
constexpr int kCmePukRequired = 12;
constexpr int kCmeRuimFailure = 13;
constexpr int kCmeWrongPassword = 16;
constexpr int kCmeMemoryFull = 20;
constexpr int kCmeInvalidIndex = 21;
constexpr int kCmsUnknownStorage = 302;
constexpr int kCmsBadText = 305;
constexpr int kCmsInvalidIndex = 321;
constexpr int kCmsMemoryFull = 322;

// How the bytes after a payload command's line end.
enum class PayloadEnd {
    Sub,           // text bytes, then 0x1A
    Ucs2,          // big-endian UTF-16, then 0x00 0x1A at an even offset
    PhonebookName, // name bytes, then 0x00 0x1A; after a leading 0x80 only at a code-unit boundary
};

struct PayloadFormat {
    PayloadEnd end = PayloadEnd::Sub;
    int length = -1; // the announced byte count before the terminator, -1 when none
};

using CommandHandler = CommandResult (*)(CommandContext &context, const AtCommand &command);
// True when the command is followed by payload bytes; fills in how they end.
using PayloadRule = bool (*)(const AtCommand &command, const SessionSettings &session, PayloadFormat &format);

class CommandTable {
public:
    // name as AtCommand spells it ("E", "I", "+CSQ"); a second Add replaces.
    void Add(const std::string &name, CommandHandler handler, PayloadRule payload = nullptr)
    {
        m_entries[name] = {handler, payload};
    }
    CommandHandler Find(const std::string &name) const
    {
        auto it = m_entries.find(name);
        return it == m_entries.end() ? nullptr : it->second.handler;
    }
    PayloadRule FindPayloadRule(const std::string &name) const
    {
        auto it = m_entries.find(name);
        return it == m_entries.end() ? nullptr : it->second.payload;
    }

private:
    struct Entry {
        CommandHandler handler;
        PayloadRule payload;
    };
    std::unordered_map<std::string, Entry> m_entries;
};

// The families; each lives in its own file.
void AddBasicCommands(CommandTable &table);
void AddDeviceCommands(CommandTable &table);
void AddRuimCommands(CommandTable &table);
void AddSmsCommands(CommandTable &table);
void AddPhonebookCommands(CommandTable &table);
void AddVoiceCommands(CommandTable &table);
void AddRelayerCommands(CommandTable &table);  // network mode and audio path (RelayerCommands.cpp)
void AddDialupCommands(CommandTable &table);   // data calls of the modem port (DialupCommands.cpp)
void AddIdentityCommands(CommandTable &table); // identification and capabilities (IdentityCommands.cpp)
void AddNetworkCommands(CommandTable &table);  // registration and serving system (NetworkCommands.cpp)

// The full command set of the card, built once.
const CommandTable &DefaultCommands();

} // namespace cardsim
