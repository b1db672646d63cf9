/*
 * Stores the connection records as a text file and keeps them in memory, newest first, behind one
 * lock. FormatConnectionRecords writes a count line, then four labelled lines and a blank line per
 * record; ParseConnectionRecords reads this back leniently and reports whether the file matched
 * its count without damage. CConnectionRecordList loads and parses the file when constructed,
 * saves after every Add, Delete and Clear, and retries a failed save on Flush or destruction.
 * Month summaries group consecutive records by the local month in which each connection ended.
 */
#include "card/ConnectionRecords.h"

#include "card/CoreNames.h"
#include "card/DateTimeText.h"
#include "card/SettingsPaths.h"
#include "platform/FileUtil.h"
#include "platform/LocalTime.h"
#include "platform/UserFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace carddash {
namespace {

// Characters beyond this are dropped from a line, not carried into the next one; a '\r' does not
// count toward it.
constexpr size_t kMaxLineLength = 1023;

std::string Trimmed(std::string_view text)
{
    // Only spaces are trimmed, so tabs stay, and a line of nothing but spaces becomes "".
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::string();
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The field after its label: the label's length is cut off the front of a
// line that contains it, the rest trimmed; "" when the line lacks it.
bool Field(const std::string &line, std::string_view label, std::string &value)
{
    // A missing label returns false and leaves value as it was.
    if (line.find(label) == std::string::npos) return false;
    value = Trimmed(std::string_view(line).substr(label.size()));
    return true;
}

// Lines as the file reader sees them: split at "\n", "\r" dropped, each cut
// to its first 1023 characters.
class LineReader {
public:
    explicit LineReader(std::string_view content) : m_content(content) {}
    bool Next(std::string &line)
    {
        // A final "\n" ends the input: "a\n" gives one line, not a trailing empty one.
        if (m_pos >= m_content.size()) return false;
        size_t end = m_content.find('\n', m_pos);
        if (end == std::string_view::npos) end = m_content.size();
        line.clear();
        for (size_t i = m_pos; i < end; ++i)
            if (m_content[i] != '\r' && line.size() < kMaxLineLength) line += m_content[i];
        m_pos = end + 1;
        return true;
    }
    bool NextNonEmpty(std::string &line)
    {
        while (Next(line))
            if (!line.empty()) return true;
        return false;
    }

private:
    std::string_view m_content;
    size_t m_pos = 0;
};

} // namespace

std::string FormatConnectionRecords(const std::vector<TConnectionRecord> &records)
{
    std::string out = std::to_string(records.size()) + "\r\n";
    for (const TConnectionRecord &r : records) {
        out += "Time:" + platform::LocalTimeText(r.startTime) + "\r\n";
        out += "Duration:" + std::to_string(r.duration) + "\r\n";
        out += "Send:" + std::to_string(r.sent) + "\r\n";
        out += "Receive:" + std::to_string(r.received) + "\r\n";
        out += "\r\n";
    }
    return out;
}

std::vector<TConnectionRecord> ParseConnectionRecords(std::string_view content, bool *complete)
{
    std::vector<TConnectionRecord> records;
    LineReader reader(platform::WithoutByteOrderMark(content));
    std::string line;
    bool faulty = false;
    long long count = -1;
    bool pending = false; // line holds a record's first line
    // An empty input leaves count at -1, so complete comes out false; the constructor keeps a copy
    // only of a file it actually read.
    if (reader.NextNonEmpty(line)) {
        const std::string trimmed = Trimmed(line);
        char *end = nullptr;
        count = std::strtoll(trimmed.c_str(), &end, 10);
        // strtoll leaves end at the start of "", which already points at '\0', so the empty test
        // is needed; "12x" fails on *end.
        if (trimmed.empty() || *end != '\0') {
            // No count: a first line that starts a record is read as one.
            count = -1;
            faulty = true;
            pending = line.find("Time:") != std::string::npos;
        }
    }
    // Every record there is, whatever the count says; a line that starts no
    // record is skipped as damage.
    for (;;) {
        if (!pending && !reader.NextNonEmpty(line)) break;
        pending = false;
        std::string value;
        if (!Field(line, "Time:", value)) {
            faulty = true;
            continue;
        }
        TConnectionRecord record;
        record.startTime = ParseDateTime(value);
        const auto next = [&](const char *label, auto take) {
            // Next, not NextNonEmpty: a blank line inside a record stands in for its field, which
            // stays 0 and marks the input faulty.
            if (!reader.Next(line)) return false;
            if (Field(line, label, value))
                take();
            else
                faulty = true; // the field stays 0, the lines are not re-synchronised
            return true;
        };
        // The && chain stops at the first field that meets the end of the input.
        const bool whole =
            next("Duration:",
                 [&] { record.duration = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10)); }) &&
            next("Send:", [&] { record.sent = std::strtoull(value.c_str(), nullptr, 10); }) &&
            next("Receive:", [&] { record.received = std::strtoull(value.c_str(), nullptr, 10); });
        if (!whole) {
            // The file ends inside the record: it is not taken.
            faulty = true;
            break;
        }
        records.push_back(record);
    }
    // The records are returned whatever the outcome; for example, a count of 3 with two whole
    // records gives two records and complete false.
    if (complete) *complete = !faulty && count == static_cast<long long>(records.size());
    return records;
}

std::string ConnectRecordFilePath()
{
    return UserDataFolder() + kConnectRecordFileName;
}

std::string FormatDurationHours(uint64_t seconds)
{
    char buffer[64];
    // Hours do not wrap at a day: 90061 seconds gives "25:01:01".
    std::snprintf(buffer, sizeof buffer, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60), static_cast<unsigned long long>(seconds % 60));
    return buffer;
}

int RecordMonthKey(const TConnectionRecord &record)
{
    // The month is taken from the connection's end time, start plus duration, in local time; a
    // failed conversion gives key 0.
    time_t end = static_cast<time_t>(record.startTime + record.duration);
    std::tm local{};
    if (!localtime_r(&end, &local)) return 0;
    // Month m of year Y gives Y*12+m, so December gives 12*(Y+1).
    return (local.tm_year + 1900) * 12 + local.tm_mon + 1;
}

CConnectionRecordList::CConnectionRecordList(std::string path) : m_path(std::move(path))
{
    std::string content;
    const platform::FileRead read = platform::LoadUserFile(m_path, content);
    bool complete = true;
    m_records = ParseConnectionRecords(content, &complete);
    // The parsed records are used even when the file is kept as damaged; a file that was not read
    // is not kept.
    if (read == platform::FileRead::Read && !complete) platform::KeepDamagedFile(m_path, content);
}

CConnectionRecordList::~CConnectionRecordList()
{
    platform::CSLock lock(m_lock);
    if (m_unsaved) WriteLocked();
}

bool CConnectionRecordList::WriteLocked()
{
    // Must be called with m_lock held; a failed save leaves m_unsaved set, so Flush and the
    // destructor write again.
    m_unsaved = !platform::SaveUserFile(m_path, FormatConnectionRecords(m_records));
    return !m_unsaved;
}

void CConnectionRecordList::Flush()
{
    platform::CSLock lock(m_lock);
    if (m_unsaved) WriteLocked();
}

bool CConnectionRecordList::Add(const TConnectionRecord &record)
{
    platform::CSLock lock(m_lock);
    // Inserting at the front keeps the list newest first, and observers are told index 0 while the
    // lock is still held.
    m_records.insert(m_records.begin(), record);
    for (IConnectionRecordObserver *observer : m_observers)
        observer->OnRecordAdded(0, record);
    // The record stays in memory even when the save fails.
    return WriteLocked();
}

void CConnectionRecordList::AddObserver(IConnectionRecordObserver *observer)
{
    platform::CSLock lock(m_lock);
    // Null is ignored; the same observer added twice is notified twice, and RemoveObserver drops
    // every copy.
    if (observer) m_observers.push_back(observer);
}

void CConnectionRecordList::RemoveObserver(IConnectionRecordObserver *observer)
{
    platform::CSLock lock(m_lock);
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

size_t CConnectionRecordList::Count() const
{
    platform::CSLock lock(m_lock);
    return m_records.size();
}

bool CConnectionRecordList::At(size_t index, TConnectionRecord &record) const
{
    platform::CSLock lock(m_lock);
    if (index >= m_records.size()) return false;
    record = m_records[index];
    return true;
}

int CConnectionRecordList::MonthCount() const
{
    platform::CSLock lock(m_lock);
    int runs = 0;
    int previous = 0;
    for (size_t i = 0; i < m_records.size(); ++i) {
        int key = RecordMonthKey(m_records[i]);
        // This counts runs of adjacent records, not distinct months: keys A, A, B, A give 3.
        if (i == 0 || key != previous) ++runs;
        previous = key;
    }
    return runs;
}

bool CConnectionRecordList::MonthSummary(int n, std::string &month, std::string &duration, std::string &traffic) const
{
    platform::CSLock lock(m_lock);
    if (n < 0 || n >= MonthCount()) return false;
    int run = -1;
    int key = 0; // the month key of the run being walked
    uint64_t seconds = 0;
    uint64_t bytes = 0;
    for (size_t i = 0; i < m_records.size(); ++i) {
        const int k = RecordMonthKey(m_records[i]);
        if (i == 0 || k != key) {
            // Records of earlier runs are skipped, and the loop stops at the first record after
            // run n; for A, A, B, A and n = 2, only the last record is summed.
            if (run == n) break; // the run asked for has ended
            ++run;
            key = k;
        }
        if (run < n) continue;
        seconds += m_records[i].duration;
        bytes += m_records[i].sent + m_records[i].received;
    }
    // Year and month of the key (month 12 is a multiple of 12).
    const int year = key / 12 - (key % 12 == 0 ? 1 : 0);
    const int monthOfYear = key % 12 == 0 ? 12 : key % 12;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-01", year, monthOfYear);
    month = FormatDateTime(ParseDateTime(buffer), kMonthYear);
    duration = FormatDurationHours(seconds);
    traffic = std::to_string(bytes);
    return true;
}

bool CConnectionRecordList::Delete(size_t index)
{
    platform::CSLock lock(m_lock);
    if (index >= m_records.size()) return false;
    m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(index));
    return WriteLocked();
}

bool CConnectionRecordList::Clear()
{
    platform::CSLock lock(m_lock);
    m_records.clear();
    return WriteLocked();
}

void CConnectionRecordList::PeriodTotals(int64_t from, int64_t to, std::string &duration, uint64_t &bytes) const
{
    platform::CSLock lock(m_lock);
    uint64_t seconds = 0;
    bytes = 0;
    for (const TConnectionRecord &record : m_records) {
        // The range is inclusive and only the start time is compared, so a record that starts
        // inside it counts in full.
        if (record.startTime < from || record.startTime > to) continue;
        seconds += record.duration;
        bytes += record.sent + record.received;
    }
    duration = FormatDurationHours(seconds);
}

bool StoreConnectionRecord(const TTrafficBlock &block, bool &wasConnected, CConnectionRecordList &records)
{
    // A zero elapsed time stores nothing and leaves wasConnected set; once a record is stored,
    // clearing the flag keeps the same block from being stored twice.
    if (!wasConnected || block.elapsed == 0) return false;
    // Add's save result is ignored, so true means the record was added, not that it was saved.
    records.Add({block.startTime, block.elapsed, block.sent, block.received});
    wasConnected = false;
    return true;
}

} // namespace carddash
