// The phonebook's lists.
#include "carddash/ui/PBListCtrl.h"

#include "carddash/ui/PhonebookWindowModel.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/ReportList.h"

#include <QHeaderView>

#include <algorithm>
#include <mutex>

namespace carddash::ui {

// ---- CAnsiRowsModel

void CAnsiRowsModel::SetColumns(const std::vector<int> &texts)
{
    // A full reset makes views re-read the column count and headers.
    beginResetModel();
    m_headers.clear();
    for (int text : texts)
        m_headers.push_back(Text(text));
    endResetModel();
}

void CAnsiRowsModel::SetRows(std::vector<AnsiRow> rows)
{
    // Replaces every row in a single reset rather than row by row.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void CAnsiRowsModel::SetRow(int row, AnsiRow texts)
{
    // Negative rows are ignored. Any row at or past the end appends one row at the end: with 5
    // rows, row 9 becomes row 5.
    if (row < 0) return;
    if (row >= static_cast<int>(m_rows.size())) {
        const int at = static_cast<int>(m_rows.size());
        beginInsertRows({}, at, at);
        m_rows.push_back(std::move(texts));
        endInsertRows();
        return;
    }
    m_rows[static_cast<size_t>(row)] = std::move(texts);
    // An update in place signals every column of that row.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void CAnsiRowsModel::RemoveRow(int row)
{
    // Out-of-range rows are ignored.
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

int CAnsiRowsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CAnsiRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant CAnsiRowsModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= static_cast<int>(m_rows.size())) return {};
    const AnsiRow &row = m_rows[static_cast<size_t>(index.row())];
    // Rows shorter than the headers show empty text. For example, a basic record has two fields
    // under six columns.
    if (index.column() >= static_cast<int>(row.size())) return QString();
    // A remark of several lines shows on one.
    QString text = FromAnsi(row[static_cast<size_t>(index.column())]);
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    return text;
}

QVariant CAnsiRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal headers are given; the vertical header is hidden by SetUpReportList.
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(m_headers.size())) return {};
    if (role == Qt::DisplayRole) return m_headers[static_cast<size_t>(section)];
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

// ---- Report lists

QTableView *SetUpReportList(QTableView &view, CAnsiRowsModel &model, std::vector<TColumnFit> columns)
{
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setShowGrid(true);
    view.setWordWrap(false);
    view.setSortingEnabled(false);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font's line height plus 6 pixels.
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 6);
    view.horizontalHeader()->setHighlightSections(false);
    view.horizontalHeader()->setSectionsClickable(true);
    view.horizontalHeader()->setStretchLastSection(true);
    view.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Initial widths are set first, and then the same column list is handed to KeepColumnsFitted.
    for (size_t c = 0; c < columns.size(); ++c)
        view.setColumnWidth(static_cast<int>(c), columns[c].width);
    KeepColumnsFitted(&view, std::move(columns));
    return &view;
}

std::vector<int> SelectedRows(const QTableView &view)
{
    std::vector<int> rows;
    // No selection model gives an empty result.
    if (!view.selectionModel()) return rows;
    for (const QModelIndex &index : view.selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Sorted ascending, so callers get row order whatever order the rows were selected in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// ---- CPBListCtrl

CPBListCtrl::CPBListCtrl(QWidget *parent) : QTableView(parent), m_model(this)
{
    // Six columns, matching the six fields RowOf gives an extended contact.
    m_model.SetColumns({kTextPbName, kTextPbMobile, kTextPbHome, kTextPbOffice, kTextPbEmail, kTextPbRemark});
    SetUpReportList(*this, m_model,
                    {{130, ColumnShows::Name},
                     {130, ColumnShows::Number},
                     {110, ColumnShows::Number},
                     {110, ColumnShows::Number},
                     {160, ColumnShows::Free},
                     {200, ColumnShows::Free}});
}

AnsiRow CPBListCtrl::RowOf(const contacts::TPhoneBookItem &record)
{
    // An extended contact fills all six columns. Any other record fills only name and mobile.
    if (const contacts::TPhoneBookItemEx *contact = contacts::AsContact(&record))
        return {contact->name, contact->mobile, contact->home, contact->office, contact->email, contact->remark};
    return {record.name, record.mobile};
}

void CPBListCtrl::SetPhonebook(contacts::CPhonebook *store)
{
    // Setting the same store again does not refresh the list.
    if (store == m_store) return;
    m_store = store;
    Refresh();
}

void CPBListCtrl::Refresh()
{
    std::vector<AnsiRow> rows;
    // A null store leaves the list empty. Null records are skipped.
    if (m_store) {
        // The records do not change while they are copied.
        std::lock_guard<std::mutex> guard(m_store->RecordLock());
        const int count = m_store->GetCount();
        rows.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            if (const contacts::TPhoneBookItem *record = m_store->GetAt(i)) rows.push_back(RowOf(*record));
    }
    // Clearing the selection before the reset avoids selected rows pointing at replaced data.
    clearSelection();
    m_model.SetRows(std::move(rows));
}

void CPBListCtrl::UpdateItem(int index)
{
    if (!m_store) return;
    AnsiRow row;
    {
        // Only the read is locked; the model is updated after the lock is released.
        std::lock_guard<std::mutex> guard(m_store->RecordLock());
        const contacts::TPhoneBookItem *record = m_store->GetAt(index);
        if (!record) return;
        row = RowOf(*record);
    }
    // The index is clamped to the row count, so an index past the end appends. With 3 rows, index
    // 7 becomes row 3.
    m_model.SetRow(std::min(index, m_model.rowCount()), std::move(row));
}

void CPBListCtrl::DeleteItem(int index)
{
    // Removes only the displayed row; the store is not touched here.
    m_model.RemoveRow(index);
}

} // namespace carddash::ui
