// The main window across connections on each card kind that reaches the
// running window: three connects and disconnects in a row, then the card
// pulled out while online. A card without interface 1 runs the service on
// the modem port, so every connection releases the service and every
// hang-up opens a new one; the call manager must follow each change and
// never touch a service that is gone.
#include "DevService.h"
#include "carddash/DialThread.h"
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
        ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return window->Controller().DeviceRemoved(); }, 20000));
        EXPECT_EQ(window->Session().calls.VoiceService(), nullptr) << "the pulled card's service is let go";
        EXPECT_EQ(window->Session().DialState(), kDialIdle);
        CloseWindow();
        card.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, CardKindsWindow, ::testing::Values(Language::English),
                         [](const auto &) { return "English"; });

} // namespace
