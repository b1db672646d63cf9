// The dial tail after connection: its digits go out as DTMF step by step,
// "P" pausing 2.5 s on the test clock, until the tail is used up or the call
// ends.
#include "card/voice/CallManager.h"
#include "voice_testing/FakeVoice.h"

#include "platform/Clock.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

using namespace carddash::voice;

namespace {

// Each case splits the tail at its first "P" or "T": the digits before it go out at once, and the
// pause stays at the head of the rest. For example, "12P3" gives "12" and "P3", "T45P6" gives no
// digits, and an empty tail gives two empty strings.
TEST(DialTailSplit, DigitsUpToTheNextPause)
{
    struct Case {
        std::string tail, digits, rest;
    } cases[] = {{"123", "123", ""}, {"12P3", "12", "P3"}, {"T45P6", "", "T45P6"}, {"", "", ""}};
    for (const Case &c : cases) {
        std::string digits, rest;
        SplitDialTail(c.tail, digits, rest);
        EXPECT_EQ(digits, c.digits) << c.tail;
        EXPECT_EQ(rest, c.rest) << c.tail;
    }
}

class DialTailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        book = std::make_unique<CCallRecordBook>(env.root + "/callrecord.txt");
        manager = std::make_unique<CCallManager>(session, *book, env.root + "/Config.ini");
        manager->SetVoiceService(&service);
    }
    void DialAndConnect(const std::string &typed)
    {
        manager->SetTypedNumber(typed);
        manager->PressKey('D');
        service.Handler()->OnCallConnect(1);
    }

    // The test clock is installed as the process clock by `scoped` for the fixture's life. It is
    // declared first, so it is destroyed after the scope that installs it.
    platform::TestClock clock{50000};
    platform::ScopedClock scoped{clock};
    platform_testing::TempEnvironment env;
    voice_testing::FakeVoiceService service;
    voice_testing::FakeCallSession session;
    std::unique_ptr<CCallRecordBook> book;
    std::unique_ptr<CCallManager> manager;
};

TEST_F(DialTailTest, PauseThenTheRestIsSentAndTheTailIsUsedUp)
{
    DialAndConnect("10086T1P23");
    // With "T1P23" as the tail, "1" goes out at once. The sender then blocks on a deadline exactly
    // kDialPauseMs past the current clock time, which is what this wait checks.
    ASSERT_TRUE(clock.WaitForDeadline(clock.NowMs() + kDialPauseMs)) << "the P pause waits on the clock";
    EXPECT_EQ(manager->DigitsSent(), "1") << "T adds no pause once connected";
    // Advancing by the whole pause frees the sender. Wait() then lets it send "2" and "3", so
    // there are three DTMF calls and the tail is used up.
    clock.Advance(kDialPauseMs);
    manager->TailSender().Wait();
    EXPECT_EQ(manager->DigitsSent(), "123");
    EXPECT_EQ(service.Count("SendDTMF"), 3u);
    EXPECT_EQ(manager->DialTail(), "");
}

TEST_F(DialTailTest, EndOfTheCallStopsThePause)
{
    DialAndConnect("10086P99");
    // Waits until the sender is blocked in the "P" pause, so the call ends during the pause. The
    // clock never advances, so "99" is never sent.
    ASSERT_TRUE(clock.WaitForWaiters(1));
    service.Handler()->OnCallEnd();
    manager->TailSender().Wait();
    EXPECT_EQ(service.Count("SendDTMF"), 0u);
}

} // namespace
