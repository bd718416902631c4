#pragma once

#include <cstddef>
#include <cstdint>

#include "vm/gc/GCBlockHeader.h"

namespace TVgc {

// The header on the first page of a large object's run of pages; the object
// follows it. Its flag byte lives here and the bits pointer points at it.
struct LargeBlock : GCBlockHeader {
    static constexpr size_t kHeaderSize = 48;
    static constexpr uint8_t kBeingScanned = 0x1;

    uint8_t objectBits;
    uint8_t scanFlags;

    static LargeBlock* ofObject(const void* object) { return static_cast<LargeBlock*>(GCBlockHeader::of(object)); }

    void* object() { return reinterpret_cast<char*>(this) + kHeaderSize; }
    LargeBlock* nextBlock() const { return static_cast<LargeBlock*>(next); }
    size_t pages() const { return (size + kHeaderSize) / 4096; }
};

static_assert(sizeof(LargeBlock) == LargeBlock::kHeaderSize);

} // namespace TVgc
