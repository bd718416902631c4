/*
 * Builds script geometry objects from native values. Each maker picks a pinned API class and lays
 * its values out in that class's constructor order, converting units where the native form
 * differs. A shared helper then looks the class up on the toplevel, boxes the doubles and runs the
 * script constructor, so script code can run during these calls.
 */
#include <initializer_list>

#include "player/core/vm/PinnedApiClasses.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "vm/core/VmObject.h"

namespace coreplayer {

namespace {

constexpr double kTwipsPerPixel = 20.0;

razuvez::Atom constructWithNumbers(PlayerToplevel* toplevel, uint32_t classId, std::initializer_list<double> values)
{
    razuvez::VmObject* classObject = toplevel->apiClass(classId);
    // Slot 0 holds the class object itself and the arguments start at slot 1, while argc counts
    // the arguments alone. Nine slots therefore take at most eight values, which newColorTransform
    // fills exactly.
    razuvez::Atom argv[9] = {classObject->toAtom()};
    int32_t argc = 0;
    for (double value : values)
        argv[++argc] = toplevel->core()->atomFromDouble(value);
    return classObject->construct(argc, argv);
}

} // namespace

razuvez::Atom PlayerToplevel::newRectangle(int32_t x, int32_t y, int32_t width, int32_t height)
{
    return constructWithNumbers(this, pinnedApi::zephyl_geom_Rectangle, {double(x), double(y), double(width), double(height)});
}

razuvez::Atom PlayerToplevel::newRectangleFromBounds(double xmin, double ymin, double xmax, double ymax)
{
    // The constructor takes a size, not a far corner: xmin 10 and xmax 30 become x 10 and width
    // 20.
    return constructWithNumbers(this, pinnedApi::zephyl_geom_Rectangle, {xmin, ymin, xmax - xmin, ymax - ymin});
}

razuvez::Atom PlayerToplevel::newPoint(double x, double y)
{
    return constructWithNumbers(this, pinnedApi::zephyl_geom_Point, {x, y});
}

razuvez::Atom PlayerToplevel::newColorTransform(const ColorTransform& transform)
{
    // Native multipliers count in 256ths, so 128 becomes 0.5 and 256 becomes 1.0. Offsets keep
    // their scale. All four multipliers come before the four offsets.
    return constructWithNumbers(this, pinnedApi::zephyl_geom_ColorTransform,
                                {transform.red.multiplier / 256.0, transform.green.multiplier / 256.0,
                                 transform.blue.multiplier / 256.0, transform.alpha.multiplier / 256.0,
                                 double(transform.red.offset), double(transform.green.offset),
                                 double(transform.blue.offset), double(transform.alpha.offset)});
}

razuvez::Atom PlayerToplevel::newMatrix(const MATRIX& matrix)
{
    // Only the translation is stored in twips: a tx of 50 becomes 2.5 pixels.
    return constructWithNumbers(this, pinnedApi::zephyl_geom_Matrix,
                                {MATRIX::getA(matrix), MATRIX::getB(matrix), MATRIX::getC(matrix), MATRIX::getD(matrix),
                                 matrix.tx / kTwipsPerPixel, matrix.ty / kTwipsPerPixel});
}

} // namespace coreplayer
