// The connection records: one per dial-up connection that came up, newest
// first, kept in "ConnectRecord.txt" in the user data folder, with the
// monthly totals the connection-record panel shows.
//
// File format (lines end in CR LF; records newest first):
//   <number of records>
//   Time:<start, local time "%Y-%m-%d %H:%M:%S">
//   Duration:<seconds>
//   Send:<bytes>
//   Receive:<bytes>
//   <empty line>
#pragma once

#include "card/TrafficMeter.h"
#include "platform/Sync.h"
#include "platform/UserFiles.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace carddash {

struct TConnectionRecord {
    int64_t startTime = 0; // seconds since 1970
    uint32_t duration = 0; // seconds
    uint64_t sent = 0;
    uint64_t received = 0;

    bool operator==(const TConnectionRecord &) const = default;
};

class IConnectionRecordObserver {
public:
    virtual ~IConnectionRecordObserver() = default;
    // Called on the adding thread with the list's lock held: must not block
    // on the window thread.
    virtual void OnRecordAdded(int index, const TConnectionRecord &record) = 0;
};

// The file's content for records in list order.
std::string FormatConnectionRecords(const std::vector<TConnectionRecord> &records);
// Reads every record there is, whatever the count line says (a byte-order
// mark before it is skipped); a field whose line does not match stays 0
// (the lines are not re-synchronised), lines that start no record are
// skipped, and a record the file ends in is not taken. *complete: the file
// was read whole (else it is damaged and kept aside before it is replaced).
std::vector<TConnectionRecord> ParseConnectionRecords(std::string_view content, bool *complete = nullptr);
// The user data folder + "ConnectRecord.txt".
std::string ConnectRecordFilePath();

class CConnectionRecordList {
public:
    // Reads the file; a missing file gives an empty list, a damaged or
    // unreadable one is kept aside and what it held is taken.
    explicit CConnectionRecordList(std::string path = ConnectRecordFilePath());
    // Writes the file once more if an earlier write failed.
    ~CConnectionRecordList();
    // The same, when the program ends (also on a signal).
    void Flush();
    CConnectionRecordList(const CConnectionRecordList &) = delete;
    CConnectionRecordList &operator=(const CConnectionRecordList &) = delete;

    // Puts the record first, tells the observers, and replaces the file
    // atomically, so that a crash never loses a stored record. False when
    // the file could not be written (the record stays in the list).
    bool Add(const TConnectionRecord &record);
    void AddObserver(IConnectionRecordObserver *observer);
    void RemoveObserver(IConnectionRecordObserver *observer);
    size_t Count() const;
    // False past the end.
    bool At(size_t index, TConnectionRecord &record) const;

    // Number of runs of records ending in the same month, in list order.
    int MonthCount() const;
    // The n-th such run (newest first): the month ("%04d-%02d-01" shown in
    // the month-and-year style), the total duration "hh:mm:ss" (hours not
    // limited to a day) and the total bytes sent and received. False when n
    // is out of range.
    bool MonthSummary(int n, std::string &month, std::string &duration, std::string &traffic) const;

    // Removes the record at the index (false past the end) or every record,
    // and replaces the file as Add does. The connection-record panel, which
    // makes these changes on the window thread, refreshes itself after them.
    bool Delete(size_t index);
    bool Clear();
    // The totals of the records whose start time lies in [from, to]
    // (seconds since 1970): total duration "hh:mm:ss" (hours not limited to
    // a day) and total bytes sent and received.
    void PeriodTotals(int64_t from, int64_t to, std::string &duration, uint64_t &bytes) const;

    const std::string &Path() const { return m_path; }

private:
    bool WriteLocked();

    const std::string m_path;
    mutable platform::CriticalSection m_lock;
    std::vector<TConnectionRecord> m_records;             // guarded by m_lock
    std::vector<IConnectionRecordObserver *> m_observers; // guarded by m_lock; not owned
    bool m_unsaved = false;                               // guarded by m_lock
    platform::CSaveAtExit m_saveAtExit{[this] { Flush(); }};
};

// Stores the record of a connection that ends or drops: only when it had
// come up (wasConnected) and the meter counted at least one second; then
// wasConnected is cleared. True when a record was added.
bool StoreConnectionRecord(const TTrafficBlock &block, bool &wasConnected, CConnectionRecordList &records);

// Seconds as "hh:mm:ss", the hours not limited to a day (3725 s:
// "01:02:05", 100000 s: "27:46:40").
std::string FormatDurationHours(uint64_t seconds);

// Year * 12 + month (1 to 12) of the local time at which the record's
// connection ended; 0 when that time cannot be converted.
int RecordMonthKey(const TConnectionRecord &record);

} // namespace carddash
