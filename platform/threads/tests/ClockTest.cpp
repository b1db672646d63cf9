// The injectable clock: the manual clock of one thread, and the test clock
// whose waits block until the test moves the time.
#include "platform/Clock.h"
#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <future>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace platform;

TEST(ManualClock, MovesOnlyWhenToldOrSleptOn)
{
    ManualClock clock(5000);
    ScopedClock scope(clock);
    EXPECT_EQ(GetTickCount(), 5000u);
    // On a ManualClock a Sleep is expected to move the time by its length rather than block: 5000
    // + 45000 = 50000.
    Sleep(45000);
    EXPECT_EQ(GetTickCount(), 50000u);
    clock.Advance(10);
    EXPECT_EQ(GetTickCount(), 50010u);
    // SleptMs counts only the 45000 of the Sleep; the Advance(10) is not counted.
    EXPECT_EQ(clock.SleptMs(), 45000u);

    Event set(true, true), unset;
    EXPECT_EQ(WaitLong({&unset, &set}, 30000), kWaitObject0 + 1) << "a signalled object ends the wait at once";
    EXPECT_EQ(WaitLong(unset, 30000), kWaitTimeout);
    // The first wait ended on the signalled object without moving the clock, so only the timed-out
    // wait adds to it: 50010 + 30000 = 80010.
    EXPECT_EQ(GetTickCount(), 80010u) << "a wait that times out moves the clock by its time-out";
}

TEST(ManualClock, TickCountWrapsAt32Bits)
{
    // The clock starts 16 ms below 2^32, so advancing 0x20 reaches 0x1'0000'0010; the 32-bit count
    // drops to 0x10, yet unsigned subtraction still gives 0x20.
    ManualClock clock(0xFFFFFFF0ull);
    ScopedClock scope(clock);
    uint32_t before = GetTickCount();
    clock.Advance(0x20);
    uint32_t after = GetTickCount();
    EXPECT_LT(after, before);
    EXPECT_EQ(static_cast<uint32_t>(after - before), 0x20u);
}

namespace {

constexpr uint64_t kStart = 1000;

// Runs the call on another thread.
template <class F> auto Async(F call) { return std::async(std::launch::async, call); }
// A zero wait only reports whether the call has already returned; it never waits for it.
template <class T> bool Done(std::future<T> &f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
// A real-time guard only: the call ends as soon as the clock lets it.
template <class T> bool Finishes(std::future<T> &f)
{
    // Ten seconds of real time only guards against a hang; the installed clock decides how long
    // the call waits in test time.
    return f.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

// A clock installed for the test.
class TestClockTest : public ::testing::Test {
protected:
    // Members are built in order and destroyed in reverse, so the scope installs an existing clock
    // and is removed before the clock is destroyed.
    TestClock clock{kStart};
    ScopedClock scope{clock};
};

} // namespace

TEST(TestClock, OneWaiterEndsByItsDeadlineOrItsObject)
{
    struct Case {
        const char *name;
        uint32_t timeoutMs;
        int signalled;       // index of the object set while the wait runs, -1 for none
        bool signalledFirst; // set before the wait starts
        uint64_t advanceMs;  // advanced once the wait runs (0: not at all)
        uint32_t result;
        uint64_t nowAfter;   // the clock once the wait returned
    } cases[] = {
        {"times out exactly at its deadline", 30000, -1, false, 30000, kWaitTimeout, kStart + 30000},
        {"a longer advance ends it too", 500, -1, false, 45000, kWaitTimeout, kStart + 45000},
        {"the second object signalled before the deadline", 60000, 1, false, 0, kWaitObject0 + 1, kStart},
        {"the first object signalled before the deadline", 60000, 0, false, 0, kWaitObject0, kStart},
        {"an object already signalled: no wait at all", 60000, 1, true, 0, kWaitObject0 + 1, kStart},
        {"no time-out: a plain wait, never on the clock", kInfinite, 0, false, 0, kWaitObject0, kStart},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case installs a fresh clock at kStart, and the scope inside the loop body removes
        // it at the end of each iteration.
        TestClock local(kStart);
        ScopedClock installed(local);
        Event a, b;
        Event *objects[] = {&a, &b};
        // An object set before the wait makes the wait return at once, so these cases skip the
        // checks for a waiter on the clock.
        if (c.signalledFirst) objects[c.signalled]->Set();
        auto wait = Async([&] { return WaitLong({&a, &b}, c.timeoutMs); });
        if (!c.signalledFirst) {
            if (c.timeoutMs == kInfinite) {
                // With kInfinite the wait is expected never to register with the clock, so this
                // only waits out the short guard.
                EXPECT_FALSE(local.WaitForWaiters(1, 50)) << "an infinite wait is not a waiter of the clock";
            } else {
                ASSERT_TRUE(local.WaitForWaiters(1));
                // The deadline counts from the start time, e.g. 1000 + 30000 = 31000 in the first
                // case.
                EXPECT_EQ(local.NextDeadline(), kStart + c.timeoutMs);
            }
            if (c.advanceMs) {
                // First case: advance 29999 and then 1 to land exactly on the deadline; second:
                // 499, then 45000 - 499 = 44501, overshooting the 1500 deadline.
                local.Advance(c.timeoutMs - 1);
                EXPECT_EQ(local.Waiters(), 1u) << "one millisecond before the deadline it still waits";
                EXPECT_FALSE(Done(wait));
                local.Advance(c.advanceMs - (c.timeoutMs - 1));
            }
            if (c.signalled >= 0) objects[c.signalled]->Set();
        }
        ASSERT_TRUE(Finishes(wait));
        EXPECT_EQ(wait.get(), c.result);
        // The clock ends where the advances left it: a wait ended by its object does not move it,
        // and one overshot by a long advance does not pull it back.
        EXPECT_EQ(local.NowMs(), c.nowAfter);
        EXPECT_EQ(local.Waiters(), 0u);
    }
}

TEST_F(TestClockTest, SleepsWakeInTheOrderOfTheirDeadlines)
{
    // Started in this order; the third and the fourth share a deadline.
    const uint32_t lengths[] = {300, 100, 200, 200};
    std::vector<std::future<uint64_t>> sleepers;
    for (size_t i = 0; i < 4; ++i) {
        // i is captured by value, so each sleeper keeps its own index while the loop variable
        // changes.
        sleepers.push_back(Async([&, i] {
            Sleep(lengths[i]);
            return clock.NowMs();
        }));
        // Waiting for i + 1 waiters before starting the next sleeper fixes the order in which they
        // began.
        ASSERT_TRUE(clock.WaitForWaiters(i + 1)); // so that the start order is known
    }
    // Deadlines come back sorted, and the two sleepers due at 1200 are both listed.
    EXPECT_EQ(clock.Deadlines(), (std::vector<uint64_t>{kStart + 100, kStart + 200, kStart + 200, kStart + 300}));

    // Each step reaches the next deadline and wakes the sleepers due then.
    const std::vector<size_t> steps[] = {{1}, {2, 3}, {0}};
    // Steps reach 1100 (sleeper 1), then 1200 (sleepers 2 and 3 together), then 1300 (sleeper 0).
    for (const auto &woken : steps) {
        SCOPED_TRACE(woken.front());
        ASSERT_TRUE(clock.AdvanceToNextDeadline());
        for (size_t i : woken) {
            ASSERT_TRUE(Finishes(sleepers[i]));
            EXPECT_EQ(sleepers[i].get(), kStart + lengths[i]) << "sleeper " << i << " woken at its own deadline";
        }
        for (size_t i = 0; i < 4; ++i) {
            // get() leaves a future invalid, which marks a sleeper whose result has already been
            // checked.
            if (!sleepers[i].valid()) continue; // already collected
            EXPECT_FALSE(Done(sleepers[i])) << "sleeper " << i << " woke too early";
        }
    }
    EXPECT_FALSE(clock.AdvanceToNextDeadline()) << "nothing left to wake";
    // With no deadlines left, the clock stays at the last one it reached, 1300.
    EXPECT_EQ(clock.NowMs(), kStart + 300);
}

TEST_F(TestClockTest, AdvanceWakesEveryPassedDeadlineAndKeepsTheOthers)
{
    Event never;
    // The three deadlines are 1100, 1250 and 6000.
    auto a = Async([&] { return WaitLong(never, 100); });
    auto b = Async([&] { return WaitLong(never, 250); });
    auto c = Async([&] { return WaitLong(never, 5000); });
    ASSERT_TRUE(clock.WaitForWaiters(3));
    EXPECT_FALSE(clock.WaitForWaiters(4, 20)) << "the guard ends a wait for waiters that never come";

    // Moving to 1250 passes 1100 and reaches 1250, so a and b time out while c, due at 6000,
    // remains.
    clock.Advance(250);
    ASSERT_TRUE(Finishes(a));
    ASSERT_TRUE(Finishes(b));
    EXPECT_EQ(a.get(), kWaitTimeout);
    EXPECT_EQ(b.get(), kWaitTimeout);
    EXPECT_EQ(clock.Waiters(), 1u);
    EXPECT_EQ(clock.NextDeadline(), kStart + 5000);
    EXPECT_FALSE(Done(c));

    // A wait started now counts from the present time.
    auto d = Async([&] { return WaitLong(never, 100); });
    // d begins at 1250, so its deadline is 1250 + 100 = 1350; a time-out counts from the moment
    // the wait starts.
    ASSERT_TRUE(clock.WaitForDeadline(kStart + 350));
    EXPECT_EQ(clock.NextDeadline(), kStart + 350);
    EXPECT_FALSE(clock.WaitForDeadline(kStart + 351, 20));
    // 1250 + 5000 = 6250 passes both 6000 and 1350.
    clock.Advance(5000);
    ASSERT_TRUE(Finishes(c));
    ASSERT_TRUE(Finishes(d));
    EXPECT_EQ(c.get(), kWaitTimeout);
    EXPECT_EQ(d.get(), kWaitTimeout);
}

TEST_F(TestClockTest, ACallThatWaitsAgainAndAgainIsFollowedStepByStep)
{
    Event never;
    auto call = Async([&] {
        Sleep(100);
        WaitLong(never, 2000);
        Sleep(30000);
        return clock.NowMs();
    });
    // The three timed waits are expected to be run out one after another, their time-outs listed
    // in order, ending at 1000 + 32100 = 33100.
    EXPECT_EQ(clock.TimeOutWaits(3), (std::vector<uint64_t>{100, 2000, 30000}));
    ASSERT_TRUE(Finishes(call));
    EXPECT_EQ(call.get(), kStart + 32100);
    // With no waiter arriving, the call gives an empty list once its guard runs out.
    EXPECT_TRUE(clock.TimeOutWaits(1, 20).empty()) << "no waiter came";

    uint64_t end = 0;
    // The call runs and its time-outs are listed: 33100 + 500 + 1500 = 35100, which is kStart +
    // 34100.
    EXPECT_EQ(clock.AdvanceThrough([&] {
        Sleep(500);
        WaitLong(never, 1500);
        end = clock.NowMs();
    }),
              (std::vector<uint64_t>{500, 1500}));
    EXPECT_EQ(end, kStart + 34100);
    Event set(true, true);
    // A wait on a signalled event never reaches the clock, so nothing is advanced.
    EXPECT_TRUE(clock.AdvanceThrough([&] { WaitLong(set, 60000); }).empty()) << "a call that never waits";
}

TEST_F(TestClockTest, ADeadlineKeptAsATimeIsNotMovedByAnAdvanceBeforeTheWait)
{
    Event never;
    Waitable *objects[] = {&never};
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The loop reads the time, the clock moves on, then the loop waits: its
    // deadline has passed, and the wait ends at once.
    const uint64_t deadline = GetTickCount64() + 100;
    // The deadline computed before was 1000 + 100 = 1100, and the clock is now 1100, so it has
    // already been reached.
    clock.Advance(100);
    uint32_t result = 0;
    int ready = -1;
    EXPECT_EQ(clock.AdvanceThrough([&] {
        result = WaitLongUntil(objects, 1, deadline);
        pollfd p{fds[0], POLLIN, 0};
        // PollLongUntil returns 0 ready descriptors when the deadline has passed, just as poll
        // does on a time-out.
        ready = PollLongUntil(&p, 1, deadline);
    }),
              std::vector<uint64_t>{});
    EXPECT_EQ(result, kWaitTimeout);
    EXPECT_EQ(ready, 0);

    // A deadline still ahead is waited for, to the millisecond.
    auto wait = Async([&] { return WaitLongUntil(objects, 1, deadline + 50); });
    auto poll = Async([&] {
        pollfd p{fds[0], POLLIN, 0};
        return PollLongUntil(&p, 1, deadline + 70);
    });
    ASSERT_TRUE(clock.WaitForWaiters(2));
    // The deadlines are absolute times, 1150 and 1170, listed in order.
    EXPECT_EQ(clock.Deadlines(), (std::vector<uint64_t>{deadline + 50, deadline + 70}));
    // Reaching 1150 ends the event wait, while the poll, due at 1170, keeps waiting.
    clock.Advance(50);
    ASSERT_TRUE(Finishes(wait));
    EXPECT_EQ(wait.get(), kWaitTimeout);
    EXPECT_FALSE(Done(poll));
    // A written byte makes the read end ready, so the poll returns 1 before its deadline without
    // the clock moving.
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    ASSERT_TRUE(Finishes(poll));
    EXPECT_EQ(poll.get(), 1);
    close(fds[0]);
    close(fds[1]);
}

TEST_F(TestClockTest, ElapsedTimeOnTheTickCountSurvivesItsWrap)
{
    // Each Sleep(30) adds 30 ms of elapsed time: 30, 60, 90, 120, so the loop stops after four
    // steps; the clock then reads 2^32 + 70.
    TestClock late(0xFFFFFFFFull - 49); // the 32-bit tick count wraps 50 ms in
    ScopedClock installed(late);
    // The programs' pattern: wait in steps until a 32-bit elapsed time is reached.
    auto loop = Async([] {
        const uint32_t start = GetTickCount();
        int steps = 0;
        while (GetTickCount() - start < 100) {
            Sleep(30);
            ++steps;
        }
        return std::make_pair(steps, GetTickCount() - start);
    });
    for (int i = 0; i < 4; ++i) {
        // Each Sleep must be registered before the clock steps, so each advance lands exactly on
        // that sleep's deadline.
        ASSERT_TRUE(late.WaitForWaiters(1)) << "step " << i;
        late.AdvanceToNextDeadline();
    }
    ASSERT_TRUE(Finishes(loop));
    auto [steps, elapsed] = loop.get();
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(elapsed, 120u);
    EXPECT_EQ(GetTickCount(), 70u) << "the tick count wrapped";
    EXPECT_EQ(GetTickCount64(), 0x100000000ull + 70) << "the 64-bit count did not";
    EXPECT_EQ(late.NowMs(), 0xFFFFFFFFull - 49 + 120);
}

TEST_F(TestClockTest, PollWaitsOnTheClockAndReportsTheReadyDescriptor)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    auto pollOnce = [&] {
        // poll ignores a negative descriptor, leaving 1 as the count of ready descriptors.
        pollfd p[2] = {{-1, POLLIN, 0}, {fds[0], POLLIN, 0}};
        int ready = PollLong(p, 2, 60000);
        return std::make_pair(ready, p[1].revents);
    };

    auto timesOut = Async(pollOnce);
    ASSERT_TRUE(clock.WaitForWaiters(1));
    // The wait runs out its full 60000 ms, so 0 descriptors are ready and revents stays 0.
    clock.Advance(60000);
    ASSERT_TRUE(Finishes(timesOut));
    EXPECT_EQ(timesOut.get(), std::make_pair(0, short(0)));

    auto readable = Async(pollOnce);
    ASSERT_TRUE(clock.WaitForWaiters(1));
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    ASSERT_TRUE(Finishes(readable));
    EXPECT_EQ(readable.get(), std::make_pair(1, short(POLLIN)));
    // The second poll ended on the written byte, so the clock stays at the end of the first poll's
    // time-out.
    EXPECT_EQ(clock.NowMs(), kStart + 60000);

    // A descriptor among events, in the multi-object wait.
    Event stop;
    FdWaitable input(fds[0], POLLIN);
    // The byte written earlier was never read, so FdWaitable's zero-time poll finds the pipe ready
    // at index 1.
    EXPECT_EQ(WaitLong({&stop, &input}, 1000), kWaitObject0 + 1);
    close(fds[1]);
    close(fds[0]);
}

TEST(TestClock, StartsAtTheSystemClocksTimeUnlessToldOtherwise)
{
    const uint64_t before = SystemClock().NowMs();
    TestClock clock;
    EXPECT_GE(clock.NowMs(), before);
    // A default TestClock starts at the system time when it is made, between the two readings
    // taken around it.
    EXPECT_LE(clock.NowMs(), SystemClock().NowMs());
    EXPECT_EQ(TestClock(42).NowMs(), 42u);
}

TEST(TestClockRemoval, EndsThePendingWaitsAndGivesTheSystemClockBack)
{
    Event never;
    std::future<uint32_t> wait;
    {
        TestClock clock(7);
        ScopedClock scope(clock);
        wait = std::async(std::launch::async, [&] { return WaitLong(never, 60000); });
        ASSERT_TRUE(clock.WaitForWaiters(1));
        EXPECT_EQ(GetTickCount(), 7u);
    } // the clock is removed, then destroyed, while the other thread waits
    // Removing the clock is expected to end the pending 60000 ms wait as a time-out instead of
    // leaving it blocked.
    ASSERT_EQ(wait.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(wait.get(), kWaitTimeout);
    const uint32_t before = static_cast<uint32_t>(SystemClock().NowMs());
    const uint32_t tick = GetTickCount();
    // Unsigned differences bound the tick between two system readings, even if the 32-bit count
    // wraps between them.
    EXPECT_LE(tick - before, static_cast<uint32_t>(SystemClock().NowMs()) - before) << "the system clock's time";
    EXPECT_EQ(&CurrentClock(), &SystemClock());
}

TEST(SystemClock, PollAndWaitsBehaveAsTheSystemCallsDo)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pollfd p{fds[0], POLLIN, 0};
    EXPECT_EQ(PollLong(&p, 1, 0), 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    // The byte is already there, so the long time-out is not waited for.
    EXPECT_EQ(PollLong(&p, 1, 60000), 1);
    EXPECT_EQ(p.revents, POLLIN);
    Event set(true, true);
    EXPECT_EQ(WaitLong(set, 60000), kWaitObject0);
    close(fds[0]);
    close(fds[1]);
}
