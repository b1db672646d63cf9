// The phonebook's lists on Qt's model/view classes, so that a store of
// 9999 contacts shows, scrolls and re-sorts at once: CAnsiRowsModel holds
// the rows' texts (bytes in the ANSI code page, turned into QStrings only
// for the rows on screen); CPBListCtrl is the phonebook window's contact
// list over one store.
#pragma once

#include "card/contacts/Phonebook.h"
#include "carddash/ui/ReportList.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <string>
#include <vector>

namespace carddash::ui {

using AnsiRow = std::vector<std::string>;

class CAnsiRowsModel : public QAbstractTableModel {
public:
    explicit CAnsiRowsModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    // Column titles (texts of the text table) and their widths in pixels.
    void SetColumns(const std::vector<int> &texts);
    void SetRows(std::vector<AnsiRow> rows);
    // Rewrites a row; a row past the last is added.
    void SetRow(int row, AnsiRow texts);
    void RemoveRow(int row);
    const std::vector<AnsiRow> &Rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<QString> m_headers;
    std::vector<AnsiRow> m_rows;
};

// A report list: full-row and multiple selection, grid lines, no editing,
// fixed row heights, its columns kept fitted (KeepColumnsFitted).
QTableView *SetUpReportList(QTableView &view, CAnsiRowsModel &model, std::vector<TColumnFit> columns);
// The selected rows in ascending order.
std::vector<int> SelectedRows(const QTableView &view);

class CPBListCtrl : public QTableView {
public:
    explicit CPBListCtrl(QWidget *parent = nullptr);

    // Shows the store; refills only when it differs from the one shown.
    void SetPhonebook(contacts::CPhonebook *store);
    contacts::CPhonebook *Phonebook() const { return m_store; }
    // Refills from the store.
    void Refresh();
    // Rewrites the row from the store's record at the same index; a row
    // past the last is added.
    void UpdateItem(int index);
    void DeleteItem(int index);
    int Count() const { return m_model.rowCount(); }
    CAnsiRowsModel &Model() { return m_model; }

    // The texts of a record's row: name and mobile number; for a PC
    // contact also home, office, email and remark.
    static AnsiRow RowOf(const contacts::TPhoneBookItem &record);

private:
    CAnsiRowsModel m_model;
    contacts::CPhonebook *m_store = nullptr;
};

} // namespace carddash::ui
