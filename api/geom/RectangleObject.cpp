/*
 * Gives a Rectangle its memory and its native face. `createInstance` allocates the object with
 * room for the slots behind it, `construct` makes one from native code by running the script
 * class's constructor, and `set` and `toIntegerRect` then work straight on those slots.
 */
#include "api/geom/RectangleObject.h"

#include <algorithm>
#include <cmath>

#include "api/ApiIndices.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

namespace {

int32_t integerCorner(double value)
{
    // NaN has to be caught first: clamping lets it through, and `lrint` has no defined result for
    // it.
    if (std::isnan(value))
        return 0;
    // The limit is 2^30 - 1, so two corners differ by at most 2147483646, one less than the
    // largest int32_t.
    const double clamped = std::clamp(value, -RectangleObject::kCornerLimit, RectangleObject::kCornerLimit);
    return int32_t(std::lrint(clamped));
}

} // namespace

RectangleObject::RectangleObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : VmObject(dispatchTable, delegate)
{
}

razuvez::VmObject* RectangleObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra bytes are what the traits count beyond the native part; `fields()` points into
    // them.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        RectangleObject(table, classObject->prototype());
}

razuvez::Atom RectangleObject::construct(razuvez::CompiledFrame& frame, double x, double y, double width,
                                         double height)
{
    const razuvez::Atom rectangleClass
        = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_geom_Rectangle)->toAtom();
    return frame.construct(rectangleClass, frame.toAtom(x), frame.toAtom(y), frame.toAtom(width),
                           frame.toAtom(height));
}

void RectangleObject::set(double x, double y, double width, double height)
{
    double* field = fields();
    field[0] = x;
    field[1] = y;
    field[2] = width;
    field[3] = height;
}

coreplayer::SRECT RectangleObject::toIntegerRect() const
{
    coreplayer::SRECT rect;
    // Corners are rounded, not sizes: with rounding to nearest, x = 0.4 and width = 0.4 give 0 and
    // 1, though the width alone would round to 0.
    rect.xmin = integerCorner(x());
    rect.xmax = integerCorner(x() + width());
    rect.ymin = integerCorner(y());
    rect.ymax = integerCorner(y() + height());
    return rect;
}

} // namespace coreplayer::api
