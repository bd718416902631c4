/*
 * Keeps fills in an array laid out as a binary heap, where push lifts a new fill towards the root
 * past every parent whose key isn't lower and pop refills the root from the last slot.
 */
#include "player/display/FillQueue.h"

#include <utility>

#include "player/render/raster/RColor.h"

namespace coreplayer {

int32_t FillQueue::key(const RColor* fill)
{
    return fill->depthKey();
}

void FillQueue::push(RColor* fill)
{
    m_heap.append(fill);
    uint32_t at = m_heap.size() - 1;
    while (at > 0) {
        const uint32_t parent = (at - 1) / 2;
        // Only a strictly lower parent stops the climb, so a new fill of key 5 passes a parent of
        // key 5.
        if (key(m_heap[parent]) < key(fill))
            break;
        m_heap[at] = m_heap[parent];
        at = parent;
    }
    m_heap[at] = fill;
}

RColor* FillQueue::pop()
{
    if (m_heap.empty())
        return nullptr;
    RColor* root = m_heap[0];
    RColor* moved = m_heap.takeLast();
    const uint32_t count = m_heap.size();
    // The root was the last element, so no hole is left.
    if (count == 0)
        return root;
    uint32_t at = 0;
    for (;;) {
        const uint32_t left = 2 * at + 1;
        if (left >= count)
            break;
        uint32_t child = left;
        if (left + 1 < count && key(m_heap[left + 1]) < key(m_heap[left]))
            child = left + 1;
        if (key(moved) < key(m_heap[child]))
            break;
        m_heap[at] = m_heap[child];
        at = child;
    }
    m_heap[at] = moved;
    return root;
}

} // namespace coreplayer
