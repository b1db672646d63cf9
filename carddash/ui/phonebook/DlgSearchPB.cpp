// The contact search window.
#include "carddash/ui/DlgSearchPB.h"
#include "card/DashEvents.h"

#include "card/TextTable.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/MyButton.h"
#include "carddash/ui/PhonebookWindowModel.h"
#include "carddash/ui/QtText.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace carddash::ui {
namespace {


} // namespace

void CFindList::keyPressEvent(QKeyEvent *event)
{
    // Delete goes to the callback only when one is set. Otherwise the key gets the default table
    // handling.
    if (event->key() == Qt::Key_Delete && onDeleteKey) {
        onDeleteKey();
        return event->accept();
    }
    QTableView::keyPressEvent(event);
}

CDlgSearchPB::CDlgSearchPB(bool onlineLock, contacts::CPhonebookSet &set, IMessagePrompt &message,
                           IDeleteConfirmation &confirmDelete, IProgressRunner &progress, QWidget *parent)
    : CDialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_set(set),
      m_search(set, onlineLock, message, confirmDelete, progress), m_rows(this)
{
    SetDialogFont(DialogFont());
    SetTemplateSize(243, 189);
    AddControl<QLabel>(kIdcSearchNameLabel, DluRect{7, 9, 48, 10});
    AddControl<QLineEdit>(kIdcSearchName, DluRect{57, 7, 125, 12});
    AddControl<QLabel>(kIdcSearchNumberLabel, DluRect{7, 25, 48, 10});
    AddControl<QLineEdit>(kIdcSearchNumber, DluRect{57, 23, 125, 12});
    auto *list = AddControl<CFindList>(kIdcSearchList, DluRect{7, 42, 175, 140});
    // The third column shows each hit's location and uses the phonebook caption text as its
    // header.
    m_rows.SetColumns({kTextPbName, kTextPbPhoneNumber, kTextPbCaption});
    // Name and number columns are 100 wide with fit hints. The location column is 80 wide with no
    // hint.
    SetUpReportList(*list, m_rows, {{100, ColumnShows::Name}, {100, ColumnShows::Number}, {80}});
    list->onDeleteKey = [this] { DeleteSelected(); };
    AddControl<CMyButton>(kIdcSearchFind, DluRect{188, 7, 48, 14});
    AddControl<CMyButton>(kIdcSearchDelete, DluRect{188, 25, 48, 14});
    AddControl<CMyButton>(kIdcSearchCall, DluRect{188, 43, 48, 14});
    AddControl<CMyButton>(kIdcSearchMessage, DluRect{188, 61, 48, 14});
    AddControl<CMyButton>(IDC_CANCEL, DluRect{188, 168, 48, 14});
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { RefreshButtons(); });
    // Removing a row does not always change the selection, so buttons are also refreshed when rows
    // are removed.
    QObject::connect(&m_rows, &QAbstractItemModel::rowsRemoved, this, [this] { RefreshButtons(); });
}

CFindList *CDlgSearchPB::List() const
{
    return Item<CFindList>(kIdcSearchList);
}

void CDlgSearchPB::OnInitDialog()
{
    SetWindowText(carddash::GetText(kTextPbFind));
    SetDlgItemText(kIdcSearchNameLabel, carddash::GetText(kTextPbName));
    SetDlgItemText(kIdcSearchNumberLabel, carddash::GetText(kTextPbPhoneNumber));
    SetDlgItemText(kIdcSearchFind, carddash::GetText(kTextPbFind));
    SetDlgItemText(kIdcSearchDelete, carddash::GetText(kTextPbDelete));
    SetDlgItemText(kIdcSearchCall, carddash::GetText(kTextPbCall));
    SetDlgItemText(kIdcSearchMessage, carddash::GetText(kTextPbMessage));
    SetDlgItemText(IDC_CANCEL, carddash::GetText(kTextPbClose));
    setFixedSize(size());
    ApplyDialogFont(this);
    // The buttons are set for the starting state, with no hits and no selection.
    RefreshButtons();
    GetDlgItem(kIdcSearchName)->setFocus();
}

void CDlgSearchPB::Search()
{
    // Both fields are passed to the search as typed; either one may be empty.
    m_search.Search(GetDlgItemText(kIdcSearchName), GetDlgItemText(kIdcSearchNumber));
    std::vector<AnsiRow> rows;
    const std::vector<contacts::TFindResult> &hits = m_search.Results().Hits();
    rows.reserve(hits.size());
    // One row per hit. The location text is looked up by the hit's index, so rows and hits keep
    // the same order.
    for (int row = 0; row < static_cast<int>(hits.size()); ++row) {
        const contacts::TFindResult &hit = hits[static_cast<size_t>(row)];
        rows.push_back({hit.name, hit.number, carddash::GetText(m_search.RowLocationText(row))});
    }
    // The selection is cleared before the model reset so no stale row stays selected.
    List()->clearSelection();
    m_rows.SetRows(std::move(rows));
    RefreshButtons();
}

void CDlgSearchPB::DeleteSelected()
{
    const std::vector<int> rows = SelectedRows(*List());
    if (rows.empty()) return;
    // The sorted row indices go to the search object, which owns the actual deletion.
    m_search.DeleteRows(rows, this);
    RefreshButtons();
}

void CDlgSearchPB::Choose(int action)
{
    const std::vector<int> rows = SelectedRows(*List());
    if (rows.empty()) return;
    // Records the rows and action in the search object. RunSearchWindow reads them through Action
    // and Selection once DoModal returns IDC_OK.
    m_search.Choose(rows, action);
    EndDialog(IDC_OK);
}

void CDlgSearchPB::RefreshButtons()
{
    // Button states depend only on how many rows are selected.
    const SearchButtons b = SearchButtonStates(static_cast<int>(SelectedRows(*List()).size()));
    EnableItem(kIdcSearchDelete, b.del);
    EnableItem(kIdcSearchCall, b.call);
    EnableItem(kIdcSearchMessage, b.message);
}

void CDlgSearchPB::OnCommand(int id)
{
    switch (id) {
    case kIdcSearchFind:
        Search();
        return;
    case kIdcSearchDelete:
        DeleteSelected();
        return;
    case kIdcSearchCall:
        Choose(kPbActionCall);
        return;
    case kIdcSearchMessage:
        Choose(kPbActionMessage);
        return;
    default:
        CDialogBase::OnCommand(id);
    }
}

void CDlgSearchPB::DeleteRow(int row)
{
    // The row travels in wParam. OnMessage removes it from the model, and rowsRemoved then
    // refreshes the buttons.
    SendMessage(kMsgFindDeleteRow, static_cast<uintptr_t>(row));
}

bool CDlgSearchPB::OnMessage(unsigned message, uintptr_t wParam, intptr_t, intptr_t &)
{
    if (message != kMsgFindDeleteRow) return false;
    m_rows.RemoveRow(static_cast<int>(wParam));
    return true;
}

} // namespace carddash::ui
