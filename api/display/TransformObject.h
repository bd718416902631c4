#pragma once

// The native part of a script Transform: a view of one display object's
// geometry that holds none of its own. Every getter builds a fresh value
// object from the object's node; every setter converts one into the node's
// form (twips, 8.8 fixed point) and marks the node changed. In 3-D mode the
// flat matrices read null; the node's Matrix3D stays live (linked) until it
// is replaced or the node leaves 3-D mode.

#include <cstddef>

#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
}

namespace coreplayer {
class SObject;
}

namespace coreplayer::api {

class ColorTransformObject;
class DisplayObjectObject;
class Matrix3DObject;
class MatrixObject;
class PerspectiveProjectionObject;

class TransformObject final : public razuvez::VmObject {
public:
    TransformObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~TransformObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // A new Transform on the display object, as script's new makes it.
    static razuvez::Atom construct(razuvez::MethodEnv* env, DisplayObjectObject* displayObject);
    // The node of the display object; null without one.
    SObject* displayObjectNode() const;

    // Natives. Each raises TypeError 2007 naming "displayObject" before
    // the object is given.
    static void ctor(TransformObject* self, DisplayObjectObject* displayObject, razuvez::MethodEnv* env);
    static razuvez::VmObject* getMatrix(TransformObject* self, razuvez::MethodEnv* env);
    // The translation in whole twips, truncated toward zero.
    static void setMatrix(TransformObject* self, MatrixObject* value, razuvez::MethodEnv* env);
    static razuvez::VmObject* getColorTransform(TransformObject* self, razuvez::MethodEnv* env);
    static void setColorTransform(TransformObject* self, ColorTransformObject* value, razuvez::MethodEnv* env);
    static razuvez::VmObject* getConcatenatedMatrix(TransformObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getConcatenatedColorTransform(TransformObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getPixelBounds(TransformObject* self, razuvez::MethodEnv* env);
    // Null for a flat object; else the live Matrix3D, made on first read.
    static razuvez::Atom getMatrix3D(TransformObject* self, razuvez::MethodEnv* env);
    // ArgumentError 2189 for a matrix live on another object, 2188 for a
    // singular one; null returns a 3-D object to the flat matrix.
    static void setMatrix3D(TransformObject* self, Matrix3DObject* value, razuvez::MethodEnv* env);
    // This object's matrix in depth to the stage after the inverse of
    // relativeTo's, translation in pixels; null for a flat object or a
    // relativeTo without inverse.
    static razuvez::Atom getRelativeMatrix3D(TransformObject* self, DisplayObjectObject* relativeTo,
                                             razuvez::MethodEnv* env);
    // A movie's root gets its default projection over its stage on first
    // read; another object without its own answers null.
    static razuvez::Atom getPerspectiveProjection(TransformObject* self, razuvez::MethodEnv* env);
    static void setPerspectiveProjection(TransformObject* self, PerspectiveProjectionObject* value,
                                         razuvez::MethodEnv* env);

private:
    // The node, after the check that the object was given; null without one.
    SObject* requireNode(razuvez::MethodEnv* env) const;

    DisplayObjectObject* m_displayObject = nullptr;
};

} // namespace coreplayer::api
