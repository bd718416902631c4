// The script half of zephyl.geom::Point: plain double arithmetic on the two
// slots; `distance` and `normalize` go through the objects' own methods, so
// that a subclass's override takes part.

#include <cmath>

#include "api/ApiIndices.h"
#include "api/geom/PointObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;

// Throws for null and otherwise returns the point, so code after the call can dereference it.
PointObject* required(PointObject* point, razuvez::MethodEnv* env)
{
    if (!point)
        razuvez::aotThrowNullReference(env);
    return point;
}

// The slots are filled after the superclass constructor has run. PointObject::construct comes
// through here as well, so points made by the methods below are set up like script's own.
Atom pointInstanceInit(PointObject* self, double x, double y, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    self->setX(x);
    self->setY(y);
    return razuvez::undefinedAtom;
}

double pointLength(PointObject* self, razuvez::MethodEnv*)
{
    // A plain root of squares: (3, 4) gives 5. The squares can overflow before the root is taken,
    // so a coordinate of 1e200 gives infinity.
    return std::sqrt(self->x() * self->x() + self->y() * self->y());
}

// The result is a plain Point even when the object is of a subclass, as PointObject::construct
// names the class itself.
Atom pointClone(PointObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return PointObject::construct(frame, self->x(), self->y());
}

Atom pointOffset(PointObject* self, double dx, double dy, razuvez::MethodEnv*)
{
    self->setX(self->x() + dx);
    self->setY(self->y() + dy);
    return razuvez::undefinedAtom;
}

bool pointEquals(PointObject* self, PointObject* other, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    required(other, env);
    // An exact comparison without tolerance. A NaN coordinate makes the points unequal, even a
    // point and itself, while +0 and -0 count as equal.
    return other->x() == self->x() && other->y() == self->y();
}

// Leaves both operands alone and returns a new Point. pointDistance calls this by name, so the
// order, self minus v, is also what an override receives.
Atom pointSubtract(PointObject* self, PointObject* v, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    required(v, env);
    return PointObject::construct(frame, self->x() - v->x(), self->y() - v->y());
}

Atom pointAdd(PointObject* self, PointObject* v, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    required(v, env);
    return PointObject::construct(frame, self->x() + v->x(), self->y() + v->y());
}

Atom pointNormalize(PointObject* self, double thickness, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const double length = frame.toNumber(frame.getProperty(frame.publicName("length"), self->toAtom()));
    // A zero or NaN length skips the scaling, so the point (0, 0) stays put instead of being
    // divided by zero. Otherwise (3, 4) with a thickness of 10 has length 5 and factor 2, and
    // becomes (6, 8). A negative thickness turns the point to the opposite side of the origin.
    if (length > 0) {
        const double factor = thickness / length;
        self->setX(factor * self->x());
        self->setY(factor * self->y());
    }
    return razuvez::undefinedAtom;
}

razuvez::String* pointToString(PointObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::VmCore* core = frame.core();
    razuvez::String* text = core->newStringLatin1CString("(x=");
    text = core->concatStrings(text, core->doubleToString(self->x()));
    text = core->concatStrings(text, core->newStringLatin1CString(", y="));
    text = core->concatStrings(text, core->doubleToString(self->y()));
    return core->concatStrings(text, core->newStringLatin1CString(")"));
}

Atom pointCopyFrom(PointObject* self, PointObject* source, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Tested before either slot is written, so a null source leaves the point unchanged.
    required(source, env);
    self->setX(source->x());
    self->setY(source->y());
    return razuvez::undefinedAtom;
}

Atom pointSetTo(PointObject* self, double x, double y, razuvez::MethodEnv*)
{
    self->setX(x);
    self->setY(y);
    return razuvez::undefinedAtom;
}

// pt2 + (pt1 - pt2) * f, in this order, so that f = 0 gives pt2 exactly.
Atom pointInterpolate(razuvez::VmObject*, PointObject* pt1, PointObject* pt2, double f, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    required(pt2, env);
    required(pt1, env);
    // f is not held to 0 to 1, so values outside it extend the line past the two points. For pt1 =
    // (10, 20), pt2 = (2, 4) and f = 0.25 the result is (2 + 8 * 0.25, 4 + 16 * 0.25) = (4, 8).
    return PointObject::construct(frame, pt2->x() + (pt1->x() - pt2->x()) * f, pt2->y() + (pt1->y() - pt2->y()) * f);
}

double pointDistance(razuvez::VmObject*, PointObject* pt1, PointObject* pt2, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    required(pt1, env);
    // pt1 is the receiver of the call and has to exist, but a null pt2 is passed on as the null
    // atom, leaving it to the subtract method that runs to deal with it; pointSubtract throws.
    const Atom difference = frame.callProperty(frame.publicName("subtract"), pt1->toAtom(),
                                               pt2 ? pt2->toAtom() : razuvez::nullObjectAtom);
    // An override of subtract may return an object of another type, so the length is read by name
    // and converted to a number.
    return frame.toNumber(frame.getProperty(frame.publicName("length"), difference));
}

// The angle is in radians. A length of 2 at a quarter turn gives y = 2 and an x that is tiny but
// not exactly 0, since the angle itself is rounded.
Atom pointPolar(razuvez::VmObject*, double length, double angle, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return PointObject::construct(frame, std::cos(angle) * length, std::sin(angle) * length);
}

// Point has no natives, so the first list is empty. The static methods sit among the others in the
// second list; their functions take a first object argument too, which they leave unnamed and
// unused.
const ApiBindings kPointBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_geom_Point>>(methods::Point_as_init),
        compiled<&emptyClassInit>(methods::zephyl_geom_Point_cinit),
        compiled<&pointInstanceInit>(methods::zephyl_geom_Point_iinit),
        compiled<&pointLength>(methods::zephyl_geom_Point_length_get),
        compiled<&pointClone>(methods::zephyl_geom_Point_clone),
        compiled<&pointOffset>(methods::zephyl_geom_Point_offset),
        compiled<&pointEquals>(methods::zephyl_geom_Point_equals),
        compiled<&pointSubtract>(methods::zephyl_geom_Point_subtract),
        compiled<&pointAdd>(methods::zephyl_geom_Point_add),
        compiled<&pointNormalize>(methods::zephyl_geom_Point_normalize),
        compiled<&pointToString>(methods::zephyl_geom_Point_toString),
        compiled<&pointCopyFrom>(methods::zephyl_geom_Point_copyFrom),
        compiled<&pointSetTo>(methods::zephyl_geom_Point_setTo),
        compiled<&pointInterpolate>(methods::zephyl_geom_Point_static_interpolate),
        compiled<&pointDistance>(methods::zephyl_geom_Point_static_distance),
        compiled<&pointPolar>(methods::zephyl_geom_Point_static_polar),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&PointObject::createInstance>, razuvez::ClassClosure,
                                       PointObject>(classes::zephyl_geom_Point),
    }};

} // namespace

} // namespace coreplayer::api
