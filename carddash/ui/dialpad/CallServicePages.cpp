// The call forwarding and call waiting pages and the forwarding sheet.
#include "carddash/ui/CallServicePages.h"

#include "card/TextTable.h"
#include "carddash/ui/DialPadNames.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/PhoneNumEdit.h"
#include "carddash/ui/QtText.h"
#include "card/voice/VoiceNames.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

namespace carddash::ui {
namespace {

// Places the two radios in one exclusive group at the given top, with group ids 0 and 1. Activate
// starts checked, and the group is parented to the page.
void AddRadios(CDialogBase &page, int activeId, int inactiveId, int top)
{
    auto *active = page.AddControl<QRadioButton>(activeId, DluRect{7, top, 66, 10});
    auto *inactive = page.AddControl<QRadioButton>(inactiveId, DluRect{80, top, 66, 10});
    active->setText(FromAnsi(GetText(voice::kTextActivate)));
    inactive->setText(FromAnsi(GetText(voice::kTextDeactivate)));
    auto *group = new QButtonGroup(&page);
    group->addButton(active, 0);
    group->addButton(inactive, 1);
    active->setChecked(true);
}

} // namespace

// ---- CServiceSheet

CServiceSheet::CServiceSheet(QWidget *parent) : CMySheet(nullptr, parent) {}

// Runs after the base class so that the buttons exist. For example, with Cancel at x=200 and Apply
// at x=280, OK and Cancel each move 80 pixels right, and then Apply and Restore are hidden.
void CServiceSheet::OnInitDialog()
{
    CMySheet::OnInitDialog();
    // OK and Cancel move to the right edge that Apply leaves.
    QWidget *apply = GetDlgItem(kIdcApply), *cancel = GetDlgItem(IDC_CANCEL), *ok = GetDlgItem(IDC_OK);
    const int shift = apply->x() - cancel->x();
    ok->move(ok->x() + shift, ok->y());
    cancel->move(cancel->x() + shift, cancel->y());
    ShowItem(kIdcApply, false);
    ShowItem(kIdcRestore, false);
}

// ---- CPageCallForwardingOption

CPageCallForwardingOption::CPageCallForwardingOption(IMessagePrompt &prompt)
    : CMyPage(GetText(kTextForwarding)), m_model(prompt)
{
    SetTemplateSize(154, 140); // the tabs' bar takes the top of it
    AddControl<QLabel>(kIdcServiceLabel, DluRect{7, 7, 140, 10})->setText(FromAnsi(GetText(voice::kTextSelectService)));
    auto *services = AddControl<QComboBox>(kIdcServiceCombo, DluRect{7, 19, 140, 14});
    for (const voice::TForwardService &service : m_model.Services())
        services->addItem(FromAnsi(service.name));
    AddControl<QLabel>(kIdcServiceNumberLabel, DluRect{7, 40, 140, 10})
        ->setText(FromAnsi(GetText(voice::kTextServiceNumber)));
    auto *code = AddControl<CPhoneNumEdit>(kIdcServiceNumber, DluRect{7, 52, 140, 13});
    AddControl<QLabel>(kIdcTargetLabel, DluRect{7, 72, 140, 10})->setText(FromAnsi(GetText(voice::kTextTargetNumber)));
    auto *target = AddControl<CPhoneNumEdit>(kIdcTargetNumber, DluRect{7, 84, 140, 13});
    // Both numbers are limited to 32 characters.
    code->setMaxLength(32);
    target->setMaxLength(32);
    AddRadios(*this, kIdcActivate, kIdcDeactivate, 106);

    // activated comes only from user choices; Reload then shows the model's state for the new
    // service.
    QObject::connect(services, &QComboBox::activated, this, [this](int index) {
        m_model.SelectService(index);
        Reload();
    });
    for (int id : {kIdcActivate, kIdcDeactivate})
        QObject::connect(Item<QRadioButton>(id), &QRadioButton::toggled, this, [this, id](bool on) {
            // Two cases are ignored. Toggled fires for the radio being unchecked as well.
            // m_showing is set while Reload checks a radio, so Reload's own changes are not fed
            // back into SetRadio.
            if (!on || m_showing) return;
            m_model.SetRadio(id == kIdcActivate ? voice::CCallForwardingModel::kActive
                                                : voice::CCallForwardingModel::kDeactive);
            Reload();
        });
    // textEdited fires only for user edits, not for the SetDlgItemText calls in Reload, so the
    // model is never rewritten with its own values.
    QObject::connect(code, &QLineEdit::textEdited, this,
                     [this](const QString &text) { m_model.SetServiceNumber(ToAnsi(text)); });
    QObject::connect(target, &QLineEdit::textEdited, this,
                     [this](const QString &text) { m_model.SetTarget(ToAnsi(text)); });
    // Reload is called here and again in OnInitDialog, after the dialog font has been applied.
    Reload();
}

void CPageCallForwardingOption::OnInitDialog()
{
    ApplyDialogFont(this);
    Reload();
}

// m_showing stays set for the whole update, so the radio handlers ignore what it changes.
void CPageCallForwardingOption::Reload()
{
    m_showing = true;
    Item<QComboBox>(kIdcServiceCombo)->setCurrentIndex(m_model.Selection());
    const bool active = m_model.Radio() == voice::CCallForwardingModel::kActive;
    Item<QRadioButton>(active ? kIdcActivate : kIdcDeactivate)->setChecked(true);
    EnableItem(kIdcActivate, m_model.RadiosEnabled());
    EnableItem(kIdcDeactivate, m_model.RadiosEnabled());
    SetDlgItemText(kIdcServiceNumber, m_model.ServiceNumber());
    SetDlgItemText(kIdcTargetNumber, m_model.Target());
    EnableItem(kIdcTargetNumber, m_model.TargetEnabled());
    m_showing = false;
}

bool CPageCallForwardingOption::OnKillActive()
{
    // Leaving the page pushes the edits' current texts to the model. Confirm's answer is then
    // returned to the sheet.
    m_model.SetServiceNumber(GetDlgItemText(kIdcServiceNumber));
    m_model.SetTarget(GetDlgItemText(kIdcTargetNumber));
    return m_model.Confirm();
}

// ---- CPageCallWaitingOption

CPageCallWaitingOption::CPageCallWaitingOption() : CMyPage(GetText(kTextCallWaiting))
{
    SetTemplateSize(154, 64);
    AddControl<CPhoneNumEdit>(kIdcWaitingNumber, DluRect{7, 7, 140, 13})->setMaxLength(32);
    AddRadios(*this, kIdcWaitingOn, kIdcWaitingOff, 28);
}

void CPageCallWaitingOption::OnInitDialog()
{
    ApplyDialogFont(this);
}

// ---- The forwarding sheet

std::optional<std::string> RunCallForwarding(QWidget *parent, IMessagePrompt &prompt)
{
    // The sheet and the page live on the stack, so the page outlives the sheet's DoModal.
    CServiceSheet sheet(parent);
    CPageCallForwardingOption page(prompt);
    sheet.AddPage(&page);
    sheet.SetTitle(GetText(voice::kTextServiceCall));
    // Cancel gives nullopt, and so does OK with no service chosen.
    if (sheet.DoModal() != IDC_OK) return std::nullopt;
    const std::optional<voice::TForwardService> chosen = page.Chosen();
    if (!chosen) return std::nullopt;
    return voice::ForwardDialString(*chosen);
}

} // namespace carddash::ui
