#pragma once

// The environment of one loaded block: it ties the block's pool to the
// domain environment its scripts are registered with. This form carries
// those two; the finddef cache and the method environments by id come with
// their users.

#include <cstddef>

#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class DomainEnv;
class PoolObject;

class AbcEnv : public TVgc::GCTraceableObject {
public:
    static AbcEnv* create(TVgc::GC* gc, PoolObject* pool, DomainEnv* domainEnv);

    PoolObject* pool() const { return m_pool; }
    DomainEnv* domainEnv() const { return m_domainEnv; }

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

private:
    AbcEnv(PoolObject* pool, DomainEnv* domainEnv) : m_pool(pool), m_domainEnv(domainEnv) {}

    PoolObject* const m_pool;
    DomainEnv* const m_domainEnv;
};

} // namespace razuvez
