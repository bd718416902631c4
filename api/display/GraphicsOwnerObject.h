#pragma once

// The native part shared by the display classes that draw through a Graphics
// object (Shape, and Sprite with its subclasses): the object is made the
// first time script asks for it and owned by its display object from then on.

#include <cstddef>

#include "api/display/DisplayObjectObject.h"

namespace razuvez {
class MethodEnv;
}

namespace coreplayer::api {

class GraphicsObject;

class GraphicsOwnerObject : public DisplayObjectObject {
public:
    ~GraphicsOwnerObject() override;

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The native of the graphics getter: never null.
    static GraphicsObject* getGraphics(GraphicsOwnerObject* self, razuvez::MethodEnv* env);

protected:
    GraphicsOwnerObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);

private:
    GraphicsObject* m_graphics = nullptr;
};

} // namespace coreplayer::api
