#pragma once

// The native part of a script MorphShape: the face of a shape tween that a
// timeline placed. Only the player makes one, for a node it placed.

#include "api/display/DisplayObjectObject.h"

namespace razuvez {
class ClassClosure;
}

namespace coreplayer::api {

class MorphShapeObject : public DisplayObjectObject {
public:
    using DisplayObjectObject::DisplayObjectObject;

    // ArgumentError 2012 unless the player is making the object for a node.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
};

} // namespace coreplayer::api
