// The phonebook stores behind one interface: the PC phonebook (file
// "Phonebook.txt") here, the card storages in PhonebookEmbed.h.
//
// Stores are changed by the phonebook workers while the window thread waits
// in the modal progress dialog. Each store's record lock is held while its
// records change and by name lookups, so that a lookup from the window
// thread (the dialog pumps messages) never sees a half-made change.
// Records from GetAt belong to the store and are changed only through it.
#pragma once

#include "card/contacts/PhoneBookItem.h"
#include "card/contacts/PhonebookFile.h"
#include "platform/UserFiles.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace carddash::contacts {

// CheckDuplicate answers.
constexpr int kDuplicateIdentical = -1;
constexpr int kDuplicatePartly = 0;
constexpr int kDuplicateNone = 1;

class CPhonebook {
public:
    virtual ~CPhonebook() = default;
    virtual bool Add(const TPhoneBookItem &record) = 0;
    virtual bool Delete(int index) = 0;
    virtual bool Edit(const TPhoneBookItem &record, int index) = 0;
    // Null out of range.
    virtual const TPhoneBookItem *GetAt(int index) = 0;
    virtual int GetCount() = 0;
    // kDuplicateIdentical, kDuplicatePartly or kDuplicateNone.
    // except: the index of a contact left out (the one being edited).
    virtual int CheckDuplicate(const TPhoneBookItem &record, int except = -1) = 0;
    // The first match's index (-1 when none is found).
    virtual bool Find(const TPhoneBookItem &record, int *index, bool exact) = 0;
    // By name, byte order.
    virtual void Sort(bool ascending) = 0;
    virtual int GetCapacity() = 0;

    // Changes at every change of the records or of their order.
    uint64_t Revision() const { return m_revision.load(std::memory_order_acquire); }
    // Held while the records change; readers on other threads take it too.
    std::mutex &RecordLock() const { return m_recordLock; }

protected:
    void Touch() { m_revision.fetch_add(1, std::memory_order_acq_rel); }

private:
    std::atomic<uint64_t> m_revision{0};
    mutable std::mutex m_recordLock;
};

// Name order of two records, for the stores' Sort.
bool NameLess(const std::string &a, const std::string &b);

class CPhonebookPC : public CPhonebook {
public:
    CPhonebookPC() = default;
    CPhonebookPC(const CPhonebookPC &) = delete;
    CPhonebookPC &operator=(const CPhonebookPC &) = delete;

    // Appends a copy as a PC contact; always succeeds.
    bool Add(const TPhoneBookItem &record) override;
    bool Delete(int index) override;
    bool Edit(const TPhoneBookItem &record, int index) override;
    const TPhoneBookItem *GetAt(int index) override;
    int GetCount() override;
    int CheckDuplicate(const TPhoneBookItem &record, int except = -1) override;
    bool Find(const TPhoneBookItem &record, int *index, bool exact) override;
    void Sort(bool ascending) override;
    int GetCapacity() override;

    const TPhoneBookItemEx *Contact(int index);

    // Writes the file atomically, owner-only; false when it cannot be
    // written (the user is told, platform::SaveUserFile).
    bool Save(const std::string &path);
    // Replaces the contacts by the file's; a missing or unreadable file
    // gives false and an empty store; a damaged or unreadable file is kept
    // aside and the contacts that could be read are loaded. Afterwards every
    // change is written to that file at once (the last load's path), so
    // that a crash loses nothing; a write that failed is tried again at the
    // next change and when the program ends.
    bool Load(const std::string &path);
    // The file changes are written to; empty: none.
    void SetAutoSaveFile(const std::string &path) { m_autoSaveFile = path; }
    const std::string &AutoSaveFile() const { return m_autoSaveFile; }
    // False when the last write of a change failed (the next change or
    // Save tries again).
    bool LastAutoSaveOk() const { return m_autoSaveOk; }

    // Holds the writes of a run of changes back to one write at its end
    // (one deletion worker changes many contacts). Nested batches write at
    // the end of the outermost.
    void BeginBatch() { ++m_batchDepth; }
    void EndBatch();

private:
    void Changed();

    ContactList m_contacts; // guarded by RecordLock() for changes
    std::string m_autoSaveFile;
    int m_batchDepth = 0;
    bool m_dirty = false;
    bool m_autoSaveOk = true;
    // (A signal may end the program while a worker changes the contacts.)
    platform::CSaveAtExit m_saveAtExit{[this] {
        std::lock_guard<std::mutex> guard(RecordLock());
        if (!m_autoSaveOk && !m_autoSaveFile.empty()) m_autoSaveOk = Save(m_autoSaveFile);
    }};
};

// A batch of changes on a store; nothing for card stores.
class CPhonebookBatch {
public:
    explicit CPhonebookBatch(CPhonebook &store) : m_pc(dynamic_cast<CPhonebookPC *>(&store))
    {
        if (m_pc) m_pc->BeginBatch();
    }
    ~CPhonebookBatch()
    {
        if (m_pc) m_pc->EndBatch();
    }
    CPhonebookBatch(const CPhonebookBatch &) = delete;
    CPhonebookBatch &operator=(const CPhonebookBatch &) = delete;

private:
    CPhonebookPC *m_pc;
};

} // namespace carddash::contacts
