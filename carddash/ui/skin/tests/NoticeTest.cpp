// The sliding notice and the splash on the process clock: a TestClock is
// moved and the windows run the timers that became due.
#include "SkinFixture.h"

#include "card/TextTable.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/DlgMsg.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/SkinNames.h"
#include "carddash/ui/Splash.h"

#include "platform/Clock.h"

using namespace carddash::ui;
using namespace carddash_ui_testing;

namespace {

const QRect kWork(0, 0, 800, 570);

class NoticeTest : public SkinFixture {
protected:
    void TearDown() override
    {
        if (CDlgMsg *notice = CDlgMsg::Existing()) delete notice;
        carddash::TextTable().LoadFromText("");
        SkinFixture::TearDown();
    }
    // Moves the clock by the time and lets the notice run its due timers.
    void Run(CDlgMsg &notice, uint64_t ms)
    {
        clock.Advance(ms);
        notice.RunDueTimers();
    }
    // Ticks of 20 ms.
    void Ticks(CDlgMsg &notice, int count)
    {
        for (int i = 0; i < count; ++i)
            Run(notice, 20);
    }
    platform::TestClock clock{500000};
    platform::ScopedClock scoped{clock};
};

} // namespace

TEST_F(NoticeTest, SlidesUpHoldsFiveSecondsSlidesDownAndCloses)
{
    CDlgMsg &notice = CDlgMsg::Instance(&DialogFont());
    EXPECT_EQ(notice.Title(), QStringLiteral("Monitor Messager"));
    notice.SetWorkArea(kWork);
    int startHeight = CDlgMsg::Slide().Height();
    notice.Show();
    notice.SetTitle("Velmar");
    notice.show();
    EXPECT_TRUE(notice.HasTimer(kTimerNoticeRise));

    Ticks(notice, 1);
    EXPECT_EQ(notice.geometry(), QRect(800 - 181, 570 - (startHeight + 5), 181, 116));
    // 5 more a tick up to 120 (116 shown); the tick after stops the rise.
    Ticks(notice, (120 - startHeight) / 5 - 1);
    EXPECT_EQ(notice.geometry(), QRect(619, 570 - 116, 181, 116));
    EXPECT_EQ(CDlgMsg::Slide().Height(), 120);
    EXPECT_TRUE(notice.HasTimer(kTimerNoticeRise));
    Ticks(notice, 1);
    EXPECT_FALSE(notice.HasTimer(kTimerNoticeRise));
    EXPECT_EQ(notice.TimerPeriod(kTimerNoticeHold), 5000u);

    Run(notice, 4999);
    EXPECT_FALSE(notice.HasTimer(kTimerNoticeFall));
    Run(notice, 1);
    EXPECT_EQ(notice.TimerPeriod(kTimerNoticeFall), 20u);
    Ticks(notice, 1);
    EXPECT_EQ(notice.geometry(), QRect(619, 570 - 115, 181, 115));
    Ticks(notice, 25);
    // The close request is posted: the window goes, the next notice is new.
    ASSERT_TRUE(WaitUntil([] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return CDlgMsg::Existing() == nullptr;
    }));
    CDlgMsg &next = CDlgMsg::Instance();
    EXPECT_NE(&next, nullptr);
    EXPECT_FALSE(next.isVisible());
}

TEST_F(NoticeTest, ASecondNoticeRisesAgainFromTheHeightReachedAndEmptiesTheDetail)
{
    CDlgMsg &notice = CDlgMsg::Instance(&DialogFont());
    notice.SetWorkArea(kWork);
    notice.Show();
    notice.SetDetail("13912345678");
    notice.show();
    Ticks(notice, 30); // up and holding
    Run(notice, 5000); // falling from now
    Ticks(notice, 6);  // 120 - 30 = 90
    EXPECT_EQ(notice.height(), 90);
    notice.Show();
    EXPECT_TRUE(notice.Detail().isEmpty());
    EXPECT_FALSE(notice.HasTimer(kTimerNoticeFall));
    Ticks(notice, 1);
    EXPECT_EQ(notice.geometry(), QRect(619, 570 - 95, 181, 116));
}

TEST_F(NoticeTest, PicturesInBothLanguages)
{
    struct Case {
        Language language;
        const char *caller;
        const char *shot;
    } cases[] = {
        {Language::Chinese, "\xD5\xC5\xC8\xFD", "notice-zh"}, // 张三
        {Language::English, "Zhang San", "notice-en"},
    };
    for (const Case &c : cases) {
        LoadShippedTexts(c.language);
        CDlgMsg &notice = CDlgMsg::Instance(&DialogFont());
        notice.SetWorkArea(kWork);
        notice.Show();
        // An incoming call: title text 201, text 112 and the caller.
        notice.SetTitle(carddash::GetText(201));
        notice.SetMessage(carddash::GetText(112) + " " + c.caller);
        notice.SetDetail("13912345678");
        notice.show();
        Ticks(notice, 24);
        EXPECT_EQ(notice.height(), 116);
        SaveShot(notice, QString::fromUtf8(c.shot));
        delete &notice;
    }
}

TEST_F(NoticeTest, TheSplashShowsTheSkinsPictureFor750Milliseconds)
{
    InstallShippedSplash();
    ReloadSkin();
    QWidget mainWindow;
    CSplashWnd::ShowSplash(&mainWindow);
    EXPECT_EQ(CSplashWnd::Current(), nullptr); // not enabled
    CSplashWnd::EnableSplash(true);
    CSplashWnd::ShowSplash(&mainWindow);
    CSplashWnd *splash = CSplashWnd::Current();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->size(), QSize(400, 240));
    EXPECT_TRUE(splash->isVisible());
    CSplashWnd::ShowSplash(&mainWindow); // one at a time
    EXPECT_EQ(CSplashWnd::Current(), splash);
    SaveShot(*splash, QStringLiteral("splash"));

    clock.Advance(749);
    splash->RunDueTimers();
    EXPECT_EQ(CSplashWnd::Current(), splash);
    clock.Advance(1);
    splash->RunDueTimers();
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Without the picture there is no splash, and start-up goes on.
    RemoveSkin("Splash.bmp");
    ReloadSkin();
    CSplashWnd::ShowSplash(&mainWindow);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    CSplashWnd::EnableSplash(false);
}
