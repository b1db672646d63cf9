// Events, waits and threads.
#include "platform/CThread.h"
#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace platform;

TEST(Event, ManualResetStaysSignalledUntilReset)
{
    Event e(true, false);
    EXPECT_EQ(WaitForObject(e, 0), kWaitTimeout);
    e.Set();
    // A manual-reset TryAcquire only reads the state, so a second check still succeeds.
    EXPECT_EQ(WaitForObject(e, 0), kWaitObject0);
    EXPECT_EQ(WaitForObject(e, 0), kWaitObject0);
    e.Reset();
    EXPECT_EQ(WaitForObject(e, 0), kWaitTimeout);
}

TEST(Event, AutoResetReleasesOneWaiterPerSet)
{
    Event e(false, true);
    // An auto-reset TryAcquire clears the state and drains the eventfd, so only the first check
    // succeeds.
    EXPECT_EQ(WaitForObject(e, 0), kWaitObject0);
    EXPECT_EQ(WaitForObject(e, 0), kWaitTimeout);
}

TEST(Event, WaitOnTwoReturnsLowestSignalledIndex)
{
    Event a, b;
    b.Set();
    // WaitForObjects tries the objects in index order and returns the first it acquires, so with
    // both set index 0 wins.
    EXPECT_EQ(WaitForObjects({&a, &b}, 0), kWaitObject0 + 1);
    a.Set();
    EXPECT_EQ(WaitForObjects({&a, &b}, 0), kWaitObject0);
}

TEST(Event, WaitWakesWhenAnotherThreadSets)
{
    Event a, b;
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        b.Set();
    });
    EXPECT_EQ(WaitForObjects({&a, &b}, kInfinite), kWaitObject0 + 1);
    setter.join();
}

TEST(Event, TimedWaitRunsItsTime)
{
    Event e;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForObject(e, 50), kWaitTimeout);
    // The steady clock shows that at least 50 ms of real time passed.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(Event, AutoResetUnderContentionReleasesExactlyOnePerSet)
{
    Event e(false, false);
    std::atomic<int> woken{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            while (!done) {
                if (WaitForObject(e, 10) == kWaitObject0) ++woken;
            }
        });
    for (int i = 0; i < 100; ++i) {
        // Set returns early while the event is still set, so waiting until a waiter clears it
        // makes each of the 100 Sets a separate signal, and woken == 100 shows none released two
        // waiters.
        e.Set();
        while (e.IsSet()) std::this_thread::yield();
    }
    done = true;
    for (auto &t : waiters) t.join();
    EXPECT_EQ(woken.load(), 100);
}

namespace {
class CountingThread : public CThread {
public:
    Event go;
    std::atomic<int> runs{0};

protected:
    uint32_t Run() override
    {
        WaitForObject(go, kInfinite);
        // The exit code is the run count plus 40: 41 on the first run, 42 on the second.
        return static_cast<uint32_t>(++runs + 40);
    }
};
} // namespace

TEST(CThread, StartRunWaitAndRestart)
{
    CountingThread t;
    EXPECT_FALSE(t.HasHandle());
    EXPECT_FALSE(t.IsRunning());
    ASSERT_TRUE(t.Start());
    EXPECT_TRUE(t.IsRunning());
    EXPECT_TRUE(t.Start()) << "starting a running thread succeeds without a second thread";
    EXPECT_EQ(t.Wait(10), kWaitTimeout);
    t.go.Set();
    EXPECT_EQ(t.Wait(kInfinite), kWaitObject0);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(t.ExitCode(), 41u);
    EXPECT_EQ(t.runs.load(), 1);
    uint32_t firstId = t.ThreadId();
    ASSERT_TRUE(t.Start()); // go is still set: runs again at once
    EXPECT_EQ(t.Wait(kInfinite), kWaitObject0);
    EXPECT_EQ(t.ExitCode(), 42u);
    // A restart runs on a new thread with a new id.
    EXPECT_NE(t.ThreadId(), firstId);
}
