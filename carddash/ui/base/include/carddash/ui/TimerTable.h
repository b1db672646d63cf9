// Numbered timers on the process clock (platform/Clock.h): a window sets a
// timer by number with a period, and each time the clock passes its due
// time the window's timer handler runs with that number. The table only
// keeps the times; the window asks it what is due. Tests move a TestClock
// and let the window run what became due, so timed behaviour (the notice's
// slide, the splash's life) runs in milliseconds without sleeping.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace carddash::ui {

class CTimerTable {
public:
    // The shortest period: shorter ones (0 included) are raised to it, so
    // that a timer can never be due again at the time it fired.
    static constexpr uint32_t kMinimumPeriodMs = 10;

    // Sets or replaces timer id: first due at now + period.
    void Set(unsigned id, uint32_t periodMs, uint64_t nowMs);
    // False when there was no such timer.
    bool Kill(unsigned id);
    bool IsSet(unsigned id) const { return m_timers.count(id) != 0; }
    std::optional<uint32_t> Period(unsigned id) const;
    bool Empty() const { return m_timers.empty(); }

    // The earliest due time.
    std::optional<uint64_t> NextDue() const;
    // The timer that is due at now (the earliest; of equal ones the lowest
    // number), rescheduled one period after now. One call per firing, so
    // that a handler that kills or sets timers is seen by the next call.
    std::optional<unsigned> TakeDue(uint64_t nowMs);

private:
    struct Timer {
        uint32_t periodMs;
        uint64_t dueMs;
    };
    std::map<unsigned, Timer> m_timers;
};

} // namespace carddash::ui
