// Supplementary services dialled as calls: the call-forwarding services
// with the model of their dialog (which the dialog only shows and feeds),
// and the voice button's service code.
#pragma once

#include "card/UserPrompts.h"

#include <optional>
#include <string>
#include <vector>

namespace carddash::voice {

class CCallManager;

struct TForwardService {
    std::string name;
    std::string activationCode;
    std::string deactivationCode;
    std::string targetNumber;
    bool needsTarget = false;
    bool activate = true; // the user's last choice
};

// The four services, in the order of the dialog's combo.
std::vector<TForwardService> InitialForwardServices();

// What the service and the user's choice dial: the activation code followed
// by the target when activating a service that needs one, the activation
// code alone when activating one that does not, the deactivation code when
// deactivating.
std::string ForwardDialString(const TForwardService &service);

// The call-forwarding dialog as plain state: the chosen service, the radio
// group (0 Active, 1 Deactive), the two number boxes and which controls are
// enabled. The table is built anew for every dialog.
class CCallForwardingModel {
public:
    static constexpr int kActive = 0;
    static constexpr int kDeactive = 1;

    explicit CCallForwardingModel(IMessagePrompt &prompt);

    const std::vector<TForwardService> &Services() const { return m_services; }
    int Selection() const { return m_selection; }
    int Radio() const { return m_radio; }
    const std::string &ServiceNumber() const { return m_serviceNumber; }
    const std::string &Target() const { return m_target; }
    bool TargetEnabled() const { return m_targetEnabled; }
    bool RadiosEnabled() const { return m_radiosEnabled; }

    // The user's edits.
    void SelectService(int index);
    void SetRadio(int radio);
    void SetServiceNumber(const std::string &number) { m_serviceNumber = number; }
    void SetTarget(const std::string &target);

    // OK: checks the boxes (a message box and false when one is missing);
    // otherwise stores the edited code and target into the chosen service.
    bool Confirm();
    // The service chosen by OK; none before.
    std::optional<TForwardService> Chosen() const;

private:
    void Apply();
    IMessagePrompt &m_prompt;
    std::vector<TForwardService> m_services;
    int m_selection = 0;
    int m_radio = kActive;
    std::string m_serviceNumber, m_target;
    bool m_targetEnabled = true, m_radiosEnabled = true;
    bool m_confirmed = false;
};

// The voice button of the dial pad: while the panel's window exists and no
// call is in progress, dials the service code "*228" (the dial rules apply).
// Whether a call was started.
bool DialServiceNumber(CCallManager &manager, bool panelExists);

} // namespace carddash::voice
