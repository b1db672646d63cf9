// The PIN flows of the dashboard: the start-up's PIN or PUK entry, the
// Setting menu's switch of the PIN request and its PIN change, and the
// checks their dialogs make before they let a code go to the card.
#pragma once

#include "card/PinPukComm.h"

#include <string>

namespace carddash {

// What a dialog's OK finds wrong: the text and caption of its message (text
// 0: nothing, the dialog may end).
struct EntryProblem {
    int text = 0;
    int caption = 0;
    unsigned icon = platform::MB_ICONINFORMATION;
    bool operator==(const EntryProblem &) const = default;
};

// The PIN entry dialog: at least four characters.
EntryProblem CheckPinEntry(const std::string &pin);
// The PUK dialog: all three filled, the new PIN twice alike, at least four.
EntryProblem CheckPukEntry(const std::string &newPin, const std::string &confirmation, const std::string &puk);
// The change-PIN dialog: the new PIN of at least four, twice alike (the
// current PIN is the card's to check).
EntryProblem CheckChangePinEntry(const std::string &newPin, const std::string &confirmation);
// Shows the problem's message; true when there was one.
bool ShowEntryProblem(platform::IMessageBoxHost &boxes, const EntryProblem &problem);

// The PIN dialogs. Each shows the attempts left and ends with OK only with
// entries its check accepted.
class IPinDialogs {
public:
    virtual ~IPinDialogs() = default;
    virtual bool AskPin(int attempts, std::string &pin) = 0;
    virtual bool AskPuk(int attempts, std::string &puk, std::string &newPin) = 0;
    virtual bool AskChangePin(int attempts, std::string &current, std::string &newPin) = 0;
};

enum class PinFlowEnd {
    Done,
    CloseDashboard, // the PIN is blocked and was not unblocked
};

class CPinFlows {
public:
    CPinFlows(CPinPukComm &comm, IPinDialogs &dialogs) : m_comm(comm), m_dialogs(dialogs) {}

    // The start-up's entry (the card waits for its PIN or PUK): true when
    // the card is usable.
    bool EnterPinOrPuk();
    // Menu command 32783: the PIN request on or off.
    PinFlowEnd TogglePinLock();
    // Menu command 32784.
    PinFlowEnd ChangePinFlow();
    // The PUK rounds: true when the card was unblocked; newPin (when given)
    // receives the PIN it was given.
    bool PukPhase(std::string *newPin = nullptr);

private:
    // How a menu flow ends once its dialogs are done.
    PinFlowEnd EndOfMenuFlow();

    CPinPukComm &m_comm;
    IPinDialogs &m_dialogs;
};

} // namespace carddash
