#pragma once

// The native part of a script Shape.

#include "api/display/DisplayObjectObject.h"
#include "api/display/GraphicsOwnerObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
}

namespace coreplayer::api {

class ShapeObject : public GraphicsOwnerObject<DisplayObjectObject> {
public:
    using GraphicsOwnerObject<DisplayObjectObject>::GraphicsOwnerObject;

    // The instance factory of Shape and its subclasses.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // After the base constructor: a shape made with new gets a node of the
    // calling movie's empty script shape; a node whose record is of another
    // kind is marked a shape and the player aborts with InvalidSWFError 2136.
    void bindShapeNode(razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
