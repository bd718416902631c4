#pragma once

// A counted holder of an AtomicRefCounted object: storing takes a reference
// on the new object before dropping the old one, so re-storing the same
// object never lets its count reach zero in between.

namespace razuvez {

template <class T>
class FixedHeapRef {
public:
    FixedHeapRef() = default;
    explicit FixedHeapRef(T* object) { set(object); }
    FixedHeapRef(const FixedHeapRef& other) { set(other.m_object); }
    FixedHeapRef& operator=(const FixedHeapRef& other)
    {
        set(other.m_object);
        return *this;
    }
    ~FixedHeapRef() { set(nullptr); }

    void set(T* object)
    {
        if (object)
            object->addRef();
        T* old = m_object;
        m_object = object;
        if (old)
            old->release();
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

} // namespace razuvez
