/*
 * Runs posted jobs one at a time, in posting order, on the worker's own thread. Post skips a job
 * whose nonzero key is already waiting. Drain compares the count of queued jobs with the count of
 * finished ones. Stop drops the waiting jobs, and the loop then ends. The stop event lets Pause
 * inside a job end early.
 */
#include "card/CardWorker.h"

#include "platform/Clock.h"

#include <algorithm>

namespace carddash {

CCardWorker::CCardWorker() : m_thread([this] { Loop(); }) {}

CCardWorker::~CCardWorker()
{
    Stop();
    Join();
}

void CCardWorker::Join()
{
    // A thread cannot join itself, for example when the worker is destroyed from inside one of its
    // own jobs.
    if (m_thread.joinable() && !IsWorkerThread()) m_thread.join();
}

bool CCardWorker::Post(std::function<void()> job, int key)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_stopped) return false;
    if (key != 0 && std::any_of(m_jobs.begin(), m_jobs.end(), [key](const Job &j) { return j.key == key; }))
        return true;
    m_jobs.push_back({std::move(job), key, ++m_queued});
    m_changed.notify_all();
    return true;
}

bool CCardWorker::Drain()
{
    std::unique_lock<std::mutex> guard(m_lock);
    const uint64_t target = m_queued;
    // For example, with 5 queued and 3 finished, it waits for two more; a job still running when
    // Stop is called keeps the result false.
    m_changed.wait(guard, [&] { return m_finished >= target || m_stopped; });
    return m_finished >= target;
}

bool CCardWorker::Pause(uint32_t milliseconds)
{
    // True means the whole time passed without the stop event being set.
    return platform::WaitLong(m_stopEvent, milliseconds) != platform::kWaitObject0;
}

void CCardWorker::EndCardWork()
{
    m_ending = true;
    m_stopEvent.Set();
}

void CCardWorker::Stop()
{
    m_ending = true;
    m_stopEvent.Set();
    std::lock_guard<std::mutex> guard(m_lock);
    m_stopped = true;
    // Dropped jobs count as finished so that waiters in Drain wake up.
    m_finished += m_jobs.size();
    m_jobs.clear();
    m_changed.notify_all();
}

size_t CCardWorker::Pending() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_jobs.size() + (m_running ? 1 : 0);
}

void CCardWorker::Loop()
{
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_changed.wait(guard, [&] { return m_stopped || !m_jobs.empty(); });
        if (m_jobs.empty()) return; // stopped
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_running = true;
        // Unlocked while the job runs, so Post, Pending and Drain do not block on it.
        guard.unlock();
        job.run();
        job.run = nullptr; // what the job holds goes before it counts as finished
        guard.lock();
        m_running = false;
        ++m_finished;
        m_changed.notify_all();
    }
}

} // namespace carddash
