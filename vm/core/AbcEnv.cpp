#include "vm/core/AbcEnv.h"

namespace razuvez {

AbcEnv* AbcEnv::create(TVgc::GC* gc, PoolObject* pool, DomainEnv* domainEnv)
{
    return new (gc, TVgc::GC::Zero) AbcEnv(pool, domainEnv);
}

bool AbcEnv::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_pool);
    gc->markReference(m_domainEnv);
    return false;
}

} // namespace razuvez
