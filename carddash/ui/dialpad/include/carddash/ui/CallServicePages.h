// The network services that are dialled as calls, as pages of the property
// sheet: call forwarding (a service, activate or deactivate, its code and a
// target number, shown over the forwarding model of the voice library) and
// call waiting (a number box and two choices that send nothing).
#pragma once

#include "card/UserPrompts.h"
#include "carddash/ui/MySheet.h"
#include "carddash/ui/ServiceCall.h"
#include "card/voice/ForwardService.h"

#include <optional>
#include <string>

namespace carddash::ui {

// Template 396 (154 x 170 dialog units).
constexpr int kIddCallForwarding = 396;
constexpr int kIdcServiceLabel = 32782;
constexpr int kIdcServiceCombo = 1249;
constexpr int kIdcServiceNumberLabel = 1247;
constexpr int kIdcServiceNumber = 1251;
constexpr int kIdcTargetLabel = 1248;
constexpr int kIdcTargetNumber = 32781;
constexpr int kIdcActivate = 1243;
constexpr int kIdcDeactivate = 1244;
// Template 395.
constexpr int kIddCallWaiting = 395;
constexpr int kIdcWaitingNumber = 1123;
constexpr int kIdcWaitingOn = 1253;
constexpr int kIdcWaitingOff = 1254;

// The sheet of a service page: OK and Cancel, no settings to apply or restore.
class CServiceSheet : public CMySheet {
public:
    explicit CServiceSheet(QWidget *parent);

protected:
    void OnInitDialog() override;
};

class CPageCallForwardingOption : public CMyPage {
public:
    explicit CPageCallForwardingOption(IMessagePrompt &prompt);
    voice::CCallForwardingModel &Model() { return m_model; }
    // The service confirmed by OK; none before.
    std::optional<voice::TForwardService> Chosen() const { return m_model.Chosen(); }
    // Shows the model's state in the controls.
    void Reload() override;
    // OK: the boxes are checked (a message box keeps the sheet open).
    bool OnKillActive() override;

protected:
    void OnInitDialog() override;

private:
    voice::CCallForwardingModel m_model;
    bool m_showing = false;
};

class CPageCallWaitingOption : public CMyPage {
public:
    CPageCallWaitingOption();
    void Reload() override {}

protected:
    void OnInitDialog() override;
};

} // namespace carddash::ui
