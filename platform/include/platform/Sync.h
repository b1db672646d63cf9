// Events, critical sections and waits on one or more objects: the
// synchronisation primitives the engine and the programs are written against.
//
// Every waitable object exposes a file descriptor that becomes readable (or
// writable) when the object may have been signalled, so that one poll() can
// wait on events, pending port I/O and thread ends alike.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>

namespace platform {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;
constexpr uint32_t kWaitObject0 = 0;
constexpr uint32_t kWaitTimeout = 258;
constexpr uint32_t kWaitFailed = 0xFFFFFFFFu;

class Waitable {
public:
    virtual ~Waitable() = default;
    // The descriptor to poll and the poll events that mean "look again".
    virtual int PollFd(short &events) const = 0;
    // Tests the object without blocking; true when it is signalled. An
    // auto-reset object is consumed by a successful test.
    virtual bool TryAcquire() = 0;
};

// Windows-style event on an eventfd. Manual-reset events stay signalled until
// Reset; automatic ones release exactly one waiter.
class Event : public Waitable {
public:
    explicit Event(bool manualReset = true, bool initiallySet = false);
    ~Event() override;
    Event(const Event &) = delete;
    Event &operator=(const Event &) = delete;

    void Set();
    void Reset();
    bool IsSet() const { return m_state.load(std::memory_order_acquire); }

    int PollFd(short &events) const override;
    bool TryAcquire() override;

private:
    void DrainLocked();

    const bool m_manual;
    int m_fd;
    std::mutex m_lock;            // keeps m_state and the eventfd counter in step
    std::atomic<bool> m_state{false};
};

// A file descriptor as a waitable object: signalled while poll() reports
// one of the events (or an error or hang-up) on it. Testing it consumes
// nothing; the owner reads or writes the descriptor itself.
class FdWaitable : public Waitable {
public:
    FdWaitable(int fd, short events) : m_fd(fd), m_events(events) {}
    int PollFd(short &events) const override
    {
        events = m_events;
        return m_fd;
    }
    bool TryAcquire() override;

private:
    int m_fd;
    short m_events;
};

// Waits until one of the objects is signalled or the time-out runs out.
// Returns kWaitObject0 + index of the first signalled object (lowest index
// wins), kWaitTimeout, or kWaitFailed.
uint32_t WaitForObjects(std::initializer_list<Waitable *> objects, uint32_t timeoutMs);
uint32_t WaitForObjects(Waitable *const *objects, size_t count, uint32_t timeoutMs);
inline uint32_t WaitForObject(Waitable &object, uint32_t timeoutMs)
{
    return WaitForObjects({&object}, timeoutMs);
}

// Recursive critical section, as on Windows.
class CriticalSection {
public:
    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }
    bool TryEnter() { return m_mutex.try_lock(); }
    // Lockable, so that std::lock_guard / std::unique_lock work too.
    void lock() { Enter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex m_mutex;
};

class CSLock {
public:
    explicit CSLock(CriticalSection &cs) : m_cs(cs) { m_cs.Enter(); }
    ~CSLock() { m_cs.Leave(); }
    CSLock(const CSLock &) = delete;
    CSLock &operator=(const CSLock &) = delete;

private:
    CriticalSection &m_cs;
};

} // namespace platform
