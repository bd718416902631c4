/*
 * Runs a script's initialiser on demand and keeps the global object it ran on. initGlobal hands
 * back the stored global, or builds one from the method's dispatch table and passes it to
 * initGlobalAs, which runs the initialiser inside a catch-all frame.
 */
#include "vm/core/ScriptEnv.h"

#include <csetjmp>

#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/ExecutionManager.h"
#include "vm/exec/ScopeChain.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

ScriptEnv* ScriptEnv::create(TVgc::GC* gc, MethodInfo* method, ScopeChain* scope)
{
    auto* env = new (gc, TVgc::GC::Zero) ScriptEnv(method, scope);
    env->core()->execMgr()->setupMethodEnv(env);
    return env;
}

ScriptEnv::~ScriptEnv() { TVgc::GC::clearRCSlot(&m_global); }

bool ScriptEnv::gcTrace(TVgc::GC* gc, size_t cursor)
{
    MethodEnv::gcTrace(gc, cursor);
    gc->markReference(m_global);
    return false;
}

void ScriptEnv::setGlobal(VmObject* global)
{
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(this), this, &m_global, global);
}

VmObject* ScriptEnv::newGlobal()
{
    // The table is resolved on first use, and before the object is created from it.
    DispatchTable* table = dispatchTable();
    if (!table->isResolved())
        table->resolve(scope());
    ClassClosure* objectClass = ClassClosure::builtinClass(toplevel(), ClassClosure::kObjectClassId);
    return VmObject::create(core()->gc(), table, objectClass->prototype());
}

// The global is in place while the initialiser runs, so that the script's
// own look-ups of its names find it instead of starting it again.
VmObject* ScriptEnv::initGlobal()
{
    return m_global ? m_global : initGlobalAs(newGlobal());
}

VmObject* ScriptEnv::initGlobalAs(VmObject* global)
{
    setGlobal(global);
    TryFrame frame;
    frame.enter(core());
    frame.setKind(TryFrame::kCatchesAll);
    if (setjmp(frame.jmpbuf()) == 0) {
        // The global is the receiver in argv[0] and is not counted, hence the count of 0.
        Atom argv[1] = {global->toAtom()};
        method()->invoker()(this, 0, argv);
    } else {
        ExceptionRecord* record = core()->currentException();
        frame.resumeInCatch();
        // Emptied before the exception goes on; a global left here would make initGlobal return a
        // half-initialised object.
        setGlobal(nullptr);
        core()->raiseException(record);
    }
    frame.leave();
    return global;
}

} // namespace razuvez
