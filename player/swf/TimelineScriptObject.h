#pragma once

// What the timelines ask of the older script engine's objects: the script
// object of a timeline, the init object of an attached sprite and the
// clip-action list of a sprite placed with clip actions. The engine
// implements them.

#include <cstdint>

namespace coreplayer {

class ActionBlock;
class ScriptThread;
class SecurityContext;

class TimelineScriptObject {
public:
    virtual ~TimelineScriptObject() = default;
    // Null when the object has none.
    virtual SecurityContext* securityContext() const = 0;
    // The clip-event bits the object has script handlers for.
    virtual uint32_t handledEvents() const = 0;
};

// The init object of a sprite that script attaches: an older-engine object
// whose variables initialise the new instance. The engine keeps it alive
// while a timeline names it.
class InitObject {
public:
    virtual ~InitObject() = default;
    // The script running now may read the object.
    virtual bool accessibleNow() const = 0;
    // Each enumerable variable onto the timeline: a display property's name
    // as that property of its node, any other as a variable of its object.
    virtual void copyVariablesTo(ScriptThread& thread) = 0;
};

class ClipActionList {
public:
    virtual ~ClipActionList() = default;
    // Runs the list's actions for the event; whether any ran.
    virtual bool runEvent(uint32_t event, int32_t eventArg, int32_t eventArg2) = 0;
    // The block is one of the list's Load or Unload actions.
    virtual bool isLoadOrUnload(const ActionBlock& block) const = 0;
    // The clip events its records handle, together.
    virtual uint32_t eventMask() const = 0;
};

} // namespace coreplayer
