/*
 * Implements the script's 4 by 4 matrix, which may stand alone or be linked to a display object in
 * depth. The natives compute on a copy and hand the finished result to setMatrix, which stores it
 * and pushes it to the linked node; an error raised midway therefore leaves both unchanged. The
 * link is a weak reference, and it is dropped from both sides once the node is no longer in 3D.
 * Elements lie column by column, with the translation at 12 to 14, in pixels here and in twips on
 * the node. Elements are floats, while script passes and receives Numbers.
 */
#include "api/geom/Matrix3DObject.h"

#include <cmath>

#include "api/ApiIndices.h"
#include "api/geom/Vector3DObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/display/SObject.h"
#include "player/display/Transform3D.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/vector/DoubleVectorObject.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/CodeContext.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCWeakRef.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

using DoubleVector = razuvez::DoubleVectorObject;

constexpr int32_t kErrInvalidParameter = 2004;
constexpr int32_t kErrZeroScale = 2183;
constexpr int32_t kErrOrientationStyle = 2187;
constexpr int32_t kErrSingularRawMatrix = 2188;
// A twip is a twentieth of a pixel; the two factors must stay reciprocal, or a matrix would drift
// each time it goes to the node and back.
constexpr float kTwipsPerPixel = 20;
constexpr float kPixelsPerTwip = 0.05f;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// The last raw-data index copyRawDataTo accepts.
constexpr uint32_t kLastRawDataIndex = 0x0FFFFFFF;
// The first behaviour of content version 4, which brought the normalised
// rotation axis and the true determinant with it.
constexpr uint64_t kVersion4Behaviour = uint64_t(1) << 18;
// A quaternion farther than this from unit length is refused.
constexpr double kUnitQuaternionTolerance = 0.00001;

enum class Orientation { kEulerAngles, kAxisAngle, kQuaternion };

// The style named exactly: Error 2187 with the text otherwise.
Orientation orientationOf(razuvez::String* style, razuvez::MethodEnv* env)
{
    // A null style is refused here, before it can be interned.
    requireArgument(style, "orientationStyle", env);
    razuvez::VmCore* core = env->core();
    // Interned strings with equal text are one object, so the comparisons below can go by pointer,
    // and a style put together at run time still matches.
    razuvez::String* interned = core->internStringObject(style);
    if (interned == core->internCString("eulerAngles"))
        return Orientation::kEulerAngles;
    if (interned == core->internCString("axisAngle"))
        return Orientation::kAxisAngle;
    if (interned == core->internCString("quaternion"))
        return Orientation::kQuaternion;
    // The function has no value to return after this, so it relies on the call throwing.
    env->toplevel()->throwErrorArg(kErrOrientationStyle, style);
}

// Made through the script class's constructor, so script gets an ordinary Vector3D. The floats
// widen to Numbers exactly.
razuvez::Atom newVector3D(razuvez::MethodEnv* env, const Vector4& v)
{
    razuvez::CompiledFrame frame(env);
    return Vector3DObject::construct(frame, v.x, v.y, v.z, v.w);
}

// Narrows Numbers to the floats of the matrix, so 0.1 arrives as its nearest float and later reads
// back slightly off.
Vector4 vectorOf(const Vector3DObject& v)
{
    return {float(v.x()), float(v.y()), float(v.z()), float(v.w())};
}

void requireValidParameter(bool valid, razuvez::MethodEnv* env)
{
    if (!valid)
        env->toplevel()->throwArgumentError(kErrInvalidParameter);
}

// The length of a rotation axis, squared in double so that a tiny axis
// keeps its direction. An axis with a NaN or infinite component has none:
// ArgumentError 2004 instead of a matrix filled with NaN.
double axisLength(const Vector4& axis, razuvez::MethodEnv* env)
{
    const double x = axis.x, y = axis.y, z = axis.z;
    const double length = std::sqrt((x * x + y * y) + z * z);
    requireValidParameter(std::isfinite(length), env);
    return length;
}

// All four components divided by the axis's length, in double: the
// reciprocal of a tiny length overflows a float.
Vector4 dividedByLength(const Vector4& v, double length)
{
    return {float(v.x / length), float(v.y / length), float(v.z / length), float(v.w / length)};
}

void requireScale(double sx, double sy, double sz, razuvez::MethodEnv* env)
{
    // Tested after narrowing, because the matrix stores floats: 1e-50 is not zero as a Number but
    // becomes 0 as a float and would make the matrix singular. Negative scales pass.
    if (float(sx) == 0 || float(sy) == 0 || float(sz) == 0)
        env->toplevel()->throwArgumentError(kErrZeroScale);
}

// Passing true starts from a fresh matrix, so t holds this translation alone.
Matrix4x4 translation(float x, float y, float z)
{
    Matrix4x4 t;
    Matrix4x4::translate(t, true, x, y, z);
    return t;
}

// The rotation of the three components of a recomposition's orientation:
// Euler angles turn about x, then y, then z.
Matrix4x4 recomposedRotation(Orientation style, Vector4 o, razuvez::MethodEnv* env)
{
    Matrix4x4 r;
    switch (style) {
    case Orientation::kEulerAngles:
        // The first turn starts the matrix afresh; the next two pass false and add to it, so their
        // order decides the result.
        Matrix4x4::rotateAboutAxis(r, 0, true, o.x);
        Matrix4x4::rotateAboutAxis(r, 1, false, o.y);
        Matrix4x4::rotateAboutAxis(r, 2, false, o.z);
        break;
    case Orientation::kAxisAngle: {
        // The angle is divided by the axis's length with it; a zero axis
        // turns by nothing instead of by a division by zero.
        const double length = axisLength(o, env);
        if (length == 0)
            break;
        // All four components are divided, so the angle shrinks with the axis: (0, 0, 2) with w 3
        // turns by 1.5 about (0, 0, 1). The angle is in radians, the unit in which rotation() also
        // calls rotateAboutVector.
        o = dividedByLength(o, length);
        Matrix4x4::rotateAboutVector(r, o, true, o.w);
        break;
    }
    case Orientation::kQuaternion: {
        // This is the squared length, and the tolerance applies to it as it is. (0, 0, 0, 1.001)
        // gives about 1.002 and is refused with ArgumentError 2004.
        const double n = double(o.x * o.x + o.y * o.y + o.z * o.z + o.w * o.w);
        requireValidParameter(std::isfinite(n) && n >= 1 - kUnitQuaternionTolerance && n <= 1 + kUnitQuaternionTolerance,
                     env);
        Matrix4x4::fromQuaternion(r, o, true);
        break;
    }
    }
    return r;
}

double numberAt(DoubleVector* v, uint32_t index) { return DoubleVector::getAtUint(v, index); }

// The node's matrix in depth with its translation in pixels.
Matrix4x4 nodeMatrix(const SObject& node)
{
    // is3D has to be checked by the caller, since the transform record is used here without a test
    // for null.
    Matrix4x4 m = node.transform3D()->matrix();
    // Only the translation carries a length and changes unit: 100 twips become 5 pixels.
    for (int32_t i = 12; i < 15; ++i)
        m.m[i] *= kPixelsPerTwip;
    return m;
}

} // namespace

Matrix3DObject::Matrix3DObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : VmObject(dispatchTable, delegate)
{
}

// m_node is traced rather than counted, so there is no count to give back.
Matrix3DObject::~Matrix3DObject() { m_node = nullptr; }

bool Matrix3DObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    // Marks the weak reference, not the node behind it, so a linked matrix does not keep its
    // display object alive.
    gc->markReference(m_node);
    return false;
}

// Null both when no node was linked and when the linked one has been collected, so callers have to
// ask anew and test the result each time.
SObject* Matrix3DObject::displayObject() const { return m_node ? static_cast<SObject*>(m_node->get()) : nullptr; }

// Links the matrix to a node, or unlinks it when node is null. Linking copies nothing in either
// direction; the caller decides whether to pull or push afterwards.
void Matrix3DObject::setDisplayObject(SObject* node)
{
    SObject* linked = displayObject();
    if (node && node == linked)
        return;
    // On unlinking, the node's current matrix is kept as this object's own, so that script holding
    // it still sees the last state. This must come before the weak reference is overwritten.
    if (!node && linked && linked->is3D())
        m_matrix = nodeMatrix(*linked);
    TVgc::GC::writeBarrier(gc(), this, &m_node, node ? gc()->weakRefFor(node) : nullptr);
}

// Brings in changes made on the node itself; the natives below read m_matrix directly. A node that
// has left 3D has no matrix to give, so the link is dropped and m_matrix stays as it was.
void Matrix3DObject::pullFromDisplayObject()
{
    SObject* node = displayObject();
    if (!node)
        return;
    if (!node->is3D()) {
        unlinkFrom(*node);
        return;
    }
    m_matrix = nodeMatrix(*node);
}

// Both sides of the link at once: a node still naming this matrix would
// hand it out again as its live one.
void Matrix3DObject::unlinkFrom(SObject& node)
{
    setDisplayObject(nullptr);
    // The node may have been bound to another matrix in the meantime, and that binding must
    // survive.
    if (node.boundMatrix3D() == this)
        node.bindMatrix3D(nullptr);
}

// Without a live node this does nothing, so setMatrix can call it for free-standing matrices too.
void Matrix3DObject::pushToDisplayObject()
{
    SObject* node = displayObject();
    if (!node)
        return;
    Transform3D* record = node->transform3D();
    if (!record) {
        unlinkFrom(*node);
        return;
    }
    // The units are changed on a copy, because m_matrix has to stay in pixels: 5 pixels go out as
    // 100 twips.
    Matrix4x4 twips = m_matrix;
    for (int32_t i = 12; i < 15; ++i)
        twips.m[i] *= kTwipsPerPixel;
    record->setMatrix(twips);
    // Told only after the record holds the new matrix, so that the node reacts to the new state.
    node->transform3DChanged();
}

razuvez::VmObject* Matrix3DObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra bytes make room for the slots the class's traits declare beyond the C++ object.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        Matrix3DObject(table, classObject->prototype());
}

Matrix3DObject* Matrix3DObject::create(razuvez::MethodEnv* env, const Matrix4x4& elements)
{
    razuvez::CompiledFrame frame(env);
    const razuvez::Atom matrixClass =
        PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_geom_Matrix3D)->toAtom();
    auto* made = static_cast<Matrix3DObject*>(razuvez::atomObject(frame.construct(matrixClass)));
    // Written directly instead of through setMatrix: a matrix just constructed is linked to no
    // node.
    made->m_matrix = elements;
    return made;
}

// Picks the determinant by the rules of the running content, so the same matrix may give different
// values, and setRawData may accept or refuse it accordingly.
float Matrix3DObject::determinantOf(const Matrix4x4& m, razuvez::VmCore* core)
{
    return followsVersion4Rules(core) ? Matrix4x4::determinant(m) : Matrix4x4::legacyDeterminant(m);
}

// The flags come from the code now executing, or from the current context when no code is found.
// Without flags the older rules apply.
bool Matrix3DObject::followsVersion4Rules(razuvez::VmCore* core)
{
    razuvez::CodeContext* code = core->findCodeContext();
    const auto* flags = static_cast<const PlayerCompatibilityFlags*>(code ? code->compatibilityFlags()
                                                                          : core->currentContextFlags());
    return flags && flags->hasPlayerFlag(kVersion4Behaviour);
}

// The natives that change an existing matrix end here. The element store must come first, since
// the push reads m_matrix.
void Matrix3DObject::setMatrix(const Matrix4x4& matrix)
{
    m_matrix = matrix;
    pushToDisplayObject();
}

// A null vector, or one whose length is not exactly 16, is ignored without an error and gives the
// same default matrix that identity() sets.
void Matrix3DObject::ctor(Matrix3DObject* self, DoubleVector* v, razuvez::MethodEnv*)
{
    Matrix4x4 elements;
    if (v && v->getLength() == 16)
        for (uint32_t i = 0; i < 16; ++i)
            elements.m[i] = float(numberAt(v, i));
    self->m_matrix = elements;
}

razuvez::VmObject* Matrix3DObject::clone(Matrix3DObject* self, razuvez::MethodEnv* env)
{
    // The copy has the elements but not the link, so changing it does not move a display object.
    return create(env, self->m_matrix);
}

void Matrix3DObject::copyToMatrix3D(Matrix3DObject* self, Matrix3DObject* dest, razuvez::MethodEnv* env)
{
    requireArgument(dest, "dest", env);
    dest->setMatrix(self->m_matrix);
}

// Returns a new vector of 16 Numbers, column by column, so the translation is at 12 to 14. Writing
// into it does not touch the matrix; script has to assign it back.
razuvez::VmObject* Matrix3DObject::getRawData(Matrix3DObject* self, razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    auto* numberClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::Toplevel::kNumberClassId));
    auto* data = static_cast<DoubleVector*>(razuvez::VectorClass::of(toplevel)->newVector(numberClass, 16));
    for (uint32_t i = 0; i < 16; ++i)
        DoubleVector::setAt(data, i, double(self->m_matrix.m[i]));
    return data;
}

void Matrix3DObject::setRawData(Matrix3DObject* self, DoubleVector* v, razuvez::MethodEnv* env)
{
    // A wrong length is passed over in silence, as in the constructor.
    if (!v || v->getLength() != 16)
        return;
    Matrix4x4 elements;
    for (uint32_t i = 0; i < 16; ++i)
        elements.m[i] = float(numberAt(v, i));
    // Only a linked matrix refuses a zero determinant, and it does so before anything is stored; a
    // free-standing one may be singular. The test uses the elements after narrowing to float.
    if (self->displayObject() && determinantOf(elements, env->core()) == 0)
        env->toplevel()->throwArgumentError(kErrSingularRawMatrix);
    self->setMatrix(elements);
}

void Matrix3DObject::append(Matrix3DObject* self, Matrix3DObject* lhs, razuvez::MethodEnv* env)
{
    requireArgument(lhs, "lhs", env);
    Matrix4x4 product;
    // The first factor applies first, so lhs acts on what this matrix has already transformed.
    Matrix4x4::multiply(product, self->m_matrix, lhs->m_matrix);
    self->setMatrix(product);
}

void Matrix3DObject::prepend(Matrix3DObject* self, Matrix3DObject* rhs, razuvez::MethodEnv* env)
{
    requireArgument(rhs, "rhs", env);
    Matrix4x4 product;
    // The factors of append swapped: rhs acts first, within this matrix's own space.
    Matrix4x4::multiply(product, rhs->m_matrix, self->m_matrix);
    self->setMatrix(product);
}

bool Matrix3DObject::invert(Matrix3DObject* self, razuvez::MethodEnv*)
{
    // Inverted on a copy, so a singular matrix returns false and leaves this one and its node
    // untouched.
    Matrix4x4 inverse = self->m_matrix;
    if (!Matrix4x4::invert(inverse))
        return false;
    self->setMatrix(inverse);
    return true;
}

void Matrix3DObject::identity(Matrix3DObject* self, razuvez::MethodEnv*) { self->setMatrix(Matrix4x4{}); }

// A matrix whose upper 3 × 3 block is singular splits into its translation
// alone: a zero orientation and a zero scale.
razuvez::VmObject* Matrix3DObject::decompose(Matrix3DObject* self, razuvez::String* style, razuvez::MethodEnv* env)
{
    const Orientation orientation = orientationOf(style, env);
    // Filled in beforehand, so that the translation is still there when the decomposition fails.
    Vector4 translation{self->m_matrix.m[12], self->m_matrix.m[13], self->m_matrix.m[14], 0};
    Matrix4x4 rotation;
    Scale3 scale;
    Vector4 turn;
    if (Matrix4x4::decompose(self->m_matrix, translation, rotation, scale)) {
        switch (orientation) {
        case Orientation::kEulerAngles:
            turn = Matrix4x4::eulerFromRotation(rotation);
            // Euler angles use three components, so w is cleared.
            turn.w = 0;
            break;
        case Orientation::kQuaternion:
            turn = Matrix4x4::toQuaternion(rotation, false);
            break;
        case Orientation::kAxisAngle: {
            double angle = 0;
            // Axis and angle are derived from the quaternion, with the angle going into w, where
            // recomposedRotation expects it.
            quaternionToAxisAngle(Matrix4x4::toQuaternion(rotation, false), turn, angle);
            turn.w = float(angle);
            break;
        }
        }
    } else {
        scale = {0, 0, 0};
    }
    razuvez::Toplevel* toplevel = env->toplevel();
    auto* vectorClass =
        static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_geom_Vector3D));
    auto* parts =
        static_cast<razuvez::ObjectVectorObject*>(razuvez::VectorClass::of(toplevel)->newVector(vectorClass, 3));
    // The order translation, orientation, scale is the one recompose reads.
    parts->setAt(0, newVector3D(env, translation));
    parts->setAt(1, newVector3D(env, turn));
    parts->setAt(2, newVector3D(env, {scale.x, scale.y, scale.z, 0}));
    return parts;
}

// Builds the matrix from the three vectors decompose returns, given the same style. The style is
// checked before the components, so a bad style raises its error even with a null vector. Too few
// or null components return false with the matrix unchanged; elements past the third are ignored.
bool Matrix3DObject::recompose(Matrix3DObject* self, razuvez::ObjectVectorObject* components, razuvez::String* style,
                               razuvez::MethodEnv* env)
{
    const Orientation orientation = orientationOf(style, env);
    requireArgument(components, "components", env);
    if (components->getLength() < 3)
        return false;
    Vector4 parts[3];
    for (uint32_t i = 0; i < 3; ++i) {
        const razuvez::Atom part = components->getAt(i);
        if (razuvez::isNullOrUndefined(part))
            return false;
        parts[i] = vectorOf(*static_cast<Vector3DObject*>(razuvez::atomObject(part)));
    }
    const Matrix4x4 r = recomposedRotation(orientation, parts[1], env);
    Matrix4x4 m;
    // Scale, then rotation, then translation, so the translation is neither scaled nor turned:
    // with scale 2, no turn and translation 10, x = 1 lands on 12.
    Matrix4x4::scale(m, true, parts[2].x, parts[2].y, parts[2].z);
    // The product is written over one of its factors, so this relies on multiply allowing that.
    Matrix4x4::multiply(m, m, r);
    Matrix4x4::translate(m, false, parts[0].x, parts[0].y, parts[0].z);
    self->setMatrix(m);
    return true;
}

razuvez::Atom Matrix3DObject::getPosition(Matrix3DObject* self, razuvez::MethodEnv* env)
{
    return newVector3D(env, {self->m_matrix.m[12], self->m_matrix.m[13], self->m_matrix.m[14], 0});
}

// A null position is ignored without an error. Elements outside the translation, m15 included,
// stay as they are, and the w of position is not read.
void Matrix3DObject::setPosition(Matrix3DObject* self, Vector3DObject* position, razuvez::MethodEnv*)
{
    if (!position)
        return;
    Matrix4x4 m = self->m_matrix;
    m.m[12] = float(position->x());
    m.m[13] = float(position->y());
    m.m[14] = float(position->z());
    self->setMatrix(m);
}

// A plain addition to the translation, whatever the projective row holds.
void Matrix3DObject::appendTranslation(Matrix3DObject* self, double x, double y, double z, razuvez::MethodEnv*)
{
    Matrix4x4 m = self->m_matrix;
    m.m[12] = float(x) + m.m[12];
    m.m[13] = float(y) + m.m[13];
    m.m[14] = float(z) + m.m[14];
    self->setMatrix(m);
}

// The rotation alone, which the callers multiply in on the side they need. A NaN or infinite axis
// is refused for old and new content alike, since its length is taken before the version is looked
// at.
Matrix4x4 Matrix3DObject::rotation(razuvez::MethodEnv* env, double degrees, const Vector3DObject& axis,
                                   const Vector3DObject* pivot)
{
    Vector4 direction{float(axis.x()), float(axis.y()), float(axis.z()), 1};
    const double length = axisLength(direction, env);
    // Older content gets the axis at the length script gave it. A zero axis is not divided, which
    // would fill it with NaN.
    if (followsVersion4Rules(env->core()) && length != 0)
        direction = dividedByLength(direction, length);
    const double radians = degrees * kRadiansPerDegree;
    if (!pivot) {
        Matrix4x4 r;
        Matrix4x4::rotateAboutVector(r, direction, true, radians);
        return r;
    }
    // Narrowed once, so the move to the origin and the move back use the same floats.
    const float px = float(pivot->x()), py = float(pivot->y()), pz = float(pivot->z());
    // The pivot goes to the origin, the turn happens there and the pivot comes back. A pivot of
    // (10, 0, 0) thus stays where it is, whatever the angle.
    Matrix4x4 p = translation(-px, -py, -pz);
    Matrix4x4::rotateAboutVector(p, direction, false, radians);
    Matrix4x4::translate(p, false, px, py, pz);
    return p;
}

void Matrix3DObject::appendRotation(Matrix3DObject* self, double degrees, Vector3DObject* axis,
                                    Vector3DObject* pivot, razuvez::MethodEnv* env)
{
    requireArgument(axis, "axis", env);
    Matrix4x4 product;
    // The turn comes second, so it acts about the axes of the parent space.
    Matrix4x4::multiply(product, self->m_matrix, rotation(env, degrees, *axis, pivot));
    self->setMatrix(product);
}

void Matrix3DObject::prependRotation(Matrix3DObject* self, double degrees, Vector3DObject* axis,
                                     Vector3DObject* pivot, razuvez::MethodEnv* env)
{
    requireArgument(axis, "axis", env);
    Matrix4x4 product;
    // The turn comes first, so axis and pivot are taken in the matrix's own space.
    Matrix4x4::multiply(product, rotation(env, degrees, *axis, pivot), self->m_matrix);
    self->setMatrix(product);
}

void Matrix3DObject::appendScale(Matrix3DObject* self, double sx, double sy, double sz, razuvez::MethodEnv* env)
{
    requireScale(sx, sy, sz, env);
    Matrix4x4 m = self->m_matrix;
    // Applied after the matrix, so the translation is scaled as well: 10 with a scale of 2 becomes
    // 20. prependScale leaves it at 10.
    Matrix4x4::scale(m, false, float(sx), float(sy), float(sz));
    self->setMatrix(m);
}

void Matrix3DObject::prependTranslation(Matrix3DObject* self, double x, double y, double z, razuvez::MethodEnv*)
{
    Matrix4x4 product;
    // The move passes through the matrix, unlike in appendTranslation: 5 under a scale of 2 shifts
    // the position by 10.
    Matrix4x4::multiply(product, translation(float(x), float(y), float(z)), self->m_matrix);
    self->setMatrix(product);
}

void Matrix3DObject::prependScale(Matrix3DObject* self, double sx, double sy, double sz, razuvez::MethodEnv* env)
{
    requireScale(sx, sy, sz, env);
    Matrix4x4 m = self->m_matrix;
    Matrix4x4::prependScale(m, false, float(sx), float(sy), float(sz));
    self->setMatrix(m);
}

// v.w is not read: the vector is a point.
razuvez::Atom Matrix3DObject::transformVector(Matrix3DObject* self, Vector3DObject* v, razuvez::MethodEnv* env)
{
    requireArgument(v, "vector", env);
    return newVector3D(env, Matrix4x4::transformPoint(self->m_matrix, float(v->x()), float(v->y()), float(v->z())));
}

// The sums of transformVector less their translation terms, in single
// precision, so that w is the projective sum without m15.
razuvez::Atom Matrix3DObject::deltaTransformVector(Matrix3DObject* self, Vector3DObject* v, razuvez::MethodEnv* env)
{
    requireArgument(v, "vector", env);
    const auto& m = self->m_matrix.m;
    const Vector4 p = Matrix4x4::transformPoint(self->m_matrix, float(v->x()), float(v->y()), float(v->z()));
    return newVector3D(env, {p.x - m[12], p.y - m[13], p.z - m[14], p.w - m[15]});
}

// Whole triples in double from the float elements, the projective row
// ignored; each triple is read before it is written, so vin may be vout.
void Matrix3DObject::transformVectors(Matrix3DObject* self, DoubleVector* vin, DoubleVector* vout,
                                      razuvez::MethodEnv* env)
{
    requireArgument(vin, "vin", env);
    requireArgument(vout, "vout", env);
    // Elements left over after the last whole triple are not read: 7 elements make 2 triples.
    const uint32_t triples = vin->getLength() / 3;
    // vout only grows. A longer one keeps its length and the elements past the last triple, and
    // when vin is vout no resize happens.
    if (vout->getLength() < 3 * triples)
        vout->setLength(3 * triples);
    for (uint32_t k = 0; k < triples; ++k) {
        double point[3];
        for (uint32_t c = 0; c < 3; ++c)
            point[c] = numberAt(vin, 3 * k + c);
        Matrix4x4::transformPointsInPlace(self->m_matrix, point, 1);
        for (uint32_t c = 0; c < 3; ++c)
            DoubleVector::setAt(vout, 3 * k + c, point[c]);
    }
}

double Matrix3DObject::getDeterminant(Matrix3DObject* self, razuvez::MethodEnv* env)
{
    return determinantOf(self->m_matrix, env->core());
}

void Matrix3DObject::transpose(Matrix3DObject* self, razuvez::MethodEnv*)
{
    // Transposing swaps the translation with the projective row, so elements 12 to 14 go to 3, 7
    // and 11.
    Matrix4x4 m = self->m_matrix;
    Matrix4x4::transpose(m);
    self->setMatrix(m);
}

// Narrows v to floats but takes w from the fallback, so the caller decides between a point (1) and
// a direction (0) and the w script set does not count. A null v gives the whole fallback.
Vector4 Matrix3DObject::pointOf(const Vector3DObject* v, Vector4 fallback)
{
    if (v)
        fallback = {float(v->x()), float(v->y()), float(v->z()), fallback.w};
    return fallback;
}

bool Matrix3DObject::lookAt(Matrix4x4& m, const Vector4& target, const Vector4& at, const Vector4& up)
{
    // The first pointAt works on m itself, so the old matrix is needed to undo it if either step
    // fails.
    const Matrix4x4 saved = m;
    if (Matrix4x4::pointAt(m, target, {0, -1, 0, 0})) {
        Matrix4x4 facing;
        if (Matrix4x4::pointAt(facing, at, up)) {
            // facing is the orientation that at and up describe. Transposing undoes it as far as
            // it is a pure rotation, and multiplying it in front of m makes that happen before the
            // turn towards the target.
            Matrix4x4::transpose(facing);
            Matrix4x4::multiply(m, facing, m);
            return true;
        }
    }
    m = saved;
    return false;
}

void Matrix3DObject::pointAt(Matrix3DObject* self, Vector3DObject* pos, Vector3DObject* at, Vector3DObject* up,
                             razuvez::MethodEnv* env)
{
    requireArgument(pos, "position", env);
    Matrix4x4 m = self->m_matrix;
    // Position is required, while at and up fall back to (0, 1, 0) and (0, 0, 1) when null. If no
    // orientation can be found, the matrix stays as it was and no error is raised.
    if (lookAt(m, pointOf(pos, {0, 0, 0, 1}), pointOf(at, {0, 1, 0, 1}), pointOf(up, {0, 0, 1, 0})))
        self->setMatrix(m);
}

// A NaN percent moves nothing, as 0 does, instead of filling the matrix
// with NaN.
void Matrix3DObject::interpolateTowards(Matrix4x4& m, const Matrix4x4& to, double percent)
{
    // Written as a negated test because each comparison with NaN is false, so NaN falls in here
    // together with negative values. -0.5 becomes 0 and 1.5 becomes 1.
    if (!(percent > 0))
        percent = 0;
    else if (percent > 1)
        percent = 1;
    Matrix4x4::interpolate(m, to, float(percent));
}

void Matrix3DObject::interpolateTo(Matrix3DObject* self, Matrix3DObject* toMat, double percent,
                                   razuvez::MethodEnv* env)
{
    requireArgument(toMat, "toMat", env);
    Matrix4x4 m = self->m_matrix;
    interpolateTowards(m, toMat->m_matrix, percent);
    self->setMatrix(m);
}

void Matrix3DObject::copyFrom(Matrix3DObject* self, Matrix3DObject* source, razuvez::MethodEnv* env)
{
    requireArgument(source, "source", env);
    self->setMatrix(source->m_matrix);
}

void Matrix3DObject::copyRawDataTo(Matrix3DObject* self, DoubleVector* vector, uint32_t index, bool transpose,
                                   razuvez::MethodEnv* env)
{
    requireArgument(vector, "dest", env);
    // The limit keeps index + 16 from wrapping around in 32 bits; the largest sum is 0x1000000F.
    requireValidParameter(index <= kLastRawDataIndex, env);
    // The vector grows to take all 16 elements but is never shortened.
    if (vector->getLength() < index + 16)
        vector->setLength(index + 16);
    // Row 1, column 3 is element 13. It goes to index + 13 as stored, or to index + 7 when
    // transposed.
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = 0; c < 4; ++c)
            DoubleVector::setAt(vector, index + (transpose ? 4 * r + c : 4 * c + r), self->m_matrix.m[4 * c + r]);
}

void Matrix3DObject::copyRawDataFrom(Matrix3DObject* self, DoubleVector* vector, uint32_t index, bool transpose,
                                     razuvez::MethodEnv* env)
{
    requireArgument(vector, "source", env);
    const uint32_t length = vector->getLength();
    // index < length comes first because the unsigned subtraction would wrap otherwise. With a
    // length of 20, index 4 leaves just 16 elements and passes, while 5 raises ArgumentError 2004.
    requireValidParameter(index < length && length - index >= 16, env);
    Matrix4x4 m;
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = 0; c < 4; ++c)
            m.m[4 * c + r] = float(numberAt(vector, index + (transpose ? 4 * r + c : 4 * c + r)));
    self->setMatrix(m);
}

void Matrix3DObject::copyRowTo(Matrix3DObject* self, uint32_t row, Vector3DObject* vector3D, razuvez::MethodEnv* env)
{
    requireArgument(vector3D, "vector3D", env);
    requireValidParameter(row <= 3, env);
    const auto& m = self->m_matrix.m;
    // Elements of a row lie four apart, with the translation component last: row 0 is 0, 4, 8 and
    // 12. All four components are written, w included.
    vector3D->set(m[row], m[row + 4], m[row + 8], m[row + 12]);
}

void Matrix3DObject::copyColumnTo(Matrix3DObject* self, uint32_t column, Vector3DObject* vector3D,
                                  razuvez::MethodEnv* env)
{
    requireArgument(vector3D, "vector3D", env);
    requireValidParameter(column <= 3, env);
    // Elements of a column lie next to each other; column 3 starts at 12 and holds the
    // translation.
    const float* c = &self->m_matrix.m[4 * column];
    vector3D->set(c[0], c[1], c[2], c[3]);
}

void Matrix3DObject::copyRowFrom(Matrix3DObject* self, uint32_t row, Vector3DObject* vector3D,
                                 razuvez::MethodEnv* env)
{
    requireArgument(vector3D, "vector3D", env);
    requireValidParameter(row <= 3, env);
    // Changed on a copy, so the node receives the full new row in one push. The w of the vector is
    // used here and lands in the last column.
    Matrix4x4 m = self->m_matrix;
    const Vector4 v = vectorOf(*vector3D);
    m.m[row] = v.x;
    m.m[row + 4] = v.y;
    m.m[row + 8] = v.z;
    m.m[row + 12] = v.w;
    self->setMatrix(m);
}

void Matrix3DObject::copyColumnFrom(Matrix3DObject* self, uint32_t column, Vector3DObject* vector3D,
                                    razuvez::MethodEnv* env)
{
    requireArgument(vector3D, "vector3D", env);
    requireValidParameter(column <= 3, env);
    Matrix4x4 m = self->m_matrix;
    const Vector4 v = vectorOf(*vector3D);
    // With column 3, x, y and z become the translation in pixels and w becomes m15, whatever its
    // value.
    m.m[4 * column] = v.x;
    m.m[4 * column + 1] = v.y;
    m.m[4 * column + 2] = v.z;
    m.m[4 * column + 3] = v.w;
    self->setMatrix(m);
}

razuvez::VmObject* Matrix3DObject::interpolate(razuvez::VmObject*, Matrix3DObject* fromMat, Matrix3DObject* toMat,
                                               double percent, razuvez::MethodEnv* env)
{
    requireArgument(fromMat, "fromMat", env);
    requireArgument(toMat, "toMat", env);
    // Works on a copy and returns a new matrix, so neither input changes and no display object
    // moves, unlike interpolateTo.
    Matrix4x4 m = fromMat->m_matrix;
    interpolateTowards(m, toMat->m_matrix, percent);
    return create(env, m);
}

} // namespace coreplayer::api
