// A card phonebook storage, read through the phonebook commands of the
// service and changed on the card before it changes in memory.
#include "card/contacts/PhonebookEmbed.h"

#include "DevService.h"
#include "card/ProgressThread.h"
#include "card/contacts/ContactNames.h"
#include "card/contacts/PhonebookWorkers.h"
#include "platform/CodePage.h"

#include <algorithm>

namespace carddash::contacts {

int StorageCode(const std::string &storage)
{
    // A storage name's position in this table is its code; a name not found gives
    // kPBStorageDevice.
    static const char *const kNames[] = {"", "LD", "EN", "MC", "ME", "MT", "RC"};
    for (int code = 0; code < 7; ++code)
        if (storage == kNames[code]) return code;
    return kPBStorageDevice;
}

std::string FitToCard(const std::string &text, size_t maxBytes)
{
    return std::string(platform::AnsiPrefix(text, maxBytes));
}

CPhonebookEmbed::CPhonebookEmbed(IPhonebookSession &session, std::string storage, IProgressRunner *runner)
    : m_session(session), m_storage(std::move(storage)), m_runner(runner)
{
}

bool CPhonebookEmbed::WriteEntry(int cardIndex, const TPBEntry &entry)
{
    // The card lock is held across the selection and the write, so no other holder of the lock can
    // select another storage in between. Each result starts as failed, so a call that leaves it
    // unset counts as a failure.
    std::lock_guard<std::recursive_mutex> card(m_session.CardLock());
    IPhonebookAPI *api = m_session.PhonebookAPI();
    if (!api) return false;
    int res = kDMResultFailed;
    api->SelectPB(StorageCode(m_storage), &res);
    if (res != kDMResultOk) return false;
    res = kDMResultFailed;
    api->WritePBItem(cardIndex, &entry, &res);
    return res == kDMResultOk;
}

int CPhonebookEmbed::PositionOf(int cardIndex)
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->cardIndex == cardIndex) return static_cast<int>(i);
    return -1;
}

bool CPhonebookEmbed::Add(const TPhoneBookItem &record)
{
    // Loaded on this thread: Add runs on a worker behind its own progress
    // dialog already.
    EnsureLoaded(false);
    int cardIndex = FirstFreeIndex();
    // A card with no free place or no range, or a record without a number, is refused before
    // anything is written.
    if (cardIndex < 0 || record.mobile.empty()) return false;
    TPBEntry entry;
    entry.name = FitToCard(record.name, kCardNameMax);
    entry.number = FitToCard(record.mobile, kCardNumberMax);
    entry.cardIndex = cardIndex;
    // The card is written first, and memory changes only on success. Memory keeps the fitted name
    // and number, so it holds what the card holds.
    if (!WriteEntry(cardIndex, entry)) return false;
    std::lock_guard<std::mutex> guard(RecordLock());
    m_entries.push_back(std::make_unique<TPhoneBookItemEmbed>(entry.name, entry.number, cardIndex));
    Touch();
    return true;
}

bool CPhonebookEmbed::Delete(int index)
{
    const TPhoneBookItem *held = GetAt(index);
    if (!held) return false;
    // The entry is followed by its card index: a load here (after an
    // earlier incomplete one) may put the entries in another order.
    int cardIndex = static_cast<const TPhoneBookItemEmbed *>(held)->cardIndex;
    EnsureLoaded(false);
    int position = PositionOf(cardIndex);
    if (position < 0) return false;
    TPBEntry empty;
    empty.cardIndex = cardIndex;
    // Deleting writes an entry holding nothing but the card index at that place.
    if (!WriteEntry(cardIndex, empty)) return false;
    std::lock_guard<std::mutex> guard(RecordLock());
    m_entries.erase(m_entries.begin() + position);
    Touch();
    return true;
}

bool CPhonebookEmbed::Edit(const TPhoneBookItem &record, int index)
{
    const TPhoneBookItem *held = GetAt(index);
    // An entry without a number would be cleared on the card.
    if (!held || record.mobile.empty()) return false;
    int cardIndex = static_cast<const TPhoneBookItemEmbed *>(held)->cardIndex;
    EnsureLoaded(false);
    // The position is looked up again by card index after the load, as in Delete.
    int position = PositionOf(cardIndex);
    if (position < 0) return false;
    TPBEntry entry;
    entry.name = FitToCard(record.name, kCardNameMax);
    entry.number = FitToCard(record.mobile, kCardNumberMax);
    entry.cardIndex = cardIndex;
    if (!WriteEntry(cardIndex, entry)) return false;
    std::lock_guard<std::mutex> guard(RecordLock());
    m_entries[position]->name = entry.name;
    m_entries[position]->mobile = entry.number;
    Touch();
    return true;
}

const TPhoneBookItem *CPhonebookEmbed::GetAt(int index)
{
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return nullptr;
    return m_entries[index].get();
}

int CPhonebookEmbed::GetCount()
{
    return static_cast<int>(m_entries.size());
}

// Unlike the PC phonebook, empty names or numbers count as equal here, so two entries without a
// name overlap.
int CPhonebookEmbed::CheckDuplicate(const TPhoneBookItem &record, int except)
{
    bool overlap = false;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (static_cast<int>(i) == except) continue;
        const auto &e = m_entries[i];
        bool sameName = e->name == record.name, sameNumber = e->mobile == record.mobile;
        if (sameName && sameNumber) return kDuplicateIdentical;
        if (sameName || sameNumber) overlap = true;
    }
    return overlap ? kDuplicatePartly : kDuplicateNone;
}

bool CPhonebookEmbed::Find(const TPhoneBookItem &record, int *index, bool exact)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const TPhoneBookItemEmbed &e = *m_entries[i];
        bool sameName = e.name == record.name, sameNumber = e.mobile == record.mobile;
        // exact needs both name and number, otherwise either one is enough. The first match wins,
        // and a miss sets *index to -1.
        if (exact ? sameName && sameNumber : sameName || sameNumber) {
            if (index) *index = static_cast<int>(i);
            return true;
        }
    }
    if (index) *index = -1;
    return false;
}

void CPhonebookEmbed::Sort(bool ascending)
{
    auto less = [ascending](const std::unique_ptr<TPhoneBookItemEmbed> &a,
                            const std::unique_ptr<TPhoneBookItemEmbed> &b) {
        return ascending ? NameLess(a->name, b->name) : NameLess(b->name, a->name);
    };
    // An order that is already right is left alone without Touch. stable_sort keeps entries with
    // equal names in their present order, and descending order swaps NameLess's arguments.
    if (std::is_sorted(m_entries.begin(), m_entries.end(), less)) return;
    std::lock_guard<std::mutex> guard(RecordLock());
    std::stable_sort(m_entries.begin(), m_entries.end(), less);
    Touch();
}

int CPhonebookEmbed::GetCapacity()
{
    // The span is taken in 64 bits so that m_last - m_first + 1 cannot overflow int. For example,
    // first 1 and last 250 give 250, while an m_first not below m_last, or a span over
    // kCardRangeMax, gives 0.
    const int64_t span = static_cast<int64_t>(m_last) - m_first + 1;
    return m_first < m_last && span <= kCardRangeMax ? static_cast<int>(span) : 0;
}

int CPhonebookEmbed::FirstFreeIndex()
{
    if (GetCapacity() == 0) return -1;
    std::vector<int> used;
    used.reserve(m_entries.size());
    for (const auto &e : m_entries)
        used.push_back(e->cardIndex);
    std::sort(used.begin(), used.end());
    // The candidate starts at m_first, skips smaller or repeated indexes and steps past each one
    // it meets. First 1 with used 1, 2, 4 gives 3; used 1, 2, 3 with last 3 gives 4, which is past
    // the range, so the result is -1. long long keeps a step past INT_MAX from overflowing.
    long long candidate = m_first;
    for (int index : used) {
        if (index < candidate) continue;
        if (index > candidate) break;
        ++candidate;
    }
    return candidate <= m_last ? static_cast<int>(candidate) : -1;
}

void CPhonebookEmbed::EnsureLoaded(bool withProgress)
{
    // A storage already loaded, or a card given up to a dial run (IsOnlineLocked), is not read
    // again.
    if (m_loaded || m_session.IsOnlineLocked()) return;
    CThreadLoadPB worker(*this);
    if (withProgress && m_runner)
        m_runner->RunModal(worker, false, false);
    else
        worker.RunHere();
    // The session learns m_loaded as the worker left it, and NamesChanged is posted whether or not
    // the load succeeded.
    m_session.OnCardPhonebookLoaded(m_storage, m_loaded);
    m_session.Post(events::NamesChanged{});
}

void CPhonebookEmbed::BeginLoad(int first, int last)
{
    std::lock_guard<std::mutex> guard(RecordLock());
    m_first = first;
    m_last = last;
    // A load after an incomplete one starts afresh rather than adding the
    // entries a second time.
    m_entries.clear();
    Touch();
}

void CPhonebookEmbed::AppendLoaded(const std::string &name, const std::string &number, int cardIndex)
{
    std::lock_guard<std::mutex> guard(RecordLock());
    m_entries.push_back(std::make_unique<TPhoneBookItemEmbed>(name, number, cardIndex));
    Touch();
}

} // namespace carddash::contacts
