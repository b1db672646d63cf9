// The phonebook window.
#include "carddash/ui/DlgPhoneBook.h"
#include "card/DashEvents.h"

#include "card/TextTable.h"
#include "card/contacts/PhonebookEmbed.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/DlgSearchPB.h"
#include "carddash/ui/MyButton.h"
#include "carddash/ui/PhoneBookDialogs.h"
#include "carddash/ui/QtText.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>

namespace carddash::ui {
namespace {

// The workers' list changes, sent to the window's thread.

std::string WithDots(int text)
{
    // Adds "..." only when the label lacks it. For example, "Find" becomes "Find...", while
    // "New..." stays unchanged.
    std::string label = carddash::GetText(text);
    if (label.find("...") == std::string::npos) label += "...";
    return label;
}

// One bottom-row button: its control id, its text id, and whether its label gets dots.
struct BottomButton {
    int id, text;
    bool dots;
};
// The order here is the left-to-right order on screen. Starting at x=7 with a step of 49, Close,
// the seventh button, lands at 7+6*49=301.
constexpr BottomButton kBottomButtons[] = {
    {kIdcPbNew, kTextPbNew, true},      {kIdcPbEdit, kTextPbEdit, true},  {kIdcPbDelete, kTextPbDelete, false},
    {kIdcPbClear, kTextPbClear, false}, {kIdcPbCopy, kTextPbCopy, false}, {kIdcPbCopyAll, kTextPbCopyAll, false},
    {IDC_CANCEL, kTextPbClose, false},
};

} // namespace

CDlgPhoneBook::CDlgPhoneBook(bool onlineLock, contacts::CPhonebookSet &set, const PhonebookWindowPrompts &prompts,
                             CWindowHandle mainWindow, QWidget *parent)
    : CDialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_onlineLock(onlineLock), m_set(set),
      m_prompts(prompts),
      m_flows(set, {prompts.message, prompts.confirmDelete, prompts.progress, prompts.detail, prompts.destination}),
      m_main(std::move(mainWindow)), m_model(set.HasRuim())
{
    SetDialogFont(DialogFont());
    SetTemplateSize(354, 213);
    auto *locations = AddControl<QComboBox>(kIdcPbLocation, DluRect{6, 5, 76, 12});
    auto *cardLists = AddControl<QComboBox>(kIdcPbCardList, DluRect{86, 5, 84, 12});
    AddControl<CMyButton>(kIdcPbFind, DluRect{192, 4, 50, 14});
    AddControl<CMyButton>(kIdcPbCall, DluRect{246, 4, 50, 14});
    AddControl<CMyButton>(kIdcPbMessage, DluRect{300, 4, 48, 14});
    auto *list = AddControl<CPBListCtrl>(kIdcPbContacts, DluRect{6, 22, 342, 166});
    // Each button is 46 DLUs wide and placed 49 apart, leaving a 3-DLU gap.
    int x = 7;
    for (const BottomButton &b : kBottomButtons) {
        AddControl<CMyButton>(b.id, DluRect{x, 194, 46, 14});
        x += 49;
    }
    // Each combo passes its own new entry plus the other combo's current entry. That way the
    // chosen location always depends on both combos.
    QObject::connect(locations, &QComboBox::activated, this,
                     [this, cardLists](int entry) { ChooseLocation(entry, cardLists->currentIndex()); });
    QObject::connect(cardLists, &QComboBox::activated, this,
                     [this, locations](int entry) { ChooseLocation(locations->currentIndex(), entry); });
    QObject::connect(list->horizontalHeader(), &QHeaderView::sectionClicked, this,
                     [this](int column) { OnColumnClick(column); });
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { RefreshButtons(); });
    // A double-click edits only when exactly one row is selected.
    QObject::connect(list, &QAbstractItemView::doubleClicked, this, [this] {
        if (SelectedRows().size() == 1) OnEdit();
    });
}

CPBListCtrl *CDlgPhoneBook::List() const
{
    return Item<CPBListCtrl>(kIdcPbContacts);
}

std::vector<int> CDlgPhoneBook::SelectedRows() const
{
    return carddash::ui::SelectedRows(*List());
}

// Resolves the current m_location through the flows. OnInitDialog sets m_location through
// ChooseLocation before the list is filled.
contacts::CPhonebook &CDlgPhoneBook::Store()
{
    return m_flows.StoreOf(m_location);
}

void CDlgPhoneBook::OnInitDialog()
{
    SetWindowText(carddash::GetText(kTextPbCaption));
    auto *locations = Item<QComboBox>(kIdcPbLocation);
    // The location entries come from the model, so their count depends on the RUIM flag given to
    // it.
    for (int text : m_model.LocationTexts())
        locations->addItem(Text(text));
    auto *cardLists = Item<QComboBox>(kIdcPbCardList);
    for (int text : CPhonebookWindowModel::CardListTexts())
        cardLists->addItem(Text(text));
    SetDlgItemText(kIdcPbCall, carddash::GetText(kTextPbCall));
    SetDlgItemText(kIdcPbMessage, carddash::GetText(kTextPbMessage));
    SetDlgItemText(kIdcPbFind, WithDots(kTextPbFind));
    for (const BottomButton &b : kBottomButtons)
        SetDlgItemText(b.id, b.dots ? WithDots(b.text) : carddash::GetText(b.text));
    // The search window is reached from here (the main window has no
    // other way to it), so Find stays visible.
    setFixedSize(size());
    ApplyDialogFont(this);
    // Selecting the first entry of both combos loads the first store into the list and sets the
    // buttons.
    ChooseLocation(0, 0);
    List()->setFocus();
}

void CDlgPhoneBook::ChooseLocation(int locationEntry, int cardListEntry)
{
    auto *locations = Item<QComboBox>(kIdcPbLocation);
    auto *cardLists = Item<QComboBox>(kIdcPbCardList);
    // The combos are set first and then read back, so the model gets exactly what the combos show.
    locations->setCurrentIndex(locationEntry);
    cardLists->setCurrentIndex(cardListEntry);
    m_location = m_model.LocationOf(locations->currentIndex(), cardLists->currentIndex());
    OnLocationChosen();
}

void CDlgPhoneBook::OnLocationChosen()
{
    contacts::CPhonebook &store = Store();
    // A card location is read from the card the first time (nothing is
    // read while online without Relayer).
    if (auto *card = dynamic_cast<contacts::CPhonebookEmbed *>(&store)) card->EnsureLoaded(true);
    // Every choice of a location sorts the store ascending again.
    store.Sort(true);
    CPBListCtrl *list = List();
    // When the store is unchanged, the list only re-reads it. A new store goes through
    // SetPhonebook, which refreshes the list itself.
    if (list->Phonebook() == &store)
        list->Refresh();
    else
        list->SetPhonebook(&store);
    // The card-list combo is shown only for locations the model says use it.
    ShowItem(kIdcPbCardList, CPhonebookWindowModel::ShowsCardList(m_location));
    RefreshButtons();
}

void CDlgPhoneBook::OnColumnClick(int column)
{
    bool ascending = true;
    // ColumnClick sets the direction through its out parameter. A false result means the column
    // does not sort, and nothing changes.
    if (!CPhonebookWindowModel::ColumnClick(column, ascending)) return;
    Store().Sort(ascending);
    List()->Refresh();
    RefreshButtons();
}

void CDlgPhoneBook::RefreshButtons()
{
    contacts::CPhonebook &store = Store();
    // The enabled state of every button follows from the location, the store's count and capacity,
    // the number of selected rows, and the online lock.
    const PhonebookButtons b = CPhonebookWindowModel::Buttons(m_location, store.GetCount(), store.GetCapacity(),
                                                              static_cast<int>(SelectedRows().size()), m_onlineLock);
    EnableItem(kIdcPbCall, b.call);
    EnableItem(kIdcPbMessage, b.message);
    EnableItem(kIdcPbNew, b.newContact);
    EnableItem(kIdcPbEdit, b.edit);
    EnableItem(kIdcPbDelete, b.del);
    EnableItem(kIdcPbClear, b.clear);
    EnableItem(kIdcPbCopy, b.copy);
    EnableItem(kIdcPbCopyAll, b.copyAll);
}

void CDlgPhoneBook::OnCommand(int id)
{
    switch (id) {
    case kIdcPbCall:
        OnCall();
        return;
    case kIdcPbMessage:
        OnMessageButton();
        return;
    case kIdcPbNew:
        OnNew();
        return;
    case kIdcPbEdit:
        OnEdit();
        return;
    case kIdcPbDelete:
        OnDelete(false);
        return;
    case kIdcPbClear:
        OnDelete(true);
        return;
    case kIdcPbCopy:
        OnCopy(false);
        return;
    case kIdcPbCopyAll:
        OnCopy(true);
        return;
    case kIdcPbFind:
        OnFind();
        return;
    default:
        // Every other id goes to the base dialog, including Close (IDC_CANCEL).
        CDialogBase::OnCommand(id);
    }
}

void CDlgPhoneBook::OnCall()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    contacts::CPhonebook &store = Store();
    // Only the first selected row is called.
    const contacts::TPhoneBookItem *record = store.GetAt(rows.front());
    if (!record) return;
    const std::vector<std::string> numbers = CPhonebookWindowModel::CallNumbers(*record);
    if (numbers.empty()) return;
    const std::string name = record->name;
    std::string number = numbers.front();
    // The user is asked to choose only when the record has several numbers. Home and office are
    // empty for records that are not extended contacts. Declining the choice leaves the window
    // open.
    if (numbers.size() > 1) {
        const contacts::TPhoneBookItemEx *contact = contacts::AsContact(record);
        const std::string mobile = record->mobile;
        const std::string home = contact ? contact->home : std::string();
        const std::string office = contact ? contact->office : std::string();
        if (!m_prompts.numberChoice.ChooseNumber(mobile, home, office, number)) return;
    }
    // A call always hands back exactly one name and number pair. The caller reads it after DoModal
    // returns IDC_OK.
    m_selection = {{name, number}};
    m_action = kPbActionCall;
    EndDialog(IDC_OK);
}

void CDlgPhoneBook::OnMessageButton()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    contacts::CPhonebook &store = Store();
    m_selection.clear();
    // One entry per selected row, each with the number the model picks for messages. Rows whose
    // record is missing are skipped.
    for (int row : rows)
        if (const contacts::TPhoneBookItem *record = store.GetAt(row))
            m_selection.push_back({record->name, CPhonebookWindowModel::MessageNumber(*record)});
    m_action = kPbActionMessage;
    EndDialog(IDC_OK);
}

void CDlgPhoneBook::OnNew()
{
    m_flows.NewContact(m_location, this);
    // The flows may change the count, so buttons such as New and Clear are re-evaluated
    // afterwards.
    RefreshButtons();
}

void CDlgPhoneBook::OnEdit()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    m_flows.EditContact(m_location, rows.front(), this);
    RefreshButtons();
}

void CDlgPhoneBook::OnDelete(bool all)
{
    int row;
    if (all) {
        // Clear does nothing on an empty store. Otherwise the flows return the row to select
        // afterwards, and a negative value means none.
        if (Store().GetCount() == 0) return;
        row = m_flows.ClearContacts(m_location, this);
    } else {
        const std::vector<int> rows = SelectedRows();
        if (rows.empty()) return;
        row = m_flows.DeleteContacts(m_location, rows, this);
    }
    if (row >= 0) SelectRow(row);
    RefreshButtons();
}

void CDlgPhoneBook::OnCopy(bool all)
{
    if (all)
        m_flows.CopyAllContacts(m_location);
    else
        m_flows.CopyContacts(m_location, SelectedRows());
    RefreshButtons();
}

void CDlgPhoneBook::OnFind()
{
    // Both requests are posted, so this window closes and the main window starts the number search
    // after this handler returns.
    PostMessage(WM_CLOSE);
    m_main.PostMessage(kMsgNumberSearch);
}

void CDlgPhoneBook::SelectRow(int row)
{
    CPBListCtrl *list = List();
    // Out-of-range rows, including the negative value meaning "none", are ignored.
    if (row < 0 || row >= list->Count()) return;
    list->clearSelection();
    list->selectRow(row);
    list->setFocus();
}

void CDlgPhoneBook::UpdateItem(int index)
{
    // The index travels in wParam. OnMessage then applies it to the list inside the window's own
    // message handling.
    SendMessage(kMsgListUpdateItem, static_cast<uintptr_t>(index));
}

void CDlgPhoneBook::DeleteRow(int index)
{
    SendMessage(kMsgListDeleteRow, static_cast<uintptr_t>(index));
}

// Handles only the two list messages. Returning false passes every other message on.
bool CDlgPhoneBook::OnMessage(unsigned message, uintptr_t wParam, intptr_t, intptr_t &)
{
    switch (message) {
    case kMsgListUpdateItem:
        List()->UpdateItem(static_cast<int>(wParam));
        return true;
    case kMsgListDeleteRow:
        List()->DeleteItem(static_cast<int>(wParam));
        return true;
    default:
        return false;
    }
}

void CDlgPhoneBook::keyPressEvent(QKeyEvent *event)
{
    // The Delete key acts like the Delete button on the current selection.
    if (event->key() == Qt::Key_Delete) {
        OnDelete(false);
        return event->accept();
    }
    CDialogBase::keyPressEvent(event);
}

// ---- The main window's entry points

PhonebookHandBack RunPhonebookWindow(const PhonebookWindowHost &host, bool onlineLock)
{
    // One dialogs object fills three prompt slots, and the caller's message prompt is passed both
    // here and to the window.
    CPhonebookDialogs dialogs(host.message);
    CDlgPhoneBook window(onlineLock, host.set,
                         {host.message, host.confirmDelete, host.progress, dialogs, dialogs, dialogs}, host.mainWindow,
                         host.parent);
    // Any result other than IDC_OK hands nothing back.
    if (window.DoModal() != IDC_OK) return {};
    // The hand-back decision uses whether the session is online-locked now, after the window has
    // closed.
    return DecideHandBack(window.Action(), window.Selection(), host.set.Session().IsOnlineLocked());
}

PhonebookHandBack RunSearchWindow(const PhonebookWindowHost &host, bool onlineLock)
{
    CDlgSearchPB window(onlineLock, host.set, host.message, host.confirmDelete, host.progress, host.parent);
    if (window.DoModal() != IDC_OK) return {};
    return DecideHandBack(window.Action(), window.Selection(), host.set.Session().IsOnlineLocked());
}

} // namespace carddash::ui
