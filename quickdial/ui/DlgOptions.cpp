// The address settings dialog.
#include "quickdial/DlgOptions.h"

#include "card/TextTable.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/MyButton.h"
#include "quickdial/QuickDialNames.h"

#include <QLabel>
#include <QLineEdit>

namespace quickdial {

using carddash::ui::CMyButton;
using carddash::ui::DluRect;

// The dialog font is set before the template size and the control rectangles below, since all of
// them are given in dialog units.
CDlgOptions::CDlgOptions(QWidget *parent, std::string address)
    : CDialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_address(std::move(address))
{
    SetDialogFont(carddash::ui::DialogFont());
    SetTemplateSize(207, 62);
    // Fixing the size to what the template produced stops the user from resizing the dialog.
    setFixedSize(size());
    // The label is created without text; OnInitDialog fills in its text and the button captions.
    auto *label = AddControl<QLabel>(kIdcAddressLabel, DluRect{7, 7, 193, 10});
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    AddControl<QLineEdit>(kIdcAddressEdit, DluRect{7, 20, 193, 14});
    AddControl<CMyButton>(carddash::ui::IDC_OK, DluRect{99, 41, 48, 14});
    AddControl<CMyButton>(carddash::ui::IDC_CANCEL, DluRect{152, 41, 48, 14});
}

void CDlgOptions::OnInitDialog()
{
    SetWindowText(carddash::GetText(kTextAddressSettings));
    SetDlgItemText(kIdcAddressLabel, carddash::GetText(kTextAddressLabel));
    SetDlgItemText(carddash::ui::IDC_OK, carddash::GetText(kTextOk));
    SetDlgItemText(carddash::ui::IDC_CANCEL, carddash::GetText(kTextCancel));
    // The edit starts with the address that was passed to the constructor.
    SetDlgItemText(kIdcAddressEdit, m_address);
    carddash::ui::ApplyDialogFont(this);
    if (QWidget *edit = GetDlgItem(kIdcAddressEdit)) edit->setFocus();
}

void CDlgOptions::OnOK()
{
    // The address is read back only on OK, and an empty edit gives an empty address.
    m_address = GetDlgItemText(kIdcAddressEdit);
    EndDialog(carddash::ui::IDC_OK);
}

bool COptionsDialog::EditAddress(std::string &address)
{
    CDlgOptions dialog(m_owner, address);
    // If the dialog ends any other way, false is returned and the caller's address is left as it
    // was.
    if (dialog.DoModal() != carddash::ui::IDC_OK) return false;
    address = dialog.Address();
    return true;
}

} // namespace quickdial
