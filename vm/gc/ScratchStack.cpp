/*
 * Bump allocation over a chain of rooted segments. push saves the old top in the caller's mark
 * before it adds a segment, and popTo drops segments until the current one contains that top, so
 * marks have to be popped in reverse order.
 */
#include "vm/gc/ScratchStack.h"

#include <algorithm>
#include <cstdint>

#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace TVgc {

namespace {

constexpr uint64_t k4GiB = uint64_t(1) << 32;

} // namespace

void* ScratchStack::push(size_t size, ScratchMark& mark)
{
    mark.gc = m_gc;
    mark.top = m_top;
    if (size > SIZE_MAX - 7 || size + 7 >= k4GiB)
        GCHeap::failTooLarge();
    // Rounds up to a multiple of 8: 13 becomes 16, 16 stays 16 and 0 stays 0.
    const size_t rounded = (size + 7) & ~size_t(7);
    if (rounded > UINTPTR_MAX - reinterpret_cast<uintptr_t>(m_top))
        GCHeap::failTooLarge();
    if (!m_current || size_t(m_current->limit - m_top) < rounded)
        pushSegment(std::max(rounded, kMinSegmentBytes));
    char* memory = m_top;
    m_top += rounded;
    return memory;
}

void ScratchStack::popTo(const ScratchMark& mark)
{
    // A mark at the very end of a full segment still belongs to it. A mark taken on an empty stack
    // has a null top, so every segment goes.
    while (m_current && !inCurrentSegment(mark.top))
        popSegment();
    m_top = mark.top;
}

void ScratchStack::pushSegment(size_t bytes)
{
    Segment* segment = static_cast<Segment*>(systemAlloc(sizeof(Segment)));
    segment->start = static_cast<char*>(m_gc->allocRootedScratch(bytes));
    segment->limit = segment->start + bytes;
    segment->previousTop = m_top;
    segment->previous = m_current;
    m_current = segment;
    m_top = segment->start;
}

void ScratchStack::popSegment()
{
    Segment* segment = m_current;
    m_gc->freeRootedScratch(segment->start);
    m_current = segment->previous;
    // The unused tail of the previous segment becomes available again.
    m_top = segment->previousTop;
    systemFree(segment);
}

void ScratchStack::releaseAll()
{
    while (m_current)
        popSegment();
}

size_t ScratchStack::segmentCount() const
{
    size_t count = 0;
    for (const Segment* segment = m_current; segment; segment = segment->previous)
        ++count;
    return count;
}

size_t ScratchStack::currentSegmentBytes() const
{
    return m_current ? size_t(m_current->limit - m_current->start) : 0;
}

} // namespace TVgc
