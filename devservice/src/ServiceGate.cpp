// The gate of a root service: operations counted in and out, the release
// waiting for those of other threads.
#include "ServiceGate.h"

#include <algorithm>
#include <vector>

namespace devservice {
namespace {

// The gates the calling thread is inside, once per operation, so that a
// release knows which of the operations inside are its own thread's.
thread_local std::vector<const CServiceGate *> t_passes;

} // namespace

int CServiceGate::OwnOperations() const
{
    return static_cast<int>(std::count(t_passes.begin(), t_passes.end(), this));
}

bool CServiceGate::Enter()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_closed) return false;
    try {
        t_passes.push_back(this);
    } catch (...) {
        return false;
    }
    ++m_inside;
    return true;
}

void CServiceGate::Leave()
{
    FreeFunction free = nullptr;
    void *object = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = std::find(t_passes.rbegin(), t_passes.rend(), this);
        if (it != t_passes.rend()) t_passes.erase(std::next(it).base());
        --m_inside;
        if (m_closed && m_inside == 0 && m_free) {
            free = m_free;
            object = m_object;
            m_free = nullptr;
        }
        m_left.notify_all();
    }
    // Nothing of the gate is touched after this: it may belong to the object.
    if (free) free(object);
}

void CServiceGate::Close()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_closed = true;
}

bool CServiceGate::IsClosed() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_closed;
}

void CServiceGate::FreeWhenIdle(FreeFunction free, void *object)
{
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_closed = true;
        const int own = OwnOperations();
        m_left.wait(lock, [&] { return m_inside <= own; });
        if (own > 0) {
            m_free = free;
            m_object = object;
            return;
        }
    }
    free(object);
}

} // namespace devservice
