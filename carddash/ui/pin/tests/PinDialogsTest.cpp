// The PIN, PUK, change-PIN and lock-code dialogs: texts with the attempts
// left, hidden entries and their limits, the checks that keep a dialog open
// with their message, what OK hands back; and the start-up's PIN entry and
// the Setting menu's entries through the real dialogs against the
// simulated card. Pictures in both languages.
#include "carddash/ui/PinDialogs.h"
#include "card/LockCodeStore.h"
#include "card/PinNames.h"
#include "card/TextTable.h"
#include "carddash/ui/DlgLockCode.h"
#include "carddash/ui/PinLockCommands.h"
#include "carddash/ui/QtText.h"
#include "card_pin_testing/ScriptedPinDialogs.h"
#include "carddash_ui_testing/UiTest.h"
#include "cardsim_testing/StartedCard.h"
#include "devservice_testing/LoadedService.h"
#include "platform_testing/TempEnvironment.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace carddash::ui;
using namespace carddash_ui_testing;
using card_pin_testing::RecordingBoxes;

namespace {

using namespace carddash;

// RecordingBoxes collects each message box the dialogs show instead of showing it. CPinDialogs is
// handed those boxes, so every check's message is asserted from boxes.boxes.
class PinDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { App(); }
    void TearDown() override { TextTable().LoadFromText(""); }

    static QLineEdit *Edit(CDialogBase &dialog, int id) { return dialog.Item<QLineEdit>(id); }
    // Clearing first makes a retyped entry replace the old one rather than append to it. A refused
    // OK leaves the edits' contents in place.
    static void Type(CDialogBase &dialog, int id, const QString &text)
    {
        Edit(dialog, id)->clear();
        QTest::keyClicks(Edit(dialog, id), text);
    }
    static void Ok(CDialogBase &dialog) { QTest::mouseClick(dialog.GetDlgItem(IDC_OK), Qt::LeftButton); }

    platform_testing::TempEnvironment env;
    RecordingBoxes boxes;
    CPinDialogs dialogs{nullptr, &boxes};
};

TEST_F(PinDialogsTest, ThePinDialogShowsTheAttemptsAndRefusesShortPins)
{
    LoadShippedTexts(Language::Chinese);
    bool openAfterShort = false;
    WhenModal<CDlgInputPin>([&](CDlgInputPin &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("PIN码"));
        EXPECT_EQ(FromAnsi(dialog.GetDlgItemText(kIdcPinLabel)), QStringLiteral("请输入PIN码：(剩余2次)"));
        EXPECT_EQ(Edit(dialog, kIdcPinEdit)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(Edit(dialog, kIdcPinEdit)->maxLength(), 8);
        // "123" is under the four-digit minimum, so the OK is refused with one message and the
        // dialog stays open; openAfterShort records this.
        Type(dialog, kIdcPinEdit, "123");
        SaveShot(dialog, QStringLiteral("pin-entry-zh"));
        Ok(dialog);
        openAfterShort = dialog.isVisible() && !dialog.Ended();
        // Nine digits typed into an edit limited to 8 keep only the first 8, so "12345678" is what
        // the second OK hands back.
        Type(dialog, kIdcPinEdit, "123456789");
        EXPECT_EQ(Edit(dialog, kIdcPinEdit)->text(), QStringLiteral("12345678"));
        Ok(dialog);
    });
    std::string pin;
    EXPECT_TRUE(dialogs.AskPin(2, pin));
    EXPECT_TRUE(openAfterShort);
    EXPECT_EQ(pin, "12345678");
    // There is exactly one box, for the short PIN; the accepted OK shows none. Its caption is the
    // dialog's own title.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(FromAnsi(boxes.boxes[0].text), QStringLiteral("密码太短，不能少于4位"));
    EXPECT_EQ(FromAnsi(boxes.boxes[0].caption), QStringLiteral("PIN码"));

    LoadShippedTexts(Language::English);
    // The label carries the attempts count passed to AskPin: 3 here, 2 above.
    WhenModal<CDlgInputPin>([](CDlgInputPin &dialog) {
        EXPECT_EQ(FromAnsi(dialog.GetDlgItemText(kIdcPinLabel)),
                  QStringLiteral("Please enter the PIN (attempts left: 3):"));
        SaveShot(dialog, QStringLiteral("pin-entry-en"));
        // Escape ends the dialog with Cancel, so AskPin returns false.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(dialogs.AskPin(3, pin));
}

TEST_F(PinDialogsTest, ThePukDialogChecksItsThreeEntries)
{
    LoadShippedTexts(Language::Chinese);
    WhenModal<CDlgInputPuk>([&](CDlgInputPuk &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("解锁"));
        EXPECT_EQ(FromAnsi(dialog.GetDlgItemText(kIdcPukLabel)), QStringLiteral("请输入PUK 码："));
        EXPECT_EQ(FromAnsi(dialog.GetDlgItemText(kIdcPukNewLabel)), QStringLiteral("新建PIN码："));
        EXPECT_EQ(FromAnsi(dialog.GetDlgItemText(kIdcPukConfirmLabel)), QStringLiteral("确认PIN码："));
        EXPECT_EQ(FromAnsi(dialog.GetDlgItemText(kIdcPukCount)), QStringLiteral("( 剩余10次 )"));
        for (int id : {kIdcPukEdit, kIdcPinEdit, kIdcPukConfirmEdit})
            EXPECT_EQ(Edit(dialog, id)->echoMode(), QLineEdit::Password) << id;
        Type(dialog, kIdcPukEdit, "12345678");
        Ok(dialog); // the new PINs are empty
        // The second refusal: the new PIN 4321 and its confirmation 4312 differ. Retyping the
        // confirmation as 4321 then lets the third OK end the dialog.
        Type(dialog, kIdcPinEdit, "4321");
        Type(dialog, kIdcPukConfirmEdit, "4312");
        SaveShot(dialog, QStringLiteral("puk-entry-zh"));
        Ok(dialog);
        Type(dialog, kIdcPukConfirmEdit, "4321");
        Ok(dialog);
    });
    std::string puk, newPin;
    EXPECT_TRUE(dialogs.AskPuk(10, puk, newPin));
    EXPECT_EQ(puk, "12345678");
    EXPECT_EQ(newPin, "4321");
    // The two messages, in order: the empty new PINs, then the mismatch. The accepted third OK
    // adds none.
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{GetText(kTextPukOrPinEmpty), GetText(kTextPinsDiffer)}));

    LoadShippedTexts(Language::English);
    WhenModal<CDlgInputPuk>([](CDlgInputPuk &dialog) {
        Type(dialog, kIdcPukEdit, "12345678");
        SaveShot(dialog, QStringLiteral("puk-entry-en"));
        dialog.close();
    });
    // Closing counts as Cancel, even with a PUK typed in.
    EXPECT_FALSE(dialogs.AskPuk(1, puk, newPin));
}

TEST_F(PinDialogsTest, TheChangeDialogChecksTheNewPinOnly)
{
    LoadShippedTexts(Language::English);
    WhenModal<CDlgChangePin>([&](CDlgChangePin &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Change PIN"));
        EXPECT_EQ(FromAnsi(dialog.GetDlgItemText(kIdcChangeCurrentLabel)), QStringLiteral("Current PIN:"));
        EXPECT_EQ(FromAnsi(dialog.GetDlgItemText(kIdcChangeCount)), QStringLiteral("(attempts left: 3)"));
        // A one-digit current PIN is not refused. The only message is the mismatch of 5678 and
        // 5679, and "1" is handed back unchanged as the current PIN.
        Type(dialog, kIdcPinEdit, "1");
        Type(dialog, kIdcChangeNewEdit, "5678");
        Type(dialog, kIdcChangeConfirmEdit, "5679");
        SaveShot(dialog, QStringLiteral("change-pin-en"));
        Ok(dialog);
        Type(dialog, kIdcChangeConfirmEdit, "5678");
        Ok(dialog);
    });
    std::string current, newPin;
    EXPECT_TRUE(dialogs.AskChangePin(3, current, newPin));
    EXPECT_EQ(current, "1");
    EXPECT_EQ(newPin, "5678");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{GetText(kTextPasswordsDiffer)});
    // The message's caption is the PIN caption text, not the dialog's title.
    EXPECT_EQ(boxes.boxes[0].caption, GetText(kTextPinCaption));

    LoadShippedTexts(Language::Chinese);
    WhenModal<CDlgChangePin>([](CDlgChangePin &dialog) {
        SaveShot(dialog, QStringLiteral("change-pin-zh"));
        dialog.close();
    });
    EXPECT_FALSE(dialogs.AskChangePin(2, current, newPin));
}

TEST_F(PinDialogsTest, TheLockCodeDialogStartsWithEverythingNowAndChecksTheCode)
{
    LoadShippedTexts(Language::Chinese);
    CLockCodeDialog lockCode(nullptr, &boxes);
    WhenModal<CDlgLockCode>([&](CDlgLockCode &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("锁码"));
        EXPECT_EQ(FromAnsi(dialog.GetDlgItemText(kIdcNewCodeLabel)), QStringLiteral("新密码"));
        EXPECT_TRUE(dialog.Item<QRadioButton>(kIdcLockEverything)->isChecked());
        EXPECT_FALSE(dialog.Item<QRadioButton>(kIdcLockVoice)->isVisible());
        EXPECT_TRUE(dialog.Item<QRadioButton>(kIdcTakeEffectNow)->isChecked());
        EXPECT_FALSE(dialog.Item<QRadioButton>(kIdcTakeEffectNextStart)->isChecked());
        EXPECT_EQ(Edit(dialog, kIdcPinEdit)->maxLength(), 4);
        EXPECT_EQ(Edit(dialog, kIdcCodeRepeatEdit)->echoMode(), QLineEdit::Password);
        // "12" matches its repeat but is too short (kTextCodeTooShort). Next, "123456" is cut to
        // "1234" by the 4-character limit and differs from "1235" (kTextPasswordsDiffer). Retyping
        // the repeat as "1234" lets OK through.
        Type(dialog, kIdcPinEdit, "12");
        Type(dialog, kIdcCodeRepeatEdit, "12");
        Ok(dialog);
        Type(dialog, kIdcPinEdit, "123456");
        Type(dialog, kIdcCodeRepeatEdit, "1235");
        Ok(dialog);
        EXPECT_EQ(Edit(dialog, kIdcPinEdit)->text(), QStringLiteral("1234"));
        Type(dialog, kIdcCodeRepeatEdit, "1234");
        QWidget *nextStart = dialog.GetDlgItem(kIdcTakeEffectNextStart);
        // The click lands 6 pixels in from the left, halfway down. It switches the take-effect
        // choice to the next start, so takeEffectNow comes back false.
        QTest::mouseClick(nextStart, Qt::LeftButton, {}, QPoint(6, nextStart->height() / 2));
        SaveShot(dialog, QStringLiteral("lock-code-zh"));
        Ok(dialog);
    });
    LockCodeEntry entry;
    EXPECT_TRUE(lockCode.AskNewLockCode(entry));
    EXPECT_EQ(entry.code, "1234");
    EXPECT_FALSE(entry.lockVoice);
    EXPECT_FALSE(entry.takeEffectNow);
    // Both refusals show error-icon boxes with only an OK button.
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{GetText(kTextCodeTooShort), GetText(kTextPasswordsDiffer)}));
    for (const RecordingBoxes::Box &box : boxes.boxes)
        EXPECT_EQ(box.type, platform::MB_OK | platform::MB_ICONERROR);

    // Both entries emptied: no code.
    LoadShippedTexts(Language::English);
    // The same CLockCodeDialog opens a fresh dialog. Its entries start empty and "take effect now"
    // is checked again, so an OK with nothing typed is accepted with an empty code and
    // takeEffectNow true.
    WhenModal<CDlgLockCode>([](CDlgLockCode &dialog) {
        SaveShot(dialog, QStringLiteral("lock-code-en"));
        Ok(dialog);
    });
    EXPECT_TRUE(lockCode.AskNewLockCode(entry));
    EXPECT_EQ(entry.code, "");
    EXPECT_TRUE(entry.takeEffectNow);
}

TEST_F(PinDialogsTest, TheStartUpEntryAndTheMenuThroughTheRealDialogsOnTheCard)
{
    LoadShippedTexts(Language::English);
    // The simulated card reports a locked R-UIM and asks for the PIN at power-up. The service
    // opened on interface 1 gives the common service through which the commands reach the card.
    cardsim_testing::StartedCard card([](cardsim::Options &options) {
        options.state.ruim = cardsim::RuimState::Locked;
        options.state.security.pinRequest = true;
    });
    ASSERT_STARTED(card);
    devservice_testing::LoadedService service;
    ASSERT_TRUE(service.Open(card.PortPath(cardsim::Interface1))) << service.LastError();
    CLockCodeStore store(env.root + "/CardShim.dll");
    bool ruim = true, closed = false;
    int state = 0;
    // ruim and state are locals that the test changes or reads. No call is ever in progress, and
    // closeDashboard only sets closed.
    CPinLockCommands commands(nullptr,
                              PinLockWindow{[&] { return service.service->GetCommonService(); }, [&] { return ruim; },
                                            [&] { return state; }, [&](int s) { state = s; }, [] { return false; },
                                            [&] { closed = true; }},
                              &boxes, &store);
    WhenModal<CDlgInputPin>([](CDlgInputPin &dialog) {
        Type(dialog, kIdcPinEdit, "123");
        Ok(dialog); // refused by the dialog: nothing reaches the card
        Type(dialog, kIdcPinEdit, "1234");
        Ok(dialog);
    });
    // The three-digit try never leaves the dialog, so the card receives a single AT+CPIN=, and its
    // R-UIM goes from Locked to Ready.
    EXPECT_TRUE(commands.EnterPinOrPuk());
    EXPECT_EQ(card.CountReceived(cardsim::Interface1, "AT+CPIN="), 1u);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{GetText(kTextPinTooShort)});
    EXPECT_EQ(card->State().ruim, cardsim::RuimState::Ready);

    CPopupMenu menu;
    commands.AddMenuEntries(menu);
    // The PIN is still asked for at power-up, so the toggle reads "disable" and the change entry
    // is not greyed.
    ASSERT_NE(menu.Find(kCmdTogglePinLock), nullptr);
    EXPECT_EQ(menu.Find(kCmdTogglePinLock)->text, GetText(kTextDisablePinMenu));
    EXPECT_FALSE(menu.Find(kCmdChangePin)->greyed);

    // Switched off through the menu's command, the entries follow.
    WhenModal<CDlgInputPin>([](CDlgInputPin &dialog) {
        Type(dialog, kIdcPinEdit, "1234");
        Ok(dialog);
    });
    // The toggle is one of the four commands, so RunCommand returns true. The card takes 1234, and
    // the last box confirms the PIN is off.
    EXPECT_TRUE(commands.RunCommand(kCmdTogglePinLock));
    EXPECT_EQ(boxes.Texts().back(), GetText(kTextPinDisabled));
    CPopupMenu after;
    commands.AddMenuEntries(after);
    EXPECT_EQ(after.Find(kCmdTogglePinLock)->text, GetText(kTextEnablePinMenu));
    EXPECT_TRUE(after.Find(kCmdChangePin)->greyed);
    // closeDashboard was never called: the PIN was not blocked.
    EXPECT_FALSE(closed);

    // Without an R-UIM there are no PIN entries.
    ruim = false;
    CPopupMenu none;
    commands.AddMenuEntries(none);
    EXPECT_EQ(none.Find(kCmdTogglePinLock), nullptr);
    // 32780 is not among the four commands the commands header lists, so RunCommand runs nothing
    // and returns false.
    EXPECT_FALSE(commands.RunCommand(32780));
}

} // namespace
