#include "vm/core/AbcEnv.h"

#include "vm/abc/PoolObject.h"
#include "vm/core/FinddefCache.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

AbcEnv* AbcEnv::create(TVgc::GC* gc, PoolObject* pool, DomainEnv* domainEnv)
{
    return new (gc, TVgc::GC::Zero) AbcEnv(pool, domainEnv);
}

FinddefCache* AbcEnv::finddefCache()
{
    if (!m_finddefCache) {
        TVgc::GC* gc = collector();
        TVgc::GC::writeBarrier(gc, this, &m_finddefCache, FinddefCache::create(gc, uint32_t(m_pool->multinameCount())));
    }
    return m_finddefCache;
}

bool AbcEnv::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_pool);
    gc->markReference(m_domainEnv);
    gc->markReference(m_finddefCache);
    return false;
}

} // namespace razuvez
