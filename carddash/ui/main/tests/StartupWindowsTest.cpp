// The windows of the start-up against the simulated card: the notices about
// the user's files come after the splash, over the running window, however
// late the user answers them; the progress window is never behind the
// splash; a card left off is told as such; a second start brings the
// running window forward.
#include "card/ConnectionRecords.h"
#include "card/CoreNames.h"
#include "card/MobileManager.h"
#include "card/SettingsPaths.h"
#include "card/TextTable.h"
#include "card/voice/VoiceNames.h"
#include "carddash/app/ShowRequests.h"
#include "carddash/app/UserFileNotices.h"
#include "carddash/ui/CardDashDlg.h"
#include "carddash/ui/DlgProgress.h"
#include "carddash/ui/MainNames.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/QtMessageBox.h"
#include "carddash/ui/Splash.h"
#include "carddash_ui_main_testing/DashboardOnCard.h"
#include "carddash_ui_testing/UiTest.h"
#include "platform/Clock.h"
#include "platform/FileUtil.h"
#include "platform/MessageBox.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

using namespace carddash;
using namespace carddash::ui;
using carddash_ui_testing::Language;

namespace {

// The process clock of a start-up against the card: its time moves when a
// sleep passes (at once) or the test moves it, while waits for objects (the
// card's answers) take their real time.
class StartupClock : public platform::IClock {
public:
    uint64_t NowMs() override { return m_now.load(); }
    void SleepMs(uint32_t milliseconds) override { m_now += milliseconds; }
    uint32_t WaitAnyMs(platform::Waitable *const *objects, size_t count, uint32_t milliseconds) override
    {
        return platform::WaitForObjects(objects, count, milliseconds);
    }
    void Advance(uint64_t milliseconds) { m_now += milliseconds; }

private:
    std::atomic<uint64_t> m_now{1000};
};

// Message boxes as the user meets them: what else was on the screen when
// each came up; each is answered two seconds later, and while it is up the
// start-up's timers that became due run, as they would in the box's own
// event loop.
class LateAnswers : public platform::IMessageBoxHost {
public:
    struct Shown {
        std::string text;
        bool splash, progress, mainWindowShown;
    };
    LateAnswers(StartupClock &clock, platform::IMessageBoxHost &previous) : m_clock(clock), m_previous(previous)
    {
        platform::SetMessageBoxHost(this);
    }
    ~LateAnswers() override { platform::SetMessageBoxHost(&m_previous); }
    int ShowMessageBox(const std::string &text, const std::string &, unsigned type) override
    {
        QWidget *main = ApplicationMainWindow();
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_shown.push_back({text, CSplashWnd::Current() != nullptr, CDlgProgress::Current() != nullptr,
                               main && main->isVisible()});
        }
        m_clock.Advance(2000);
        if (CSplashWnd *splash = CSplashWnd::Current()) splash->RunDueTimers();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return platform::DefaultButton(type);
    }
    std::vector<Shown> Boxes()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_shown;
    }

private:
    StartupClock &m_clock;
    platform::IMessageBoxHost &m_previous;
    std::mutex m_lock;
    std::vector<Shown> m_shown;
};

class StartupWindows : public carddash_ui_main_testing::DashboardOnCard {
protected:
    // A file whose first line does not match the rest: read in part, kept aside.
    static void Damage(const std::string &path, const std::string &content)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(platform::WriteFileAtomically(path, content));
    }
};

TEST_P(StartupWindows, FileNoticesAnsweredLateComeAfterTheSplashOverTheRunningWindow)
{
    platform::TakeUserFileNotices();
    Damage(ConnectRecordFilePath(),
           "1\r\nTime:2008-05-06 09:05:03\r\nDuration:3600\r\nSend:1536\r\nReceive:2048\r\n\r\n"
           "Time:2008-04-06 09:05:03\r\nDuration:60\r\nSend:1\r\nReceive:2\r\n\r\n");
    Damage(UserDataFolder() + "/" + voice::kCallRecordFileName,
           "in :\"1\",\"2008-05-14 09:03:07\",5\r\r\nthis line is not a call\r\r\n");
    StartCard();
    StartupClock clock;
    platform::ScopedClock useClock(clock);
    LateAnswers answers(clock, boxes);
    CUserFileNoticePresenter notices;
    Open([&](CCardDashDlg &dashboard) { dashboard.HoldNoticesUntilStarted(notices); });
    ASSERT_EQ(window->Startup().outcome, StartupOutcome::Running);
    // The splash's time passes after the start-up; its timer ends it.
    clock.Advance(1000);
    if (CSplashWnd *splash = CSplashWnd::Current()) splash->RunDueTimers();
    // (What the modal run's event loop does with the window it deleted.)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return answers.Boxes().size() >= 2; }))
        << answers.Boxes().size() << " notices shown";
    QCoreApplication::processEvents();
    const std::vector<LateAnswers::Shown> shown = answers.Boxes();
    ASSERT_EQ(shown.size(), 2u);
    for (const LateAnswers::Shown &box : shown) {
        EXPECT_NE(box.text.find(InChinese() ? "\xce\xde\xb7\xa8" : "could not be read"), std::string::npos) << box.text;
        EXPECT_FALSE(box.splash) << "a notice under or inside the splash: " << box.text;
        EXPECT_FALSE(box.progress) << "a notice during the start-up's progress: " << box.text;
        EXPECT_TRUE(box.mainWindowShown) << "a notice over no window: " << box.text;
    }
    // The program lives on.
    EXPECT_FALSE(window->Ended());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

TEST_P(StartupWindows, TheProgressWindowIsNeverUnderTheSplash)
{
    // The splash stays while the window thread is blocked in the long
    // steps: the progress window is beside it, whole, on the screen.
    QWidget mainWindow;
    CSplashWnd::EnableSplash(true);
    CSplashWnd::ShowSplash(&mainWindow);
    CSplashWnd *splash = CSplashWnd::Current();
    ASSERT_NE(splash, nullptr);
    ui::StepProgress(0, GetText(kTextLookingForCard));
    CDlgProgress *progress = CDlgProgress::Current();
    ASSERT_NE(progress, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_FALSE(progress->frameGeometry().intersects(splash->frameGeometry()))
        << "progress at " << progress->frameGeometry().y() << ", splash from " << splash->frameGeometry().y();
    EXPECT_TRUE(screen.contains(progress->frameGeometry()));
    EXPECT_LE(std::abs(progress->frameGeometry().center().x() - splash->frameGeometry().center().x()), 1);
    ui::CloseProgress();
    CSplashWnd::HideSplash();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Without a splash it is centred, as before.
    ui::StepProgress(0, GetText(kTextLookingForCard));
    EXPECT_LE((CDlgProgress::Current()->frameGeometry().center() - screen.center()).manhattanLength(), 2);
    ui::CloseProgress();
}

TEST_P(StartupWindows, ACardLeftOffByTheLastProgramIsToldAsSuchWithWhatToDo)
{
    // The dashboard and QuickDial switch the card off as they end: its ports
    // open, it answers nothing. With Relayer on interface 1 and with the
    // service on the modem port alike.
    for (cardsim::CardKind kind : {cardsim::CardKind::Usb, cardsim::CardKind::UsbInterface2}) {
        SCOPED_TRACE(cardsim::CardKindName(kind));
        StartCard([&](cardsim::Options &options) { options.kind = kind; });
        card->Control("power off");
        {
            platform::ManualClock clock;
            platform::ScopedClock useClock(clock);
            Open();
            EXPECT_EQ(window->Startup().outcome, StartupOutcome::Failed);
            ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return window->Ended(); }));
        }
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{GetText(kTextCardNotAnswering)});
        CloseWindow();
        card.reset();
        boxes.Clear();
    }
    const std::string text = GetText(kTextCardNotAnswering);
    EXPECT_NE(text.find(InChinese() ? "\xd6\xd8\xd0\xc2\xb2\xe5\xc8\xeb" : "plug it in again"), std::string::npos)
        << "says what to do: " << text;
    std::unique_ptr<QMessageBox> box =
        BuildMessageBox(text, GetText(kTextAppTitle), platform::MB_OK | platform::MB_ICONWARNING);
    box->show();
    carddash_ui_testing::SaveShot(*box, Shot("startup-card-off"));
}

TEST_P(StartupWindows, ASecondStartBringsTheRunningWindowForward)
{
    StartCard();
    const std::string folder = env.root + "/run";
    std::filesystem::create_directories(folder);
    // A second start during the start-up: the start-up goes on, undisturbed.
    Open([&](CCardDashDlg &dashboard) {
        dashboard.ListenForSecondStarts(folder);
        EXPECT_TRUE(AskRunningProgramToShow(folder));
    });
    ASSERT_EQ(window->Startup().outcome, StartupOutcome::Running);
    ASSERT_NE(window->LeftConnect(), nullptr);
    EXPECT_TRUE(window->isVisible());

    // Hidden (to the tray) and minimised: shown again.
    window->hide();
    ASSERT_TRUE(AskRunningProgramToShow(folder));
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return window->isVisible(); }));
    window->showMinimized();
    ASSERT_TRUE(AskRunningProgramToShow(folder));
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return !window->isMinimized(); }));
    EXPECT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Languages, StartupWindows, ::testing::Values(Language::Chinese, Language::English),
                         [](const auto &info) { return info.param == Language::Chinese ? "Chinese" : "English"; });

} // namespace
