/*
 * Routes the tick, sleep and wait calls through a replaceable clock: the real steady clock by
 * default, or an installed IClock such as TestClock, whose time moves only when a test advances
 * it. A ClockCall pins the installed clock for one call by counting itself on it under a shared
 * lock. SetClock swaps the pointer under the exclusive lock and then waits for that count to reach
 * zero, so the old clock may be destroyed once SetClock returns. TestClock keeps its sleeping
 * threads in a list sorted by deadline; Advance and its variants move the time and wake each
 * waiter that is due, and Released wakes them all when the clock is taken out. Waits of zero or
 * without end skip the clock and go straight to the objects or to poll().
 */
#include "platform/Clock.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <poll.h>
#include <shared_mutex>
#include <thread>

namespace platform {

// Gives this file's code one way to reach the call count and the Installed and Released hooks of
// any IClock.
struct ClockAccess {
    static std::atomic<int> &Calls(IClock &clock) { return clock.m_calls; }
    static void Installed(IClock &clock) { clock.Installed(); }
    static void Released(IClock &clock) { clock.Released(); }
};

namespace {

class RealClock : public IClock {
public:
    uint64_t NowMs() override
    {
        using namespace std::chrono;
        return static_cast<uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void SleepMs(uint32_t milliseconds) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    uint32_t WaitAnyMs(Waitable *const *objects, size_t count, uint32_t milliseconds) override
    {
        return WaitForObjects(objects, count, milliseconds);
    }
};

// A null g_clock stands for the real clock; SetClock stores null instead of &g_realClock, so
// ClockCall never counts calls on the real clock.
RealClock g_realClock;
std::atomic<IClock *> g_clock{nullptr};
// Taken shared while a call picks the clock and counts itself on it, and
// exclusively while the clock is replaced: once the replacement is done, no
// new call can reach the old clock.
std::shared_mutex g_swapLock;

// One call into the current clock; an installed clock stays alive (SetClock
// waits) until the call is over.
class ClockCall {
public:
    // The load and the increment happen under the shared lock, so SetClock cannot swap the clock
    // and read the count between them: a call is either counted on the old clock before the swap
    // or sees the new one.
    ClockCall()
    {
        std::shared_lock<std::shared_mutex> guard(g_swapLock);
        IClock *clock = g_clock.load(std::memory_order_acquire);
        if (clock) {
            ClockAccess::Calls(*clock).fetch_add(1, std::memory_order_acq_rel);
            m_clock = clock;
        }
    }
    ~ClockCall()
    {
        if (m_clock) ClockAccess::Calls(*m_clock).fetch_sub(1, std::memory_order_acq_rel);
    }
    ClockCall(const ClockCall &) = delete;
    ClockCall &operator=(const ClockCall &) = delete;

    bool IsSystem() const { return m_clock == nullptr; }
    // With no installed clock the call falls through to the real clock, which SetClock never waits
    // on.
    IClock *operator->() const { return m_clock ? m_clock : &g_realClock; }

private:
    IClock *m_clock = nullptr;
};

} // namespace

// Turns an absolute deadline into a relative wait on this clock's own time. For example, now 1000
// and deadline 1500 give a wait of 500; a deadline already past gives 0, which only tests the
// objects. The cap at kInfinite - 1 keeps a distant deadline from being read as a wait without
// end.
uint32_t IClock::WaitAnyUntil(Waitable *const *objects, size_t count, uint64_t deadlineMs)
{
    const uint64_t now = NowMs();
    const uint64_t left = deadlineMs > now ? deadlineMs - now : 0;
    return WaitAnyMs(objects, count, static_cast<uint32_t>(std::min<uint64_t>(left, kInfinite - 1)));
}

IClock &SystemClock() { return g_realClock; }

// Unlike the wrappers below, this takes neither the lock nor a count, so the reference it returns
// is not kept alive across a SetClock.
IClock &CurrentClock()
{
    IClock *clock = g_clock.load(std::memory_order_acquire);
    return clock ? *clock : g_realClock;
}

// Passing the real clock is the same as passing null. Installing the clock already in force
// returns at once, without calling Installed again.
void SetClock(IClock *clock)
{
    if (clock == &g_realClock) clock = nullptr;
    IClock *previous;
    {
        std::unique_lock<std::shared_mutex> guard(g_swapLock);
        previous = g_clock.load(std::memory_order_relaxed);
        if (previous == clock) return;
        // Installed runs before the store, so the clock is ready (TestClock clears its released
        // flag) before any call can reach it.
        if (clock) ClockAccess::Installed(*clock);
        g_clock.store(clock, std::memory_order_release);
    }
    if (!previous) return;
    ClockAccess::Released(*previous);
    // The calls still inside the old clock were ended by Released or are
    // short; the caller may destroy the clock once they are out.
    while (ClockAccess::Calls(*previous).load(std::memory_order_acquire) != 0)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// The result is cut to 32 bits and wraps about every 49.7 days of clock time; GetTickCount64 keeps
// the full value.
uint32_t GetTickCount()
{
    ClockCall clock;
    return static_cast<uint32_t>(clock->NowMs());
}

uint64_t GetTickCount64()
{
    ClockCall clock;
    return clock->NowMs();
}

void Sleep(uint32_t milliseconds)
{
    ClockCall clock;
    clock->SleepMs(milliseconds);
}

uint32_t WaitLong(Waitable &object, uint32_t milliseconds)
{
    Waitable *one = &object;
    return WaitLong(&one, 1, milliseconds);
}

uint32_t WaitLong(std::initializer_list<Waitable *> objects, uint32_t milliseconds)
{
    return WaitLong(objects.begin(), objects.size(), milliseconds);
}

uint32_t WaitLong(Waitable *const *objects, size_t count, uint32_t milliseconds)
{
    // A zero wait only tests the objects and an infinite one never times out, so neither needs the
    // clock, and a TestClock never sees them.
    if (milliseconds == 0 || milliseconds == kInfinite) return WaitForObjects(objects, count, milliseconds);
    ClockCall clock;
    return clock->WaitAnyMs(objects, count, milliseconds);
}

uint32_t WaitLongUntil(Waitable *const *objects, size_t count, uint64_t deadlineMs)
{
    // Without a deadline the wait is infinite, and it bypasses the clock like the infinite case
    // above.
    if (deadlineMs == kNoDeadline) return WaitForObjects(objects, count, kInfinite);
    ClockCall clock;
    return clock->WaitAnyUntil(objects, count, deadlineMs);
}

namespace {

// poll() on the clock: a relative time-out or a deadline.
int PollOnClock(pollfd *fds, size_t count, uint64_t time, bool relative)
{
    {
        ClockCall clock;
        // On the real clock poll() does the whole wait; a deadline becomes a relative time, capped
        // at INT_MAX because poll() takes an int.
        if (clock.IsSystem()) {
            uint64_t left = time;
            if (!relative) {
                const uint64_t now = clock->NowMs();
                left = time > now ? time - now : 0;
            }
            return poll(fds, count, static_cast<int>(std::min<uint64_t>(left, INT_MAX)));
        }
        // With an installed clock each descriptor becomes an FdWaitable. At most 63 are allowed so
        // that a TestClock can add its own wake event within 64 slots; no descriptors at all gives
        // -1.
        if (count == 0 || count > 63) return -1;
        std::vector<FdWaitable> descriptors;
        descriptors.reserve(count);
        for (size_t i = 0; i < count; ++i) descriptors.emplace_back(fds[i].fd, fds[i].events);
        std::vector<Waitable *> objects;
        for (auto &d : descriptors) objects.push_back(&d);
        const uint32_t result = relative ? clock->WaitAnyMs(objects.data(), count, static_cast<uint32_t>(time))
                                         : clock->WaitAnyUntil(objects.data(), count, time);
        // The clock only says that something is ready or that time ran out; the zero poll after
        // the ClockCall ends fills in revents, and after a time-out it returns 0 if nothing became
        // ready.
        if (result == kWaitFailed) return -1;
    }
    // What is ready now, with the events poll() reports.
    return poll(fds, count, 0);
}

} // namespace

int PollLong(pollfd *fds, size_t count, int timeoutMs)
{
    // A negative time-out means waiting without end and zero means testing now; neither involves
    // the clock.
    if (timeoutMs <= 0) return poll(fds, count, timeoutMs < 0 ? -1 : 0);
    return PollOnClock(fds, count, static_cast<uint64_t>(timeoutMs), true);
}

int PollLongUntil(pollfd *fds, size_t count, uint64_t deadlineMs)
{
    if (deadlineMs == kNoDeadline) return poll(fds, count, -1);
    return PollOnClock(fds, count, deadlineMs, false);
}

// --- ManualClock

uint32_t ManualClock::WaitAnyMs(Waitable *const *objects, size_t count, uint32_t milliseconds)
{
    // Objects are only tested, not waited on, unless the wait is infinite. If none is ready, the
    // clock jumps forward by the whole wait and reports a time-out: now 100 and a wait of 250 end
    // with now 350.
    if (count != 0) {
        uint32_t now = WaitForObjects(objects, count, milliseconds == kInfinite ? kInfinite : 0);
        if (now != kWaitTimeout) return now;
    }
    SleepMs(milliseconds);
    return kWaitTimeout;
}

void ManualClock::SleepMs(uint32_t milliseconds)
{
    // Each sleep adds to both the total slept and the current time; the yield lets other threads
    // run, since no real time passes.
    m_slept.fetch_add(milliseconds);
    m_now.fetch_add(milliseconds);
    std::this_thread::yield();
}

// --- TestClock

TestClock::~TestClock()
{
    // The clock is uninstalled first so that no new ClockCall reaches it. Then the remaining
    // waiters are woken, and the destructor waits until m_inside is 0, so no thread still uses
    // m_waiters or a waiter's event.
    if (&CurrentClock() == this) SetClock(nullptr);
    std::unique_lock<std::mutex> guard(m_lock);
    // Threads that called the clock directly rather than through WaitLong.
    ReleaseAllLocked();
    m_waitersChanged.wait(guard, [&] { return m_inside == 0; });
}

void TestClock::SleepMs(uint32_t milliseconds)
{
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    // A sleep without end blocks on a local event that no other code can reach, so test time never
    // ends it.
    if (milliseconds == kInfinite) {
        Event never;
        WaitForObject(never, kInfinite);
        return;
    }
    WaitAnyMs(nullptr, 0, milliseconds);
}

uint32_t TestClock::WaitAnyMs(Waitable *const *objects, size_t count, uint32_t milliseconds)
{
    // Wait copies the objects and its own wake event into one array of 64 slots, so 63 is the most
    // objects a wait may take.
    if (count > 63) return kWaitFailed;
    if (milliseconds == 0 || milliseconds == kInfinite) {
        if (count != 0) return WaitForObjects(objects, count, milliseconds);
        if (milliseconds == kInfinite) SleepMs(kInfinite);
        return kWaitTimeout;
    }
    return Wait(objects, count, milliseconds, true);
}

uint32_t TestClock::WaitAnyUntil(Waitable *const *objects, size_t count, uint64_t deadlineMs)
{
    if (count > 63) return kWaitFailed;
    if (deadlineMs == kNoDeadline) {
        if (count != 0) return WaitForObjects(objects, count, kInfinite);
        SleepMs(kInfinite);
        return kWaitTimeout;
    }
    return Wait(objects, count, deadlineMs, false);
}

uint32_t TestClock::Wait(Waitable *const *objects, size_t count, uint64_t time, bool relative)
{
    // An object that is signalled already ends the wait before it is one.
    if (count != 0) {
        const uint32_t now = WaitForObjects(objects, count, 0);
        if (now != kWaitTimeout) return now;
    }
    Waiter waiter;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Once the clock is released, new waits end at once with a time-out, so threads cannot
        // hang on a clock that nobody advances.
        if (m_released) return kWaitTimeout;
        const uint64_t now = m_now.load(std::memory_order_relaxed);
        // A relative time counts from test time: now 1000 and a wait of 300 give a deadline of
        // 1300.
        waiter.deadline = relative ? now + time : time;
        // A relative wait is never 0 here, so only an absolute deadline at or before now ends the
        // wait at this point.
        if (waiter.deadline <= now) return kWaitTimeout; // already passed: the objects were tested
        waiter.order = m_nextOrder++;
        // The list is sorted by deadline and then by arrival order, so its front is the earliest
        // waiter and waiters with the same deadline wake in the order they came.
        auto at = std::upper_bound(m_waiters.begin(), m_waiters.end(), &waiter, [](Waiter *a, Waiter *b) {
            return a->deadline != b->deadline ? a->deadline < b->deadline : a->order < b->order;
        });
        m_waiters.insert(at, &waiter);
        // m_inside counts threads between listing and unlisting themselves; the destructor waits
        // for it to reach zero.
        ++m_inside;
    }
    // Wakes WaitForWaiters, WaitForDeadline and the other helpers that watch for a new waiter.
    m_waitersChanged.notify_all();

    // The objects come first: one signalled as the deadline passes wins.
    Waitable *all[64];
    std::copy(objects, objects + count, all);
    all[count] = &waiter.wake;
    uint32_t result = WaitForObjects(all, count + 1, kInfinite);

    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Still listed when an object ended the wait; Advance and Released
        // unlist the waiters they wake (and are done with the event then).
        auto it = std::find(m_waiters.begin(), m_waiters.end(), &waiter);
        if (it != m_waiters.end()) m_waiters.erase(it);
        --m_inside;
        // Under the lock: the destructor may be waiting for this very change.
        m_waitersChanged.notify_all();
    }
    // Index count is the wake event, which fires when the deadline passes or the clock is
    // released; both are reported as a time-out.
    if (result == kWaitFailed || result < kWaitObject0 + count) return result;
    return kWaitTimeout;
}

void TestClock::Advance(uint64_t milliseconds)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        AdvanceToLocked(m_now.load(std::memory_order_relaxed) + milliseconds);
    }
    m_waitersChanged.notify_all();
}

bool TestClock::AdvanceToNextDeadline()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_waiters.empty()) return false;
        AdvanceToLocked(m_waiters.front()->deadline);
    }
    m_waitersChanged.notify_all();
    return true;
}

// Time moves in steps, so each woken waiter sees now equal to its own deadline. For example, now 0
// with waiters at 100 and 250 and a target of 300: 100 is woken at now 100, 250 at now 250, and
// now ends at 300. std::max keeps now from going back.
void TestClock::AdvanceToLocked(uint64_t target)
{
    while (!m_waiters.empty() && m_waiters.front()->deadline <= target) {
        Waiter *due = m_waiters.front();
        m_waiters.erase(m_waiters.begin());
        m_now.store(std::max(m_now.load(std::memory_order_relaxed), due->deadline), std::memory_order_release);
        due->wake.Set();
    }
    m_now.store(std::max(m_now.load(std::memory_order_relaxed), target), std::memory_order_release);
}

std::optional<uint64_t> TestClock::NextDeadline() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_waiters.empty()) return std::nullopt;
    return m_waiters.front()->deadline;
}

std::vector<uint64_t> TestClock::Deadlines() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<uint64_t> deadlines;
    for (const Waiter *w : m_waiters) deadlines.push_back(w->deadline);
    return deadlines;
}

size_t TestClock::Waiters() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_waiters.size();
}

// guardMs is real time; the result is false when fewer than count waiters are listed by then. This
// lets a test wait until the code under test blocks before it advances the clock.
bool TestClock::WaitForWaiters(size_t count, uint32_t guardMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    return m_waitersChanged.wait_for(guard, std::chrono::milliseconds(guardMs),
                                     [&] { return m_waiters.size() >= count; });
}

bool TestClock::WaitForDeadline(uint64_t deadline, uint32_t guardMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    return m_waitersChanged.wait_for(guard, std::chrono::milliseconds(guardMs), [&] {
        return std::any_of(m_waiters.begin(), m_waiters.end(), [&](const Waiter *w) { return w->deadline == deadline; });
    });
}

// Ends up to count waits, one at a time, and records each jump: now 1000 and a waiter at 1250
// record 250. It stops early when no waiter shows up within guardMs.
std::vector<uint64_t> TestClock::TimeOutWaits(size_t count, uint32_t guardMs)
{
    std::vector<uint64_t> steps;
    for (size_t i = 0; i < count; ++i) {
        {
            std::unique_lock<std::mutex> guard(m_lock);
            if (!m_waitersChanged.wait_for(guard, std::chrono::milliseconds(guardMs),
                                           [&] { return !m_waiters.empty(); }))
                break;
            const uint64_t now = m_now.load(std::memory_order_relaxed);
            steps.push_back(m_waiters.front()->deadline - now);
            AdvanceToLocked(m_waiters.front()->deadline);
        }
        m_waitersChanged.notify_all();
    }
    return steps;
}

// Runs call on a worker thread and, each time a waiter is listed, jumps to the earliest deadline,
// until call returns. There is no real-time limit, so call must end by itself or through waits on
// this clock.
std::vector<uint64_t> TestClock::AdvanceThrough(const std::function<void()> &call)
{
    // The wait predicate reads returned under m_lock, so the worker sets it under the same lock
    // before notifying.
    bool returned = false; // guarded by m_lock
    std::thread worker([&] {
        call();
        std::lock_guard<std::mutex> guard(m_lock);
        returned = true;
        m_waitersChanged.notify_all();
    });
    std::vector<uint64_t> steps;
    {
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;) {
            m_waitersChanged.wait(guard, [&] { return returned || !m_waiters.empty(); });
            if (returned) break;
            const uint64_t deadline = m_waiters.front()->deadline;
            steps.push_back(deadline - m_now.load(std::memory_order_relaxed));
            AdvanceToLocked(deadline);
        }
    }
    worker.join();
    return steps;
}

// Clears the released flag so that waits block again after the clock is installed anew.
void TestClock::Installed()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_released = false;
}

void TestClock::Released()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_released = true;
        ReleaseAllLocked();
    }
    m_waitersChanged.notify_all();
}

// Woken waiters are unlisted here, so Wait's clean-up does not find them in the list.
void TestClock::ReleaseAllLocked()
{
    for (Waiter *w : m_waiters) w->wake.Set();
    m_waiters.clear();
}

} // namespace platform
