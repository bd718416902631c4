/*
 * Allocates matrix instances with room for their six slots, makes new ones through the script
 * class, and converts between the slots' doubles and the display list's MATRIX. Slots hold the
 * translation in pixels and a MATRIX holds it in twips, 20 to a pixel, so toNative goes through
 * twipsOf and valuesOf divides by 20. A round trip drops what is finer than a twip: 1.29 pixels
 * become 25 twips and come back as 1.25.
 */
#include "api/geom/MatrixObject.h"

#include <algorithm>
#include <cmath>

#include "api/ApiIndices.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

MatrixObject::MatrixObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : VmObject(dispatchTable, delegate)
{
}

razuvez::VmObject* MatrixObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra size makes room past the native object for the slots, which fields() finds at
    // sizeof(MatrixObject).
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        MatrixObject(table, classObject->prototype());
}

razuvez::Atom MatrixObject::construct(razuvez::CompiledFrame& frame, const Values& values)
{
    const razuvez::Atom matrixClass = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_geom_Matrix)->toAtom();
    return frame.construct(matrixClass, frame.toAtom(values.a), frame.toAtom(values.b), frame.toAtom(values.c),
                           frame.toAtom(values.d), frame.toAtom(values.tx), frame.toAtom(values.ty));
}

void MatrixObject::set(const Values& values)
{
    double* slots = fields();
    slots[0] = values.a;
    slots[1] = values.b;
    slots[2] = values.c;
    slots[3] = values.d;
    slots[4] = values.tx;
    slots[5] = values.ty;
}

int32_t MatrixObject::twipsOf(double pixels)
{
    const double twips = std::trunc(pixels * 20);
    // NaN has to leave before the clamp, which would pass it on to an undefined cast.
    if (std::isnan(twips))
        return 0;
    // Clamped while still a double, since casting an out-of-range value is undefined.
    return int32_t(std::clamp(twips, -2147483648.0, 2147483647.0));
}

MATRIX MatrixObject::toNative(const CorePlayer* player) const
{
    MATRIX matrix;
    MATRIX::setIdentity(matrix, player);
    MATRIX::setFromDoubles(matrix, twipsOf(tx()), twipsOf(ty()), a(), b(), c(), d());
    return matrix;
}

MatrixObject::Values MatrixObject::valuesOf(const MATRIX& matrix)
{
    return {MATRIX::getA(matrix), MATRIX::getB(matrix), MATRIX::getC(matrix), MATRIX::getD(matrix),
            double(matrix.tx) / 20, double(matrix.ty) / 20};
}

} // namespace coreplayer::api
