#pragma once

// How the player finds the event receiver of a script object: the events
// API registers its lookup from a module initialiser, as the API library
// registers itself; until one is registered no script object receives events.

namespace razuvez {
class VmObject;
}

namespace coreplayer {

class ScriptEventReceiver;

using EventReceiverLookup = ScriptEventReceiver* (*)(razuvez::VmObject* object);

// A second registration stops the process: one events API serves the process.
void registerEventReceiverLookup(EventReceiverLookup lookup);
// Null for no object, an object that dispatches no events, or no lookup.
ScriptEventReceiver* eventReceiverOf(razuvez::VmObject* object);

} // namespace coreplayer
