// The phonebook workflows of the phonebook window and the other panels.
#include "card/contacts/PhonebookWorkflows.h"

#include "card/TextTable.h"
#include "card/contacts/ContactNames.h"

#include <algorithm>

namespace carddash::contacts {
namespace {

constexpr unsigned kInformation = platform::MB_OK | platform::MB_ICONINFORMATION;

// Gives 0 to count-1 in order. An empty store gives an empty vector, which DeleteContacts and
// CopyContacts refuse.
std::vector<int> AllRows(CPhonebook &store)
{
    std::vector<int> rows(static_cast<size_t>(store.GetCount()));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<int>(i);
    return rows;
}

// When full is false, only the name and mobile from the dialog are kept, as a card stores no more.
TPhoneBookItemEx ContactOf(const ContactDetail &detail, bool full)
{
    if (!full) return TPhoneBookItemEx(detail.name, detail.mobile);
    return TPhoneBookItemEx(detail.name, detail.mobile, detail.home, detail.office, detail.email, detail.remark);
}

bool IsFull(CPhonebook &store)
{
    return store.GetCount() >= store.GetCapacity();
}

} // namespace

// PC, and any value outside the four cases, gives the PC store.
CPhonebook &CPhonebookWorkflows::StoreOf(PhonebookLocation location)
{
    switch (location) {
    case PhonebookLocation::Ruim:
        return m_set.Ruim();
    case PhonebookLocation::Device:
        return m_set.Device();
    case PhonebookLocation::Emergency:
        return m_set.Emergency();
    case PhonebookLocation::PC:
        break;
    }
    return m_set.PC();
}

// Device and Emergency both map to the data-card kind.
int CPhonebookWorkflows::KindOf(PhonebookLocation location)
{
    switch (location) {
    case PhonebookLocation::PC:
        return kPhonebookKindPC;
    case PhonebookLocation::Ruim:
        return kPhonebookKindRUIM;
    default:
        return kPhonebookKindCard;
    }
}

// True, after showing the online message, only when a card is involved and the session is
// online-locked; every caller stops on true.
bool CPhonebookWorkflows::OnlineRefused(bool cardInvolved)
{
    if (!cardInvolved || !m_set.Session().IsOnlineLocked()) return false;
    m_prompts.message.ShowMessage(kTextOnline, kInformation);
    return true;
}

// Turns a CheckDuplicate result into go or stop: identical is refused with a message, partly asks
// yes or no, and anything else goes on.
bool CPhonebookWorkflows::DuplicateDecision(int check)
{
    if (check == kDuplicateIdentical) {
        m_prompts.message.ShowMessage(kTextAlreadyExists, kInformation);
        return false;
    }
    if (check == kDuplicatePartly)
        return m_prompts.message.ShowMessage(kTextPartlyDuplicate, platform::MB_YESNO | platform::MB_ICONQUESTION) ==
               platform::IDYES;
    return true;
}

// The card store is loaded first, so the count and duplicate checks see the card's entries.
bool CPhonebookWorkflows::AddContactFromPanel(CPhonebook &store, const std::string &name, const std::string &mobile,
                                              const std::string &home, const std::string &office,
                                              const std::string &email, const std::string &remark, bool isRuim)
{
    auto *card = dynamic_cast<CPhonebookEmbed *>(&store);
    if (card) card->EnsureLoaded(true);
    if (IsFull(store)) {
        m_prompts.message.ShowMessage(kTextFull, kInformation);
        return false;
    }
    // A store that is not a card store gets all six fields and is written directly, without a
    // progress worker.
    if (!card) {
        TPhoneBookItemEx contact(name, mobile, home, office, email, remark);
        if (!DuplicateDecision(store.CheckDuplicate(contact))) return false;
        return store.Add(contact);
    }
    // The duplicate question comes before the length checks, so the user may answer yes and still
    // be refused for length.
    TPhoneBookItem entry(name, mobile);
    if (!DuplicateDecision(store.CheckDuplicate(entry))) return false;
    // The tests show 20 digits accepted for the R-UIM and 21 refused.
    if (isRuim && mobile.size() > kRuimNumberMax) {
        m_prompts.message.ShowMessage(kTextNumberOver20, kInformation);
        return false;
    }
    // The data card keeps 32 characters of a number: a longer one would be
    // stored as another number.
    if (!isRuim && mobile.size() > kCardNumberMax) {
        m_prompts.message.ShowMessage(kTextNumberOver32, kInformation);
        return false;
    }
    // Runs modally and cannot be cancelled; Succeeded tells whether Add wrote.
    CPBAddThread worker(store, entry, m_prompts.message);
    m_prompts.progress.RunModal(worker, false, false);
    return worker.Succeeded();
}

bool CPhonebookWorkflows::RunNew(CPhonebook &store, const TPhoneBookItemEx &contact, IContactListView *list)
{
    CThreadNewPB worker(store, list, contact, m_prompts.message, m_set.Session());
    m_prompts.progress.RunModal(worker, false);
    return worker.Succeeded();
}

// Returns true only when the worker wrote the contact. Cancel, a refused check or a failed write
// gives false.
bool CPhonebookWorkflows::NewContact(PhonebookLocation location, IContactListView *list)
{
    // The emergency storage is never written from here.
    if (location == PhonebookLocation::Emergency) return false;
    if (OnlineRefused(IsCard(location))) return false;
    CPhonebook &store = StoreOf(location);
    if (auto *card = dynamic_cast<CPhonebookEmbed *>(&store)) card->EnsureLoaded(true);
    if (IsFull(store)) {
        m_prompts.message.ShowMessage(kTextFull, kInformation);
        return false;
    }
    ContactDetail detail;
    detail.caption = GetText(kTextNewContactCaption);
    detail.mode = KindOf(location);
    // Only the PC dialog shows all six fields.
    detail.full = !IsCard(location);
    // A refused duplicate shows the dialog again with the values just entered, because detail is
    // reused; Cancel ends the loop with false.
    while (m_prompts.detail.Show(detail)) {
        TPhoneBookItemEx contact = ContactOf(detail, detail.full);
        if (!DuplicateDecision(store.CheckDuplicate(contact))) continue; // the dialog again, same values
        return RunNew(store, contact, list);
    }
    return false;
}

bool CPhonebookWorkflows::EditContact(PhonebookLocation location, int index, IContactListView *list)
{
    if (location == PhonebookLocation::Emergency) return false;
    CPhonebook &store = StoreOf(location);
    // An index outside the store gives no record and ends before the online check.
    const TPhoneBookItem *record = store.GetAt(index);
    if (!record) return false;
    if (OnlineRefused(IsCard(location))) return false;
    const bool full = !IsCard(location);
    // On a card only the name and mobile are kept, so original compares only what the dialog can
    // change.
    const TPhoneBookItemEx original = full ? TPhoneBookItemEx(*record) : TPhoneBookItemEx(record->name, record->mobile);
    ContactDetail detail;
    detail.caption = GetText(kTextEditContactCaption);
    detail.mode = KindOf(location);
    detail.full = full;
    detail.name = original.name;
    detail.mobile = original.mobile;
    detail.home = original.home;
    detail.office = original.office;
    detail.email = original.email;
    detail.remark = original.remark;
    while (m_prompts.detail.Show(detail)) {
        TPhoneBookItemEx contact = ContactOf(detail, full);
        // Unchanged values write nothing and give false.
        if (contact == original) return false;
        // Against the other contacts: the one edited is no duplicate of itself.
        if (!DuplicateDecision(store.CheckDuplicate(contact, index))) continue;
        CThreadEditPB worker(store, list, contact, index, m_prompts.message, m_set.Session());
        m_prompts.progress.RunModal(worker, false);
        return worker.Succeeded();
    }
    return false;
}

// Returns the smallest row asked for if that row still exists after the run, else -1. For example,
// {4, 1, 8} on 10 entries gives 1.
int CPhonebookWorkflows::DeleteContacts(PhonebookLocation location, const std::vector<int> &rows,
                                        IContactListView *list)
{
    if (location == PhonebookLocation::Emergency || rows.empty()) return -1;
    // The window refuses deleting in every location while online.
    if (OnlineRefused(true)) return -1;
    if (!m_prompts.confirmDelete.ConfirmDelete()) return -1;
    CPhonebook &store = StoreOf(location);
    const int remembered = *std::min_element(rows.begin(), rows.end());
    CThreadDelPB worker(rows, list, store, m_prompts.message, m_set.Session());
    // The run can be cancelled only when more than one row is deleted.
    m_prompts.progress.RunModal(worker, rows.size() > 1);
    return remembered < store.GetCount() ? remembered : -1;
}

int CPhonebookWorkflows::ClearContacts(PhonebookLocation location, IContactListView *list)
{
    if (location == PhonebookLocation::Emergency) return -1;
    return DeleteContacts(location, AllRows(StoreOf(location)), list);
}

void CPhonebookWorkflows::CopyContacts(PhonebookLocation location, const std::vector<int> &rows)
{
    if (location == PhonebookLocation::Emergency || rows.empty()) return;
    if (OnlineRefused(IsCard(location))) return;
    int kind;
    // Without an R-UIM the destination is fixed: the PC copies to the data card and anything else
    // to the PC. With one, the user chooses, and None or the source's own kind stops.
    if (!m_set.HasRuim()) {
        kind = location == PhonebookLocation::PC ? kPhonebookKindCard : kPhonebookKindPC;
    } else {
        kind = m_prompts.destination.ChooseDestination(KindOf(location), true);
        if (kind == kPhonebookKindNone || kind == KindOf(location)) return;
    }
    CPhonebook &destination = kind == kPhonebookKindPC     ? static_cast<CPhonebook &>(m_set.PC())
                              : kind == kPhonebookKindRUIM ? static_cast<CPhonebook &>(m_set.Ruim())
                                                           : static_cast<CPhonebook &>(m_set.Device());
    // Writing to a card store is refused while online as reading it is.
    if (OnlineRefused(kind != kPhonebookKindPC)) return;
    if (auto *card = dynamic_cast<CPhonebookEmbed *>(&destination)) card->EnsureLoaded(true);
    // The source is resolved again through StoreOf; destination was chosen by kind above.
    CThreadCopy worker(StoreOf(location), destination, rows, kind, m_prompts.message, m_set.Session());
    m_prompts.progress.RunModal(worker, rows.size() > 1);
}

void CPhonebookWorkflows::CopyAllContacts(PhonebookLocation location)
{
    CopyContacts(location, AllRows(StoreOf(location)));
}

bool CPhonebookWorkflows::SaveNumber(SavePanel panel, const std::string &number, const std::string &name)
{
    const bool hasRuim = m_set.HasRuim();
    int kind = m_prompts.destination.ChooseDestination(kPhonebookKindNone, hasRuim);
    // An R-UIM answer without an R-UIM present is refused like None.
    if (kind == kPhonebookKindNone || (kind == kPhonebookKindRUIM && !hasRuim)) return false;
    // Refused before the user types anything.
    if (OnlineRefused(kind != kPhonebookKindPC)) return false;
    ContactDetail detail;
    detail.caption = GetText(kTextNewContactCaption);
    detail.name = name;
    detail.mobile = number;
    detail.mode = kind;
    detail.full = kind == kPhonebookKindPC;
    if (!m_prompts.detail.Show(detail)) return false;
    // Only the call-record panel checks lengths here, with the name before the text. For other
    // panels, AddContactFromPanel refuses later without the name.
    if (panel == SavePanel::CallRecords) {
        if (kind == kPhonebookKindRUIM && detail.mobile.size() > kRuimNumberMax) {
            m_prompts.message.ShowMessageText(detail.name + GetText(kTextNumberOver20), kInformation);
            return false;
        }
        if (kind == kPhonebookKindCard && detail.mobile.size() > kCardNumberMax) {
            m_prompts.message.ShowMessageText(detail.name + GetText(kTextNumberOver32), kInformation);
            return false;
        }
    }
    CPhonebook &store = kind == kPhonebookKindPC     ? static_cast<CPhonebook &>(m_set.PC())
                        : kind == kPhonebookKindRUIM ? static_cast<CPhonebook &>(m_set.Ruim())
                                                     : static_cast<CPhonebook &>(m_set.Device());
    // The R-UIM flag chooses the 20-digit limit over the data-card limit inside
    // AddContactFromPanel.
    bool added = AddContactFromPanel(store, detail.name, detail.mobile, detail.home, detail.office, detail.email,
                                     detail.remark, kind == kPhonebookKindRUIM);
    // Posted whether or not the add succeeded.
    m_set.Session().Post(events::NamesChanged{});
    return added;
}

// ---- The search window.

void CPhonebookSearchModel::Search(std::string_view nameBox, std::string_view numberBox)
{
    // The results are cleared first, so a search with no mode leaves none.
    m_results.Clear();
    if (SearchModeOf(nameBox, numberBox) == SearchMode::None) return;
    // The PC is first, and each store after it is treated as a card store and loaded before the
    // search.
    std::vector<CPhonebook *> stores = {&m_set.PC(), &m_set.Device(), &m_set.Emergency()};
    if (m_set.HasRuim()) stores.push_back(&m_set.Ruim());
    for (size_t i = 1; i < stores.size(); ++i)
        static_cast<CPhonebookEmbed *>(stores[i])->EnsureLoaded(true);
    m_results.Assign(SearchPhonebooks(stores, nameBox, numberBox));
}

int CPhonebookSearchModel::RowLocationText(int row) const
{
    // An out-of-range row gives 0.
    if (row < 0 || row >= m_results.Count()) return 0;
    return m_set.LocationText(m_results.Hits()[row].store);
}

void CPhonebookSearchModel::DeleteRows(const std::vector<int> &rows, IFindListView *view)
{
    if (rows.empty()) return;
    // While online-locked, any chosen hit outside the PC refuses the whole delete before
    // confirmation; out-of-range rows are ignored in this check.
    if (m_onlineLock) {
        for (int row : rows) {
            if (row < 0 || row >= m_results.Count()) continue;
            if (m_results.Hits()[row].store != &m_set.PC()) {
                m_message.ShowMessage(kTextOnline, kInformation);
                return;
            }
        }
    }
    if (!m_confirmDelete.ConfirmDelete()) return;
    CThread_DelFindPB worker(m_results, rows, view, m_message, m_set.Session());
    m_progress.RunModal(worker, rows.size() > 1);
}

void CPhonebookSearchModel::Choose(const std::vector<int> &rows, int action)
{
    m_selection.clear();
    // Sorted so the selection follows list order; out-of-range rows are dropped and repeated rows
    // kept.
    std::vector<int> ordered = rows;
    std::sort(ordered.begin(), ordered.end());
    for (int row : ordered)
        if (row >= 0 && row < m_results.Count())
            m_selection.push_back({m_results.Hits()[row].name, m_results.Hits()[row].number});
    m_action = action;
}

} // namespace carddash::contacts
