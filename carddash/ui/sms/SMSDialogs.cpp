// The recipient dialogs and the template dialog of the write panels.
#include "SMSWidgets.h"
#include "card/SMSNames.h"
#include "card/TextTable.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/MyButton.h"
#include "carddash/ui/PhoneNumEdit.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/ReportList.h"
#include "carddash/ui/SMSPanels.h"
#include "platform/MessageBox.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace carddash::ui {


namespace {

// Enforced by the textChanged handler in CDlgSelectTemplates, which covers both typed and pasted
// text.
constexpr int kTemplateMaxChars = 160;
// Applied as the maximum length of the sender number edit.
constexpr int kNumberMaxChars = 32;

// Shows a text-table message by its number, with an OK button and an information icon.
void ShowText(int number)
{
    CTextTablePrompt().ShowMessage(number, platform::MB_OK | platform::MB_ICONINFORMATION);
}

// Clears the table, then sets the row count to match rows. Column 0 gets the name and column 1 the
// number; the table takes ownership of each QTableWidgetItem.
void FillNamedNumbers(QTableWidget &list, const std::vector<TNamedNumber> &rows)
{
    list.clearContents();
    list.setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        list.setItem(r, 0, new QTableWidgetItem(FromAnsi(rows[static_cast<size_t>(r)].name)));
        list.setItem(r, 1, new QTableWidgetItem(FromAnsi(rows[static_cast<size_t>(r)].number)));
    }
}

} // namespace

// ---- CDlgAddSender

CDlgAddSender::CDlgAddSender(QWidget *parent, const std::string &title, const std::string &number)
    : CDialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_title(title), m_number(number)
{
    SetDialogFont(DialogFont());
    SetTemplateSize(170, 62);
    // Fixes the size that the template gave, so the dialog cannot be resized.
    setFixedSize(size());
    AddControl<QLabel>(kIdcSenderNumberLabel, DluRect{8, 12, 52, 10})->setText(Text(kTextSMSMobile));
    // Digits, '*' and '#' only; a paste with anything else pastes nothing.
    AddControl<CPhoneNumEdit>(kIdcSenderNumber, DluRect{62, 9, 100, 14})->setMaxLength(kNumberMaxChars);
    AddControl<CMyButton>(IDC_OK, DluRect{34, 38, 48, 15})->setText(Text(kTextOK));
    AddControl<CMyButton>(IDC_CANCEL, DluRect{88, 38, 48, 15})->setText(Text(kTextCancel));
}

// Sets the title and the number passed in. The text is selected and focused so that typing
// replaces it.
void CDlgAddSender::OnInitDialog()
{
    SetWindowText(m_title);
    SetDlgItemText(kIdcSenderNumber, m_number);
    if (auto *edit = Item<QLineEdit>(kIdcSenderNumber)) {
        edit->selectAll();
        edit->setFocus();
    }
}

// The number is read before EndDialog; AskNumber fetches it through Number() after DoModal
// returns.
void CDlgAddSender::OnOK()
{
    m_number = GetDlgItemText(kIdcSenderNumber);
    EndDialog(IDC_OK);
}

// ---- CDlgSelectSender

CDlgSelectSender::CDlgSelectSender(QWidget *parent, std::vector<TNamedNumber> current,
                                   std::vector<TNamedNumber> available)
    : CDialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      m_model(std::move(current), std::move(available))
{
    SetDialogFont(DialogFont());
    SetTemplateSize(300, 172);
    setFixedSize(size());
    AddControl<QLabel>(kIdcAvailableLabel, DluRect{7, 6, 120, 10})->setText(Text(kTextPhonebookList));
    AddControl<QLabel>(kIdcChosenLabel, DluRect{173, 6, 120, 10})->setText(Text(kTextRecipient));
    QTableWidget *offered =
        AddReportList(*this, kIdcAvailableList,
                      {{kTextSMSName, 70, ColumnShows::Name}, {kTextSMSMobile, 100, ColumnShows::Number}});
    // Left list: the numbers on offer. Right list: the chosen ones, with the buttons between them.
    PlaceItem(offered, DluRect{7, 18, 120, 126});
    QTableWidget *chosen =
        AddReportList(*this, kIdcChosenList,
                      {{kTextSMSName, 70, ColumnShows::Name}, {kTextSMSMobile, 100, ColumnShows::Number}});
    PlaceItem(chosen, DluRect{173, 18, 120, 126});
    AddControl<CMyButton>(kIdcAddChosen, DluRect{133, 50, 34, 15})->setText(QStringLiteral(">>"));
    AddControl<CMyButton>(kIdcRemoveChosen, DluRect{133, 72, 34, 15})->setText(Text(kTextDeleteButton));
    AddControl<CMyButton>(kIdcClearChosen, DluRect{133, 94, 34, 15})->setText(Text(kTextClearButton));
    AddControl<CMyButton>(IDC_OK, DluRect{173, 151, 56, 15})->setText(Text(kTextOK));
    AddControl<CMyButton>(IDC_CANCEL, DluRect{237, 151, 56, 15})->setText(Text(kTextCancel));
    // Goes through OnCommand exactly as ">>" does, so it adds whatever rows are selected in the
    // offered list.
    QObject::connect(offered, &QTableWidget::cellDoubleClicked, this, [this] { OnCommand(kIdcAddChosen); });
}

QTableWidget *CDlgSelectSender::List(int id) const
{
    return Item<QTableWidget>(id);
}

void CDlgSelectSender::OnInitDialog()
{
    SetWindowText(GetText(kTextChooseRecipients));
    Fill();
}

// Rebuilds both tables from the model every time, so any selection in them is lost.
void CDlgSelectSender::Fill()
{
    FillNamedNumbers(*List(kIdcChosenList), m_model.Chosen());
    FillNamedNumbers(*List(kIdcAvailableList), m_model.Available());
}

// Row indices in the selection model's order; they are not sorted before being handed to the
// model.
std::vector<int> CDlgSelectSender::Selected(int id) const
{
    std::vector<int> rows;
    for (const QModelIndex &index : List(id)->selectionModel()->selectedRows())
        rows.push_back(index.row());
    return rows;
}

// Add and Remove need a selection in their list and otherwise show a hint. Clear always applies.
// Other ids, such as OK and Cancel, go to the base class.
void CDlgSelectSender::OnCommand(int id)
{
    switch (id) {
    case kIdcAddChosen: {
        const std::vector<int> rows = Selected(kIdcAvailableList);
        if (rows.empty()) return ShowText(kTextSelectFirst);
        m_model.Add(rows);
        Fill();
        return;
    }
    case kIdcRemoveChosen: {
        const std::vector<int> rows = Selected(kIdcChosenList);
        if (rows.empty()) return ShowText(kTextSelectFirst);
        m_model.Remove(rows);
        Fill();
        return;
    }
    case kIdcClearChosen:
        m_model.Clear();
        Fill();
        return;
    default:
        CDialogBase::OnCommand(id);
    }
}

// ---- CQtRecipientDialogs

bool CQtRecipientDialogs::AskNumber(const std::string &title, std::string &number)
{
    // number is in and out: it is prefilled and is overwritten only on OK.
    CDlgAddSender dialog(m_parent, title, number);
    if (dialog.DoModal() != IDC_OK) return false;
    number = dialog.Number();
    return true;
}

// Recipients are converted to TNamedNumber for the dialog and back. chosen is replaced only on OK
// and is left untouched on Cancel.
bool CQtRecipientDialogs::SelectRecipients(const std::vector<Recipient> &current,
                                           const std::vector<Recipient> &available, std::vector<Recipient> &chosen)
{
    std::vector<TNamedNumber> rows, offered;
    for (const Recipient &r : current)
        rows.push_back({r.name, r.number});
    for (const Recipient &r : available)
        offered.push_back({r.name, r.number});
    CDlgSelectSender dialog(m_parent, rows, offered);
    if (dialog.DoModal() != IDC_OK) return false;
    chosen.clear();
    for (const TNamedNumber &row : dialog.Chosen())
        chosen.push_back({row.name, row.number});
    return true;
}

// ---- CDlgSelectTemplates

CDlgSelectTemplates::CDlgSelectTemplates(QWidget *parent, const std::string &folder, IDeleteConfirmation &confirm)
    : CDialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_templates(folder), m_confirm(confirm)
{
    SetDialogFont(DialogFont());
    SetTemplateSize(232, 176);
    setFixedSize(size());
    // Column 0, headed by a single space, holds row numbers; column 1 holds the template text.
    QTableWidget *list = AddReportList(*this, kIdcTemplateList, {{0, 20}, {kTextSMSContent, 180, ColumnShows::Free}});
    list->horizontalHeaderItem(0)->setText(QStringLiteral(" "));
    // One template at a time: Save and Delete act on a single selection.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    PlaceItem(list, DluRect{7, 7, 218, 100});
    auto *edit = AddControl<QPlainTextEdit>(kIdcTemplateEdit, DluRect{7, 112, 218, 34});
    // Hidden until a row is selected or New is pressed.
    edit->hide();
    // At most 160 characters, typed or pasted.
    QObject::connect(edit, &QPlainTextEdit::textChanged, this, [edit] {
        const QString text = edit->toPlainText();
        if (text.size() <= kTemplateMaxChars) return;
        QTextCursor cursor = edit->textCursor();
        const int position = std::min(cursor.position(), kTemplateMaxChars);
        QSignalBlocker block(edit);
        edit->setPlainText(text.left(kTemplateMaxChars));
        cursor = edit->textCursor();
        cursor.setPosition(position);
        edit->setTextCursor(cursor);
    });
    AddControl<CMyButton>(kIdcTemplateNew, DluRect{7, 153, 50, 15})->setText(Text(kTextNew));
    AddControl<CMyButton>(kIdcTemplateSave, DluRect{63, 153, 50, 15})->setText(Text(kTextSave));
    AddControl<CMyButton>(kIdcTemplateDelete, DluRect{119, 153, 50, 15})->setText(Text(kTextDeleteButton));
    AddControl<CMyButton>(IDC_OK, DluRect{175, 153, 50, 15})->setText(Text(kTextOK));
    AddControl<CMyButton>(IDC_CANCEL, DluRect{175, 153, 50, 15})->setText(Text(kTextCancel));
    GetDlgItem(IDC_CANCEL)->hide();
    // Keeps the choice in step with the list; a double-click accepts the dialog.
    QObject::connect(list, &QTableWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    QObject::connect(list, &QTableWidget::cellDoubleClicked, this, [this] { OnOK(); });
}

QTableWidget *CDlgSelectTemplates::List() const
{
    return Item<QTableWidget>(kIdcTemplateList);
}

void CDlgSelectTemplates::OnInitDialog()
{
    SetWindowText(GetText(kTextChoosePhrase));
    m_templates.Load();
    Fill();
}

void CDlgSelectTemplates::Fill()
{
    QTableWidget *list = List();
    // With signals blocked, clearing and reselecting rows does not run OnSelectionChanged, which
    // would overwrite the edit.
    QSignalBlocker block(list);
    list->clearContents();
    const std::vector<std::string> &templates = m_choice.Templates();
    list->setRowCount(static_cast<int>(templates.size()));
    for (int r = 0; r < static_cast<int>(templates.size()); ++r) {
        list->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        QString text = LabelText(templates[static_cast<size_t>(r)]);
        // Cells are one line high, so line breaks are shown as spaces.
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        list->setItem(r, 1, new QTableWidgetItem(text));
    }
    // Puts back the choice's selection, which clearContents removed.
    if (m_choice.Selected() >= 0) list->selectRow(m_choice.Selected());
    // Save is enabled for a selected template or in new mode; Delete only for a selected template.
    const bool selected = m_choice.CanSaveOrDelete();
    EnableItem(kIdcTemplateSave, selected || m_choice.NewMode());
    EnableItem(kIdcTemplateDelete, selected);
}

void CDlgSelectTemplates::OnSelectionChanged()
{
    const QList<QModelIndex> rows = List()->selectionModel()->selectedRows();
    // An empty selection becomes -1. The edit is refilled only when a row is selected, so
    // deselecting keeps its text.
    m_choice.Select(rows.isEmpty() ? -1 : rows.front().row());
    auto *edit = Item<QPlainTextEdit>(kIdcTemplateEdit);
    if (m_choice.Selected() >= 0) {
        edit->show();
        edit->setPlainText(LabelText(m_choice.Result()));
    }
    const bool selected = m_choice.CanSaveOrDelete();
    EnableItem(kIdcTemplateSave, selected || m_choice.NewMode());
    EnableItem(kIdcTemplateDelete, selected);
}

void CDlgSelectTemplates::OnCommand(int id)
{
    auto *edit = Item<QPlainTextEdit>(kIdcTemplateEdit);
    switch (id) {
    case kIdcTemplateNew:
        // clearSelection fires OnSelectionChanged here (no blocker), so the buttons are then set
        // explicitly for new mode.
        m_choice.New();
        List()->clearSelection();
        edit->show();
        edit->clear();
        edit->setFocus();
        EnableItem(kIdcTemplateSave, true);
        EnableItem(kIdcTemplateDelete, false);
        return;
    case kIdcTemplateSave: {
        // Templates keep their line breaks as the file reads them back (LF).
        if (m_choice.Save(ToAnsi(edit->toPlainText())) == CTemplateChoice::SaveResult::Empty)
            return ShowText(kTextTemplateEmpty);
        // A save that is not refused as empty refreshes the list, which also resets the button
        // states.
        Fill();
        return;
    }
    case kIdcTemplateDelete:
        // Nothing happens without a selection or when the user declines the confirmation.
        if (m_choice.Selected() < 0 || !m_confirm.ConfirmDelete()) return;
        m_choice.Delete();
        // The edit is cleared because its text no longer belongs to any row.
        edit->clear();
        Fill();
        return;
    default:
        CDialogBase::OnCommand(id);
    }
}

void CDlgSelectTemplates::OnOK()
{
    // Takes the choice's current template before ending with IDC_OK.
    m_result = m_choice.Result();
    EndDialog(IDC_OK);
}

} // namespace carddash::ui
