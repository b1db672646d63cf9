// Calls through the real main window against the simulated card: the
// voice button opens the dial pad with its prompt, clicked keys dial, the
// far end answers, DTMF digits reach the card, a waiting caller is
// accepted with the three-way button and dropped again, the call is hung
// up and recorded; an incoming call rings, switches to the dial pad, is
// answered and ended by the far end. Screenshots of the window idle,
// dialing, in a call, with an incoming call and on the call records.
#include "card/ServiceLibrary.h"
#include "card/TextTable.h"
#include "carddash/ui/CardDashDlg.h"
#include "carddash/ui/DialPadNames.h"
#include "carddash/ui/MainNames.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/SkinButton.h"
#include "carddash/ui/SkinStore.h"
#include "carddash_ui_main_testing/DashboardOnCard.h"
#include "carddash_ui_testing/UiTest.h"
#include "cardsim_testing/StartedCard.h"
#include "platform/DeviceTable.h"
#include "platform/MessageBox.h"
#include "platform/Ras.h"
#include "platform_testing/ScopedProgramPath.h"
#include "platform_testing/TempEnvironment.h"

#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

using namespace carddash;
using namespace carddash::ui;
using carddash_ui_testing::Language;
using carddash_ui_testing::WaitUntil;

namespace {

class CallWindowOnCard : public carddash_ui_main_testing::DashboardOnCard {
protected:
    void SetUp() override
    {
        DashboardOnCard::SetUp();
        StartCard();
        if (HasFatalFailure()) return;
        (*card)->SetCallTiming(-1, 60000); // the far end answers when the test says so
        OpenRunning();
    }
    std::string Screen() const { return window->LeftDialPad()->Screen()->Text(); }
    bool ScreenStartsWith(int text) const { return Screen().rfind(GetText(text), 0) == 0; }
    std::string CardVoice(const std::string &field)
    {
        const std::string status = (*card)->Control("call status");
        const size_t at = status.find(" " + field + "=");
        if (at == std::string::npos) return "";
        const size_t begin = at + field.size() + 2;
        return status.substr(begin, status.find(' ', begin) - begin);
    }
    void Click(char key) { QTest::mouseClick(window->RightDialPad()->KeyButton(key), Qt::LeftButton); }
};

TEST_P(CallWindowOnCard, PlacesACallWithDigitsAndAWaitingCallerThenRecordsIt)
{
    QTest::mouseClick(window->GetDlgItem(kIdcVoice), Qt::LeftButton);
    ASSERT_EQ(window->Controller().CurrentPanel(), kPanelDialPad);
    EXPECT_TRUE(window->RightDialPad()->isVisible());
    EXPECT_TRUE(window->LeftDialPad()->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return Screen() == GetText(kTextEnterNumber); })) << Screen();
    carddash_ui_testing::SaveShot(*window, Shot("call-idle"));

    for (char key : std::string("10086"))
        Click(key);
    ASSERT_TRUE(WaitUntil([&] { return Screen() == "10086" && window->LeftDialPad()->Screen()->IsLarge(); }));
    Click('D');
    ASSERT_TRUE(WaitUntil([&] { return ScreenStartsWith(kTextCalling); })) << Screen();
    EXPECT_EQ(CardVoice("state"), "dialling");
    carddash_ui_testing::SaveShot(*window, Shot("call-dialing"));

    (*card)->RemoteAnswer();
    ASSERT_TRUE(WaitUntil([&] { return ScreenStartsWith(kTextInCall); })) << Screen();
    EXPECT_EQ(window->RightDialPad()->ThreeWayMode(), kThreeWayCallThird);
    EXPECT_TRUE(window->RightDialPad()->GetDlgItem(kIdcThreeWay)->isVisible());
    EXPECT_TRUE(window->RightDialPad()->GetDlgItem(kIdcMute)->isEnabled());
    // The star key is clicked in its middle, away from its left edge: in a
    // call it still sends the star tone.
    Click('1');
    Click('*');
    Click('#');
    EXPECT_EQ(CardVoice("dtmf"), "1,*,#");
    ASSERT_TRUE(WaitUntil([&] { return Screen().find("\r\n1*#") != std::string::npos; })) << Screen();

    // A second caller: the three-way button accepts it, then drops it.
    ASSERT_TRUE((*card)->IncomingCall("13700000000"));
    ASSERT_TRUE(WaitUntil([&] { return window->RightDialPad()->ThreeWayMode() == kThreeWayAcceptWaiting; }));
    EXPECT_NE(Screen().find("13700000000"), std::string::npos) << Screen();
    carddash_ui_testing::SaveShot(*window, Shot("call-waiting"));
    QTest::mouseClick(window->RightDialPad()->GetDlgItem(kIdcThreeWay), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return window->RightDialPad()->ThreeWayMode() == kThreeWaySwitch; }));
    EXPECT_EQ(CardVoice("flash"), "~");
    QTest::mouseClick(window->RightDialPad()->GetDlgItem(kIdcThreeWay), Qt::LeftButton);
    EXPECT_EQ(CardVoice("flash"), "~,~");
    EXPECT_FALSE(window->Session().calls.SecondCall());
    EXPECT_EQ(window->RightDialPad()->ThreeWayMode(), kThreeWayCallThird);
    ASSERT_TRUE(WaitUntil([&] { return Screen().find("13700000000") == std::string::npos; })) << Screen();
    carddash_ui_testing::SaveShot(*window, Shot("call-in-call"));

    Click('H');
    ASSERT_TRUE(WaitUntil([&] { return ScreenStartsWith(kTextCallEnded); })) << Screen();
    EXPECT_EQ(Screen(), GetText(kTextCallEnded) + "\r\n10086");
    EXPECT_EQ(CardVoice("state"), "idle");
    EXPECT_FALSE(window->RightDialPad()->GetDlgItem(kIdcThreeWay)->isVisible());
    const std::vector<std::string> &sounds = window->SoundsAsked();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), kSoundConnected), sounds.end());
    EXPECT_EQ(sounds.back(), kSoundRingEnd);

    // The call records: the dialled call, shown in the record view.
    QTest::mouseClick(window->GetDlgItem(kIdcCallRecords), Qt::LeftButton);
    ASSERT_EQ(window->Controller().CurrentPanel(), kPanelCallRecords);
    QTableView &list = *window->CallRecordsPanel()->List(kIdcCallRecordList);
    ASSERT_TRUE(WaitUntil([&] { return list.model()->rowCount() == 1; }));
    EXPECT_EQ(list.model()->index(0, 1).data().toString(), "10086");
    list.selectRow(0);
    EXPECT_NE(window->LeftCallRecord()->DetailText().find("10086"), std::string::npos);
    carddash_ui_testing::SaveShot(*window, Shot("call-records"));
    // Call from the record view: back on the dial pad, dialling again.
    QTest::mouseClick(window->LeftCallRecord()->GetDlgItem(kIdcRecordCall), Qt::LeftButton);
    EXPECT_EQ(window->Controller().CurrentPanel(), kPanelDialPad);
    ASSERT_TRUE(WaitUntil([&] { return ScreenStartsWith(kTextCalling); })) << Screen();
    Click('H');
    ASSERT_TRUE(WaitUntil([&] { return ScreenStartsWith(kTextCallFailed); })) << Screen();
    EXPECT_TRUE(boxes.Texts().empty()) << ::testing::PrintToString(boxes.Texts());
}

TEST_P(CallWindowOnCard, AnIncomingCallRingsIsAnsweredAndEndedByTheFarEnd)
{
    ASSERT_EQ(window->Controller().CurrentPanel(), kPanelConnect);
    ASSERT_TRUE((*card)->IncomingCall("13912345678"));
    ASSERT_TRUE(WaitUntil([&] {
        return window->Controller().CurrentPanel() == kPanelDialPad &&
               Screen().find("13912345678") != std::string::npos;
    })) << Screen();
    EXPECT_TRUE(ScreenStartsWith(kTextNewCall));
    EXPECT_EQ(window->SoundsAsked().back(), kSoundRing);
    carddash_ui_testing::SaveShot(*window, Shot("call-incoming"));

    Click('D');
    ASSERT_TRUE(WaitUntil([&] { return ScreenStartsWith(kTextInCall); })) << Screen();
    EXPECT_EQ(window->Session().calls.State(), voice::kCallInIncoming);
    (*card)->RemoteHangup();
    ASSERT_TRUE(WaitUntil([&] { return window->Session().calls.State() == voice::kCallIdle; }));
    ASSERT_TRUE(WaitUntil([&] { return ScreenStartsWith(kTextCallEnded); })) << Screen();
    EXPECT_NE(Screen().find("13912345678"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Languages, CallWindowOnCard, ::testing::Values(Language::Chinese, Language::English),
                         [](const auto &info) { return info.param == Language::Chinese ? "Chinese" : "English"; });

} // namespace
