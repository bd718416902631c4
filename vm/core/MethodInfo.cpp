#include "vm/core/MethodInfo.h"

#include "vm/abc/NativeMethodBinding.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/VmCore.h"
#include "vm/exec/ExecutionManager.h"
#include "vm/gc/GCWeakRef.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

MethodInfo::MethodInfo(int32_t methodId, PoolObject* pool, const uint8_t* abcInfo, uint32_t flags)
    : m_signatureRef(static_cast<TVgc::GCWeakRef*>(collector()->emptyWeakRef())),
      m_pool(pool),
      m_abcInfo(abcInfo),
      m_methodId(methodId),
      m_flags(flags)
{
}

MethodInfo* MethodInfo::create(TVgc::GC* gc, int32_t methodId, PoolObject* pool, const uint8_t* abcInfo,
                               uint8_t abcFlags, const NativeMethodBinding* nativeBinding, const void* compiledCode)
{
    uint32_t flags = abcFlags;
    if (compiledCode)
        flags |= kCompiledCode | kNeedsDxns;
    else if (!nativeBinding)
        flags |= kAbcBody;
    auto* method = new (gc, TVgc::GC::Zero) MethodInfo(methodId, pool, abcInfo, flags);
    ExecutionManager* manager = pool->core()->execMgr();
    if (!compiledCode) {
        manager->setupMethod(method, nativeBinding);
        return method;
    }
    // Compiled code reaches the manager shaped as a native binding; the
    // thunks that enter it are installed when the entries are established.
    const NativeMethodBinding record = {reinterpret_cast<NativeHandlerFunction>(const_cast<void*>(compiledCode)), 0, nullptr, methodId, 0};
    manager->setupMethod(method, &record);
    method->m_flags |= kNative;
    method->m_flags2 |= kHandlerSupplied;
    method->setNativeHandler(record.handler, 0);
    return method;
}

bool MethodInfo::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_signatureRef);
    gc->markReference(m_declarer);
    gc->markReference(m_activation);
    gc->markReference(m_pool);
    gc->markReference(m_cachedName);
    if (!(m_flags & kNative))
        gc->markReference(m_nativeHandler.bytecode.exceptionTable);
    return false;
}

void MethodInfo::setExceptionTable(TVgc::GCTraceableObject* table)
{
    TVgc::GC::writeBarrier(collector(), this, &m_nativeHandler.bytecode.exceptionTable, table);
}

bool MethodInfo::makeMethodOf(Traits* traits)
{
    m_flags2 |= kBoundToDeclarer;
    if (m_declarer)
        return false;
    TVgc::GC::writeBarrier(collector(), this, &m_declarer, traits);
    m_flags |= kBoundToClass;
    return true;
}

void MethodInfo::setActivationTraits(Traits* traits)
{
    TVgc::GC::writeBarrier(collector(), this, &m_activation, traits);
}

void MethodInfo::setNativeHandler(void (*function)(), intptr_t adjustment)
{
    m_nativeHandler.native.function = function;
    m_nativeHandler.native.adjustment = adjustment;
}

} // namespace razuvez
