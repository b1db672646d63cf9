// The phonebook workflows' small dialogs.
#include "carddash/ui/PhoneBookDialogs.h"

#include "card/TextTable.h"
#include "card/contacts/ContactNames.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/MyButton.h"
#include "carddash/ui/PhoneNumEdit.h"
#include "carddash/ui/PhonebookWindowModel.h"
#include "carddash/ui/QtText.h"
#include "platform/Locale.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QValidator>

namespace carddash::ui {
namespace {

// Counts the text's length after conversion to the ANSI code page; every byte limit in this file
// is measured in these bytes, not in QString characters.
int Bytes(const QString &text)
{
    return static_cast<int>(ToAnsi(text).size());
}

// Multi-line boxes keep CR LF line ends in the records.
std::string ToRecordText(const QString &text)
{
    QString lines = text;
    // Turns each LF from the edit into CR LF, so "a\nb" is stored as "a\r\nb"; each line break
    // adds one byte to the stored size beyond what the edit counted.
    lines.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return ToAnsi(lines);
}

QString FromRecordText(const std::string &text)
{
    QString lines = FromAnsi(text);
    // Drops every CR, so a stored "a\r\nb" shows as the two lines "a" and "b"; a lone CR is
    // dropped as well.
    lines.remove(QLatin1Char('\r'));
    return lines;
}

// The window system's own words for a box that holds too much.
std::string TooLongText(int limit)
{
    // Only Simplified Chinese gets the Chinese wording; every other UI language gets the English
    // sentence.
    const bool chinese = platform::UserDefaultUILanguage() == platform::kLangChineseSimplified;
    const QString text = chinese ? QString::fromUtf8("请输入不超过 %1 个字符。")
                                 : QStringLiteral("Please enter no more than %1 characters.");
    // The limit fills %1, and the text is converted to ANSI because ShowMessageText takes a
    // std::string.
    return ToAnsi(text.arg(limit));
}

} // namespace

// ---- Edits

class CByteLimitValidator : public QValidator {
public:
    // The validator is parented to the edit it reads, so it is destroyed with that edit and m_edit
    // never outlives it.
    explicit CByteLimitValidator(CByteLimitEdit *edit) : QValidator(edit), m_edit(edit) {}
    State validate(QString &input, int &) const override
    {
        // A change that grows the text past the limit is refused, as the
        // window system's limit refuses typed characters.
        const int bytes = Bytes(input);
        // A text is accepted if it fits the limit or is no longer than the text before the change.
        // With limit 10 and a 12-byte name set by the program, typing to 13 bytes is refused,
        // while deleting down to 11 bytes is accepted.
        if (bytes <= m_edit->m_limit || bytes <= m_edit->m_acceptedBytes) return Acceptable;
        return Invalid;
    }

private:
    CByteLimitEdit *m_edit;
};

CByteLimitEdit::CByteLimitEdit(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new CByteLimitValidator(this));
    // textChanged also fires for setText, so m_acceptedBytes is the baseline for the next
    // validation; when a rule is set, the limit is recomputed from the new text after every
    // change.
    QObject::connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        const std::string bytes = ToAnsi(text);
        m_acceptedBytes = static_cast<int>(bytes.size());
        if (m_rule) m_limit = m_rule(bytes);
    });
}

CByteLimitTextEdit::CByteLimitTextEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    // Tab moves focus to the next control instead of inserting a tab character, so the dialog can
    // be crossed with Tab.
    setTabChangesFocus(true);
    QObject::connect(this, &QPlainTextEdit::textChanged, this, [this] { OnChanged(); });
}

void CByteLimitTextEdit::OnChanged()
{
    // setPlainText below fires textChanged again; this flag keeps that nested call from
    // re-checking or overwriting m_accepted.
    if (m_restoring) return;
    const QString now = toPlainText();
    // Same rule as the line edit, but applied after the change by putting the old text back. With
    // limit 5 and "abcd" accepted, a paste reaching 9 bytes restores "abcd".
    if (Bytes(now) > m_limit && Bytes(now) > Bytes(m_accepted)) {
        m_restoring = true;
        setPlainText(m_accepted);
        // Puts the cursor at the end of the restored text.
        moveCursor(QTextCursor::End);
        m_restoring = false;
        return;
    }
    // m_accepted starts empty, so the first change is kept only if it fits the limit.
    m_accepted = now;
}

// ---- CPhoneBookDetail

namespace {

// Each row gives the label's control id, its text-table id, the box's control id, and the row's
// top and height in dialog units.
struct DetailRow {
    int label, labelText, box;
    int y, height;
};
// OnInitDialog hides every row from index 2 on for the short form and places the buttons from rows
// 0 and 1, so name and mobile must stay first.
constexpr DetailRow kDetailRows[] = {
    {kIdcDetailNameLabel, kTextPbName, kIdcDetailName, 8, 12},
    {kIdcDetailNameLabel + 1, kTextPbMobile, kIdcDetailMobile, 28, 12},
    {kIdcDetailNameLabel + 2, kTextPbHome, kIdcDetailHome, 48, 12},
    {kIdcDetailNameLabel + 3, kTextPbOffice, kIdcDetailOffice, 68, 12},
    {kIdcDetailNameLabel + 4, kTextPbEmail, kIdcDetailEmail, 88, 20},
    {kIdcDetailNameLabel + 5, kTextPbRemark, kIdcDetailRemark, 114, 22},
};
// kDetailButtonsY is where OK and Cancel sit in the full form; the 20 units from there to the
// bottom are kept when the dialog shortens.
constexpr int kDetailWidth = 188, kDetailHeight = 163, kDetailButtonsY = 143;

} // namespace

CPhoneBookDetail::CPhoneBookDetail(IMessagePrompt &prompt, QWidget *parent)
    : CDialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_prompt(prompt)
{
    SetDialogFont(DialogFont());
    SetTemplateSize(kDetailWidth, kDetailHeight);
    for (const DetailRow &row : kDetailRows) {
        // Labels sit 2 units below their row's top at x 8; boxes start at x 56 and are 124 units
        // wide.
        auto *label = AddControl<QLabel>(row.label, DluRect{8, row.y + 2, 46, 10});
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        const DluRect box{56, row.y, 124, row.height};
        // The box type follows its id: the name box's limit follows the name as it is typed, email
        // and remark are multi-line with byte limits, and the other numbers use CPhoneNumEdit.
        if (row.box == kIdcDetailName)
            AddControl<CByteLimitEdit>(row.box, box)->SetLimitRule(&NameLimitWhileTyping);
        else if (row.box == kIdcDetailEmail || row.box == kIdcDetailRemark)
            AddControl<CByteLimitTextEdit>(row.box, box);
        else
            AddControl<CPhoneNumEdit>(row.box, box);
    }
    AddControl<CMyButton>(IDC_OK, DluRect{38, kDetailButtonsY, 50, 14});
    AddControl<CMyButton>(IDC_CANCEL, DluRect{100, kDetailButtonsY, 50, 14});
}

void CPhoneBookDetail::OnInitDialog()
{
    // detail must already be filled with caption, fields, mode and full flag when the dialog
    // initialises.
    SetWindowText(detail.caption);
    for (const DetailRow &row : kDetailRows)
        SetDlgItemText(row.label, carddash::GetText(row.labelText));
    SetDlgItemText(IDC_OK, carddash::GetText(kTextPbOK));
    SetDlgItemText(IDC_CANCEL, carddash::GetText(kTextPbCancel));
    auto *name = Item<CByteLimitEdit>(kIdcDetailName);
    name->setText(FromAnsi(detail.name));
    name->SetByteLimit(NameLimitWhileTyping(detail.name));
    Item<QLineEdit>(kIdcDetailMobile)->setText(FromAnsi(detail.mobile));
    Item<QLineEdit>(kIdcDetailHome)->setText(FromAnsi(detail.home));
    Item<QLineEdit>(kIdcDetailOffice)->setText(FromAnsi(detail.office));
    // Email and remark are stored with CR LF, so FromRecordText turns them back into plain line
    // breaks.
    Item<QPlainTextEdit>(kIdcDetailEmail)->setPlainText(FromRecordText(detail.email));
    Item<QPlainTextEdit>(kIdcDetailRemark)->setPlainText(FromRecordText(detail.remark));
    // An R-UIM contact gets its own mobile length; setMaxLength counts characters, while the name,
    // email and remark limits count bytes.
    Item<QLineEdit>(kIdcDetailMobile)
        ->setMaxLength(detail.mode == kPhonebookKindRUIM ? kDetailRuimMobileMax : kDetailNumberMax);
    Item<QLineEdit>(kIdcDetailHome)->setMaxLength(kDetailNumberMax);
    Item<QLineEdit>(kIdcDetailOffice)->setMaxLength(kDetailNumberMax);
    Item<CByteLimitTextEdit>(kIdcDetailEmail)->SetByteLimit(kDetailEmailMax);
    Item<CByteLimitTextEdit>(kIdcDetailRemark)->SetByteLimit(kDetailRemarkMax);
    if (!detail.full) {
        // Name and mobile only: the buttons move up below the mobile box by
        // the distance between the name and mobile boxes, and the dialog
        // shortens by as much.
        for (size_t i = 2; i < std::size(kDetailRows); ++i) {
            ShowItem(kDetailRows[i].label, false);
            ShowItem(kDetailRows[i].box, false);
        }
        // Worked example: 28 + (28 − 8) = 48, so the buttons move to y 48 and the height becomes
        // 163 − (143 − 48) = 68.
        const int y = kDetailRows[1].y + (kDetailRows[1].y - kDetailRows[0].y);
        PlaceItem(GetDlgItem(IDC_OK), DluRect{38, y, 50, 14});
        PlaceItem(GetDlgItem(IDC_CANCEL), DluRect{100, y, 50, 14});
        SetTemplateSize(kDetailWidth, kDetailHeight - (kDetailButtonsY - y));
    }
    // Locks the size reached after the template was set, including the shortened height.
    setFixedSize(size());
    ApplyDialogFont(this);
    name->setFocus();
}

void CPhoneBookDetail::OnOK()
{
    // Works on a copy so that a refused OK leaves detail unchanged. In the short form, home,
    // office, email and remark keep the values they came in with.
    ContactDetail confirmed = detail;
    confirmed.name = ToAnsi(Item<QLineEdit>(kIdcDetailName)->text());
    confirmed.mobile = ToAnsi(Item<QLineEdit>(kIdcDetailMobile)->text());
    if (detail.full) {
        confirmed.home = ToAnsi(Item<QLineEdit>(kIdcDetailHome)->text());
        confirmed.office = ToAnsi(Item<QLineEdit>(kIdcDetailOffice)->text());
        confirmed.email = ToRecordText(Item<QPlainTextEdit>(kIdcDetailEmail)->toPlainText());
        confirmed.remark = ToRecordText(Item<QPlainTextEdit>(kIdcDetailRemark)->toPlainText());
    }
    // CheckDetail reports an over-long box first; only if none is over does it report a missing
    // name or number.
    const DetailCheck check = CheckDetail(confirmed);
    if (check.overLimitControl) {
        m_prompt.ShowMessageText(TooLongText(check.limit), platform::MB_OK | platform::MB_ICONWARNING);
        if (QWidget *box = GetDlgItem(check.overLimitControl)) box->setFocus();
        return;
    }
    if (check.text) {
        m_prompt.ShowMessage(check.text, platform::MB_OK | platform::MB_ICONINFORMATION);
        // A missing name sends the focus to the name box; a missing number sends it to the mobile
        // box.
        if (QWidget *box = GetDlgItem(check.text == kTextPbNoName ? kIdcDetailName : kIdcDetailMobile)) box->setFocus();
        return;
    }
    detail = confirmed;
    // Show compares the dialog's result with IDC_OK to decide whether to copy detail back.
    EndDialog(IDC_OK);
}

// ---- CDlgPhoneBookSelect

CDlgPhoneBookSelect::CDlgPhoneBookSelect(QWidget *parent, bool hasRuim)
    : CDialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_hasRuim(hasRuim)
{
    SetDialogFont(DialogFont());
    SetTemplateSize(132, 74);
    // The three buttons are PC, R-UIM and data card at y 8, 22 and 36; each button's index k is
    // used as the phonebook kind, as in DestinationChoices.
    for (int k = 0; k < 3; ++k)
        AddControl<QRadioButton>(kIdcSelectPC + k, DluRect{16, 8 + k * 14, 104, 12});
    AddControl<CMyButton>(IDC_OK, DluRect{12, 53, 50, 14});
    AddControl<CMyButton>(IDC_CANCEL, DluRect{70, 53, 50, 14});
}

void CDlgPhoneBookSelect::OnInitDialog()
{
    SetWindowText(carddash::GetText(kTextPbChooseBook));
    const int texts[] = {contacts::kTextLocationPC, contacts::kTextLocationRuim, contacts::kTextLocationCard};
    // currentKind must be set before the dialog shows; that kind is disabled, and the first
    // enabled kind is checked.
    const DestinationOptions options = DestinationChoices(currentKind, m_hasRuim);
    for (int k = 0; k < 3; ++k) {
        SetDlgItemText(kIdcSelectPC + k, carddash::GetText(texts[k]));
        EnableItem(kIdcSelectPC + k, options.enabled[static_cast<size_t>(k)]);
        ShowItem(kIdcSelectPC + k, options.shown[static_cast<size_t>(k)]);
    }
    if (!m_hasRuim) {
        // The data card takes the R-UIM's line.
        PlaceItem(GetDlgItem(kIdcSelectPC + 2), DluRect{16, 22, 104, 12});
    }
    if (options.checked >= 0) Item<QRadioButton>(kIdcSelectPC + options.checked)->setChecked(true);
    // OK can be pressed only when a kind was checked.
    EnableItem(IDC_OK, options.checked >= 0);
    SetDlgItemText(IDC_OK, carddash::GetText(kTextPbOK));
    SetDlgItemText(IDC_CANCEL, carddash::GetText(kTextPbCancel));
    setFixedSize(size());
    ApplyDialogFont(this);
}

void CDlgPhoneBookSelect::OnOK()
{
    for (int k = 0; k < 3; ++k)
        if (Item<QRadioButton>(kIdcSelectPC + k)->isChecked()) m_chosen = k;
    if (m_chosen == kPhonebookKindNone) return;
    EndDialog(IDC_OK);
}

// ---- CDlgPhoneBookDialSelect

CDlgPhoneBookDialSelect::CDlgPhoneBookDialSelect(const std::string &mobile, const std::string &home,
                                                 const std::string &office, QWidget *parent)
    : CDialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_numbers{mobile, home, office}
{
    SetDialogFont(DialogFont());
    SetTemplateSize(168, 74);
    for (int k = 0; k < 3; ++k)
        AddControl<QRadioButton>(kIdcDialMobile + k, DluRect{12, 8 + k * 14, 148, 12});
    AddControl<CMyButton>(IDC_OK, DluRect{28, 53, 50, 14});
    AddControl<CMyButton>(IDC_CANCEL, DluRect{90, 53, 50, 14});
}

void CDlgPhoneBookDialSelect::OnInitDialog()
{
    SetWindowText(carddash::GetText(kTextPbChooseNumber));
    const int labels[] = {kTextPbMobile, kTextPbHome, kTextPbOffice};
    const NumberOptions options = NumberChoices(m_numbers[0], m_numbers[1], m_numbers[2]);
    for (int k = 0; k < 3; ++k) {
        // Each button reads as its label, a colon and the number; an empty number shows only the
        // label and colon, and NumberChoices disables that button.
        SetDlgItemText(kIdcDialMobile + k, carddash::GetText(labels[k]) + ":" + m_numbers[k]);
        EnableItem(kIdcDialMobile + k, options.enabled[static_cast<size_t>(k)]);
    }
    // The first non-empty number, in the order mobile, home, office, starts checked.
    if (options.checked >= 0) Item<QRadioButton>(kIdcDialMobile + options.checked)->setChecked(true);
    SetDlgItemText(IDC_OK, carddash::GetText(kTextPbOK));
    SetDlgItemText(IDC_CANCEL, carddash::GetText(kTextPbCancel));
    setFixedSize(size());
    ApplyDialogFont(this);
}

void CDlgPhoneBookDialSelect::OnOK()
{
    for (int k = 0; k < 3; ++k)
        if (Item<QRadioButton>(kIdcDialMobile + k)->isChecked()) m_chosen = m_numbers[k];
    // An empty m_chosen means no button was checked, so the dialog stays open.
    if (m_chosen.empty()) return;
    EndDialog(IDC_OK);
}

// ---- CPhonebookDialogs

QWidget *DialogParent()
{
    // Opening over the active modal widget puts the dialog above the phonebook or search window
    // while one is running.
    if (QWidget *modal = QApplication::activeModalWidget()) return modal;
    return ApplicationMainWindow();
}

bool CPhonebookDialogs::Show(ContactDetail &detail)
{
    CPhoneBookDetail dialog(m_prompt, DialogParent());
    // The caller's detail is copied in, and copied back only after OK, so Cancel leaves it as it
    // was.
    dialog.detail = detail;
    if (dialog.DoModal() != IDC_OK) return false;
    detail = dialog.detail;
    return true;
}

int CPhonebookDialogs::ChooseDestination(int currentKind, bool hasRuim)
{
    CDlgPhoneBookSelect dialog(DialogParent(), hasRuim);
    dialog.currentKind = currentKind;
    // Cancel is reported as kPhonebookKindNone.
    if (dialog.DoModal() != IDC_OK) return kPhonebookKindNone;
    return dialog.Chosen();
}

bool CPhonebookDialogs::ChooseNumber(const std::string &mobile, const std::string &home, const std::string &office,
                                     std::string &chosen)
{
    CDlgPhoneBookDialSelect dialog(mobile, home, office, DialogParent());
    // On Cancel, chosen is left untouched.
    if (dialog.DoModal() != IDC_OK) return false;
    chosen = dialog.Chosen();
    return true;
}

} // namespace carddash::ui
