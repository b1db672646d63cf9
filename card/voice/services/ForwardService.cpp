// The call-forwarding services, their dialog's rules and the voice button's
// service code.
#include "card/voice/ForwardService.h"

#include "card/TextTable.h"
#include "card/voice/CallManager.h"
#include "card/voice/VoiceNames.h"

#include "platform/MessageBox.h"

namespace carddash::voice {

std::vector<TForwardService> InitialForwardServices()
{
    // The last entry has no activation code, only "*308", so it can only deactivate.
    return {
        {GetText(kTextForwardImmediate), "*301", "*302", "", true, true},
        {GetText(kTextForwardBusy), "*305", "*306", "", true, true},
        {GetText(kTextForwardNoAnswer), "*303", "*304", "", true, true},
        {GetText(kTextForwardDeactivateAll), "", "*308", "", false, true},
    };
}

std::string ForwardDialString(const TForwardService &service)
{
    // Examples: deactivating gives "*302"; activating with target "123" gives "*301123".
    if (!service.activate) return service.deactivationCode;
    return service.needsTarget ? service.activationCode + service.targetNumber : service.activationCode;
}

CCallForwardingModel::CCallForwardingModel(IMessagePrompt &prompt)
    : m_prompt(prompt), m_services(InitialForwardServices())
{
    // Selecting the first service sets the radio, the target state and the service number before
    // the first use.
    SelectService(0);
}

void CCallForwardingModel::SelectService(int index)
{
    // An index out of range keeps the current selection.
    if (index < 0 || index >= static_cast<int>(m_services.size())) return;
    m_selection = index;
    const TForwardService &service = m_services[static_cast<size_t>(index)];
    if (service.needsTarget) {
        m_radiosEnabled = true;
        // The current radio choice is kept and the service number and target state are worked out
        // again for the new service.
        Apply();
    } else {
        // "Deactivate All": nothing to activate, no target.
        m_radio = kDeactive;
        m_radiosEnabled = false;
        m_targetEnabled = false;
        m_target.clear();
        m_serviceNumber = service.deactivationCode;
    }
}

void CCallForwardingModel::SetRadio(int radio)
{
    // Ignored while the radios are disabled or for any value other than kActive or kDeactive.
    if (!m_radiosEnabled || (radio != kActive && radio != kDeactive)) return;
    m_radio = radio;
    Apply();
}

void CCallForwardingModel::SetTarget(const std::string &target)
{
    // While the target field is disabled the text is dropped, so m_target stays empty.
    if (m_targetEnabled) m_target = target;
}

void CCallForwardingModel::Apply()
{
    const TForwardService &service = m_services[static_cast<size_t>(m_selection)];
    m_serviceNumber = m_radio == kActive ? service.activationCode : service.deactivationCode;
    // A target is only used when activating a service that needs one.
    m_targetEnabled = m_radio == kActive && service.needsTarget;
    if (!m_targetEnabled) m_target.clear();
}

bool CCallForwardingModel::Confirm()
{
    TForwardService &service = m_services[static_cast<size_t>(m_selection)];
    const bool active = m_radio == kActive;
    // The empty service number is checked before the target, so only one message is shown.
    if (m_serviceNumber.empty()) {
        m_prompt.ShowMessageText(GetText(kTextServiceNumberEmpty), platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    if (active && service.needsTarget && m_target.empty()) {
        m_prompt.ShowMessageText(GetText(kTextTargetNumberEmpty), platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    service.activate = active;
    if (active)
        service.activationCode = m_serviceNumber;
    else
        service.deactivationCode = m_serviceNumber;
    // The target is stored only when activating a service that needs one; otherwise it is emptied.
    service.targetNumber = active && service.needsTarget ? m_target : std::string();
    // m_confirmed is never cleared, so later selection changes still make Chosen return a value.
    m_confirmed = true;
    return true;
}

std::optional<TForwardService> CCallForwardingModel::Chosen() const
{
    if (!m_confirmed) return std::nullopt;
    // Returns a copy of whichever service is selected at the time of this call.
    return m_services[static_cast<size_t>(m_selection)];
}

bool DialServiceNumber(CCallManager &manager, bool panelExists)
{
    // Dials only when the panel exists and no call is in progress, with an empty name.
    if (!panelExists || manager.State() != kCallIdle) return false;
    return manager.Dial(kVoiceServiceCode, {});
}

} // namespace carddash::voice
