// Voice call commands: dial, answer, hang up, flash and DTMF digits, local
// tones, speaker and microphone levels and mute.
#pragma once

#include "DeviceCommands.h"
#include "InfoParser.h"

#include <string>

namespace modemkit {

// Timeouts in milliseconds for the answers to the voice commands below.
constexpr uint32_t kDialTimeoutMs = 1500;
constexpr uint32_t kAcceptTimeoutMs = 1500;
constexpr uint32_t kHangupTimeoutMs = 150;
constexpr uint32_t kFlashTimeoutMs = 600;
constexpr uint32_t kDTMFTimeoutMs = 100;
constexpr uint32_t kToneTimeoutMs = 100;
constexpr uint32_t kVolumeTimeoutMs = 100;
constexpr uint32_t kMuteTimeoutMs = 500;

// Prefixes of the answers to the two volume queries; each key ties a query command to its info
// parser below.
inline constexpr char kKeyVGR[] = "+VGR";
inline constexpr char kKeyVGT[] = "+VGT";

class CATCmdDial : public CATCmdBase {
public:
    // The number goes into the command as given; the semicolon ending the dial string asks for a
    // voice call rather than a data connection, as in V.250.
    explicit CATCmdDial(const std::string &number) { SetCommand("ATD" + number + ";\r"); }
};

class CATCmdCallAccept : public CATCmdBase {
public:
    CATCmdCallAccept() { SetCommand("ATA\r"); }
};

class CATCmdHangup : public CATCmdBase {
public:
    CATCmdHangup() { SetCommand("ATH\r"); }
};

class CATCmdFlash : public CATCmdBase {
public:
    explicit CATCmdFlash(const std::string &digits)
    {
        // Empty digits send the bare flash command; otherwise they follow an equals sign, so "12"
        // gives "AT+ZFLSH=12\r".
        SetCommand(digits.empty() ? std::string("AT+ZFLSH\r") : "AT+ZFLSH=" + digits + "\r");
    }
};

class CATCmdDTMF : public CATCmdBase {
public:
    // The digits are sent as given, with no check and no separators added.
    explicit CATCmdDTMF(const std::string &digits) { SetCommand("AT+VTS=" + digits + "\r"); }
};

class CATCmdPlayTone : public CATCmdBase {
public:
    CATCmdPlayTone(int frequency, int level, int duration);
};

class CATCmdQuerySpeakerVolume : public CATCmdWithKey<kKeyVGR> {
public:
    CATCmdQuerySpeakerVolume() { SetCommand("AT+VGR?\r"); }
    void TakeAnswer(const CATTokenizer &fields);
    // Filled by TakeAnswer from the answer's fields.
    int32_t level = 0;
};

class CATCmdSetSpeakerVolume : public CATCmdBase {
public:
    // The level is written in decimal and is not range-checked here.
    explicit CATCmdSetSpeakerVolume(int level) { SetCommand("AT+VGR=" + std::to_string(level) + "\r"); }
};

class CATCmdQueryMicVolume : public CATCmdWithKey<kKeyVGT> {
public:
    CATCmdQueryMicVolume() { SetCommand("AT+VGT?\r"); }
    void TakeAnswer(const CATTokenizer &fields);
    int32_t level = 0;
};

class CATCmdSetMicVolume : public CATCmdBase {
public:
    explicit CATCmdSetMicVolume(int level) { SetCommand("AT+VGT=" + std::to_string(level) + "\r"); }
};

class CATCmdSetMute : public CATCmdBase {
public:
    explicit CATCmdSetMute(int value) { SetCommand("AT+CMUT=" + std::to_string(value) + "\r"); }
};

// Ties "+VGR" lines to the speaker-volume query type; the mic parser below does the same for
// "+VGT".
class CParserQuerySpeakerVolume : public CInfoParser<CATCmdQuerySpeakerVolume> {
public:
    explicit CParserQuerySpeakerVolume(CATLineBuffer &b) : CInfoParser(kKeyVGR, b) {}
};

class CParserQueryMicVolume : public CInfoParser<CATCmdQueryMicVolume> {
public:
    explicit CParserQueryMicVolume(CATLineBuffer &b) : CInfoParser(kKeyVGT, b) {}
};

} // namespace modemkit
