// The main window's controller without a window: buttons by lock state,
// panels, status pictures and the clock, the connection display through a
// dial-up run, the tray icon, the operator's pages, the close request,
// card removal, the voice and connect buttons and the menus.
#include "MainFakes.h"

#include "card/CoreNames.h"
#include "card/DialThread.h"
#include "card/TextTable.h"
#include "carddash/ui/MainRules.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Ras.h"
#include "platform/Registry.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

using namespace carddash;
using namespace carddash::ui;
using namespace maintest;

namespace {

// Tests CMainController against a RecordingView and a ScriptedSession. SetUp makes times UTC and
// loads the English text table. The network clock is reset in both SetUp and TearDown because it
// is one shared instance.
class Controller : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.Set("TZ", "UTC");
        env.Set("LANG", "en_US.UTF-8");
        tzset();
        ASSERT_TRUE(TextTable().LoadFile(CARDDASH_UI_LOCALIZE_DIR "/en/resource.txt"));
        CNetworkClock::Instance().Reset();
    }
    void TearDown() override
    {
        TextTable().LoadFromText("");
        CNetworkClock::Instance().Reset();
        tzset();
    }
    // Builds a new controller over the fixture's view and session. Build runs before any event or
    // command, because it starts the timers and shows the first panel.
    CMainController &Make(int lockType = 0)
    {
        controller = std::make_unique<CMainController>(view, session, lockType);
        controller->Build();
        return *controller;
    }
    // Events are handed to OnEvent directly, so their effects can be checked on the next line.
    void Post(const DashEvent &event) { controller->OnEvent(event); }

    platform_testing::TempEnvironment env;
    platform::ManualClock clock;
    // Declared after the clock it installs, so the clock exists while the ScopedClock is in force;
    // the controller's timers then read the manual clock.
    platform::ScopedClock useClock{clock};
    RecordingView view;
    ScriptedSession session;
    // Declared last so it is destroyed first, before the view and the session it refers to.
    std::unique_ptr<CMainController> controller;
};

TEST_F(Controller, ButtonsFollowTheLockTypeAndTheNoRuimMode)
{
    const std::vector<int> lockable = {kIdcConnect,      kIdcPhonebook,   kIdcReadMessage,
                                       kIdcWriteMessage, kIdcCallRecords, kIdcRecords,
                                       kIdcPortalConnect, kIdcPortal};
    for (int lockType : {0, 1, 2}) {
        SCOPED_TRACE(lockType);
        // The result is pairs of button id and enabled flag. The map lets at() look a button up,
        // and at() fails the test with an exception if the id is missing.
        auto states = ButtonEnabling(lockType, false);
        std::map<int, bool> byId(states.begin(), states.end());
        EXPECT_TRUE(byId.at(kIdcSettings));
        EXPECT_TRUE(byId.at(kIdcHelp));
        // Locked, the dial pad stays for the emergency numbers.
        EXPECT_TRUE(byId.at(kIdcVoice));
        for (int id : lockable)
            EXPECT_EQ(byId.at(id), lockType != 1) << id;
    }
    // With no R-UIM the whole map is compared, so the result has exactly these eight buttons, and
    // only Voice stays on.
    auto states = ButtonEnabling(0, true);
    std::map<int, bool> noRuim(states.begin(), states.end());
    EXPECT_EQ(noRuim, (std::map<int, bool>{{kIdcConnect, false},
                                           {kIdcVoice, true},
                                           {kIdcPhonebook, false},
                                           {kIdcReadMessage, false},
                                           {kIdcWriteMessage, false},
                                           {kIdcCallRecords, false},
                                           {kIdcRecords, false},
                                           {kIdcSettings, false}}));

    // The window built with lock type 2: every button, but the pairs the
    // window lacks cannot be opened.
    Make(2);
    EXPECT_EQ(view.lockShown, 2);
    EXPECT_TRUE(view.enabled.at(kIdcConnect));
    EXPECT_TRUE(view.enabled.at(kIdcRecords));
    EXPECT_FALSE(view.enabled.at(kIdcVoice)) << "no dial pad in this window";
    // Changing the lock type updates the lock display and applies the button states again.
    controller->SetLockType(1);
    EXPECT_EQ(view.lockShown, 1);
    EXPECT_FALSE(view.enabled.at(kIdcConnect));
    EXPECT_FALSE(view.enabled.at(kIdcRecords));
}

TEST_F(Controller, LockingEverythingLeavesTheSameViewWhateverWasShown)
{
    // Locked from any view, the window shows the connect view, whose panels
    // the lock hides; the dial pad opens again from the voice button for the
    // emergency numbers.
    for (int from : {kPanelConnect, kPanelRecords, kPanelDialPad, kPanelCallRecords, kPanelWriteMessage,
                     kPanelReadMessage}) {
        SCOPED_TRACE(from);
        // A fresh controller for each starting panel. The view's records build up across cases,
        // which is why only the last panel shown is checked.
        Make();
        for (int n = kPanelConnect; n <= kPanelReadMessage; ++n)
            view.panels.insert(n);
        // Marks the messages as loaded, so the read panel counts as ready when it is the starting
        // view.
        session.messagesLoaded = true;
        controller->ShowPanel(from);
        controller->SetLockType(1);
        EXPECT_EQ(view.lockShown, 1);
        EXPECT_EQ(controller->CurrentPanel(), kPanelConnect);
        EXPECT_EQ(view.panelShows.back(), kPanelConnect);
        controller->OnCommand(kIdcVoice);
        EXPECT_EQ(view.panelShows.back(), kPanelDialPad);
        // Unlocked, the window stays where the user is.
        controller->SetLockType(0);
        EXPECT_EQ(controller->CurrentPanel(), kPanelDialPad);
    }
}

TEST_F(Controller, BuildStartsTheTimersAndShowsTheConnectPanel)
{
    Make();
    // Timer ids map to intervals in milliseconds. Build also polls once right away.
    EXPECT_EQ(view.timers, (std::map<unsigned, uint32_t>{{kTimerClock, 15000}, {kTimerPoll, 5000}}));
    EXPECT_EQ(view.panelShows, std::vector<int>{kPanelConnect});
    EXPECT_EQ(view.phases, std::vector<int>{kPhaseDisconnected});
    EXPECT_EQ(view.connectionText, "\r\n\r\n\r\n" + GetText(211));
    EXPECT_FALSE(view.IsShown(kIdcPortal));
    EXPECT_EQ(session.polls, 1);

    // Pressing the active panel's button again does nothing.
    controller->OnCommand(kIdcConnect);
    controller->OnCommand(kIdcRecords);
    controller->OnCommand(kIdcRecords);
    EXPECT_EQ(view.panelShows, (std::vector<int>{kPanelConnect, kPanelRecords}));
    // The read panel is entered again while the messages are not loaded.
    view.panels.insert(kPanelReadMessage);
    controller->ShowPanel(kPanelReadMessage);
    controller->ShowPanel(kPanelReadMessage);
    session.messagesLoaded = true;
    controller->ShowPanel(kPanelReadMessage);
    // Trace with 1 for connect, 2 for records and 6 for read: the first ShowPanel shows the read
    // panel, and the second shows it again because the messages are still not loaded. After
    // loading, the third call does nothing because the read panel is already current.
    EXPECT_EQ(view.panelShows, (std::vector<int>{1, 2, 6, 6}));
}

TEST_F(Controller, SignalAndNetworkTypePictures)
{
    Make();
    // Level 0 has its own picture. Levels 1 to 5 use kIdcSignalLevel1 + level - 1; no service, or
    // a level above 5, shows the no-service picture. ShownAmong checks the seven ids that start at
    // level 0, and exactly one of them must be shown.
    struct Case {
        int level;
        bool noService;
        int shown;
    } cases[] = {{0, false, kIdcSignalLevel0}, {3, false, kIdcSignalLevel1 + 2},
                 {5, false, kIdcSignalLevel1 + 4}, {5, true, kIdcNoService},
                 {0, true, kIdcNoService},         {6, false, kIdcNoService}};
    for (const Case &c : cases) {
        Post(events::Signal{c.level, c.noService});
        EXPECT_EQ(view.ShownAmong(kIdcSignalLevel0, 7), std::vector<int>{c.shown}) << c.level << "/" << c.noService;
    }
    // Each level above 0 asks the card thread for the card's time until
    // the clock is set; the window does not wait for the answer.
    EXPECT_EQ(session.timeQueries, 3);
    // Once the network clock has a value, no further time query is made.
    CNetworkClock::Instance().Set(1210064703);
    Post(events::Signal{4, false});
    EXPECT_EQ(session.timeQueries, 3) << "the clock is set: not asked again";

    // Types 0 to 2 each show their own picture among the three; type 3 shows none of them.
    for (int type : {0, 1, 2}) {
        Post(events::NetworkType{type});
        EXPECT_EQ(view.ShownAmong(kIdcNetworkType0, 3), std::vector<int>{kIdcNetworkType0 + static_cast<int>(type)});
    }
    Post(events::NetworkType{3});
    EXPECT_TRUE(view.ShownAmong(kIdcNetworkType0, 3).empty());
}

TEST_F(Controller, ClockMovesOnlyOnItsFirstUpdateAndFollowsTheNetworkTime)
{
    Make();
    // Each recorded clock update is the text plus a flag. The flag is true only for the first
    // update.
    Post(events::Clock{1210064703});
    Post(events::Clock{1210064763});
    ASSERT_EQ(view.clocks.size(), 2u);
    EXPECT_TRUE(view.clocks[0].second);
    EXPECT_FALSE(view.clocks[1].second);
    EXPECT_EQ(view.clocks[1].first, ClockText(1210064763));

    CNetworkClock::Instance().Set(1000);
    // The second Set is ignored, so the base stays at 1000.
    CNetworkClock::Instance().Set(5000); // only the first capture counts
    // 15500 ms of manual time adds 15 whole seconds, so the clock event posted from the timer
    // carries 1000 + 15 = 1015. The posted list is cleared first, so only that event is checked.
    clock.Advance(15500);
    view.posted.clear();
    controller->OnTimer(kTimerClock);
    ASSERT_EQ(view.posted.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<events::Clock>(view.posted[0]));
    EXPECT_EQ(std::get<events::Clock>(view.posted[0]).time, 1015);
}

TEST_F(Controller, ADialUpRunThroughTheDisplayAndTheTray)
{
    Make();
    controller->Connect();
    EXPECT_EQ(session.dials, 1);
    EXPECT_EQ(view.phases.back(), kPhaseConnecting);

    // The first dial-up event stops polling DevService: the port is the connection's.
    Post(events::DialState{platform::kRasOpenPort});
    EXPECT_EQ(view.timers.count(kTimerPoll), 0u);
    EXPECT_EQ(view.connectionText, GetText(123));
    EXPECT_FALSE(view.IsShown(kIdcPortalConnect));
    session.dialState = kDialConnected;
    // The network type seen before the connection chooses which set of connected tray texts is
    // used.
    Post(events::NetworkType{1}); // the last poll's type: 1X texts
    Post(events::DialState{platform::kRasConnected});
    EXPECT_TRUE(view.ShownAmong(kIdcSignalLevel0, 7).empty()) << "the signal cannot be read while connected";
    EXPECT_TRUE(view.IsShown(kIdcConnectedPicture));
    EXPECT_TRUE(view.trayAdded);
    EXPECT_EQ(view.trayTip, GetText(600));
    EXPECT_EQ(view.balloon, GetText(602) + "|" + GetText(604));
    // While connected, the traffic timer ticks every 1000 ms.
    EXPECT_EQ(view.timers.at(kTimerTraffic), 1000u);
    EXPECT_EQ(view.phases.back(), kPhaseConnected);
    EXPECT_TRUE(view.IsShown(kIdcPortal));
    EXPECT_FALSE(view.IsShown(kIdcPortalConnect));
    EXPECT_EQ(view.pages, std::vector<std::string>{kDefaultHomePage});

    // Each second: the connection text and the tray icon of the traffic.
    session.traffic.startTime = 1210064703;
    session.traffic.elapsed = 65;
    session.traffic.sent = 1536;
    session.traffic.receiveRate = 2048;
    controller->OnTimer(kTimerTraffic);
    EXPECT_EQ(view.connectionText, BuildConnectionText(session.traffic));
    EXPECT_EQ(view.trayIcon, 415) << "XP, receiving only";
    EXPECT_EQ(view.trayTip, GetText(600));

    // Hanging up: the thread posts 1044 once the device is open again.
    view.answers = {platform::IDYES};
    controller->Disconnect();
    EXPECT_EQ(view.boxes.back(), GetText(kTextAskDisconnect));
    EXPECT_EQ(session.disconnects, 1);
    EXPECT_EQ(view.phases.back(), kPhaseDisconnecting);
    session.dialState = kDialIdle;
    // When the dial ends, the poll timer is restarted and one poll runs right away, hence polls +
    // 1.
    const int polls = session.polls;
    Post(events::DialEnded{});
    EXPECT_EQ(view.timers.count(kTimerTraffic), 0u);
    EXPECT_EQ(view.timers.at(kTimerPoll), 5000u);
    EXPECT_EQ(session.polls, polls + 1);
    EXPECT_EQ(view.connectionText, GetText(kTextConnectionDropped));
    EXPECT_FALSE(view.trayAdded);
    EXPECT_FALSE(view.IsShown(kIdcConnectedPicture));
    EXPECT_TRUE(view.IsShown(kIdcPortalConnect));
    EXPECT_FALSE(view.IsShown(kIdcPortal));
    EXPECT_EQ(view.phases.back(), kPhaseDisconnected);
    EXPECT_EQ(view.reloads, 1);
}

// Starting from a connected display, the hang-up display stops the traffic timer and removes the
// tray icon. The poll timer is then put back by hand so the reconnecting display can be seen
// removing it.
TEST_F(Controller, TheDialThreadsDisplays)
{
    Make();
    session.dialState = kDialConnected;
    Post(events::DialState{platform::kRasConnected});
    controller->ShowHangUpDisplay();
    EXPECT_EQ(view.timers.count(kTimerTraffic), 0u);
    EXPECT_FALSE(view.trayAdded);
    EXPECT_EQ(view.connectionText, GetText(kTextDisconnecting));
    EXPECT_FALSE(view.IsShown(kIdcPortal));
    EXPECT_FALSE(view.IsShown(kIdcPortalConnect));
    view.timers[kTimerPoll] = 5000;
    controller->ShowReconnectingDisplay();
    EXPECT_EQ(view.timers.count(kTimerPoll), 0u);
    EXPECT_EQ(view.connectionText, GetText(kTextReconnecting));
    EXPECT_FALSE(view.IsShown(kIdcConnectedPicture));
    controller->ShowDialError("Error 678");
    EXPECT_EQ(view.connectionText, "Error 678");
}

TEST_F(Controller, ADialThatFailedKeepsItsErrorOnceTheRunEnds)
{
    Make();
    Post(events::DialState{platform::kRasConnectDevice});
    controller->ShowDialError("The phone line is busy.");
    // A state of the failed dial that reaches the window after its error.
    Post(events::DialState{platform::kRasConnectDevice});
    EXPECT_EQ(view.connectionText, "The phone line is busy.");
    session.dialState = kDialIdle;
    Post(events::DialEnded{true});
    EXPECT_EQ(view.connectionText, "The phone line is busy.");
    EXPECT_EQ(view.phases.back(), kPhaseDisconnected) << "Connect is offered again";
    EXPECT_EQ(view.timers.at(kTimerPoll), 5000u);
    EXPECT_TRUE(view.IsShown(kIdcPortalConnect));
    // The user dials again: the new dial's states are shown.
    controller->Connect();
    Post(events::DialState{platform::kRasConnectDevice});
    EXPECT_EQ(view.connectionText, GetText(StateTextNumber(platform::kRasConnectDevice)));
}

TEST_F(Controller, DisconnectAnsweredNoKeepsTheConnection)
{
    Make();
    session.dialState = kDialConnected;
    view.answers = {platform::IDNO};
    // Answering No leaves the connection alone. The phase stays Disconnected, the one Build set,
    // because no disconnecting phase is shown.
    controller->Disconnect();
    EXPECT_EQ(session.disconnects, 0);
    EXPECT_EQ(view.phases.back(), kPhaseDisconnected);
}

TEST_F(Controller, WithRelayerPollingGoesOnAndTheSignalStays)
{
    // With the relayer, the port is not the connection's alone. Polling continues after the port
    // opens, and the level 4 picture (kIdcSignalLevel1 + 3) stays while connected.
    session.relayer = true;
    Make();
    Post(events::Signal{4, false});
    Post(events::NetworkType{0});
    Post(events::DialState{platform::kRasOpenPort});
    EXPECT_EQ(view.timers.at(kTimerPoll), 5000u);
    session.dialState = kDialConnected;
    Post(events::DialState{platform::kRasConnected});
    EXPECT_EQ(view.ShownAmong(kIdcSignalLevel0, 7), std::vector<int>{kIdcSignalLevel1 + 3});
    EXPECT_EQ(view.trayTip, GetText(611)) << "the last poll's system mode was 0: high speed";
}

TEST_F(Controller, TrayIconsAndTextsBySystemLanguageAndTraffic)
{
    // Each row gives an os value and its four icons, indexed by traffic kind. The rows for 4 and 1
    // are the same.
    struct Case {
        int os;
        int icons[4];
    } cases[] = {
        {3, {407, 409, 411, 410}}, {6, {412, 412, 412, 413}}, {4, {414, 415, 408, 416}}, {1, {414, 415, 408, 416}}};
    for (const Case &c : cases)
        for (int kind = 0; kind < 4; ++kind)
            EXPECT_EQ(ConnectedTrayIcon(c.os, kind), c.icons[kind]) << c.os;
    // The first argument is receiving and the second is sending, as the four results show.
    EXPECT_EQ(TrafficKind(1, 1), kTrafficBoth);
    EXPECT_EQ(TrafficKind(1, 0), kTrafficReceiving);
    EXPECT_EQ(TrafficKind(0, 1), kTrafficSending);
    EXPECT_EQ(TrafficKind(0, 0), kTrafficIdle);
    // The flag moves each of the three text numbers up by 11: 599→610, 600→611, and so on.
    EXPECT_EQ(ConnectedTrayTextNumbers(2052, false), (ConnectedTrayTexts{599, 601, 603}));
    EXPECT_EQ(ConnectedTrayTextNumbers(2052, true), (ConnectedTrayTexts{610, 612, 614}));
    EXPECT_EQ(ConnectedTrayTextNumbers(1033, false), (ConnectedTrayTexts{600, 602, 604}));
    EXPECT_EQ(ConnectedTrayTextNumbers(1033, true), (ConnectedTrayTexts{611, 613, 615}));
}

TEST_F(Controller, PagesOpenedOnConnectionFollowWhatWasAsked)
{
    platform::RegistryKey key;
    ASSERT_TRUE(key.Create(platform::RegHive::LocalMachine, kConfigKey));
    // A home page set in the configuration key; the plain connection near the end of the test
    // opens this page instead of the default.
    ASSERT_TRUE(key.SetString("HomePage", "https://home.example/"));
    Make();
    // Portal-and-connect: the portal instead of the home page.
    controller->OnCommand(kIdcPortalConnect);
    // Portal-and-connect dials and marks the portal as pending. The Connected event opens the
    // portal in place of the home page and clears the mark.
    EXPECT_TRUE(controller->PortalPending());
    EXPECT_EQ(session.dials, 1);
    session.dialState = kDialConnected;
    Post(events::Connected{});
    EXPECT_EQ(view.pages, std::vector<std::string>{kDefaultPortalPage});
    EXPECT_FALSE(controller->PortalPending());

    // The dialer upgrade while idle: the download page alone once connected.
    session.dialState = kDialIdle;
    view.pages.clear();
    // While idle, the upgrade command dials and marks the download page to be opened after the
    // connection, which is why the dial count is now 2.
    controller->OnCommand(kCmdDialerUpgrade);
    EXPECT_TRUE(controller->AfterConnectPending());
    EXPECT_EQ(session.dials, 2);
    session.dialState = kDialConnected;
    Post(events::Connected{});
    EXPECT_EQ(view.pages, std::vector<std::string>{kDefaultDownloadPage});
    // ... and at once while connected; a plain connection opens the home page.
    view.pages.clear();
    // While connected, the download page opens at once. The Connected event after it has nothing
    // pending, so it opens the configured home page. The vector's order shows that sequence.
    controller->OnCommand(kCmdDialerUpgrade);
    Post(events::Connected{});
    EXPECT_EQ(view.pages, (std::vector<std::string>{kDefaultDownloadPage, "https://home.example/"}));
    // The portal button while connected.
    view.pages.clear();
    controller->OnCommand(kIdcPortal);
    EXPECT_EQ(view.pages, std::vector<std::string>{kDefaultPortalPage});
}

TEST_F(Controller, CloseRequestAsksAboutTheConnectionAndTheCallThenEndsOffTheWindowThread)
{
    // Each case gives the session's state, the answers to the boxes, whether the card work starts,
    // the pair of work flags and the texts that are asked. Trace for "connected, OK": the question
    // about leaving while online is asked and OK starts the work as hang up without ending a call.
    // "quiet" asks nothing and does both.
    struct Case {
        const char *what;
        int dialState;
        bool service, callActive, quiet;
        std::vector<int> answers;
        bool started;          // the end's card work was started
        std::pair<bool, bool> work; // hang up, end the call
        std::vector<int> texts;
    } cases[] = {
        {"idle", kDialIdle, true, false, false, {}, true, {false, false}, {}},
        {"connected, Cancel", kDialConnected, false, false, false, {platform::IDCANCEL}, false, {}, {kTextAskExitOnline}},
        {"connected, OK", kDialConnected, false, false, false, {platform::IDOK}, true, {true, false}, {kTextAskExitOnline}},
        {"call, OK", kDialIdle, true, true, false, {platform::IDOK}, true, {false, true}, {kTextAskEndCall}},
        {"call, Cancel", kDialIdle, true, true, false, {platform::IDCANCEL}, false, {}, {kTextAskEndCall}},
        {"quiet", kDialConnected, true, true, true, {}, true, {true, true}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The view and session are reset before Make, so each case's controller starts from clean
        // records.
        view = RecordingView();
        session = ScriptedSession();
        Make();
        session.dialState = c.dialState;
        session.service = c.service;
        session.callActive = c.callActive;
        controller->SetQuietClose(c.quiet);
        view.answers = c.answers;
        EXPECT_FALSE(controller->OnCloseRequest()) << "never at once while the card holds something";
        std::vector<std::string> texts;
        for (int t : c.texts) texts.push_back(GetText(t));
        EXPECT_EQ(view.boxes, texts);
        if (!c.started) {
            EXPECT_TRUE(session.closeWork.empty());
            EXPECT_FALSE(controller->Closing());
            continue;
        }
        ASSERT_EQ(session.closeWork.size(), 1u);
        EXPECT_EQ(session.closeWork[0], c.work);
        EXPECT_TRUE(view.hiddenForClose);
        // While the work runs, a second request starts no second piece of work and does not close.
        EXPECT_FALSE(controller->OnCloseRequest()) << "a second request while the work runs";
        EXPECT_EQ(session.closeWork.size(), 1u);
        EXPECT_EQ(view.closes, 0);
        // Only the work's end event asks the view to close; the request that follows is then
        // granted.
        Post(events::CloseWorkDone{});
        EXPECT_EQ(view.closes, 1) << "the work's end requests the close";
        EXPECT_TRUE(controller->OnCloseRequest());
    }

    // The card gone: closes at once.
    view = RecordingView();
    session = ScriptedSession();
    Make();
    // With the card no longer detected, closing goes ahead even while connected, with no question
    // and no card work.
    session.detected = false;
    session.dialState = kDialConnected;
    EXPECT_TRUE(controller->OnCloseRequest());
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_TRUE(session.closeWork.empty());
}

TEST_F(Controller, CardRemovalIsHandledOnceAndOnlyWhenTheCardIsGone)
{
    Make();
    // The first removal comes while the card is still detected, so it is ignored. Of the two after
    // that, only one is handled.
    Post(events::DeviceRemoved{});
    EXPECT_EQ(session.removals, 0) << "another device went";
    EXPECT_FALSE(controller->DeviceRemoved());
    session.detected = false;
    Post(events::DeviceRemoved{});
    Post(events::DeviceRemoved{});
    EXPECT_EQ(session.removals, 1) << "the record and the call manager, on the card thread";
    EXPECT_TRUE(controller->DeviceRemoved());
    EXPECT_EQ(view.mainBalloon, std::string(kRemovalBalloonTitle) + "|" + GetText(kTextCardRemoved));
    // The balloon gets 5000 ms; when the timer fires, the window closes and the timer is killed.
    EXPECT_EQ(view.timers.at(kTimerRemovalEnd), 5000u);
    EXPECT_EQ(view.closes, 0) << "the balloon shows first";
    controller->OnTimer(kTimerRemovalEnd);
    EXPECT_EQ(view.closes, 1);
    EXPECT_EQ(view.timers.count(kTimerRemovalEnd), 0u);
}

TEST_F(Controller, ForbiddenActionsShowTheirTexts)
{
    // All six panels exist, so every refusal below comes from the rules, not from a missing panel.
    view.panels = {1, 2, 3, 4, 5, 6};
    Make();
    // Data-only mode refuses the dial pad.
    session.networkMode = 0;
    controller->OnCommand(kIdcVoice);
    EXPECT_EQ(view.boxes.back(), GetText(kTextDataOnlyMode));
    // Online through the modem port: no dial pad, no message writing, and
    // the read panel only once the messages were read.
    session.networkMode = 2;
    session.dialState = kDialConnected;
    controller->OnCommand(kIdcVoice);
    EXPECT_EQ(view.boxes.back(), GetText(kTextOnlineLocked));
    controller->OnCommand(kIdcWriteMessage);
    EXPECT_EQ(view.boxes.back(), GetText(kTextOnlineLocked));
    controller->OnCommand(kIdcReadMessage);
    EXPECT_EQ(view.boxes.back(), GetText(kTextReadMessagesFirst));
    // Every request was refused, so the only show recorded is the one Build made.
    EXPECT_EQ(view.panelShows, std::vector<int>{1});
    // With Relayer the dial pad opens while online.
    session.relayer = true;
    controller->OnCommand(kIdcVoice);
    EXPECT_EQ(view.panelShows.back(), kPanelDialPad);

    // Connecting during a call: text 273 and no dial.
    session.relayer = false;
    session.dialState = kDialIdle;
    session.callActive = true;
    controller->Connect();
    controller->OnCommand(kIdcPortalConnect);
    EXPECT_EQ(view.boxes.back(), GetText(kTextCallActive));
    EXPECT_EQ(session.dials, 0);
}

TEST_F(Controller, DialRequestsOpenTheDialPadUnlessADataConnectionHoldsTheCard)
{
    view.panels = {1, 2, 3, 4, 5, 6};
    Make();
    // A dial is allowed while idle, or with the relayer even while connected. Any other dial
    // state, including 1 (dialing), keeps the connect panel and shows the online-locked text. Each
    // case starts on the connect panel with no boxes.
    struct Case {
        bool relayer;
        int dialState;
        bool dials;
    } const cases[] = {
        {false, kDialIdle, true},
        {false, kDialConnected, false},
        {false, 1, false}, // dialing
        {true, kDialConnected, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "relayer " << c.relayer << " dial state " << c.dialState);
        controller->ShowPanel(kPanelConnect);
        view.boxes.clear();
        session.relayer = c.relayer;
        session.dialState = c.dialState;
        EXPECT_EQ(controller->BeginDial(), c.dials);
        EXPECT_EQ(controller->CurrentPanel(), c.dials ? kPanelDialPad : kPanelConnect);
        EXPECT_EQ(view.boxes, c.dials ? std::vector<std::string>{}
                                      : std::vector<std::string>{GetText(kTextOnlineLocked)});
    }
}

TEST_F(Controller, NewMessagesAreAnnouncedAndOpenTheReadPanelUnlessLocked)
{
    view.panels = {1, 2, 6};
    Make();
    Post(events::NewMessages{events::NewMessages::Kind::Message, 0, 0});
    EXPECT_EQ(view.sounds, std::vector<std::string>{kSoundMessage});
    ASSERT_EQ(view.notices.size(), 1u);
    // rfind with position 0 checks that the notice starts with the notice title followed by "|".
    EXPECT_EQ(view.notices[0].rfind(GetText(kTextNoticeTitle) + "|", 0), 0u);
    EXPECT_TRUE(view.IsShown(kIdcNewMessage));
    EXPECT_EQ(view.panelShows.back(), kPanelReadMessage);

    // Even while locked, the voice mail indicator is shown, but the window stays on the connect
    // panel.
    controller->SetLockType(1);
    controller->ShowPanel(kPanelConnect);
    Post(events::NewMessages{events::NewMessages::Kind::VoiceMail, 0, 0});
    EXPECT_TRUE(view.IsShown(kIdcVoiceMail));
    EXPECT_EQ(view.panelShows.back(), kPanelConnect) << "locked: no switch";

    // An arrived message is passed to the session with its storage and index.
    Post(events::MessageArrived{CardStorage::VoiceMail, 7});
    EXPECT_EQ(session.arrived, (std::vector<std::pair<CardStorage, int>>{{CardStorage::VoiceMail, 7}}));
    session.networkName = "Orvane Net";
    Post(events::NetworkName{});
    EXPECT_EQ(view.operatorName, "Orvane Net");
    // Suspending shuts the session down once and ends the view.
    Post(events::Suspend{});
    EXPECT_EQ(session.shutdowns, 1);
    EXPECT_TRUE(view.ended);
}

TEST_F(Controller, MenusFollowTheLockAndTheConnection)
{
    Make();
    CPopupMenu menu = controller->SettingMenu();
    EXPECT_FALSE(menu.Find(kCmdSettings)->greyed);
    EXPECT_EQ(menu.Find(kCmdLockCode)->text, GetText(kTextLockCodeMenu));
    EXPECT_EQ(menu.Find(kCmdChangeLockCode)->text, GetText(kTextChangeLockCodeMenu));
    ASSERT_NE(menu.Find(kCmdForwarding), nullptr);
    EXPECT_EQ(menu.Find(kCmdForwarding)->text, GetText(kTextCallForwardingMenu));
    EXPECT_FALSE(menu.Find(kCmdForwarding)->greyed);
    // The waiting command is not in this menu at all, while forwarding is.
    EXPECT_EQ(menu.Find(kCmdWaiting), nullptr);
    EXPECT_FALSE(menu.Find(kCmdDialerUpgrade)->greyed);

    // During dialing, Settings and the dialer upgrade are greyed. When connected with lock type 2
    // they are not greyed, and the lock code entry reads as the unlock text.
    session.dialState = kDialDialing;
    menu = controller->SettingMenu();
    EXPECT_TRUE(menu.Find(kCmdSettings)->greyed);
    EXPECT_TRUE(menu.Find(kCmdDialerUpgrade)->greyed);
    session.dialState = kDialConnected;
    controller->SetLockType(2);
    menu = controller->SettingMenu();
    EXPECT_FALSE(menu.Find(kCmdDialerUpgrade)->greyed);
    EXPECT_FALSE(menu.Find(kCmdForwarding)->greyed);
    EXPECT_EQ(menu.Find(kCmdLockCode)->text, GetText(kTextUnlockCodeMenu));

    EXPECT_EQ(controller->HelpMenu().Find(kCmdHelp)->text, GetText(kTextHelpMenu));
}

TEST_F(Controller, TheTrayMenuFollowsTheWindowAndOffersDisconnectWhileConnected)
{
    Make();
    // Restore only for a window out of sight, minimise only for one in
    // sight; Disconnect while a connection is up.
    struct Case {
        bool windowShown;
        int dialState;
        std::vector<unsigned> commands;
    };
    // Zeros are separators. The connected layout adds Disconnect with its own separator; dialing
    // still uses the plain layout.
    const std::vector<unsigned> plain{kCmdRestore, kCmdMinimise, 0, kCmdClose, 0, kCmdAbout};
    const std::vector<unsigned> connected{kCmdRestore, kCmdMinimise, 0, kCmdDisconnect, 0, kCmdClose, 0, kCmdAbout};
    for (const Case &c : {Case{true, kDialIdle, plain}, Case{false, kDialIdle, plain},
                          Case{false, kDialDialing, plain}, Case{true, kDialConnected, connected},
                          Case{false, kDialConnected, connected}}) {
        session.dialState = c.dialState;
        const CPopupMenu tray = controller->TrayMenu(c.windowShown);
        std::vector<unsigned> commands;
        for (const MenuItem &item : tray.VisibleItems())
            commands.push_back(item.command);
        EXPECT_EQ(commands, c.commands) << c.windowShown << " " << c.dialState;
        // Restore is greyed while the window is shown and Minimise while it is hidden. The Restore
        // text gets an "(&R)" mnemonic added.
        EXPECT_EQ(tray.Find(kCmdRestore)->greyed, c.windowShown);
        EXPECT_EQ(tray.Find(kCmdMinimise)->greyed, !c.windowShown);
        EXPECT_EQ(tray.Find(kCmdRestore)->text, GetText(kTextRestore) + "(&R)");
        if (const MenuItem *disconnect = tray.Find(kCmdDisconnect)) {
            EXPECT_EQ(disconnect->text, GetText(kTextDisconnect));
            EXPECT_FALSE(disconnect->greyed);
        }
    }

    // Its Disconnect is the connect panel's: asked first, then hung up.
    session.dialState = kDialConnected;
    view.answers.push_back(platform::IDYES);
    // The tray's Disconnect command goes through the same question as the panel's button before
    // hanging up.
    controller->OnCommand(static_cast<int>(kCmdDisconnect));
    EXPECT_EQ(view.boxes.back(), GetText(kTextAskDisconnect));
    EXPECT_EQ(session.disconnects, 1);
}

} // namespace
