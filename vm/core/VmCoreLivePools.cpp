#include "vm/abc/PoolObject.h"
#include "vm/builtins/Isolate.h"
#include "vm/core/LivePoolRecord.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"

namespace razuvez {

namespace {

bool isMarked(const PoolObject* pool) { return *TVgc::GC::bitsOf(pool) & TVgc::ObjectBits::Mark; }

} // namespace

void VmCore::trackPool(PoolObject* pool) { m_livePools = new LivePoolRecord(m_gc, pool, m_livePools); }

int32_t VmCore::trackedPoolCount() const
{
    int32_t count = 0;
    for (const LivePoolRecord* record = m_livePools; record; record = record->next())
        ++count;
    return count;
}

bool VmCore::isPoolTracked(const PoolObject* pool) const
{
    for (const LivePoolRecord* record = m_livePools; record; record = record->next()) {
        if (record->pool() == pool)
            return true;
    }
    return false;
}

// Pool strings are interned copies, never views of the block's bytes, so a
// dying pool leaves no string behind that would outlive its characters.
// Notes whose pool went in an earlier sweep go too: they can never answer again.
void VmCore::dropDeadPoolRecords()
{
    LivePoolRecord** link = &m_livePools;
    while (LivePoolRecord* record = *link) {
        const PoolObject* pool = record->pool();
        if (pool && isMarked(pool)) {
            link = &record->nextLink();
            continue;
        }
        *link = record->next();
        delete record;
    }
}

void VmCore::destroyPoolRecords()
{
    while (LivePoolRecord* record = m_livePools) {
        m_livePools = record->next();
        delete record;
    }
}

void VmCore::setIsolate(Isolate* isolate) { m_isolate.set(isolate); }

} // namespace razuvez
