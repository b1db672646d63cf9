// The PIN, PUK and change-PIN dialogs.
#include "carddash/ui/PinDialogs.h"

#include "card/PinNames.h"
#include "card/SecretText.h"
#include "card/TextTable.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/PinEdits.h"

#include <QLabel>
#include <QPushButton>

namespace carddash::ui {
namespace {

using namespace carddash;

constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;

// The common frame: the font, the size, OK and Cancel at the bottom.
void Frame(CDialogBase &dialog, int cx, int cy)
{
    dialog.SetDialogFont(DialogFont());
    dialog.SetTemplateSize(cx, cy);
    dialog.setFixedSize(dialog.size());
    // Centres two 50-wide buttons with an 8-unit gap between them; for cx 180 the result is (180 -
    // 108) / 2 = 36, so Cancel sits at 94 and ends at 144.
    const int left = (cx - 2 * 50 - 8) / 2;
    // For cy 70 the buttons start at 49 and end at 63, leaving 7 units below them.
    dialog.AddControl<QPushButton>(IDC_OK, DluRect{left, cy - 21, 50, 14});
    dialog.AddControl<QPushButton>(IDC_CANCEL, DluRect{left + 58, cy - 21, 50, 14});
}

void ButtonTexts(CDialogBase &dialog)
{
    dialog.SetDlgItemText(IDC_OK, GetText(kTextOk));
    dialog.SetDlgItemText(IDC_CANCEL, GetText(kTextCancelButton));
    // Making OK the default lets Enter submit the dialog.
    if (auto *ok = dialog.Item<QPushButton>(IDC_OK)) ok->setDefault(true);
}

QLabel *Label(CDialogBase &dialog, int id, const DluRect &rect)
{
    auto *label = dialog.AddControl<QLabel>(id, rect);
    // Callers may change this alignment afterwards, as the attempt-count labels do.
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

void Focus(CDialogBase &dialog, int id)
{
    // Does nothing when no control has that id.
    if (QWidget *edit = dialog.GetDlgItem(id)) edit->setFocus();
}

} // namespace

// ---- CDlgInputPin

CDlgInputPin::CDlgInputPin(int attempts, platform::IMessageBoxHost &boxes, QWidget *parent)
    : CDialogBase(parent, kDialogFlags), m_attempts(attempts), m_boxes(boxes)
{
    Frame(*this, 180, 70);
    Label(*this, kIdcPinLabel, DluRect{10, 8, 160, 12});
    // The PIN edit accepts at most kMaxPinLength characters.
    AddSecretEdit(*this, kIdcPinEdit, DluRect{10, 24, 160, 14}, kMaxPinLength);
}

CDlgInputPin::~CDlgInputPin()
{
    WipeText(m_pin);
}

void CDlgInputPin::OnInitDialog()
{
    SetWindowText(GetText(kTextPinCaption));
    // The remaining attempt count is placed into the label text.
    SetDlgItemText(kIdcPinLabel, FormatCountText(kTextEnterPinCount, m_attempts));
    ButtonTexts(*this);
    ApplyDialogFont(this);
    Focus(*this, kIdcPinEdit);
}

void CDlgInputPin::OnOK()
{
    CSecretText pin(PeekSecret(*this, kIdcPinEdit));
    // Only this dialog puts focus back into the edit after a rejected entry.
    if (ShowEntryProblem(m_boxes, CheckPinEntry(pin.Text()))) {
        Focus(*this, kIdcPinEdit);
        return;
    }
    WipeText(m_pin);
    m_pin = TakeSecret(*this, kIdcPinEdit);
    EndDialog(IDC_OK);
}

// ---- CDlgInputPuk

CDlgInputPuk::CDlgInputPuk(int attempts, platform::IMessageBoxHost &boxes, QWidget *parent)
    : CDialogBase(parent, kDialogFlags), m_attempts(attempts), m_boxes(boxes)
{
    Frame(*this, 196, 106);
    Label(*this, kIdcPukLabel, DluRect{10, 10, 76, 12});
    // The PUK edit has no length cap, unlike the two PIN edits.
    AddSecretEdit(*this, kIdcPukEdit, DluRect{88, 9, 98, 14}, 0);
    // The right-aligned attempt count sits just below the PUK edit.
    auto *count = Label(*this, kIdcPukCount, DluRect{88, 25, 98, 10});
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label(*this, kIdcPukNewLabel, DluRect{10, 41, 76, 12});
    // The new PIN uses kIdcPinEdit, which is why OnOK takes the new PIN from that id.
    AddSecretEdit(*this, kIdcPinEdit, DluRect{88, 40, 98, 14}, kMaxPinLength);
    Label(*this, kIdcPukConfirmLabel, DluRect{10, 61, 76, 12});
    AddSecretEdit(*this, kIdcPukConfirmEdit, DluRect{88, 60, 98, 14}, kMaxPinLength);
    // Sets Tab to move top to bottom: PUK, then new PIN, then confirmation.
    setTabOrder(GetDlgItem(kIdcPukEdit), GetDlgItem(kIdcPinEdit));
    setTabOrder(GetDlgItem(kIdcPinEdit), GetDlgItem(kIdcPukConfirmEdit));
}

CDlgInputPuk::~CDlgInputPuk()
{
    WipeText(m_puk);
    WipeText(m_newPin);
}

void CDlgInputPuk::OnInitDialog()
{
    SetWindowText(GetText(kTextUnblockCaption));
    SetDlgItemText(kIdcPukNewLabel, GetText(kTextNewPin));
    SetDlgItemText(kIdcPukConfirmLabel, GetText(kTextConfirmPin));
    SetDlgItemText(kIdcPukLabel, GetText(kTextEnterPuk));
    SetDlgItemText(kIdcPukCount, FormatCountText(kTextAttemptsLeft, m_attempts));
    ButtonTexts(*this);
    ApplyDialogFont(this);
    // Focus starts on the PUK edit, the first field in the tab order.
    Focus(*this, kIdcPukEdit);
}

void CDlgInputPuk::OnOK()
{
    // All three texts are peeked without clearing, so a rejected entry keeps everything the user
    // typed.
    CSecretText newPin(PeekSecret(*this, kIdcPinEdit)), confirmation(PeekSecret(*this, kIdcPukConfirmEdit)),
        puk(PeekSecret(*this, kIdcPukEdit));
    if (ShowEntryProblem(m_boxes, CheckPukEntry(newPin.Text(), confirmation.Text(), puk.Text()))) return;
    // Both stored secrets are wiped before they are overwritten.
    WipeText(m_puk);
    WipeText(m_newPin);
    m_puk = TakeSecret(*this, kIdcPukEdit);
    m_newPin = TakeSecret(*this, kIdcPinEdit);
    // The confirmation is no longer needed once the check has passed, so it is only cleared.
    ClearSecret(*this, kIdcPukConfirmEdit);
    EndDialog(IDC_OK);
}

// ---- CDlgChangePin

CDlgChangePin::CDlgChangePin(int attempts, platform::IMessageBoxHost &boxes, QWidget *parent)
    : CDialogBase(parent, kDialogFlags), m_attempts(attempts), m_boxes(boxes)
{
    Frame(*this, 196, 106);
    Label(*this, kIdcChangeCurrentLabel, DluRect{10, 10, 76, 12});
    // The current PIN lives in kIdcPinEdit, and focus starts there.
    AddSecretEdit(*this, kIdcPinEdit, DluRect{88, 9, 98, 14}, kMaxPinLength);
    auto *count = Label(*this, kIdcChangeCount, DluRect{88, 25, 98, 10});
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label(*this, kIdcChangeNewLabel, DluRect{10, 41, 76, 12});
    AddSecretEdit(*this, kIdcChangeNewEdit, DluRect{88, 40, 98, 14}, kMaxPinLength);
    Label(*this, kIdcChangeConfirmLabel, DluRect{10, 61, 76, 12});
    AddSecretEdit(*this, kIdcChangeConfirmEdit, DluRect{88, 60, 98, 14}, kMaxPinLength);
}

CDlgChangePin::~CDlgChangePin()
{
    WipeText(m_current);
    WipeText(m_newPin);
}

void CDlgChangePin::OnInitDialog()
{
    SetWindowText(GetText(kTextChangePinCaption));
    SetDlgItemText(kIdcChangeCurrentLabel, GetText(kTextCurrentPin));
    SetDlgItemText(kIdcChangeNewLabel, GetText(kTextNewPin));
    SetDlgItemText(kIdcChangeConfirmLabel, GetText(kTextConfirmPin));
    SetDlgItemText(kIdcChangeCount, FormatCountText(kTextAttemptsLeft, m_attempts));
    ButtonTexts(*this);
    ApplyDialogFont(this);
    Focus(*this, kIdcPinEdit);
}

void CDlgChangePin::OnOK()
{
    // Only the new PIN and its confirmation are checked; the current PIN is passed on as typed.
    CSecretText newPin(PeekSecret(*this, kIdcChangeNewEdit)), confirmation(PeekSecret(*this, kIdcChangeConfirmEdit));
    if (ShowEntryProblem(m_boxes, CheckChangePinEntry(newPin.Text(), confirmation.Text()))) return;
    WipeText(m_current);
    WipeText(m_newPin);
    m_current = TakeSecret(*this, kIdcPinEdit);
    m_newPin = TakeSecret(*this, kIdcChangeNewEdit);
    // The confirmation edit is cleared, since only the current and new PINs are kept.
    ClearSecret(*this, kIdcChangeConfirmEdit);
    EndDialog(IDC_OK);
}

// ---- CPinDialogs

QWidget *CPinDialogs::Owner() const
{
    // The owner falls back to the application's main window when none was given.
    return m_owner ? m_owner : ApplicationMainWindow();
}

platform::IMessageBoxHost &CPinDialogs::Boxes() const
{
    // Without a host of its own, the current platform message-box host is used.
    return m_boxes ? *m_boxes : platform::CurrentMessageBoxHost();
}

bool CPinDialogs::AskPin(int attempts, std::string &pin)
{
    CDlgInputPin dialog(attempts, Boxes(), Owner());
    if (dialog.DoModal() != IDC_OK) return false;
    // The caller receives the PIN by swap; its old string goes to the dialog and is wiped there.
    pin.swap(dialog.Pin());
    return true;
}

bool CPinDialogs::AskPuk(int attempts, std::string &puk, std::string &newPin)
{
    CDlgInputPuk dialog(attempts, Boxes(), Owner());
    if (dialog.DoModal() != IDC_OK) return false;
    // Both strings are handed over by swap, so the dialog's destructor wipes the caller's previous
    // contents.
    puk.swap(dialog.Puk());
    newPin.swap(dialog.NewPin());
    return true;
}

bool CPinDialogs::AskChangePin(int attempts, std::string &current, std::string &newPin)
{
    CDlgChangePin dialog(attempts, Boxes(), Owner());
    if (dialog.DoModal() != IDC_OK) return false;
    current.swap(dialog.CurrentPin());
    newPin.swap(dialog.NewPin());
    return true;
}

} // namespace carddash::ui
