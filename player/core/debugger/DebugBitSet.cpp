/*
 * Keeps one bit per member in 64-bit words, moving to a larger zeroed block when a member lies
 * past the last word.
 */
#include "player/core/debugger/DebugBitSet.h"

#include <algorithm>

namespace coreplayer {

void DebugBitSet::add(uint32_t n)
{
    const int64_t word = int64_t(n / 64);
    if (word >= m_capacity) {
        int64_t capacity = m_capacity;
        // For n = 1000 the word is 15, so 4 words become 8, then 16; the bit is 1000 % 64 = 40.
        while (word >= capacity)
            capacity *= 2;
        std::unique_ptr<uint64_t[]> grown(new uint64_t[size_t(capacity)]());
        std::copy(words(), words() + m_capacity, grown.get());
        m_heap = std::move(grown);
        m_capacity = int32_t(capacity);
    }
    words()[word] |= uint64_t(1) << (n % 64);
}

bool DebugBitSet::contains(uint32_t n) const
{
    const int64_t word = int64_t(n / 64);
    return word < m_capacity && (words()[word] >> (n % 64)) & 1;
}

} // namespace coreplayer
