#pragma once

#include <cstddef>

#if defined(VYR_SANITIZE)
#include <sanitizer/asan_interface.h>
#endif

namespace TVgc {

// In the sanitized build the items the collector holds free are poisoned, so
// that a use after free is reported where it happens rather than as a zeroed
// field later. A free item's first word links its free list: it is opened
// only while the allocator reads or writes it.
class FreedMemory {
public:
    static void poison(const void* start, size_t bytes)
    {
#if defined(VYR_SANITIZE)
        ASAN_POISON_MEMORY_REGION(start, bytes);
#else
        (void)start;
        (void)bytes;
#endif
    }

    static void unpoison(const void* start, size_t bytes)
    {
#if defined(VYR_SANITIZE)
        ASAN_UNPOISON_MEMORY_REGION(start, bytes);
#else
        (void)start;
        (void)bytes;
#endif
    }

    static void* readLink(const void* item)
    {
        unpoison(item, sizeof(void*));
        void* next = *static_cast<void* const*>(item);
        poison(item, sizeof(void*));
        return next;
    }

    static void writeLink(void* item, void* next)
    {
        unpoison(item, sizeof(void*));
        *static_cast<void**>(item) = next;
        poison(item, sizeof(void*));
    }
};

} // namespace TVgc
