// The main window's call display without a window: a real call manager over
// a recording voice service sends its events through the listener's queue
// to the display, whose screen texts, timers, sounds, notices and
// three-way modes are recorded. Also the dial pad's keys with the
// three-way button's modes, and the volume and mute.
#include "carddash/ui/CallDisplay.h"
#include "card/TextTable.h"
#include "carddash/ui/DialPadControl.h"
#include "carddash/ui/DialPadNames.h"
#include "platform/Clock.h"
#include "platform_testing/TempEnvironment.h"
#include "voice_testing/FakeVoice.h"

#include <gtest/gtest.h>

#include <map>

using namespace carddash;
using namespace carddash::ui;
using voice_testing::FakeCallSession;
using voice_testing::FakeVoiceService;

namespace {

// Stands in for the main window's call display view: instead of drawing, it records the last
// screen text and its type, the live timers by id with their periods, the sounds and notices in
// order, and the three-way and mute states, all as public fields the tests read directly.
class RecordingDisplay : public ICallDisplayView {
public:
    void ShowScreenText(const std::string &text, bool large) override
    {
        screen = text;
        screenLarge = large;
    }
    // Setting a timer whose id is already live only replaces its period in the map, and killing an
    // id that is not live leaves the map as it was.
    void SetTimer(unsigned id, uint32_t periodMs) override { timers[id] = periodMs; }
    void KillTimer(unsigned id) override { timers.erase(id); }
    // A looping sound is recorded with " loop" appended, so one string checks both file and loop
    // flag: the looped ring becomes "../music/ring.wav loop".
    void PlaySound(const std::string &file, bool loop) override { sounds.push_back(file + (loop ? " loop" : "")); }
    void StopSounds() override { sounds.push_back("stop"); }
    void ShowNotice(const std::string &title, const std::string &message, const std::string &detail) override
    {
        // Joined with "|", so a notice with an empty detail keeps a trailing "|", which the
        // incoming-call test compares against.
        notices.push_back(title + "|" + message + "|" + detail);
    }
    void HideNotice(const std::string &message) override { hidden.push_back(message); }
    // Counted so a test can check that ringing switches to the dial pad only once; marking it
    // shown makes DialPadShown report true afterwards.
    void ShowDialPad() override
    {
        ++dialPadSwitches;
        dialPadShown = true;
    }
    bool DialPadShown() override { return dialPadShown; }
    void SetThreeWayMode(int mode) override { threeWay = mode; }
    void EnableMute(bool enable) override { mute = enable; }

    bool HasTimer(unsigned id) const { return timers.count(id) != 0; }

    std::string screen;
    bool screenLarge = false;
    std::map<unsigned, uint32_t> timers;
    std::vector<std::string> sounds, notices, hidden;
    int dialPadSwitches = 0;
    bool dialPadShown = false;
    // Starts at -1, which no three-way mode constant has, so a mode that was never set differs
    // from kThreeWayNone.
    int threeWay = -1;
    bool mute = false;
};

// Runs a real call manager over the fake voice service and session, sends its events through a
// queue whose posts are only recorded, and feeds them to a CCallDisplay drawing into
// RecordingDisplay.
class CallDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is fixed and the English text table loaded, so T(number) yields the same
        // strings the display builds its texts from.
        env.Set("LANG", "en_US.UTF-8");
        ASSERT_TRUE(TextTable().LoadFile(CARDDASH_UI_LOCALIZE_DIR "/en/resource.txt"));
        // The record book and the config file live under the temporary root, so every test starts
        // without call records.
        book = std::make_unique<voice::CCallRecordBook>(env.root + "/callrecord.txt");
        calls = std::make_unique<voice::CCallManager>(session, *book, env.root + "/Config.ini");
        calls->SetVoiceService(&service);
        calls->SetListener(&queue);
        // The phonebook lookup knows one number; every other number gets an empty string, which
        // the display treats as having no name.
        display = std::make_unique<CCallDisplay>(view, *calls, [](const std::string &number) {
            return number == "13912345678" ? std::string("Han Meimei") : std::string();
        });
    }
    void TearDown() override
    {
        // The listener is cleared before the manager goes, so the manager keeps no pointer to the
        // fixture's queue; emptying the text table keeps the loaded texts from reaching later
        // tests.
        calls->SetListener(nullptr);
        calls.reset();
        TextTable().LoadFromText("");
    }
    // Hands the queued events to the display as the window's thread does;
    // the messages posted, in order.
    std::vector<unsigned> Deliver()
    {
        // Swapping empties posted, so the next Deliver sees only messages posted after this one;
        // each recorded message takes exactly one event from the queue, and a leftover event fails
        // the test.
        std::vector<unsigned> delivered;
        std::swap(delivered, posted);
        for (size_t i = 0; i < delivered.size(); ++i) {
            std::optional<CallEvent> event = queue.Take();
            EXPECT_TRUE(event.has_value());
            if (event) display->OnEvent(*event);
        }
        EXPECT_FALSE(queue.Take().has_value()) << "one event per message";
        return delivered;
    }
    static std::string T(int number) { return GetText(number); }

    // The test clock starts at 500000 ms and is installed for the fixture's lifetime, so every
    // duration depends only on Advance.
    platform::TestClock clock{500000};
    platform::ScopedClock scoped{clock};
    platform_testing::TempEnvironment env;
    FakeVoiceService service;
    FakeCallSession session;
    std::vector<unsigned> posted;
    // The queue's post callback only records the message number; events wait in the queue until
    // Deliver hands them over.
    CCallEventQueue queue{[this](unsigned message) { posted.push_back(message); }};
    RecordingDisplay view;
    std::unique_ptr<voice::CCallRecordBook> book;
    std::unique_ptr<voice::CCallManager> calls;
    std::unique_ptr<CCallDisplay> display;
};

TEST_F(CallDisplayTest, OutgoingCallShowsDialingDotsThenTheCallTimerThenTheEnd)
{
    ASSERT_TRUE(calls->Dial("10086", ""));
    // Dialling posts one kMsgCallDialing; the screen shows the calling text, two blanks and the
    // number, and the dots timer runs every 1000 ms.
    EXPECT_EQ(Deliver(), std::vector<unsigned>{kMsgCallDialing});
    EXPECT_EQ(view.screen, T(kTextCalling) + "  10086");
    EXPECT_EQ(view.timers.at(kTimerDialingDots), 1000u);
    // Each tick adds a dot, four ticks start again.
    const std::vector<std::string> dots = {" .", " . .", " . . .", "", " ."};
    for (const std::string &shown : dots) {
        display->OnTimer(kTimerDialingDots);
        EXPECT_EQ(view.screen, T(kTextCalling) + shown + "  10086");
    }

    service.Handler()->OnCallConnect(1);
    EXPECT_EQ(Deliver(), std::vector<unsigned>{1055u});
    EXPECT_FALSE(view.HasTimer(kTimerDialingDots));
    EXPECT_EQ(view.timers.at(kTimerCallDuration), 1000u);
    // The connection first stops the sounds, then plays the connected sound once, without the loop
    // suffix.
    EXPECT_EQ(view.sounds, (std::vector<std::string>{"stop", kSoundConnected}));
    EXPECT_EQ(view.threeWay, kThreeWayCallThird);
    EXPECT_TRUE(view.mute);
    // 65000 ms after the connection the duration line reads 00:01:05: 65 s is 1 minute and 5
    // seconds.
    clock.Advance(65000);
    display->OnTimer(kTimerCallDuration);
    EXPECT_EQ(view.screen, T(kTextInCall) + "\r\n00:01:05\r\n10086");
    // DTMF digits show under the call.
    calls->PressKey('5');
    calls->PressKey('#');
    display->RefreshAfterKey();
    // Keys pressed during the call appear on their own line below the number once RefreshAfterKey
    // runs.
    EXPECT_EQ(view.screen, T(kTextInCall) + "\r\n00:01:05\r\n10086\r\n5#");
    // A tick of the dialing timer after the connection stops it.
    view.timers[kTimerDialingDots] = 1000;
    display->OnTimer(kTimerDialingDots);
    EXPECT_FALSE(view.HasTimer(kTimerDialingDots));

    service.Handler()->OnCallEnd();
    EXPECT_EQ(Deliver(), std::vector<unsigned>{kMsgCallEnded});
    EXPECT_EQ(view.screen, T(kTextCallEnded) + "\r\n10086");
    EXPECT_EQ(view.sounds.back(), kSoundRingEnd);
    EXPECT_FALSE(view.HasTimer(kTimerCallDuration));
    // After the end the end prompt timer runs every 10000 ms, the three-way button returns to none
    // and the mute box is disabled.
    EXPECT_EQ(view.timers.at(kTimerEndPrompt), 10000u);
    EXPECT_EQ(view.threeWay, kThreeWayNone);
    EXPECT_FALSE(view.mute);
}

TEST_F(CallDisplayTest, EndOfCallTextsForMissedFailedAndEndedCalls)
{
    // A failed outgoing call (never connected).
    ASSERT_TRUE(calls->Dial("10010", "Operator"));
    service.Handler()->OnCallEnd();
    Deliver();
    // A name given to Dial is shown above the number; a call that never connected gets the failed
    // text.
    EXPECT_EQ(view.screen, T(kTextCallFailed) + "\r\nOperator\r\n10010");
    // The end sound plays only for a call that connected, so neither the failed nor the missed
    // call ends on it.
    EXPECT_NE(view.sounds.back(), kSoundRingEnd);

    // A missed call: the phonebook's name above the number.
    service.Handler()->OnCallIncoming("13912345678", 0);
    service.Handler()->OnCallEnd();
    Deliver();
    EXPECT_EQ(view.screen, T(kTextMissedCall) + "\r\nHan Meimei\r\n13912345678");
    EXPECT_NE(view.sounds.back(), kSoundRingEnd);

    // A withheld caller that was answered and talked for two seconds.
    service.Handler()->OnCallIncoming("", 0);
    service.Handler()->OnCallConnect(1);
    clock.Advance(2000);
    service.Handler()->OnCallEnd();
    Deliver();
    EXPECT_EQ(view.screen, T(kTextCallEnded) + "\r\n" + T(kTextUnknownName));
    EXPECT_EQ(view.sounds.back(), kSoundRingEnd);

    // Answered and ended within its first second: ended, not failed.
    ASSERT_TRUE(calls->Dial("10086", ""));
    service.Handler()->OnCallConnect(1);
    service.Handler()->OnCallEnd();
    Deliver();
    EXPECT_EQ(view.screen, T(kTextCallEnded) + "\r\n10086");
}

TEST_F(CallDisplayTest, EndPromptWaitsForTheDialPad)
{
    ASSERT_TRUE(calls->Dial("10086", ""));
    service.Handler()->OnCallEnd();
    Deliver();
    const std::string ended = view.screen;
    // Another panel is shown: nothing changes and the timer keeps running.
    view.dialPadShown = false;
    display->OnTimer(kTimerEndPrompt);
    EXPECT_EQ(view.screen, ended);
    EXPECT_TRUE(view.HasTimer(kTimerEndPrompt));
    // On the dial pad with a typed number: the number stays, the timer ends.
    view.dialPadShown = true;
    // A typed number is shown in large type; the next tick kills the timer and leaves the number
    // on the screen.
    calls->PressKey('1');
    display->RefreshAfterKey();
    EXPECT_EQ(view.screen, "1");
    EXPECT_TRUE(view.screenLarge);
    display->OnTimer(kTimerEndPrompt);
    EXPECT_EQ(view.screen, "1");
    EXPECT_FALSE(view.HasTimer(kTimerEndPrompt));
    // With nothing typed the prompt comes back.
    calls->PressKey('C');
    view.timers[kTimerEndPrompt] = 10000;
    display->OnTimer(kTimerEndPrompt);
    EXPECT_EQ(view.screen, T(kTextEnterNumber));
    EXPECT_FALSE(view.screenLarge);
}

TEST_F(CallDisplayTest, IncomingCallRingsOnceShowsTheCallerAndItsDots)
{
    // RING first (no number), then the caller's number.
    service.Handler()->OnCallIncoming("", 0);
    service.Handler()->OnCallIncoming("13912345678", 0);
    // Two incoming messages, yet one switch to the dial pad and one looping ring after one stop,
    // while each message shows its own notice.
    EXPECT_EQ(Deliver(), (std::vector<unsigned>{1047u, 1047u}));
    EXPECT_EQ(view.sounds, (std::vector<std::string>{"stop", std::string(kSoundRing) + " loop"}));
    EXPECT_EQ(view.dialPadSwitches, 1);
    ASSERT_EQ(view.notices.size(), 2u);
    // The withheld caller's notice uses the unknown-name text with an empty detail; the numbered
    // one puts the name in the message and the number in the detail.
    EXPECT_EQ(view.notices[0], T(201) + "|" + T(kTextNewCall) + " " + T(kTextUnknownName) + "|");
    EXPECT_EQ(view.notices[1], T(201) + "|" + T(kTextNewCall) + " Han Meimei|13912345678");
    EXPECT_EQ(view.screen, T(kTextNewCall) + "  Han Meimei\r\n13912345678");
    EXPECT_EQ(view.timers.at(kTimerIncomingDots), 1000u);
    display->OnTimer(kTimerIncomingDots);
    display->OnTimer(kTimerIncomingDots);
    // Two ticks give " . ." between the new-call text and the two blanks before the name.
    EXPECT_EQ(view.screen, T(kTextNewCall) + " . .  Han Meimei\r\n13912345678");

    // While a call rings, 'D' accepts it on the voice service instead of dialling.
    calls->PressKey('D');
    EXPECT_EQ(service.Log().back(), "AcceptCall");
    service.Handler()->OnCallConnect(1);
    Deliver();
    EXPECT_FALSE(view.HasTimer(kTimerIncomingDots));
    // The duration starts at 00:00:00 on connection, with the phonebook's name above the number.
    EXPECT_EQ(view.screen, T(kTextInCall) + "\r\n00:00:00\r\nHan Meimei\r\n13912345678");
}

// The incoming call's notice goes when the call is answered or ends: a
// withheld caller who gave up leaves no "Incoming call <Unknown>" behind.
TEST_F(CallDisplayTest, TheIncomingNoticeGoesWhenTheCallIsAnsweredOrEnds)
{
    // Notices are taken away by their message text, so this must equal the message that was shown.
    const std::string withheld = T(kTextNewCall) + " " + T(kTextUnknownName);
    service.Handler()->OnCallIncoming("", 0);
    Deliver();
    ASSERT_EQ(view.notices.size(), 1u);
    EXPECT_TRUE(view.hidden.empty());
    service.Handler()->OnCallEnd(); // the caller gave up
    Deliver();
    ASSERT_EQ(view.hidden, std::vector<std::string>{withheld});
    EXPECT_EQ(view.screen, T(kTextMissedCall) + "\r\n" + T(kTextUnknownName));

    service.Handler()->OnCallIncoming("13912345678", 0);
    Deliver();
    calls->PressKey('D');
    service.Handler()->OnCallConnect(1);
    Deliver();
    // Answering takes away the named notice; ending the answered call afterwards takes away
    // nothing more.
    ASSERT_EQ(view.hidden.size(), 2u);
    EXPECT_EQ(view.hidden.back(), T(kTextNewCall) + " Han Meimei");
    service.Handler()->OnCallEnd();
    Deliver();
    EXPECT_EQ(view.hidden.size(), 2u) << "taken away once";

    // An outgoing call has no such notice.
    ASSERT_TRUE(calls->Dial("10086", ""));
    service.Handler()->OnCallConnect(1);
    service.Handler()->OnCallEnd();
    Deliver();
    EXPECT_EQ(view.hidden.size(), 2u);
}

// A caller waiting during a call is named from the phonebook.
TEST_F(CallDisplayTest, AWaitingCallerIsNamedFromThePhonebook)
{
    ASSERT_TRUE(calls->Dial("10086", ""));
    service.Handler()->OnCallConnect(1);
    service.Handler()->OnCallWaiting("13912345678");
    Deliver();
    // A known waiting caller shows as ": " and the name, without the number; an unknown one shows
    // the number, a withheld one the unknown-name text.
    EXPECT_NE(view.screen.find(T(kTextNewCall) + ": Han Meimei"), std::string::npos) << view.screen;
    EXPECT_EQ(view.screen.find("13912345678"), std::string::npos) << view.screen;
    // A withheld one, and one the phonebook does not know.
    service.Handler()->OnCallWaiting("");
    Deliver();
    EXPECT_NE(view.screen.find(T(kTextNewCall) + ": " + T(kTextUnknownName)), std::string::npos) << view.screen;
    service.Handler()->OnCallWaiting("13700000000");
    Deliver();
    EXPECT_NE(view.screen.find(T(kTextNewCall) + ": 13700000000"), std::string::npos) << view.screen;
}

TEST_F(CallDisplayTest, ThreeWayButtonFollowsWaitingAndThirdPartyCalls)
{
    int refreshes = 0;
    std::vector<std::string> asked;
    // The number dialog always answers "10000" and records its title; refreshes are counted.
    CDialPadKeys keys(
        *calls,
        [&](const std::string &title, std::string &number) {
            asked.push_back(title);
            number = "10000";
            return true;
        },
        [&] { ++refreshes; });
    // Delivers the events, then copies the display's three-way mode into the keys through SetMode.
    auto sync = [&] {
        Deliver();
        keys.SetMode(view.threeWay);
    };
    ASSERT_TRUE(calls->Dial("10086", ""));
    service.Handler()->OnCallConnect(1);
    sync();
    ASSERT_EQ(keys.Mode(), kThreeWayCallThird);

    // A waiting caller: the button accepts it, the accepted call switches.
    service.Handler()->OnCallWaiting("13700000000");
    sync();
    EXPECT_EQ(keys.Mode(), kThreeWayAcceptWaiting);
    EXPECT_EQ(queue.LastNotice(), "13700000000");
    EXPECT_NE(view.screen.find(T(kTextNewCall) + ": 13700000000"), std::string::npos) << view.screen;
    keys.OnKey('F');
    // In accept-waiting mode 'F' makes the manager send a flash to the service; the accepted call
    // then puts the button in switch mode.
    EXPECT_EQ(service.Log().back(), "PlainFlash6");
    sync();
    EXPECT_EQ(keys.Mode(), kThreeWaySwitch);
    EXPECT_NE(view.screen.find("+ 13700000000"), std::string::npos) << view.screen;
    // Switch mode's button: the manager's 'F' drops the second call.
    keys.OnKey('F');
    EXPECT_EQ(service.Log().back(), "PlainFlash7");
    EXPECT_FALSE(calls->SecondCall());

    // A third party: asked for its number, flashed, joined, dropped.
    keys.SetMode(kThreeWayCallThird);
    keys.OnKey('F');
    // The third party's number dialog is titled with the enter-number text.
    EXPECT_EQ(asked, std::vector<std::string>{T(kTextEnterNumber)});
    EXPECT_EQ(service.Log().back(), "SendFlash 10000");
    sync();
    EXPECT_EQ(keys.Mode(), kThreeWayStart);
    // The start mode's 'F' sends flash "3" and moves to drop-third at once, without waiting for an
    // event.
    keys.OnKey('F');
    EXPECT_EQ(service.Log().back(), "SendFlash 3");
    EXPECT_EQ(keys.Mode(), kThreeWayDropThird);
    // 7000 ms between joining and dropping become the 7 s duration of the third party's dialled
    // record; dropping returns the button to call-third.
    clock.Advance(7000);
    keys.OnKey('F');
    EXPECT_EQ(service.Log().back(), "SendFlash 2");
    EXPECT_FALSE(calls->SecondCall());
    EXPECT_EQ(keys.Mode(), kThreeWayCallThird);
    ASSERT_EQ(calls->Dialled().Count(), 1);
    EXPECT_EQ(calls->Dialled().Records()[0].number, "10000");
    EXPECT_EQ(calls->Dialled().Records()[0].duration, 7u);

    // Keys other than D, F, H and R refresh the screen.
    keys.OnKey('1');
    keys.OnKey('H');
    EXPECT_EQ(refreshes, 1);
}

TEST_F(CallDisplayTest, ForwardingTextAndTheTypedNumberInLargeType)
{
    // A forwarding text with a number appends ": " and the number; an empty one shows the
    // forwarding text alone.
    service.Handler()->OnCallText("13800000000");
    Deliver();
    EXPECT_EQ(view.screen, T(kTextForwarding) + ": 13800000000");
    service.Handler()->OnCallText("");
    Deliver();
    EXPECT_EQ(view.screen, T(kTextForwarding));
    // Typed keys, '*' included, are shown as typed in large type.
    for (char key : std::string("139*12"))
        calls->PressKey(key);
    display->RefreshAfterKey();
    EXPECT_EQ(view.screen, "139*12");
    EXPECT_TRUE(view.screenLarge);
}

// A fixed sound library range of 0..65535; the pc flag picks which of the two routes the volume
// uses.
class RecordingAudio : public ICallAudioControl {
public:
    bool ThroughPC() override { return pc; }
    bool VolumeRange(int &first, int &second) override
    {
        first = 0;
        second = 65535;
        return true;
    }
    void SetPcVolume(int volume) override { log.push_back("pc volume " + std::to_string(volume)); }
    void SetPcMute(bool on) override { log.push_back(std::string("pc mute ") + (on ? "on" : "off")); }
    void SetCardVolume(int level) override { log.push_back("card volume " + std::to_string(level)); }
    void SetCardMute(bool on) override { log.push_back(std::string("card mute ") + (on ? "on" : "off")); }
    bool pc = false;
    std::vector<std::string> log;
};

TEST(DialVolume, LevelsAndMuteGoThroughThePcOrTheCard)
{
    RecordingAudio card;
    CDialVolume onCard(card);
    onCard.Open();
    EXPECT_EQ(card.log, std::vector<std::string>{"card mute off"}) << "the card keeps its level until moved";
    // On the card route Open only turns the mute off; position 4 equals the starting level and
    // logs nothing, while 2 logs the level 2 itself, unscaled.
    EXPECT_EQ(onCard.OnSliderPosition(4), 4);
    EXPECT_EQ(onCard.OnSliderPosition(2), 2);
    onCard.SetMute(true);
    EXPECT_EQ(card.log, (std::vector<std::string>{"card mute off", "card volume 2", "card mute on"}));

    RecordingAudio pc;
    pc.pc = true;
    CDialVolume throughPc(pc);
    throughPc.Open();
    // Through the PC, Open applied level 4 at once as 65535 * 4 / 4 = 65535; position 7 clamps to
    // 4 and logs nothing; position 1 gives 65535 * 1 / 4 = 16383 by integer division.
    EXPECT_EQ(throughPc.OnSliderPosition(7), 4) << "clamped";
    EXPECT_EQ(throughPc.OnSliderPosition(1), 1);
    EXPECT_EQ(pc.log, (std::vector<std::string>{"pc volume 65535", "pc mute off", "pc volume 16383"}));
}

} // namespace
