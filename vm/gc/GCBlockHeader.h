#pragma once

#include <cstdint>

namespace TVgc {

class GC;
class ObjectAllocator;

// The first 40 bytes of every page on which collector memory starts. Small
// blocks and large objects agree on them, so an object's flag byte, collector
// and allocator are found from its page alone, whatever its kind.
struct GCBlockHeader {
    static constexpr uintptr_t kPageMask = 4095;

    uint8_t tag;
    uint8_t bitsShift;
    uint8_t containsPointers;
    uint8_t refCounted;
    uint32_t size;  // item size, or the usable size of a large object
    GC* gc;
    ObjectAllocator* allocator;
    void* next;
    uint8_t* bits;

    // Valid for any address in a small block and for the start of a large object.
    static GCBlockHeader* of(const void* address)
    {
        return reinterpret_cast<GCBlockHeader*>(reinterpret_cast<uintptr_t>(address) & ~kPageMask);
    }

    uint8_t* bitsFor(const void* item) const
    {
        return bits + ((reinterpret_cast<uintptr_t>(item) & kPageMask) >> bitsShift);
    }
};

static_assert(sizeof(GCBlockHeader) == 40);

} // namespace TVgc
