// Time as the suite sees it: a 32-bit millisecond tick count and Sleep, both
// read through one replaceable clock so that tests can run the long waits of
// the programs (5 s, 30 s, 45 s) without sleeping.
#pragma once

#include "platform/Sync.h"

#include <atomic>
#include <cstdint>

namespace platform {

class IClock {
public:
    virtual ~IClock() = default;
    // Monotonic milliseconds since an arbitrary start.
    virtual uint64_t NowMs() = 0;
    virtual void SleepMs(uint32_t milliseconds) = 0;
    // Waits on an object for a long time-out (seconds); kWaitObject0 or kWaitTimeout.
    virtual uint32_t WaitMs(Waitable &object, uint32_t milliseconds) = 0;
};

// The real monotonic clock.
IClock &SystemClock();
// The clock in force: the system clock unless a test installed another.
IClock &CurrentClock();
// Installs a clock (null restores the system clock). The caller keeps ownership.
void SetClock(IClock *clock);

// Milliseconds from the current clock, wrapping at 2^32 like GetTickCount.
uint32_t GetTickCount();
void Sleep(uint32_t milliseconds);
// A wait of seconds on an object, through the current clock: a test clock
// lets such a time-out pass at once.
uint32_t WaitLong(Waitable &object, uint32_t milliseconds);

// A clock that only moves when told to, or when someone sleeps on it.
class ManualClock : public IClock {
public:
    explicit ManualClock(uint64_t startMs = 1000) : m_now(startMs) {}
    uint64_t NowMs() override { return m_now.load(); }
    void SleepMs(uint32_t milliseconds) override;
    // Returns at once: signalled objects are taken, otherwise the time-out
    // passes on this clock.
    uint32_t WaitMs(Waitable &object, uint32_t milliseconds) override;
    void Advance(uint64_t milliseconds) { m_now.fetch_add(milliseconds); }
    uint64_t SleptMs() const { return m_slept.load(); }

private:
    std::atomic<uint64_t> m_now;
    std::atomic<uint64_t> m_slept{0};
};

// Installs a clock for the lifetime of a scope (tests).
class ScopedClock {
public:
    explicit ScopedClock(IClock &clock) { SetClock(&clock); }
    ~ScopedClock() { SetClock(nullptr); }
};

} // namespace platform
