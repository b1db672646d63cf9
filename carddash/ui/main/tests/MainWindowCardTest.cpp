// The main window against the simulated card, as the program runs it: the
// start-up reaches the running window (signal, network type, clock), a
// connection through the direct dial-up back end shows its traffic and
// leaves a record, and the start-up's failures (no card, no service
// library, a slot without an R-UIM) show their texts and close the window.
// Screenshots of each state go to ui-shots/.
#include "card/CoreNames.h"
#include "card/DialThread.h"
#include "card/ServiceLibrary.h"
#include "card/TextTable.h"
#include "carddash/ui/CardDashDlg.h"
#include "carddash/ui/MainNames.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/SkinButton.h"
#include "carddash/ui/SkinStore.h"
#include "carddash_ui_main_testing/DashboardOnCard.h"
#include "carddash_ui_testing/MenuChoice.h"
#include "carddash_ui_testing/UiTest.h"
#include "cardsim_testing/StartedCard.h"
#include "platform/Clock.h"
#include "platform/DeviceTable.h"
#include "platform/MessageBox.h"
#include "platform/Ras.h"
#include "platform_testing/ScopedProgramPath.h"
#include "platform_testing/TempEnvironment.h"

#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <mutex>

using namespace carddash;
using namespace carddash::ui;
using carddash_ui_testing::Language;

namespace {

class MainWindowOnCard : public carddash_ui_main_testing::DashboardOnCard {
protected:
    void StartCard(cardsim::RuimState ruim)
    {
        DashboardOnCard::StartCard([&](cardsim::Options &options) { options.state.ruim = ruim; });
    }
    QString LeftText() const { return window->LeftConnect()->Item<QLabel>(kIdcConnectionText)->text(); }
};

// How far a picture's pixels are from grey on average (0 for a grey one).
double Colourfulness(const QImage &picture)
{
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const QColor c = pixels.pixelColor(x, y);
            sum += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
        }
    return sum / std::max(1, pixels.width() * pixels.height());
}

TEST_P(MainWindowOnCard, StartsConnectsShowsTrafficAndDisconnects)
{
    StartCard(cardsim::RuimState::Unsupported);
    Open();
    ASSERT_EQ(window->Startup().outcome, StartupOutcome::Running) << ::testing::PrintToString(boxes.Texts());
    EXPECT_TRUE(boxes.Texts().empty());
    // The first poll's signal and network type, and the card's time on the clock.
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] {
        for (int id = kIdcSignalLevel1; id < kIdcSignalLevel1 + 5; ++id)
            if (!window->GetDlgItem(id)->isHidden()) return true;
        return false;
    }));
    EXPECT_TRUE(window->GetDlgItem(kIdcNoService)->isHidden());
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return CNetworkClock::Instance().IsSet(); }));
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] {
        return window->GetDlgItemText(kIdcClock).find("2007") != std::string::npos;
    })) << window->GetDlgItemText(kIdcClock);
    EXPECT_EQ(window->Controller().CurrentPanel(), kPanelConnect);
    EXPECT_TRUE(window->RightConnect()->isVisible());
    EXPECT_TRUE(window->GetDlgItem(kIdcVoice)->isEnabled());
    EXPECT_TRUE(window->GetDlgItem(kIdcConnect)->isEnabled());
    carddash_ui_testing::SaveShot(*window, Shot("main-started"));

    // Connect: the card answers, the window shows the connection and its traffic.
    QTest::mouseClick(window->RightConnect()->GetDlgItem(kIdcConnectButton), Qt::LeftButton);
    ASSERT_TRUE(carddash_ui_testing::WaitUntil(
        [&] {
            return window->Session().DialState() == kDialConnected &&
                   window->Session().manager.Connection().Meter().Block().received > 0 &&
                   LeftText().startsWith(Text(kTextConnected));
        },
        20000))
        << LeftText().toStdString();
    EXPECT_EQ(window->RightConnect()->Phase(), kPhaseConnected);
    EXPECT_TRUE(window->GetDlgItem(kIdcConnectedPicture)->isVisible());
    EXPECT_TRUE(window->GetDlgItem(kIdcPortal)->isVisible());
    EXPECT_TRUE(window->GetDlgItem(kIdcPortalConnect)->isHidden());
    EXPECT_EQ(window->PagesOpened(), std::vector<std::string>{kDefaultHomePage});
    carddash_ui_testing::SaveShot(*window, Shot("main-connected"));

    // Disconnect (asked first); the record of the connection reaches the
    // records panel.
    boxes.Answer(platform::IDYES);
    QTest::mouseClick(window->RightConnect()->GetDlgItem(kIdcDisconnectButton), Qt::LeftButton);
    ASSERT_TRUE(carddash_ui_testing::WaitUntil(
        [&] {
            return window->RightConnect()->Phase() == kPhaseDisconnected &&
                   window->RecordsPanel()->List(kIdcRecordsList)->rowCount() == 1;
        },
        20000));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{GetText(kTextAskDisconnect)});
    EXPECT_EQ(LeftText(), Text(kTextConnectionDropped));
    EXPECT_FALSE(window->GetDlgItem(kIdcConnectedPicture)->isVisible());
    QTest::mouseClick(window->GetDlgItem(kIdcRecords), Qt::LeftButton);
    EXPECT_EQ(window->Controller().CurrentPanel(), kPanelRecords);
    EXPECT_TRUE(window->RecordsPanel()->isVisible());
    EXPECT_FALSE(window->RightConnect()->isVisible());
    carddash_ui_testing::SaveShot(*window, Shot("main-records"));
}

TEST_P(MainWindowOnCard, BothTrayIconsOpenTheMenuThatFollowsTheWindowAndDisconnects)
{
    StartCard(cardsim::RuimState::Unsupported);
    Open();
    ASSERT_EQ(window->Startup().outcome, StartupOutcome::Running);
    using carddash_ui_testing::ChooseFromMenu;
    using carddash_ui_testing::FindItem;
    // Shown: Restore greyed, Minimise offered, nothing to disconnect.
    std::vector<MenuItem> seen;
    ChooseFromMenu(0, &seen);
    window->PostMessage(kMsgTrayMain, kTrayMainId, WM_RBUTTONDOWN);
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return !seen.empty(); }));
    ASSERT_NE(FindItem(seen, kCmdRestore), nullptr);
    EXPECT_TRUE(FindItem(seen, kCmdRestore)->greyed);
    EXPECT_FALSE(FindItem(seen, kCmdMinimise)->greyed);
    EXPECT_EQ(FindItem(seen, kCmdDisconnect), nullptr);

    // Connected: the connected icon opens the same menu, with Disconnect,
    // which asks and hangs up as the connect panel's button does.
    QTest::mouseClick(window->RightConnect()->GetDlgItem(kIdcConnectButton), Qt::LeftButton);
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return window->Session().DialState() == kDialConnected; },
                                               20000));
    seen.clear();
    boxes.Answer(platform::IDYES);
    ChooseFromMenu(kCmdDisconnect, &seen);
    window->PostMessage(kMsgTrayConnected, kTrayConnectedId, WM_RBUTTONDOWN);
    ASSERT_TRUE(carddash_ui_testing::WaitUntil(
        [&] { return window->RightConnect()->Phase() == kPhaseDisconnected; }, 20000));
    ASSERT_NE(FindItem(seen, kCmdDisconnect), nullptr);
    EXPECT_EQ(FindItem(seen, kCmdDisconnect)->text, GetText(kTextDisconnect));
    EXPECT_TRUE(FindItem(seen, kCmdRestore)->greyed);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{GetText(kTextAskDisconnect)});

    // Out of sight: Restore offered, Minimise greyed.
    QTest::mouseClick(window->GetDlgItem(kIdcMinimise), Qt::LeftButton);
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return !window->isVisible() || window->isMinimized(); }));
    seen.clear();
    ChooseFromMenu(kCmdRestore, &seen);
    window->PostMessage(kMsgTrayMain, kTrayMainId, WM_RBUTTONDOWN);
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return window->isVisible() && !window->isMinimized(); }));
    EXPECT_FALSE(FindItem(seen, kCmdRestore)->greyed);
    EXPECT_TRUE(FindItem(seen, kCmdMinimise)->greyed);
}

TEST_P(MainWindowOnCard, ALockHidesThePanelsAndWritesLocked)
{
    StartCard(cardsim::RuimState::Unsupported);
    Open();
    ASSERT_EQ(window->Startup().outcome, StartupOutcome::Running);
    EXPECT_TRUE(window->GetDlgItem(kIdcLockPicture)->isHidden());
    // The lock-code flow's refresh: lock type 1 (emergency calls only).
    window->Controller().SetLockType(1);
    EXPECT_FALSE(window->LeftConnect()->isVisible());
    EXPECT_FALSE(window->RightConnect()->isVisible());
    EXPECT_FALSE(window->GetDlgItem(kIdcLockPicture)->isHidden());
    for (int id : {kIdcConnect, kIdcRecords, kIdcPortalConnect})
        EXPECT_FALSE(window->GetDlgItem(id)->isEnabled()) << id;
    EXPECT_TRUE(window->GetDlgItem(kIdcSettings)->isEnabled());
    // The disabled toolbar and side buttons show faces of their own, paler
    // than the faces of the buttons that still work.
    for (int id : {kIdcConnect, kIdcRecords, kIdcCallRecords, kIdcWriteMessage, kIdcReadMessage, kIdcPhonebook,
                   kIdcPortalConnect}) {
        auto *button = window->Item<CxSkinButton>(id);
        ASSERT_EQ(button->CurrentLook().picture, SkinPicture::Disabled) << id;
        const QImage disabled = button->Picture(SkinPicture::Disabled).Image();
        const QImage normal = button->Picture(SkinPicture::Normal).Image();
        ASSERT_FALSE(disabled.isNull()) << id;
        EXPECT_EQ(disabled.size(), normal.size()) << id;
        EXPECT_LT(Colourfulness(disabled), Colourfulness(normal) / 2) << id;
    }
    // "Locked" is painted in red where the panels were.
    const QImage picture = window->grab().toImage();
    int red = 0;
    for (int y = 160; y < 340; ++y)
        for (int x = 380; x < 470; ++x) {
            const QColor c = picture.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_GT(red, 100);
    // Where the panels were, the window says what the lock allows and how
    // to unlock.
    auto *hint = window->Item<QLabel>(kIdcUnlockHint);
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), Text(kTextLockedWarning) + QStringLiteral("\n\n") + Text(kTextUnlockHint));
    carddash_ui_testing::SaveShot(*window, Shot("main-locked"));
    // The dial pad for an emergency call covers the words; locked from the
    // dial pad, the window is as when locked from the connect view.
    window->Controller().SetLockType(0);
    EXPECT_FALSE(hint->isVisible());
    QTest::mouseClick(window->GetDlgItem(kIdcVoice), Qt::LeftButton);
    ASSERT_TRUE(window->RightDialPad()->isVisible());
    window->Controller().SetLockType(1);
    EXPECT_FALSE(window->RightDialPad()->isVisible());
    EXPECT_FALSE(window->LeftDialPad()->isVisible());
    EXPECT_FALSE(window->RightConnect()->isVisible());
    EXPECT_TRUE(hint->isVisible());
    QTest::mouseClick(window->GetDlgItem(kIdcVoice), Qt::LeftButton);
    EXPECT_TRUE(window->RightDialPad()->isVisible());
    EXPECT_FALSE(hint->isVisible());
    // Unlocked again: the window stays on the dial pad; the connect pair
    // comes back with its button.
    window->Controller().SetLockType(0);
    EXPECT_TRUE(window->RightDialPad()->isVisible());
    QTest::mouseClick(window->GetDlgItem(kIdcConnect), Qt::LeftButton);
    EXPECT_TRUE(window->LeftConnect()->isVisible());
    EXPECT_TRUE(window->RightConnect()->isVisible());
    EXPECT_TRUE(window->GetDlgItem(kIdcLockPicture)->isHidden());
}

TEST_P(MainWindowOnCard, WithoutACardTheDetectionTextEndsTheStart)
{
    platform::ManualClock clock;
    platform::ScopedClock useClock(clock);
    Open();
    EXPECT_EQ(window->Startup().outcome, StartupOutcome::Failed);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{GetText(kTextNoCardPorts)});
    // The close request posted by the start-up closes the window.
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return window->Ended(); }));
    EXPECT_EQ(boxes.Texts().size(), 1u) << "nothing is asked at the close";
}

TEST_P(MainWindowOnCard, WithoutTheServiceLibraryTheCardDoesNotAnswer)
{
    // The card's devices are listed, but the program's folder has no library.
    StartCard(cardsim::RuimState::Unsupported);
    std::vector<platform::DeviceTableEntry> table = platform::ReadDeviceTable(env.root + "/devices.txt");
    card.reset();
    for (platform::DeviceTableEntry &entry : table)
        entry.present = true;
    ASSERT_TRUE(platform::WriteDeviceTable(env.root + "/devices.txt", table));
    platform_testing::ScopedProgramPath elsewhere(env.root + "/bin/CardDash");
    platform::ManualClock clock;
    platform::ScopedClock useClock(clock);
    Open();
    EXPECT_EQ(window->Startup().outcome, StartupOutcome::Failed);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{GetText(kTextPortNotOpened)});
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return window->Ended(); }));
}

TEST_P(MainWindowOnCard, ASlotWithoutRuimEndsQuietly)
{
    StartCard(cardsim::RuimState::Absent);
    Open();
    EXPECT_EQ(window->Startup().outcome, StartupOutcome::Failed);
    EXPECT_TRUE(window->Startup().quietClose);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{GetText(kTextNoRuim)});
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return window->Ended(); }, 20000));
    EXPECT_EQ(boxes.Texts().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowOnCard, ::testing::Values(Language::Chinese, Language::English),
                         [](const auto &info) { return info.param == Language::Chinese ? "Chinese" : "English"; });

} // namespace
