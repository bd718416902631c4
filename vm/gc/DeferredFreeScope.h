#pragma once

#include <cstddef>
#include <cstdint>

namespace TVgc {

class FixedMalloc;

// A thread's queue of frees made inside deferred-free scopes. Entries stay
// queued while a word of the thread's stack still points into them, so memory
// freed during a call from the platform is not reused while the call can
// still reach it.
struct DeferredFreeScope {
    static constexpr uint32_t kInitialCapacity = 1024;
    static constexpr uint32_t kFlushBytes = 100000;

    struct Entry {
        void* item;
        uint32_t size;    // item size, or the bytes of a whole-page allocation
        uintptr_t owner;  // FixedMalloc*, low bit marks a reachable entry during a flush

        FixedMalloc* fixedMalloc() const { return reinterpret_cast<FixedMalloc*>(owner & ~uintptr_t(1)); }
        bool isMarked() const { return owner & 1; }
        void mark() { owner |= 1; }
        void unmark() { owner &= ~uintptr_t(1); }
    };

    const void* stackLimit;
    int32_t nesting;
    uint32_t count;
    uint32_t queuedBytes;
    uint32_t capacity;
    Entry* entries;

    bool needsFlush() const { return count >= capacity || queuedBytes >= kFlushBytes; }
};

} // namespace TVgc
