// The call-record lists and the book of all three, saved after every change.
#include "card/voice/CallRecordList.h"

#include "card/SettingsPaths.h"

#include <algorithm>

namespace carddash::voice {

int CCallRecordList::Count() const
{
    // Each accessor takes m_lock, so reads see a list that no other thread is changing at that
    // moment.
    platform::CSLock lock(m_lock);
    return static_cast<int>(m_records.size());
}

// Copies the record at index into record and returns true; a negative or too-large index returns
// false and leaves record as it was.
bool CCallRecordList::GetAt(int index, TCallRecord &record) const
{
    platform::CSLock lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_records.size())) return false;
    record = m_records[static_cast<size_t>(index)];
    return true;
}

// Returns a copy made under the lock, so callers such as CCallRecordBook::Save can walk it without
// holding m_lock.
std::vector<TCallRecord> CCallRecordList::Records() const
{
    platform::CSLock lock(m_lock);
    return m_records;
}

void CCallRecordList::InsertFront(const TCallRecord &record)
{
    {
        platform::CSLock lock(m_lock);
        m_records.insert(m_records.begin(), record);
        // Observers are told while the lock is still held, always with index 0 because the new
        // record is now first.
        for (ICallRecordObserver *observer : m_observers)
            observer->OnRecordInserted(0, record);
    }
    // The change hook runs after the lock scope ends; in a book this hook is Save, which reads the
    // list again through Records.
    Changed();
}

void CCallRecordList::Append(const TCallRecord &record)
{
    // Unlike InsertFront, this tells no observer and does not run the change hook, so nothing is
    // saved.
    platform::CSLock lock(m_lock);
    m_records.push_back(record);
}

void CCallRecordList::Assign(std::vector<TCallRecord> records)
{
    // Replaces the whole list without observers or the hook; CCallRecordBook::Load fills the lists
    // this way, so loading writes nothing.
    platform::CSLock lock(m_lock);
    m_records = std::move(records);
}

bool CCallRecordList::RemoveAt(int index)
{
    {
        platform::CSLock lock(m_lock);
        // An index out of range changes nothing and does not run the hook.
        if (index < 0 || index >= static_cast<int>(m_records.size())) return false;
        m_records.erase(m_records.begin() + index);
    }
    // Observers are not told of removals; only the hook runs.
    Changed();
    return true;
}

void CCallRecordList::Clear()
{
    {
        platform::CSLock lock(m_lock);
        m_records.clear();
    }
    // The hook runs even when the list was already empty.
    Changed();
}

void CCallRecordList::AddObserver(ICallRecordObserver *observer)
{
    platform::CSLock lock(m_lock);
    // Null pointers and observers already present are ignored. The list keeps the raw pointer, so
    // an observer must be removed before it is destroyed, as the tests do.
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void CCallRecordList::RemoveObserver(ICallRecordObserver *observer)
{
    platform::CSLock lock(m_lock);
    // Removes every copy of the pointer; an unknown pointer is a no-op.
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void CCallRecordList::SetChangeHook(std::function<void()> hook)
{
    // Set without m_lock.
    m_changed = std::move(hook);
}

void CCallRecordList::Changed()
{
    // An unset hook makes Changed a no-op.
    if (m_changed) m_changed();
}

// ---- The book.
CCallRecordBook::CCallRecordBook(std::string path)
    : m_path(path.empty() ? UserDataFolder() + kCallRecordFileName : std::move(path))
{
    // All three lists share one hook, and Save writes all of them, so removing one received call
    // rewrites the missed and dialled lists too.
    for (CCallRecordList *list : {&m_dialled, &m_received, &m_missed})
        list->SetChangeHook([this] {
            // m_loading keeps the Clear calls at the start of Load from writing an empty file over
            // the one about to be read.
            if (!m_loading) Save();
        });
}

void CCallRecordBook::Load()
{
    // Set before the Clear calls, which would otherwise each save.
    m_loading = true;
    for (CCallRecordList *list : {&m_dialled, &m_received, &m_missed})
        list->Clear();
    std::string content;
    // The result tells a read file apart from a missing or unreadable one.
    const platform::FileRead read = platform::LoadUserFile(m_path, content);
    // ParseCallRecordFile sets this to false when some non-blank line is not a call.
    bool complete = true;
    // The file holds each group oldest first; each record goes to the front
    // of its list, which thus ends newest first: appended, then reversed.
    std::vector<TCallRecord> missed, dialled, received;
    // IsMissed is tested first because a missed call has an incoming type; any other non-outgoing
    // type lands in received, although Store drops such types.
    for (TCallRecord &record : ParseCallRecordFile(content, &complete)) {
        if (record.IsMissed())
            missed.push_back(std::move(record));
        else if (record.type == kCallOutgoing)
            dialled.push_back(std::move(record));
        else
            received.push_back(std::move(record));
    }
    // A missing file is never kept aside; only a file that was read and had bad lines is.
    if (read == platform::FileRead::Read && !complete) platform::KeepDamagedFile(m_path, content);
    for (auto [list, records] : {std::pair{&m_missed, &missed}, {&m_dialled, &dialled}, {&m_received, &received}}) {
        std::reverse(records->begin(), records->end());
        list->Assign(std::move(*records));
    }
    // Load never saves: the file is rewritten only on the next change or Save.
    m_loading = false;
}

bool CCallRecordBook::Save()
{
    // m_saveLock serialises saves from several lists' hooks and guards m_unsaved.
    platform::CSLock lock(m_saveLock);
    std::string content;
    // Groups are written missed, dialled, then received, each reversed to oldest first; lists
    // m2,m1 / d2,d1 / r3,r2,r1 give m1 m2 d1 d2 r1 r2 r3.
    for (CCallRecordList *list : {&m_missed, &m_dialled, &m_received}) {
        const std::vector<TCallRecord> records = list->Records();
        for (auto it = records.rbegin(); it != records.rend(); ++it)
            content += FormatCallRecordLine(*it);
    }
    // Stays true after a failed write until a later Save succeeds.
    m_unsaved = !platform::SaveUserFile(m_path, content);
    return !m_unsaved;
}

bool CCallRecordBook::Unsaved() const
{
    platform::CSLock lock(m_saveLock);
    return m_unsaved;
}

void CCallRecordBook::Store(const TCallRecord &record)
{
    // Per the tests, an incoming call with zero duration counts as missed. A call that is not
    // missed and neither outgoing nor incoming (type 7 in the tests) is stored nowhere and nothing
    // is saved.
    if (record.IsMissed())
        m_missed.InsertFront(record);
    else if (record.type == kCallOutgoing)
        m_dialled.InsertFront(record);
    else if (record.type == kCallIncoming)
        m_received.InsertFront(record);
}

} // namespace carddash::voice
