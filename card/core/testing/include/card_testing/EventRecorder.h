// Test helper: records the dashboard events posted to a sink from any
// thread, and lets a test wait for and look at the events of one type.
#pragma once

#include "card/DashEvents.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace card_testing {

class EventRecorder {
public:
    void Record(carddash::DashEvent event)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_events.push_back(std::move(event));
        m_changed.notify_all();
    }
    std::vector<carddash::DashEvent> All() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events;
    }
    // The events of type E (those the filter accepts), in the order posted.
    template <class E> std::vector<E> Of(const std::function<bool(const E &)> &filter = {}) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return OfLocked<E>(filter);
    }
    template <class E> size_t Count(const std::function<bool(const E &)> &filter = {}) const
    {
        return Of<E>(filter).size();
    }
    // Waits (10 s of real time at most: a guard, not a pause) until count
    // events of type E were posted.
    template <class E> bool WaitFor(size_t count = 1, const std::function<bool(const E &)> &filter = {}) const
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::seconds(10),
                                  [&] { return OfLocked<E>(filter).size() >= count; });
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_events.clear();
    }

private:
    template <class E> std::vector<E> OfLocked(const std::function<bool(const E &)> &filter) const
    {
        std::vector<E> found;
        for (const auto &event : m_events)
            if (const E *e = std::get_if<E>(&event); e && (!filter || filter(*e))) found.push_back(*e);
        return found;
    }

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<carddash::DashEvent> m_events;
};

} // namespace card_testing
