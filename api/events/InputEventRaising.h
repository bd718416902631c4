#pragma once

// The events of the player's input on the script object of the display
// object that was hit or has the focus: mouse, touch, gesture, keyboard,
// text, soft-keyboard and focus events, made with what only the player
// knows (the point in the target's own pixels, the keys and button held,
// the touch's time, the related object when the target's code may see it)
// and sent through the target's flow. Each answers whether a listener
// prevented the default; the pointer and key events tell the caller,
// through its out flag, that an event went out.

#include <cstdint>

#include "api/events/EventDispatcherObject.h"
#include "api/events/TextEventObject.h"

namespace coreplayer {
class DisplayList;
struct GestureEventData;
struct PointerEvent;
struct TouchEventData;
}

namespace coreplayer::api {

class InputEventRaising {
public:
    // The stage point is a pointer's position, as the player's input has
    // it; for a locked pointer (relative) it is the pointer's movement.
    static bool dispatchMouseEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                   bool cancelable, EventDispatcherObject* related, int32_t delta, int32_t clickCount,
                                   double stageX, double stageY, bool buttonDown, bool* dispatched,
                                   bool relative = false);
    // The event takes the record's samples.
    static bool dispatchTouchEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                   bool cancelable, TouchEventData& touch, EventDispatcherObject* related,
                                   bool* dispatched);
    // One event for each phase the record names, begin, update, end, or all.
    static bool dispatchGestureEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                     bool cancelable, const GestureEventData& gesture, bool* dispatched);
    // A key down or up on the focused object, which must be interactive,
    // or on a native text input control.
    static bool dispatchKeyboardEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                      bool cancelable, uint32_t charCode, uint32_t keyCode, uint32_t keyLocation,
                                      bool* dispatched);
    // A key of the device itself (its back key) going down or up: a
    // bubbling, cancelable keyboard event to the list's focused object, else
    // to its root, which the application object hears first and last. True
    // when a listener prevented its default; false when the list shows no
    // script object to send it to.
    static bool dispatchDeviceKey(DisplayList& list, bool down, uint32_t keyCode);
    // Text the focused object takes; keyPress, the platform's record of the
    // key press that typed it, goes with the event when given.
    static bool dispatchTextEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                  bool cancelable, razuvez::String* text,
                                  const TextEventObject::NativeRecord* keyPress = nullptr);
    static bool dispatchSoftKeyboardEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                          bool cancelable, EventDispatcherObject* related,
                                          razuvez::String* triggerType);

    // The focus moved to or from an interactive object or a native text
    // input control; direction null is "none".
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
