/*
 * Creates method environments that also hold a counted reference to their function object, which
 * the destructor releases.
 */
#include "vm/core/FunctionEnv.h"

#include "vm/core/MethodInfo.h"
#include "vm/core/VmCore.h"
#include "vm/exec/ExecutionManager.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

FunctionEnv* FunctionEnv::create(TVgc::GC* gc, MethodInfo* method, ScopeChain* scope)
{
    auto* env = new (gc, TVgc::GC::Zero) FunctionEnv(method, scope);
    // The execution manager prepares the environment before the caller receives it. The function
    // object is still null at this point and arrives later through setFunctionObject.
    env->core()->execMgr()->setupMethodEnv(env);
    return env;
}

FunctionEnv::~FunctionEnv() { TVgc::GC::clearRCSlot(&m_functionObject); }

bool FunctionEnv::gcTrace(TVgc::GC* gc, size_t cursor)
{
    MethodEnv::gcTrace(gc, cursor);
    gc->markReference(m_functionObject);
    return false;
}

void FunctionEnv::setFunctionObject(FunctionObject* function)
{
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(this), this, &m_functionObject, function);
}

} // namespace razuvez
