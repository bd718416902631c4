#pragma once

// The native part of a script TouchEvent: beside the local point, the
// touch point, its contact and pressure, the related object, the keys
// held, the touch's time and tool, and the tool buttons that were down,
// one bit each.

#include <cstdint>

#include "api/events/PointerEventObject.h"

namespace razuvez {
class String;
}

namespace coreplayer::api {

class TouchEventObject : public PointerEventObject {
public:
    using PointerEventObject::PointerEventObject;
    ~TouchEventObject() override;

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Buttons outside the mask are never down.
    static bool isToolButtonDown(TouchEventObject* self, int32_t index, razuvez::MethodEnv*)
    {
        return index >= 0 && index < 8 && (self->toolButtons >> index) & 1;
    }

    double sizeX = 0;
    double sizeY = 0;
    double pressure = 0;
    double timestamp = 0;
    razuvez::VmObject* relatedObject = nullptr;
    razuvez::String* touchIntent = nullptr;
    int32_t touchPointID = 0;
    uint8_t toolButtons = 0;
    bool isPrimaryTouchPoint = false;
    bool isRelatedObjectInaccessible = false;
    bool ctrlKey = false;
    bool altKey = false;
    bool shiftKey = false;
    bool commandKey = false;
    bool controlKey = false;
    bool isTouchPointCanceled = false;
};

} // namespace coreplayer::api
