// Numbered timers kept as due times of the process clock.
#include "carddash/ui/TimerTable.h"

#include <algorithm>

namespace carddash::ui {

void CTimerTable::Set(unsigned id, uint32_t periodMs, uint64_t nowMs)
{
    periodMs = std::max(periodMs, kMinimumPeriodMs);
    m_timers[id] = Timer{periodMs, nowMs + periodMs};
}

bool CTimerTable::Kill(unsigned id)
{
    return m_timers.erase(id) != 0;
}

std::optional<uint32_t> CTimerTable::Period(unsigned id) const
{
    auto found = m_timers.find(id);
    if (found == m_timers.end()) return std::nullopt;
    return found->second.periodMs;
}

std::optional<uint64_t> CTimerTable::NextDue() const
{
    std::optional<uint64_t> next;
    for (const auto &[id, timer] : m_timers)
        if (!next || timer.dueMs < *next) next = timer.dueMs;
    return next;
}

std::optional<unsigned> CTimerTable::TakeDue(uint64_t nowMs)
{
    auto earliest = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
        if (it->second.dueMs <= nowMs && (earliest == m_timers.end() || it->second.dueMs < earliest->second.dueMs))
            earliest = it;
    if (earliest == m_timers.end()) return std::nullopt;
    // Like the system's timers, a late timer fires once and then keeps its
    // period from now; missed periods are not made up.
    earliest->second.dueMs = nowMs + earliest->second.periodMs;
    return earliest->first;
}

} // namespace carddash::ui
