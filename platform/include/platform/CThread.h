// CThread: the worker-thread base class of every program and library in the
// suite. A derived class implements Run(); its return value becomes the
// thread's exit code. The base has no stop signalling of its own.
#pragma once

#include "platform/Sync.h"

#include <cstdint>
#include <thread>

class CThread {
public:
    CThread();
    // Closing the handle does not end a running thread; the owner stops it first.
    virtual ~CThread();
    CThread(const CThread &) = delete;
    CThread &operator=(const CThread &) = delete;

    // Starts the thread unless it is already running; true when it runs.
    bool Start();
    bool IsRunning() const;
    // Waits for the thread to end: kWaitObject0 when it ended, kWaitTimeout otherwise.
    uint32_t Wait(uint32_t milliseconds);

    bool HasHandle() const { return m_thread.joinable(); }
    uint32_t ThreadId() const { return m_threadId; }
    uint32_t ExitCode() const { return m_exitCode.load(std::memory_order_acquire); }
    // The thread as a waitable object: signalled once it has ended.
    platform::Waitable &EndedHandle() { return m_ended; }

protected:
    virtual uint32_t Run() = 0;

private:
    void Entry();

    std::thread m_thread;
    uint32_t m_threadId = 0;
    std::atomic<uint32_t> m_exitCode{0};
    platform::Event m_ended{true, false};
};
