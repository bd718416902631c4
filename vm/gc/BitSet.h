#pragma once

// A set of small non-negative integers that grows as bits are set.

#include <cstddef>
#include <cstdint>

namespace TVgc {

class BitSet {
public:
    BitSet() = default;
    ~BitSet();
    BitSet(const BitSet&) = delete;
    BitSet& operator=(const BitSet&) = delete;

    // Grows the set (doubling its capacity) when the bit lies beyond it.
    void set(size_t index);
    bool get(size_t index) const;

    // Moves the bits into a fresh array of the given number of 64-bit words; a
    // count the runtime cannot address fails as a too-large allocation.
    void resize(size_t words);

    size_t capacityWords() const { return m_capacity; }

private:
    static constexpr size_t kInlineWords = 4;
    static constexpr size_t kBitsPerWord = 64;

    uint64_t* words() { return m_heapWords ? m_heapWords : m_inlineWords; }
    const uint64_t* words() const { return m_heapWords ? m_heapWords : m_inlineWords; }

    size_t m_capacity = kInlineWords;
    uint64_t* m_heapWords = nullptr;
    uint64_t m_inlineWords[kInlineWords] = {};
};

} // namespace TVgc
