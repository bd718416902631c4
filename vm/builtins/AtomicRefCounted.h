#pragma once

// The base of objects that several workers hold at once (shared byte-array
// storage, isolates, the aggregate): a count changed only atomically, so any
// thread may take or drop a reference. They live outside every collector.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace razuvez {

class AtomicRefCounted {
public:
    static void* operator new(size_t size);
    static void operator delete(void* object);

    AtomicRefCounted() = default;
    AtomicRefCounted(const AtomicRefCounted&) = delete;
    AtomicRefCounted& operator=(const AtomicRefCounted&) = delete;

    // Runs when the last reference goes; subclasses delete themselves or
    // hand themselves back to a pool.
    virtual void destroy() = 0;
    virtual ~AtomicRefCounted() = default;

    void addRef() { m_count.fetch_add(1, std::memory_order_seq_cst); }
    void release()
    {
        if (m_count.fetch_sub(1, std::memory_order_seq_cst) == 1)
            destroy();
    }
    uint32_t refCount() const { return m_count.load(std::memory_order_seq_cst); }

private:
    // Starts at 0: the first holder takes the first reference.
    std::atomic<uint32_t> m_count{0};
};

} // namespace razuvez
