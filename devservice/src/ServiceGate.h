// CServiceGate: the lifetime of a root service and its sub-services while
// the program's threads run operations in them. Every operation that talks
// to the card passes the gate for as long as it runs; the release closes it
// first, so that no new operation reaches the engine module, destroys the
// module (which ends the commands still waiting on the card) and frees the
// objects only once no operation of another thread is left inside them.
//
// A release from inside an operation of the service itself (an event
// handler of the program that releases the service it was called from)
// cannot wait for its own thread: the objects are then freed by the last
// operation to leave.
#pragma once

#include <condition_variable>
#include <mutex>

namespace devservice {

class CServiceGate {
public:
    using FreeFunction = void (*)(void *object);

    CServiceGate() = default;
    CServiceGate(const CServiceGate &) = delete;
    CServiceGate &operator=(const CServiceGate &) = delete;

    // Enters an operation; false once the release has begun (the caller
    // then answers without touching the module).
    bool Enter();
    // Leaves it. The last operation to leave a released service whose
    // objects could not be freed at once frees them here.
    void Leave();

    // The first step of a release: no operation enters any more.
    void Close();
    bool IsClosed() const;
    // The last step: waits until no operation of another thread is inside,
    // then frees the object with free(object), at once when the calling
    // thread is inside none, else when its last operation leaves.
    void FreeWhenIdle(FreeFunction free, void *object);

private:
    // Operations of the calling thread inside this gate.
    int OwnOperations() const;

    mutable std::mutex m_lock;
    std::condition_variable m_left;
    int m_inside = 0;               // guarded by m_lock
    bool m_closed = false;          // guarded by m_lock
    FreeFunction m_free = nullptr;  // set when freeing waits for the last operation; guarded by m_lock
    void *m_object = nullptr;       // guarded by m_lock
};

// One operation's passage: entered at construction, left at destruction. A
// null gate (a service object made on its own, without a root) is always open.
class CGatePass {
public:
    explicit CGatePass(CServiceGate *gate) : m_gate(gate), m_open(!gate || gate->Enter()) {}
    ~CGatePass()
    {
        if (m_gate && m_open) m_gate->Leave();
    }
    CGatePass(const CGatePass &) = delete;
    CGatePass &operator=(const CGatePass &) = delete;
    explicit operator bool() const { return m_open; }

private:
    CServiceGate *m_gate;
    bool m_open;
};

} // namespace devservice
