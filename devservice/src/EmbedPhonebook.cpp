// The card phonebook cache: load over the whole index range, first-free-index
// add, modify and delete (an empty write), find and the alternating sort.
#include "EmbedPhonebook.h"

#include "ServiceResult.h"

#include <algorithm>

namespace devservice {
namespace {

// More entries than any card has: a range beyond it is no phonebook.
constexpr int64_t kMaxPhonebookEntries = 10000;

} // namespace

bool NameBefore(const TPBEntry &a, const TPBEntry &b)
{
    // char_traits<char> compares bytes as unsigned char.
    return a.name.compare(b.name) < 0;
}

void CEmbedPhonebook::AddObserver(IPhonebookObserver *observer)
{
    if (!observer || std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) return;
    Shielded(false, [&] {
        m_observers.push_back(observer);
        return true;
    });
}

void CEmbedPhonebook::RemoveObserver(IPhonebookObserver *observer)
{
    auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it != m_observers.end()) m_observers.erase(it);
}

std::vector<IPhonebookObserver *> CEmbedPhonebook::Observers() const
{
    return Shielded(std::vector<IPhonebookObserver *>(), [&] { return m_observers; });
}

TPBEntry *CEmbedPhonebook::GetItem(int position)
{
    // The position counts in cache order (load order or the last sort), not in card indexes;
    // anything outside 0 to count-1 gives null.
    if (position < 0 || position >= GetCount()) return nullptr;
    return m_entries[position].get();
}

int CEmbedPhonebook::Load(IPBLoadProgress *progress, int *res)
{
    CGatePass pass(m_api.Gate()); // the phonebook stays while it loads
    if (!pass) return Report(res, kDMResultFailed);
    // The cache is filled once per instance: a later load reports success without reading the card
    // again.
    if (m_loaded) return Report(res, kDMResultOk);
    int result = kDMResultFailed;
    m_api.EnablePhonebook(true, &result);
    if (result != kDMResultOk) return Report(res, result);

    // The storage is selected before its capacity is asked, and the capacity fixes the index range
    // read below.
    TPBCapacity capacity{};
    if (!SelectStorage() || m_api.GetPBCapacity(&capacity, nullptr) != kDMResultOk ||
        capacity.firstIndex >= capacity.lastIndex)
        return Report(res, kDMResultFailed);
    // In 64 bits: the card's indexes may span more than an int holds.
    const int64_t span = static_cast<int64_t>(capacity.lastIndex) - capacity.firstIndex + 1;
    if (capacity.firstIndex < 0 || span > kMaxPhonebookEntries) return Report(res, kDMResultFailed);
    // Example: firstIndex 1 and lastIndex 250 give a span of 250, so m_used holds 250 flags and
    // loop step i reads card index 1 + i.
    const int size = static_cast<int>(span);
    bool sized = Shielded(false, [&] {
        m_used.assign(size, false);
        m_entries.reserve(size);
        return true;
    });
    if (!sized) {
        m_used.clear();
        return Report(res, kDMResultFailed);
    }
    m_first = capacity.firstIndex;

    // Every index of the range is read, including the empty ones after the last entry; only a
    // release ends the loop early.
    for (int i = 0; i < size && !m_api.Released(); ++i) {
        TPBEntry entry;
        entry.cardIndex = m_first + i;
        int read = kDMResultFailed;
        m_api.ReadPBItem(m_first + i, &entry, &read);
        // A failed read, or one with both name and number empty, leaves the index free for a later
        // Add.
        if (read == kDMResultOk && (!entry.name.empty() || !entry.number.empty())) {
            bool cached = Shielded(false, [&] {
                m_entries.push_back(std::make_unique<TPBEntry>(entry));
                return true;
            });
            if (cached) {
                // The flag is set only once the entry is cached, so the index map and the cache
                // agree.
                m_used[i] = true;
                for (IPhonebookObserver *observer : Observers())
                    observer->OnItemAdded(this, GetCount() - 1);
            }
        }
        // Progress is reported for each index, empty or not, with the range size as the total.
        if (progress) progress->OnLoadProgress(&entry, size, i);
    }
    // A release during the load cut it short.
    if (m_api.Released()) return Report(res, kDMResultFailed);
    m_loaded = true;
    return Report(res, kDMResultOk);
}

bool CEmbedPhonebook::SelectStorage()
{
    return m_api.SelectPB(m_type, nullptr) == kDMResultOk;
}

bool CEmbedPhonebook::Write(int cardIndex, const TPBEntry &entry)
{
    return m_api.WritePBItem(cardIndex, &entry, nullptr) == kDMResultOk;
}

bool CEmbedPhonebook::Modify(int position, const TPBEntry *entry)
{
    CGatePass pass(m_api.Gate());
    if (!pass) return false;
    TPBEntry *cached = GetItem(position);
    if (!cached || !entry) return false;
    if (!SelectStorage()) return false;
    // Copied first: the caller may hand in the cached entry itself.
    TPBEntry update;
    if (!Shielded(false, [&] {
            update.name = entry->name;
            update.number = entry->number;
            return true;
        }))
        return false;
    // The card is written before the cache changes: when the write fails, the cached entry stays
    // as it was.
    if (!Write(cached->cardIndex, update)) return false;

    if (!update.name.empty() || !update.number.empty()) {
        // The swap replaces the text in place, so the position and any pointer from GetItem stay
        // valid.
        cached->name.swap(update.name);
        cached->number.swap(update.number);
        for (IPhonebookObserver *observer : Observers())
            observer->OnItemChanged(this, position);
        return true;
    }
    // An empty update cleared the card index: its flag is freed and the entry leaves the cache,
    // which moves every later position down by one before observers are told.
    const int slot = cached->cardIndex - m_first;
    if (slot >= 0 && slot < static_cast<int>(m_used.size())) m_used[slot] = false;
    m_entries.erase(m_entries.begin() + position);
    for (IPhonebookObserver *observer : Observers())
        observer->OnItemDeleted(this, position);
    return true;
}

bool CEmbedPhonebook::Delete(int position)
{
    // An empty entry makes Modify take its removal path.
    const TPBEntry empty;
    return Modify(position, &empty);
}

bool CEmbedPhonebook::Add(const TPBEntry *entry, bool *exists)
{
    CGatePass pass(m_api.Gate());
    if (!pass || !entry) return false;
    // An entry with the same name and number counts as present: success with exists set, and
    // nothing is written.
    if (Find(entry) < GetCount()) {
        if (exists) *exists = true;
        return true;
    }
    if (exists) *exists = false;
    // Capacity is the number of card indexes, so before a load it is 0 and every add fails.
    if (GetCount() >= GetCapacity() || !SelectStorage()) return false;
    // The lowest free index is taken; e.g. with m_first 1 and flags true, false, slot 1 gives card
    // index 2.
    auto freeSlot = std::find(m_used.begin(), m_used.end(), false);
    if (freeSlot == m_used.end()) return false;
    const int slot = static_cast<int>(freeSlot - m_used.begin());

    std::unique_ptr<TPBEntry> copy = Shielded(std::unique_ptr<TPBEntry>(), [&] {
        auto made = std::make_unique<TPBEntry>(*entry);
        m_entries.reserve(m_entries.size() + 1); // so that the append below cannot fail
        return made;
    });
    if (!copy) return false;
    copy->cardIndex = m_first + slot;
    // On a failed write the copy is dropped and the slot stays free.
    if (!Write(copy->cardIndex, *copy)) return false;
    m_used[slot] = true;
    m_entries.push_back(std::move(copy));
    for (IPhonebookObserver *observer : Observers())
        observer->OnItemAdded(this, GetCount() - 1);
    return true;
}

int CEmbedPhonebook::Find(const TPBEntry *entry)
{
    // The count, one past the last position, is the answer for not found.
    if (!entry) return GetCount();
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->name == entry->name && m_entries[i]->number == entry->number) return static_cast<int>(i);
    return GetCount();
}

void CEmbedPhonebook::ToggleSort()
{
    // The first call sorts descending, since m_ascending starts clear, and each call flips the
    // direction; the stable sort keeps entries with equal names in their current order.
    const bool ascending = m_ascending;
    std::stable_sort(m_entries.begin(), m_entries.end(), [ascending](const auto &a, const auto &b) {
        return ascending ? NameBefore(*a, *b) : NameBefore(*b, *a);
    });
    m_ascending = !m_ascending;
}

} // namespace devservice
