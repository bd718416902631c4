#pragma once

#include <cstddef>
#include <cstdint>

namespace TVgc {

class FixedAlloc;

// The header at the front of every page that a FixedAlloc carves into items.
// Other code learns the size of any small FixedMalloc item from `size` of the
// page that holds it, so the layout is shared and fixed.
struct FixedBlock {
    static constexpr size_t kPageSize = 4096;
    static constexpr size_t kHeaderSize = 64;

    void* firstFree;       // free items, linked through their first word
    char* nextItem;        // first never-used item, null once the page is carved up
    FixedBlock* next;      // all blocks of the owner
    FixedBlock* prev;
    uint16_t numAlloc;     // items in use
    uint16_t size;         // item size in bytes
    FixedBlock* nextFree;  // blocks of the owner that have room
    FixedBlock* prevFree;
    FixedAlloc* alloc;     // the owner

    char* items() { return reinterpret_cast<char*>(this) + kHeaderSize; }

    static FixedBlock* of(const void* item)
    {
        return reinterpret_cast<FixedBlock*>(reinterpret_cast<uintptr_t>(item) & ~uintptr_t(kPageSize - 1));
    }

    static bool isPageAligned(const void* p) { return (reinterpret_cast<uintptr_t>(p) & (kPageSize - 1)) == 0; }
};

static_assert(sizeof(FixedBlock) <= FixedBlock::kHeaderSize, "the block header must fit in front of the items");

} // namespace TVgc
