// The channel and its queue rules against the simulated card, and the
// network clock on an injected tick count.
#include "ATParserTable.h"
#include "COMChannel.h"
#include "DeviceCommands.h"
#include "ModemKit.h"
#include "ModuleCore.h"
#include "cardsim_testing/SimCardFixture.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

using namespace modemkit;
using cardsim::Fault;

namespace {

// A command with any text; the card answers unknown commands with ERROR.
class CATCmdRaw : public CATCmdBase {
public:
    // SetCommand receives the text as given, so a caller supplies the final carriage return
    // itself, and ByteCount below counts that byte too.
    explicit CATCmdRaw(const std::string &text) { SetCommand(text); }
};

template <class T, class... Args> CRef<T> Make(Args &&...args)
{
    return CRef<T>::Adopt(new T(std::forward<Args>(args)...));
}

class Channel : public SimCardTest {
protected:
    // Each test starts with the channel open on the simulated port and ATE0 already answered, so
    // the card echoes nothing back and its received log begins with that ATE0, which the tests
    // below count.
    void SetUp() override
    {
        SimCardTest::SetUp();
        ASSERT_TRUE(channel.Open(port, 115200));
        ASSERT_TRUE(channel.Start());
        auto echo = Make<CATCmdEchoOff>();
        ASSERT_EQ(RunCommand(channel, *echo, 2000), MODULE_OK);
    }
    CATParserTable table;
    // The channel is built from table, so table is declared first: members are constructed in
    // declaration order and destroyed in reverse.
    CCOMChannel channel{table};
};

// The waits that ran out on the test clock, in order.
using Waits = std::vector<uint64_t>;

} // namespace

TEST(ChannelOpen, MissingPortFailsAndSubmitWhileStoppedCompletesAtOnce)
{
    CATParserTable table;
    CCOMChannel channel(table);
    // Open fails on a path with no device and leaves the channel stopped; Submit on a stopped
    // channel completes the command at once with MODULE_NO_ANSWER and queues nothing.
    EXPECT_FALSE(channel.Open("/nonexistent/ttyNOPE", 115200));
    auto cmd = Make<CATCmdQuerySignal>();
    channel.Submit(cmd.Get());
    EXPECT_TRUE(cmd->IsComplete(0));
    EXPECT_EQ(cmd->Result(), MODULE_NO_ANSWER);
    EXPECT_EQ(channel.QueueLength(), 0u);
}

TEST_F(Channel, CommandOf256BytesIsSentAndOf257IsNot)
{
    // The whole test on the test clock, so that the channel never sees its
    // time go back when the clock is put back.
    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    // 4 bytes of prefix, 251 or 252 letters and the final carriage return make 256 and 257 bytes,
    // so the 256-byte command is the longest that goes out.
    std::string body256 = "AT+Z" + std::string(251, 'A') + "\r";
    std::string body257 = "AT+Y" + std::string(252, 'B') + "\r";
    ASSERT_EQ(body256.size(), 256u);
    ASSERT_EQ(body257.size(), 257u);

    auto ok = Make<CATCmdRaw>(body256);
    EXPECT_EQ(ok->ByteCount(), 256u);
    EXPECT_EQ(RunCommand(channel, *ok, 2000), MODULE_CARD_ERROR) << "written and answered (ERROR: unknown to the card)";

    auto tooLong = Make<CATCmdRaw>(body257);
    // ByteCount 0 shows SetCommand refused the 257-byte text, so nothing is written for it.
    EXPECT_EQ(tooLong->ByteCount(), 0u);
    int32_t result = 0;
    // AdvanceThrough returns the waits that ran out while the call ran; only the caller's own 200
    // ms wait does, because the refused command never gets an answer.
    EXPECT_EQ(clock.AdvanceThrough([&] { result = RunCommand(channel, *tooLong, 200); }), Waits{200})
        << "its caller waits out its own time";
    EXPECT_EQ(result, MODULE_NO_ANSWER);

    // Not a signal poll: that one is dropped while the refused command may
    // still be queued.
    auto next = Make<CATCmdQueryBaud>();
    EXPECT_EQ(RunCommand(channel, *next, 2000), MODULE_OK) << "the following command still goes out";
    auto received = Received();
    for (const auto &line : received) EXPECT_EQ(line.find("AT+YBBB"), std::string::npos);
    // Received lines carry no carriage return, so the first 255 bytes of body256 stand for the
    // whole command, which reached the card once.
    EXPECT_EQ(CountReceived(body256.substr(0, 255)), 1u);
}

TEST_F(Channel, SignalPollIsDroppedWhileOtherCommandsWait)
{
    // With answers slowed, a, b and c are still pending when the poll is submitted, so the queue
    // is not empty.
    card->SetFault(Fault::Slow, 150);
    auto a = Make<CATCmdQueryBaud>();
    auto b = Make<CATCmdQueryBaud>();
    auto c = Make<CATCmdQueryBaud>();
    channel.Submit(a.Get());
    channel.Submit(b.Get());
    channel.Submit(c.Get());
    auto poll = Make<CATCmdQuerySignal>();
    channel.Submit(poll.Get());
    EXPECT_TRUE(poll->IsComplete(0)) << "dropped at once";
    EXPECT_EQ(poll->Result(), MODULE_NO_ANSWER);
    // c is submitted last, so its answer means all three went out.
    EXPECT_EQ(c->WaitResult(3000), MODULE_OK);
    EXPECT_EQ(CountReceived("AT+CSQ?"), 0u) << "a dropped poll is never written";

    // With an empty queue the poll goes out.
    auto alone = Make<CATCmdQuerySignal>();
    EXPECT_EQ(RunCommand(channel, *alone, 3000), MODULE_OK);
    EXPECT_EQ(CountReceived("AT+CSQ?"), 1u);
}

TEST_F(Channel, OneCommandOnTheWireAtATime)
{
    card->SetFault(Fault::Slow, 300);
    auto first = Make<CATCmdQueryBaud>();
    auto second = Make<CATCmdRaw>("AT\r");
    channel.Submit(first.Get());
    channel.Submit(second.Get());
    ASSERT_TRUE(card->WaitReceived(cardsim::Port::Interface1, 2, 2000)); // ATE0 and the first
    // IsComplete waits up to 50 ms; the slowed answer takes longer, so first is still on the wire
    // while second stays unsent.
    EXPECT_FALSE(first->IsComplete(50));
    EXPECT_EQ(card->ReceivedCount(cardsim::Port::Interface1), 2u) << "the second waits for the first's answer";
    EXPECT_EQ(first->WaitResult(2000), MODULE_OK);
    EXPECT_EQ(second->WaitResult(2000), MODULE_OK);
}

TEST_F(Channel, StopKeepsQueuedCommandsAndARestartSendsThem)
{
    card->SetFault(Fault::Silent);
    auto blocker = Make<CATCmdRaw>("AT\r");
    auto queued = Make<CATCmdQueryBaud>();
    channel.Submit(blocker.Get());
    channel.Submit(queued.Get());
    ASSERT_TRUE(card->WaitReceived(cardsim::Port::Interface1, 2, 2000));
    channel.Stop();
    channel.Stop(); // harmless
    // blocker has already been written and is no longer counted, so the one entry is the queued
    // command.
    EXPECT_EQ(channel.QueueLength(), 1u);
    EXPECT_FALSE(queued->IsComplete(0));

    card->SetFault(Fault::None);
    blocker->WaitResult(0); // its caller gives up: the send thread may move on
    // The same channel object is opened and started again; the queued command survives and goes
    // out once the card answers.
    ASSERT_TRUE(channel.Open(port, 115200));
    ASSERT_TRUE(channel.Start());
    EXPECT_EQ(queued->WaitResult(2000), MODULE_OK);
    EXPECT_EQ(CountReceived("AT+IPR?"), 1u);
}

TEST_F(Channel, RemovalEndsTheReceiveThreadAndWaitersGetTwo)
{
    auto before = Make<CATCmdQuerySignal>();
    ASSERT_EQ(RunCommand(channel, *before, 2000), MODULE_OK);
    card->Remove();
    auto cmd = Make<CATCmdQueryBaud>();
    {
        // The test clock is scoped to this block, so the polling below sleeps on the real clock.
        platform::TestClock clock;
        platform::ScopedClock scoped(clock);
        int32_t result = 0;
        EXPECT_EQ(clock.AdvanceThrough([&] { result = RunCommand(channel, *cmd, 300); }), Waits{300});
        EXPECT_EQ(result, MODULE_NO_ANSWER);
    }
    // Up to 100 sleeps of 10 ms give the receive thread about a second to notice the removal and
    // end.
    for (int i = 0; i < 100 && channel.IsReceiving(); ++i) platform::Sleep(10);
    EXPECT_FALSE(channel.IsReceiving());
    channel.Stop();
}

TEST(CDMAClock, RunsOnFromTheCaptureAcrossTheYearEnd)
{
    platform::ManualClock ticks(0xFFFFF000u); // the tick count wraps during the test
    platform::ScopedClock scope(ticks);
    CCDMAClock clock;
    EXPECT_FALSE(clock.IsCaptured());
    ASSERT_TRUE(clock.Capture(2007, 12, 31, 23, 59, 30));
    EXPECT_FALSE(clock.Capture(2008, 1, 1, 0, 0, 0)) << "captured once only";
    // The tick count starts at 0xFFFFF000 and wraps past zero after 4096 ms; 45999 ms after
    // 23:59:30 on 31 December is 00:00:15.999 on 1 January, and the fraction is dropped, giving
    // second 15.
    ticks.Advance(45 * 1000 + 999);
    TModuleTime t{};
    clock.Now(t);
    EXPECT_EQ(t.year, 2008);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 15);
}

TEST(CDMAClock, ImpossibleCapturedDatesGiveThePcTime)
{
    struct Case {
        int y, mo, d, h, mi, s;
    } bad[] = {{0, 0, 0, 0, 0, 0}, {2007, 2, 29, 0, 0, 0}, {2007, 13, 1, 0, 0, 0},
               {2007, 1, 1, 24, 0, 0}, {2007, 1, 1, 0, 60, 0}, {1600, 1, 1, 0, 0, 0}};
    // Each case is impossible: all zeros, 29 February 2007 (not a leap year), month 13, hour 24,
    // minute 60 and year 1600; Capture still takes it as the one capture.
    for (const auto &c : bad) {
        CCDMAClock clock;
        EXPECT_TRUE(clock.Capture(c.y, c.mo, c.d, c.h, c.mi, c.s));
        EXPECT_FALSE(clock.Capture(2008, 1, 1, 0, 0, 0)) << "still captured once only";
        TModuleTime t{};
        // Now gives the PC's local time instead, so year and month are checked against localtime_r
        // of the current time.
        clock.Now(t);
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        EXPECT_EQ(t.year, local.tm_year + 1900) << c.y << "-" << c.mo << "-" << c.d;
        EXPECT_EQ(t.month, local.tm_mon + 1);
    }
    CCDMAClock leap;
    // 2008 is a leap year, so 29 February is kept, and Now, called at once, stays on that day.
    leap.Capture(2008, 2, 29, 12, 0, 0);
    TModuleTime t{};
    leap.Now(t);
    EXPECT_EQ(t.day, 29) << "a leap day is a date";
}
