// The call-record view (panel pair 4): on the right the lists of dialled,
// received and missed calls and the call statistics, with Delete and Clear;
// on the left one record with Call, Message and Save. The right panel
// keeps the call time totals ("totalcalltime.txt") and writes them back
// when it goes with the main window.
#pragma once

#include "card/UserPrompts.h"
#include "carddash/ui/CallRecordsModel.h"
#include "carddash/ui/MainCtrl.h"
#include "carddash/ui/PanelBase.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <string>

class QTableView;

namespace carddash::ui {

// Rows of texts under their column headers, for a QTableView.
class CTextRowsModel : public QAbstractTableModel {
public:
    explicit CTextRowsModel(std::vector<int> headerTexts, QObject *parent = nullptr);
    void SetRows(std::vector<CallRecordRow> rows);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Headers read the text table again (after a language change).
    void RefreshHeaders();

private:
    std::vector<int> m_headers;
    std::vector<CallRecordRow> m_rows;
};

class CLeftPanelDialRecord : public CPanelBase {
public:
    // save: the save-number workflow with (number, name); true when saved
    // (none: the Save button stays disabled).
    CLeftPanelDialRecord(QWidget *parent, IMainCtrl &main,
                         std::function<bool(const std::string &, const std::string &)> save);
    // The record shown (none: empty) under its heading.
    void SetRecord(const voice::TCallRecord *record, const std::string &heading);
    std::string DetailText() const { return m_detail; }
    const std::string &Number() const { return m_number; }
    const std::string &Name() const { return m_name; }

protected:
    void OnCommand(int id) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void UpdateButtons();
    IMainCtrl &m_main;
    std::function<bool(const std::string &, const std::string &)> m_save;
    std::string m_detail, m_number, m_name;
};

class CDlgRightPanelDialUpRecords : public CPanelBase {
public:
    // totalsPath: "totalcalltime.txt" (default: the user data folder's).
    CDlgRightPanelDialUpRecords(QWidget *parent, voice::CCallManager &calls, CLeftPanelDialRecord &detail,
                                std::function<std::string(const std::string &)> nameOf, IMessagePrompt &prompt,
                                IDeleteConfirmation &confirmation, const std::string &totalsPath = {});
    ~CDlgRightPanelDialUpRecords() override;

    void ChooseView(CallRecordChoice choice);
    CallRecordChoice Choice() const { return m_choice; }
    // Delete (button or key) of the selected rows, and Clear.
    void DeleteSelected();
    void ClearAll();
    // Reads the lists again (names changed: message 1053).
    void Refresh();
    QTableView *List(int id) const;
    voice::CCallTimeTotals &Totals() { return m_totals; }

protected:
    bool OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t &result) override;
    void OnCommand(int id) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::vector<int> SelectedRows() const;
    void UpdateButtons();
    void UpdateDetail();
    void LayoutControls();

    voice::CCallManager &m_calls;
    CLeftPanelDialRecord &m_detail;
    IMessagePrompt &m_prompt;
    IDeleteConfirmation &m_confirmation;
    voice::CCallTimeTotals m_totals;
    CCallRecordsModel m_model;
    CTextRowsModel *m_records = nullptr;
    CTextRowsModel *m_statistics = nullptr;
    CallRecordChoice m_choice = CallRecordChoice::Dialled;
};

} // namespace carddash::ui
