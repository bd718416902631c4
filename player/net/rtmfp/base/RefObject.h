#pragma once

// The base of every object of the peer-to-peer library: an intrusive,
// plain (not atomic) reference count, since one network thread owns the
// library. A new object's first reference belongs to its creator;
// containers retain what they hold and release it on removal; accessors
// answer borrowed references. Objects come from the ordinary heap, their
// blocks kept for reuse by the thread that frees them (BlockRecycler.h);
// an object embedded in another or built on the stack is destroyed with
// its owner or scope, never through release.

#include <cstddef>
#include <cstdint>

namespace coreplayer::rtmfp {

class RefObject {
public:
    RefObject() = default;
    RefObject(const RefObject&) = delete;
    RefObject& operator=(const RefObject&) = delete;
    virtual ~RefObject() = default;

    static void* operator new(size_t size);
    // A virtual destructor makes size the whole object's.
    static void operator delete(void* block, size_t size);

    RefObject* retain()
    {
        ++m_refCount;
        return this;
    }
    // The last reference destroys the object and answers null.
    RefObject* release();
    int32_t refCount() const { return m_refCount; }

private:
    int32_t m_refCount = 1;
};

// The containers' element callbacks: a container built with them holds
// exactly one reference to each element; null is passed over.
RefObject* retainIfSet(RefObject* object);
void releaseIfSet(RefObject* object);

} // namespace coreplayer::rtmfp
