#include "vm/core/CallStackEntry.h"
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
    entry->leave();
    if (VmDebugger* debugger = core()->debugger())
        debugger->onReturnInto(core());
}

void MethodEnv::onEntry(int32_t argc, const Atom* argv)
{
    if (VmDebugger* debugger = core()->debugger())
        debugger->onMethodEntry(this, argc, argv);
}

} // namespace razuvez
