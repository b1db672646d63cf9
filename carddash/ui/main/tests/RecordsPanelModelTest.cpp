// The connection-record panel's lists and actions: row texts (duration
// hours beyond a day, kilobytes with three decimals), monthly and period
// totals, the views' controls, Delete and Clear with their questions.
#include "carddash/ui/RecordsPanelModel.h"
#include "card/TextTable.h"
#include "carddash/ui/MainNames.h"
#include "card_testing/ScriptedPrompts.h"
#include "card_testing/UtcTime.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

using namespace carddash;
using namespace carddash::ui;
using card_testing::Utc;

namespace {

// Each test gets a fresh temporary environment with three records, and text 346 set to "clear
// all?", which the Clear test expects as its question.
class RecordsPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // UTC with tzset, so the times built by Utc come back in the rows with the same date and
        // clock fields, unshifted by a local offset.
        env.Set("TZ", "UTC");
        env.Set("LANG", "zh_CN.GBK");
        tzset();
        // Each entry is "number;;;text"; only text 346 is loaded, so ClearAll's question reads
        // exactly "clear all?".
        TextTable().LoadFromText("346;;;clear all?\n");
        // Newest first: two in May 2008, one in April.
        records.Add({Utc(2008, 4, 30, 10, 0, 0), 60, 1000, 23});
        // 100000 s is 27 h (97200 s) + 46 min (2760 s) + 40 s, so the row shows 27:46:40: hours go
        // past a day instead of rolling into days. The kilobyte column adds sent and received:
        // 1024 + 512 = 1536 bytes, 1.500.
        records.Add({Utc(2008, 5, 1, 8, 0, 0), 100000, 1024, 512});
        // 3725 s is 1 h 2 min 5 s, so 01:02:05. The April record's 1000 + 23 = 1023 bytes is 1023
        // / 1024 = 0.99902, shown as 0.999.
        records.Add({Utc(2008, 5, 6, 9, 5, 3), 3725, 1536, 0});
    }
    void TearDown() override
    {
        // Empties the text table and drops TZ, with tzset, so later tests see neither the loaded
        // texts nor this time zone.
        TextTable().LoadFromText("");
        env.Unset("TZ");
        tzset();
    }

    platform_testing::TempEnvironment env;
    // Declared after env, whose root it needs, and before model, which is built on it; the members
    // are constructed in this order.
    CConnectionRecordList records{env.root + "/ConnectRecord.txt"};
    CRecordsPanelModel model{records};
    card_testing::ScriptedMessagePrompt prompt;
    card_testing::ScriptedDeleteConfirmation confirm;
};

TEST_F(RecordsPanel, ListsShowRecordsMonthsAndAPeriod)
{
    // Rows come out newest first, the reverse of the order of Add in SetUp.
    EXPECT_EQ(model.RecordRows(), (std::vector<TableRow>{{"2008-05-06", "09:05:03", "01:02:05", "1.500"},
                                                         {"2008-05-01", "08:00:00", "27:46:40", "1.500"},
                                                         {"2008-04-30", "10:00:00", "00:01:00", "0.999"}}));
    // May holds 3725 + 100000 = 103725 s, which is 28 h (100800 s) + 48 min 45 s, and 1536 + 1536
    // = 3072 bytes, 3.000 KB. April has only its 60 s record.
    EXPECT_EQ(model.MonthRows(),
              (std::vector<TableRow>{{"2008-05", "28:48:45", "3.000"}, {"2008-04", "00:01:00", "0.999"}}));
    // From the first second of 30 April to the last of 1 May.
    EXPECT_EQ(model.PeriodRow({2008, 4, 30}, {2008, 5, 1}), (TableRow{"2008-04-30", "2008-05-01", "27:47:40", "2.499"}));
    // 30 April to 1 May gives 60 + 100000 = 100060 s (27:47:40) and 1023 + 1536 = 2559 bytes
    // (2.499). 2 to 5 May holds no record, so all totals are zero but both dates are still shown.
    EXPECT_EQ(model.PeriodRow({2008, 5, 2}, {2008, 5, 5}), (TableRow{"2008-05-02", "2008-05-05", "00:00:00", "0.000"}));
    // A day runs from its first to its last second, both included, so the two ends are 86399 s
    // apart, not 86400.
    EXPECT_EQ(DayEnd({2008, 5, 1}) - DayStart({2008, 5, 1}), 86399);
    EXPECT_EQ(KilobytesText(1536), "1.500");
}

TEST_F(RecordsPanel, ViewsShowTheirListAndButtons)
{
    using Controls = std::vector<std::pair<int, bool>>;
    // Only the Records view shows the Delete and Clear buttons; each view shows its own list and
    // hides the other two.
    EXPECT_EQ(CRecordsPanelModel::ViewControls(RecordsView::Records), (Controls{{kIdcRecordsList, true},
                                                                                {kIdcDeleteRecords, true},
                                                                                {kIdcClearRecords, true},
                                                                                {kIdcMonthlyList, false},
                                                                                {kIdcPeriodList, false}}));
    EXPECT_EQ(CRecordsPanelModel::ViewControls(RecordsView::Monthly), (Controls{{kIdcRecordsList, false},
                                                                                {kIdcDeleteRecords, false},
                                                                                {kIdcClearRecords, false},
                                                                                {kIdcMonthlyList, true},
                                                                                {kIdcPeriodList, false}}));
    EXPECT_EQ(CRecordsPanelModel::ViewControls(RecordsView::Period), (Controls{{kIdcRecordsList, false},
                                                                               {kIdcDeleteRecords, false},
                                                                               {kIdcClearRecords, false},
                                                                               {kIdcMonthlyList, false},
                                                                               {kIdcPeriodList, true}}));
    // A count of zero disables the action, and any positive count enables it.
    EXPECT_FALSE(CRecordsPanelModel::CanDelete(0));
    EXPECT_TRUE(CRecordsPanelModel::CanDelete(2));
    EXPECT_FALSE(CRecordsPanelModel::CanClear(0));
    EXPECT_TRUE(CRecordsPanelModel::CanClear(1));
}

TEST_F(RecordsPanel, DeleteRemovesExactlyTheSelectedRowsOnceConfirmed)
{
    // One scripted "no": the selection is kept and all three records stay.
    confirm.Answer({false});
    EXPECT_FALSE(model.DeleteRows({0, 2}, confirm));
    EXPECT_EQ(records.Count(), 3u);
    // An empty selection returns false before any question, so only the first call was asked.
    EXPECT_FALSE(model.DeleteRows({}, confirm)) << "nothing selected: no question";
    EXPECT_EQ(confirm.Asked(), 1);

    // Rows 0 and 2 (in any order): the middle record stays.
    EXPECT_TRUE(model.DeleteRows({2, 0}, confirm));
    // Indices given as {2, 0} still delete rows 2 and 0, leaving the 100000 s record that was in
    // the middle.
    ASSERT_EQ(records.Count(), 1u);
    EXPECT_EQ(model.RecordRows()[0][2], "27:46:40");
    // A new list read from the same file also has one record, so the deletion is written to the
    // file.
    EXPECT_EQ(CConnectionRecordList(env.root + "/ConnectRecord.txt").Count(), 1u) << "the file follows";
}

TEST_F(RecordsPanel, ClearAsksOnceAndEmptiesBothLists)
{
    // With IDNO the records stay; the IDYES that follows empties both the record and month lists.
    prompt.Answer({platform::IDNO});
    EXPECT_FALSE(model.ClearAll(prompt));
    EXPECT_EQ(records.Count(), 3u);
    prompt.Answer({platform::IDYES});
    EXPECT_TRUE(model.ClearAll(prompt));
    EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"clear all?", "clear all?"}));
    EXPECT_TRUE(model.RecordRows().empty());
    EXPECT_TRUE(model.MonthRows().empty());
    // With nothing left, ClearAll returns false without asking, so only the two earlier questions
    // were counted.
    EXPECT_FALSE(model.ClearAll(prompt)) << "no records: no question";
    EXPECT_EQ(prompt.Count(), 2u);
}

} // namespace
