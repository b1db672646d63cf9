// The call manager's state machine with a recording voice service: dialling
// and its rules, keys by state, key tones, DTMF, hang-up answers, incoming,
// waiting and second calls, and what the end of a call stores.
#include "card/voice/CallManager.h"
#include "card/voice/VoiceNames.h"
#include "voice_testing/FakeVoice.h"

#include "platform/Clock.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

using namespace carddash::voice;
using voice_testing::FakeCallSession;
using voice_testing::FakeVoiceService;
using voice_testing::RecordingListener;

namespace {

// Record start times come from the fake session's now, while durations come from the test clock's
// ticks, so the tests move the two separately.
class CallManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The book and the settings live in a temporary directory, so saving in the destructor
        // touches no real files.
        book = std::make_unique<CCallRecordBook>(env.root + "/callrecord.txt");
        manager = std::make_unique<CCallManager>(session, *book, env.root + "/Config.ini");
        manager->SetVoiceService(&service);
        manager->SetListener(&listener);
    }
    // The manager is destroyed first, while the fake service and the book still exist, because its
    // destructor unregisters from the service and saves the book.
    void TearDown() override { manager.reset(); }

    void Type(const std::string &keys)
    {
        for (char key : keys)
            manager->PressKey(key);
    }
    // An outgoing call that connected.
    void Connected(const std::string &number)
    {
        // The name "Name" from this helper is what the redial test later expects to come back.
        ASSERT_TRUE(manager->Dial(number, "Name"));
        service.Handler()->OnCallConnect(1);
        ASSERT_EQ(manager->State(), kCallInOutgoing);
    }

    // The tick clock starts at 100000 ms, so every elapsed time in the tests is measured from a
    // nonzero start.
    platform::TestClock clock{100000};
    platform::ScopedClock scoped{clock};
    platform_testing::TempEnvironment env;
    FakeVoiceService service;
    FakeCallSession session;
    RecordingListener listener;
    std::unique_ptr<CCallRecordBook> book;
    std::unique_ptr<CCallManager> manager;
};

TEST_F(CallManagerTest, DialStartsAnOutgoingCallAndRegistersTheEventHandler)
{
    // The adapter is registered as soon as the service is set, before any call.
    EXPECT_EQ(service.Handler(), &manager->EventHandler());
    ASSERT_TRUE(manager->Dial("13912345678", "Li"));
    EXPECT_EQ(manager->State(), kCallDialing);
    EXPECT_EQ(service.Log(), std::vector<std::string>{"Call 13912345678"});
    EXPECT_EQ(listener.Calls(), std::vector<std::string>{"dialing"});
    TCallRecord call = manager->CurrentCall();
    EXPECT_EQ(call.type, kCallOutgoing);
    EXPECT_EQ(call.name, "Li");
    EXPECT_EQ(call.startTime, session.now);
    // A second Dial while dialling is refused by the state check, before the service is asked.
    EXPECT_FALSE(manager->Dial("10086", "")) << "only one call at a time";
}

// A missing R-UIM restricts dialling even without a lock. Lock type 1 restricts, and type 2 does
// not. The two no-R-UIM refusals expect one notice, and the type-1 refusals expect the other.
TEST_F(CallManagerTest, DialRulesWithoutRuimAndWhileLocked)
{
    struct Case {
        bool noRuim;
        int lockType;
        std::string number;
        bool dials;
        std::string message;
    } cases[] = {
        {true, 0, "10086", false, "text 447"},
        {true, 1, "10086", false, "text 447"},
        {false, 1, "10086", false, "text 287"},
        {false, 2, "10086", true, ""},
        {true, 0, "112", true, ""},
        {false, 1, "*228", false, "text 287"},
    };
    // The session and service logs are cleared for each case, so only that case's events are
    // compared.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number + " lock " + std::to_string(c.lockType) + (c.noRuim ? " no R-UIM" : ""));
        session.noRuim = c.noRuim;
        session.lockType = c.lockType;
        session.Clear();
        service.ClearLog();
        EXPECT_EQ(manager->Dial(c.number, ""), c.dials);
        EXPECT_EQ(service.Count("Call"), c.dials ? 1u : 0u);
        // The notice appears among the session events once Dial has returned, because NoticeScope
        // shows it after the lock is released.
        if (!c.message.empty()) EXPECT_EQ(session.Events(), std::vector<std::string>{c.message});
        // A case that dials is hung up so that the next case starts idle.
        if (c.dials) manager->Hangup();
    }
}

// A refused dial, an empty number and a missing service all return false without leaving the idle
// state or telling the listener anything.
TEST_F(CallManagerTest, RefusedDialLeavesTheStateAlone)
{
    service.SetAnswer("Call", kDMResultFailed);
    EXPECT_FALSE(manager->Dial("10086", ""));
    EXPECT_EQ(manager->State(), kCallIdle);
    EXPECT_FALSE(manager->Dial("", "")) << "an empty number";
    manager->SetVoiceService(nullptr);
    EXPECT_FALSE(manager->Dial("10086", "")) << "no service";
    EXPECT_TRUE(listener.Calls().empty());
}

// A number the card cannot be sent (the service answers "not supported":
// it would chain a command to the dial) is said to be at fault; a card that
// fails the dial is not.
TEST_F(CallManagerTest, ANumberTheCardCannotBeSentIsSaidSo)
{
    struct Case {
        int answer;
        std::vector<std::string> messages;
    } cases[] = {
        {kDMResultNotSupported, {"text " + std::to_string(kTextNumberRefused)}},
        {kDMResultFailed, {}},
        {kDMResultNoAnswer, {}},
    };
    // Each case fails before the dialling state is reached, so the next case can dial again.
    for (const Case &c : cases) {
        session.Clear();
        service.SetAnswer("Call", c.answer);
        EXPECT_FALSE(manager->Dial("5550100;+CPBW=1", "")) << c.answer;
        EXPECT_EQ(manager->State(), kCallIdle) << c.answer;
        EXPECT_EQ(session.Events(), c.messages) << c.answer;
    }
    EXPECT_TRUE(listener.Calls().empty());
}

TEST_F(CallManagerTest, KeyDDialsUpToTheFirstPauseAndKeepsTheTail)
{
    manager->SetTypedNumber("12345P678T9");
    // 'P' is outside the idle alphabet, so only SetTypedNumber can put a pause into the typed
    // number.
    Type("P");
    EXPECT_EQ(manager->TypedNumber(), "12345P678T9") << "P is not a key of the pad";
    manager->PressKey('D');
    EXPECT_EQ(service.Count("Call 12345"), 1u);
    EXPECT_EQ(service.Log().back(), "Call 12345");
    // The tail keeps its leading P, which the tail sender reads as a pause before sending 678.
    EXPECT_EQ(manager->DialTail(), "P678T9");
}

TEST_F(CallManagerTest, TypingKeysInTheIdleState)
{
    // 32 is the typed-number limit that these expectations rely on.
    Type(std::string(32, '1'));
    manager->PressKey('2');
    EXPECT_EQ(manager->TypedNumber(), std::string(32, '1')) << "the 33rd digit is ignored";
    manager->PressKey('C');
    EXPECT_EQ(manager->TypedNumber(), std::string(31, '1'));
    manager->PressKey('A');
    EXPECT_EQ(manager->TypedNumber(), "");
    // H and F are filtered out by the idle alphabet, while #, * and + are appended.
    Type("1H#F*+");
    EXPECT_EQ(manager->TypedNumber(), "1#*+") << "H and F are not idle keys";
    manager->PressKey('R');
    // With no earlier outgoing call, R does nothing.
    EXPECT_EQ(service.Count("Call"), 0u) << "no redial without an earlier outgoing call";
}

TEST_F(CallManagerTest, RedialCallsTheLastOutgoingPartyWithItsName)
{
    Connected("10086");
    service.Handler()->OnCallEnd();
    // R ignores the typed number and its pause, and dials the stored redial target.
    manager->SetTypedNumber("9P1");
    manager->PressKey('R');
    EXPECT_EQ(service.Log().back(), "Call 10086");
    EXPECT_EQ(manager->CurrentCall().name, "Name");
    EXPECT_EQ(manager->DialTail(), "");
}

TEST_F(CallManagerTest, KeyTonesOnThePcAndOnTheCard)
{
    session.pcAudio = true;
    // C is an idle key, so it sounds even though it only deletes a character from an empty number.
    Type("1#C");
    EXPECT_EQ(session.Events(), (std::vector<std::string>{"note 60/127/80", "note 80/127/80", "note 87/127/80"}));
    session.pcAudio = false;
    // A is pressed to clear the number, and its tone is cleared from the log before the card tones
    // are checked.
    manager->PressKey('A');
    service.ClearLog();
    Type("05+");
    EXPECT_EQ(service.Log(), (std::vector<std::string>{"PlayTone 400/200", "PlayTone 700/200", "PlayTone 1360/200"}));
    service.ClearLog();
    // F is outside the idle alphabet, so neither the PC nor the card plays a tone.
    manager->PressKey('F');
    EXPECT_TRUE(service.Log().empty()) << "a key outside the alphabet sounds nothing";
}

TEST_F(CallManagerTest, IncomingCallRingsAndIsAnsweredWithD)
{
    // The first ring carries no number, the next event supplies it, and a further empty ring is
    // ignored because the state is no longer idle.
    service.Handler()->OnCallIncoming("", 0);
    EXPECT_EQ(manager->State(), kCallRinging) << "a ring while idle";
    service.Handler()->OnCallIncoming("13800000000", 0);
    EXPECT_EQ(manager->CurrentCall().number, "13800000000");
    service.Handler()->OnCallIncoming("", 0);
    EXPECT_EQ(manager->CurrentCall().number, "13800000000") << "a repeated ring keeps the number";
    // The test expects '5' to leave the ringing call alone, so the following D still answers it.
    manager->PressKey('5');
    manager->PressKey('D');
    EXPECT_EQ(service.Count("AcceptCall"), 1u);
    service.Handler()->OnCallConnect(1);
    EXPECT_EQ(manager->State(), kCallInIncoming);
    service.Handler()->OnCallIncoming("", 0);
    EXPECT_EQ(manager->State(), kCallInIncoming) << "an empty number during a call is ignored";
    // The ring and its number each notify the listener, which gives the two "incoming" entries.
    EXPECT_EQ(listener.Calls(), (std::vector<std::string>{"incoming", "incoming", "connected"}));
}

TEST_F(CallManagerTest, HangingUpARingingCallRecordsAMissedCall)
{
    Connected("10010");
    // 65000 ms on the tick clock gives a 65-second last call.
    clock.Advance(65000);
    service.Handler()->OnCallEnd();
    const LastCall before = manager->GetLastCall();
    EXPECT_EQ(before.duration, 65u);

    service.Handler()->OnCallIncoming("13900000000", 0);
    // H on a ringing call hangs up. The call never connected, so it is stored as missed with
    // duration 0.
    manager->PressKey('H');
    EXPECT_EQ(manager->State(), kCallIdle);
    ASSERT_EQ(manager->Missed().Count(), 1);
    TCallRecord missed;
    manager->Missed().GetAt(0, missed);
    EXPECT_EQ(missed.number, "13900000000");
    EXPECT_EQ(missed.duration, 0u);
    EXPECT_EQ(manager->GetLastCall(), before) << "a missed call is not the last call";
    EXPECT_EQ(manager->Received().Count(), 0);
}

TEST_F(CallManagerTest, HangupAnswers)
{
    struct Case {
        int answer;
        int stateAfter;
    } cases[] = {{kDMResultOk, kCallIdle}, {kDMResultNoAnswer, kCallIdle}, {kDMResultFailed, kCallInOutgoing}};
    // Each case first ends any call left by the previous one with an OK answer, so the failed
    // case's call is still in progress when the loop ends.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        service.SetAnswer("HangupCall", kDMResultOk);
        if (manager->State() != kCallIdle) manager->Hangup();
        Connected("10086");
        service.SetAnswer("HangupCall", c.answer);
        manager->Hangup();
        EXPECT_EQ(manager->State(), c.stateAfter);
    }
    // The third case's call stays connected after the failed hang-up, so it is never stored.
    EXPECT_EQ(manager->Dialled().Count(), 2) << "the two ended calls only";
}

TEST_F(CallManagerTest, HangupWhileIdleKeepsRecordsAndRedial)
{
    Connected("10086");
    service.Handler()->OnCallEnd();
    // Hangup while idle returns before EndCall, so no empty record replaces the redial target.
    manager->Hangup();
    EXPECT_EQ(manager->Dialled().Count(), 1);
    EXPECT_EQ(manager->RedialNumber(), "10086");
    EXPECT_EQ(manager->GetLastCall().number, "10086");
}

TEST_F(CallManagerTest, DtmfDigitsShowTheLast32)
{
    Connected("10086");
    const std::string digits = "0123456789*#0123456789*#0123456789*#0123";
    ASSERT_EQ(digits.size(), 40u);
    // Digits, * and # all go out as DTMF during a call, giving 40 sends and keeping the last 32
    // digits.
    Type(digits);
    EXPECT_EQ(service.Count("SendDTMF"), 40u);
    EXPECT_EQ(manager->DigitsSent(), digits.substr(8));
    service.SetAnswer("SendDTMF", kDMResultNoAnswer);
    // The first digit is tried and refused, which takes the count to 41. The second digit is never
    // sent.
    EXPECT_EQ(manager->SendDigits("12"), 0u) << "stops at the first refused digit";
    EXPECT_EQ(service.Count("SendDTMF"), 41u);
}

TEST_F(CallManagerTest, ConnectionStartsThePcAudioPathAndTheEndStopsIt)
{
    session.pcAudio = true;
    Connected("10086");
    service.Handler()->OnCallEnd();
    std::vector<std::string> audio;
    // Only the audio-path events are kept, so the key-note and message events are left out.
    for (const std::string &e : session.Events())
        if (e.rfind("audio", 0) == 0) audio.push_back(e);
    EXPECT_EQ(audio, (std::vector<std::string>{"audio start", "audio stop"}));
}

TEST_F(CallManagerTest, FailedOutgoingCallBecomesTheLastCall)
{
    ASSERT_TRUE(manager->Dial("10010", "Busy"));
    // The call ends while still dialling. It is stored as dialled with duration 0 and still
    // becomes the redial target and the last call.
    service.Handler()->OnCallOriginating("10010");
    service.Handler()->OnCallEnd();
    ASSERT_EQ(manager->Dialled().Count(), 1);
    EXPECT_EQ(manager->GetLastCall().number, "10010");
    EXPECT_EQ(manager->GetLastCall().duration, 0u);
    EXPECT_EQ(manager->RedialNumber(), "10010");
    EXPECT_EQ(listener.Calls().back(), "ended");
}

TEST_F(CallManagerTest, WaitingCallAcceptedAndDropped)
{
    Connected("10086");
    // session.now moves the record clock only. The test clock that gives durations does not move
    // here.
    session.now += 60;
    service.Handler()->OnCallWaiting("13700000000");
    session.now += 4; // answered after four seconds of ringing
    EXPECT_EQ(listener.Calls().back(), "notice 13700000000");
    EXPECT_FALSE(manager->SecondCall()) << "not active before it is accepted";
    // D during a call accepts the waiting call and moves its start time to session.now, four
    // seconds after it rang.
    manager->PressKey('D');
    EXPECT_EQ(service.Count("PlainFlash6"), 1u);
    ASSERT_TRUE(manager->SecondCall());
    EXPECT_EQ(listener.Calls().back(), "ring");
    clock.Advance(5000);
    manager->PressKey('F');
    EXPECT_EQ(service.Count("PlainFlash7"), 1u);
    EXPECT_FALSE(manager->SecondCall());
    // Talked on: a received call from when it was answered, not a missed one.
    EXPECT_EQ(manager->Missed().Count(), 0);
    ASSERT_EQ(manager->Received().Count(), 1);
    TCallRecord call;
    manager->Received().GetAt(0, call);
    EXPECT_EQ(call.number, "13700000000");
    // The start time is the moment of acceptance, not the time the call rang.
    EXPECT_EQ(call.startTime, session.now);
    EXPECT_EQ(call.duration, 5u);
    EXPECT_EQ(manager->State(), kCallInOutgoing);

    // Answered and the whole call ended from the card: received too.
    service.Handler()->OnCallWaiting("13800000000");
    // Only 2000 ms pass between accepting and the end of the whole call, so the second call's
    // record gets 2 seconds.
    manager->PressKey('D');
    clock.Advance(2000);
    service.Handler()->OnCallEnd();
    EXPECT_EQ(manager->Missed().Count(), 0);
    ASSERT_EQ(manager->Received().Count(), 2);
    // Index 0 holds the most recently stored record, as this and the third-party test expect.
    manager->Received().GetAt(0, call);
    EXPECT_EQ(call.number, "13800000000");
    EXPECT_EQ(call.duration, 2u);
}

// The call time totals count the time on the phone once: a waiting call
// taken, or a third party called, is talked on within the first call's
// time; its record keeps its own duration.
TEST_F(CallManagerTest, TotalsCountTheTimeOnThePhoneOnceWithASecondCall)
{
    // The totals watch the book's lists. The expectations show that a second call's time is not
    // added on top of the first call's.
    CCallTimeTotals totals(env.root + "/totalcalltime.txt");
    totals.Observe(*book);
    struct Case {
        const char *name;
        bool waiting; // else a third party
    };
    // Each case clears the totals and starts a new outgoing call. The first call's 136 seconds all
    // count as outgoing.
    for (const Case &c : {Case{"waiting call taken", true}, Case{"third party", false}}) {
        totals.Clear();
        Connected("10086");
        clock.Advance(68000);
        if (c.waiting) {
            service.Handler()->OnCallWaiting("13700000000");
            manager->PressKey('D');
        } else {
            ASSERT_TRUE(manager->CallThirdParty("10000"));
        }
        clock.Advance(68000);
        service.Handler()->OnCallEnd();
        EXPECT_EQ(totals.Incoming() + totals.Outgoing(), 136) << c.name << ": 2:16 on the phone";
        EXPECT_EQ(totals.Outgoing(), 136) << c.name;
        const std::vector<TCallRecord> second = (c.waiting ? manager->Received() : manager->Dialled()).Records();
        ASSERT_FALSE(second.empty());
        EXPECT_EQ(second.front().duration, 68u) << c.name << ": the second call's own record";
    }
    // The totals go out of scope before the fixture's book, so they are removed from all three
    // lists first.
    book->Dialled().RemoveObserver(&totals);
    book->Received().RemoveObserver(&totals);
    book->Missed().RemoveObserver(&totals);
}

TEST_F(CallManagerTest, UnansweredWaitingCallIsMissedAtTheEnd)
{
    Connected("10086");
    // The waiting call rings 30 seconds into the call on the record clock and is never accepted.
    session.now += 30;
    service.Handler()->OnCallWaiting("13700000000");
    clock.Advance(10000);
    service.Handler()->OnCallEnd();
    ASSERT_EQ(manager->Missed().Count(), 1);
    TCallRecord missed;
    manager->Missed().GetAt(0, missed);
    // An unanswered waiting call keeps the time it rang and is stored as missed when the main call
    // ends.
    EXPECT_EQ(missed.startTime, session.now) << "the time it rang";
    ASSERT_EQ(manager->Dialled().Count(), 1);
    TCallRecord call;
    manager->Dialled().GetAt(0, call);
    EXPECT_EQ(call.duration, 10u);
}

TEST_F(CallManagerTest, ThirdPartyCallIsStoredWithItsOwnDuration)
{
    EXPECT_FALSE(manager->CallThirdParty("10000")) << "only during a call";
    Connected("10086");
    clock.Advance(3000);
    ASSERT_TRUE(manager->CallThirdParty("10000"));
    EXPECT_EQ(service.Log().back(), "SendFlash 10000");
    EXPECT_FALSE(manager->CallThirdParty("10001")) << "one second call";
    clock.Advance(7000);
    service.Handler()->OnCallEnd();
    ASSERT_EQ(manager->Dialled().Count(), 2);
    TCallRecord first, second;
    // The third party was stored after the main call, so it sits at index 0.
    manager->Dialled().GetAt(0, second);
    manager->Dialled().GetAt(1, first);
    EXPECT_EQ(first.number, "10086");
    // The main call counts all 10 seconds on the tick clock, and the third party counts only the 7
    // seconds after its flash.
    EXPECT_EQ(first.duration, 10u);
    EXPECT_EQ(second.number, "10000");
    EXPECT_EQ(second.duration, 7u);
}

TEST_F(CallManagerTest, ThirdPartyUnderALockMustBeAnEmergencyNumber)
{
    Connected("110");
    // Lock type 2 does not restrict dialling, but for a third party any nonzero lock restricts.
    session.lockType = 2;
    EXPECT_FALSE(manager->CallThirdParty("10000"));
    EXPECT_EQ(session.Events().back(), "text 287");
    // The test expects 120 to pass as an emergency number. The earlier refusal did not create a
    // second call, so this one is allowed.
    EXPECT_TRUE(manager->CallThirdParty("120"));
}

TEST_F(CallManagerTest, FlashSwitchesCalls)
{
    Connected("10086");
    // Flash with no digits sends the plain flash, and with "3" it sends a flash carrying that
    // digit.
    manager->Flash();
    manager->Flash("3");
    EXPECT_EQ(service.Count("PlainFlash4"), 1u);
    EXPECT_EQ(service.Count("SendFlash 3"), 1u);
}

// Call text reaches the listener even when no call is in progress.
TEST_F(CallManagerTest, CallTextIsForwardedToTheListener)
{
    service.Handler()->OnCallText("13512345678");
    EXPECT_EQ(listener.Calls(), std::vector<std::string>{"forwarded 13512345678"});
}

} // namespace
