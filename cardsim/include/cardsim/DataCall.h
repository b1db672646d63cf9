// The card's dial-up side on its modem port: how the network answers a data
// call ("ATD<number>" without ';'), the call's state, the data phase's rate
// and byte counts, the escape guard time and the credentials the network
// accepts; and the card's faces and models as the device table shows them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cardsim {

// What the network makes of the next data call.
enum class DialAnswer {
    Connect,     // "CONNECT <rate>", then the data phase
    Busy,        // "BUSY"
    NoDialtone,  // "NO DIALTONE"
    NoCarrier,   // "NO CARRIER"
    NoAnswer,    // "NO ANSWER"
    AuthFailure, // "NO CARRIER"; "AT+CEER" then names the authentication failure
};

const char *DialAnswerName(DialAnswer answer); // "connect", "busy", "no-dialtone", ...
bool ParseDialAnswer(const std::string &name, DialAnswer &answer);

enum class DataCallState {
    Idle,
    Dialling, // "ATD<number>" read, the answer not given yet
    Online,   // data phase: the port carries bytes, no AT
    Command,  // escaped with "+++": AT again, the call still up ("ATO" returns, "ATH" ends it)
};

const char *DataCallStateName(DataCallState state); // "idle", "dialling", "online", "command"

struct DataCall {
    DialAnswer answer = DialAnswer::Connect;
    int answerDelayMs = 200;         // from "ATD" to its result
    int rateBytesPerSecond = 4000;   // what the card sends in the data phase
    int guardMs = 1000;              // silence before and after "+++"
    // When set, a call connects only with this user name and password
    // (handed over by "AT+ZPPPAUTH"); otherwise any are accepted.
    bool checkCredentials = false;
    std::string user;
    std::string password;

    std::string givenUser;     // from the last "AT+ZPPPAUTH"
    std::string givenPassword; // never shown by the control channel
    DataCallState state = DataCallState::Idle;
    std::string number;
    uint64_t callId = 0; // changes with every data call, so stale timers do nothing
    uint64_t connectedAtMs = 0;
    uint64_t bytesSent = 0;     // data the card sent in the current (or last) call
    uint64_t bytesReceived = 0; // data it read, escape sequences not counted
    std::string failure = "No cause information available"; // the "+CEER" report
    std::vector<std::string> dialled; // numbers of every data call
    int drops = 0;                    // links dropped from the network side
};

// The model of the card as its devices show it.
enum class CardKind {
    Usb,            // USB: modem (interface 0) and ports of interfaces 1 and 2
    UsbInterface2,  // USB: modem and the interface-2 port only
    Pcmcia,         // PCMCIA: modem "PCMCIA\CDMA1X-CARD-3EA2" and the two multiplexer channels
};

const char *CardKindName(CardKind kind); // "usb", "usb-if2", "pcmcia"
bool ParseCardKind(const std::string &name, CardKind &kind);

// A card plugs in as a CD-ROM (its storage face) until the switch command
// turns it into the modem and its ports.
enum class CardFace { Cdrom, Modem };

const char *CardFaceName(CardFace face); // "cdrom", "modem"
bool ParseCardFace(const std::string &name, CardFace &face);

} // namespace cardsim
