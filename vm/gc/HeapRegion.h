#pragma once

#include <cstdint>

namespace TVgc {

// One reserved address range of the page heap. Committed memory always starts
// at the base and ends at the commit top.
struct HeapRegion {
    static constexpr uint64_t kLargeAllocation = 0xffffffff;

    HeapRegion* prev;     // the next older region
    char* baseAddr;
    char* reserveTop;
    char* commitTop;
    uint64_t blockId;     // block-table index of the base page, or kLargeAllocation

    bool isLargeAllocation() const { return blockId == kLargeAllocation; }
};

} // namespace TVgc
