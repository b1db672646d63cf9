// CRefCountObj: an interlocked reference count shared by command objects, and
// CRef, the counted pointer that holds one reference.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace modemkit {

class CRefCountObj {
public:
    CRefCountObj() = default;
    virtual ~CRefCountObj() = default;
    CRefCountObj(const CRefCountObj &) = delete;
    CRefCountObj &operator=(const CRefCountObj &) = delete;

    void AddRef() { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int32_t RefCount() const { return m_refs.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_refs{1};
};

// Holds one reference. Adopt() takes over a reference the caller already owns
// (a new object's initial one); Share() adds a reference.
template <class T> class CRef {
public:
    CRef() = default;
    static CRef Adopt(T *object)
    {
        CRef ref;
        ref.m_object = object;
        return ref;
    }
    static CRef Share(T *object)
    {
        if (object) object->AddRef();
        return Adopt(object);
    }
    CRef(const CRef &other) : m_object(other.m_object)
    {
        if (m_object) m_object->AddRef();
    }
    CRef(CRef &&other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    CRef &operator=(CRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~CRef() { Reset(); }

    void Reset()
    {
        if (T *object = std::exchange(m_object, nullptr)) object->Release();
    }
    T *Get() const { return m_object; }
    T *operator->() const { return m_object; }
    T &operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T *m_object = nullptr;
};

} // namespace modemkit
