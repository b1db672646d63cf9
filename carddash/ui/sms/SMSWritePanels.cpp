// The write pair: the editor with its counter on the left, the recipients,
// priority and validity on the right.
#include "SMSWidgets.h"
#include "card/SMSNames.h"
#include "card/SMSWorkflows.h"
#include "card/TextTable.h"
#include "carddash/ui/ColorControls.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/DlgDelConfirm.h"
#include "carddash/ui/DlgMsg.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/ReportList.h"
#include "carddash/ui/SMSPanels.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace carddash::ui {

using sms_widgets::AddButton;

namespace {
// Layout measures in pixels, used by the resizeEvent of both panels.
constexpr int kMargin = 8;
constexpr int kButtonHeight = 28;
constexpr int kGap = 6;
constexpr int kRowHeight = 24;
constexpr ColorRef kOverLimitColour = 255; // red

// The editor's text with CR LF line breaks, and back.
std::string EditorText(const QPlainTextEdit &editor)
{
    // Qt's plain text breaks lines with '\n'. After ToAnsi, a '\r' is put before each one, so
    // "a\nb" becomes "a\r\nb". The reserve is only a lower bound, since every break adds a byte.
    std::string text = ToAnsi(editor.toPlainText());
    std::string withCrLf;
    withCrLf.reserve(text.size());
    for (char c : text) {
        if (c == '\n') withCrLf += '\r';
        withCrLf += c;
    }
    return withCrLf;
}

QString ShownText(const std::string &text)
{
    return LabelText(text);
}
} // namespace

// ---- CDlgLeftPanelWriteSMS

CDlgLeftPanelWriteSMS::CDlgLeftPanelWriteSMS(QWidget *parent, std::string templatesFolder)
    : CPanelBase(parent), m_templatesFolder(std::move(templatesFolder))
{
    // The textChanged connection keeps the counter current while typing. The event filter lets
    // eventFilter catch the editor's Escape and Enter keys before the editor handles them.
    SetTemplateSize(122, 134);
    auto *label = new CColorStatic(this);
    SetControlId(label, kIdcWriteTextLabel);
    label->SetBackColor(kPanelWhite);
    label->setText(ui::Text(kTextSMSContent));
    auto *counter = new CColorStatic(this);
    SetControlId(counter, kIdcWriteCounter);
    counter->SetBackColor(kPanelWhite);
    counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *editor = new QPlainTextEdit(this);
    SetControlId(editor, kIdcWriteText);
    editor->installEventFilter(this);
    QObject::connect(editor, &QPlainTextEdit::textChanged, this, [this] { UpdateCounter(); });
    AddButton(*this, kIdcTemplates, kTextTemplatesButton, true);
    ApplyDialogFont(this);
    // textChanged has not fired yet, so this call gives the empty editor its first counter text.
    UpdateCounter();
}

QPlainTextEdit *CDlgLeftPanelWriteSMS::Editor() const
{
    return Item<QPlainTextEdit>(kIdcWriteText);
}

// The CR LF form, which is both what the counter measures and what Send passes on.
std::string CDlgLeftPanelWriteSMS::Text() const
{
    return EditorText(*Editor());
}

void CDlgLeftPanelWriteSMS::SetText(const std::string &text)
{
    Editor()->setPlainText(ShownText(text));
    // Puts the caret after the new text instead of at its start.
    Editor()->moveCursor(QTextCursor::End);
}

// The inserted text replaces any selection, since it goes in through the current cursor. The check
// on the empty string also guards the front() and back() calls below. Neighbours are read just
// before the selection start and at its end. For example, with "call me" and the caret at the end,
// inserting "now" gives " now" when SpaceBetween('e','n') holds. The end < size test stops a read
// past the text when the caret is last.
void CDlgLeftPanelWriteSMS::InsertText(const std::string &text)
{
    QString inserted = ShownText(text);
    if (inserted.isEmpty()) return;
    QTextCursor cursor = Editor()->textCursor();
    const QString around = Editor()->toPlainText();
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    // Kept apart from the words it meets.
    if (start > 0 && SpaceBetween(around[start - 1].unicode(), inserted.front().unicode()))
        inserted.prepend(QLatin1Char(' '));
    if (end < around.size() && SpaceBetween(inserted.back().unicode(), around[end].unicode()))
        inserted.append(QLatin1Char(' '));
    cursor.insertText(inserted);
    // Hands the moved cursor back, so the caret sits after the inserted text.
    Editor()->setTextCursor(cursor);
}

void CDlgLeftPanelWriteSMS::UpdateCounter()
{
    // The result is kept in m_counter. The colour is red when the count is over the limit, else
    // the palette's button text colour.
    m_counter = CountMessageText(Text());
    auto *counter = Item<CColorStatic>(kIdcWriteCounter);
    counter->SetTextColor(m_counter.over ? kOverLimitColour
                                         : ToColorRef(QApplication::palette().color(QPalette::ButtonText)));
    counter->setText(FromAnsi(m_counter.text));
}

// Escape is swallowed here, so neither the editor nor its parents see it. Return and Enter are
// always consumed: only with Ctrl held do they insert "\n", which Text() later turns into CR LF.
// Every other event goes on to the base class.
bool CDlgLeftPanelWriteSMS::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Editor() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // A line break only with Ctrl held; Enter alone does nothing.
            if (key->modifiers() & Qt::ControlModifier) Editor()->insertPlainText(QStringLiteral("\n"));
            return true;
        }
    }
    return CPanelBase::eventFilter(watched, event);
}

// Only the templates button is handled. A set chooseTemplate hook replaces the modal dialog. A
// cancelled dialog or an empty choice inserts nothing, and the focus returns to the editor in
// every case.
void CDlgLeftPanelWriteSMS::OnCommand(int id)
{
    if (id != kIdcTemplates) return;
    std::optional<std::string> chosen;
    if (chooseTemplate) {
        chosen = chooseTemplate();
    } else {
        CSkinDeleteConfirmation confirm;
        CDlgSelectTemplates dialog(window(), m_templatesFolder, confirm);
        if (dialog.DoModal() == IDC_OK) chosen = dialog.Result();
    }
    if (chosen && !chosen->empty()) InsertText(*chosen);
    Editor()->setFocus();
}

// The label takes the left half and the counter the right half of the top row, with the editor
// between them and the templates button at the bottom. For example, at 244 x 268: the counter is
// at x 122 with width 114, buttonTop is 268-8-28 = 232, editTop is 8+22+4 = 34, and the editor is
// 232-6-34 = 192 high. A control that is missing is skipped.
void CDlgLeftPanelWriteSMS::resizeEvent(QResizeEvent *event)
{
    CPanelBase::resizeEvent(event);
    const int w = width(), h = height();
    const int labelHeight = 22;
    if (QWidget *label = GetDlgItem(kIdcWriteTextLabel)) label->setGeometry(kMargin, kMargin, w / 2, labelHeight);
    if (QWidget *counter = GetDlgItem(kIdcWriteCounter))
        counter->setGeometry(w / 2, kMargin, w - kMargin - w / 2, labelHeight);
    const int buttonTop = h - kMargin - kButtonHeight;
    const int editTop = kMargin + labelHeight + 4;
    if (QWidget *editor = GetDlgItem(kIdcWriteText))
        editor->setGeometry(kMargin, editTop, w - 2 * kMargin, buttonTop - kGap - editTop);
    if (QWidget *templates = GetDlgItem(kIdcTemplates))
        templates->setGeometry(kMargin, buttonTop, w - 2 * kMargin, kButtonHeight);
}

// ---- CDlgRightPanelWriteSMS

CDlgRightPanelWriteSMS::CDlgRightPanelWriteSMS(QWidget *parent, const WritePanelServices &services,
                                               CDlgLeftPanelWriteSMS *left)
    : CPanelBase(parent), m_services(services), m_left(left)
{
    // Each selection change in the table re-enables the buttons. The event filter routes the
    // table's Delete key to DeleteRecipients. FillList at the end sets the buttons for the empty
    // list.
    SetTemplateSize(202, 168);
    auto *label = new CColorStatic(this);
    SetControlId(label, kIdcRecipientLabel);
    label->SetBackColor(kPanelWhite);
    label->setText(Text(kTextRecipient));
    QTableWidget *list =
        AddReportList(*this, kIdcRecipientList,
                      {{kTextSMSName, 80, ColumnShows::Name}, {kTextSMSMobile, 150, ColumnShows::Number}});
    QObject::connect(list, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    list->installEventFilter(this);

    auto *priorityLabel = new CColorStatic(this);
    SetControlId(priorityLabel, kIdcPriorityLabel);
    priorityLabel->SetBackColor(kPanelWhite);
    priorityLabel->setText(Text(kTextPriority));
    auto *priority = new QComboBox(this);
    SetControlId(priority, kIdcPriorityList);
    // Send passes currentIndex as prioritySelection, so the order of these items defines the value
    // sent. Index 0 is selected by default.
    for (int text : {kTextPriorityNormal, kTextPriorityUrgent, kTextPriorityEmergency})
        priority->addItem(Text(text));
    priority->setCurrentIndex(0);
    auto *validityLabel = new CColorStatic(this);
    SetControlId(validityLabel, kIdcValidityLabel);
    validityLabel->SetBackColor(kPanelWhite);
    validityLabel->setText(Text(kTextValidity));
    auto *validity = new QComboBox(this);
    SetControlId(validity, kIdcValidityList);
    // The validity index is also sent as it stands. The order of the list (one day, two days, one
    // week, one month) is what counts, not the numeric order of the text ids.
    for (int text : {kTextOneDay, kTextTwoDays, kTextOneWeek, kTextOneMonth})
        validity->addItem(Text(text));
    validity->setCurrentIndex(0);

    AddButton(*this, kIdcNewRecipient, kTextNew, true);
    AddButton(*this, kIdcEditRecipient, kTextEdit, true);
    AddButton(*this, kIdcDeleteRecipient, kTextDeleteButton);
    AddButton(*this, kIdcClearRecipients, kTextClearButton);
    AddButton(*this, kIdcSelectRecipients, kTextChoose, true);
    AddButton(*this, kIdcSendSMS, kTextSend);
    ApplyDialogFont(this);
    FillList();
}

QTableWidget *CDlgRightPanelWriteSMS::List() const
{
    return Item<QTableWidget>(kIdcRecipientList);
}

// Replaces the whole list and redraws it, along with the buttons.
void CDlgRightPanelWriteSMS::SetRecipients(std::vector<TNamedNumber> rows)
{
    m_rows.Assign(std::move(rows));
    FillList();
}

// Looks up each row's name again from its number. When no names service is set, the old names
// stay.
void CDlgRightPanelWriteSMS::RefreshNames()
{
    std::vector<TNamedNumber> rows = m_rows.Rows();
    for (TNamedNumber &row : rows)
        row.name = m_services.names ? m_services.names(row.number) : row.name;
    m_rows.Assign(std::move(rows));
    FillList();
}

// The table is rebuilt from m_rows with fresh items, which the table takes over. UpdateButtons
// runs afterwards because the rows and the selection may have changed.
void CDlgRightPanelWriteSMS::FillList()
{
    QTableWidget *list = List();
    list->clearContents();
    list->setRowCount(m_rows.Count());
    for (int r = 0; r < m_rows.Count(); ++r) {
        const TNamedNumber &row = m_rows.Rows()[static_cast<size_t>(r)];
        list->setItem(r, 0, new QTableWidgetItem(FromAnsi(row.name)));
        list->setItem(r, 1, new QTableWidgetItem(FromAnsi(row.number)));
    }
    UpdateButtons();
}

// Only fully selected rows count. Sorting them ascending gives callers a fixed order.
std::vector<int> CDlgRightPanelWriteSMS::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex &index : List()->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Edit needs exactly one selected row and Delete at least one. Clear and Send need a non-empty
// list. New and Choose are always enabled.
void CDlgRightPanelWriteSMS::UpdateButtons()
{
    const int selected = static_cast<int>(SelectedRows().size());
    EnableItem(kIdcNewRecipient, true);
    EnableItem(kIdcEditRecipient, CRecipientRows::CanEdit(selected));
    EnableItem(kIdcDeleteRecipient, CRecipientRows::CanDelete(selected));
    EnableItem(kIdcClearRecipients, m_rows.CanClear());
    EnableItem(kIdcSelectRecipients, true);
    EnableItem(kIdcSendSMS, m_rows.CanSend());
}

// A cancelled prompt or an empty number adds nothing. The new row goes to the top, named by the
// names service or left empty.
void CDlgRightPanelWriteSMS::NewRecipient()
{
    std::string number;
    if (!m_services.dialogs.AskNumber(GetText(kTextAddRecipient), number) || number.empty()) return;
    m_rows.AddFront(number, m_services.names ? m_services.names(number) : std::string());
    FillList();
}

// Edit works on the focused (current) row, not the selection. An invalid index or one past the
// rows shows the select-first notice. After the refill, selectRow selects the edited row again.
void CDlgRightPanelWriteSMS::EditRecipient()
{
    const QModelIndex focused = List()->currentIndex();
    if (!focused.isValid() || focused.row() >= m_rows.Count()) {
        m_services.messages.Prompt().ShowMessage(kTextSelectFirst, platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    const int row = focused.row();
    std::string number = m_rows.Rows()[static_cast<size_t>(row)].number;
    if (!m_services.dialogs.AskNumber(GetText(kTextEditRecipient), number) || number.empty()) return;
    m_rows.Replace(row, number, m_services.names ? m_services.names(number) : std::string());
    FillList();
    List()->selectRow(row);
}

// With nothing selected, or a declined confirmation, nothing changes. All the selected rows are
// removed in one call.
void CDlgRightPanelWriteSMS::DeleteRecipients()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || !m_services.confirm.ConfirmDelete()) return;
    m_rows.Remove(rows);
    FillList();
    // The Delete button is disabled now: the focus goes back to the list
    // rather than on to Clear.
    List()->setFocus();
}

// An empty list returns without asking for confirmation.
void CDlgRightPanelWriteSMS::ClearRecipients()
{
    if (!m_rows.CanClear() || !m_services.confirm.ConfirmDelete()) return;
    m_rows.Clear();
    FillList();
}

// The rows are converted to the dialog's Recipient type and back again. On OK, the dialog's chosen
// list, in its order, replaces the whole recipient list. On cancel, the list stays as it was.
void CDlgRightPanelWriteSMS::SelectRecipients()
{
    const std::vector<TNamedNumber> available = AvailableNumbers(m_rows.Rows(), m_services.phonebooks);
    std::vector<Recipient> current, offered, chosen;
    for (const TNamedNumber &row : m_rows.Rows())
        current.push_back({row.name, row.number});
    for (const TNamedNumber &row : available)
        offered.push_back({row.name, row.number});
    if (!m_services.dialogs.SelectRecipients(current, offered, chosen)) return;
    std::vector<TNamedNumber> rows;
    for (const Recipient &recipient : chosen)
        rows.push_back({recipient.name, recipient.number});
    m_rows.Assign(std::move(rows));
    FillList();
}

// The request holds the numbers in list order, the left editor's CR LF text (empty without a left
// panel) and the two combo indices. SendMessages does the sending. The report then decides whether
// the editor empties and whether a notice appears. The notice is built from the recipient rows,
// which the send leaves in place.
SendReport CDlgRightPanelWriteSMS::Send()
{
    SendRequest request;
    request.recipients = m_rows.Numbers();
    request.text = m_left ? m_left->Text() : std::string();
    request.prioritySelection = Item<QComboBox>(kIdcPriorityList)->currentIndex();
    request.validity = Item<QComboBox>(kIdcValidityList)->currentIndex();
    const SendReport report = SendMessages(m_services.messages, request);
    // Everything went: the editor is ready for the next text, and a notice
    // says so when no box did.
    if (ClearsTextAfter(report) && m_left) m_left->SetText({});
    if (std::optional<SentNotice> notice = SentNoticeOf(report, m_rows.Rows())) {
        CDlgMsg &shown = CDlgMsg::Instance(&DialogFont(), window());
        shown.Show();
        shown.SetTitle(notice->title);
        shown.SetMessage(notice->message);
        shown.SetDetail(notice->detail);
        shown.show();
    }
    return report;
}

// Ids not listed here are ignored. The report returned by Send is dropped on this path.
void CDlgRightPanelWriteSMS::OnCommand(int id)
{
    switch (id) {
    case kIdcNewRecipient:
        NewRecipient();
        break;
    case kIdcEditRecipient:
        EditRecipient();
        break;
    case kIdcDeleteRecipient:
        DeleteRecipients();
        break;
    case kIdcClearRecipients:
        ClearRecipients();
        break;
    case kIdcSelectRecipients:
        SelectRecipients();
        break;
    case kIdcSendSMS:
        Send();
        break;
    default:
        break;
    }
}

// Only a key press of Delete in the recipient table is taken over. All other events go to the base
// class.
bool CDlgRightPanelWriteSMS::eventFilter(QObject *watched, QEvent *event)
{
    // The Delete key in the list deletes its selection.
    if (event->type() == QEvent::KeyPress && watched == List() &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        DeleteRecipients();
        return true;
    }
    return CPanelBase::eventFilter(watched, event);
}

// From top to bottom: the label, the list filling the space, one row holding priority and validity
// halves, then two rows of three buttons. For example, at 420 x 336: buttonsTop is 336-8-56-6 =
// 266, choicesTop is 236, listTop is 30, and the list is 200 high. half is 199, so the priority
// combo starts at x 66 with width 141; right is 213, so the validity combo starts at x 271 with
// width 141. Each button is 130 wide.
void CDlgRightPanelWriteSMS::resizeEvent(QResizeEvent *event)
{
    CPanelBase::resizeEvent(event);
    const int w = width(), h = height();
    const int labelHeight = 20;
    if (QWidget *label = GetDlgItem(kIdcRecipientLabel))
        label->setGeometry(kMargin, kMargin, w - 2 * kMargin, labelHeight);
    const int buttonsTop = h - kMargin - 2 * kButtonHeight - kGap;
    const int choicesTop = buttonsTop - kGap - kRowHeight;
    const int listTop = kMargin + labelHeight + 2;
    if (QWidget *list = GetDlgItem(kIdcRecipientList))
        list->setGeometry(kMargin, listTop, w - 2 * kMargin, choicesTop - kGap - listTop);
    const int half = (w - 2 * kMargin - kGap) / 2;
    const int labelWidth = 58;
    if (QWidget *l = GetDlgItem(kIdcPriorityLabel)) l->setGeometry(kMargin, choicesTop, labelWidth, kRowHeight);
    if (QWidget *c = GetDlgItem(kIdcPriorityList))
        c->setGeometry(kMargin + labelWidth, choicesTop, half - labelWidth, kRowHeight);
    const int right = kMargin + half + kGap;
    if (QWidget *l = GetDlgItem(kIdcValidityLabel)) l->setGeometry(right, choicesTop, labelWidth, kRowHeight);
    if (QWidget *c = GetDlgItem(kIdcValidityList))
        c->setGeometry(right + labelWidth, choicesTop, w - kMargin - right - labelWidth, kRowHeight);
    const int buttonWidth = (w - 2 * kMargin - 2 * kGap) / 3;
    // Button k goes to column k % 3 and row k / 3. In this order, New, Edit and Delete fill the
    // top row and Choose, Clear and Send the bottom row, which differs from the order in which the
    // buttons were created.
    const int ids[6] = {kIdcNewRecipient,     kIdcEditRecipient,   kIdcDeleteRecipient,
                        kIdcSelectRecipients, kIdcClearRecipients, kIdcSendSMS};
    for (int k = 0; k < 6; ++k)
        if (QWidget *button = GetDlgItem(ids[k]))
            button->setGeometry(kMargin + (k % 3) * (buttonWidth + kGap), buttonsTop + (k / 3) * (kButtonHeight + kGap),
                                buttonWidth, kButtonHeight);
}

} // namespace carddash::ui
