// The settings of the simulated card that its AT answers depend on: signal,
// network time, firmware, model, R-UIM and port speed. One CardState is
// shared by the three ports of a card; the command handlers read and change it.
#pragma once

#include <string>

namespace cardsim {

// What the card reports about its R-UIM. Every state but Unsupported means a
// card that has an R-UIM slot; Ready, Locked and Blocked mean one is inserted.
enum class RuimState {
    Unsupported, // no R-UIM slot: "+ZDPB: (0-4)", empty "+CPIN: " status
    Absent,      // slot but no R-UIM: "+ZDPB: (0-6)", empty "+CPIN: " status
    Ready,       // "+CPIN: READY"
    Locked,      // PIN required: "+CPIN: SIM PIN"
    Blocked,     // PUK required: "+CPIN: SIM PUK"
};

struct CardState {
    int signal = 20; // 0..31, or 99 when not known
    int ber = 99;    // 0..7, or 99 when not known
    // The "+CCLK" answer, "yy/MM/dd,hh:mm:ss" given as it is answered; empty
    // means the host's current local time.
    std::string networkTime;
    std::string firmwareVersion = "KT640_V1.0.3";
    std::string buildDate = "May 14 2007";
    std::string modelPid = "FFFE"; // four hex digits of the USB product id
    RuimState ruim = RuimState::Ready;
    int baud = 115200;     // "+IPR" rate
    bool poweredOn = true; // false after "AT+ZPWROFF": nothing is answered
};

// The model name shown by "ATI3": the firmware version up to its first '_'.
std::string ModelName(const CardState &state);

// Names used by the control channel ("ready", "locked", ...).
const char *RuimStateName(RuimState state);
bool ParseRuimState(const std::string &name, RuimState &state);

// True for the rates "AT+IPR=" accepts (9600 to 230400).
bool IsSupportedBaud(int baud);

} // namespace cardsim
