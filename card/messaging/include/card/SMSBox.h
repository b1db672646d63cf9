// CSMSBox: one message box, an ordered list of owned records (index 0 is
// the first row of the lists) with a capacity, observers and a lock that
// every operation takes, so that workers and the window thread can share it.
//
// A box may be backed by a file (the PC boxes): every change is then saved
// at once, atomically and owner-only, so that a crash loses nothing.
// Changes inside a CSMSBox::Batch are saved once, when the outermost batch
// ends. A save that fails is tried again at the next change and when the
// program ends (platform::SaveAllUserFiles).
#pragma once

#include "card/SMSRecord.h"
#include "platform/Sync.h"
#include "platform/UserFiles.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace carddash {

class CSMSBox {
public:
    CSMSBox();
    ~CSMSBox();
    CSMSBox(const CSMSBox &) = delete;
    CSMSBox &operator=(const CSMSBox &) = delete;

    int Count() const;
    // The record at index, still owned by the box (valid until it is removed).
    TSMSRecord *At(int index);
    // A copy of the record at index.
    TSMSRecord CopyAt(int index) const;
    std::vector<TSMSRecord> Snapshot() const;
    bool ContainsId(int32_t id) const;
    // The index of the first record with this ID, or -1.
    int IndexOfId(int32_t id) const;
    // The index of the record with this key (TSMSRecord::key), or -1 when
    // the box no longer holds it.
    int IndexOfKey(uint64_t key) const;
    // The keys of the records at these indexes (those out of range left out).
    std::vector<uint64_t> KeysAt(const std::vector<int> &indexes) const;

    // Copies to index 0; observers: OnInserted(0).
    void InsertFront(const TSMSRecord &record);
    // Removes the first record with the same ID, then inserts a copy at
    // index 0; observers: OnUpdated(0).
    void ReplaceFront(const TSMSRecord &record);
    // A new empty record at index 0 for the caller to fill; no observer.
    TSMSRecord *NewFront();
    void Append(const TSMSRecord &record);
    // A new empty record at the end; observers: OnInserted(last).
    TSMSRecord *NewBack();
    void AppendAll(const CSMSBox &other);
    // Whether a record of the same message (SameMessage) is present.
    bool FindEqual(const TSMSRecord &record) const;
    void RemoveAt(int index);
    void RemoveId(int32_t id);
    void RemoveAll();
    // Stable by time: oldest first when ascending, newest first otherwise;
    // observers: OnReset.
    void Sort(bool ascending);
    // Changes the state of the record at index; observers: OnUpdated(index).
    void SetState(int index, int32_t state);
    // Saves a backed box after records were filled or changed in place
    // (through At, NewFront or NewBack).
    void Changed();

    void AddObserver(ISMSObserver *observer);
    void RemoveObserver(ISMSObserver *observer);
    void SetCapacity(int capacity);
    int Capacity() const;

    // The PC box file: false only when it cannot be written.
    bool SaveToFile(const std::string &path) const;
    // Replaces the records with the file's (OnInserted for each, then
    // newest first with OnReset); false when the file is missing or cannot
    // be read. Loading does not save; a damaged or unreadable file is kept
    // aside (platform::LoadUserFile), its readable records are loaded.
    bool LoadFromFile(const std::string &path);

    // Saves every change to this file from now on (empty: no file).
    void SetBackingFile(const std::string &path);
    const std::string &BackingFile() const { return m_backingFile; }
    // Saves a backed box whose last save failed.
    void Flush();
    // Saves a backed box now; false when that failed (true without a file).
    bool SaveBackingFile();
    bool Unsaved() const
    {
        platform::CSLock guard(m_lock);
        return m_unsaved;
    }

    // Defers the saving of changes until the outermost batch ends.
    class Batch {
    public:
        explicit Batch(CSMSBox &box);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        CSMSBox &m_box;
    };

    // The lock, for callers that need several operations at once.
    platform::CriticalSection &Lock() { return m_lock; }

private:
    void ChangedLocked();
    void SaveLocked();

    mutable platform::CriticalSection m_lock;
    std::vector<std::unique_ptr<TSMSRecord>> m_records; // guarded by m_lock
    std::vector<ISMSObserver *> m_observers;            // guarded by m_lock
    int m_capacity;                                     // guarded by m_lock
    std::string m_backingFile;                          // guarded by m_lock
    int m_batchDepth = 0;                               // guarded by m_lock
    bool m_dirty = false;                               // guarded by m_lock
    bool m_unsaved = false;                             // the last save failed; guarded by m_lock
    platform::CSaveAtExit m_saveAtExit;                 // last: goes first
};

} // namespace carddash
