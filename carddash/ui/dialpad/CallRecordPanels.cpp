// The call-record view's panels.
#include "carddash/ui/CallRecordPanels.h"

#include "card/TextTable.h"
#include "carddash/ui/ColorControls.h"
#include "carddash/ui/DialPadNames.h"
#include "carddash/ui/DialPadRules.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/MyButton.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/ReportList.h"
#include "card/voice/VoiceNames.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

#include <algorithm>

namespace carddash::ui {
namespace {

// Text colour of the record detail label, applied in the left record panel's constructor.
constexpr ColorRef kDetailColour = RGB(0x2B, 0x33, 0x3D);

// Builds a read-only table that selects whole rows and registers it under id so that Item and
// GetDlgItem can find it. The view is parented to the panel; the model is not. The columns vector
// is read for the starting widths and only then moved into KeepColumnsFitted.
QTableView *MakeView(CDialogBase &panel, int id, CTextRowsModel *model, std::vector<TColumnFit> columns)
{
    auto *view = new QTableView(&panel);
    panel.SetControlId(view, id);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(true);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setStretchLastSection(true);
    // The row height is the font height plus 6 pixels, so a 14-pixel font gives 20-pixel rows.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    // The i-th TColumnFit sets the width of column i. Columns that have no entry keep Qt's default
    // width.
    int column = 0;
    for (const TColumnFit &fit : columns)
        view->setColumnWidth(column++, fit.width);
    KeepColumnsFitted(view, std::move(columns));
    return view;
}

} // namespace

// ---- CTextRowsModel

CTextRowsModel::CTextRowsModel(std::vector<int> headerTexts, QObject *parent)
    : QAbstractTableModel(parent), m_headers(std::move(headerTexts))
{
}

// This is a full reset rather than row inserts, so views drop their selection and read both counts
// again. Anything a caller holds that is tied to the old row indexes must be worked out again
// afterwards.
void CTextRowsModel::SetRows(std::vector<CallRecordRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// The table is flat: only the invisible root has children, so a valid parent reports zero rows
// here and zero columns below.
int CTextRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CTextRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

// Only DisplayRole is served, so cells carry no alignment or colour of their own. A row shorter
// than the header list shows its missing cells as empty.
QVariant CTextRowsModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= static_cast<int>(m_rows.size())) return {};
    const CallRecordRow &row = m_rows[index.row()];
    return index.column() < static_cast<int>(row.size()) ? QVariant(FromAnsi(row[index.column()])) : QVariant();
}

QVariant CTextRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(m_headers.size())) return {};
    // m_headers holds text ids that are resolved by Text on each request, so changed texts appear
    // once RefreshHeaders makes the views ask again.
    if (role == Qt::DisplayRole) return Text(m_headers[section]);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void CTextRowsModel::RefreshHeaders()
{
    // With no headers the range would run from 0 to -1, so nothing is emitted.
    if (!m_headers.empty()) emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(m_headers.size()) - 1);
}

// ---- CLeftPanelDialRecord

CLeftPanelDialRecord::CLeftPanelDialRecord(QWidget *parent, IMainCtrl &main,
                                           std::function<bool(const std::string &, const std::string &)> save)
    : CPanelBase(parent), m_main(main), m_save(std::move(save))
{
    SetTemplateSize(126, 136);
    auto *detail = AddControl<CColorStatic>(kIdcRecordDetail, DluRect{4, 4, 118, 100});
    detail->SetBackColor(kPanelWhite);
    detail->SetTextColor(kDetailColour);
    detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    detail->setWordWrap(false);
    // The three buttons share one row. The DluRect positions are only starting places, because
    // resizeEvent sets pixel geometry for every control of this panel.
    AddControl<CMyButton>(kIdcRecordCall, DluRect{4, 116, 38, 14})->setText(Text(kTextRecordCall));
    AddControl<CMyButton>(kIdcRecordMessage, DluRect{44, 116, 38, 14})->setText(Text(kTextRecordMessage));
    AddControl<CMyButton>(kIdcRecordSave, DluRect{84, 116, 38, 14})->setText(Text(kTextRecordSave));
    ApplyDialogFont(this);
    // Until SetRecord is called, the number and name are empty, and these are the states the
    // buttons start with.
    UpdateButtons();
}

void CLeftPanelDialRecord::SetRecord(const voice::TCallRecord *record, const std::string &heading)
{
    // A null record clears the detail, number and name together, so UpdateButtons then works from
    // empty strings.
    m_detail = record ? RecordDetailText(*record, heading) : std::string();
    m_number = record ? record->number : std::string();
    m_name = record ? record->name : std::string();
    QString shown = FromAnsi(m_detail);
    // Carriage returns are stripped so that the \r\n line ends coming from RecordDetailText give
    // single line breaks in the label.
    shown.remove(QLatin1Char('\r'));
    Item<QLabel>(kIdcRecordDetail)->setText(shown);
    UpdateButtons();
}

void CLeftPanelDialRecord::UpdateButtons()
{
    const RecordButtons states = RecordButtonStates(m_number, m_name);
    EnableItem(kIdcRecordCall, states.call);
    EnableItem(kIdcRecordMessage, states.message);
    // Save stays disabled when no save callback was given, whatever RecordButtonStates allows.
    EnableItem(kIdcRecordSave, states.save && m_save);
}

void CLeftPanelDialRecord::OnCommand(int id)
{
    // Each action checks the number again rather than relying on the button's enabled state, so a
    // command that arrives with no number does nothing.
    switch (id) {
    case kIdcRecordCall:
        // The main window refuses (text 227) while a data connection holds the card.
        if (!m_number.empty()) m_main.Dial(m_number, m_name);
        break;
    case kIdcRecordMessage:
        // The message gets one recipient, built from the stored name and number.
        if (!m_number.empty()) m_main.WriteMessage({TNamedNumber{m_name, m_number}}, {});
        break;
    case kIdcRecordSave:
        if (!m_number.empty() && m_save) m_save(m_number, m_name);
        break;
    default:
        CPanelBase::OnCommand(id);
    }
}

void CLeftPanelDialRecord::resizeEvent(QResizeEvent *event)
{
    CPanelBase::resizeEvent(event);
    // Worked example for a 300x250 panel: the detail sits at (8,8) and is 284 wide and 250-26-24 =
    // 200 high. The button row starts at y = 250-26-8 = 216, which leaves an 8-pixel gap.
    const int w = width(), h = height();
    const int buttonHeight = 26;
    GetDlgItem(kIdcRecordDetail)->setGeometry(8, 8, w - 16, h - buttonHeight - 24);
    // Each button as wide as its text needs ("Save number" beside "Call").
    PlaceButtonRow({Item<QAbstractButton>(kIdcRecordCall), Item<QAbstractButton>(kIdcRecordMessage),
                    Item<QAbstractButton>(kIdcRecordSave)},
                   QRect(8, h - buttonHeight - 8, w - 16, buttonHeight), 4);
}

// ---- CDlgRightPanelDialUpRecords

CDlgRightPanelDialUpRecords::CDlgRightPanelDialUpRecords(QWidget *parent, voice::CCallManager &calls,
                                                         CLeftPanelDialRecord &detail,
                                                         std::function<std::string(const std::string &)> nameOf,
                                                         IMessagePrompt &prompt, IDeleteConfirmation &confirmation,
                                                         const std::string &totalsPath)
    : CPanelBase(parent), m_calls(calls), m_detail(detail), m_prompt(prompt), m_confirmation(confirmation),
      m_totals(totalsPath, [this] { PostMessage(kMsgCallTimeChanged); }),
      m_model(calls, m_totals, std::move(nameOf))
{
    // m_totals' callback only posts kMsgCallTimeChanged. The Refresh it leads to therefore runs
    // later, in OnMessage, and not inside the totals' own call.
    SetTemplateSize(202, 168);
    auto *choices = AddControl<QComboBox>(kIdcCallRecordChoice, DluRect{4, 4, 90, 12});
    for (CallRecordChoice choice : {CallRecordChoice::Dialled, CallRecordChoice::Received, CallRecordChoice::Missed,
                                    CallRecordChoice::Statistics})
        choices->addItem(Text(CCallRecordsModel::ChoiceText(choice)));
    // activated fires only on user choices, not on the setCurrentIndex in ChooseView, so choosing
    // a view cannot trigger itself again.
    QObject::connect(choices, &QComboBox::activated, this,
                     [this](int index) { ChooseView(static_cast<CallRecordChoice>(index)); });

    // Both models are parented to this panel; the records model has three columns and the
    // statistics model has two.
    m_records = new CTextRowsModel({kTextColumnName, kTextColumnNumber, kTextColumnDateTime}, this);
    m_statistics = new CTextRowsModel({kTextColumnCategory, kTextColumnCallTime}, this);
    QTableView *list = MakeView(*this, kIdcCallRecordList, m_records,
                                {{90, ColumnShows::Name}, {90, ColumnShows::Number}, {95, ColumnShows::DateTime}});
    QTableView *stats = MakeView(*this, kIdcCallStatisticsList, m_statistics, {{100}, {175}});
    // Statistics rows cannot be selected. The list starts hidden, and ChooseView swaps which of
    // the two tables is shown.
    stats->setSelectionMode(QAbstractItemView::NoSelection);
    stats->hide();
    // The selection drives both the delete button's state and the detail in the left panel.
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        UpdateButtons();
        UpdateDetail();
    });
    AddControl<CMyButton>(kIdcCallRecordDelete, DluRect{96, 150, 48, 14})->setText(Text(kTextDeleteRecords));
    AddControl<CMyButton>(kIdcCallRecordClear, DluRect{150, 150, 48, 14})->setText(Text(kTextClearRecords));
    ApplyDialogFont(this);

    // The totals are loaded before the observers attach and before the first Refresh, so the
    // statistics show the stored values from the start.
    m_totals.Load();
    // m_totals is registered on all three call lists. The destructor removes it from the same
    // three, because the lists belong to calls while m_totals dies with this panel.
    for (voice::CCallRecordList *records : {&calls.Dialled(), &calls.Received(), &calls.Missed()})
        records->AddObserver(&m_totals);
    Refresh();
}

CDlgRightPanelDialUpRecords::~CDlgRightPanelDialUpRecords()
{
    for (voice::CCallRecordList *records : {&m_calls.Dialled(), &m_calls.Received(), &m_calls.Missed()})
        records->RemoveObserver(&m_totals);
    // The totals are kept with the main window, which this panel goes with.
    m_totals.Save();
}

QTableView *CDlgRightPanelDialUpRecords::List(int id) const
{
    return Item<QTableView>(id);
}

// Used both by the combo box and by other code. It keeps the combo's index in step with m_choice.
// Both tables share one rectangle, so only their visibility changes.
void CDlgRightPanelDialUpRecords::ChooseView(CallRecordChoice choice)
{
    m_choice = choice;
    Item<QComboBox>(kIdcCallRecordChoice)->setCurrentIndex(static_cast<int>(choice));
    const bool statistics = choice == CallRecordChoice::Statistics;
    List(kIdcCallRecordList)->setVisible(!statistics);
    List(kIdcCallStatisticsList)->setVisible(statistics);
    Refresh();
}

// Clearing the selection fires selectionChanged while the old rows are still present. The calls at
// the end run after both models have been reset, so the buttons and the detail match the new rows.
// Both models are refilled whatever the choice is, so switching views later shows current data.
void CDlgRightPanelDialUpRecords::Refresh()
{
    QTableView *list = List(kIdcCallRecordList);
    list->clearSelection();
    m_records->SetRows(m_model.RecordRows(m_choice));
    m_statistics->SetRows(m_model.StatisticsRows());
    UpdateButtons();
    UpdateDetail();
}

// Returns ascending row indexes, and always an empty list in the statistics view.
std::vector<int> CDlgRightPanelDialUpRecords::SelectedRows() const
{
    std::vector<int> rows;
    if (m_choice == CallRecordChoice::Statistics) return rows;
    for (const QModelIndex &index : List(kIdcCallRecordList)->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CDlgRightPanelDialUpRecords::UpdateButtons()
{
    const bool statistics = m_choice == CallRecordChoice::Statistics;
    // Delete needs a selected record row. Clear is always enabled for statistics, since the totals
    // can be cleared even when they are zero; in the other views it needs at least one row.
    EnableItem(kIdcCallRecordDelete, !statistics && !SelectedRows().empty());
    EnableItem(kIdcCallRecordClear, statistics || m_records->rowCount() > 0);
}

void CDlgRightPanelDialUpRecords::UpdateDetail()
{
    const RecordDetail detail = m_model.Detail(m_choice, SelectedRows());
    // detail.record is optional, and its address is passed only for this call; SetRecord copies
    // the number, name and text into its own strings.
    m_detail.SetRecord(detail.record ? &*detail.record : nullptr, detail.heading);
}

void CDlgRightPanelDialUpRecords::DeleteSelected()
{
    // The lists are refreshed only when the model reports a deletion. A declined confirmation
    // leaves the selection as it was.
    if (m_model.DeleteRows(m_choice, SelectedRows(), m_confirmation)) Refresh();
}

void CDlgRightPanelDialUpRecords::ClearAll()
{
    if (m_model.ClearAll(m_choice, m_prompt)) Refresh();
}

bool CDlgRightPanelDialUpRecords::OnMessage(unsigned message, uintptr_t, intptr_t, intptr_t &)
{
    // Only kMsgCallTimeChanged is claimed; every other message returns false.
    if (message != kMsgCallTimeChanged) return false;
    Refresh();
    return true;
}

void CDlgRightPanelDialUpRecords::OnCommand(int id)
{
    switch (id) {
    case kIdcCallRecordDelete:
        DeleteSelected();
        break;
    case kIdcCallRecordClear:
        ClearAll();
        break;
    default:
        CPanelBase::OnCommand(id);
    }
}

void CDlgRightPanelDialUpRecords::keyPressEvent(QKeyEvent *event)
{
    // The Delete key does the same as the delete button, even while that button is disabled. The
    // model returns early when there is nothing to delete.
    if (event->key() == Qt::Key_Delete) {
        DeleteSelected();
        return event->accept();
    }
    CPanelBase::keyPressEvent(event);
}

void CDlgRightPanelDialUpRecords::resizeEvent(QResizeEvent *event)
{
    CPanelBase::resizeEvent(event);
    LayoutControls();
}

void CDlgRightPanelDialUpRecords::LayoutControls()
{
    const int w = width(), h = height();
    const int buttonHeight = 26, buttonWidth = 84;
    GetDlgItem(kIdcCallRecordChoice)->setGeometry(8, 8, 160, 24);
    // Worked example for a 400x300 panel: the list is 384 wide and 300-40-26-16 = 218 high at
    // (8,40). Clear sits at x=308, Delete at x=400-16-168 = 216, so the buttons are 8 pixels
    // apart, and both are at y=266.
    const QRect list(8, 40, w - 16, h - 40 - buttonHeight - 16);
    GetDlgItem(kIdcCallRecordList)->setGeometry(list);
    GetDlgItem(kIdcCallStatisticsList)->setGeometry(list);
    GetDlgItem(kIdcCallRecordClear)->setGeometry(w - 8 - buttonWidth, h - 8 - buttonHeight, buttonWidth, buttonHeight);
    GetDlgItem(kIdcCallRecordDelete)
        ->setGeometry(w - 16 - 2 * buttonWidth, h - 8 - buttonHeight, buttonWidth, buttonHeight);
}

} // namespace carddash::ui
