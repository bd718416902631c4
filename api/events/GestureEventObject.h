#pragma once

// The native part of a script GestureEvent and of its subclasses: beside
// the local point, the gesture's phase and the keys held.

#include "api/events/PointerEventObject.h"

namespace razuvez {
class String;
}

namespace coreplayer::api {

class GestureEventObject : public PointerEventObject {
public:
    using PointerEventObject::PointerEventObject;
    ~GestureEventObject() override;

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    razuvez::String* phase = nullptr;
    bool ctrlKey = false;
    bool altKey = false;
    bool shiftKey = false;
    bool commandKey = false;
    bool controlKey = false;
};

} // namespace coreplayer::api
