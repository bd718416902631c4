/*
 * Holds what one block has made so far and hands it out by index. Lookups give null for an index
 * that is negative or past what has been registered, registrations keep the first entry, and the
 * finddef cache and the invocation counters are made when first needed. Pointer fields set after
 * construction go through the write barrier, so that a marking pass under way does not miss them.
 */
#include "vm/core/AbcEnv.h"

#include <limits>

#include "vm/abc/PoolObject.h"
#include "vm/core/CodeContext.h"
#include "vm/core/FinddefCache.h"
#include "vm/core/MethodEnv.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

AbcEnv* AbcEnv::create(TVgc::GC* gc, PoolObject* pool, DomainEnv* domainEnv)
{
    return new (gc, TVgc::GC::Zero) AbcEnv(gc, pool, domainEnv);
}

FinddefCache* AbcEnv::finddefCache()
{
    if (!m_finddefCache) {
        TVgc::GC* gc = collector();
        TVgc::GC::writeBarrier(gc, this, &m_finddefCache, FinddefCache::create(gc, uint32_t(m_pool->multinameCount())));
    }
    return m_finddefCache;
}

// The builtin block's context has no other holder.
void AbcEnv::setCodeContext(CodeContext* context)
{
    TVgc::GC::writeBarrier(collector(), this, &m_codeContext, context);
}

MethodEnv* AbcEnv::methodEnv(int32_t methodId) const
{
    return methodId >= 0 && uint32_t(methodId) < m_methodEnvs.length() ? m_methodEnvs.get(uint32_t(methodId)) : nullptr;
}

void AbcEnv::registerMethodEnv(int32_t methodId, MethodEnv* env)
{
    // A negative id or a repeat is dropped without telling the caller.
    if (methodId >= 0 && !methodEnv(methodId))
        m_methodEnvs.set(uint32_t(methodId), env);
}

ClassClosure* AbcEnv::classObject(int32_t classIndex) const
{
    return classIndex >= 0 && uint32_t(classIndex) < m_classes.length() ? m_classes.get(uint32_t(classIndex)) : nullptr;
}

void AbcEnv::registerClass(int32_t classIndex, ClassClosure* classObject)
{
    if (classIndex >= 0 && !this->classObject(classIndex))
        m_classes.set(uint32_t(classIndex), classObject);
}

void AbcEnv::countInvocation(int32_t methodId)
{
    const int32_t methods = m_pool->methodCount();
    // The counters have one slot per method, so an id outside that range must not reach the index
    // below.
    if (methodId < 0 || methodId >= methods)
        return;
    if (!m_invocationCounts) {
        TVgc::GC* gc = collector();
        TVgc::GC::writeBarrier(gc, this, &m_invocationCounts,
                               gc->allocate(sizeof(int32_t) * size_t(methods), TVgc::GC::Zero));
    }
    // A count that has reached the largest stays there rather than wrap.
    int32_t& count = m_invocationCounts[methodId];
    if (count < std::numeric_limits<int32_t>::max())
        ++count;
}

int32_t AbcEnv::invocationCount(int32_t methodId) const
{
    if (!m_invocationCounts || methodId < 0 || methodId >= m_pool->methodCount())
        return 0;
    return m_invocationCounts[methodId];
}

bool AbcEnv::gcTrace(TVgc::GC* gc, size_t)
{
    // The counters hold no pointers, but their block still has to be marked to stay alive. The
    // false at the end means that one call traces everything.
    gc->markReference(m_invocationCounts);
    gc->markReference(m_pool);
    gc->markReference(m_domainEnv);
    gc->markReference(m_finddefCache);
    gc->markReference(m_codeContext);
    m_methodEnvs.gcTrace(gc);
    m_classes.gcTrace(gc);
    return false;
}

} // namespace razuvez
