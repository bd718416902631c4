#pragma once

// The native part of a script Sprite, and of MovieClip and the content's
// subclasses: its Graphics object, made the first time script asks for it
// and owned by the sprite from then on.

#include <cstddef>

#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
}

namespace coreplayer::api {

class GraphicsObject;

class SpriteObject : public razuvez::VmObject {
public:
    SpriteObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~SpriteObject() override;

    // The instance factory of Sprite and its subclasses.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The native of the graphics getter: never null.
    static GraphicsObject* getGraphics(SpriteObject* self, razuvez::MethodEnv* env);

private:
    GraphicsObject* m_graphics = nullptr;
};

} // namespace coreplayer::api
