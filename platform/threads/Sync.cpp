// Event and multi-object wait built on eventfd and poll().
#include "platform/Sync.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr std::chrono::microseconds kSpinBeforeSleep{50};
}

Event::Event(bool manualReset, bool initiallySet)
    : m_manual(manualReset), m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (initiallySet) Set();
}

Event::~Event()
{
    if (m_fd >= 0) close(m_fd);
}

void Event::Set()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_state.load(std::memory_order_relaxed)) return;
    m_state.store(true, std::memory_order_release);
    uint64_t one = 1;
    ssize_t n = write(m_fd, &one, sizeof one);
    (void)n;
}

void Event::Reset()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_state.load(std::memory_order_relaxed)) return;
    m_state.store(false, std::memory_order_release);
    DrainLocked();
}

void Event::DrainLocked()
{
    uint64_t value;
    ssize_t n = read(m_fd, &value, sizeof value);
    (void)n;
}

int Event::PollFd(short &events) const
{
    events = POLLIN;
    return m_fd;
}

bool Event::TryAcquire()
{
    if (m_manual) return m_state.load(std::memory_order_acquire);
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_state.load(std::memory_order_relaxed)) return false;
    m_state.store(false, std::memory_order_release);
    DrainLocked();
    return true;
}

bool FdWaitable::TryAcquire()
{
    if (m_fd < 0) return false;
    pollfd p{m_fd, m_events, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (m_events | POLLERR | POLLHUP | POLLNVAL)) != 0;
}

uint32_t WaitForObjects(std::initializer_list<Waitable *> objects, uint32_t timeoutMs)
{
    return WaitForObjects(objects.begin(), objects.size(), timeoutMs);
}

uint32_t WaitForObjects(Waitable *const *objects, size_t count, uint32_t timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    if (count == 0 || count > 64) return kWaitFailed;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds(timeoutMs);

    // Spin briefly before sleeping: the objects the engine waits on are
    // mostly signalled by another thread within microseconds, and waking a
    // sleeping thread costs far more than that on virtual machines.
    if (timeoutMs != 0) {
        const auto spinUntil = start + kSpinBeforeSleep;
        do {
            for (size_t i = 0; i < count; ++i)
                if (objects[i]->TryAcquire()) return kWaitObject0 + static_cast<uint32_t>(i);
            sched_yield();
        } while (Clock::now() < spinUntil);
    }

    pollfd fds[64];
    for (;;) {
        for (size_t i = 0; i < count; ++i)
            if (objects[i]->TryAcquire()) return kWaitObject0 + static_cast<uint32_t>(i);

        int waitMs = -1;
        if (timeoutMs != kInfinite) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return kWaitTimeout;
            // Round up so that a wait never ends a fraction of a millisecond early.
            waitMs = static_cast<int>(left) + 1;
        }
        for (size_t i = 0; i < count; ++i) {
            fds[i].fd = objects[i]->PollFd(fds[i].events);
            fds[i].revents = 0;
        }
        int rc = poll(fds, count, waitMs);
        if (rc < 0 && errno != EINTR) return kWaitFailed;
        if (rc == 0 && timeoutMs != kInfinite && Clock::now() >= deadline) {
            // One last look: the object may have been signalled right at the deadline.
            for (size_t i = 0; i < count; ++i)
                if (objects[i]->TryAcquire()) return kWaitObject0 + static_cast<uint32_t>(i);
            return kWaitTimeout;
        }
    }
}

} // namespace platform
