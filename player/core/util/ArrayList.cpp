/*
 * Keeps pointers packed at the front of one block from the system allocator, with spare slots
 * behind them. add goes through insert, which has grow make room before any item moves, and grow
 * is where a block is allocated. Indices are checked against the count rather than the capacity,
 * so a spare slot is never read or handed out. Removing items keeps the block at its size.
 */
#include "player/core/util/ArrayList.h"

#include <algorithm>
#include <cstring>

#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr int64_t kCapacityLimit = int64_t(1) << 29;

} // namespace

ArrayList::ArrayList()
{
    grow(16);
}

ArrayList::~ArrayList()
{
    TVgc::systemFreeNonNull(m_items);
    m_items = nullptr;
    m_count = 0;
    m_capacity = 0;
}

void ArrayList::grow(int32_t n)
{
    if (m_capacity >= n)
        return;
    const int32_t larger = std::max(n, (m_capacity * 7) >> 2);
    // Added in 64 bits, so the eight extra slots cannot wrap before the limit test. With a
    // capacity of 24, grow(25) takes 42, adds 8 to reach 50 and rounds down to 48.
    const int64_t wanted = int64_t(larger) + 8;
    if (wanted >= kCapacityLimit || wanted < 0)
        TVgc::GCHeap::failTooLarge();
    const int32_t capacity = int32_t(wanted) & ~7;
    void** items = static_cast<void**>(TVgc::systemAlloc(size_t(capacity) * sizeof(void*), 0));
    if (m_items) {
        std::memcpy(items, m_items, size_t(m_count) * sizeof(void*));
        TVgc::systemFree(m_items);
    }
    m_items = items;
    m_capacity = capacity;
}

void* ArrayList::get(int32_t i) const
{
    return i >= 0 && i < m_count ? m_items[i] : nullptr;
}

void* ArrayList::set(int32_t i, void* p)
{
    if (i < 0 || i >= m_count)
        return nullptr;
    void* previous = m_items[i];
    m_items[i] = p;
    return previous;
}

int32_t ArrayList::indexOf(const void* p) const
{
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_items[i] == p)
            return i;
    }
    return -1;
}

bool ArrayList::insert(int32_t i, void* p)
{
    if (i < 0 || i > m_count)
        return false;
    grow(m_count + 1);
    // The ranges overlap, hence memmove, and it must run before the store or the item at i would
    // be lost. With i equal to the count it moves nothing.
    std::memmove(m_items + i + 1, m_items + i, size_t(m_count - i) * sizeof(void*));
    m_items[i] = p;
    ++m_count;
    return true;
}

int32_t ArrayList::add(void* p)
{
    return insert(m_count, p) ? m_count - 1 : -1;
}

bool ArrayList::removeAt(int32_t i)
{
    if (i < 0 || i >= m_count)
        return false;
    std::memmove(m_items + i, m_items + i + 1, size_t(m_count - i - 1) * sizeof(void*));
    --m_count;
    return true;
}

} // namespace coreplayer
