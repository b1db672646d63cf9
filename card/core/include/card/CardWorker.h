// CCardWorker: the device session's one thread for card work that the window
// must not wait for (network polls, PIN and network-mode queries, reading a
// message that just arrived, the card loads after a connection, the close
// path). Jobs run one after the other in the order they were queued; their
// results reach the window as posted events. A job with a key is queued only
// when no job of that key is waiting yet, so that a poll that takes a silent
// card's whole time-out does not pile up further polls behind it.
#pragma once

#include "platform/Sync.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace carddash {

class CCardWorker {
public:
    CCardWorker();
    // Stops and joins: a running job finishes, waiting jobs are dropped.
    ~CCardWorker();
    CCardWorker(const CCardWorker &) = delete;
    CCardWorker &operator=(const CCardWorker &) = delete;

    // Queues a job; false once stopped. A non-zero key: not queued (true)
    // while a job of that key waits to run.
    bool Post(std::function<void()> job, int key = 0);
    // Waits until every job queued before the call has run (the close path
    // off the window thread, and tests); false when the worker was stopped
    // meanwhile.
    bool Drain();
    // No further jobs: waiting ones are dropped, a running one finishes.
    // Returns at once; Join (or the destructor) waits for the thread.
    void Stop();
    // After Stop: waits until the running job is done and the thread ended.
    void Join();
    // The session ends: every pause of card work ends at once and says so,
    // and work that asks (Ending) stops talking to the card. Jobs still run,
    // the close work queued after this among them.
    void EndCardWork();
    bool Ending() const { return m_ending.load(); }
    // A pause of card work on the process clock (any thread); false when
    // Stop or EndCardWork ended it: the work should end rather than go on.
    bool Pause(uint32_t milliseconds);
    bool IsWorkerThread() const { return std::this_thread::get_id() == m_thread.get_id(); }
    // Jobs queued and not yet finished (tests).
    size_t Pending() const;

private:
    struct Job {
        std::function<void()> run;
        int key;
        uint64_t number;
    };
    void Loop();

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;   // guarded by m_lock
    uint64_t m_queued = 0;    // guarded by m_lock: jobs ever queued
    uint64_t m_finished = 0;  // guarded by m_lock: jobs run or dropped, in order
    bool m_running = false;   // guarded by m_lock: a job is running
    bool m_stopped = false;   // guarded by m_lock
    std::atomic<bool> m_ending{false};
    platform::Event m_stopEvent{true, false}; // ends the pauses
    std::thread m_thread;
};

} // namespace carddash
