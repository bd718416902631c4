#pragma once

// What the timelines ask of the older script engine's objects: the script
// object of a timeline and the clip-action list of a sprite placed with
// clip actions. The engine implements them.

#include <cstdint>

namespace coreplayer {

class ActionBlock;
class SecurityContext;

class TimelineScriptObject {
public:
    virtual ~TimelineScriptObject() = default;
    // Null when the object has none.
    virtual SecurityContext* securityContext() const = 0;
    // The clip-event bits the object has script handlers for.
    virtual uint32_t handledEvents() const = 0;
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
