// CDlgSearchPB: the contact search window (template 290), a modal dialog
// over the main window: finds contacts by a part of the name and/or of a
// number in every store, deletes the numbers found, and hands (name,
// number) pairs back for a call or a message.
#pragma once

#include "card/UserPrompts.h"
#include "card/contacts/PhonebookSet.h"
#include "card/contacts/PhonebookWorkflows.h"
#include "carddash/ui/PBListCtrl.h"
#include "carddash/ui/WindowBase.h"

#include <functional>
#include <vector>

namespace carddash::ui {

// The hits list: the Delete key while it has the focus deletes.
class CFindList : public QTableView {
public:
    explicit CFindList(QWidget *parent = nullptr) : QTableView(parent) {}
    std::function<void()> onDeleteKey;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class CDlgSearchPB : public CDialogBase, private contacts::IFindListView {
public:
    CDlgSearchPB(bool onlineLock, contacts::CPhonebookSet &set, IMessagePrompt &message,
                 IDeleteConfirmation &confirmDelete, IProgressRunner &progress, QWidget *parent = nullptr);

    // After OK: the pairs of the selected rows in row order, and the action.
    const std::vector<Recipient> &Selection() const { return m_search.Selection(); }
    int Action() const { return m_search.Action(); }

    CFindList *List() const;
    CAnsiRowsModel &Rows() { return m_rows; }
    // The search of the two boxes (button 1000, Enter).
    void Search();
    void DeleteSelected();

protected:
    void OnInitDialog() override;
    void OnCommand(int id) override;
    // Enter anywhere searches.
    void OnOK() override { Search(); }
    bool OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t &result) override;

private:
    // The delete worker's row removals, on the window's thread.
    void DeleteRow(int row) override;
    void RefreshButtons();
    void Choose(int action);

    contacts::CPhonebookSet &m_set;
    contacts::CPhonebookSearchModel m_search;
    CAnsiRowsModel m_rows;
};

} // namespace carddash::ui
