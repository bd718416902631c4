#pragma once

// The native instance of zephyl.geom::Matrix3D: a 4 × 4 single-precision
// matrix whose raw data, element 4c + r for row r of column c, are the
// player's Matrix4x4 elements in the same order (elements 12 to 14 the
// translation). Script transforms column vectors, x' = m0 x + m4 y + m8 z +
// m12; the player's row-vector products read the same array. Numbers given
// are rounded to floats when stored and widened when read.
//
// A Matrix3D may be linked to one display object (Transform's matrix3D):
// while linked every change is pushed into the node's transform in depth
// (translation from pixels to twips), and changes the node's 3-D
// properties make are pulled back. The link is weak; the node holds the
// counted reference to its matrix.

#include <cstdint>

#include "player/geom/Matrix4x4.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class DoubleVectorObject;
class MethodEnv;
class ObjectVectorObject;
class String;
class VmCore;
}

namespace TVgc {
class GCWeakRef;
}

namespace coreplayer {
class SObject;
}

namespace coreplayer::api {

class Vector3DObject;

class Matrix3DObject final : public razuvez::VmObject {
public:
    Matrix3DObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~Matrix3DObject() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // A new Matrix3D made by the class's constructor with no argument, its
    // elements then replaced by the given ones.
    static Matrix3DObject* create(razuvez::MethodEnv* env, const Matrix4x4& elements);

    // The 16 raw-data floats in storage order, for whoever reads the matrix
    // as it is (products, uploads, the display object it is linked to).
    const float* rawData() const { return m_matrix.m.data(); }
    const Matrix4x4& matrix() const { return m_matrix; }

    // The linked node; null when unlinked or when the node is gone.
    SObject* displayObject() const;
    // Linking the node already linked does nothing; unlinking first pulls
    // the node's matrix; linking another only records it.
    void setDisplayObject(SObject* node);
    // The linked node's matrix in depth into the elements, translation in
    // pixels; a node out of 3-D mode unlinks.
    void pullFromDisplayObject();
    // The elements into the linked node, translation in twips; a node out
    // of 3-D mode unlinks.
    void pushToDisplayObject();

    // Whether the running code follows the rules of content version 4 and
    // later: a normalised rotation axis and the true determinant.
    static bool followsVersion4Rules(razuvez::VmCore* core);
    // The determinant under those rules: the older content's is negated.
    static float determinantOf(const Matrix4x4& m, razuvez::VmCore* core);

    // Natives.
    static void ctor(Matrix3DObject* self, razuvez::DoubleVectorObject* v, razuvez::MethodEnv* env);
    static razuvez::VmObject* clone(Matrix3DObject* self, razuvez::MethodEnv* env);
    static void copyToMatrix3D(Matrix3DObject* self, Matrix3DObject* dest, razuvez::MethodEnv* env);
    static razuvez::VmObject* getRawData(Matrix3DObject* self, razuvez::MethodEnv* env);
    // Null or a length other than 16 changes nothing; a linked matrix
    // refuses a singular one (ArgumentError 2188) and keeps its elements.
    static void setRawData(Matrix3DObject* self, razuvez::DoubleVectorObject* v, razuvez::MethodEnv* env);
    static void append(Matrix3DObject* self, Matrix3DObject* lhs, razuvez::MethodEnv* env);
    static void prepend(Matrix3DObject* self, Matrix3DObject* rhs, razuvez::MethodEnv* env);
    static bool invert(Matrix3DObject* self, razuvez::MethodEnv* env);
    static void identity(Matrix3DObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* decompose(Matrix3DObject* self, razuvez::String* style, razuvez::MethodEnv* env);
    static bool recompose(Matrix3DObject* self, razuvez::ObjectVectorObject* components, razuvez::String* style,
                          razuvez::MethodEnv* env);
    static razuvez::Atom getPosition(Matrix3DObject* self, razuvez::MethodEnv* env);
    static void setPosition(Matrix3DObject* self, Vector3DObject* position, razuvez::MethodEnv* env);
    static void appendTranslation(Matrix3DObject* self, double x, double y, double z, razuvez::MethodEnv* env);
    static void appendRotation(Matrix3DObject* self, double degrees, Vector3DObject* axis, Vector3DObject* pivot,
                               razuvez::MethodEnv* env);
    static void appendScale(Matrix3DObject* self, double sx, double sy, double sz, razuvez::MethodEnv* env);
    static void prependTranslation(Matrix3DObject* self, double x, double y, double z, razuvez::MethodEnv* env);
    static void prependRotation(Matrix3DObject* self, double degrees, Vector3DObject* axis, Vector3DObject* pivot,
                                razuvez::MethodEnv* env);
    static void prependScale(Matrix3DObject* self, double sx, double sy, double sz, razuvez::MethodEnv* env);
    static razuvez::Atom transformVector(Matrix3DObject* self, Vector3DObject* v, razuvez::MethodEnv* env);
    static razuvez::Atom deltaTransformVector(Matrix3DObject* self, Vector3DObject* v, razuvez::MethodEnv* env);
    static void transformVectors(Matrix3DObject* self, razuvez::DoubleVectorObject* vin,
                                 razuvez::DoubleVectorObject* vout, razuvez::MethodEnv* env);
    static double getDeterminant(Matrix3DObject* self, razuvez::MethodEnv* env);
    static void transpose(Matrix3DObject* self, razuvez::MethodEnv* env);
    static void pointAt(Matrix3DObject* self, Vector3DObject* pos, Vector3DObject* at, Vector3DObject* up,
                        razuvez::MethodEnv* env);
    static void interpolateTo(Matrix3DObject* self, Matrix3DObject* toMat, double percent, razuvez::MethodEnv* env);
    static void copyFrom(Matrix3DObject* self, Matrix3DObject* source, razuvez::MethodEnv* env);
    static void copyRawDataTo(Matrix3DObject* self, razuvez::DoubleVectorObject* vector, uint32_t index,
                              bool transpose, razuvez::MethodEnv* env);
    static void copyRawDataFrom(Matrix3DObject* self, razuvez::DoubleVectorObject* vector, uint32_t index,
                                bool transpose, razuvez::MethodEnv* env);
    static void copyRowTo(Matrix3DObject* self, uint32_t row, Vector3DObject* vector3D, razuvez::MethodEnv* env);
    static void copyColumnTo(Matrix3DObject* self, uint32_t column, Vector3DObject* vector3D,
                             razuvez::MethodEnv* env);
    static void copyRowFrom(Matrix3DObject* self, uint32_t row, Vector3DObject* vector3D, razuvez::MethodEnv* env);
    static void copyColumnFrom(Matrix3DObject* self, uint32_t column, Vector3DObject* vector3D,
                               razuvez::MethodEnv* env);
    static razuvez::VmObject* interpolate(razuvez::VmObject* classObject, Matrix3DObject* fromMat,
                                          Matrix3DObject* toMat, double percent, razuvez::MethodEnv* env);

    // The rotation by degrees about the axis (normalised under the rules of
    // version 4 and later), about the pivot when given.
    static Matrix4x4 rotation(razuvez::MethodEnv* env, double degrees, const Vector3DObject& axis,
                              const Vector3DObject* pivot);
    // m moved from itself towards to by percent: NaN and anything at or
    // below 0 as 0, anything above 1 as 1.
    static void interpolateTowards(Matrix4x4& m, const Matrix4x4& to, double percent);
    // The look-at of pointAt: m's rotation turned to face the target from
    // its translation under a fixed up vector, then by the rotation that
    // takes at and up to it. False, m as it was, when either turn fails.
    static bool lookAt(Matrix4x4& m, const Vector4& target, const Vector4& at, const Vector4& up);
    // The x, y, z of an optional vector as floats, the default without one.
    static Vector4 pointOf(const Vector3DObject* v, Vector4 fallback);

private:
    // Every change of the elements ends here.
    void setMatrix(const Matrix4x4& matrix);
    void unlinkFrom(SObject& node);

    Matrix4x4 m_matrix;
    TVgc::GCWeakRef* m_node = nullptr;
};

} // namespace coreplayer::api
