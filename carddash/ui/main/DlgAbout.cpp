/*
 * Builds the about dialog: a fixed-size window with the program icon, a bold title, a plain-text
 * block and an OK button. The constructor lays out the controls in dialog units. OnInitDialog then
 * fills the caption, which is the about entry's text with its menu decorations removed, along with
 * the title, the version text from AboutText and the button label.
 */
#include "carddash/ui/DlgAbout.h"

#include "card/CoreNames.h"
#include "card/TextTable.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/MainNames.h"
#include "carddash/ui/MyButton.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/SkinNames.h"
#include "carddash/ui/SkinStore.h"

#include <QLabel>

namespace carddash::ui {
namespace {

// The about entry's text without its mnemonic and ellipsis: "About CardDash".
std::string AboutCaption()
{
    std::string text = carddash::GetText(101);
    // Every occurrence of each decoration is removed. "(&A)" is handled before "&", because the
    // other order would leave "(A)" behind.
    for (const char *decoration : {"(&A)", "...", "&"})
        for (size_t at = text.find(decoration); at != std::string::npos; at = text.find(decoration))
            text.erase(at, std::char_traits<char>::length(decoration));
    return text;
}

} // namespace

// Joins the lines with newlines. An empty firmware string leaves out the firmware line; otherwise
// that line is the converted firmware label followed by the version.
std::string AboutText(const std::string &firmware)
{
    std::string text = "CardDash " + std::string(kProgramVersion);
    if (!firmware.empty()) text += "\n" + FromAnsi(carddash::GetText(kTextFirmware)).toStdString() + " " + firmware;
    text += "\n\xC2\xA9 2026 Velmarit";
    return text;
}

CDlgAbout::CDlgAbout(QWidget *parent, std::string firmware)
    : CDialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_firmware(std::move(firmware))
{
    SetDialogFont(DialogFont());
    SetTemplateSize(200, 70);
    setFixedSize(size());
    auto *icon = AddControl<QLabel>(kIdcAboutIcon, DluRect{9, 9, 24, 24});
    // The icon is scaled to the label's pixel size.
    icon->setPixmap(ScaledPicture(ProgramBitmap(kIconApplication), icon->size()));
    auto *title = AddControl<QLabel>(kIdcAboutTitle, DluRect{42, 9, 150, 12});
    QFont bold = DialogFont();
    bold.setBold(true);
    title->setFont(bold);
    auto *text = AddControl<QLabel>(kIdcAboutText, DluRect{42, 23, 150, 28});
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text keeps the label from reading the version string as rich text.
    text->setTextFormat(Qt::PlainText);
    AddControl<CMyButton>(IDC_OK, DluRect{143, 51, 50, 14});
}

void CDlgAbout::OnInitDialog()
{
    SetWindowText(AboutCaption());
    SetDlgItemText(kIdcAboutTitle, carddash::GetText(kTextAppTitle));
    // Plain UTF-8, not a text of the table.
    if (auto *text = Item<QLabel>(kIdcAboutText)) text->setText(QString::fromStdString(AboutText(m_firmware)));
    SetDlgItemText(IDC_OK, carddash::GetText(kTextOK));
    // Focus goes to OK, so Enter closes the dialog.
    if (QWidget *ok = GetDlgItem(IDC_OK)) ok->setFocus();
}

} // namespace carddash::ui
