// Time as the suite sees it: a 32-bit millisecond tick count, Sleep and the
// long waits on objects, all read through one replaceable clock so that
// tests can run the long waits of the programs (5 s, 30 s, 45 s) on a clock
// they move themselves.
//
// The clock in force is one per process: the platform is a shared library,
// so the engine, the service libraries, the programs and the simulated card
// of a test all wait on the same clock.
#pragma once

#include "platform/Sync.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <vector>

struct pollfd;

namespace platform {

class IClock {
public:
    virtual ~IClock() = default;
    // Monotonic milliseconds since an arbitrary start.
    virtual uint64_t NowMs() = 0;
    virtual void SleepMs(uint32_t milliseconds) = 0;
    // Waits until one of the objects is signalled or the time-out passes on
    // this clock: kWaitObject0 + index (the lowest signalled index),
    // kWaitTimeout or kWaitFailed.
    virtual uint32_t WaitAnyMs(Waitable *const *objects, size_t count, uint32_t milliseconds) = 0;
    // The same until the clock shows deadlineMs (a time of NowMs): a loop
    // that keeps its deadlines as times waits with this, so that the clock
    // cannot move between its look at the time and its wait.
    virtual uint32_t WaitAnyUntil(Waitable *const *objects, size_t count, uint64_t deadlineMs);
    uint32_t WaitMs(Waitable &object, uint32_t milliseconds)
    {
        Waitable *one = &object;
        return WaitAnyMs(&one, 1, milliseconds);
    }

protected:
    // SetClock calls these when the clock becomes the current one and when
    // it stops being it. A clock whose waits can block until a test moves it
    // ends them in Released: SetClock then waits until every call that
    // reached the clock through the functions below has returned, so that
    // the clock may be destroyed once it is no longer current.
    virtual void Installed() {}
    virtual void Released() {}

private:
    friend struct ClockAccess;
    std::atomic<int> m_calls{0}; // calls in progress through the functions below
};

// The real monotonic clock.
IClock &SystemClock();
// The clock in force: the system clock unless a test installed another.
// Prefer the functions below, which keep a replaced clock alive until
// their call returns.
IClock &CurrentClock();
// Installs a clock (null restores the system clock). The caller keeps
// ownership; once SetClock returns, the previous clock is no longer used.
void SetClock(IClock *clock);

// Milliseconds from the current clock, wrapping at 2^32 like GetTickCount.
uint32_t GetTickCount();
// The same without the wrap, for deadlines kept as 64-bit times.
uint64_t GetTickCount64();
void Sleep(uint32_t milliseconds);
// Waits on one or several objects through the current clock. A time-out of
// 0 only tests the objects and kInfinite is a plain wait: neither involves
// the clock.
uint32_t WaitLong(Waitable &object, uint32_t milliseconds);
uint32_t WaitLong(std::initializer_list<Waitable *> objects, uint32_t milliseconds);
uint32_t WaitLong(Waitable *const *objects, size_t count, uint32_t milliseconds);
// poll() whose time-out runs on the current clock: the same arguments and
// results (revents filled, the count of ready descriptors, 0 after the
// time-out, -1 on error); a negative time-out waits without one.
int PollLong(pollfd *fds, size_t count, int timeoutMs);

// The same with a deadline on the current clock's time (GetTickCount64)
// instead of a time-out, for loops that keep their deadlines as times.
constexpr uint64_t kNoDeadline = UINT64_MAX;
uint32_t WaitLongUntil(Waitable *const *objects, size_t count, uint64_t deadlineMs);
int PollLongUntil(pollfd *fds, size_t count, uint64_t deadlineMs);

// A clock that only moves when told to, or when someone sleeps or waits on
// it: a wait that its objects do not end at once moves the clock by its
// whole time-out and returns. Sound only while one thread waits on it; with
// several, use TestClock.
class ManualClock : public IClock {
public:
    explicit ManualClock(uint64_t startMs = 1000) : m_now(startMs) {}
    uint64_t NowMs() override { return m_now.load(); }
    void SleepMs(uint32_t milliseconds) override;
    uint32_t WaitAnyMs(Waitable *const *objects, size_t count, uint32_t milliseconds) override;
    void Advance(uint64_t milliseconds) { m_now.fetch_add(milliseconds); }
    uint64_t SleptMs() const { return m_slept.load(); }

private:
    std::atomic<uint64_t> m_now;
    std::atomic<uint64_t> m_slept{0};
};

// A deterministic clock for tests of several threads. Time is virtual and
// moves only by Advance. A sleep or a wait with a finite time-out blocks
// until the test advances the time to its deadline (counted from the time
// at which it started) or, for a wait, until one of its objects is
// signalled; waits without a time-out are plain waits and do not count as
// waiting on the clock.
//
// The usual pattern: run the blocking call on another thread, let
// WaitForWaiters(n) see it waiting, Advance past its time-out, join.
//
// Removing the clock (SetClock, ScopedClock, or its destruction) ends the
// waits still pending on it as timed out.
//
// By default it starts at the system clock's present time, so that what the
// threads of a test scheduled on the system clock before it was installed
// stays due as soon as it was.
class TestClock : public IClock {
public:
    TestClock() : TestClock(SystemClock().NowMs()) {}
    explicit TestClock(uint64_t startMs) : m_now(startMs) {}
    ~TestClock() override;
    TestClock(const TestClock &) = delete;
    TestClock &operator=(const TestClock &) = delete;

    uint64_t NowMs() override { return m_now.load(std::memory_order_acquire); }
    void SleepMs(uint32_t milliseconds) override;
    uint32_t WaitAnyMs(Waitable *const *objects, size_t count, uint32_t milliseconds) override;
    uint32_t WaitAnyUntil(Waitable *const *objects, size_t count, uint64_t deadlineMs) override;

    // Moves the time on, waking every waiter whose deadline it passes, in
    // the order of their deadlines (and of their start for equal ones). A
    // woken thread that waits again counts from the time it then reads.
    void Advance(uint64_t milliseconds);
    // Advances to the earliest pending deadline; false when none is pending.
    bool AdvanceToNextDeadline();
    // The earliest pending deadline, on this clock's time.
    std::optional<uint64_t> NextDeadline() const;
    // The pending deadlines, earliest first (for test messages).
    std::vector<uint64_t> Deadlines() const;
    // Threads waiting on the clock with a finite time-out.
    size_t Waiters() const;
    // Blocks until at least count threads wait on the clock; false when that
    // has not happened within guardMs of real time (a test failure).
    bool WaitForWaiters(size_t count, uint32_t guardMs = 10000);
    // Blocks until a thread waits on the clock with exactly this deadline
    // (NowMs() + its time-out, when the time has not moved since it began);
    // false when none did within guardMs of real time.
    bool WaitForDeadline(uint64_t deadline, uint32_t guardMs = 10000);
    // Lets count waits run out one after another, as a call that waits on
    // the clock several times in a row needs: each time, waits for a waiter
    // and advances to the earliest deadline. Returns the time each step
    // advanced; shorter when no waiter came within the guard.
    std::vector<uint64_t> TimeOutWaits(size_t count, uint32_t guardMs = 10000);
    // Runs the call on another thread and, until it returns, advances to the
    // earliest deadline whenever a thread waits on the clock. Returns the
    // time each step advanced: empty when the call never waited on the clock.
    // Meant for waits that only time can end (a card that does not answer):
    // a wait that something else would end soon is cut short.
    std::vector<uint64_t> AdvanceThrough(const std::function<void()> &call);

protected:
    void Installed() override;
    void Released() override;

private:
    struct Waiter {
        uint64_t deadline;
        uint64_t order;
        Event wake{true, false};
    };
    // A finite wait: its deadline is the given time, or now + it when relative.
    uint32_t Wait(Waitable *const *objects, size_t count, uint64_t time, bool relative);
    void AdvanceToLocked(uint64_t target);
    void ReleaseAllLocked();

    std::atomic<uint64_t> m_now; // written under m_lock
    mutable std::mutex m_lock;
    std::condition_variable m_waitersChanged;
    std::vector<Waiter *> m_waiters; // guarded by m_lock; sorted by (deadline, order)
    uint64_t m_nextOrder = 0;        // guarded by m_lock
    size_t m_inside = 0;             // threads in a finite wait; guarded by m_lock
    bool m_released = false;         // guarded by m_lock
};

// Installs a clock for the lifetime of a scope (tests).
class ScopedClock {
public:
    explicit ScopedClock(IClock &clock) { SetClock(&clock); }
    ~ScopedClock() { SetClock(nullptr); }
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;
};

} // namespace platform
