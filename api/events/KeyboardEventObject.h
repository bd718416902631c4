#pragma once

// The native part of a script KeyboardEvent: the character and key codes,
// the key's location and the modifier flags the player's key input fills.

#include <cstdint>

#include "api/events/EventObject.h"

namespace coreplayer::api {

class KeyboardEventObject : public EventObject {
public:
    using EventObject::EventObject;

    uint32_t charCode = 0;
    uint32_t keyCode = 0;
    uint32_t keyLocation = 0;
    bool ctrlKey = false;
    bool altKey = false;
    bool shiftKey = false;
    bool controlKey = false;
    bool commandKey = false;
};

} // namespace coreplayer::api
