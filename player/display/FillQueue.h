#pragma once

// A shape's fills in the order of their ordinals (depth keys), lowest
// first: a binary min-heap in which a fill pushed after another of the same
// ordinal comes out before it.

#include <cstdint>

#include "player/display/GrowingArray.h"

namespace coreplayer {

class RColor;

class FillQueue {
public:
    static constexpr uint32_t kFirstCapacity = 256;

    void push(RColor* fill);
    // Null when empty.
    RColor* pop();
    bool empty() const { return m_heap.empty(); }
    void clear() { m_heap.clear(); }
    uint32_t capacity() const { return m_heap.capacity(); }

private:
    static int32_t key(const RColor* fill);

    GrowingArray<RColor*, kFirstCapacity> m_heap;
};

} // namespace coreplayer
