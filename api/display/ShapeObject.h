#pragma once

// The native part of a script Shape: its Graphics object, made the first
// time script asks for it and owned by the shape from then on.

#include <cstddef>

#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
}

namespace coreplayer::api {

class GraphicsObject;

class ShapeObject : public razuvez::VmObject {
public:
    ShapeObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~ShapeObject() override;

    // The instance factory of Shape and its subclasses.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The native of the graphics getter: never null.
    static GraphicsObject* getGraphics(ShapeObject* self, razuvez::MethodEnv* env);

private:
    GraphicsObject* m_graphics = nullptr;
};

} // namespace coreplayer::api
