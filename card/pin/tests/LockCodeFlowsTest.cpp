// Locking, unlocking and changing the lock code against a real lock-code
// file: take effect now or at the next start, the voice lock, the emptied
// code, the dialog's checks, wrong codes and calls in progress.
#include "card/LockCodeFlows.h"
#include "card/CoreNames.h"
#include "card/LockCodeStore.h"
#include "card/PinNames.h"
#include "card/TextTable.h"
#include "card_pin_testing/ScriptedPinDialogs.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace carddash;
using namespace card_pin_testing;

namespace {

// LockState returns the last state applied, starting at 0, which the tests expect to equal
// kLockNone; applied records each ApplyLockState call in order.
class RecordingHost : public ILockStateHost {
public:
    int LockState() override { return state; }
    void ApplyLockState(int s) override
    {
        state = s;
        applied.push_back(s);
    }
    bool CallInProgress() override { return inCall; }
    int state = 0;
    bool inCall = false;
    std::vector<int> applied;
};

class LockCodeFlowsTest : public ::testing::Test {
protected:
    // Loads the English text table so GetText yields the real texts compared below; TearDown
    // empties it again for the next test.
    void SetUp() override { ASSERT_TRUE(TextTable().LoadFile(CARDDASH_LOCALIZE_DIR "/en/resource.txt")); }
    void TearDown() override { TextTable().LoadFromText(""); }
    // What a restarted dashboard reads.
    CLockCodeStore Reread() { return CLockCodeStore(path); }

    // Member order matters: env comes before path, path before store, boxes before lockCode, and
    // all of them before flows, as each is built from earlier ones.
    platform_testing::TempEnvironment env;
    std::string path = env.root + "/CardShim.dll";
    CLockCodeStore store{path};
    RecordingBoxes boxes;
    ScriptedPasswordDialog password;
    ScriptedLockCodeDialog lockCode{boxes};
    RecordingHost host;
    CLockCodeFlows flows{store, password, lockCode, boxes, host};
};

TEST_F(LockCodeFlowsTest, ACodeTakingEffectNowLocksAtOnceAndAtTheNextStart)
{
    // With no stored code LockOrUnlock goes straight to the change flow, so the password dialog is
    // never asked; takeEffectNow defaults to true, so the lock applies at once.
    lockCode.Ok({"2580", "2580"});
    flows.LockOrUnlock(); // no code yet: the code is set
    EXPECT_EQ(password.Asked(), 0u);
    EXPECT_EQ(host.applied, std::vector<int>{kLockEverything});
    EXPECT_EQ(Reread().GetCode(), "2580");
    EXPECT_EQ(Reread().GetLockType(), kLockEverything);
    EXPECT_EQ(std::filesystem::file_size(path), 8u);

    // Unlocking asks the code; a wrong one is refused with 285.
    password.AnswerOk("2581");
    // 2581 differs from the stored 2580 by one digit: the state stays locked and exactly one error
    // box appears.
    flows.LockOrUnlock();
    EXPECT_EQ(host.state, kLockEverything);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, GetText(kTextWrongPassword));
    EXPECT_EQ(boxes.boxes[0].caption, GetText(kTextAppTitle));
    EXPECT_EQ(boxes.boxes[0].type, platform::MB_OK | platform::MB_ICONERROR);
    password.AnswerOk("2580");
    flows.LockOrUnlock();
    EXPECT_EQ(host.state, kLockNone);
    EXPECT_EQ(password.captions, (std::vector<std::string>{GetText(kTextEnterPassword), GetText(kTextEnterPassword)}));
    // Unlocking keeps the code with no lock.
    EXPECT_EQ(Reread().GetCode(), "2580");
    EXPECT_EQ(Reread().GetLockType(), kLockNone);

    // Locking again with the code stored asks nothing.
    flows.LockOrUnlock();
    // The unlock stored kLockNone, so locking again stores and applies kLockEverything.
    EXPECT_EQ(host.state, kLockEverything);
    EXPECT_EQ(Reread().GetLockType(), kLockEverything);
    EXPECT_EQ(password.Asked(), 2u);
}

TEST_F(LockCodeFlowsTest, ACodeForTheNextStartLeavesTheDashboardUnlockedAndTheVoiceLockIsType2)
{
    // Fields are code, repetition, lockVoice true and takeEffectNow false: the voice type is
    // stored but nothing is applied.
    lockCode.Ok({"1357", "1357", true, false});
    flows.ChangeLockCode();
    EXPECT_TRUE(host.applied.empty());
    EXPECT_EQ(host.state, kLockNone);
    EXPECT_EQ(store.GetLockType(), kLockVoice);
    EXPECT_EQ(Reread().GetLockType(), kLockVoice);

    // Locking now takes the stored type.
    flows.LockOrUnlock();
    // The stored voice type is applied as it is, not replaced by kLockEverything.
    EXPECT_EQ(host.applied, std::vector<int>{kLockVoice});
}

TEST_F(LockCodeFlowsTest, EmptyingBothEntriesRemovesTheCode)
{
    // The stored code must be confirmed before the change dialog opens; the empty entries then
    // store kLockNone, applied at once by default.
    ASSERT_TRUE(store.SetCode("2468", kLockEverything));
    password.AnswerOk("2468");
    lockCode.Ok({"", ""});
    flows.ChangeLockCode();
    EXPECT_EQ(host.applied, std::vector<int>{kLockNone});
    // Removing the code leaves an empty file behind rather than no file.
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_EQ(Reread().GetCode(), "");
    EXPECT_EQ(Reread().GetLockType(), kLockNone);
}

TEST_F(LockCodeFlowsTest, TheDialogRefusesDifferingAndShortCodes)
{
    lockCode.Ok({"1234", "1235"});
    lockCode.Ok({"123", "123"});
    // Each refused answer shows its error and the dialog takes the next one; the final Cancel ends
    // it with nothing stored, so the file is never created.
    lockCode.Cancel();
    flows.ChangeLockCode();
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{GetText(kTextPasswordsDiffer), GetText(kTextCodeTooShort)}));
    for (const RecordingBoxes::Box &box : boxes.boxes)
        EXPECT_EQ(box.type, platform::MB_OK | platform::MB_ICONERROR);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(host.applied.empty());
}

TEST_F(LockCodeFlowsTest, AWrongOrCancelledCodeOrACallStopsTheChange)
{
    ASSERT_TRUE(store.SetCode("2468", kLockNone));
    // A wrong code shows the error and stops; a cancel then stops silently, and in neither case is
    // the new-code dialog opened.
    password.AnswerOk("1111");
    flows.ChangeLockCode();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{GetText(kTextWrongPassword)});
    password.AnswerCancel();
    flows.ChangeLockCode();
    EXPECT_EQ(lockCode.asked, 0);

    // During a call the flow stops before the password question, so Asked stays at the two earlier
    // questions and the stored code is untouched.
    host.inCall = true;
    flows.ChangeLockCode();
    EXPECT_EQ(boxes.Texts().back(), GetText(kTextCallInProgress));
    EXPECT_EQ(boxes.boxes.back().type, platform::MB_OK | platform::MB_ICONINFORMATION);
    EXPECT_EQ(password.Asked(), 2u);
    EXPECT_EQ(Reread().GetCode(), "2468");
}

TEST(LockCodeEntryTest, TheChecksOfTheDialog)
{
    struct Case {
        const char *code, *repetition;
        int text;
    } cases[] = {
        {"", "", 0},
        {"1234", "1234", 0},
        {"1234", "123", kTextPasswordsDiffer},
        {"1", "1", kTextCodeTooShort},
        {"123", "123", kTextCodeTooShort},
        {"", "1", kTextPasswordsDiffer},
    };
    // A text of 0 means no problem: two empty entries are allowed, and a mismatch is reported
    // before length, as the last case shows.
    for (const Case &c : cases)
        EXPECT_EQ(CheckLockCodeEntry(c.code, c.repetition).text, c.text) << c.code << "/" << c.repetition;
}

} // namespace
