/*
 * Makes method environments and finds what each belongs to. Two references fixed at construction
 * carry this: the scope chain leads to the dispatch table, from there to the toplevel, and to the
 * ABC environment, while the method leads through its pool to the core. The trace method marks the
 * collected fields, so a new one has to be added there.
 */
#include "vm/core/MethodEnv.h"

#include "vm/abc/PoolObject.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MethodSignature.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/WeakValueHashtable.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/ExecutionManager.h"
#include "vm/exec/ScopeChain.h"

namespace razuvez {

namespace {

constexpr int32_t kErrWrongArgumentCount = 1063;

} // namespace

MethodEnv* MethodEnv::create(TVgc::GC* gc, MethodInfo* method, ScopeChain* scope)
{
    auto* env = new (gc, TVgc::GC::Zero) MethodEnv(method, scope);
    env->core()->execMgr()->setupMethodEnv(env);
    return env;
}

bool MethodEnv::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_scope);
    // The field is an integer, so the two low bits are cleared to get a pointer: 0x1003 is marked
    // as 0x1000, and 0, no table yet, stays null.
    gc->markReference(reinterpret_cast<void*>(m_activationOrClosureTable & ~uintptr_t(3)));
    gc->markReference(m_method);
    gc->markReference(m_methodClosureTable);
    return false;
}

void MethodEnv::setMethodClosureTable(WeakValueHashtable* table)
{
    // The table arrives long after construction, when the collector may already have traced this
    // environment; a plain store could hide the table from a running mark.
    TVgc::GC::writeBarrier(core()->gc(), this, &m_methodClosureTable, table);
}

DispatchTable* MethodEnv::dispatchTable() const { return m_scope->dispatchTable(); }

Toplevel* MethodEnv::toplevel() const { return dispatchTable()->toplevel(); }

AbcEnv* MethodEnv::abcEnv() const { return m_scope->abcEnv(); }

VmCore* MethodEnv::core() const { return m_method->pool()->core(); }

void MethodEnv::throwArgumentCountError(int32_t argc)
{
    VmCore* c = core();
    const int32_t required = m_method->getMethodSignature()->requiredParamCount();
    VmObject* errorClass = toplevel()->builtinClasses()->getOrCreateClass(Toplevel::kArgumentErrorClass);
    c->throwErrorWithClass(errorClass, kErrWrongArgumentCount, m_method->qualifiedName(), c->internInt(required),
                           c->internInt(argc));
}

} // namespace razuvez
