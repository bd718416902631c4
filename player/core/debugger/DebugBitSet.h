#pragma once

// A growable set of small non-negative integers: four words inline, more
// on the heap, the word count doubling until a new member fits.

#include <cstdint>
#include <memory>

namespace coreplayer {

class DebugBitSet {
public:
    static constexpr int32_t kInlineWords = 4;

    DebugBitSet() = default;
    DebugBitSet(const DebugBitSet&) = delete;
    DebugBitSet& operator=(const DebugBitSet&) = delete;

    void add(uint32_t n);
    bool contains(uint32_t n) const;
    int32_t capacityWords() const { return m_capacity; }

private:
    uint64_t* words() { return m_heap ? m_heap.get() : m_inline; }
    const uint64_t* words() const { return m_heap ? m_heap.get() : m_inline; }

    int32_t m_capacity = kInlineWords;
    uint64_t m_inline[kInlineWords] = {};
    std::unique_ptr<uint64_t[]> m_heap;
};

} // namespace coreplayer
