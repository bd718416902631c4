/*
 * Keeps counted references to global objects in a slot array directly behind its header. The slots
 * start out zeroed, store fills them, and the destructor gives the counts back, so the block has
 * to be allocated with Finalize.
 */
#include "vm/core/FinddefCache.h"

#include <algorithm>
#include <new>

#include "vm/gc/GCHeap.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

constexpr uint32_t kMaxCount = (uint32_t(1) << 28) - 1;

} // namespace

FinddefCache* FinddefCache::create(TVgc::GC* gc, uint32_t count)
{
    if (count > kMaxCount)
        TVgc::GCHeap::failTooLarge();
    constexpr uint32_t kFlags =
        TVgc::GC::Zero | TVgc::GC::ContainsPointers | TVgc::GC::ExactTrace | TVgc::GC::Finalize;
    void* memory = gc->allocateExtra(sizeof(FinddefCache), size_t(count) * sizeof(VmObject*), kFlags);
    return new (memory) FinddefCache(count);
}

FinddefCache::~FinddefCache()
{
    for (uint32_t i = 0; i < m_count; ++i)
        TVgc::GC::clearRCSlot(&slots()[i]);
}

void FinddefCache::store(VmObject** slot, VmObject* definition)
{
    TVgc::GC::writeBarrierRC(collector(), this, slot, definition);
}

bool FinddefCache::gcTrace(TVgc::GC* gc, size_t cursor)
{
    // A count of exactly 250 is finished at cursor 0, since end then equals m_count; an empty
    // cache marks nothing and returns false.
    const size_t first = cursor * kTraceStep;
    const size_t end = std::min(first + kTraceStep, size_t(m_count));
    for (size_t i = first; i < end; ++i)
        gc->markReference(slots()[i]);
    return end < m_count;
}

} // namespace razuvez
