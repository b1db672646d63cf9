// The message list: a box's rows as a table model, and the list view that
// observes the box.
#include "SMSWidgets.h"
#include "card/SMSNames.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/ReportList.h"
#include "carddash/ui/SMSPanels.h"

#include <QEvent>
#include <QFont>
#include <QHeaderView>

namespace carddash::ui {

namespace {
// More queued changes than this are taken by reading the box again.
constexpr size_t kMaxQueuedChanges = 64;
constexpr int kColumnHeaders[kSMSColumnCount] = {kTextSMSName, kTextSMSNumber, kTextPriority, kTextSMSDate,
                                                 kTextSMSContent};

// The text column shows one line of the message.
QString OneLine(const std::string &text)
{
    QString shown = FromAnsi(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return shown;
}
} // namespace

// ---- CSMSListModel

CSMSListModel::CSMSListModel(NameOfNumber names, QObject *parent)
    : QAbstractTableModel(parent), m_rows(std::move(names))
{
}

void CSMSListModel::Assign(const std::vector<TSMSRecord> &records)
{
    beginResetModel();
    m_rows.Assign(records);
    endResetModel();
}

void CSMSListModel::Insert(int index, const TSMSRecord &record)
{
    index = std::clamp(index, 0, m_rows.Count());
    beginInsertRows({}, index, index);
    m_rows.Insert(index, record);
    endInsertRows();
}

void CSMSListModel::Update(int index, const TSMSRecord &record)
{
    if (index < 0 || index >= m_rows.Count()) return;
    m_rows.Update(index, record);
    emit dataChanged(this->index(index, 0), this->index(index, kSMSColumnCount - 1));
}

void CSMSListModel::Remove(int index)
{
    if (index < 0 || index >= m_rows.Count()) return;
    beginRemoveRows({}, index, index);
    m_rows.Remove(index);
    endRemoveRows();
}

void CSMSListModel::RefreshNames()
{
    m_rows.RefreshNames();
    if (m_rows.Count() > 0) emit dataChanged(index(0, 0), index(m_rows.Count() - 1, 0));
}

int CSMSListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.Count();
}

int CSMSListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kSMSColumnCount;
}

QVariant CSMSListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.Count()) return {};
    const SMSRow &row = m_rows.At(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 4 ? OneLine(row.record.text) : FromAnsi(CSMSRows::Cell(row, index.column()));
    case Qt::DecorationRole:
        if (index.column() == 0)
            if (std::optional<int> icon = CSMSRows::Icon(row)) return sms_widgets::StateIcon(*icon);
        return {};
    case Qt::FontRole:
        if (row.record.state == kSMSUnread) return m_boldFont;
        return {};
    case Qt::ToolTipRole:
        return index.column() == 4 ? LabelText(row.record.text) : QVariant();
    default:
        return {};
    }
}

QVariant CSMSListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kSMSColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return Text(kColumnHeaders[section]);
}

// ---- CSMSListCtrl

CSMSListCtrl::CSMSListCtrl(QWidget *parent, CWindowHandle owner, NameOfNumber names)
    : QTableView(parent), m_owner(std::move(owner)), m_model(std::move(names), this)
{
    setModel(&m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setIconSize(QSize(16, 16));
    verticalHeader()->hide();
    // Every row is one line high: the view never measures its rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    FitColumns();
}

void CSMSListCtrl::FitColumns()
{
    QFont unreadFont = font();
    unreadFont.setBold(true);
    m_model.SetUnreadFont(unreadFont);
    // The name (with the icon), the number and the whole time show whole,
    // the text takes the rest of the row (it is shown whole in the left
    // panel and as the tool tip); a row wider than the panel scrolls.
    for (int column = 0; column < kSMSColumnCount; ++column)
        setColumnWidth(column, kSMSColumnWidths[column]);
    KeepColumnsFitted(this, {{kSMSColumnWidths[0], ColumnShows::Name},
                             {kSMSColumnWidths[1], ColumnShows::Number},
                             {kSMSColumnWidths[2]},
                             {kSMSColumnWidths[3], ColumnShows::DateTime},
                             {kSMSColumnWidths[4], ColumnShows::Free}});
}

void CSMSListCtrl::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
        FitColumns();
    }
}

CSMSListCtrl::~CSMSListCtrl()
{
    if (m_box) m_box->RemoveObserver(this);
}

void CSMSListCtrl::ShowBox(CSMSBox *box)
{
    if (m_box && m_box != box) m_box->RemoveObserver(this);
    if (box && m_box != box) box->AddObserver(this);
    m_box = box;
    Rebuild();
}

void CSMSListCtrl::Rebuild()
{
    std::vector<TSMSRecord> records;
    if (m_box) {
        // The copy and the emptied queue belong together: what the box told
        // before the copy is in it.
        std::lock_guard<platform::CriticalSection> boxGuard(m_box->Lock());
        records = m_box->Snapshot();
        std::lock_guard<std::mutex> guard(m_lock);
        m_queue.clear();
        m_resetPending = false;
    } else {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queue.clear();
        m_resetPending = false;
    }
    m_model.Assign(records);
}

void CSMSListCtrl::OnInserted(int index, const TSMSRecord &record)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queue.push_back({true, index, record});
    }
    m_owner.PostMessage(kMsgSMSRowsInserted, static_cast<uintptr_t>(CDialogBase::ControlId(this)), 0);
}

void CSMSListCtrl::OnUpdated(int index, const TSMSRecord &record)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queue.push_back({false, index, record});
    }
    m_owner.PostMessage(kMsgSMSRowsUpdated, static_cast<uintptr_t>(CDialogBase::ControlId(this)), 0);
}

void CSMSListCtrl::OnReset()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_resetPending = true;
    }
    m_owner.PostMessage(kMsgSMSRowsReset, static_cast<uintptr_t>(CDialogBase::ControlId(this)), 0);
}

void CSMSListCtrl::ProcessQueue(unsigned)
{
    std::vector<Pending> queue;
    bool reset = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        queue.swap(m_queue);
        reset = m_resetPending;
        m_resetPending = false;
    }
    if (reset || queue.size() > kMaxQueuedChanges) {
        // The box was reordered (sorted, loaded), or filled with many at
        // once: it is taken whole.
        Rebuild();
        return;
    }
    for (const Pending &change : queue) {
        if (change.inserted) {
            m_model.Insert(change.index, change.record);
            continue;
        }
        // A notice that replaced one of another row (voice mail) moved it to
        // the front: the rows are taken again.
        const bool sameRow = change.index >= 0 && change.index < m_model.Rows().Count() &&
                             m_model.Rows().At(change.index).record.id == change.record.id &&
                             m_model.Rows().At(change.index).record.number == change.record.number;
        if (!sameRow) {
            Rebuild();
            return;
        }
        m_model.Update(change.index, change.record);
    }
}

std::vector<int> CSMSListCtrl::SelectedRows() const
{
    std::vector<int> rows;
    if (!selectionModel()) return rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int CSMSListCtrl::SingleSelectedRow() const
{
    const std::vector<int> rows = SelectedRows();
    return rows.size() == 1 ? rows.front() : -1;
}

} // namespace carddash::ui
