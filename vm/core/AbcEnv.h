#pragma once

// The environment of one loaded block: it ties the block's pool to the
// domain environment its scripts are registered with. It also holds
// the block's finddef cache, the environments of its methods by method
// id, which callstatic calls directly, and the class objects its class
// definitions made, by class index, which compiled code reaches directly.

#include <cstddef>

#include "vm/gc/GCList.h"
#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class ClassClosure;
class CodeContext;
class DomainEnv;
class FinddefCache;
class MethodEnv;
class PoolObject;

class AbcEnv : public TVgc::GCTraceableObject {
public:
    static AbcEnv* create(TVgc::GC* gc, PoolObject* pool, DomainEnv* domainEnv);

    PoolObject* pool() const { return m_pool; }
    DomainEnv* domainEnv() const { return m_domainEnv; }
    // One slot per multiname of the pool; made on first use.
    FinddefCache* finddefCache();
    // The player's context object of the block's movie, or of the builtin
    // block's toplevel; null for blocks of a core without a player.
    CodeContext* codeContext() const { return m_codeContext; }
    void setCodeContext(CodeContext* context);

    // The environment of the pool's method, or null while none was made.
    MethodEnv* methodEnv(int32_t methodId) const;
    // The first environment made for a method stays.
    void registerMethodEnv(int32_t methodId, MethodEnv* env);

    // The class object made for the block's class, or null while its
    // definition has not run.
    ClassClosure* classObject(int32_t classIndex) const;
    // The first class object made for a class stays.
    void registerClass(int32_t classIndex, ClassClosure* classObject);

    // Counts an entry into the pool's method; only entries a debugger hears
    // are counted, so the counters exist only once a debugger is attached.
    void countInvocation(int32_t methodId);
    // The entries counted; 0 for a method never counted.
    int32_t invocationCount(int32_t methodId) const;

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

private:
    AbcEnv(TVgc::GC* gc, PoolObject* pool, DomainEnv* domainEnv)
        : m_pool(pool), m_domainEnv(domainEnv), m_methodEnvs(gc, 0), m_classes(gc, 0)
    {
    }

    PoolObject* const m_pool;
    DomainEnv* const m_domainEnv;
    FinddefCache* m_finddefCache = nullptr;
    CodeContext* m_codeContext = nullptr;
    // One counter per method of the pool; null until the first entry counted.
    int32_t* m_invocationCounts = nullptr;
    TVgc::GCList<MethodEnv> m_methodEnvs;
    TVgc::GCList<ClassClosure> m_classes;
};

} // namespace razuvez
