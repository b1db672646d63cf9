// The card's voice side: one call with its state, the far end's behaviour
// (how soon it answers, numbers that are busy), audio levels, and a record
// of what the card was asked to do (numbers dialled, DTMF digits, flashes,
// tones).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cardsim {

// There is no separate alerting state: the dialect has no indication for it,
// so a dialled call stays Dialling until it is connected or ended.
enum class CallState {
    Idle,
    Dialling, // "ATD...;" answered, "+ZCORG" sent, the far end not connected yet
    Active,   // connected ("+ZCCNT")
    Incoming, // ringing ("RING", "+CLIP")
    Waiting,  // active, with a second caller announced by "+CCWA"
};

const char *CallStateName(CallState state); // "idle", "dialling", ...

struct ToneRecord {
    int frequency = 0;
    int level = 0;
    int duration = 0;
    bool operator==(const ToneRecord &) const = default;
};

struct VoiceState {
    CallState state = CallState::Idle;
    std::string number;        // the far end of the current call ("" when withheld)
    std::string waitingNumber; // the second caller while Waiting
    uint64_t callId = 0;       // changes with every call, so stale timers do nothing
    uint64_t connectedAtMs = 0;

    int speakerLevel = 3; // "AT+VGR", 0..5
    int micLevel = 3;     // "AT+VGT", 0..5
    bool muted = false;   // "AT+CMUT"

    int connectDelayMs = 300; // a dialled call connects this long after "ATD"; -1: never
    int ringIntervalMs = 3000;
    std::map<std::string, int> busyNumbers; // dialling one ends with "+ZCEND: <reason>"

    std::vector<std::string> dialled; // numbers of accepted "ATD...;"
    std::vector<std::string> dtmf;    // digits of each "AT+VTS"
    std::vector<std::string> flashes; // digits of each "AT+ZFLSH" ("" without digits)
    std::vector<ToneRecord> tones;    // each "AT+ZTONE"
};

} // namespace cardsim
