#pragma once

// The native instance of zephyl.geom::PerspectiveProjection: a projection
// record of its own, with the script's units (degrees, pixels) on top of
// the record's (radians, device units). Linked to a display object
// (Transform's perspectiveProjection), it reads and edits the node's own
// record, computed over the node's stage, and keeps a copy of it so that
// it still answers the node's values once unlinked. The link is weak.

#include "player/display/PerspectiveProjection.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
}

namespace TVgc {
class GCWeakRef;
}

namespace coreplayer {
class SObject;
}

namespace coreplayer::api {

class PointObject;

class PerspectiveProjectionObject final : public razuvez::VmObject {
public:
    PerspectiveProjectionObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~PerspectiveProjectionObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The linked node's record when it has one, else the own one; a write
    // marks the linked node changed.
    PerspectiveProjection& recordInEffect(bool forWriting = false);
    // Links the node, whose record is computed again and copied in.
    void setDisplayObject(SObject* node);

    // Natives.
    static void ctor(PerspectiveProjectionObject* self, razuvez::MethodEnv* env);
    static double getFieldOfView(PerspectiveProjectionObject* self, razuvez::MethodEnv* env);
    // ArgumentError 2182 outside 0 < degrees < 180, NaN included.
    static void setFieldOfView(PerspectiveProjectionObject* self, double degrees, razuvez::MethodEnv* env);
    static double getFocalLength(PerspectiveProjectionObject* self, razuvez::MethodEnv* env);
    // ArgumentError 2186 for a length not positive and finite; the angle it
    // makes over the stage goes through the fieldOfView setter.
    static void setFocalLength(PerspectiveProjectionObject* self, double length, razuvez::MethodEnv* env);
    static razuvez::Atom getProjectionCenter(PerspectiveProjectionObject* self, razuvez::MethodEnv* env);
    static void setProjectionCenter(PerspectiveProjectionObject* self, PointObject* p, razuvez::MethodEnv* env);
    // The projection matrix without the factor: script's rows 0 and 1 (its
    // x and y outputs) divided by it.
    static razuvez::VmObject* toMatrix3D(PerspectiveProjectionObject* self, razuvez::MethodEnv* env);

private:
    // The record in effect computed again for its stage.
    void recompute();

    SObject* displayObject() const;

    PerspectiveProjection m_own;
    TVgc::GCWeakRef* m_node = nullptr;
};

} // namespace coreplayer::api
