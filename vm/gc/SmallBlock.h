#pragma once

#include <cstdint>

#include "vm/gc/GCBlockHeader.h"

namespace TVgc {

// One 4096-byte page of equally sized items, packed at the end of the page
// behind this header (and behind the bits array when it is kept inline).
struct SmallBlock : GCBlockHeader {
    enum Flags : uint8_t {
        kWaitingForSweep = 0x1,
        kHasWeakRefs = 0x2,
    };

    SmallBlock* prev;
    void* firstFree;
    SmallBlock* prevFree;  // list of blocks with free items, or of blocks waiting for the lazy sweep
    SmallBlock* nextFree;
    uint16_t freeCount;
    uint8_t blockFlags;
    uint8_t sweepParity;
    char* firstItem;

    SmallBlock* nextBlock() const { return static_cast<SmallBlock*>(next); }
    bool isWaitingForSweep() const { return blockFlags & kWaitingForSweep; }
};

static_assert(sizeof(SmallBlock) == 88);

} // namespace TVgc
