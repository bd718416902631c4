/*
 * Trace's levels and listener are read from and written to the VM's debugger, which holds all the
 * state. Every call fetches the debugger anew and falls back to 0, null or no action without one.
 * A target picks one of two levels, and a listener must be a Function before it is stored.
 */
#include "api/system/TraceClass.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/VmDebugger.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrInvalidArgument = 1508;

razuvez::VmDebugger* debuggerOf(razuvez::MethodEnv* env) { return env->core()->debugger(); }

// Null is itself an object atom, so it is ruled out before the traits are read. The subtype test
// also accepts instances of classes derived from Function.
bool isFunction(razuvez::Atom value, razuvez::Toplevel* toplevel)
{
    if (!razuvez::isObjectAtom(value) || razuvez::isNull(value))
        return false;
    auto* functionClass =
        static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::Toplevel::kFunctionClassId));
    return razuvez::atomObject(value)->traits()->isSubtypeOf(functionClass->instanceTraits());
}

} // namespace

int32_t TraceClass::getLevel(razuvez::ClassClosure*, int32_t target, razuvez::MethodEnv* env)
{
    razuvez::VmDebugger* debugger = debuggerOf(env);
    if (!debugger)
        return 0;
    // Target 1 and anything lower, negatives included, reads the console level; 2 and above read
    // the callback's. setLevel splits targets the same way.
    return target < kListenerTarget ? debugger->consoleTraceLevel() : debugger->callbackTraceLevel();
}

void TraceClass::setLevel(razuvez::ClassClosure*, int32_t level, int32_t target, razuvez::MethodEnv* env)
{
    razuvez::VmDebugger* debugger = debuggerOf(env);
    if (!debugger)
        return;
    if (target < kListenerTarget)
        debugger->setConsoleTraceLevel(level);
    else
        debugger->setCallbackTraceLevel(level);
}

void TraceClass::setListener(razuvez::ClassClosure*, razuvez::Atom listener, razuvez::MethodEnv* env)
{
    razuvez::VmDebugger* debugger = debuggerOf(env);
    if (!debugger)
        return;
    // Clearing comes before the type check, which would reject null. Undefined is stored as null.
    if (razuvez::isNullOrUndefined(listener)) {
        debugger->setTraceCallback(env->core(), razuvez::nullObjectAtom);
        return;
    }
    // The throw comes before the store, so a bad listener leaves the earlier one in place.
    if (!isFunction(listener, env->toplevel()))
        env->toplevel()->throwArgumentErrorCString(kErrInvalidArgument, "Function");
    debugger->setTraceCallback(env->core(), listener);
}

razuvez::VmObject* TraceClass::getListener(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    razuvez::VmDebugger* debugger = debuggerOf(env);
    return debugger ? debugger->traceCallback() : nullptr;
}

} // namespace coreplayer::api
