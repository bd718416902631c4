#pragma once

// The instance type of zephyl.geom::Rectangle. Its four Number slots, x, y,
// width, height, lie right behind the object, where natives read and write
// them.

#include "player/geom/SRect.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {
class ClassClosure;
class DispatchTable;
}

namespace coreplayer::api {

class RectangleObject : public razuvez::VmObject {
public:
    // Corners beyond this are clamped before rounding, so that every
    // rectangle has integer corners whose differences fit 32 bits.
    static constexpr double kCornerLimit = 1073741823.0;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // A new Rectangle made by the class's constructor, as script's new makes it.
    static razuvez::Atom construct(razuvez::CompiledFrame& frame, double x, double y, double width, double height);

    RectangleObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);

    double x() const { return fields()[0]; }
    double y() const { return fields()[1]; }
    double width() const { return fields()[2]; }
    double height() const { return fields()[3]; }
    void set(double x, double y, double width, double height);

    // The corners x, x + width, y, y + height, each clamped to the limit and
    // rounded to the nearest integer in the current rounding mode; a NaN
    // corner is 0.
    coreplayer::SRECT toIntegerRect() const;

private:
    double* fields() const
    {
        return reinterpret_cast<double*>(reinterpret_cast<char*>(const_cast<RectangleObject*>(this))
                                         + sizeof(RectangleObject));
    }
};

} // namespace coreplayer::api
