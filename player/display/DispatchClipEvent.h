#pragma once

// A button event sent to an object: a button's condition actions, handler
// and state sound, or a sprite acting as a button's clip event or state
// frame.

#include <cstdint>

namespace coreplayer {

class DisplayList;
class SObject;

// The button events, each the state change of the button condition of the
// same bit.
enum ButtonEvent : int32_t {
    kIdleToOverUp = 0,
    kOverUpToIdle = 1,
    kOverUpToOverDown = 2,
    kOverDownToOverUp = 3,
    kOverDownToOutDown = 4,
    kOutDownToOverDown = 5,
    kOutDownToIdle = 6,
    kIdleToOverDown = 7,
    kOverDownToIdle = 8,
    kLastButtonEvent = 8,
};

struct ButtonEventInfo {
    // The clip event of the change, 0 for none.
    uint32_t clipEvent = 0;
    // The change happens to a button tracked as a menu.
    bool menu = false;
    // The state the tracked slot enters; 0 leaves it alone.
    int32_t newState = 0;
};
ButtonEventInfo buttonEventInfo(int32_t type);

void DispatchClipEvent(DisplayList* list, SObject* object, int32_t type);

} // namespace coreplayer
