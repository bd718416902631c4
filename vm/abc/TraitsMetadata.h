#pragma once

// Where in the ABC bytes the metadata of a Traits' members lies: one position
// per slot and one per dispatch id (null for none), and the class's own. Held
// weakly like the bindings and rebuilt on demand.

#include <cstdint>

#include "vm/core/BoundedCache.h"

namespace razuvez {

class PoolObject;

class TraitsMetadata : public BoundedCacheItem {
public:
    // A metadata list position together with the pool whose bytes hold it.
    struct Position {
        const uint8_t* position;
        PoolObject* pool;
    };

    static TraitsMetadata* create(TVgc::GC* gc, TraitsMetadata* base, PoolObject* pool,
                                  const uint8_t* classPosition, uint32_t slotCount, uint32_t methodCount);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    TraitsMetadata* base() const { return m_base; }
    PoolObject* pool() const { return m_pool; }
    uint32_t slotCount() const { return m_slotCount; }
    uint32_t methodCount() const { return m_methodCount; }
    const uint8_t* classPosition() const { return m_classPosition; }

    // The nearest metadata along the base chain that has one for the index.
    Position slotMetadata(uint32_t slot) const;
    Position methodMetadata(uint32_t dispatchId) const;

    void setSlotMetadata(uint32_t slot, const uint8_t* position) { positions()[slot] = position; }
    void setMethodMetadata(uint32_t dispatchId, const uint8_t* position)
    {
        positions()[m_slotCount + dispatchId] = position;
    }

private:
    TraitsMetadata(TraitsMetadata* base, PoolObject* pool, const uint8_t* classPosition, uint32_t slotCount,
                   uint32_t methodCount);

    const uint8_t** positions() const
    {
        return reinterpret_cast<const uint8_t**>(const_cast<TraitsMetadata*>(this) + 1);
    }

    TraitsMetadata* const m_base;
    PoolObject* const m_pool;
    const uint32_t m_slotCount;
    const uint32_t m_methodCount;
    const uint8_t* const m_classPosition;
};

} // namespace razuvez
