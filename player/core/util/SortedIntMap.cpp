/*
 * Finds keys by binary search and keeps both arrays dense and sorted by shifting the tail on
 * insertion. put appends at once when the key exceeds the last one, and otherwise calls find,
 * whose negative answer carries the insertion point. Growth goes through allocate, which replaces
 * both arrays together, so an index means the same entry in each.
 */
#include "player/core/util/SortedIntMap.h"

#include <cstring>

#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr int32_t kMaxInitialCapacity = 0x40000000;
constexpr int32_t kMaxGrowableCapacity = 0x20000000;
constexpr int64_t kMaxValueCount = 0x1fffffff;

} // namespace

void SortedIntMap::init(int32_t capacity)
{
    // Cleared first so that allocate copies no old entries.
    m_count = 0;
    if (capacity >= kMaxInitialCapacity || capacity < 0)
        TVgc::GCHeap::failTooLarge();
    allocate(capacity);
}

void SortedIntMap::destroy()
{
    TVgc::systemFree(m_keys);
    TVgc::systemFree(m_values);
    m_keys = nullptr;
    m_values = nullptr;
    m_capacity = 0;
    m_count = 0;
}

// The arrays of the new capacity, the entries copied over.
void SortedIntMap::allocate(int32_t capacity)
{
    // 0x1fffffff pointers of 8 bytes take 0xfffffff8 bytes, just within 32 bits; this bound is
    // tighter than the one in init.
    if (capacity > kMaxValueCount)
        TVgc::GCHeap::failTooLarge();
    int32_t* keys = nullptr;
    void** values = nullptr;
    if (capacity > 0) {
        keys = static_cast<int32_t*>(TVgc::systemAlloc(size_t(capacity) * sizeof(int32_t)));
        values = static_cast<void**>(TVgc::systemAlloc(size_t(capacity) * sizeof(void*)));
        if (m_count > 0) {
            std::memcpy(keys, m_keys, size_t(m_count) * sizeof(int32_t));
            std::memcpy(values, m_values, size_t(m_count) * sizeof(void*));
        }
    }
    TVgc::systemFree(m_keys);
    TVgc::systemFree(m_values);
    m_keys = keys;
    m_values = values;
    m_capacity = capacity;
}

void SortedIntMap::growIfFull()
{
    if (m_count < m_capacity)
        return;
    // Below this bound the doubling cannot overflow int32_t.
    if (m_capacity >= kMaxGrowableCapacity)
        TVgc::GCHeap::failTooLarge();
    allocate(m_capacity == 0 ? 4 : m_capacity * 2);
}

int32_t SortedIntMap::find(int32_t key) const
{
    int32_t lo = 0;
    int32_t hi = m_count;
    while (lo < hi) {
        const int32_t mid = (lo + hi - 1) / 2;
        if (m_keys[mid] < key)
            lo = mid + 1;
        else if (m_keys[mid] == key)
            return mid;
        else
            hi = mid;
    }
    // With keys 10, 20, 30, a search for 25 ends at lo = 2 and answers -3. The complement keeps
    // insertion point 0, answered as -1, apart from a key found at index 0.
    return ~lo;
}

void* SortedIntMap::put(int32_t key, void* value)
{
    if (m_count == 0 || key > m_keys[m_count - 1]) {
        insertAt(m_count, key, value);
        return nullptr;
    }
    const int32_t index = find(key);
    if (index >= 0) {
        void* previous = m_values[index];
        m_values[index] = value;
        return previous;
    }
    insertAt(~index, key, value);
    return nullptr;
}

void SortedIntMap::insertAt(int32_t index, int32_t key, void* value)
{
    // Growing comes first because it may replace the arrays that the moves below work on.
    growIfFull();
    const size_t after = size_t(m_count - index);
    std::memmove(m_keys + index + 1, m_keys + index, after * sizeof(int32_t));
    std::memmove(m_values + index + 1, m_values + index, after * sizeof(void*));
    m_keys[index] = key;
    m_values[index] = value;
    ++m_count;
}

void* SortedIntMap::valueAt(int32_t index) const
{
    return index >= 0 && index < m_count ? m_values[index] : nullptr;
}

int32_t SortedIntMap::keyAt(int32_t index) const
{
    // -1 can also be a stored key, so only a check against count tells the two apart.
    return index >= 0 && index < m_count ? m_keys[index] : -1;
}

int32_t SortedIntMap::floorIndex(int32_t key) const
{
    const int32_t index = find(key);
    // For 25 among 10, 20, 30 this is 2 - 1 = 1; a key below the first gives 0 - 1 = -1.
    return index >= 0 ? index : ~index - 1;
}

int32_t SortedIntMap::ceilIndex(int32_t key) const
{
    const int32_t index = find(key);
    return index >= 0 ? index : ~index;
}

} // namespace coreplayer
