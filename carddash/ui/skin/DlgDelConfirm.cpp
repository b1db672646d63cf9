// The deletion confirmation.
#include "carddash/ui/DlgDelConfirm.h"

#include "card/TextTable.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/MyButton.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/SkinNames.h"

#include <QCheckBox>
#include <QLabel>
#include <QStyle>

namespace carddash::ui {

// The layout is a 171x71 template in dialog units; the window is fixed at the size that template
// gives.
CDlgDelConfirm::CDlgDelConfirm(QWidget *parent) : CDialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    SetDialogFont(DialogFont());
    SetTemplateSize(171, 71);
    setFixedSize(size());
    auto *icon = AddControl<QLabel>(kIdcDelConfirmIcon, DluRect{7, 7, 21, 20});
    // The icon takes the style's message-box icon size in place of its template rectangle.
    int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->resize(side, side);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(side, side));
    auto *label = AddControl<QLabel>(kIdcDelConfirmLabel, DluRect{39, 15, 125, 25});
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    AddControl<QCheckBox>(kIdcDelConfirmCheck, DluRect{7, 38, 157, 10});
    AddControl<CMyButton>(IDC_OK, DluRect{44, 51, 40, 14});
    AddControl<CMyButton>(IDC_CANCEL, DluRect{87, 51, 40, 14});
}

void CDlgDelConfirm::OnInitDialog()
{
    SetDlgItemText(kIdcDelConfirmLabel, carddash::GetText(kTextDeleteQuestion));
    SetDlgItemText(kIdcDelConfirmCheck, carddash::GetText(kTextDontAskAgain));
    SetDlgItemText(IDC_OK, carddash::GetText(kTextOK));
    SetDlgItemText(IDC_CANCEL, carddash::GetText(kTextCancel));
    SetWindowText(carddash::GetText(kTextDeleteCaption));
    // The text starts two pixels right of the icon; top, bottom and right stay.
    QWidget *icon = GetDlgItem(kIdcDelConfirmIcon);
    QWidget *label = GetDlgItem(kIdcDelConfirmLabel);
    QRect place = label->geometry();
    // right() is inclusive, so +1 is the first column past the icon and +2 the gap: an icon at x
    // 10, 32 wide, has right 41, so the label starts at 44.
    place.setLeft(icon->geometry().right() + 1 + 2);
    label->setGeometry(place);
    // The font is applied after every text is set.
    ApplyDialogFont(this);
    if (QWidget *ok = GetDlgItem(IDC_OK)) ok->setFocus();
}

bool CDlgDelConfirm::DontAskAgain() const
{
    auto *check = Item<QCheckBox>(kIdcDelConfirmCheck);
    return check && check->isChecked();
}

bool CDelConfirmDialog::Ask(bool &dontAskAgain)
{
    CDlgDelConfirm dialog(ApplicationMainWindow());
    bool ok = dialog.DoModal() == IDC_OK;
    // Cancelling reports false for "don't ask again", even when the box is ticked.
    dontAskAgain = ok && dialog.DontAskAgain();
    return ok;
}

bool CSkinDeleteConfirmation::ConfirmDelete()
{
    return carddash::CDeleteConfirmation(m_dialog).ConfirmDelete();
}

bool ConfirmDelete()
{
    return CSkinDeleteConfirmation().ConfirmDelete();
}

} // namespace carddash::ui
