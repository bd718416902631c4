#pragma once

// The native part of a script Graphics object: the display object it draws
// into, a counted reference set by the owner that made it.

#include <cstddef>

#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
}

namespace coreplayer::api {

class GraphicsObject final : public razuvez::VmObject {
public:
    GraphicsObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~GraphicsObject() override;

    // The instance factory of the Graphics class.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // The drawing object in the owner's slot, made and owned on first demand.
    static GraphicsObject* ofOwner(razuvez::VmObject* owner, GraphicsObject** slot, razuvez::MethodEnv* env);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Null until an owner takes the object.
    razuvez::VmObject* owner() const { return m_owner; }
    void setOwner(razuvez::VmObject* owner);

private:
    razuvez::VmObject* m_owner = nullptr;
};

} // namespace coreplayer::api
