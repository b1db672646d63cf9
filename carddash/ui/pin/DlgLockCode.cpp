// The lock-code dialog.
#include "carddash/ui/DlgLockCode.h"

#include "card/PinNames.h"
#include "card/SecretText.h"
#include "card/TextTable.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/MyButton.h"
#include "carddash/ui/PinEdits.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>

namespace carddash::ui {

using namespace carddash;

// Builds the whole layout in dialog units; the message-box host is kept so that OnOK can report a
// rejected entry and leave the dialog open.
CDlgLockCode::CDlgLockCode(platform::IMessageBoxHost &boxes, QWidget *parent)
    : CDialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_boxes(boxes)
{
    SetDialogFont(DialogFont());
    SetTemplateSize(176, 122);
    // Fixes the window at the size it has after SetTemplateSize, so the user cannot resize it.
    setFixedSize(size());
    AddControl<QLabel>(kIdcNewCodeLabel, DluRect{10, 11, 64, 10});
    // Both code edits cap input at kLockCodeLength, and AddSecretEdit masks what is typed.
    AddSecretEdit(*this, kIdcPinEdit, DluRect{76, 9, 90, 14}, static_cast<int>(kLockCodeLength));
    AddControl<QLabel>(kIdcRepeatCodeLabel, DluRect{10, 29, 64, 10});
    AddSecretEdit(*this, kIdcCodeRepeatEdit, DluRect{76, 27, 90, 14}, static_cast<int>(kLockCodeLength));
    // Two groups of choices: what is locked, and when.
    auto *what = new QButtonGroup(this);
    // Each group is exclusive only within itself, so picking what to lock never unchecks the
    // choice of when it takes effect.
    what->addButton(AddControl<QRadioButton>(kIdcLockEverything, DluRect{10, 48, 156, 10}));
    // This button overlaps the right part of the "everything" row, but OnInitDialog hides it.
    what->addButton(AddControl<QRadioButton>(kIdcLockVoice, DluRect{90, 48, 76, 10}));
    auto *when = new QButtonGroup(this);
    when->addButton(AddControl<QRadioButton>(kIdcTakeEffectNow, DluRect{10, 64, 156, 10}));
    when->addButton(AddControl<QRadioButton>(kIdcTakeEffectNextStart, DluRect{10, 78, 156, 10}));
    AddControl<CMyButton>(IDC_OK, DluRect{29, 100, 50, 14});
    AddControl<CMyButton>(IDC_CANCEL, DluRect{97, 100, 50, 14});
}

CDlgLockCode::~CDlgLockCode()
{
    // Wipes whatever code the entry still holds, including the string AskNewLockCode swaps in.
    WipeText(m_entry.code);
}

void CDlgLockCode::OnInitDialog()
{
    SetWindowText(GetText(kTextLockCodeCaption));
    SetDlgItemText(kIdcNewCodeLabel, GetText(kTextNewCode));
    SetDlgItemText(kIdcRepeatCodeLabel, GetText(kTextRepeatCode));
    SetDlgItemText(kIdcLockEverything, GetText(kTextLockEverything));
    SetDlgItemText(kIdcLockVoice, GetText(kTextLockVoice));
    SetDlgItemText(kIdcTakeEffectNow, GetText(kTextTakeEffectNow));
    SetDlgItemText(kIdcTakeEffectNextStart, GetText(kTextTakeEffectNextStart));
    SetDlgItemText(IDC_OK, GetText(kTextOk));
    SetDlgItemText(IDC_CANCEL, GetText(kTextCancelButton));
    // With the voice choice hidden and "everything" checked in the same group, lockVoice read in
    // OnOK comes out false.
    ShowItem(kIdcLockVoice, false);
    Item<QRadioButton>(kIdcLockEverything)->setChecked(true);
    Item<QRadioButton>(kIdcTakeEffectNow)->setChecked(true);
    ApplyDialogFont(this);
    if (QWidget *edit = GetDlgItem(kIdcPinEdit)) edit->setFocus();
}

void CDlgLockCode::OnOK()
{
    // Peeking copies the texts without clearing the edits, so a rejected entry leaves both fields
    // as typed.
    CSecretText code(PeekSecret(*this, kIdcPinEdit)), repetition(PeekSecret(*this, kIdcCodeRepeatEdit));
    // A true result means a problem was shown, and returning keeps the dialog open for another
    // try.
    if (ShowEntryProblem(m_boxes, CheckLockCodeEntry(code.Text(), repetition.Text()))) return;
    WipeText(m_entry.code);
    // TakeSecret reads the edit and then clears it.
    m_entry.code = TakeSecret(*this, kIdcPinEdit);
    ClearSecret(*this, kIdcCodeRepeatEdit);
    m_entry.lockVoice = Item<QRadioButton>(kIdcLockVoice)->isChecked();
    m_entry.takeEffectNow = Item<QRadioButton>(kIdcTakeEffectNow)->isChecked();
    EndDialog(IDC_OK);
}

bool CLockCodeDialog::AskNewLockCode(carddash::LockCodeEntry &entry)
{
    // Falls back to the current message-box host and the main window when none were given.
    CDlgLockCode dialog(m_boxes ? *m_boxes : platform::CurrentMessageBoxHost(),
                        m_owner ? m_owner : ApplicationMainWindow());
    if (dialog.DoModal() != IDC_OK) return false;
    // The swap hands the code over without another copy; the dialog receives the caller's old
    // string, and its destructor wipes it.
    entry.code.swap(dialog.Entry().code);
    entry.lockVoice = dialog.Entry().lockVoice;
    entry.takeEffectNow = dialog.Entry().takeEffectNow;
    return true;
}

} // namespace carddash::ui
