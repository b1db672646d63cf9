// The progress worker and its dialog without a window: a worker that ends by
// itself, Cancel during a step, presses in a dialog without Cancel, texts
// that stay; and the deletion confirmation with its "do not ask again" value.
#include "card/ProgressThread.h"
#include "card/CoreNames.h"
#include "card/UserPrompts.h"
#include "card_testing/ScriptedPrompts.h"
#include "platform/Registry.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace carddash;
using card_testing::ScriptedDeleteConfirmDialog;
using card_testing::ScriptedProgressRunner;

namespace {

// Shows one step per item with the given texts, checking the flag before each.
class StepWorker : public CPrgressThread {
public:
    explicit StepWorker(std::vector<std::string> texts) : m_texts(std::move(texts)) {}
    int done = 0;

protected:
    // The flag is checked before each step, so a cancel set while step i is shown lets step i
    // finish and stops before step i + 1; done counts the steps shown.
    void DoWork() override
    {
        int range = static_cast<int>(m_texts.size());
        for (int i = 0; i < range; ++i) {
            if (IsCancelled()) return;
            SetProgress(i + 1, range, m_texts[i]);
            ++done;
        }
    }

private:
    std::vector<std::string> m_texts;
};

// The range is the text count, 4; steps 2 and 4 carry empty texts, so the run's text stays at
// "third".
TEST(ProgressDialog, WorkerThatEndsClosesItsDialogAndEmptyTextsKeepTheLastOne)
{
    ScriptedProgressRunner runner;
    StepWorker worker({"first", "", "third", ""});
    runner.RunModal(worker, false);
    // RunModal waits for the worker's thread before returning, so the worker is no longer running
    // here.
    EXPECT_EQ(worker.done, 4);
    EXPECT_FALSE(worker.IsRunning());
    auto runs = runner.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].ended);
    EXPECT_EQ(runs[0].pressesHandled, 0);
    ASSERT_EQ(runs[0].steps.size(), 4u);
    EXPECT_EQ(runs[0].steps[3].position, 4);
    EXPECT_EQ(runs[0].steps[3].range, 4);
    EXPECT_EQ(runs[0].text, "third");
}

TEST(ProgressDialog, CancelDuringAStepWaitsForTheStepThenTheWorkerStops)
{
    ScriptedProgressRunner runner;
    runner.CancelAt(0, 2);
    StepWorker worker({"a", "b", "c", "d"});
    runner.RunModal(worker, true);
    // Step 2 was being shown when Cancel came: the dialog stayed open, the
    // worker finished that step and stopped at its next check.
    EXPECT_EQ(worker.done, 2);
    EXPECT_TRUE(worker.IsCancelled());
    auto runs = runner.Runs();
    ASSERT_EQ(runs.size(), 1u);
    // One handled press means that press's OnCancel timed out with the worker still busy; the run
    // then ended on the worker's own close.
    EXPECT_EQ(runs[0].pressesHandled, 1);
    EXPECT_EQ(runs[0].steps.size(), 2u);
    EXPECT_TRUE(runs[0].ended);
}

// A press in a dialog without Cancel sets no flag, so all three steps run, yet the press is still
// counted as handled.
TEST(ProgressDialog, EscapeInADialogWithoutCancelDoesNotStopTheWorker)
{
    ScriptedProgressRunner runner;
    runner.CancelAt(0, 1);
    StepWorker worker({"a", "b", "c"});
    runner.RunModal(worker, false);
    EXPECT_EQ(worker.done, 3);
    EXPECT_FALSE(worker.IsCancelled());
    EXPECT_EQ(runner.Runs()[0].pressesHandled, 1);
}

// The first run passes withParent false explicitly; the second run gets its own record rather than
// adding to the first.
TEST(ProgressDialog, RangeIsASixteenBitValueAndEachRunIsRecordedApart)
{
    ScriptedProgressRunner runner;
    class Wide : public CPrgressThread {
        void DoWork() override { SetProgress(1, 70000, "x"); }
    } wide;
    runner.RunModal(wide, false, false);
    StepWorker second({"y"});
    runner.RunModal(second, true);
    auto runs = runner.Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].steps[0].range, 70000 - 65536);
    EXPECT_FALSE(runs[0].withParent);
    EXPECT_TRUE(runs[1].cancellable);
    EXPECT_EQ(runs[1].text, "y");
}

// The same worker object serves both: RunHere calls DoWork on the calling thread with no dialog,
// and RunModal starts it on a thread of its own.
TEST(ProgressDialog, WorkerRunsOnItsOwnThreadAndHereWithoutDialog)
{
    class Where : public CPrgressThread {
    public:
        std::thread::id id;
        void DoWork() override { id = std::this_thread::get_id(); }
    } worker;
    worker.RunHere();
    EXPECT_EQ(worker.id, std::this_thread::get_id());
    ScriptedProgressRunner runner;
    runner.RunModal(worker, false);
    EXPECT_NE(worker.id, std::this_thread::get_id());
}

// Three scripted answers are used in order: Cancel with the box checked returns false, OK without
// the box returns true but asks again, and OK with the box writes the value.
TEST(DeleteConfirmation, AsksUntilTheBoxIsCheckedWithOk)
{
    platform_testing::TempEnvironment env;
    ScriptedDeleteConfirmDialog dialog;
    CDeleteConfirmation confirm(dialog);
    dialog.Answer(false, true); // Cancel with the box checked writes nothing
    dialog.Answer(true, false);
    dialog.Answer(true, true);
    EXPECT_FALSE(confirm.ConfirmDelete());
    EXPECT_TRUE(confirm.ConfirmDelete());
    EXPECT_TRUE(confirm.ConfirmDelete());
    EXPECT_EQ(dialog.asked, 3);
    // From now on without asking.
    EXPECT_TRUE(confirm.ConfirmDelete());
    EXPECT_EQ(dialog.asked, 3);
    platform::RegistryKey key;
    uint32_t value = 0;
    ASSERT_TRUE(key.Open(platform::RegHive::LocalMachine, kConfigKey));
    EXPECT_TRUE(key.QueryDword(kValueNoDeleteConfirm, value));
    EXPECT_EQ(value, 1u);
}

// A string value is not read as a DWORD and a zero DWORD does not skip the question, so both calls
// reach the dialog.
TEST(DeleteConfirmation, ValueOfAnotherTypeOrZeroStillAsks)
{
    platform_testing::TempEnvironment env;
    platform::RegistryKey key;
    ASSERT_TRUE(key.Create(platform::RegHive::LocalMachine, kConfigKey));
    ScriptedDeleteConfirmDialog dialog;
    CDeleteConfirmation confirm(dialog);
    key.SetString(kValueNoDeleteConfirm, "1");
    EXPECT_FALSE(confirm.ConfirmDelete());
    key.SetDword(kValueNoDeleteConfirm, 0);
    EXPECT_FALSE(confirm.ConfirmDelete());
    EXPECT_EQ(dialog.asked, 2);
}

} // namespace
