#pragma once

// The native part shared by the display classes that draw through a Graphics
// object (Shape, and Sprite with its subclasses): the object is made the
// first time script asks for it and owned by its display object from then on.
// Shape sits on DisplayObject and Sprite on the interactive levels, so the
// level it extends is a parameter.

#include <cstddef>

#include "api/display/GraphicsObject.h"
#include "vm/gc/GC.h"

namespace razuvez {
class MethodEnv;
}

namespace coreplayer::api {

template <class Level>
class GraphicsOwnerObject : public Level {
public:
    ~GraphicsOwnerObject() override { TVgc::GC::clearRCSlot(&m_graphics); }

    bool gcTrace(TVgc::GC* gc, size_t cursor) override
    {
        Level::gcTrace(gc, cursor);
        gc->markReference(m_graphics);
        return false;
    }

    // The native of the graphics getter: never null.
    static GraphicsObject* getGraphics(GraphicsOwnerObject* self, razuvez::MethodEnv* env)
    {
        return GraphicsObject::ofOwner(self, &self->m_graphics, env);
    }

protected:
    using Level::Level;

private:
    GraphicsObject* m_graphics = nullptr;
};

} // namespace coreplayer::api
