#include "vm/core/LivePoolRecord.h"

#include "vm/gc/GC.h"
#include "vm/gc/GCWeakRef.h"

namespace razuvez {

LivePoolRecord::LivePoolRecord(TVgc::GC* gc, PoolObject* pool, LivePoolRecord* next)
    : TVgc::GCRoot(gc), m_poolRef(gc->weakRefFor(pool)), m_next(next)
{
}

PoolObject* LivePoolRecord::pool() const
{
    // peek: reading must not revive a pool the presweep pass is judging.
    return static_cast<PoolObject*>(m_poolRef->peek());
}

} // namespace razuvez
