// A message box: owned records behind one lock, observers told of inserts,
// updates and re-orderings, and the optional file that every change of a
// PC box is saved to.
#include "card/SMSBox.h"

#include "card/SMSFile.h"
#include "card/SMSNames.h"
#include "platform/UserFiles.h"

#include <algorithm>
#include <atomic>

namespace carddash {
namespace {

// A record as the box holds it: with a key of its own, never given twice
// in this process.
std::unique_ptr<TSMSRecord> Keyed(TSMSRecord record)
{
    // One counter shared by every box in the process, advanced atomically, so keys stay unique
    // across boxes and threads. The first key given is 1. A copied record always gets a new key
    // here, which lets IndexOfKey find a chosen record again after the box has shifted.
    static std::atomic<uint64_t> lastKey{0};
    record.key = ++lastKey;
    return std::make_unique<TSMSRecord>(std::move(record));
}

} // namespace

// The callback handed to m_saveAtExit calls Flush, which writes the backing file only if the last
// save failed.
CSMSBox::CSMSBox() : m_capacity(kDefaultBoxCapacity), m_saveAtExit([this] { Flush(); }) {}

// Clearing here does not go through ChangedLocked, so destruction never rewrites the backing file.
CSMSBox::~CSMSBox()
{
    platform::CSLock guard(m_lock);
    m_records.clear();
}

int CSMSBox::Count() const
{
    platform::CSLock guard(m_lock);
    return static_cast<int>(m_records.size());
}

// The records are held through unique_ptr, so inserts and sorts move only the pointers. The
// returned record stays where it is until it is removed or the box is cleared.
TSMSRecord *CSMSBox::At(int index)
{
    platform::CSLock guard(m_lock);
    return m_records.at(static_cast<size_t>(index)).get();
}

// at() throws std::out_of_range for a bad index instead of reading past the end.
TSMSRecord CSMSBox::CopyAt(int index) const
{
    platform::CSLock guard(m_lock);
    return *m_records.at(static_cast<size_t>(index));
}

std::vector<TSMSRecord> CSMSBox::Snapshot() const
{
    platform::CSLock guard(m_lock);
    std::vector<TSMSRecord> copies;
    copies.reserve(m_records.size());
    for (const auto &r : m_records)
        copies.push_back(*r);
    return copies;
}

bool CSMSBox::ContainsId(int32_t id) const
{
    return IndexOfId(id) >= 0;
}

// A linear scan that returns the first record with that card id, or -1 if none has it.
int CSMSBox::IndexOfId(int32_t id) const
{
    platform::CSLock guard(m_lock);
    for (size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i]->id == id) return static_cast<int>(i);
    return -1;
}

int CSMSBox::IndexOfKey(uint64_t key) const
{
    platform::CSLock guard(m_lock);
    for (size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i]->key == key) return static_cast<int>(i);
    return -1;
}

// Indexes out of range are skipped without notice, so the result can be shorter than the input.
// For example, {0, 5} on three records gives one key.
std::vector<uint64_t> CSMSBox::KeysAt(const std::vector<int> &indexes) const
{
    platform::CSLock guard(m_lock);
    std::vector<uint64_t> keys;
    for (int index : indexes)
        if (index >= 0 && static_cast<size_t>(index) < m_records.size()) keys.push_back(m_records[index]->key);
    return keys;
}

// Observers hear of the new record at index 0 before the change is saved.
void CSMSBox::InsertFront(const TSMSRecord &record)
{
    platform::CSLock guard(m_lock);
    m_records.insert(m_records.begin(), Keyed(record));
    for (ISMSObserver *o : m_observers)
        o->OnInserted(0, *m_records.front());
    ChangedLocked();
}

// The first record with the same id is dropped wherever it stands, then the new one goes to the
// front with a fresh key. Observers are told of an update at 0 even when no earlier record matched
// and the box grew by one.
void CSMSBox::ReplaceFront(const TSMSRecord &record)
{
    platform::CSLock guard(m_lock);
    auto same = std::find_if(m_records.begin(), m_records.end(), [&](const auto &r) { return r->id == record.id; });
    if (same != m_records.end()) m_records.erase(same);
    m_records.insert(m_records.begin(), Keyed(record));
    for (ISMSObserver *o : m_observers)
        o->OnUpdated(0, *m_records.front());
    ChangedLocked();
}

// Neither observers nor the backing file hear of this empty record; a later Changed() saves it.
TSMSRecord *CSMSBox::NewFront()
{
    platform::CSLock guard(m_lock);
    m_records.insert(m_records.begin(), Keyed(TSMSRecord()));
    return m_records.front().get();
}

// Saved like any change, but no observer is told of the appended record.
void CSMSBox::Append(const TSMSRecord &record)
{
    platform::CSLock guard(m_lock);
    m_records.push_back(Keyed(record));
    ChangedLocked();
}

// Observers see the empty record at its last index, but nothing is saved until Changed().
TSMSRecord *CSMSBox::NewBack()
{
    platform::CSLock guard(m_lock);
    m_records.push_back(Keyed(TSMSRecord()));
    int last = static_cast<int>(m_records.size()) - 1;
    for (ISMSObserver *o : m_observers)
        o->OnInserted(last, *m_records.back());
    return m_records.back().get();
}

// The other box is copied before this lock is taken, so the two boxes' locks are never held
// together.
void CSMSBox::AppendAll(const CSMSBox &other)
{
    if (&other == this) return;
    std::vector<TSMSRecord> copies = other.Snapshot();
    platform::CSLock guard(m_lock);
    for (const TSMSRecord &r : copies)
        m_records.push_back(Keyed(r));
    ChangedLocked();
}

bool CSMSBox::FindEqual(const TSMSRecord &record) const
{
    platform::CSLock guard(m_lock);
    return std::any_of(m_records.begin(), m_records.end(), [&](const auto &r) { return SameMessage(*r, record); });
}

void CSMSBox::RemoveAt(int index)
{
    platform::CSLock guard(m_lock);
    m_records.erase(m_records.begin() + index);
    ChangedLocked();
}

void CSMSBox::RemoveId(int32_t id)
{
    platform::CSLock guard(m_lock);
    auto same = std::find_if(m_records.begin(), m_records.end(), [&](const auto &r) { return r->id == id; });
    if (same == m_records.end()) return;
    m_records.erase(same);
    ChangedLocked();
}

void CSMSBox::RemoveAll()
{
    platform::CSLock guard(m_lock);
    m_records.clear();
    ChangedLocked();
}

// stable_sort keeps records with equal times in their present order. Every index may have moved,
// so observers get OnReset rather than single updates.
void CSMSBox::Sort(bool ascending)
{
    platform::CSLock guard(m_lock);
    if (ascending)
        std::stable_sort(m_records.begin(), m_records.end(),
                         [](const auto &a, const auto &b) { return a->time < b->time; });
    else
        std::stable_sort(m_records.begin(), m_records.end(),
                         [](const auto &a, const auto &b) { return a->time > b->time; });
    for (ISMSObserver *o : m_observers)
        o->OnReset();
    ChangedLocked();
}

void CSMSBox::SetState(int index, int32_t state)
{
    platform::CSLock guard(m_lock);
    TSMSRecord &record = *m_records.at(static_cast<size_t>(index));
    record.state = state;
    for (ISMSObserver *o : m_observers)
        o->OnUpdated(index, record);
    ChangedLocked();
}

void CSMSBox::Changed()
{
    platform::CSLock guard(m_lock);
    ChangedLocked();
}

void CSMSBox::AddObserver(ISMSObserver *observer)
{
    platform::CSLock guard(m_lock);
    m_observers.push_back(observer);
}

void CSMSBox::RemoveObserver(ISMSObserver *observer)
{
    platform::CSLock guard(m_lock);
    auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it != m_observers.end()) m_observers.erase(it);
}

void CSMSBox::SetCapacity(int capacity)
{
    platform::CSLock guard(m_lock);
    m_capacity = capacity;
}

int CSMSBox::Capacity() const
{
    platform::CSLock guard(m_lock);
    return m_capacity;
}

bool CSMSBox::SaveToFile(const std::string &path) const
{
    platform::CSLock guard(m_lock);
    std::vector<TSMSRecord> records;
    records.reserve(m_records.size());
    for (const auto &r : m_records)
        records.push_back(*r);
    return platform::SaveUserFile(path, FormatSMSFile(records));
}

// The box is emptied first, so a missing file leaves it empty and returns false. Records are
// announced one by one in file order, then sorted newest first and announced again with OnReset.
// Loading does not call ChangedLocked, so nothing is written back.
bool CSMSBox::LoadFromFile(const std::string &path)
{
    platform::CSLock guard(m_lock);
    m_records.clear();
    std::string bytes;
    const platform::FileRead read = platform::LoadUserFile(path, bytes);
    if (read == platform::FileRead::Missing) return false;
    // What could be read of an unreadable file (moved aside) still counts.
    SMSFileContent content = ParseSMSFile(bytes);
    // Only a file that was read but parsed incompletely is kept aside; its readable records are
    // still loaded.
    if (read == platform::FileRead::Read && !content.complete) platform::KeepDamagedFile(path, bytes);
    for (TSMSRecord &record : content.records) {
        m_records.push_back(Keyed(std::move(record)));
        int last = static_cast<int>(m_records.size()) - 1;
        for (ISMSObserver *o : m_observers)
            o->OnInserted(last, *m_records.back());
    }
    std::stable_sort(m_records.begin(), m_records.end(),
                     [](const auto &a, const auto &b) { return a->time > b->time; });
    for (ISMSObserver *o : m_observers)
        o->OnReset();
    return read == platform::FileRead::Read;
}

// Setting the path saves nothing now and clears any pending or failed save.
void CSMSBox::SetBackingFile(const std::string &path)
{
    platform::CSLock guard(m_lock);
    m_backingFile = path;
    m_dirty = false;
    m_unsaved = false;
}

// Writes only when the last save failed, so a clean box costs no write at exit.
void CSMSBox::Flush()
{
    platform::CSLock guard(m_lock);
    if (!m_backingFile.empty() && m_unsaved) SaveLocked();
}

// Saves even inside a batch. It returns true when there is no backing file, and otherwise reports
// whether this save worked.
bool CSMSBox::SaveBackingFile()
{
    platform::CSLock guard(m_lock);
    if (m_backingFile.empty()) return true;
    SaveLocked();
    return !m_unsaved;
}

// Inside a batch a change only marks the box dirty. Outside a batch every change rewrites the
// whole file.
void CSMSBox::ChangedLocked()
{
    if (m_backingFile.empty()) return;
    if (m_batchDepth > 0) {
        m_dirty = true;
        return;
    }
    SaveLocked();
}

void CSMSBox::SaveLocked()
{
    // A failed save leaves the last good file; the next change, and the
    // end of the program, try again.
    m_unsaved = !SaveToFile(m_backingFile);
}

CSMSBox::Batch::Batch(CSMSBox &box) : m_box(box)
{
    platform::CSLock guard(m_box.m_lock);
    ++m_box.m_batchDepth;
}

// Only the outermost batch ends with a save, and only if something changed. For example, two
// nested batches around three removals give one save, when the outer batch ends.
CSMSBox::Batch::~Batch()
{
    platform::CSLock guard(m_box.m_lock);
    if (--m_box.m_batchDepth == 0 && m_box.m_dirty) {
        m_box.m_dirty = false;
        if (!m_box.m_backingFile.empty()) m_box.SaveLocked();
    }
}

} // namespace carddash
