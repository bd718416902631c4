#include "vm/core/AbcEnv.h"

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

bool AbcEnv::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_pool);
    gc->markReference(m_domainEnv);
    gc->markReference(m_finddefCache);
    gc->markReference(m_codeContext);
    m_methodEnvs.gcTrace(gc);
    m_classes.gcTrace(gc);
    return false;
}

} // namespace razuvez
