#include "vm/gc/BitSet.h"

#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

#include <algorithm>
#include <cstring>

namespace TVgc {

namespace {
// The largest word count whose byte size still fits in 32 bits.
constexpr size_t kMaxWords = 0x1FFFFFFF;
}

BitSet::~BitSet()
{
    systemFree(m_heapWords);
}

void BitSet::set(size_t index)
{
    const size_t word = index / kBitsPerWord;
    if (word >= m_capacity) {
        size_t capacity = std::max<size_t>(m_capacity, 1);
        while (capacity <= word && capacity <= kMaxWords)
            capacity *= 2;
        resize(capacity);
    }
    words()[word] |= uint64_t{1} << (index % kBitsPerWord);
}

bool BitSet::get(size_t index) const
{
    const size_t word = index / kBitsPerWord;
    if (word >= m_capacity)
        return false;
    return (words()[word] >> (index % kBitsPerWord)) & 1;
}

void BitSet::resize(size_t count)
{
    if (count > kMaxWords)
        GCHeap::failTooLarge();
    uint64_t* fresh = static_cast<uint64_t*>(systemAlloc(count * sizeof(uint64_t), kSystemAllocZero));
    std::memcpy(fresh, words(), std::min(count, m_capacity) * sizeof(uint64_t));
    systemFree(m_heapWords);
    m_heapWords = fresh;
    m_capacity = count;
}

} // namespace TVgc
