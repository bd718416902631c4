#pragma once

// The native part of a script MouseEvent: beside the local point, the
// pointer's movement while it is locked, the related object, the keys and
// button held, the wheel's delta and the count of the click.

#include <cstdint>

#include "api/events/PointerEventObject.h"

namespace coreplayer::api {

class MouseEventObject : public PointerEventObject {
public:
    using PointerEventObject::PointerEventObject;
    ~MouseEventObject() override;

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    static int32_t getClickCount(MouseEventObject* self, razuvez::MethodEnv*) { return self->clickCount; }

    double movementX = 0;
    double movementY = 0;
    razuvez::VmObject* relatedObject = nullptr;
    int32_t delta = 0;
    int32_t clickCount = 0;
    bool ctrlKey = false;
    bool altKey = false;
    bool shiftKey = false;
    bool buttonDown = false;
    bool isRelatedObjectInaccessible = false;
    bool commandKey = false;
    bool controlKey = false;
};

} // namespace coreplayer::api
