// What the dial-up tests share: a recorder of the dial callback's states
// that a test can wait on, and a wait for a hung-up handle to go away.
#pragma once

#include "platform/Ras.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace ras_test {

struct RasEvent {
    uint32_t state;
    uint32_t error;
};

class DialRecorder {
public:
    platform::RasDialCallback Callback()
    {
        return [this](platform::RasHandle, uint32_t message, uint32_t state, uint32_t error, uint32_t) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_messages.push_back(message);
            m_events.push_back({state, error});
            m_changed.notify_all();
        };
    }

    // Waits until an event with this state (or, with anyError, any error) came.
    bool WaitState(uint32_t state, int timeoutMs = 5000)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
            return std::any_of(m_events.begin(), m_events.end(), [&](const RasEvent &e) { return e.state == state; });
        });
    }
    bool WaitError(int timeoutMs = 5000)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
            return std::any_of(m_events.begin(), m_events.end(), [](const RasEvent &e) { return e.error != 0; });
        });
    }

    std::vector<uint32_t> States()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<uint32_t> states;
        for (const RasEvent &e : m_events)
            states.push_back(e.state);
        return states;
    }
    RasEvent Last()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events.empty() ? RasEvent{0, 0} : m_events.back();
    }
    std::vector<uint32_t> Messages()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_messages;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<RasEvent> m_events;
    std::vector<uint32_t> m_messages;
};

// Hangs up and polls the status until the handle is gone, as the programs
// do; false when it is still there after timeoutMs.
inline bool HangUpAndWait(platform::IRas &ras, platform::RasHandle handle, int timeoutMs = 5000)
{
    ras.HangUp(handle);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    platform::RasConnStatus status;
    while (ras.GetConnectStatus(handle, status) != platform::kRasErrorInvalidHandle) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Polls the status until it shows the state.
inline bool WaitStatus(platform::IRas &ras, platform::RasHandle handle, uint32_t state, int timeoutMs = 5000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    platform::RasConnStatus status;
    for (;;) {
        if (ras.GetConnectStatus(handle, status) == platform::kRasOk && status.state == state) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace ras_test
