/*
 * Stores rectangles in one block that doubles when full, so appending stays cheap on average;
 * clearing gives the block back, and the next append starts anew.
 */
#include "player/display/RectList.h"

#include <algorithm>
#include <cstring>

#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

void RectList::append(const SRECT& r)
{
    if (m_count == m_capacity) {
        // Capacities run 16, 32, 64 and so on, worked out in 64 bits so that doubling cannot
        // overflow before the limit test. Growth moves the entries, so references from at() do not
        // outlive it.
        const int64_t capacity = std::max<int64_t>({kMinCapacity, int64_t(m_count) + 1, int64_t(m_capacity) * 2});
        if (capacity >= kMaxEntries)
            TVgc::GCHeap::failTooLarge();
        auto* grown = static_cast<SRECT*>(TVgc::systemAlloc(sizeof(SRECT) * size_t(capacity)));
        if (m_count)
            std::memcpy(static_cast<void*>(grown), m_rects, sizeof(SRECT) * size_t(m_count));
        TVgc::systemFree(m_rects);
        m_rects = grown;
        m_capacity = static_cast<int32_t>(capacity);
    }
    m_rects[m_count++] = r;
}

void RectList::clear()
{
    TVgc::systemFree(m_rects);
    m_rects = nullptr;
    m_count = 0;
    m_capacity = 0;
}

} // namespace coreplayer
