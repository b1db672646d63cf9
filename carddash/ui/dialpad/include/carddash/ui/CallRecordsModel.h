// What the call-record panels show and do, without widgets: the rows of the
// three record lists and of the call statistics, Delete and Clear with
// their questions, and which record the left-hand view shows.
#pragma once

#include "card/UserPrompts.h"
#include "card/voice/CallManager.h"
#include "card/voice/CallRecordList.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace carddash::ui {

// The choices of the panel's drop-down list, in its order.
enum class CallRecordChoice { Dialled = 0, Received = 1, Missed = 2, Statistics = 3 };

using CallRecordRow = std::vector<std::string>; // texts in the ANSI code page

// What the left-hand view shows: a record (its name filled in) under a
// heading, or nothing.
struct RecordDetail {
    std::optional<voice::TCallRecord> record;
    std::string heading;
};

class CCallRecordsModel {
public:
    // nameOf: the phonebook's name of a number ("" when none matches).
    CCallRecordsModel(voice::CCallManager &calls, voice::CCallTimeTotals &totals,
                      std::function<std::string(const std::string &)> nameOf);

    voice::CCallRecordList &List(CallRecordChoice choice);
    // The text of a choice (166, 167, 168, 169).
    static int ChoiceText(CallRecordChoice choice);

    // Name (text 119 when none), number, start date and time.
    std::vector<CallRecordRow> RecordRows(CallRecordChoice choice);
    // Total, incoming and outgoing time ("hh:mm:ss").
    std::vector<CallRecordRow> StatisticsRows() const;

    // Deletes the records of the selected rows once the deletion is
    // confirmed; false when nothing was deleted.
    bool DeleteRows(CallRecordChoice choice, std::vector<int> rows, IDeleteConfirmation &confirmation);
    // Text 346 (Yes/No): clears the list, or for the statistics both totals.
    bool ClearAll(CallRecordChoice choice, IMessagePrompt &prompt);

    // The selected record of a record choice (exactly one row), else the
    // last call (when it has a duration or a number) under text 272.
    RecordDetail Detail(CallRecordChoice choice, const std::vector<int> &selectedRows);

private:
    voice::CCallManager &m_calls;
    voice::CCallTimeTotals &m_totals;
    std::function<std::string(const std::string &)> m_nameOf;
};

} // namespace carddash::ui
