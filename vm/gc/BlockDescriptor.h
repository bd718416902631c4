#pragma once

#include <cstdint>

namespace TVgc {

// One per page of a region. A block's first page carries its size; the other
// pages of the block have cleared descriptors. The free-list links double as
// the in-use test: a block is free exactly while `prev` is set.
struct BlockDescriptor {
    char* baseAddr;
    uint64_t size;          // pages of the block; 0 inside a block and for a sentinel
    uint64_t sizePrevious;  // pages of the block just below in the same address run
    BlockDescriptor* prev;
    BlockDescriptor* next;
    bool committed;
    bool dirty;

    bool isFree() const { return prev != nullptr; }
    bool inUse() const { return prev == nullptr; }
};

} // namespace TVgc
