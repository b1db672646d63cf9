// The PIN flows and their dialogs' checks.
#include "card/PinFlows.h"

#include "card/PinNames.h"
#include "card/SecretText.h"
#include "card/TextTable.h"

namespace carddash {

EntryProblem CheckPinEntry(const std::string &pin)
{
    if (pin.size() < kMinPinLength) return {kTextPinTooShort, kTextPinCaption};
    return {};
}

EntryProblem CheckPukEntry(const std::string &newPin, const std::string &confirmation, const std::string &puk)
{
    if (newPin.empty() || confirmation.empty() || puk.empty()) return {kTextPukOrPinEmpty, kTextUnblockCaption};
    if (newPin != confirmation) return {kTextPinsDiffer, kTextUnblockCaption};
    if (newPin.size() < kMinPinLength) return {kTextPinTooShort, kTextPinCaption};
    return {};
}

EntryProblem CheckChangePinEntry(const std::string &newPin, const std::string &confirmation)
{
    if (newPin.size() < kMinPinLength) return {kTextPinTooShort, kTextPinCaption};
    if (newPin != confirmation) return {kTextPasswordsDiffer, kTextPinCaption};
    return {};
}

bool ShowEntryProblem(platform::IMessageBoxHost &boxes, const EntryProblem &problem)
{
    if (problem.text == 0) return false;
    boxes.ShowMessageBox(GetText(problem.text), GetText(problem.caption), platform::MB_OK | problem.icon);
    return true;
}

bool CPinFlows::PukPhase(std::string *newPin)
{
    for (int left = m_comm.ReadPukAttempts(); left != 0; left = m_comm.ReadPukAttempts()) {
        CSecretText puk, pin;
        if (!m_dialogs.AskPuk(left, puk.Text(), pin.Text())) return false;
        if (m_comm.UnlockWithPuk(puk.Text(), pin.Text())) {
            if (newPin) *newPin = pin.Text();
            return true;
        }
    }
    return false;
}

bool CPinFlows::EnterPinOrPuk()
{
    // The card waits for its PIN: it is asked for at power-up.
    m_comm.NotePinLockOn();
    for (int left = m_comm.ReadPinAttempts(); left != 0; left = m_comm.ReadPinAttempts()) {
        CSecretText pin;
        if (!m_dialogs.AskPin(left, pin.Text())) return false;
        if (m_comm.VerifyPin(pin.Text())) return true;
    }
    return PukPhase();
}

PinFlowEnd CPinFlows::EndOfMenuFlow()
{
    // No PIN attempts left: the dashboard ends. A card that did not answer
    // the query has told nothing: the user hears that the card cannot be
    // used now (as at start-up), and the window stays.
    if (m_comm.ReadPinAttempts() != 0) return PinFlowEnd::Done;
    if (!m_comm.PinQueryFailed()) return PinFlowEnd::CloseDashboard;
    m_comm.ShowCardUnusable();
    return PinFlowEnd::Done;
}

PinFlowEnd CPinFlows::TogglePinLock()
{
    const bool on = m_comm.IsPinLockOn();
    CSecretText pin;
    bool asked = false;
    if (m_comm.ReadPinAttempts() != 0) asked = m_dialogs.AskPin(m_comm.PinAttempts(), pin.Text());
    if (asked) {
        if (m_comm.SetPinLock(pin.Text(), !on)) return PinFlowEnd::Done;
        pin.Wipe();
        if (m_comm.PinAttempts() != 0) return PinFlowEnd::Done;
        // The wrong PIN blocked it: unblock with the PUK.
        CSecretText newPin;
        if (PukPhase(&newPin.Text())) {
            // After an unlock the PIN is asked for again; switch it off when
            // that was the wish.
            if (on) m_comm.SetPinLock(newPin.Text(), false);
            return PinFlowEnd::Done;
        }
    }
    return EndOfMenuFlow();
}

PinFlowEnd CPinFlows::ChangePinFlow()
{
    for (int left = m_comm.ReadPinAttempts();; left = m_comm.ReadPinAttempts()) {
        if (left == 0) {
            PukPhase();
            break;
        }
        CSecretText current, newPin;
        if (!m_dialogs.AskChangePin(left, current.Text(), newPin.Text())) return PinFlowEnd::Done;
        if (m_comm.ChangePin(current.Text(), newPin.Text())) break;
    }
    return EndOfMenuFlow();
}

} // namespace carddash
