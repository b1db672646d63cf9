// The call-record lists (dialled, received, missed), their observers, and
// the book of all three that keeps "callrecord.txt" up to date: the file is
// rewritten (atomically, owner-only, in the same format) after every
// change; a write that failed is tried again at the next change and when
// the program ends.
#pragma once

#include "card/voice/CallRecord.h"

#include "platform/Sync.h"
#include "platform/UserFiles.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace carddash::voice {

class ICallRecordObserver {
public:
    // A record was inserted at index (always 0: the front).
    virtual void OnRecordInserted(int index, const TCallRecord &record) = 0; // 0

protected:
    ~ICallRecordObserver() = default;
};

// One list, newest first. Every operation takes the list's lock; observers
// are called under it (they only add to totals and post messages).
class CCallRecordList {
public:
    int Count() const;
    // A copy of the record at index; false when out of range.
    bool GetAt(int index, TCallRecord &record) const;
    std::vector<TCallRecord> Records() const;
    // Inserts a copy at the front and tells the observers (index 0).
    void InsertFront(const TCallRecord &record);
    // Appends without telling anyone (loading).
    void Append(const TCallRecord &record);
    // Replaces every record without telling anyone (loading).
    void Assign(std::vector<TCallRecord> records);
    bool RemoveAt(int index);
    void Clear();
    void AddObserver(ICallRecordObserver *observer);
    void RemoveObserver(ICallRecordObserver *observer);
    // Called after every change of the list (insert, remove, clear), outside
    // of the list's lock; the book saves the file there.
    void SetChangeHook(std::function<void()> hook);

private:
    void Changed();
    mutable platform::CriticalSection m_lock;
    std::vector<TCallRecord> m_records;             // guarded by m_lock
    std::vector<ICallRecordObserver *> m_observers; // guarded by m_lock
    std::function<void()> m_changed;                // set before use
};

// One line of "callrecord.txt" with its CR CR LF ending.
std::string FormatCallRecordLine(const TCallRecord &record);
// Parses one line (without its line end). Lines in the program's own form
// keep any duration; other lines are dropped above kMaxForeignDuration.
bool ParseCallRecordLine(const std::string &line, TCallRecord &record);
// The parsed records of a whole file's content, in file order (lines
// taken whole). *complete: no line was dropped (else the file is damaged
// and kept aside before it is replaced).
std::vector<TCallRecord> ParseCallRecordFile(const std::string &content, bool *complete = nullptr);

// The three lists of the call manager and their file.
class CCallRecordBook {
public:
    // path: the file (default: the user data folder's "callrecord.txt").
    explicit CCallRecordBook(std::string path = {});
    CCallRecordBook(const CCallRecordBook &) = delete;
    CCallRecordBook &operator=(const CCallRecordBook &) = delete;

    CCallRecordList &Dialled() { return m_dialled; }
    CCallRecordList &Received() { return m_received; }
    CCallRecordList &Missed() { return m_missed; }

    // Clears the lists and reads the file (a missing file loads nothing; a
    // damaged or unreadable one is kept aside, what it held is loaded), in
    // time linear in the file's size.
    void Load();
    // Writes the file: missed, dialled, received, each group oldest first.
    bool Save();
    // The last write failed.
    bool Unsaved() const;
    // A finished call into its list: missed, outgoing, incoming with a
    // duration; any other type is not stored.
    void Store(const TCallRecord &record);
    const std::string &Path() const { return m_path; }

private:
    std::string m_path;
    bool m_loading = false; // no saving while the file is read
    CCallRecordList m_dialled, m_received, m_missed;
    mutable platform::CriticalSection m_saveLock; // one writer of the file at a time
    bool m_unsaved = false;                       // guarded by m_saveLock
    platform::CSaveAtExit m_saveAtExit{[this] {
        if (Unsaved()) Save();
    }};
};

// "totalcalltime.txt": the incoming and outgoing totals, each the decimal
// value after the first ":" of its line (of the whole line when there is
// none); false when the file is not exactly two such lines (damaged).
bool ParseCallTimeTotals(std::string_view content, int32_t &incoming, int32_t &outgoing);

// The call time totals of the call-record panel ("totalcalltime.txt"):
// observes the three lists and adds each inserted record's duration, but
// for second calls, whose time the first call's already holds.
class CCallTimeTotals : public ICallRecordObserver {
public:
    // path: the file (default: the user data folder's "totalcalltime.txt");
    // changed: called after a total changed (the panel posts itself 2134).
    explicit CCallTimeTotals(std::string path = {}, std::function<void()> changed = {});
    // Creates the file with zero totals when it is missing, then reads it
    // (a damaged or unreadable one is kept aside).
    void Load();
    // Writes the file (owner-only); also when the program ends.
    bool Save();
    void Observe(CCallRecordBook &book);
    void Clear();
    int32_t Incoming() const;
    int32_t Outgoing() const;
    void OnRecordInserted(int index, const TCallRecord &record) override;

private:
    std::string m_path;
    std::function<void()> m_changed;
    mutable platform::CriticalSection m_lock;
    int32_t m_incoming = 0, m_outgoing = 0; // guarded by m_lock
    platform::CSaveAtExit m_saveAtExit{[this] { Save(); }};
};

// "%02d:%02d:%02d" of a number of seconds (the statistics rows).
std::string FormatCallTime(int64_t seconds);

} // namespace carddash::voice
