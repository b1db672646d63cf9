// The connection-record panel's lists and actions.
#include "carddash/ui/RecordsPanelModel.h"

#include "card/DateTimeText.h"
#include "carddash/ui/MainNames.h"
#include "platform/LocalTime.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace carddash::ui {
namespace {

// Combines a calendar day with a time of day into a local timestamp through the platform's
// MakeLocalTime.
int64_t LocalTime(const CalendarDay &day, int hour, int minute, int second)
{
    return platform::MakeLocalTime(day.year, day.month, day.day, hour, minute, second);
}

} // namespace

int64_t DayStart(const CalendarDay &day)
{
    return LocalTime(day, 0, 0, 0);
}

// The last second of the day, so that a period ending on a day counts that whole day; PeriodRow
// asks for totals from DayStart(first) to DayEnd(last).
int64_t DayEnd(const CalendarDay &day)
{
    return LocalTime(day, 23, 59, 59);
}

// Bytes as kilobytes with three decimals, e.g. 1536 bytes gives "1.500"; 64 characters hold the
// largest uint64_t divided by 1024.
std::string KilobytesText(uint64_t bytes)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(bytes) / 1024.0);
    return buffer;
}

std::vector<TableRow> CRecordsPanelModel::RecordRows() const
{
    std::vector<TableRow> rows;
    TConnectionRecord record;
    // Reads the records by index until At reports no record there, reusing one record for each
    // read.
    for (size_t i = 0; m_records.At(i, record); ++i) {
        // The date and the time columns both come from the start time; the traffic column is sent
        // plus received.
        rows.push_back({FormatDateTime(record.startTime, kDateOnly), FormatDateTime(record.startTime, kTimeOnly),
                        FormatDurationHours(record.duration), KilobytesText(record.sent + record.received)});
    }
    return rows;
}

std::vector<TableRow> CRecordsPanelModel::MonthRows() const
{
    std::vector<TableRow> rows;
    const int months = m_records.MonthCount();
    for (int n = 0; n < months; ++n) {
        std::string month, duration, traffic;
        // Stops at the first month the store cannot summarise, even if MonthCount gave more; the
        // month's traffic arrives as decimal text and is parsed back to bytes, so text that is not
        // a number shows as 0.000.
        if (!m_records.MonthSummary(n, month, duration, traffic)) break;
        rows.push_back({month, duration, KilobytesText(std::strtoull(traffic.c_str(), nullptr, 10))});
    }
    return rows;
}

TableRow CRecordsPanelModel::PeriodRow(const CalendarDay &first, const CalendarDay &last) const
{
    std::string duration;
    uint64_t bytes = 0;
    m_records.PeriodTotals(DayStart(first), DayEnd(last), duration, bytes);
    // Both dates are shown from their day's start, so only the dates appear, while the totals
    // cover up to the end of the last day.
    return {FormatDateTime(DayStart(first), kDateOnly), FormatDateTime(DayStart(last), kDateOnly), duration,
            KilobytesText(bytes)};
}

std::vector<std::pair<int, bool>> CRecordsPanelModel::ViewControls(RecordsView view)
{
    // Each pair is a control id and whether it shows in this view; the records list and its Delete
    // and Clear buttons show together.
    const bool records = view == RecordsView::Records;
    return {{kIdcRecordsList, records},
            {kIdcDeleteRecords, records},
            {kIdcClearRecords, records},
            {kIdcMonthlyList, view == RecordsView::Monthly},
            {kIdcPeriodList, view == RecordsView::Period}};
}

bool CRecordsPanelModel::DeleteRows(std::vector<int> rows, IDeleteConfirmation &confirmation)
{
    // With no rows nothing is asked; a refused confirmation deletes nothing and returns false.
    if (rows.empty() || !confirmation.ConfirmDelete()) return false;
    // From the last row up, so that the rows still to go keep their indexes.
    std::sort(rows.begin(), rows.end());
    // Without removing duplicates, a row would be deleted twice and the second delete would hit
    // the row that moved up, e.g. {2, 0, 2} becomes {0, 2} and deletes 2 then 0.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    bool deleted = false;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        if (*row >= 0) deleted = m_records.Delete(static_cast<size_t>(*row)) || deleted;
    return deleted;
}

bool CRecordsPanelModel::ClearAll(IMessagePrompt &prompt)
{
    // An empty list returns false without asking.
    if (m_records.Count() == 0) return false;
    if (prompt.ShowMessage(kTextAskClearRecords, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return false;
    m_records.Clear();
    return true;
}

} // namespace carddash::ui
