#include "vm/core/CallStackEntry.h"
#include "vm/core/MethodEnv.h"

namespace razuvez {

void MethodEnv::debugEnter(CallStackEntry* entry, Atom* frameValues, const uint8_t* frameKinds, void* extra)
{
    entry->enterMethodFrame(this, frameValues, extra, frameKinds);
}

void MethodEnv::debugExit(CallStackEntry* entry) { entry->leave(); }

} // namespace razuvez
