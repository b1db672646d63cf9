// The dial pad and call-record panels as windows on the offscreen platform,
// with the shipped skin and texts, over a real call manager and a
// recording voice service: key clicks, the cancel key's long press, the
// star key's halves, the keyboard table, the three-way button, volume and
// mute; the phone screen's lines and a text shown from another thread; the
// number box's paste filter; the call-record lists with the record view.
// Screenshots of each panel go to ui-shots/ in both languages.
#include "card/TextTable.h"
#include "carddash/ui/CallRecordPanels.h"
#include "carddash/ui/CallServicePages.h"
#include "carddash/ui/DialPadNames.h"
#include "carddash/ui/DialPadPanels.h"
#include "carddash/ui/PhoneNumEdit.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/SkinButton.h"
#include "carddash/ui/SkinStore.h"
#include "card/voice/VoiceNames.h"
#include "card_testing/ScriptedPrompts.h"
#include "carddash_ui_testing/UiTest.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform_testing/ScopedProgramPath.h"
#include "platform_testing/TempEnvironment.h"
#include "voice_testing/FakeVoice.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

using namespace carddash;
using namespace carddash::ui;
using carddash_ui_testing::Language;

namespace {

// Reports no PC audio path and no volume range, and logs only the card's volume and mute as
// strings, so a test can compare the whole sequence of calls.
class RecordingAudio : public ICallAudioControl {
public:
    bool ThroughPC() override { return false; }
    bool VolumeRange(int &, int &) override { return false; }
    void SetPcVolume(int) override {}
    void SetPcMute(bool) override {}
    void SetCardVolume(int level) override { log.push_back("volume " + std::to_string(level)); }
    void SetCardMute(bool on) override { log.push_back(on ? "mute on" : "mute off"); }
    std::vector<std::string> log;
};

// Records each Dial as "name|number" and every recipient of WriteMessage as "name|number|text";
// Dial always reports success.
class RecordingMain : public IMainCtrl {
public:
    bool Dial(const std::string &number, const std::string &name) override
    {
        dials.push_back(name + "|" + number);
        return true;
    }
    void WriteMessage(const std::vector<TNamedNumber> &recipients, const std::string &text) override
    {
        for (const TNamedNumber &r : recipients)
            writes.push_back(r.name + "|" + r.number + "|" + text);
    }
    std::vector<std::string> dials, writes;
};

// Runs each test once per language, over a temporary environment, a test clock and a call manager
// wired to the recording voice service.
class DialPadWindows : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        carddash_ui_testing::App();
        env.Set("TZ", "UTC");
        // LANG follows the parameter, and the shipped texts for that language are loaded next.
        env.Set("LANG", GetParam() == Language::Chinese ? "zh_CN.UTF-8" : "en_US.UTF-8");
        tzset();
        carddash_ui_testing::LoadShippedTexts(GetParam());
        // The skin store is reset both here and in TearDown, so skin state does not carry from one
        // test or language into the next.
        CSkinStore::Reset();
        book = std::make_unique<voice::CCallRecordBook>(env.root + "/callrecord.txt");
        calls = std::make_unique<voice::CCallManager>(session, *book, env.root + "/Config.ini");
        // With the service attached, the Call key reaches it: after dialling, service.Count("Call
        // 10086") is 1.
        calls->SetVoiceService(&service);
    }
    void TearDown() override
    {
        calls.reset();
        TextTable().LoadFromText("");
        CSkinStore::Reset();
        env.Unset("TZ");
        tzset();
    }
    QString Shot(const char *name) const
    {
        // The suffix keeps the screenshots of the two language runs apart, for example
        // dialpad-right-zh and dialpad-right-en.
        return QString::fromLatin1(name) + (GetParam() == Language::Chinese ? "-zh" : "-en");
    }
    static void Key(QWidget &target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sends a single key press straight to the widget, with no release and no focus needed.
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&target, &press);
    }

    // The test clock is installed for the whole test, so the cancel key's hold time is whatever
    // clock.Advance adds, never real time.
    platform::TestClock clock{1000000};
    platform::ScopedClock scoped{clock};
    platform_testing::TempEnvironment env;
    platform_testing::ScopedProgramPath inBuild{std::string(SUITE_BIN_DIR) + "/CardDash"};
    voice_testing::FakeVoiceService service;
    voice_testing::FakeCallSession session;
    std::unique_ptr<voice::CCallRecordBook> book;
    std::unique_ptr<voice::CCallManager> calls;
};

TEST_P(DialPadWindows, KeysLongPressStarPlusAndKeyboard)
{
    RecordingAudio audio;
    int refreshes = 0;
    // The refresh callback is counted: each clicked digit refreshes once, so "139" gives 3.
    CDlgRightPanelDialUp panel(nullptr, *calls, audio, [&] { ++refreshes; }, {});
    // A fixed size keeps the layout and the screenshots the same from run to run.
    panel.resize(353, 294);
    panel.show();
    // All sixteen keys must exist and be visible: the digits, star, hash, and D, C, H and R.
    for (char key : std::string("0123456789*#DCHR"))
        ASSERT_TRUE(panel.KeyButton(key) && panel.KeyButton(key)->isVisible()) << key;
    EXPECT_FALSE(panel.GetDlgItem(kIdcThreeWay)->isVisible());
    EXPECT_FALSE(panel.GetDlgItem(kIdcMute)->isEnabled()) << "no call to mute";
    // Building the panel already switches the card's mute off once.
    EXPECT_EQ(audio.log, std::vector<std::string>{"mute off"});
    carddash_ui_testing::SaveShot(panel, Shot("dialpad-right"));
    // Without an R-UIM and locked the pad stays for emergency numbers.
    panel.ApplyLockState(0, true);
    EXPECT_TRUE(panel.isVisible());
    panel.ApplyLockState(1, false);
    EXPECT_TRUE(panel.isVisible());
    // Back to the unlocked state before any digits are typed.
    panel.ApplyLockState(0, false);

    for (char key : std::string("139"))
        QTest::mouseClick(panel.KeyButton(key), Qt::LeftButton);
    EXPECT_EQ(calls->TypedNumber(), "139");
    EXPECT_EQ(refreshes, 3);

    // Cancel: a short press takes the last digit, three seconds the number.
    QWidget *cancel = panel.KeyButton('C');
    QTest::mousePress(cancel, Qt::LeftButton);
    // 2999 ms is just under the 3000 ms hold, so the release counts as a short press: "139"
    // becomes "13".
    clock.Advance(2999);
    QTest::mouseRelease(cancel, Qt::LeftButton);
    EXPECT_EQ(calls->TypedNumber(), "13");
    // The star key: its left 24 pixels give '*', the rest '+'.
    QWidget *star = panel.KeyButton('*');
    // x = 10 lies inside the left 24 pixels and gives '*'; x = 40 lies to the right of them and
    // gives '+'.
    QTest::mouseClick(star, Qt::LeftButton, {}, QPoint(10, star->height() / 2));
    QTest::mouseClick(star, Qt::LeftButton, {}, QPoint(40, star->height() / 2));
    EXPECT_EQ(calls->TypedNumber(), "13*+");
    QTest::mousePress(cancel, Qt::LeftButton);
    // A hold of exactly 3000 ms reaches the long press and clears the whole number.
    clock.Advance(3000);
    QTest::mouseRelease(cancel, Qt::LeftButton);
    EXPECT_EQ(calls->TypedNumber(), "");

    // The keyboard: Shift+8 '*', 8 '8', Shift+3 '#', the keypad's '+' and
    // digits, Backspace 'C'; Enter and letters do nothing.
    Key(panel, Qt::Key_8);
    Key(panel, Qt::Key_Asterisk, Qt::ShiftModifier);
    Key(panel, Qt::Key_NumberSign, Qt::ShiftModifier);
    Key(panel, Qt::Key_Plus, Qt::KeypadModifier);
    Key(panel, Qt::Key_5, Qt::KeypadModifier);
    Key(panel, Qt::Key_Return);
    Key(panel, Qt::Key_A);
    // Plain 8, Shift with '*' and '#', keypad '+' and keypad 5 give "8*#+5"; Return and A add
    // nothing.
    EXPECT_EQ(calls->TypedNumber(), "8*#+5");
    Key(panel, Qt::Key_Backspace);
    EXPECT_EQ(calls->TypedNumber(), "8*#+");
    EXPECT_EQ(calls->State(), voice::kCallIdle) << "Enter does not dial";

    // The Call key dials what was typed (from its first P or T on, the tail).
    Key(panel, Qt::Key_Escape); // 'H' while idle: not in the idle alphabet
    // Four Backspaces empty "8*#+" before 10086 is typed.
    for (int i = 0; i < 4; ++i)
        Key(panel, Qt::Key_Backspace);
    for (char key : std::string("10086"))
        QTest::mouseClick(panel.KeyButton(key), Qt::LeftButton);
    QTest::mouseClick(panel.KeyButton('D'), Qt::LeftButton);
    // The Call key dials the typed number once: the manager is dialling and the service saw one
    // "Call 10086".
    EXPECT_EQ(calls->State(), voice::kCallDialing);
    EXPECT_EQ(service.Count("Call 10086"), 1u);

    // Connected: the three-way button and the mute box, set by the window.
    service.Handler()->OnCallConnect(1);
    panel.SetThreeWayMode(kThreeWayCallThird);
    panel.EnableMute(true);
    auto *threeWay = panel.Item<CxSkinButton>(kIdcThreeWay);
    EXPECT_TRUE(threeWay->isVisible());
    EXPECT_EQ(threeWay->text(), Text(kTextCallThird));
    QWidget *mute = panel.GetDlgItem(kIdcMute);
    // The click near the left edge of the mute box switches it on, which logs "mute on".
    QTest::mouseClick(mute, Qt::LeftButton, {}, QPoint(6, mute->height() / 2));
    panel.Item<QSlider>(kIdcVolumeSlider)->setValue(1);
    // The log holds the mute-off from construction, then the mute on and the slider's level 1.
    EXPECT_EQ(audio.log, (std::vector<std::string>{"mute off", "mute on", "volume 1"}));
    carddash_ui_testing::SaveShot(panel, Shot("dialpad-right-in-call"));
    // A DTMF digit, then the end: the button hides, the mute is switched off.
    QTest::mouseClick(panel.KeyButton('7'), Qt::LeftButton);
    // In a call a digit key sends DTMF and does not change the typed number.
    EXPECT_EQ(calls->DigitsSent(), "7");
    QTest::mouseClick(panel.KeyButton('H'), Qt::LeftButton);
    EXPECT_EQ(calls->State(), voice::kCallIdle);
    panel.SetThreeWayMode(kThreeWayNone);
    panel.EnableMute(false);
    EXPECT_FALSE(threeWay->isVisible());
    EXPECT_FALSE(panel.Item<QCheckBox>(kIdcMute)->isChecked());
    // Disabling the mute unchecks the box and sends one more "mute off" to the card.
    EXPECT_EQ(audio.log.back(), "mute off");
}

TEST_P(DialPadWindows, PhoneScreenWrapsAtItsWidthWithoutSplittingCharacters)
{
    CDlgLeftPanelDialUp panel(nullptr);
    panel.resize(220, 240);
    panel.show();
    CPhoneScreen &screen = *panel.Screen();
    // The idle screen holds the enter-number text followed by CR LF.
    EXPECT_EQ(screen.Text(), GetText(kTextEnterNumber) + "\r\n");
    carddash_ui_testing::SaveShot(panel, Shot("dialpad-left-idle"));

    // A text from another thread arrives through the panel's message.
    std::string longText = GetText(kTextCalling) + " . . .  ";
    // The text is repeated six times so that it must wrap in both languages; a CR LF and a number
    // end it.
    for (int i = 0; i < 6; ++i)
        longText += GetText(kTextNewCall) + GetText(kTextCallStatistics);
    longText += "\r\n13912345678";
    // ShowText runs on another thread and is joined; the screen changes later through the panel's
    // message, so the test polls for it.
    std::thread([&] { panel.ShowText(longText, false); }).join();
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return screen.Text() == longText; }));
    const std::vector<std::string> lines = screen.Lines();
    ASSERT_GT(lines.size(), 2u) << "the long text wraps";
    EXPECT_EQ(lines.back(), "13912345678") << "CR LF starts a line";
    const QFontMetrics metrics(panel.font());
    for (const std::string &line : lines) {
        // Every line is whole characters and fits the screen.
        EXPECT_EQ(platform::WideToAnsi(platform::AnsiToWide(line)), line);
        EXPECT_EQ(FromAnsi(line).count(QChar(0xFFFD)), 0);
        // Each line must fit the screen's width less 8 pixels.
        EXPECT_LE(metrics.horizontalAdvance(FromAnsi(line)), screen.width() - 8) << line;
    }
    std::string joined;
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        joined += lines[i];
    // Joining the wrapped lines gives back the original text, so the wrapping only adds breaks and
    // drops nothing.
    EXPECT_EQ(joined + "\r\n" + lines.back(), longText) << "nothing is lost at the breaks";
    carddash_ui_testing::SaveShot(panel, Shot("dialpad-left-wrapped"));

    // true asks for the large number style, which the screen shows once the message arrives.
    panel.ShowText("13912345678", true);
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return screen.IsLarge(); }));
    carddash_ui_testing::SaveShot(panel, Shot("dialpad-left-number"));
}

TEST_P(DialPadWindows, NumberBoxTakesOnlyPhoneNumberCharacters)
{
    CPhoneNumEdit edit;
    edit.show();
    edit.setFocus();
    // Typed letters are dropped: "1a2*b#" leaves "12*#".
    QTest::keyClicks(&edit, "1a2*b#");
    EXPECT_EQ(edit.text(), "12*#") << "typed letters are dropped";
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->setText("99x");
    edit.paste();
    EXPECT_EQ(edit.text(), "12*#") << "a text with a letter pastes nothing";
    clipboard->setText("555");
    // With the cursor at 2 the paste goes between "12" and "*#".
    edit.setCursorPosition(2);
    edit.paste();
    EXPECT_EQ(edit.text(), "12555*#");
    // Ctrl shortcuts work: select all, paste over the selection, undo.
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit.selectedText(), "12555*#");
    clipboard->setText("*228");
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "*228");
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    // Undo restores the text from before the paste over the selection.
    EXPECT_EQ(edit.text(), "12555*#");
}

TEST_P(DialPadWindows, CallRecordListsAndTheRecordView)
{
    RecordingMain main;
    card_testing::ScriptedMessagePrompt prompt;
    card_testing::ScriptedDeleteConfirmation confirm;
    std::vector<std::string> saved;
    // Two dialled records, one of them 30 digits long, and one received record with 3725 seconds.
    book->Store({voice::kCallOutgoing, "10086", "", 1210064703, 65});
    book->Store({voice::kCallOutgoing, "123456789012345678901234567890", "", 1210068303, 0});
    book->Store({voice::kCallIncoming, "13912345678", "", 1210071903, 3725});
    // The Save callback records "name|number" and reports success.
    CLeftPanelDialRecord left(nullptr, main, [&](const std::string &number, const std::string &name) {
        saved.push_back(name + "|" + number);
        return true;
    });
    // The right panel gets the left panel, so choosing a row in its list fills the left panel's
    // record view.
    CDlgRightPanelDialUpRecords right(
        nullptr, *calls, left,
        [](const std::string &number) { return number == "10086" ? std::string("Service") : std::string(); }, prompt,
        confirm, env.root + "/totalcalltime.txt");
    left.resize(220, 240);
    right.resize(353, 294);
    left.show();
    right.show();
    QTableView &list = *right.List(kIdcCallRecordList);
    ASSERT_EQ(list.model()->rowCount(), 2);
    EXPECT_EQ(list.model()->index(1, 0).data().toString(), "Service");
    // Newest first: the 30-digit call has no phonebook name and is row 0; 10086 is "Service" in
    // row 1.
    EXPECT_EQ(list.model()->index(0, 0).data().toString(), Text(kTextUnknownName));
    EXPECT_TRUE(left.DetailText().empty()) << "no last call yet";
    EXPECT_FALSE(right.GetDlgItem(kIdcCallRecordDelete)->isEnabled());

    // The 30-digit number: two lines in the record view.
    list.selectRow(0);
    const std::string detail = left.DetailText();
    // The break matches RecordDetailText: a 7-space indent plus 27 digits, then "890" on a line of
    // its own.
    EXPECT_NE(detail.find("\r\n       123456789012345678901234567\r\n890\r\n"), std::string::npos) << detail;
    // The five newlines follow the heading, the two number lines, the date and the duration.
    EXPECT_EQ(left.Item<QLabel>(kIdcRecordDetail)->text().count('\n'), 5);
    EXPECT_TRUE(right.GetDlgItem(kIdcCallRecordDelete)->isEnabled());
    EXPECT_TRUE(left.GetDlgItem(kIdcRecordSave)->isEnabled());
    carddash_ui_testing::SaveShot(left, Shot("callrecord-left"));
    carddash_ui_testing::SaveShot(right, Shot("callrecord-right"));
    QTest::mouseClick(left.GetDlgItem(kIdcRecordCall), Qt::LeftButton);
    QTest::mouseClick(left.GetDlgItem(kIdcRecordMessage), Qt::LeftButton);
    QTest::mouseClick(left.GetDlgItem(kIdcRecordSave), Qt::LeftButton);
    EXPECT_EQ(main.dials, std::vector<std::string>{"|123456789012345678901234567890"});
    EXPECT_EQ(main.writes, std::vector<std::string>{"|123456789012345678901234567890|"});
    // Call, Message and Save each pass the selected record's empty name and its number; Message
    // also passes an empty text.
    EXPECT_EQ(saved, std::vector<std::string>{"|123456789012345678901234567890"});
    // A named contact has no Save.
    list.selectRow(1);
    EXPECT_FALSE(left.GetDlgItem(kIdcRecordSave)->isEnabled());

    // The Delete key, confirmed.
    confirm.Answer({true});
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(&right, &del);
    // Delete removes the selected row, 10086, after one confirmation: one dialled record is left.
    EXPECT_EQ(calls->Dialled().Count(), 1);
    EXPECT_EQ(list.model()->rowCount(), 1);

    // A call ending on another thread reaches the list and the totals.
    std::thread([&] { book->Store({voice::kCallOutgoing, "10010", "", 1210079503, 30}); }).join();
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return list.model()->rowCount() == 2; }));

    right.ChooseView(CallRecordChoice::Statistics);
    QTableView &stats = *right.List(kIdcCallStatisticsList);
    EXPECT_TRUE(stats.isVisible());
    EXPECT_FALSE(list.isVisible());
    ASSERT_EQ(stats.model()->rowCount(), 3);
    // The 30 s come from the 10010 call alone; the 65 s and 3725 s of the earlier records are not
    // counted.
    EXPECT_EQ(stats.model()->index(0, 1).data().toString(), "00:00:30") << "only calls since the panel opened";
    carddash_ui_testing::SaveShot(right, Shot("callrecord-statistics"));
    prompt.Answer({platform::IDYES});
    QTest::mouseClick(right.GetDlgItem(kIdcCallRecordClear), Qt::LeftButton);
    // Clear, answered Yes, resets the total to zero.
    EXPECT_EQ(stats.model()->index(0, 1).data().toString(), "00:00:00");
}

TEST_P(DialPadWindows, ForwardingPageChecksItsBoxesAndGivesTheDialString)
{
    card_testing::ScriptedMessagePrompt prompt;
    // The sheet runs modally: the test works it from inside its loop.
    auto work = [&](const std::function<void(CMySheet &, CPageCallForwardingOption &)> &steps) {
        QTimer::singleShot(0, [&] {
            auto *sheet = dynamic_cast<CMySheet *>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            steps(*sheet, *dynamic_cast<CPageCallForwardingOption *>(sheet->GetPage(0)));
        });
        return RunCallForwarding(nullptr, prompt);
    };
    auto choose = [](CMyPage &page, int index) {
        auto *combo = page.Item<QComboBox>(kIdcServiceCombo);
        combo->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand, as a
        // user choice would do.
        emit combo->activated(index);
    };

    const std::optional<std::string> busy = work([&](CMySheet &sheet, CPageCallForwardingOption &page) {
        EXPECT_FALSE(sheet.GetDlgItem(kIdcApply)->isVisible());
        EXPECT_EQ(page.GetDlgItemText(kIdcServiceNumber), "*301");
        choose(page, 1);
        // Choosing the second option changes the service code from *301 to *305 and enables the
        // target box.
        EXPECT_EQ(page.GetDlgItemText(kIdcServiceNumber), "*305");
        EXPECT_TRUE(page.GetDlgItem(kIdcTargetNumber)->isEnabled());
        carddash_ui_testing::SaveShot(sheet, Shot("call-forwarding"));
        // OK without a target: told, the sheet stays.
        QTest::mouseClick(sheet.GetDlgItem(IDC_OK), Qt::LeftButton);
        EXPECT_FALSE(sheet.Ended());
        EXPECT_EQ(prompt.Texts(), std::vector<std::string>{GetText(voice::kTextTargetNumberEmpty)});
        // The dialog speaks the user's language.
        EXPECT_EQ(sheet.windowTitle(), FromAnsi(GetText(voice::kTextServiceCall)));
        EXPECT_EQ(page.Item<QRadioButton>(kIdcActivate)->text(), FromAnsi(GetText(voice::kTextActivate)));
        // The letter is dropped, so the dial string is "*305" followed by 13800000000.
        QTest::keyClicks(page.GetDlgItem(kIdcTargetNumber), "1380000x0000");
        QTest::mouseClick(sheet.GetDlgItem(IDC_OK), Qt::LeftButton);
    });
    EXPECT_EQ(busy, std::optional<std::string>("*30513800000000"));

    const std::optional<std::string> all = work([&](CMySheet &sheet, CPageCallForwardingOption &page) {
        // Deactive empties the target and shows the deactivation code.
        QTest::keyClicks(page.GetDlgItem(kIdcTargetNumber), "123");
        page.Item<QRadioButton>(kIdcDeactivate)->click();
        EXPECT_EQ(page.GetDlgItemText(kIdcServiceNumber), "*302");
        EXPECT_EQ(page.GetDlgItemText(kIdcTargetNumber), "");
        // Deactivate clears the target and disables its box.
        EXPECT_FALSE(page.GetDlgItem(kIdcTargetNumber)->isEnabled());
        // "Deactivate All": both choices off, "*308".
        choose(page, 3);
        EXPECT_FALSE(page.GetDlgItem(kIdcActivate)->isEnabled());
        EXPECT_TRUE(page.Item<QRadioButton>(kIdcDeactivate)->isChecked());
        EXPECT_EQ(page.GetDlgItemText(kIdcServiceNumber), "*308");
        QTest::mouseClick(sheet.GetDlgItem(IDC_OK), Qt::LeftButton);
    });
    // The deactivate-all code is given alone, with no target appended.
    EXPECT_EQ(all, std::optional<std::string>("*308"));

    // Cancelled: nothing to dial.
    EXPECT_FALSE(work([&](CMySheet &sheet, CPageCallForwardingOption &) {
        // Cancel ends the sheet without a dial string, so work returns an empty optional.
        QTest::mouseClick(sheet.GetDlgItem(IDC_CANCEL), Qt::LeftButton);
    }));
}

TEST_P(DialPadWindows, CallWaitingPageOnlyShowsItsControls)
{
    CServiceSheet sheet(nullptr);
    CPageCallWaitingOption page;
    sheet.AddPage(&page);
    sheet.Create();
    EXPECT_EQ(page.Title(), GetText(kTextCallWaiting));
    QTest::keyClicks(page.GetDlgItem(kIdcWaitingNumber), "*74a");
    // The waiting-number box drops the typed letter: "*74a" leaves "*74".
    EXPECT_EQ(page.GetDlgItemText(kIdcWaitingNumber), "*74");
    EXPECT_TRUE(page.Item<QRadioButton>(kIdcWaitingOn)->isChecked());
    carddash_ui_testing::SaveShot(sheet, Shot("call-waiting-page"));
}

// Each test runs twice, named Chinese and English, so screenshots and texts are checked in both
// languages.
INSTANTIATE_TEST_SUITE_P(Languages, DialPadWindows, ::testing::Values(Language::Chinese, Language::English),
                         [](const auto &info) { return info.param == Language::Chinese ? "Chinese" : "English"; });

} // namespace
