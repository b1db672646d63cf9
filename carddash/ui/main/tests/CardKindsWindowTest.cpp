// The main window across connections on each card kind that reaches the
// running window: three connects and disconnects in a row, then the card
// pulled out while online. A card without interface 1 runs the service on
// the modem port, so every connection releases the service and every
// hang-up opens a new one; the call manager must follow each change and
// never touch a service that is gone.
#include "DevService.h"
#include "card/CoreNames.h"
#include "card/DialThread.h"
#include "card/SMSNames.h"
#include "carddash/ui/CardDashDlg.h"
#include "carddash/ui/MainNames.h"
#include "carddash_ui_main_testing/DashboardOnCard.h"
#include "carddash_ui_testing/UiTest.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace carddash;
using namespace carddash::ui;
using carddash_ui_testing::Language;

namespace {

class CardKindsWindow : public carddash_ui_main_testing::DashboardOnCard {
protected:
    // The voice service the call manager holds is the one of the session's
    // current service (none while the connection has the modem port).
    bool CallsFollowTheService()
    {
        IDMService *service = window->Session().manager.Service();
        IVoiceService *expected = service ? service->GetVoiceService() : nullptr;
        return window->Session().calls.VoiceService() == expected;
    }
    void Connect()
    {
        QTest::mouseClick(window->RightConnect()->GetDlgItem(kIdcConnectButton), Qt::LeftButton);
        ASSERT_TRUE(carddash_ui_testing::WaitUntil(
            [&] { return window->Session().DialState() == kDialConnected; }, 20000));
        EXPECT_TRUE(CallsFollowTheService());
    }
    void Disconnect()
    {
        boxes.Answer(platform::IDYES);
        QTest::mouseClick(window->RightConnect()->GetDlgItem(kIdcDisconnectButton), Qt::LeftButton);
        ASSERT_TRUE(carddash_ui_testing::WaitUntil(
            [&] {
                return window->RightConnect()->Phase() == kPhaseDisconnected &&
                       window->Session().DialState() == kDialIdle && window->Session().HasService();
            },
            20000));
        EXPECT_TRUE(CallsFollowTheService());
        EXPECT_NE(window->Session().calls.VoiceService(), nullptr) << "the reopened service's voice service";
    }
};

TEST_P(CardKindsWindow, ReconnectsThreeTimesAndSurvivesThePullWhileOnline)
{
    for (cardsim::CardKind kind : {cardsim::CardKind::Usb, cardsim::CardKind::UsbInterface2}) {
        SCOPED_TRACE(cardsim::CardKindName(kind));
        StartCard([&](cardsim::Options &options) { options.kind = kind; });
        OpenRunning();
        EXPECT_EQ(window->Session().UsesRelayer(), kind == cardsim::CardKind::Usb);
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            Connect();
            Disconnect();
        }

        Connect();
        (*card)->Remove();
        // The removal's card work (the service let go, the dial ended) runs
        // off the window thread once the window has seen the removal.
        ASSERT_TRUE(carddash_ui_testing::WaitUntil(
            [&] {
                return window->Controller().DeviceRemoved() && window->Session().calls.VoiceService() == nullptr &&
                       window->Session().DialState() == kDialIdle;
            },
            20000))
            << "the pulled card's service is let go and the dial ended";
        // Only the questions of the disconnects were asked: the card's
        // messages read again after each hang-up loaded without a word.
        for (const std::string &text : boxes.Texts())
            EXPECT_NE(text, carddash::GetText(carddash::kTextLoadFailed));
        CloseWindow();
        card.reset();
    }
}

TEST_P(CardKindsWindow, APcCardEndsTheStartUpWithItsNotDetectedText)
{
    // A PC card's ports carry no interface number: the dashboard cannot use
    // it, and says so instead of opening anything.
    StartCard([&](cardsim::Options &options) { options.kind = cardsim::CardKind::Pcmcia; });
    Open();
    EXPECT_NE(window->Startup().outcome, carddash::ui::StartupOutcome::Running);
    EXPECT_FALSE(window->Session().HasService());
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(boxes.Texts().back(), carddash::GetText(carddash::kTextNoCardPorts));
    CloseWindow();
}

INSTANTIATE_TEST_SUITE_P(Languages, CardKindsWindow, ::testing::Values(Language::English),
                         [](const auto &) { return "English"; });

} // namespace
