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

// What the far end does in the next call: a scenario armed by the control
// command "call scenario" (see the README). Timings are the card's.
enum class FarEnd {
    Default,  // the connect delay and busy numbers decide
    Answers,  // answers after ringMs; with talkMs >= 0 hangs up that long after
    NoAnswer, // never answers; the network gives up after ringMs ("+ZCEND: 19")
    Busy,     // "+ZCEND: 17" after ringMs
};

struct CallScenario {
    std::string name;        // "answered", "unanswered", ... ("" when none)
    FarEnd farEnd = FarEnd::Default;
    int ringMs = 1000;
    int talkMs = -1;         // the far end (or the network) ends the connected call after this; -1 never
    std::string waitingNumber; // a second caller this long after the connection ...
    int waitingAfterMs = -1;   // ... (-1: none); "" calls withheld
    int giveUpMs = -1;         // a caller (ringing or waiting) gives up after this; -1 never
};

// The call's sound on interface 2: while it is on, the card routes call
// audio to the PC and a call is connected, interface 2 carries 8000 Hz
// 16-bit mono little-endian PCM both ways instead of commands: the card
// sends its test tone and records what it receives.
struct CallSound {
    bool on = false;
    int toneHz = 1000;    // 0: silence
    int toneLevel = 8000; // peak amplitude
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

    // Three-way calling: the party a flash with its number reached during a
    // call, and whether a flash "3" joined it ("2" drops it again).
    std::string thirdParty;
    bool conference = false;

    CallScenario scenario; // armed for the next call
    CallScenario running;  // the scenario of the current call
    CallSound sound;
};

} // namespace cardsim
