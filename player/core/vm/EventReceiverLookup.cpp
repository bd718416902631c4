/*
 * Stores the process's one event receiver lookup and applies it to script objects.
 */
#include "player/core/vm/EventReceiverLookup.h"

#include "player/core/util/RegisteredOnce.h"

namespace coreplayer {

namespace {

constinit RegisteredOnce<EventReceiverLookup> registeredLookup{"event receiver lookup registered twice"};

} // namespace

void registerEventReceiverLookup(EventReceiverLookup lookup)
{
    registeredLookup.set(lookup);
}

ScriptEventReceiver* eventReceiverOf(razuvez::VmObject* object)
{
    // A null object is answered here and never reaches the lookup; a missing lookup gives null
    // too.
    return object && registeredLookup.get() ? registeredLookup.get()(object) : nullptr;
}

} // namespace coreplayer
