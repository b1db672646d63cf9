#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace platform {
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
    uint32_t WaitMs(Waitable &object, uint32_t milliseconds) override
    {
        return WaitForObject(object, milliseconds);
    }
};

RealClock g_realClock;
std::atomic<IClock *> g_clock{nullptr};

} // namespace

IClock &SystemClock() { return g_realClock; }

IClock &CurrentClock()
{
    IClock *clock = g_clock.load(std::memory_order_acquire);
    return clock ? *clock : g_realClock;
}

void SetClock(IClock *clock) { g_clock.store(clock, std::memory_order_release); }

uint32_t GetTickCount() { return static_cast<uint32_t>(CurrentClock().NowMs()); }

void Sleep(uint32_t milliseconds) { CurrentClock().SleepMs(milliseconds); }

uint32_t WaitLong(Waitable &object, uint32_t milliseconds) { return CurrentClock().WaitMs(object, milliseconds); }

uint32_t ManualClock::WaitMs(Waitable &object, uint32_t milliseconds)
{
    if (object.TryAcquire()) return kWaitObject0;
    SleepMs(milliseconds);
    return kWaitTimeout;
}

void ManualClock::SleepMs(uint32_t milliseconds)
{
    m_slept.fetch_add(milliseconds);
    m_now.fetch_add(milliseconds);
    std::this_thread::yield();
}

} // namespace platform
