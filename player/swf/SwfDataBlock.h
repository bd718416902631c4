#pragma once

// The shared bytes of a movie: one image that readers hold by counted
// reference. A block that owns its bytes charges them to its collector as
// dependent memory for as long as it holds them.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace TVgc {
class GC;
}

namespace coreplayer {

struct SwfDataBlock {
    // A length that readers may take as having no end.
    static constexpr int32_t kUnbounded = 0x7fffffff;

    uint8_t* data = nullptr;
    int32_t length = 0;
    bool ownsData = false;
    TVgc::GC* collector = nullptr;
    // Counted from the mixer's thread too: a streaming sound's pump reads
    // the timeline's data there.
    std::atomic<int32_t> refCount{0};

    // A new block {data, length, count 1, not owning} (system allocator).
    static SwfDataBlock* create(uint8_t* data, int32_t length);
    // The slot's block is replaced by a new one over the bytes; the old
    // block's collector passes to the new one and the old block is released.
    static void replace(SwfDataBlock** slot, uint8_t* data, int32_t length);
    // The same, the new block owning the bytes (charged to the collector).
    static void replaceOwned(SwfDataBlock** slot, uint8_t* data, int32_t length);
    // Gives the slot a block (an empty one when it has none) and the block a
    // collector when it has none; an owning block charges its length to it.
    static void setMemoryOwner(SwfDataBlock** slot, TVgc::GC* owner);

    void addRef() { ++refCount; }
    // At zero the block is cleared and freed.
    void release();
    // Frees owned bytes, credits the collector and zeroes every field.
    void clear();
    // The bytes of an owning block held once; the block is freed. Null (the
    // block untouched) otherwise.
    uint8_t* takeData();
    // The block comes to own a zeroed buffer of the new length holding its
    // first kept bytes; readers that hold the block read the new buffer,
    // so none may keep a pointer into the old one. False (the block
    // untouched) when memory is short.
    bool resize(int32_t newLength, int32_t kept);

private:
    void chargeCollector();
    void creditCollector();
    size_t chargedBytes() const { return length == kUnbounded || length < 0 ? 0 : static_cast<size_t>(length); }
};

} // namespace coreplayer
