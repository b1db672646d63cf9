// The call-record panels' lists and actions without widgets: rows with the
// phonebook's names, statistics from the totals, Delete and Clear with
// their questions, and which record the left-hand view shows.
#include "carddash/ui/CallRecordsModel.h"
#include "card/DateTimeText.h"
#include "card/TextTable.h"
#include "carddash/ui/DialPadNames.h"
#include "card_testing/ScriptedPrompts.h"
#include "platform_testing/TempEnvironment.h"
#include "voice_testing/FakeVoice.h"

#include <gtest/gtest.h>

using namespace carddash;
using namespace carddash::ui;

namespace {

// Each test gets a new call record book, call manager and totals over files in the temporary
// environment's root, and a model whose name lookup knows only 10086.
class CallRecordsModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.Set("TZ", "UTC");
        env.Set("LANG", "en_US.UTF-8");
        // tzset makes the C library reread TZ, so FormatDateTime gives the same UTC text on every
        // machine.
        tzset();
        // The English texts must load, because the expected rows are built from GetText; a failed
        // ASSERT here stops the test before it runs.
        ASSERT_TRUE(TextTable().LoadFile(CARDDASH_UI_LOCALIZE_DIR "/en/resource.txt"));
        book = std::make_unique<voice::CCallRecordBook>(env.root + "/callrecord.txt");
        calls = std::make_unique<voice::CCallManager>(session, *book, env.root + "/Config.ini");
        totals = std::make_unique<voice::CCallTimeTotals>(env.root + "/totalcalltime.txt");
        totals->Load();
        // The totals observe the book, so the records stored by each test add their durations to
        // them.
        totals->Observe(*book);
        model = std::make_unique<CCallRecordsModel>(*calls, *totals, [](const std::string &number) {
            return number == "10086" ? std::string("Service") : std::string();
        });
    }
    void TearDown() override
    {
        calls.reset();
        // Emptying the text table and restoring the time zone keeps this test's texts and UTC
        // setting from reaching later tests.
        TextTable().LoadFromText("");
        env.Unset("TZ");
        tzset();
    }

    platform_testing::TempEnvironment env;
    voice_testing::FakeCallSession session;
    std::unique_ptr<voice::CCallRecordBook> book;
    std::unique_ptr<voice::CCallManager> calls;
    std::unique_ptr<voice::CCallTimeTotals> totals;
    std::unique_ptr<CCallRecordsModel> model;
    card_testing::ScriptedMessagePrompt prompt;
    card_testing::ScriptedDeleteConfirmation confirm;
};

TEST_F(CallRecordsModelTest, RowsStatisticsDeleteAndClear)
{
    book->Store({voice::kCallOutgoing, "10086", "", 1210064703, 65});
    book->Store({voice::kCallOutgoing, "13800000000", "", 1210068303, 0});
    // The 120-second incoming call is the only received record: after one list is cleared,
    // Received().Count() goes from 1 to 0.
    book->Store({voice::kCallIncoming, "13900000000", "", 1210071903, 120});
    book->Store({voice::kCallIncoming, "13700000000", "", 1210075503, 0}); // missed: adds nothing

    // Rows come newest first: the 13800000000 record, stored after 10086, is row 0.
    const auto dialled = model->RecordRows(CallRecordChoice::Dialled);
    ASSERT_EQ(dialled.size(), 2u);
    // Without a phonebook name the first column holds the unknown-name text; the third is the full
    // date and time.
    EXPECT_EQ(dialled[0],
              (CallRecordRow{GetText(kTextUnknownName), "13800000000", FormatDateTime(1210068303, kDateTimeFull)}));
    EXPECT_EQ(dialled[1][0], "Service");
    // The 0-second incoming call is the only missed record.
    EXPECT_EQ(model->RecordRows(CallRecordChoice::Missed).size(), 1u);
    // Incoming is 120 s (00:02:00), outgoing is 65 + 0 = 65 s (00:01:05), and the total of 185 s
    // shows as 00:03:05.
    EXPECT_EQ(model->StatisticsRows(), (std::vector<CallRecordRow>{{GetText(kTextTotalCallTime), "00:03:05"},
                                                                   {GetText(kTextIncomingTime), "00:02:00"},
                                                                   {GetText(kTextOutgoingTime), "00:01:05"}}));

    // Delete: confirmed once for both rows; refused: nothing goes.
    confirm.Answer({false});
    EXPECT_FALSE(model->DeleteRows(CallRecordChoice::Dialled, {0, 1}, confirm));
    EXPECT_EQ(calls->Dialled().Count(), 2);
    confirm.Answer({true});
    // The order of the indexes does not matter: {1, 0} removes the same two records as {0, 1}.
    EXPECT_TRUE(model->DeleteRows(CallRecordChoice::Dialled, {1, 0}, confirm));
    EXPECT_EQ(calls->Dialled().Count(), 0);
    // The statistics view has no records, so Delete there returns false.
    EXPECT_FALSE(model->DeleteRows(CallRecordChoice::Statistics, {0}, confirm));

    // Clear asks text 346: No keeps, Yes clears the list; on the statistics
    // both totals go.
    prompt.Answer({platform::IDNO, platform::IDYES, platform::IDYES});
    EXPECT_FALSE(model->ClearAll(CallRecordChoice::Received, prompt));
    EXPECT_EQ(calls->Received().Count(), 1);
    EXPECT_TRUE(model->ClearAll(CallRecordChoice::Received, prompt));
    EXPECT_EQ(calls->Received().Count(), 0);
    EXPECT_EQ(totals->Incoming(), 120) << "clearing a list keeps the totals";
    // Clearing from the statistics view empties both totals.
    EXPECT_TRUE(model->ClearAll(CallRecordChoice::Statistics, prompt));
    EXPECT_EQ(totals->Incoming() + totals->Outgoing(), 0);
    EXPECT_EQ(prompt.Texts(), std::vector<std::string>(3, GetText(kTextAskClearAll)));
}

TEST_F(CallRecordsModelTest, DetailShowsTheSelectedRecordOrTheLastCall)
{
    book->Store({voice::kCallOutgoing, "10086", "", 1210064703, 65});
    book->Store({voice::kCallOutgoing, "13800000000", "", 1210068303, 0});
    // No last call yet: one selected row is shown, otherwise nothing.
    RecordDetail detail = model->Detail(CallRecordChoice::Dialled, {1});
    ASSERT_TRUE(detail.record);
    EXPECT_EQ(detail.record->number, "10086");
    EXPECT_EQ(detail.record->name, "Service");
    EXPECT_EQ(detail.heading, GetText(voice::kTextDialled));
    // Two selected rows, or no selection, give no record.
    EXPECT_FALSE(model->Detail(CallRecordChoice::Dialled, {0, 1}).record);
    EXPECT_FALSE(model->Detail(CallRecordChoice::Statistics, {}).record);

    // A call ends: it becomes the last call, offered without a selection.
    voice_testing::FakeVoiceService service;
    calls->SetVoiceService(&service);
    ASSERT_TRUE(calls->Dial("10086", ""));
    // Ending the dialled call through the service's handler makes it the manager's last call.
    service.Handler()->OnCallEnd();
    detail = model->Detail(CallRecordChoice::Statistics, {});
    ASSERT_TRUE(detail.record);
    EXPECT_EQ(detail.heading, GetText(kTextLastCall));
    EXPECT_EQ(detail.record->number, "10086");
    EXPECT_EQ(detail.record->name, "Service");
    // The service is local to this test but the manager lives until TearDown, so the pointer is
    // cleared before the service is destroyed.
    calls->SetVoiceService(nullptr);
}

} // namespace
