// The script half of zephyl.geom::Rectangle: plain double arithmetic on the
// four slots. The empty tests, `setEmpty` and `clone` of `union`,
// `intersection` and `intersects`, and the far edges of `bottomRight`, go
// through the objects' own methods, so that a subclass's override takes
// part; null arguments are refused before any field changes.

#include <cmath>
#include <utility>

#include "api/ApiIndices.h"
#include "api/geom/PointObject.h"
#include "api/geom/RectangleObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;

// Hands a non-null object back, so that the check can stand inside an expression, as in
// `rectangleUnion`. Callers use it before they read the argument's fields.
template <typename Object>
Object* required(Object* object, razuvez::MethodEnv* env)
{
    if (!object)
        razuvez::aotThrowNullReference(env);
    return object;
}

// Math.min and Math.max of two operands: NaN wins, -0 is below +0.
double mathMin(double a, double b)
{
    // Without this test a NaN in `a` would be lost: every comparison with it is false, so the last
    // line would return `b`.
    if (std::isnan(a) || std::isnan(b))
        return std::nan("");
    // Equal operands matter only for zeros, which compare equal whatever their sign. For (0, -0)
    // the sign bit of `a` is clear, so `b`, the -0, is returned.
    if (a == b)
        return std::signbit(a) ? a : b;
    return a < b ? a : b;
}

double mathMax(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::nan("");
    // The mirror of `mathMin`: for (-0, 0) the sign bit of `a` is set, so `b`, the +0, is
    // returned.
    if (a == b)
        return std::signbit(a) ? b : a;
    return a > b ? a : b;
}

// These two add up the slots directly. A subclass that overrides the `right` or `bottom` getter
// therefore does not change the containment tests, intersections or unions below.
double right(const RectangleObject* r) { return r->x() + r->width(); }
double bottom(const RectangleObject* r) { return r->y() + r->height(); }

// Looks `isEmpty` up by name on the object at each call. The result is converted to a boolean
// because an override decides what comes back.
bool isEmptyThroughMethod(razuvez::CompiledFrame& frame, razuvez::VmObject* rectangle)
{
    return frame.toBoolean(frame.callProperty(frame.publicName("isEmpty"), rectangle->toAtom()));
}

void setEmptyThroughMethod(razuvez::CompiledFrame& frame, Atom rectangle)
{
    frame.callProperty(frame.publicName("setEmpty"), rectangle);
}

// The cast is unchecked, so the atom must hold a Rectangle. Both callers pass what
// `RectangleObject::construct` has just returned.
RectangleObject* rectangleOf(Atom value) { return static_cast<RectangleObject*>(razuvez::atomObject(value)); }

Atom rectangleInstanceInit(RectangleObject* self, double x, double y, double width, double height,
                           razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The superclass constructor runs before the four slots get their values.
    constructSuper(env, self->toAtom(), {});
    self->set(x, y, width, height);
    return razuvez::undefinedAtom;
}

// ---- Edges ---------------------------------------------------------------------------

double getLeft(RectangleObject* self, razuvez::MethodEnv*) { return self->x(); }
double getTop(RectangleObject* self, razuvez::MethodEnv*) { return self->y(); }
double getRight(RectangleObject* self, razuvez::MethodEnv*) { return right(self); }
double getBottom(RectangleObject* self, razuvez::MethodEnv*) { return bottom(self); }

// The opposite edge stays where it was.
Atom setLeft(RectangleObject* self, double value, razuvez::MethodEnv*)
{
    // All arguments are computed before `set` writes anything, so `self->x()` is still the old
    // edge. With x = 10 and width = 20, a new left of 15 gives the width 20 + (10 - 15) = 15, and
    // the right edge stays at 30.
    self->set(value, self->y(), self->width() + (self->x() - value), self->height());
    return razuvez::undefinedAtom;
}

Atom setTop(RectangleObject* self, double value, razuvez::MethodEnv*)
{
    // The same sum as in `setLeft`, on the vertical axis: moving the top down shrinks the height
    // by as much.
    self->set(self->x(), value, self->width(), self->height() + (self->y() - value));
    return razuvez::undefinedAtom;
}

Atom setRight(RectangleObject* self, double value, razuvez::MethodEnv*)
{
    // The left edge stays and only the width changes. A value left of x is accepted as it is: x =
    // 10 and a right of 4 give a width of -6, which `isEmpty` then reports as empty.
    self->set(self->x(), self->y(), value - self->x(), self->height());
    return razuvez::undefinedAtom;
}

Atom setBottom(RectangleObject* self, double value, razuvez::MethodEnv*)
{
    // As in `setRight`, the height may become negative; y does not move.
    self->set(self->x(), self->y(), self->width(), value - self->y());
    return razuvez::undefinedAtom;
}

Atom getTopLeft(RectangleObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The Point is built from two plain numbers, so changing it later does not move the rectangle.
    return PointObject::construct(frame, self->x(), self->y());
}

Atom setTopLeft(RectangleObject* self, PointObject* p, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    required(p, env);
    // Does the work of `setLeft` and `setTop` in one write, with the bottom right corner held. A
    // 20 by 20 rectangle at (10, 10) moved to (15, 5) becomes 15 wide and 25 high, and its far
    // corner stays at (30, 30).
    self->set(p->x(), p->y(), self->width() + (self->x() - p->x()), self->height() + (self->y() - p->y()));
    return razuvez::undefinedAtom;
}

Atom getBottomRight(RectangleObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // `right` is read before `bottom`, an order that overriding getters can observe. Each value is
    // converted to a number, since an override may return something else.
    const double farX = frame.toNumber(frame.getProperty(frame.publicName("right"), self->toAtom()));
    const double farY = frame.toNumber(frame.getProperty(frame.publicName("bottom"), self->toAtom()));
    return PointObject::construct(frame, farX, farY);
}

Atom setBottomRight(RectangleObject* self, PointObject* p, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    required(p, env);
    // Only the size changes. A point left of or above the top left corner gives a negative width
    // or height.
    self->set(self->x(), self->y(), p->x() - self->x(), p->y() - self->y());
    return razuvez::undefinedAtom;
}

Atom getSize(RectangleObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The width travels as the Point's x and the height as its y; `setSize` reads them back the
    // same way.
    return PointObject::construct(frame, self->width(), self->height());
}

Atom setSize(RectangleObject* self, PointObject* p, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    required(p, env);
    // The position is kept, and a negative size is stored unchanged.
    self->set(self->x(), self->y(), p->x(), p->y());
    return razuvez::undefinedAtom;
}

// ---- Whole rectangles ----------------------------------------------------------------

Atom rectangleClone(RectangleObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The copy is made from the API's own Rectangle class, not from the class of `self`. A
    // subclass instance thus clones to a plain Rectangle unless it overrides `clone`.
    return RectangleObject::construct(frame, self->x(), self->y(), self->width(), self->height());
}

// A NaN size is not empty.
bool rectangleIsEmpty(RectangleObject* self, razuvez::MethodEnv*) { return self->width() <= 0 || self->height() <= 0; }

Atom rectangleSetEmpty(RectangleObject* self, razuvez::MethodEnv*)
{
    // Clears the position as well as the size.
    self->set(0, 0, 0, 0);
    return razuvez::undefinedAtom;
}

Atom rectangleInflate(RectangleObject* self, double dx, double dy, razuvez::MethodEnv*)
{
    // Each edge moves outwards by the given amount, so the size grows by twice that: x = 10, width
    // = 20 and dx = 5 give x = 5 and width = 30. Negative amounts shrink without a floor: dx = -15
    // would leave a width of -10.
    self->set(self->x() - dx, self->y() - dy, (dx + dx) + self->width(), (dy + dy) + self->height());
    return razuvez::undefinedAtom;
}

Atom rectangleInflatePoint(RectangleObject* self, PointObject* p, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    required(p, env);
    // A direct call to the native function: a subclass's override of `inflate` is not consulted
    // here.
    return rectangleInflate(self, p->x(), p->y(), env);
}

Atom rectangleOffset(RectangleObject* self, double dx, double dy, razuvez::MethodEnv*)
{
    // The size is passed back unchanged, so both far edges move along with the near ones.
    self->set(self->x() + dx, self->y() + dy, self->width(), self->height());
    return razuvez::undefinedAtom;
}

Atom rectangleOffsetPoint(RectangleObject* self, PointObject* p, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    required(p, env);
    // Like `rectangleInflatePoint`, this bypasses any override of `offset`.
    return rectangleOffset(self, p->x(), p->y(), env);
}

// Left and top edges inside, right and bottom edges outside.
bool rectangleContains(RectangleObject* self, double px, double py, razuvez::MethodEnv*)
{
    // A rectangle of zero width contains nothing: at x = 5, the point 5 passes the first test and
    // fails 5 < 5. A NaN in the point or in an edge fails its comparison, so the answer is false.
    return px >= self->x() && px < right(self) && py >= self->y() && py < bottom(self);
}

bool rectangleContainsPoint(RectangleObject* self, PointObject* p, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    required(p, env);
    // Also a direct call, so an override of `contains` has no say.
    return rectangleContains(self, p->x(), p->y(), env);
}

bool rectangleContainsRect(RectangleObject* self, RectangleObject* r, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    required(r, env);
    // The near corner of `r` follows the rule of `contains`, while its far corner may lie on the
    // far edges, so a rectangle of positive size contains itself. A zero-width `r` counts when it
    // lies strictly inside: at x = 5 within 0 to 10 it passes horizontally, but at x = 0 it fails
    // 0 > 0.
    return r->x() >= self->x() && r->x() < right(self) && r->y() >= self->y() && r->y() < bottom(self)
        && right(r) > self->x() && right(r) <= right(self) && bottom(r) > self->y() && bottom(r) <= bottom(self);
}

Atom rectangleIntersection(RectangleObject* self, RectangleObject* r, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Made first because each way out below that returns a value returns this object.
    const Atom result = RectangleObject::construct(frame, 0, 0, 0, 0);
    // This test comes before the null check on purpose of order: an empty `self` settles the
    // answer without `r` being looked at, so null passes in that case. Swapping the two would make
    // such calls throw.
    if (isEmptyThroughMethod(frame, self)) {
        setEmptyThroughMethod(frame, result);
        return result;
    }
    required(r, env);
    if (isEmptyThroughMethod(frame, r)) {
        setEmptyThroughMethod(frame, result);
        return result;
    }
    RectangleObject* area = rectangleOf(result);
    // The overlap starts at the larger near edge and ends at the smaller far edge. Spans 0 to 10
    // and 5 to 20 give x = 5 and width 10 - 5 = 5; spans 0 to 10 and 15 to 20 give a width of -5,
    // which the test below turns into an empty result.
    const double x = mathMax(self->x(), r->x());
    const double y = mathMax(self->y(), r->y());
    area->set(x, y, mathMin(right(self), right(r)) - x, mathMin(bottom(self), bottom(r)) - y);
    // Rectangles that merely touch have a zero extent and end up empty too. A NaN extent is not <=
    // 0, so the result keeps it.
    if (area->height() <= 0 || area->width() <= 0)
        setEmptyThroughMethod(frame, result);
    return result;
}

// A NaN extent counts as overlapping.
bool rectangleIntersects(RectangleObject* self, RectangleObject* r, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The same order as in `rectangleIntersection`: an empty `self` answers false even when `r` is
    // null.
    if (isEmptyThroughMethod(frame, self))
        return false;
    required(r, env);
    if (isEmptyThroughMethod(frame, r))
        return false;
    const double left = mathMax(self->x(), r->x());
    const double top = mathMax(self->y(), r->y());
    const double farRight = mathMin(right(self), right(r));
    const double farBottom = mathMin(bottom(self), bottom(r));
    // Spans 0 to 10 and 10 to 20 touch with an extent of 0 and do not intersect. The negated form
    // matters: rewriting it as two > 0 tests would turn the answer for NaN around.
    return !(farBottom - top <= 0 || farRight - left <= 0);
}

Atom rectangleUnion(RectangleObject* self, RectangleObject* r, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Here null is refused even when `self` is empty, because `r` is what gets cloned. `r` is not
    // tested for emptiness on this path, so the union of two empty rectangles is a clone of the
    // second.
    if (isEmptyThroughMethod(frame, self))
        return frame.callProperty(frame.publicName("clone"), required(r, env)->toAtom());
    required(r, env);
    // With nothing to add, the answer is a copy of `self` and never `self`, as far as its `clone`
    // makes one.
    if (isEmptyThroughMethod(frame, r))
        return frame.callProperty(frame.publicName("clone"), self->toAtom());
    const Atom result = RectangleObject::construct(frame, 0, 0, 0, 0);
    // The smallest rectangle around both, including a gap between them: spans 0 to 10 and 20 to 30
    // give x = 0 and width 30. The near edges are worked out first because the sizes are measured
    // from them.
    const double x = mathMin(self->x(), r->x());
    const double y = mathMin(self->y(), r->y());
    rectangleOf(result)->set(x, y, mathMax(right(self), right(r)) - x, mathMax(bottom(self), bottom(r)) - y);
    return result;
}

bool rectangleEquals(RectangleObject* self, RectangleObject* r, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    required(r, env);
    // Exact comparison of the slots: 0 equals -0, and a rectangle holding a NaN is not equal even
    // to itself.
    return r->x() == self->x() && r->y() == self->y() && r->width() == self->width()
        && r->height() == self->height();
}

razuvez::String* rectangleToString(RectangleObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::VmCore* core = frame.core();
    // Each label carries the punctuation before its number, which gives text such as (x=1, y=2,
    // w=3, h=4) once the closing bracket is added.
    const std::pair<const char*, double> parts[] = {
        {"(x=", self->x()}, {", y=", self->y()}, {", w=", self->width()}, {", h=", self->height()}};
    razuvez::String* text = core->newStringLatin1CString("");
    for (const auto& [label, value] : parts) {
        text = core->concatStrings(text, core->newStringLatin1CString(label));
        text = core->concatStrings(text, core->doubleToString(value));
    }
    return core->concatStrings(text, core->newStringLatin1CString(")"));
}

Atom rectangleCopyFrom(RectangleObject* self, RectangleObject* source, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    required(source, env);
    // The four values are read before any is written, so copying a rectangle onto itself changes
    // nothing.
    self->set(source->x(), source->y(), source->width(), source->height());
    return razuvez::undefinedAtom;
}

Atom rectangleSetTo(RectangleObject* self, double x, double y, double width, double height, razuvez::MethodEnv*)
{
    self->set(x, y, width, height);
    return razuvez::undefinedAtom;
}

// Ties each function above to the index of its script method. The first list, which holds the
// native entries in the table of Utils3D, is empty because all of these are compiled entries. The
// last list names `createInstance` as the instance factory; without it a script-made Rectangle
// would lack the slots that the functions read through `self`.
const ApiBindings kRectangleBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_geom_Rectangle>>(methods::Rectangle_as_init),
        compiled<&emptyClassInit>(methods::zephyl_geom_Rectangle_cinit),
        compiled<&rectangleInstanceInit>(methods::zephyl_geom_Rectangle_iinit),
        compiled<&getLeft>(methods::zephyl_geom_Rectangle_left_get),
        compiled<&setLeft>(methods::zephyl_geom_Rectangle_left_set),
        compiled<&getRight>(methods::zephyl_geom_Rectangle_right_get),
        compiled<&setRight>(methods::zephyl_geom_Rectangle_right_set),
        compiled<&getTop>(methods::zephyl_geom_Rectangle_top_get),
        compiled<&setTop>(methods::zephyl_geom_Rectangle_top_set),
        compiled<&getBottom>(methods::zephyl_geom_Rectangle_bottom_get),
        compiled<&setBottom>(methods::zephyl_geom_Rectangle_bottom_set),
        compiled<&getTopLeft>(methods::zephyl_geom_Rectangle_topLeft_get),
        compiled<&setTopLeft>(methods::zephyl_geom_Rectangle_topLeft_set),
        compiled<&getBottomRight>(methods::zephyl_geom_Rectangle_bottomRight_get),
        compiled<&setBottomRight>(methods::zephyl_geom_Rectangle_bottomRight_set),
        compiled<&getSize>(methods::zephyl_geom_Rectangle_size_get),
        compiled<&setSize>(methods::zephyl_geom_Rectangle_size_set),
        compiled<&rectangleClone>(methods::zephyl_geom_Rectangle_clone),
        compiled<&rectangleIsEmpty>(methods::zephyl_geom_Rectangle_isEmpty),
        compiled<&rectangleSetEmpty>(methods::zephyl_geom_Rectangle_setEmpty),
        compiled<&rectangleInflate>(methods::zephyl_geom_Rectangle_inflate),
        compiled<&rectangleInflatePoint>(methods::zephyl_geom_Rectangle_inflatePoint),
        compiled<&rectangleOffset>(methods::zephyl_geom_Rectangle_offset),
        compiled<&rectangleOffsetPoint>(methods::zephyl_geom_Rectangle_offsetPoint),
        compiled<&rectangleContains>(methods::zephyl_geom_Rectangle_contains),
        compiled<&rectangleContainsPoint>(methods::zephyl_geom_Rectangle_containsPoint),
        compiled<&rectangleContainsRect>(methods::zephyl_geom_Rectangle_containsRect),
        compiled<&rectangleIntersection>(methods::zephyl_geom_Rectangle_intersection),
        compiled<&rectangleIntersects>(methods::zephyl_geom_Rectangle_intersects),
        compiled<&rectangleUnion>(methods::zephyl_geom_Rectangle_union),
        compiled<&rectangleEquals>(methods::zephyl_geom_Rectangle_equals),
        compiled<&rectangleToString>(methods::zephyl_geom_Rectangle_toString),
        compiled<&rectangleCopyFrom>(methods::zephyl_geom_Rectangle_copyFrom),
        compiled<&rectangleSetTo>(methods::zephyl_geom_Rectangle_setTo),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&RectangleObject::createInstance>,
                                       razuvez::ClassClosure, RectangleObject>(classes::zephyl_geom_Rectangle),
    }};

} // namespace

} // namespace coreplayer::api
