#pragma once

// The native part shared by the display classes that draw through a Graphics
// object (Shape, and Sprite with its subclasses): the object is made the
// first time script asks for it and owned by its display object from then on.
// The object keeps the node that shows it, bound both ways.

#include <cstddef>

#include "vm/core/VmObject.h"

namespace razuvez {
class MethodEnv;
}

namespace coreplayer {
class SObject;
}

namespace coreplayer::api {

class GraphicsObject;

class GraphicsOwnerObject : public razuvez::VmObject {
public:
    ~GraphicsOwnerObject() override;

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Null until a node is bound.
    SObject* displayNode() const { return m_node; }
    // The node shows this object from now on, and this object is the node's
    // script object.
    void bindDisplayNode(SObject* node);

    // The native of the graphics getter: never null.
    static GraphicsObject* getGraphics(GraphicsOwnerObject* self, razuvez::MethodEnv* env);

protected:
    GraphicsOwnerObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);

private:
    GraphicsObject* m_graphics = nullptr;
    SObject* m_node = nullptr;
};

} // namespace coreplayer::api
