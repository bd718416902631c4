#pragma once

// The environment of one loaded block: it ties the block's pool to the
// domain environment its scripts are registered with. It also holds
// the block's finddef cache; the method environments by id come with
// their users.

#include <cstddef>

#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class CodeContext;
class DomainEnv;
class FinddefCache;
class PoolObject;

class AbcEnv : public TVgc::GCTraceableObject {
public:
    static AbcEnv* create(TVgc::GC* gc, PoolObject* pool, DomainEnv* domainEnv);

    PoolObject* pool() const { return m_pool; }
    DomainEnv* domainEnv() const { return m_domainEnv; }
    // One slot per multiname of the pool; made on first use.
    FinddefCache* finddefCache();
    // The player's context object of the block's movie; null for blocks the
    // VM loads itself. The movie keeps it alive as long as its blocks.
    CodeContext* codeContext() const { return m_codeContext; }
    void setCodeContext(CodeContext* context) { m_codeContext = context; }

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

private:
    AbcEnv(PoolObject* pool, DomainEnv* domainEnv) : m_pool(pool), m_domainEnv(domainEnv) {}

    PoolObject* const m_pool;
    DomainEnv* const m_domainEnv;
    FinddefCache* m_finddefCache = nullptr;
    CodeContext* m_codeContext = nullptr;
};

} // namespace razuvez
