#pragma once

// Objects shared between the main player and worker players on other
// threads (the worker aggregate, isolates, the debugger agent) carry an
// atomic count; the release that brings it to 0 destroys the object through
// its own destroy operation. FixedHeapRef is the counted holder of one.

#include <atomic>
#include <cstdint>

namespace coreplayer {

class SharedCounted {
public:
    void addRef() { m_count.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            destroy();
    }
    int32_t refCount() const { return m_count.load(std::memory_order_acquire); }

protected:
    SharedCounted() = default;
    virtual ~SharedCounted() = default;
    virtual void destroy() { delete this; }

private:
    std::atomic<int32_t> m_count{0};
};

template <typename T>
class FixedHeapRef {
public:
    FixedHeapRef() = default;
    explicit FixedHeapRef(T* object) { assign(object); }
    FixedHeapRef(const FixedHeapRef& other) { assign(other.get()); }
    FixedHeapRef& operator=(const FixedHeapRef& other)
    {
        assign(other.get());
        return *this;
    }
    FixedHeapRef& operator=(T* object)
    {
        assign(object);
        return *this;
    }
    // The pointer is cleared before the release, so the object's destruction
    // never sees itself still held here.
    virtual ~FixedHeapRef() { assign(nullptr); }

    T* get() const { return m_object.load(std::memory_order_acquire); }

private:
    void assign(T* object)
    {
        if (object)
            object->addRef();
        if (T* old = m_object.exchange(object, std::memory_order_acq_rel))
            old->release();
    }

    std::atomic<T*> m_object{nullptr};
};

} // namespace coreplayer
