// The call-record panels' lists and actions.
#include "carddash/ui/CallRecordsModel.h"

#include "card/DateTimeText.h"
#include "card/TextTable.h"
#include "carddash/ui/DialPadNames.h"
#include "card/voice/VoiceNames.h"

#include <algorithm>

namespace carddash::ui {

CCallRecordsModel::CCallRecordsModel(voice::CCallManager &calls, voice::CCallTimeTotals &totals,
                                     std::function<std::string(const std::string &)> nameOf)
    : m_calls(calls), m_totals(totals), m_nameOf(std::move(nameOf))
{
}

// Statistics falls through to the default and returns the dialled list, so callers rule Statistics
// out first.
voice::CCallRecordList &CCallRecordsModel::List(CallRecordChoice choice)
{
    switch (choice) {
    case CallRecordChoice::Received:
        return m_calls.Received();
    case CallRecordChoice::Missed:
        return m_calls.Missed();
    default:
        return m_calls.Dialled();
    }
}

int CCallRecordsModel::ChoiceText(CallRecordChoice choice)
{
    switch (choice) {
    case CallRecordChoice::Dialled:
        return voice::kTextDialled;
    case CallRecordChoice::Received:
        return voice::kTextReceived;
    case CallRecordChoice::Missed:
        return voice::kTextMissed;
    case CallRecordChoice::Statistics:
        return kTextCallStatistics;
    }
    // Reached only for a value outside the four enumerators.
    return voice::kTextDialled;
}

// Rows keep the list's own order, so row i is record i; DeleteRows and Detail depend on this
// match. When no name is found, or there is no lookup, kTextUnknownName is shown.
std::vector<CallRecordRow> CCallRecordsModel::RecordRows(CallRecordChoice choice)
{
    std::vector<CallRecordRow> rows;
    if (choice == CallRecordChoice::Statistics) return rows;
    for (const voice::TCallRecord &record : List(choice).Records()) {
        std::string name = m_nameOf && !record.number.empty() ? m_nameOf(record.number) : "";
        if (name.empty()) name = GetText(kTextUnknownName);
        rows.push_back({name, record.number, FormatDateTime(record.startTime, kDateTimeFull)});
    }
    return rows;
}

// There are always three rows: the total, then incoming, then outgoing. The total is the sum, so
// 120 incoming and 300 outgoing give a total of 420 before FormatCallTime.
std::vector<CallRecordRow> CCallRecordsModel::StatisticsRows() const
{
    const int64_t in = m_totals.Incoming(), out = m_totals.Outgoing();
    return {{GetText(kTextTotalCallTime), voice::FormatCallTime(in + out)},
            {GetText(kTextIncomingTime), voice::FormatCallTime(in)},
            {GetText(kTextOutgoingTime), voice::FormatCallTime(out)}};
}

// rows is taken by value, so the sort and dedup below leave the caller's vector alone.
// Confirmation is asked only when there is something to delete. The result is true if any RemoveAt
// succeeded.
bool CCallRecordsModel::DeleteRows(CallRecordChoice choice, std::vector<int> rows, IDeleteConfirmation &confirmation)
{
    if (choice == CallRecordChoice::Statistics || rows.empty()) return false;
    if (!confirmation.ConfirmDelete()) return false;
    // From the last row up, so that the earlier indexes stay valid.
    std::sort(rows.begin(), rows.end());
    // Duplicates are dropped so that no index is removed twice, which would take the next record.
    // For example, {2,5,2} becomes {2,5}, and index 5 is removed before index 2.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    voice::CCallRecordList &list = List(choice);
    bool deleted = false;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        deleted |= list.RemoveAt(*row);
    return deleted;
}

bool CCallRecordsModel::ClearAll(CallRecordChoice choice, IMessagePrompt &prompt)
{
    // The question is asked before anything is changed. Once the user answers yes, the result is
    // true even if the list was already empty.
    if (prompt.ShowMessage(kTextAskClearAll, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return false;
    if (choice == CallRecordChoice::Statistics)
        m_totals.Clear();
    else
        List(choice).Clear();
    return true;
}

// A single selected record is copied out and its name is replaced by the lookup, which is empty
// when there is none. Otherwise the last call is shown, keeping its stored name and looking it up
// only when that name is empty.
RecordDetail CCallRecordsModel::Detail(CallRecordChoice choice, const std::vector<int> &selectedRows)
{
    if (choice != CallRecordChoice::Statistics && selectedRows.size() == 1) {
        voice::TCallRecord record;
        if (List(choice).GetAt(selectedRows[0], record)) {
            record.name = m_nameOf && !record.number.empty() ? m_nameOf(record.number) : "";
            return {record, GetText(ChoiceText(choice))};
        }
    }
    const voice::LastCall last = m_calls.GetLastCall();
    // With no duration and no number there is no last call, and an empty detail clears the left
    // panel.
    if (last.duration == 0 && last.number.empty()) return {};
    voice::TCallRecord record{last.type, last.number, last.name, last.startTime, last.duration};
    if (record.name.empty() && m_nameOf && !record.number.empty()) record.name = m_nameOf(record.number);
    return {record, GetText(kTextLastCall)};
}

} // namespace carddash::ui
