#include "player/core/vm/EventReceiverLookup.h"

#include "vm/gc/GCHeap.h"

namespace coreplayer {

namespace {

// Set from a module initialiser before any script runs; read only after.
EventReceiverLookup registeredLookup = nullptr;

} // namespace

void registerEventReceiverLookup(EventReceiverLookup lookup)
{
    if (registeredLookup)
        TVgc::GCHeap::failInconsistentState("event receiver lookup registered twice");
    registeredLookup = lookup;
}

ScriptEventReceiver* eventReceiverOf(razuvez::VmObject* object)
{
    return object && registeredLookup ? registeredLookup(object) : nullptr;
}

} // namespace coreplayer
