#pragma once

// The events of the player's pointer input on the script object of the
// display object that was hit, and of focus changes: mouse, touch, gesture
// and focus events, made with
// what only the player knows (the point in the target's own pixels, the
// button state, the touch's time, the related object when the target's
// code may see it) and sent through the target's flow. Each answers
// whether a listener prevented the default and tells the caller, through
// its out flag, that an event went out.

#include <cstdint>

#include "api/events/EventDispatcherObject.h"

namespace coreplayer {
struct GestureEventData;
struct PointerEvent;
struct TouchEventData;
}

namespace coreplayer::api {

class InputEventRaising {
public:
    // The stage point is a pointer's position, as the player's input has it.
    static bool dispatchMouseEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                   bool cancelable, EventDispatcherObject* related, int32_t delta, int32_t clickCount,
                                   double stageX, double stageY, bool buttonDown, bool* dispatched);
    static bool dispatchTouchEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                   bool cancelable, const TouchEventData& touch, EventDispatcherObject* related,
                                   bool* dispatched);
    // One event for each phase the record names, begin, update, end, or all.
    static bool dispatchGestureEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                     bool cancelable, const GestureEventData& gesture, bool* dispatched);

    // The focus moved to or from an interactive object; direction null is "none".
    static bool dispatchFocusEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                   bool cancelable, EventDispatcherObject* related, uint32_t keyCode,
                                   razuvez::String* direction);
    // For the native overlays whose focus partner is native: no related
    // object, and the event says one was withheld.
    static bool dispatchFocusEventHidingRelated(EventDispatcherObject* dispatcher, razuvez::String* type,
                                                bool bubbles, bool cancelable, razuvez::String* direction);

    // The player's pointer input as it reaches a display object: true when
    // an event went out.
    static bool dispatchPointerEvent(EventDispatcherObject* dispatcher, const PointerEvent& event);
};

} // namespace coreplayer::api
