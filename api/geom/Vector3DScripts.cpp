// The script half of zephyl.geom::Vector3D: plain double arithmetic on the
// four slots in its operand order; `length` is read through the objects'
// own getter and `distance` goes through `subtract`, so that a subclass's
// override takes part. Most operations leave w alone.

#include <algorithm>
#include <cmath>

#include "api/ApiIndices.h"
#include "api/geom/Vector3DObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/core/GlobalFunctions.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotHelpers.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;

// The fix that clamps angleBetween's cosine into [-1, 1].
constexpr int32_t kClampedAngleFix = 3109405;

// Returns the vector it was given once it is known not to be null; callers run it before reading
// any coordinate.
Vector3DObject* required(Vector3DObject* vector, razuvez::MethodEnv* env)
{
    if (!vector)
        razuvez::aotThrowNullReference(env);
    return vector;
}

// Reads the property by name and converts it to a number, since an override of the getter may
// return another type.
double lengthOf(razuvez::CompiledFrame& frame, Atom vector)
{
    return frame.toNumber(frame.getProperty(frame.publicName("length"), vector));
}

Atom vectorInstanceInit(Vector3DObject* self, double x, double y, double z, double w, razuvez::MethodEnv* env)
{
    // The superclass constructor runs before the coordinates are stored.
    constructSuper(env, self->toAtom(), {});
    self->set(x, y, z, w);
    return razuvez::undefinedAtom;
}

// The three axes, each a mutable vector of its own, made through the class
// itself: its global slot is set only after this initialiser.
Atom vectorClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const char* names[3] = {"X_AXIS", "Y_AXIS", "Z_AXIS"};
    for (int32_t i = 0; i < 3; ++i) {
        // The index picks both the name and the coordinate that is 1, so i = 1 stores (0, 1, 0)
        // with w = 0 as Y_AXIS.
        const Atom axis = frame.construct(self->toAtom(), frame.toAtom(i == 0 ? 1.0 : 0.0),
                                          frame.toAtom(i == 1 ? 1.0 : 0.0), frame.toAtom(i == 2 ? 1.0 : 0.0),
                                          frame.toAtom(0.0));
        frame.initProperty(frame.publicName(names[i]), self->toAtom(), axis);
    }
    return razuvez::undefinedAtom;
}

Atom vectorClone(Vector3DObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Carries w over, unlike the sums and the cross product, which set their own. The copy is a
    // plain Vector3D even when `self` belongs to a subclass.
    return Vector3DObject::construct(frame, self->x(), self->y(), self->z(), self->w());
}

double vectorDotProduct(Vector3DObject* self, Vector3DObject* a, razuvez::MethodEnv* env)
{
    required(a, env);
    // The grouping is part of the result: floating-point sums depend on their order, so regrouping
    // could change the last bits. w takes no part.
    return (self->x() * a->x() + self->y() * a->y()) + self->z() * a->z();
}

Atom vectorCrossProduct(Vector3DObject* self, Vector3DObject* a, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    required(a, env);
    // The x axis crossed with the y axis gives (0, 0, 1). The result's w is 1 whatever the
    // operands hold, where `vectorAdd` and `vectorSubtract` give 0.
    return Vector3DObject::construct(frame, self->y() * a->z() - self->z() * a->y(),
                                     self->z() * a->x() - self->x() * a->z(),
                                     self->x() * a->y() - self->y() * a->x(), 1);
}

double vectorLengthSquared(Vector3DObject* self, razuvez::MethodEnv*)
{
    return (self->x() * self->x() + self->y() * self->y()) + self->z() * self->z();
}

// No root of a sum that is not positive; a NaN sum is not <= 0 and gives NaN.
double vectorLength(Vector3DObject* self, razuvez::MethodEnv* env)
{
    // Calls the native function directly, so an override of `lengthSquared` does not affect
    // `length`.
    const double sum = vectorLengthSquared(self, env);
    return sum <= 0 ? 0 : std::sqrt(sum);
}

double vectorNormalize(Vector3DObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The length must be taken before the coordinates change, because it is also the return value.
    const double length = lengthOf(frame, self->toAtom());
    // A zero length gives the factor 0 instead of an infinite one, so a zero vector stays zero
    // rather than becoming NaN. For (3, 0, 4) the length is 5 and the factor 0.2, which leaves
    // about (0.6, 0, 0.8) and returns 5.
    const double r = length == 0 ? 0 : 1 / length;
    self->setX(self->x() * r);
    self->setY(r * self->y());
    self->setZ(r * self->z());
    return length;
}

Atom vectorScaleBy(Vector3DObject* self, double s, razuvez::MethodEnv*)
{
    // Scales three coordinates and leaves w as it was.
    self->setX(self->x() * s);
    self->setY(self->y() * s);
    self->setZ(self->z() * s);
    return razuvez::undefinedAtom;
}

Atom vectorIncrementBy(Vector3DObject* self, Vector3DObject* a, razuvez::MethodEnv* env)
{
    required(a, env);
    // Each line reads only the coordinate it writes, so adding a vector to itself doubles it
    // correctly.
    self->setX(self->x() + a->x());
    self->setY(self->y() + a->y());
    self->setZ(self->z() + a->z());
    return razuvez::undefinedAtom;
}

Atom vectorDecrementBy(Vector3DObject* self, Vector3DObject* a, razuvez::MethodEnv* env)
{
    required(a, env);
    // Passing the vector itself gives zeros for finite coordinates.
    self->setX(self->x() - a->x());
    self->setY(self->y() - a->y());
    self->setZ(self->z() - a->z());
    return razuvez::undefinedAtom;
}

Atom vectorAdd(Vector3DObject* self, Vector3DObject* a, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    required(a, env);
    // w is 0 even when both operands have another value there; neither operand is changed.
    return Vector3DObject::construct(frame, self->x() + a->x(), self->y() + a->y(), self->z() + a->z(), 0);
}

Atom vectorSubtract(Vector3DObject* self, Vector3DObject* a, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    required(a, env);
    // `vectorDistance` normally ends up here, and this null check is then the one that refuses its
    // second point.
    return Vector3DObject::construct(frame, self->x() - a->x(), self->y() - a->y(), self->z() - a->z(), 0);
}

// A sign flip: 0 becomes -0 and NaN stays NaN.
Atom vectorNegate(Vector3DObject* self, razuvez::MethodEnv*)
{
    self->setX(-self->x());
    self->setY(-self->y());
    self->setZ(-self->z());
    return razuvez::undefinedAtom;
}

bool vectorEquals(Vector3DObject* self, Vector3DObject* a, bool allFour, razuvez::MethodEnv* env)
{
    required(a, env);
    // w counts only when `allFour` is set. A NaN coordinate makes the vectors unequal, even when
    // both are the same object.
    return self->x() == a->x() && self->y() == a->y() && self->z() == a->z() && (!allFour || self->w() == a->w());
}

// Strictly below the tolerance: a tolerance of 0, or NaN on either side,
// fails.
bool withinTolerance(double difference, double tolerance)
{
    // A difference of -0.5 has the magnitude 0.5, which a tolerance of 0.5 rejects. Two equal
    // infinities differ by NaN and are rejected too, although `vectorEquals` accepts them.
    const double magnitude = difference < 0 ? -difference : difference;
    return magnitude < tolerance;
}

bool vectorNearEquals(Vector3DObject* self, Vector3DObject* a, double tolerance, bool allFour,
                      razuvez::MethodEnv* env)
{
    required(a, env);
    // x, y and z must each pass by themselves; the tolerance is not a limit on the distance
    // between the points.
    if (!withinTolerance(self->x() - a->x(), tolerance) || !withinTolerance(self->y() - a->y(), tolerance)
        || !withinTolerance(self->z() - a->z(), tolerance))
        return false;
    return !allFour || withinTolerance(self->w() - a->w(), tolerance);
}

// One division, then products by its reciprocal; w stays.
Atom vectorProject(Vector3DObject* self, razuvez::MethodEnv*)
{
    // (2, 4, 6) with w = 2 becomes (1, 2, 3). Since w is still 2, a second call would halve the
    // coordinates again. A w of 0 makes the factor infinite, which turns zero coordinates into
    // NaN.
    const double r = 1 / self->w();
    self->setX(self->x() * r);
    self->setY(r * self->y());
    self->setZ(r * self->z());
    return razuvez::undefinedAtom;
}

razuvez::String* vectorToString(Vector3DObject* self, razuvez::MethodEnv* env)
{
    razuvez::VmCore* core = env->core();
    // Gives text such as Vector3D(1, 2, 3); w is not shown.
    razuvez::String* text = core->newStringLatin1CString("Vector3D(");
    text = core->concatStrings(text, core->doubleToString(self->x()));
    text = core->concatStrings(text, core->newStringLatin1CString(", "));
    text = core->concatStrings(text, core->doubleToString(self->y()));
    text = core->concatStrings(text, core->newStringLatin1CString(", "));
    text = core->concatStrings(text, core->doubleToString(self->z()));
    return core->concatStrings(text, core->newStringLatin1CString(")"));
}

Atom vectorCopyFrom(Vector3DObject* self, Vector3DObject* source, razuvez::MethodEnv* env)
{
    required(source, env);
    // The target keeps its own w, so this is not the same as taking a clone of the source.
    self->setX(source->x());
    self->setY(source->y());
    self->setZ(source->z());
    return razuvez::undefinedAtom;
}

Atom vectorSetTo(Vector3DObject* self, double x, double y, double z, razuvez::MethodEnv*)
{
    // Takes no w, unlike the constructor, and leaves the old one in place.
    self->setX(x);
    self->setY(y);
    self->setZ(z);
    return razuvez::undefinedAtom;
}

// A zero-length operand gives 0 / 0, NaN.
double vectorAngleBetween(razuvez::VmObject*, Vector3DObject* a, Vector3DObject* b, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    required(a, env);
    required(b, env);
    // The dot product is worked out here from the slots, so an override of `dotProduct` is not
    // asked, while the two lengths below do go through the getters.
    const double dot = (a->x() * b->x() + a->y() * b->y()) + a->z() * b->z();
    double c = dot / (lengthOf(frame, a->toAtom()) * lengthOf(frame, b->toAtom()));
    // Rounding can push the cosine of parallel vectors slightly above 1, where `acos` gives NaN.
    // The clamp brings it back to 1 and the angle to 0, but only when the switch is on for this
    // toplevel; otherwise the NaN is returned.
    if (razuvez::GlobalFunctions::compatSwitch(frame.toplevel(), kClampedAngleFix) && !std::isnan(c))
        c = std::min(std::max(c, -1.0), 1.0);
    // The angle is in radians, from 0 to pi.
    return std::acos(c);
}

double vectorDistance(razuvez::VmObject*, Vector3DObject* pt1, Vector3DObject* pt2, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    required(pt1, env);
    // A null `pt2` is not refused here but handed on as the null object, which leaves the decision
    // to `subtract` or its override. `pt1` needs the check above because the method is called on
    // it.
    const Atom difference = frame.callProperty(frame.publicName("subtract"), pt1->toAtom(),
                                               pt2 ? pt2->toAtom() : razuvez::nullObjectAtom);
    // The length comes from whatever object `subtract` returned, by that object's own getter.
    return lengthOf(frame, difference);
}

// Ties the functions to their script method indices, all as compiled entries, with the native list
// left empty. `vectorAngleBetween` and `vectorDistance` are bound to static methods, which is why
// their first parameter is an unused object and both vectors are arguments. The class entry names
// `createInstance`, so that new instances have the four slots.
const ApiBindings kVector3DBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_geom_Vector3D>>(methods::Vector3D_as_init),
        compiled<&vectorClassInit>(methods::zephyl_geom_Vector3D_cinit),
        compiled<&vectorInstanceInit>(methods::zephyl_geom_Vector3D_iinit),
        compiled<&vectorClone>(methods::zephyl_geom_Vector3D_clone),
        compiled<&vectorDotProduct>(methods::zephyl_geom_Vector3D_dotProduct),
        compiled<&vectorCrossProduct>(methods::zephyl_geom_Vector3D_crossProduct),
        compiled<&vectorLength>(methods::zephyl_geom_Vector3D_length_get),
        compiled<&vectorLengthSquared>(methods::zephyl_geom_Vector3D_lengthSquared_get),
        compiled<&vectorNormalize>(methods::zephyl_geom_Vector3D_normalize),
        compiled<&vectorScaleBy>(methods::zephyl_geom_Vector3D_scaleBy),
        compiled<&vectorIncrementBy>(methods::zephyl_geom_Vector3D_incrementBy),
        compiled<&vectorDecrementBy>(methods::zephyl_geom_Vector3D_decrementBy),
        compiled<&vectorAdd>(methods::zephyl_geom_Vector3D_add),
        compiled<&vectorSubtract>(methods::zephyl_geom_Vector3D_subtract),
        compiled<&vectorNegate>(methods::zephyl_geom_Vector3D_negate),
        compiled<&vectorEquals>(methods::zephyl_geom_Vector3D_equals),
        compiled<&vectorNearEquals>(methods::zephyl_geom_Vector3D_nearEquals),
        compiled<&vectorProject>(methods::zephyl_geom_Vector3D_project),
        compiled<&vectorToString>(methods::zephyl_geom_Vector3D_toString),
        compiled<&vectorCopyFrom>(methods::zephyl_geom_Vector3D_copyFrom),
        compiled<&vectorSetTo>(methods::zephyl_geom_Vector3D_setTo),
        compiled<&vectorAngleBetween>(methods::zephyl_geom_Vector3D_static_angleBetween),
        compiled<&vectorDistance>(methods::zephyl_geom_Vector3D_static_distance),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&Vector3DObject::createInstance>,
                                       razuvez::ClassClosure, Vector3DObject>(classes::zephyl_geom_Vector3D),
    }};

} // namespace

} // namespace coreplayer::api
