#pragma once

// The native part of a script Sprite, and of MovieClip and the content's
// subclasses.

#include "api/display/GraphicsOwnerObject.h"
#include "api/display/DisplayObjectContainerObject.h"

namespace razuvez {
class ClassClosure;
}

namespace coreplayer::api {

class SpriteObject : public GraphicsOwnerObject<DisplayObjectContainerObject> {
public:
    using GraphicsOwnerObject<DisplayObjectContainerObject>::GraphicsOwnerObject;

    // The instance factory of Sprite and its subclasses.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
};

} // namespace coreplayer::api
