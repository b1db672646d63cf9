// The settings of the simulated card that its AT answers depend on: signal,
// network time, firmware, model, R-UIM and port speed, and the contents of
// the card: messages, phonebooks, R-UIM secrets, the voice call and the
// data call of the modem port. One CardState is shared by the three ports
// of a card; the command handlers read and change it.
#pragma once

#include "cardsim/DataCall.h"
#include "cardsim/Phonebook.h"
#include "cardsim/RuimSecurity.h"
#include "cardsim/SmsStore.h"
#include "cardsim/VoiceCall.h"

#include <ctime>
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
    Unusable,    // PUK attempts used up: every R-UIM command "+CME ERROR: 13"
};

// What the network grants the card when it can register at all: the
// "network" control sets it. The card reports it through "+CREG", "+CAD"
// and "+CSS" (see RegistrationStatus for when it cannot register).
enum class Registration {
    None,      // not registered and not searching
    Home,      // registered on its home system
    Searching, // looking for a system
    Denied,    // registration refused
    Roaming,   // registered on another system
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
    int networkMode = 2;   // "+ZNETMODE": 0 HSD only, 1 1X only, 2 hybrid
    int audioPath = 2;     // "+ZAUDIO": 1 the card's headset jack, 2 the PC
    bool poweredOn = true; // false after "AT+ZPWROFF": nothing is answered
    Registration registration = Registration::Home;
    int systemId = 13824;                 // "+CSS" SID while registered, 0..32767
    std::string esn = "80A1B2C3";         // electronic serial number, eight hex digits ("+GSN")
    std::string imsi = "460030912345678"; // "+CIMI", from the R-UIM (or the card's own memory without a slot)

    RuimSecurity security;
    SmsState sms;
    PhonebookState phonebook;
    VoiceState voice;
    DataCall dataCall; // the modem port's dial-up
};

// The model name shown by "ATI3": the firmware version up to its first '_'.
std::string ModelName(const CardState &state);

// The model family of the firmware: 1 for "KV210" (and "KV210+"), "KT601A"
// and "KT650"; 2 for "KT640", "KT440" and "KT140"; 0 for anything else.
// Family 1 cards keep sent messages in the "MT" storage.
int ModelFamily(const CardState &state);

// The card's clock as "yy/MM/dd,hh:mm:ss": the fixed network time, or the
// host's local time at now.
std::string CardTimeText(const CardState &state, std::time_t now);

// Changes the R-UIM state the way the control channel means it: "locked" and
// "blocked" imply that the PIN is asked for, "blocked" that no PIN attempt is
// left, "unusable" that no PUK attempt is left either; "ready" gives a used-up
// R-UIM its attempts back.
void ChangeRuimState(CardState &state, RuimState ruim);

// What a power-up does to the card's contents: a call in progress is gone,
// and an R-UIM whose PIN is asked for is locked again.
void PowerUpCard(CardState &state);

// Drops the current call without any indication (power-off, removal).
void DropCall(VoiceState &voice);

// The "+CREG" status the card reports: 0 not registered, 1 home, 2
// searching, 3 denied, 5 roaming. A card without a usable identity (slot
// without a ready R-UIM) cannot register (0); without a signal (99) it
// searches (2); otherwise the network's answer (CardState::registration).
int RegistrationStatus(const CardState &state);
// Registered with service (home or roaming).
bool IsRegistered(const CardState &state);
// "none", "home", "searching", "denied", "roaming".
const char *RegistrationName(Registration registration);
bool ParseRegistration(const std::string &name, Registration &registration);

// Names used by the control channel ("ready", "locked", ...).
const char *RuimStateName(RuimState state);
bool ParseRuimState(const std::string &name, RuimState &state);

// True for the rates "AT+IPR=" accepts (9600 to 230400).
bool IsSupportedBaud(int baud);

} // namespace cardsim
