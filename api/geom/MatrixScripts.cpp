// The script half of zephyl.geom::Matrix: double arithmetic on the six
// slots in a fixed order of operations, every value read before any slot is
// written, so that a matrix may be its own argument. `invert` and
// `createGradientBox` go through the object's own `identity` and
// `createBox`, so that a subclass's override takes part. The row and column
// copies reach their vector by the names of its coordinates.

#include <cmath>
#include <utility>

#include "api/ApiIndices.h"
#include "api/geom/MatrixObject.h"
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
using Values = MatrixObject::Values;

// The side of the gradient square in pixels: 32768 twips.
constexpr double kGradientSquare = 1638.4;

// Hands the same pointer back, so a caller can test and dereference in one expression.
template <typename Object>
Object* requiredArgument(Object* object, razuvez::MethodEnv* env)
{
    if (!object)
        razuvez::aotThrowNullReference(env);
    return object;
}

// An untyped argument can be undefined as well as null, and both count as missing here. The atom
// is returned unchanged, so the test can sit inside a call's argument list.
Atom requiredVector(Atom vector, razuvez::MethodEnv* env)
{
    if (razuvez::isNullOrUndefined(vector))
        razuvez::aotThrowNullReference(env);
    return vector;
}

// The superclass constructor runs before the slots are filled, in the order script's constructors
// use.
Atom matrixInstanceInit(MatrixObject* self, double a, double b, double c, double d, double tx, double ty,
                        razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    self->set({a, b, c, d, tx, ty});
    return razuvez::undefinedAtom;
}

// The copy is made from the Matrix class itself, so cloning an instance of a subclass gives a
// plain Matrix with the same six values.
Atom matrixClone(MatrixObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return MatrixObject::construct(frame, self->values());
}

// Axis-aligned on both sides (a NaN skew is not zero), the skew terms are
// not computed; otherwise an added +0 turns a -0 skew into +0.
Values concatenated(const Values& m, const Values& n)
{
    // Skipping the skew terms also matters for infinite scales: infinity times a zero skew would
    // put NaN into b or c. A -0 skew compares equal to 0, so it takes this path and comes out as
    // +0.
    if (m.b == 0 && m.c == 0 && n.b == 0 && n.c == 0)
        return {m.a * n.a, +0.0, +0.0, m.d * n.d, m.tx * n.a + n.tx, m.ty * n.d + n.ty};
    // Points go through m first and n second, which is why m's translation is multiplied by n's
    // terms before n's own is added. The grouping of the sums is part of the result, since
    // regrouping floating-point additions can change the last bits.
    return {m.a * n.a + m.b * n.c,          (m.a * n.b + m.b * n.d) + 0.0,    (m.c * n.a + m.d * n.c) + 0.0,
            m.d * n.d + m.c * n.b,          (m.tx * n.a + n.tx) + m.ty * n.c, (m.ty * n.d + n.ty) + m.tx * n.b};
}

// The object's own transform applies before the argument's. A translation of 10 concatenated with
// a scale of 2 gives tx = 10 * 2 + 0 = 20; the other way round tx stays 10. A null argument throws
// before any slot changes.
Atom matrixConcat(MatrixObject* self, MatrixObject* m, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    self->set(concatenated(self->values(), requiredArgument(m, env)->values()));
    return razuvez::undefinedAtom;
}

// The axis-aligned path divides without a test: a zero scale inverts to an
// infinity. A singular skewed matrix becomes the object's identity.
Atom matrixInvert(MatrixObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Values m = self->values();
    if (m.b == 0 && m.c == 0) {
        const double a = 1 / m.a;
        const double d = 1 / m.d;
        // The translation is undone in the scaled space, hence the product with the new scale.
        // With a = 2, d = 4, tx = 10 and ty = 20 the result is a = 0.5, d = 0.25, tx = -5 and ty =
        // -5.
        self->set({a, 0, 0, d, -(a * m.tx), -(d * m.ty)});
        return razuvez::undefinedAtom;
    }
    const double determinant = m.a * m.d - m.b * m.c;
    // Rows that are multiples of each other end here, such as a = 1, b = 2, c = 2, d = 4, where 4
    // - 4 = 0. A NaN determinant is not equal to 0, so it goes on and spreads NaN through the
    // slots.
    if (determinant == 0) {
        frame.callProperty(frame.publicName("identity"), self->toAtom());
        return razuvez::undefinedAtom;
    }
    // The reciprocal is taken once and multiplied in. For a = 1, b = 2, c = 3, d = 4, tx = 5, ty =
    // 6 the determinant is -2 and n is -0.5, which gives a = -2, b = 1, c = 1.5, d = -0.5, tx = 1
    // and ty = -2.
    const double n = 1 / determinant;
    const double a = m.d * n;
    const double c = -(m.c * n);
    const double d = m.a * n;
    self->set({a, -(m.b * n), c, d, -(a * m.tx + c * m.ty), -(d * m.ty - (m.b * n) * m.tx)});
    return razuvez::undefinedAtom;
}

Atom matrixIdentity(MatrixObject* self, razuvez::MethodEnv*)
{
    self->set({1, 0, 0, 1, 0, 0});
    return razuvez::undefinedAtom;
}

// b takes scaleY and c scaleX, as content expects.
Atom matrixCreateBox(MatrixObject* self, double scaleX, double scaleY, double rotation, double tx, double ty,
                     razuvez::MethodEnv*)
{
    const double cs = std::cos(rotation);
    const double sn = std::sin(rotation);
    // Everything the matrix held is replaced, and the translation is stored as given, neither
    // scaled nor rotated. A quarter turn with scaleX 2 and scaleY 3 gives b = 3 and c = -2, with a
    // and d at about 0.
    self->set({cs * scaleX, sn * scaleY, -(sn * scaleX), cs * scaleY, tx, ty});
    return razuvez::undefinedAtom;
}

Atom matrixCreateGradientBox(MatrixObject* self, double width, double height, double rotation, double tx, double ty,
                             razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The box is given by its corner but the gradient square is placed by its centre, so half the
    // size is added to the translation. A width of 819.2 with tx = 10 passes a scaleX of 0.5 and a
    // tx of 419.6.
    frame.callProperty(frame.publicName("createBox"), self->toAtom(), frame.toAtom(width / kGradientSquare),
                       frame.toAtom(height / kGradientSquare), frame.toAtom(rotation), frame.toAtom(width * 0.5 + tx),
                       frame.toAtom(height * 0.5 + ty));
    return razuvez::undefinedAtom;
}

// The turn, in radians, comes after the existing transform, so the translation swings round the
// origin too: tx = 10, ty = 0 turned by a quarter becomes about (0, 10). All six values come from
// the copy m, because each new one needs a pair of old ones.
Atom matrixRotate(MatrixObject* self, double angle, razuvez::MethodEnv*)
{
    const double cs = std::cos(angle);
    const double sn = std::sin(angle);
    const Values m = self->values();
    self->set({cs * m.a - sn * m.b, sn * m.a + cs * m.b, cs * m.c - sn * m.d, sn * m.c + cs * m.d,
               cs * m.tx - sn * m.ty, sn * m.tx + cs * m.ty});
    return razuvez::undefinedAtom;
}

Atom matrixTranslate(MatrixObject* self, double dx, double dy, razuvez::MethodEnv*)
{
    const Values m = self->values();
    // The shift is added after the existing transform, so dx and dy are not multiplied by the
    // matrix's own scale.
    self->set({m.a, m.b, m.c, m.d, m.tx + dx, m.ty + dy});
    return razuvez::undefinedAtom;
}

Atom matrixScale(MatrixObject* self, double sx, double sy, razuvez::MethodEnv*)
{
    const Values m = self->values();
    // sx multiplies what feeds the x output (a, c, tx) and sy what feeds the y output (b, d, ty).
    // The translation is scaled along with the rest: tx = 10 with sx = 2 becomes 20.
    self->set({m.a * sx, m.b * sy, m.c * sx, m.d * sy, m.tx * sx, m.ty * sy});
    return razuvez::undefinedAtom;
}

// Transforms a distance rather than a position, so tx and ty take no part. With a = 2, d = 2 and
// tx = 10, the point (3, 0) gives (6, 0) here and (16, 0) from matrixTransformPoint. The argument
// is left as it was and the result is a new Point.
Atom matrixDeltaTransformPoint(MatrixObject* self, PointObject* point, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const double x = requiredArgument(point, env)->x();
    const double y = point->y();
    const Values m = self->values();
    return PointObject::construct(frame, m.a * x + m.c * y, m.b * x + m.d * y);
}

Atom matrixTransformPoint(MatrixObject* self, PointObject* point, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const double x = requiredArgument(point, env)->x();
    const double y = point->y();
    const Values m = self->values();
    // The linear part is summed before the translation is added; another grouping could round
    // differently.
    return PointObject::construct(frame, m.tx + (m.a * x + m.c * y), m.ty + (m.d * y + m.b * x));
}

razuvez::String* matrixToString(MatrixObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::VmCore* core = frame.core();
    const Values m = self->values();
    // The labels carry the opening bracket and the separators, so the loop needs no special case
    // for the first value and the closing bracket is added once at the end.
    const std::pair<const char*, double> parts[] = {{"(a=", m.a},    {", b=", m.b},   {", c=", m.c},
                                                    {", d=", m.d},   {", tx=", m.tx}, {", ty=", m.ty}};
    razuvez::String* text = core->newStringLatin1CString("");
    for (const auto& [label, value] : parts) {
        text = core->concatStrings(text, core->newStringLatin1CString(label));
        text = core->concatStrings(text, core->doubleToString(value));
    }
    return core->concatStrings(text, core->newStringLatin1CString(")"));
}

Atom matrixCopyFrom(MatrixObject* self, MatrixObject* source, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The null test comes before the write, so a missing source leaves the matrix as it was.
    self->set(requiredArgument(source, env)->values());
    return razuvez::undefinedAtom;
}

Atom matrixSetTo(MatrixObject* self, double a, double b, double c, double d, double tx, double ty,
                 razuvez::MethodEnv*)
{
    self->set({a, b, c, d, tx, ty});
    return razuvez::undefinedAtom;
}

// Stores by property name, in the order x, y, z. Such a store may run script, so callers pass
// numbers already copied out of the matrix, and a change made to the matrix meanwhile does not
// reach the later coordinates.
void storeCoordinates(razuvez::CompiledFrame& frame, Atom vector, double x, double y, double z)
{
    frame.setProperty(frame.publicName("x"), vector, frame.toAtom(x));
    frame.setProperty(frame.publicName("y"), vector, frame.toAtom(y));
    frame.setProperty(frame.publicName("z"), vector, frame.toAtom(z));
}

// The property may hold something other than a number, so what is read is converted by toNumber.
double coordinate(razuvez::CompiledFrame& frame, Atom vector, const char* name)
{
    return frame.toNumber(frame.getProperty(frame.publicName(name), vector));
}

// Rows are those of the 3 by 3 form: (a, c, tx), (b, d, ty) and the constant (0, 0, 1). A row
// above 2 does nothing, and since the vector is tested inside the branches, a null one does not
// throw then.
Atom matrixCopyRowTo(MatrixObject* self, uint32_t row, Atom vector, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Values m = self->values();
    if (row == 0)
        storeCoordinates(frame, requiredVector(vector, env), m.a, m.c, m.tx);
    else if (row == 1)
        storeCoordinates(frame, requiredVector(vector, env), m.b, m.d, m.ty);
    else if (row == 2)
        storeCoordinates(frame, requiredVector(vector, env), 0, 0, 1);
    return razuvez::undefinedAtom;
}

// Columns of the same form: (a, b, 0), (c, d, 0) and (tx, ty, 1). As with the rows, an index above
// 2 returns without looking at the vector.
Atom matrixCopyColumnTo(MatrixObject* self, uint32_t column, Atom vector, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Values m = self->values();
    if (column == 0)
        storeCoordinates(frame, requiredVector(vector, env), m.a, m.b, 0);
    else if (column == 1)
        storeCoordinates(frame, requiredVector(vector, env), m.c, m.d, 0);
    else if (column == 2)
        storeCoordinates(frame, requiredVector(vector, env), m.tx, m.ty, 1);
    return razuvez::undefinedAtom;
}

Atom matrixCopyRowFrom(MatrixObject* self, uint32_t row, Atom vector, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Row 2 is constant and has no slots, so it is ignored along with larger indices, before the
    // vector is tested for null.
    if (row > 1)
        return razuvez::undefinedAtom;
    requiredVector(vector, env);
    const double x = coordinate(frame, vector, "x");
    const double y = coordinate(frame, vector, "y");
    const double z = coordinate(frame, vector, "z");
    // Read after the coordinates, because fetching those may run script that changes this matrix;
    // the row that is kept then has its current values.
    const Values m = self->values();
    // A row is spread over every second slot: (1, 2, 3) into row 0 sets a = 1, c = 2 and tx = 3.
    if (row == 0)
        self->set({x, m.b, y, m.d, z, m.ty});
    else
        self->set({m.a, x, m.c, y, m.tx, z});
    return razuvez::undefinedAtom;
}

Atom matrixCopyColumnFrom(MatrixObject* self, uint32_t column, Atom vector, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The limit is one higher than for rows, since column 2 holds tx and ty. The vector's z is not
    // read, as the bottom row is constant.
    if (column > 2)
        return razuvez::undefinedAtom;
    requiredVector(vector, env);
    const double x = coordinate(frame, vector, "x");
    const double y = coordinate(frame, vector, "y");
    const Values m = self->values();
    if (column == 0)
        self->set({x, y, m.c, m.d, m.tx, m.ty});
    else if (column == 1)
        self->set({m.a, m.b, x, y, m.tx, m.ty});
    else
        self->set({m.a, m.b, m.c, m.d, x, y});
    return razuvez::undefinedAtom;
}

// The functions above have internal linkage, so these entries are what ties them to the script
// methods. The first list, where PerspectiveProjection puts its natives, is empty here; the second
// pairs method indices with functions, and the third gives the class its instance factory.
const ApiBindings kMatrixBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_geom_Matrix>>(methods::Matrix_as_init),
        compiled<&emptyClassInit>(methods::zephyl_geom_Matrix_cinit),
        compiled<&matrixInstanceInit>(methods::zephyl_geom_Matrix_iinit),
        compiled<&matrixClone>(methods::zephyl_geom_Matrix_clone),
        compiled<&matrixConcat>(methods::zephyl_geom_Matrix_concat),
        compiled<&matrixInvert>(methods::zephyl_geom_Matrix_invert),
        compiled<&matrixIdentity>(methods::zephyl_geom_Matrix_identity),
        compiled<&matrixCreateBox>(methods::zephyl_geom_Matrix_createBox),
        compiled<&matrixCreateGradientBox>(methods::zephyl_geom_Matrix_createGradientBox),
        compiled<&matrixRotate>(methods::zephyl_geom_Matrix_rotate),
        compiled<&matrixTranslate>(methods::zephyl_geom_Matrix_translate),
        compiled<&matrixScale>(methods::zephyl_geom_Matrix_scale),
        compiled<&matrixDeltaTransformPoint>(methods::zephyl_geom_Matrix_deltaTransformPoint),
        compiled<&matrixTransformPoint>(methods::zephyl_geom_Matrix_transformPoint),
        compiled<&matrixToString>(methods::zephyl_geom_Matrix_toString),
        compiled<&matrixCopyFrom>(methods::zephyl_geom_Matrix_copyFrom),
        compiled<&matrixSetTo>(methods::zephyl_geom_Matrix_setTo),
        compiled<&matrixCopyRowTo>(methods::zephyl_geom_Matrix_copyRowTo),
        compiled<&matrixCopyColumnTo>(methods::zephyl_geom_Matrix_copyColumnTo),
        compiled<&matrixCopyRowFrom>(methods::zephyl_geom_Matrix_copyRowFrom),
        compiled<&matrixCopyColumnFrom>(methods::zephyl_geom_Matrix_copyColumnFrom),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&MatrixObject::createInstance>, razuvez::ClassClosure,
                                       MatrixObject>(classes::zephyl_geom_Matrix),
    }};

} // namespace

} // namespace coreplayer::api
