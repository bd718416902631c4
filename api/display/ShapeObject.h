#pragma once

// The native part of a script Shape.

#include "api/display/DisplayObjectObject.h"
#include "api/display/GraphicsOwnerObject.h"

namespace razuvez {
class ClassClosure;
}

namespace coreplayer::api {

class ShapeObject : public GraphicsOwnerObject<DisplayObjectObject> {
public:
    using GraphicsOwnerObject<DisplayObjectObject>::GraphicsOwnerObject;

    // The instance factory of Shape and its subclasses.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
};

} // namespace coreplayer::api
