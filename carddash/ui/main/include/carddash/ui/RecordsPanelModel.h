// What the connection-record panel shows and does, without widgets: the
// rows of its three lists (records, monthly totals, totals over a period),
// which list and buttons a view shows, when Delete and Clear are enabled,
// and the deletion and clearing of records with their questions.
#pragma once

#include "card/ConnectionRecords.h"
#include "card/UserPrompts.h"

#include <string>
#include <vector>

namespace carddash::ui {

// Controls of the records panel (template 154) and the period dialog (285).
constexpr int kIddRecordsPanel = 154;
constexpr int kIdcRecordsView = 1024;
constexpr int kIdcRecordsList = 1025;
constexpr int kIdcMonthlyList = 1041;
constexpr int kIdcPeriodList = 1199;
constexpr int kIdcDeleteRecords = 1042;
constexpr int kIdcClearRecords = 1043;
constexpr int kIddStatTime = 285;
constexpr int kIdcPeriodStart = 1195;
constexpr int kIdcPeriodEnd = 1196;
constexpr int kIdcPeriodStartLabel = 1197;
constexpr int kIdcPeriodEndLabel = 1198;

// The views of the drop-down list, in its order.
enum class RecordsView { Records = 0, Monthly = 1, Period = 2 };

using TableRow = std::vector<std::string>; // texts in the ANSI code page

// A calendar day (local time).
struct CalendarDay {
    int year = 1970, month = 1, day = 1;
};
// The first and the last second of the day (local time).
int64_t DayStart(const CalendarDay &day);
int64_t DayEnd(const CalendarDay &day);

// Traffic in bytes as kilobytes with three decimals ("1.500").
std::string KilobytesText(uint64_t bytes);

class CRecordsPanelModel {
public:
    explicit CRecordsPanelModel(CConnectionRecordList &records) : m_records(records) {}

    // Date (short date), time of day, duration "hh:mm:ss", kilobytes.
    std::vector<TableRow> RecordRows() const;
    // Month, total duration, kilobytes.
    std::vector<TableRow> MonthRows() const;
    // Start date, end date, total duration, kilobytes of the records that
    // started from the first day's start to the last day's end.
    TableRow PeriodRow(const CalendarDay &first, const CalendarDay &last) const;

    // The controls a view shows and hides: (control, shown).
    static std::vector<std::pair<int, bool>> ViewControls(RecordsView view);
    // Delete needs selected rows, Clear any row.
    static bool CanDelete(int selectedRows) { return selectedRows > 0; }
    static bool CanClear(int rows) { return rows > 0; }

    // Deletes the records of the selected rows once the deletion is
    // confirmed; false when nothing was deleted.
    bool DeleteRows(std::vector<int> rows, IDeleteConfirmation &confirmation);
    // Deletes every record when there are any and the user answers Yes to
    // text 346; false when nothing was deleted.
    bool ClearAll(IMessagePrompt &prompt);

    CConnectionRecordList &Records() { return m_records; }

private:
    CConnectionRecordList &m_records;
};

} // namespace carddash::ui
