// CThread on std::thread, with an event that marks the thread's end so that
// the Windows-style timed waits on a thread handle work.
#include "platform/CThread.h"

#include <atomic>

namespace {
std::atomic<uint32_t> g_nextThreadId{1};
}

CThread::CThread() = default;

CThread::~CThread()
{
    if (!m_thread.joinable()) return;
    if (m_ended.IsSet())
        m_thread.join();
    else
        m_thread.detach();
}

bool CThread::Start()
{
    if (IsRunning()) return true;
    if (m_thread.joinable()) m_thread.join(); // a stale handle of a thread that has ended
    m_ended.Reset();
    try {
        m_thread = std::thread(&CThread::Entry, this);
    } catch (const std::system_error &) {
        m_ended.Set();
        return false;
    }
    m_threadId = g_nextThreadId.fetch_add(1);
    return true;
}

bool CThread::IsRunning() const
{
    return m_thread.joinable() && !m_ended.IsSet();
}

uint32_t CThread::Wait(uint32_t milliseconds)
{
    if (!m_thread.joinable()) return platform::kWaitObject0;
    return platform::WaitForObject(m_ended, milliseconds);
}

void CThread::Entry()
{
    m_exitCode.store(Run(), std::memory_order_release);
    m_ended.Set();
}
