/*
 * Connects the frames of a method to the call stack and to an attached debugger. Entering and
 * leaving work on the caller's stack entry, while the entry count is kept in the ABC environment
 * under the method's id.
 */
#include "vm/core/AbcEnv.h"
#include "vm/core/CallStackEntry.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/VmCore.h"
#include "vm/exec/VmDebugger.h"

namespace razuvez {

void MethodEnv::debugEnter(CallStackEntry* entry, Atom* frameValues, const uint8_t* frameKinds, void* extra)
{
    entry->enterMethodFrame(this, frameValues, extra, frameKinds);
}

void MethodEnv::debugExit(CallStackEntry* entry)
{
    // The frame is left first, so the debugger is called when this method is no longer the current
    // one.
    entry->leave();
    if (VmDebugger* debugger = core()->debugger())
        debugger->onReturnInto(core());
}

void MethodEnv::onEntry(int32_t argc, const Atom* argv)
{
    VmDebugger* debugger = core()->debugger();
    if (!debugger)
        return;
    // Counting comes before the report, so a count read from the debugger's callback includes this
    // entry.
    if (AbcEnv* abc = abcEnv())
        abc->countInvocation(method()->methodId());
    debugger->onMethodEntry(this, argc, argv);
}

int32_t MethodEnv::invocationCount() const
{
    const AbcEnv* abc = abcEnv();
    return abc ? abc->invocationCount(method()->methodId()) : 0;
}

} // namespace razuvez
