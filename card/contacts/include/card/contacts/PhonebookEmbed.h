// One card phonebook storage: "ME" (the data card's own numbers), "EN"
// (its emergency numbers) or "" (the R-UIM). It is read from the card on
// first use and changed on the card and in memory together; it is never
// written to a file.
#pragma once

#include "card/contacts/Phonebook.h"
#include "card/contacts/PhonebookSession.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

struct TPBEntry;

namespace carddash {
class IProgressRunner;
}

namespace carddash::contacts {

// The storage code SelectPB takes for a storage name ("" is the R-UIM).
int StorageCode(const std::string &storage);

// A name and a number cut to what one card entry holds (16 and 32 bytes),
// never in the middle of a double-byte character.
std::string FitToCard(const std::string &text, size_t maxBytes);

class CPhonebookEmbed : public CPhonebook {
public:
    // runner shows the load's progress (null: loads never show any).
    CPhonebookEmbed(IPhonebookSession &session, std::string storage, IProgressRunner *runner = nullptr);
    CPhonebookEmbed(const CPhonebookEmbed &) = delete;
    CPhonebookEmbed &operator=(const CPhonebookEmbed &) = delete;

    // Writes name and number (each cut to the card's limits) at the first
    // free card index. Fails without a free index or without a number.
    bool Add(const TPhoneBookItem &record) override;
    // Clears the entry's card index.
    bool Delete(int index) override;
    // Writes the new name and number (cut as for Add) over the entry.
    bool Edit(const TPhoneBookItem &record, int index) override;
    const TPhoneBookItem *GetAt(int index) override;
    int GetCount() override;
    int CheckDuplicate(const TPhoneBookItem &record, int except = -1) override;
    bool Find(const TPhoneBookItem &record, int *index, bool exact) override;
    void Sort(bool ascending) override;
    // last - first + 1 when first < last, else 0.
    int GetCapacity() override;

    // Reads the storage from the card unless it is loaded, or the online
    // lock forbids it; with progress behind a modal progress dialog. Any
    // thread: a load already under way (the session's start) is waited for
    // rather than done twice.
    void EnsureLoaded(bool withProgress);
    // The smallest unused card index of the range; -1 when none (also for
    // a store without a range).
    int FirstFreeIndex();

    const std::string &Storage() const { return m_storage; }
    bool IsLoaded() const { return m_loaded; }
    int FirstIndex() const { return m_first; }
    int LastIndex() const { return m_last; }
    IPhonebookSession &Session() { return m_session; }

    // For the load worker: a fresh load of the range, and each entry read.
    void BeginLoad(int first, int last);
    void AppendLoaded(const std::string &name, const std::string &number, int cardIndex);
    void SetLoaded() { m_loaded = true; }

private:
    bool WriteEntry(int cardIndex, const TPBEntry &entry);
    // The position of the entry at a card index, -1 when none.
    int PositionOf(int cardIndex);

    IPhonebookSession &m_session;
    std::string m_storage;
    IProgressRunner *m_runner;
    int m_first = 0, m_last = 0;
    std::vector<std::unique_ptr<TPhoneBookItemEmbed>> m_entries; // guarded by RecordLock() for changes
    std::atomic<bool> m_loaded{false}; // set by the load worker under the card lock
};

} // namespace carddash::contacts
