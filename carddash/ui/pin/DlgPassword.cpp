// The lock-code entry dialog.
#include "carddash/ui/DlgPassword.h"

#include "card/PinNames.h"
#include "card/SecretText.h"
#include "card/TextTable.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/MyButton.h"
#include "carddash/ui/PinEdits.h"

#include <QLineEdit>

namespace carddash::ui {

// The caption is only stored here; OnInitDialog turns it into the window title.
CDlgPassword::CDlgPassword(QWidget *parent, const std::string &caption)
    : CDialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_caption(caption)
{
    SetDialogFont(DialogFont());
    SetTemplateSize(156, 56);
    setFixedSize(size());
    // A length of 0 leaves the edit unlimited, because AddSecretEdit sets a maximum only when it
    // is positive.
    AddSecretEdit(*this, kIdcPinEdit, DluRect{12, 10, 132, 14}, 0);
    AddControl<CMyButton>(IDC_OK, DluRect{24, 34, 50, 14});
    AddControl<CMyButton>(IDC_CANCEL, DluRect{82, 34, 50, 14});
}

CDlgPassword::~CDlgPassword()
{
    carddash::WipeText(m_password);
}

void CDlgPassword::OnInitDialog()
{
    SetWindowText(carddash::PasswordCaption(m_caption));
    SetDlgItemText(IDC_OK, carddash::GetText(carddash::kTextOk));
    SetDlgItemText(IDC_CANCEL, carddash::GetText(carddash::kTextCancelButton));
    ApplyDialogFont(this);
    if (QWidget *edit = GetDlgItem(carddash::kIdcPinEdit)) edit->setFocus();
}

void CDlgPassword::OnOK()
{
    // There is no check here, so an empty password is accepted; the old value is wiped before it
    // is replaced.
    carddash::WipeText(m_password);
    m_password = TakeSecret(*this, carddash::kIdcPinEdit);
    EndDialog(IDC_OK);
}

void CDlgPassword::OnCancel()
{
    // Cancel clears the edit explicitly, while the OK path relies on TakeSecret to clear it.
    ClearSecret(*this, carddash::kIdcPinEdit);
    EndDialog(IDC_CANCEL);
}

bool CPasswordDialog::AskPassword(const std::string &caption, std::string &password)
{
    CDlgPassword dialog(m_owner ? m_owner : ApplicationMainWindow(), caption);
    if (dialog.DoModal() != IDC_OK) return false;
    // After the swap, the dialog holds the caller's former string, which its destructor wipes.
    password.swap(dialog.Password());
    return true;
}

} // namespace carddash::ui
