/*
 * Allocates a table of metadata positions and answers lookups in it through the base chain. The
 * positions follow the object in the same allocation, slots first and dispatch ids after them.
 */
#include "vm/abc/TraitsMetadata.h"

#include "vm/gc/GC.h"

namespace razuvez {

TraitsMetadata::TraitsMetadata(TraitsMetadata* base, PoolObject* pool, const uint8_t* classPosition,
                               uint32_t slotCount, uint32_t methodCount)
    : m_base(base), m_pool(pool), m_slotCount(slotCount), m_methodCount(methodCount), m_classPosition(classPosition)
{
}

TraitsMetadata* TraitsMetadata::create(TVgc::GC* gc, TraitsMetadata* base, PoolObject* pool,
                                       const uint8_t* classPosition, uint32_t slotCount, uint32_t methodCount)
{
    // Widening before the addition keeps large counts from wrapping in 32 bits. Three slots and
    // two methods take five pointers. The zeroed memory makes each entry null, meaning none, until
    // it is set.
    const size_t positions = (size_t(slotCount) + methodCount) * sizeof(const uint8_t*);
    // The positions point into ABC bytes that the pools keep alive.
    void* memory = gc->allocateExtra(sizeof(TraitsMetadata), positions,
                                     TVgc::GC::Zero | TVgc::GC::ContainsPointers | TVgc::GC::ExactTrace);
    return new (memory) TraitsMetadata(base, pool, classPosition, slotCount, methodCount);
}

bool TraitsMetadata::gcTrace(TVgc::GC* gc, size_t)
{
    // The base is marked because lookups walk into it, and the pool because its bytes hold the
    // positions.
    gc->markReference(m_base);
    gc->markReference(m_pool);
    return false;
}

TraitsMetadata::Position TraitsMetadata::slotMetadata(uint32_t slot) const
{
    for (const TraitsMetadata* md = this; md; md = md->m_base) {
        // The bound is tested at each level, since a base may have fewer slots than the index
        // asked for. The pool returned is that of the level where the position was found, not of
        // the starting one.
        if (slot < md->m_slotCount && md->positions()[slot])
            return {md->positions()[slot], md->m_pool};
    }
    return {nullptr, nullptr};
}

TraitsMetadata::Position TraitsMetadata::methodMetadata(uint32_t dispatchId) const
{
    for (const TraitsMetadata* md = this; md; md = md->m_base) {
        // Each level offsets by its own slot count: with three slots, dispatch id 1 is entry 4.
        if (dispatchId < md->m_methodCount && md->positions()[md->m_slotCount + dispatchId])
            return {md->positions()[md->m_slotCount + dispatchId], md->m_pool};
    }
    return {nullptr, nullptr};
}

} // namespace razuvez
