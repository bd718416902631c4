#pragma once

// A core's note of one loaded pool that does not keep the pool alive: the
// presweep pass finds the pools about to die through these records.

#include "vm/gc/GCRoot.h"

namespace TVgc {
class GCWeakRef;
}

namespace razuvez {

class PoolObject;

// Allocated with `new` (FixedMalloc): the root covers its own allocation, so
// it holds the weak reference object, never the pool.
class LivePoolRecord : public TVgc::GCRoot {
public:
    LivePoolRecord(TVgc::GC* gc, PoolObject* pool, LivePoolRecord* next);

    // Null once the pool has been swept.
    PoolObject* pool() const;
    LivePoolRecord* next() const { return m_next; }
    LivePoolRecord*& nextLink() { return m_next; }

private:
    TVgc::GCWeakRef* m_poolRef;
    LivePoolRecord* m_next;
};

} // namespace razuvez
