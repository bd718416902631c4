// Matrix3D, Vector3D, PerspectiveProjection and Utils3D as script sees
// them: floats widened on reading, the argument rules and their errors,
// the decomposition styles recomposed, the rules older content keeps (the
// axis left as given, the negated determinant), and the mended corners (a
// zero axis, a NaN percent, gimbal lock).

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/geom/Matrix3DObject.h"
#include "api/geom/Vector3DObject.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "tests/api/ApiCallFixture.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/vector/DoubleVectorObject.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;
using DoubleVector = razuvez::DoubleVectorObject;

// Drives the geometry classes through calls by name, the way script reaches them, and judges the
// results in C++. The helpers turn doubles, strings and lists into atoms, build objects through
// the class constructors, and unwrap what comes back as plain doubles or as a Vector3DObject. A
// matrix test usually starts from the identity, applies calls that change the matrix in place and
// compares the sixteen numbers of rawData, so the order of the calls is part of what is tested.
// Expected errors come back as text through outcome and are matched by their number.
class Geometry3DApiTest : public ApiCallFixture {
protected:
    Atom number(double value) { return core->atomFromDouble(value); }
    Atom string(const char* value) { return core->internCString(value)->toAtom(); }

    // Slot 0 of argv holds the class object and the arguments follow from slot 1, while argc
    // counts the arguments alone. The array has six slots, so a caller may pass at most five
    // arguments.
    Atom construct(uint32_t classId, std::initializer_list<Atom> arguments = {})
    {
        razuvez::VmObject* classObject = toplevel->apiClass(classId);
        Atom argv[6] = {classObject->toAtom()};
        int32_t argc = 0;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        return classObject->construct(argc, argv);
    }
    // w is passed on even when the caller leaves it out, so the constructor's own default for w is
    // not exercised through this helper.
    Atom vec(double x, double y, double z, double w = 0)
    {
        return construct(classes::zephyl_geom_Vector3D, {number(x), number(y), number(z), number(w)});
    }
    Atom matrix(std::initializer_list<Atom> arguments = {}) { return construct(classes::zephyl_geom_Matrix3D, arguments); }
    Atom callStatic(uint32_t classId, const char* name, std::initializer_list<Atom> arguments)
    {
        return call(toplevel->apiClass(classId)->toAtom(), name, arguments);
    }

    // The element class given to newVector selects a vector of doubles, which is what the downcast
    // relies on. The vector starts empty and gets its length before the elements are written. An
    // empty list gives an empty vector, which the tests hand over as an output to be grown.
    Atom numbers(const std::vector<double>& values)
    {
        auto* numberClass =
            static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::Toplevel::kNumberClassId));
        auto* made = static_cast<DoubleVector*>(razuvez::VectorClass::of(toplevel)->newVector(numberClass, 0));
        made->setLength(uint32_t(values.size()));
        for (uint32_t i = 0; i < values.size(); ++i)
            DoubleVector::setAt(made, i, values[i]);
        return made->toAtom();
    }
    // Copies the elements out, so results can be compared as whole sequences and later writes to
    // the script vector do not show in them. The cast is unchecked: the atom must hold a vector of
    // Number.
    std::vector<double> valuesOf(Atom vector)
    {
        auto* v = static_cast<DoubleVector*>(razuvez::atomObject(vector));
        std::vector<double> values(v->getLength());
        for (uint32_t i = 0; i < values.size(); ++i)
            values[i] = DoubleVector::getAtUint(v, i);
        return values;
    }
    // Goes through the script property rather than the native accessor, so the values are the
    // stored floats widened to double. The translation sits at elements 12, 13 and 14.
    std::vector<double> raw(Atom m) { return valuesOf(get(m, "rawData")); }
    // The cast is unchecked, so the value must be a Vector3D; null or an object of another class
    // must not be passed.
    Vector3DObject* v3(Atom value) { return static_cast<Vector3DObject*>(razuvez::atomObject(value)); }
    double num(Atom value) { return core->convertToNumber(value); }

    // The body run as code of a movie of the content version.
    template <typename Body>
    void asVersion(int32_t version, Body body)
    {
        PlayerCodeContext* context = PlayerCodeContext::create(
            core->gc(), core->apiDomainEnv(), 0, PlayerCompatibilityFlags::create(core->gc(), version), nullptr);
        // The scope makes the context current until this function returns, so the body has to make
        // its calls inside it. Afterwards the fixture's own version rules again: the identity's
        // determinant reads -1 within a version 3 body and 1 right after it.
        CodeContextScope scope(core, context);
        body();
    }

    // A decomposition's three parts.
    Atom parts(Atom translation, Atom orientation, Atom scale)
    {
        auto* vectorClass = static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classes::zephyl_geom_Vector3D));
        auto* made =
            static_cast<razuvez::ObjectVectorObject*>(razuvez::VectorClass::of(toplevel)->newVector(vectorClass, 3));
        // The positions carry the meaning: recompose takes the translation from 0, the orientation
        // from 1 and the scale from 2, the same order in which decompose returns them.
        made->setAt(0, translation);
        made->setAt(1, orientation);
        made->setAt(2, scale);
        return made->toAtom();
    }

    static std::vector<double> identityData() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
};

// The length rule differs by entry point: the constructor falls back to the identity, while the
// property setter keeps what the matrix already holds.
TEST_F(Geometry3DApiTest, RawDataIsFloatsInStorageOrderAndAWrongLengthGivesTheIdentity)
{
    EXPECT_EQ(raw(matrix()), identityData());
    EXPECT_EQ(raw(matrix({numbers(std::vector<double>(15, 2))})), identityData());
    EXPECT_EQ(raw(matrix({razuvez::nullObjectAtom})), identityData());

    const Atom m = matrix();
    // 0.1 has no exact float, so storing it and widening it again gives 0.10000000149011612.
    // Expecting plain 0.1 would fail, and that is how the test proves that the numbers are kept as
    // floats.
    toplevel->setPublicProperty(m, core->internCString("rawData"), numbers(std::vector<double>(16, 0.1)));
    EXPECT_EQ(raw(m)[5], 0.10000000149011612);
    // A copy: changing it leaves the matrix.
    const Atom data = get(m, "rawData");
    DoubleVector::setAt(static_cast<DoubleVector*>(razuvez::atomObject(data)), 0, 7);
    EXPECT_EQ(raw(m)[0], 0.10000000149011612);
    // Null and a wrong length change nothing.
    toplevel->setPublicProperty(m, core->internCString("rawData"), numbers({1, 2}));
    toplevel->setPublicProperty(m, core->internCString("rawData"), razuvez::nullObjectAtom);
    EXPECT_EQ(raw(m)[15], 0.10000000149011612);
    // The plain accessor another class reads.
    EXPECT_EQ(static_cast<Matrix3DObject*>(razuvez::atomObject(m))->rawData()[3], 0.1f);
}

// Checks by worked points and by whole matrices that append and prepend put the new operation on
// the right side, and that the pivot, the axis and the projective row are treated by their own
// rules.
TEST_F(Geometry3DApiTest, RotationsTranslationsAndScalesComposeInScriptsOrder)
{
    const Atom m = matrix();
    call(m, "appendRotation", {number(90), vec(0, 0, 1)});
    // The quarter turn about z takes (1, 0, 0) to (0, 1, 0). x is compared with a tolerance
    // because the cosine of 90 degrees comes out as a tiny number rather than 0. The 9 passed as w
    // is ignored: the point counts as having w 1, and so does the result.
    Vector3DObject* turned = v3(call(m, "transformVector", {vec(1, 0, 0, 9)}));
    EXPECT_NEAR(turned->x(), 0, 1e-7);
    EXPECT_EQ(turned->y(), 1);
    EXPECT_EQ(turned->w(), 1);

    // Content of version 4 and later normalises the axis, older content not.
    const Atom longAxis = matrix();
    call(longAxis, "appendRotation", {number(90), vec(0, 0, 2)});
    EXPECT_EQ(raw(longAxis), raw(m));
    // The axis (0, 0, 2) is used at its full length here, so the matrix is no longer the plain
    // quarter turn. The matrices are built inside the body because the rule is chosen while the
    // calls run.
    asVersion(3, [&] {
        const Atom old = matrix();
        call(old, "appendRotation", {number(90), vec(0, 0, 2)});
        EXPECT_NE(raw(old), raw(m));
        EXPECT_EQ(num(get(matrix(), "determinant")), -1);
    });
    EXPECT_EQ(num(get(matrix(), "determinant")), 1);

    // Appended acts after, prepended before.
    const Atom appended = matrix();
    // (1, 1, 1) is first scaled to (2, 2, 2) and then moved to (3, 4, 5). In the opposite order it
    // would be moved to (2, 3, 4) and scaled to (4, 6, 8).
    call(appended, "appendScale", {number(2), number(2), number(2)});
    call(appended, "appendTranslation", {number(1), number(2), number(3)});
    Vector3DObject* moved = v3(call(appended, "transformVector", {vec(1, 1, 1)}));
    EXPECT_EQ(moved->x(), 3);
    EXPECT_EQ(moved->z(), 5);
    // The calls come in the reverse order of the appended ones: the scale is prepended last and so
    // acts first, which has to give the very same sixteen numbers.
    const Atom prepended = matrix();
    call(prepended, "prependTranslation", {number(1), number(2), number(3)});
    call(prepended, "prependScale", {number(2), number(2), number(2)});
    EXPECT_EQ(raw(prepended), raw(appended));

    // A pivot turns about itself.
    const Atom pivoted = matrix();
    // Seen from the pivot (1, 0, 0) the origin lies at (-1, 0, 0). Half a turn takes it to (1, 0,
    // 0), and adding the pivot back gives x = 2.
    call(pivoted, "appendRotation", {number(180), vec(0, 0, 1), vec(1, 0, 0)});
    Vector3DObject* origin = v3(call(pivoted, "transformVector", {vec(0, 0, 0)}));
    EXPECT_NEAR(origin->x(), 2, 1e-6);

    // appendTranslation adds to the translation whatever the projective row.
    const Atom projective = matrix({numbers({1, 0, 0, 0.5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})});
    call(projective, "appendTranslation", {number(1), number(2), number(3)});
    EXPECT_EQ(raw(projective), (std::vector<double>{1, 0, 0, 0.5, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));

    // deltaTransformVector drops the translation terms; w is the projective
    // sum alone.
    Vector3DObject* delta = v3(call(projective, "deltaTransformVector", {vec(2, 0, 0)}));
    EXPECT_EQ(delta->x(), 2);
    EXPECT_EQ(delta->w(), 1);
}

// The cases share one matrix that starts as the identity, and the comparison after the loop covers
// them together: a call that changed the matrix before raising its error would show there, though
// not which case did it.
TEST_F(Geometry3DApiTest, ArgumentsAreCheckedBeforeAnythingChanges)
{
    const Atom m = matrix();
    const Atom sixteen = numbers(identityData());
    struct Case {
        const char* what;
        std::function<Atom()> body;
        const char* error;
    };
    // Style names are matched with their case, row and column indices end at 3, and raw data needs
    // sixteen numbers from its start index, while index 1 leaves fifteen. Null arguments give 2007
    // and unusable numbers 2004. An axis of zero length is not among the errors, since it is
    // accepted as no turn at all.
    const std::vector<Case> cases{
        {"zero scale", [&] { return call(m, "appendScale", {number(1), number(0), number(1)}); }, "Error #2183"},
        {"prepended zero scale", [&] { return call(m, "prependScale", {number(0), number(1), number(1)}); },
         "Error #2183"},
        {"style in capitals", [&] { return call(m, "decompose", {string("EULERANGLES")}); }, "Error #2187"},
        {"recompose style", [&] { return call(m, "recompose", {call(m, "decompose", {}), string("x")}); },
         "Error #2187"},
        {"row 4", [&] { return call(m, "copyRowTo", {razuvez::intAtom(4), vec(0, 0, 0)}); }, "Error #2004"},
        {"column 4", [&] { return call(m, "copyColumnFrom", {razuvez::intAtom(4), vec(0, 0, 0)}); }, "Error #2004"},
        {"raw data past its end", [&] { return call(m, "copyRawDataFrom", {sixteen, razuvez::intAtom(1)}); },
         "Error #2004"},
        {"null axis", [&] { return call(m, "appendRotation", {number(1), razuvez::nullObjectAtom}); },
         "Error #2007"},
        {"null lhs", [&] { return call(m, "append", {razuvez::nullObjectAtom}); }, "Error #2007"},
        {"null vin", [&] { return call(m, "transformVectors", {razuvez::nullObjectAtom, numbers({})}); },
         "Error #2007"},
        {"null toMat", [&] { return call(m, "interpolateTo", {razuvez::nullObjectAtom, number(1)}); },
         "Error #2007"},
        // An axis without a direction would fill the matrix with NaN.
        {"NaN axis", [&] { return call(m, "appendRotation", {number(1), vec(NAN, 0, 1)}); }, "Error #2004"},
        {"infinite axis", [&] { return call(m, "prependRotation", {number(1), vec(INFINITY, 0, 0)}); },
         "Error #2004"},
        {"NaN axis-angle", [&] { return call(m, "recompose", {parts(vec(0, 0, 0), vec(0, NAN, 1, 1), vec(1, 1, 1)),
                                                               string("axisAngle")}); },
         "Error #2004"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(outcome(c.body), testing::HasSubstr(c.error)) << c.what;
    EXPECT_EQ(raw(m), identityData());
}

// The matrix is compared after a round trip instead of the parts against fixed numbers, because
// the three styles describe the same rotation with different components.
TEST_F(Geometry3DApiTest, DecompositionsInEveryStyleRecomposeTheMatrix)
{
    const Atom m = matrix();
    call(m, "appendScale", {number(2), number(2), number(2)});
    // appendRotation takes degrees while decompose answers in radians: 0.5 * 180 / pi is about
    // 28.65 degrees, and it must read back as 0.5.
    call(m, "appendRotation", {number(0.5 * 180 / M_PI), vec(0, 0, 1)});
    call(m, "appendTranslation", {number(1), number(2), number(3)});
    const std::vector<double> expected = raw(m);

    auto* parts = static_cast<razuvez::ObjectVectorObject*>(razuvez::atomObject(call(m, "decompose", {})));
    // This one is an ASSERT because the lines below index the three parts.
    ASSERT_EQ(parts->getLength(), 3u);
    EXPECT_FLOAT_EQ(v3(parts->getAt(0))->z(), 3);
    EXPECT_EQ(v3(parts->getAt(0))->w(), 0);
    EXPECT_NEAR(v3(parts->getAt(1))->x(), 0, 1e-7);
    // Called without a style, decompose gives Euler angles, so the turn about z stands in z
    // itself. As axis and angle z would be 1 with the 0.5 in w, and as a quaternion z would be the
    // sine of 0.25, about 0.247.
    EXPECT_FLOAT_EQ(v3(parts->getAt(1))->z(), 0.5f);
    EXPECT_FLOAT_EQ(v3(parts->getAt(2))->y(), 2);

    for (const char* style : {"eulerAngles", "axisAngle", "quaternion"}) {
        const Atom decomposed = call(m, "decompose", {string(style)});
        // A new matrix for each style, so a recompose that did nothing would leave the identity
        // and fail the comparison instead of passing on the result of the style before.
        const Atom rebuilt = matrix();
        EXPECT_TRUE(razuvez::atomBoolean(call(rebuilt, "recompose", {decomposed, string(style)}))) << style;
        const std::vector<double> values = raw(rebuilt);
        for (size_t i = 0; i < 16; ++i)
            EXPECT_NEAR(values[i], expected[i], 1e-5) << style << " element " << i;
    }

    // Too few components, and a quaternion not of unit length.
    const Atom untouched = matrix();
    auto* vectorClass = static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classes::zephyl_geom_Vector3D));
    // Two components are not an error: recompose answers false and leaves the matrix alone. Its
    // elements are left unset, as the length alone decides.
    auto* two = static_cast<razuvez::ObjectVectorObject*>(razuvez::VectorClass::of(toplevel)->newVector(vectorClass, 2));
    EXPECT_FALSE(razuvez::atomBoolean(call(untouched, "recompose", {two->toAtom()})));
    EXPECT_EQ(raw(untouched), identityData());
    auto* wrong = static_cast<razuvez::ObjectVectorObject*>(razuvez::VectorClass::of(toplevel)->newVector(vectorClass, 3));
    wrong->setAt(0, vec(0, 0, 0));
    // As a quaternion (0, 0, 0, 2) has length 2 instead of 1, so it raises an error where a short
    // vector merely gives false.
    wrong->setAt(1, vec(0, 0, 0, 2));
    wrong->setAt(2, vec(1, 1, 1));
    EXPECT_THAT(outcome([&] { return call(untouched, "recompose", {wrong->toAtom(), string("quaternion")}); }),
                testing::HasSubstr("Error #2004"));

    // A zero axis turns by nothing instead of dividing by its length.
    wrong->setAt(1, vec(0, 0, 0, 1));
    // The angle is 1 but the axis is (0, 0, 0). With a zero translation and unit scales the result
    // is the identity, and the call reports success.
    EXPECT_TRUE(razuvez::atomBoolean(call(untouched, "recompose", {wrong->toAtom(), string("axisAngle")})));
    EXPECT_EQ(raw(untouched), identityData());
}

// Guards the decomposition against measuring lengths in float arithmetic, where a small but valid
// scale would turn into zero.
TEST_F(Geometry3DApiTest, TinyScalesDecomposeIntoThemselves)
{
    // Their squares and the block's determinant underflow a float.
    const Atom m = matrix();
    // 1e-25 fits a normal float, but its square 1e-50 lies far below the smallest float, about
    // 1.4e-45. The value is not zero, so appendScale accepts it although it refuses 0.
    call(m, "appendScale", {number(1e-25), number(1e-25), number(1)});
    auto* parts = static_cast<razuvez::ObjectVectorObject*>(razuvez::atomObject(call(m, "decompose", {})));
    const Vector3DObject* scale = v3(parts->getAt(2));
    // The component holds the float nearest to 1e-25 widened to double, so both sides are brought
    // to float before they are compared.
    EXPECT_FLOAT_EQ(float(scale->x()), 1e-25f);
    EXPECT_FLOAT_EQ(float(scale->y()), 1e-25f);
    EXPECT_EQ(scale->z(), 1);
    const Atom rebuilt = matrix();
    EXPECT_TRUE(razuvez::atomBoolean(call(rebuilt, "recompose", {parts->toAtom()})));
    EXPECT_FLOAT_EQ(float(raw(rebuilt)[0]), 1e-25f);
}

TEST_F(Geometry3DApiTest, TinyAxesKeepTheirDirection)
{
    // Their squares underflow a float, the reciprocal of the last one's
    // length overflows it; the quarter turn about z must still take x to y.
    // A subnormal angle has too few digits to recompose a quarter turn.
    const double quarter = M_PI / 2;
    // 1e-40 is still representable, but as a subnormal float, and 1 / 1e-40 = 1e40 exceeds the
    // float maximum of about 3.4e38. Normalising such an axis by a float reciprocal would give
    // infinity.
    for (double size : {1.0, 1e-25, 1e-36, 1e-40}) {
        SCOPED_TRACE(size);
        std::vector<Atom> turns{matrix()};
        call(turns[0], "appendRotation", {number(90), vec(0, 0, size)});
        // Keeps 1e-40 out of the recompose half, where the angle itself shrinks along with the
        // axis.
        if (size > 1e-37) {
            turns.push_back(matrix());
            // The angle in w is scaled together with the axis, because recompose measures it in
            // units of the axis length: for size 1e-25, w is about 1.57e-25, and divided by 1e-25
            // it is a quarter turn again.
            EXPECT_TRUE(razuvez::atomBoolean(call(
                turns[1], "recompose",
                {parts(vec(0, 0, 0), vec(0, 0, size, quarter * size), vec(1, 1, 1)), string("axisAngle")})));
        }
        // Whichever way the matrix was built, (1, 0, 0) has to land on (0, 1, 0). A lost axis
        // would leave it at (1, 0, 0) or fill it with NaN.
        for (const Atom m : turns) {
            const Atom turned = call(m, "transformVector", {vec(1, 0, 0)});
            EXPECT_NEAR(v3(turned)->x(), 0, 1e-6);
            EXPECT_NEAR(v3(turned)->y(), 1, 1e-6);
            EXPECT_NEAR(v3(turned)->z(), 0, 1e-6);
        }
    }
}

// The turn of 90 degrees must be the middle one of x, y and z. It brings the other two onto one
// line, so endless pairs of x and z angles describe the same rotation and the original 20 and 30
// cannot be recovered.
TEST_F(Geometry3DApiTest, GimbalLockDecomposesIntoAnglesThatRebuildTheRotation)
{
    const Atom m = matrix();
    call(m, "appendRotation", {number(20), vec(1, 0, 0)});
    call(m, "appendRotation", {number(90), vec(0, 1, 0)});
    call(m, "appendRotation", {number(30), vec(0, 0, 1)});
    const Atom angles = call(m, "decompose", {});
    auto* parts = static_cast<razuvez::ObjectVectorObject*>(razuvez::atomObject(angles));
    // With that choice open, decompose puts the whole remaining turn into x and leaves z exactly
    // 0. The test therefore compares the rebuilt matrix and not the angles.
    EXPECT_EQ(v3(parts->getAt(1))->z(), 0);
    const Atom rebuilt = matrix();
    call(rebuilt, "recompose", {angles});
    const std::vector<double> expected = raw(m);
    const std::vector<double> values = raw(rebuilt);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-5) << "element " << i;
}

// Covers the calls that write into objects handed in: vectors of Number that grow to fit, and a
// Vector3D that receives one row or one column.
TEST_F(Geometry3DApiTest, RawDataCopiesGrowTheirTargetAndTriplesTransformWhole)
{
    const Atom m = matrix();
    call(m, "appendTranslation", {number(10), number(20), number(30)});
    const Atom target = numbers({});
    // Sixteen numbers written from index 4 need a length of 20. The four slots before them are
    // filled with 0, and the x translation moves from element 12 to 4 + 12 = 16.
    call(m, "copyRawDataTo", {target, razuvez::intAtom(4)});
    const std::vector<double> copied = valuesOf(target);
    ASSERT_EQ(copied.size(), 20u);
    EXPECT_EQ(copied[0], 0);
    EXPECT_EQ(copied[16], 10);
    const Atom transposed = numbers({});
    // Transposing swaps rows and columns, so the x translation goes from element 12 to element 3.
    call(m, "copyRawDataTo", {transposed, razuvez::intAtom(0), razuvez::trueAtom});
    EXPECT_EQ(valuesOf(transposed)[3], 10);

    const Atom out = numbers({});
    // Seven numbers hold two whole triples. Both are moved by (10, 20, 30), and the 7 left over is
    // dropped without an error, so the output grows to six.
    call(m, "transformVectors", {numbers({1, 2, 3, 4, 5, 6, 7}), out});
    EXPECT_EQ(valuesOf(out), (std::vector<double>{11, 22, 33, 14, 25, 36}));

    const Atom row = vec(0, 0, 0);
    // Row 0 gathers elements 0, 4, 8 and 12, which puts the x translation in w. Column 3 further
    // down is elements 12 to 15, which puts it in x and the 1 of the corner in w.
    call(m, "copyRowTo", {razuvez::intAtom(0), row});
    EXPECT_EQ(v3(row)->w(), 10);
    call(m, "copyColumnTo", {razuvez::intAtom(3), row});
    EXPECT_EQ(v3(row)->x(), 10);
    EXPECT_EQ(v3(row)->w(), 1);
}

// Both ends carry a scale, 2 and 3, so a result with 1 on the diagonal shows that neither end's
// scale survives.
TEST_F(Geometry3DApiTest, InterpolationClampsItsPercentAndDropsTheScale)
{
    const Atom from = matrix();
    call(from, "appendScale", {number(2), number(2), number(2)});
    const Atom to = matrix();
    call(to, "appendScale", {number(3), number(3), number(3)});
    call(to, "appendTranslation", {number(10), number(0), number(0)});

    // interpolateTo writes into the matrix it is called on, so each call gets a clone and the
    // starting matrix stays usable as the common origin.
    const Atom beyond = call(from, "clone", {});
    call(beyond, "interpolateTo", {to, number(2)});
    const Atom atOne = call(from, "clone", {});
    call(atOne, "interpolateTo", {to, number(1)});
    EXPECT_EQ(raw(beyond), raw(atOne));
    EXPECT_EQ(raw(atOne)[15], 1);
    // Even at percent 1 the result is not the target: the diagonal is 1 where the target has 3,
    // and only the translation of 10 matches it.
    EXPECT_EQ(raw(atOne)[0], 1);
    EXPECT_EQ(raw(atOne)[12], 10);

    // A NaN percent moves nothing, as 0 does.
    const Atom notANumber = call(from, "clone", {});
    call(notANumber, "interpolateTo", {to, number(NAN)});
    const Atom atZero = call(from, "clone", {});
    call(atZero, "interpolateTo", {to, number(0)});
    // NaN is unequal to itself, so comparing the data would already fail on a matrix filled with
    // NaN; the next check states that case by name.
    EXPECT_EQ(raw(notANumber), raw(atZero));
    EXPECT_FALSE(std::isnan(raw(notANumber)[0]));

    // The static form returns a new matrix. Its first operand still has 2 at element 0 afterwards.
    const Atom made = callStatic(classes::zephyl_geom_Matrix3D, "interpolate", {from, to, number(1)});
    EXPECT_EQ(raw(made), raw(atOne));
    EXPECT_EQ(raw(from)[0], 2);
}

TEST_F(Geometry3DApiTest, PointAtTurnsTowardsTheTargetOrLeavesTheMatrix)
{
    const Atom m = matrix();
    call(m, "appendTranslation", {number(0), number(0), number(-10)});
    // Turning has to leave the position alone, so the z translation of -10 is still there. The
    // second matrix already stands at its target, which gives no direction to turn to, and it must
    // come back as the identity.
    call(m, "pointAt", {vec(0, 0, 0)});
    EXPECT_NEAR(raw(m)[14], -10, 1e-6);
    const Atom same = matrix();
    call(same, "pointAt", {vec(0, 0, 0)});
    EXPECT_EQ(raw(same), identityData());
}

// Fixes which operations ignore w, which set it to a constant and which carry it along, together
// with the results for zero, NaN and null.
TEST_F(Geometry3DApiTest, VectorsFollowTheirWRules)
{
    EXPECT_EQ(text(vec(0, 0, 0)), "Vector3D(0, 0, 0)");
    EXPECT_EQ(text(vec(1, 2, 3, 7)), "Vector3D(1, 2, 3)");
    // Adding the fourth components would give 2 here and subtracting them 0, so the sum is the
    // case that proves the constant 0. A cross product sets w to 1, and a clone keeps it.
    EXPECT_EQ(v3(call(vec(1, 1, 1, 1), "add", {vec(1, 2, 3, 1)}))->w(), 0);
    EXPECT_EQ(v3(call(vec(1, 1, 1, 1), "subtract", {vec(1, 2, 3, 1)}))->w(), 0);
    EXPECT_EQ(v3(call(vec(1, 0, 0), "crossProduct", {vec(0, 1, 0)}))->w(), 1);
    EXPECT_EQ(v3(call(vec(1, 0, 0), "crossProduct", {vec(0, 1, 0)}))->z(), 1);
    EXPECT_EQ(v3(call(vec(1, 2, 3, 4), "clone", {}))->w(), 4);

    const Atom v = vec(3, 0, 4, 10);
    EXPECT_EQ(num(call(v, "normalize", {})), 5);
    // normalize returns the former length 5, which leaves out w, and multiplies by its reciprocal:
    // 3 * 0.2 is 0.6000000000000001 in doubles, where 3 / 5 would give 0.6. The exact comparison
    // holds the code to that order.
    EXPECT_EQ(v3(v)->x(), 0.6000000000000001);
    EXPECT_EQ(v3(v)->z(), 0.8);
    EXPECT_EQ(v3(v)->w(), 10);
    // A vector without length returns 0 and stays as it is instead of being divided by zero.
    const Atom zero = vec(0, 0, 0);
    EXPECT_EQ(num(call(zero, "normalize", {})), 0);
    EXPECT_EQ(v3(zero)->x(), 0);

    const Atom p = vec(2, 4, 6, 2);
    // Divides x, y and z by w, so z is 6 / 2 = 3, and leaves w at 2. A second call would therefore
    // divide again.
    call(p, "project", {});
    EXPECT_EQ(v3(p)->z(), 3);
    EXPECT_EQ(v3(p)->w(), 2);

    EXPECT_EQ(call(vec(1, 2, 3, 4), "equals", {vec(1, 2, 3, 5)}), razuvez::trueAtom);
    EXPECT_EQ(call(vec(1, 2, 3, 4), "equals", {vec(1, 2, 3, 5), razuvez::trueAtom}), razuvez::falseAtom);
    // w differs by 0.4, which lies within the tolerance of 0.5; in the next check it differs by
    // 0.6, which does not.
    EXPECT_EQ(call(vec(1, 2, 3, 4), "nearEquals", {vec(1.2, 2, 3, 4.4), number(0.5), razuvez::trueAtom}),
              razuvez::trueAtom);
    EXPECT_EQ(call(vec(1, 2, 3, 4), "nearEquals", {vec(1.2, 2, 3, 4.6), number(0.5), razuvez::trueAtom}),
              razuvez::falseAtom);
    // The difference must be less than the tolerance, not equal to it, so at tolerance 0 even
    // equal vectors are not near.
    EXPECT_EQ(call(vec(1, 2, 3), "nearEquals", {vec(1, 2, 3), number(0)}), razuvez::falseAtom);

    const Atom vectorClass = toplevel->apiClass(classes::zephyl_geom_Vector3D)->toAtom();
    EXPECT_EQ(num(callStatic(classes::zephyl_geom_Vector3D, "angleBetween",
                             {get(vectorClass, "X_AXIS"), get(vectorClass, "Y_AXIS")})),
              M_PI / 2);
    // A zero vector has no direction, and the angle comes out as NaN instead of raising an error.
    EXPECT_TRUE(std::isnan(num(callStatic(classes::zephyl_geom_Vector3D, "angleBetween", {vec(0, 0, 0), vec(1, 0, 0)}))));
    EXPECT_EQ(num(callStatic(classes::zephyl_geom_Vector3D, "distance", {vec(1, 2, 3), vec(1, 2, 0)})), 3);

    const Atom n = vec(0, 1, NAN);
    call(n, "negate", {});
    // Negating 0 gives -0, which compares equal to 0, so the sign bit has to be looked at
    // directly.
    EXPECT_TRUE(std::signbit(v3(n)->x()));
    EXPECT_EQ(v3(n)->y(), -1);
    EXPECT_TRUE(std::isnan(v3(n)->z()));
    EXPECT_TRUE(std::isnan(num(get(vec(NAN, 0, 0), "length"))));
    // Null raises 1009 here, the error for using a null reference, and not the 2007 that the
    // matrix methods give for a null argument.
    EXPECT_THAT(outcome([&] { return call(vec(1, 0, 0), "dotProduct", {razuvez::nullObjectAtom}); }),
                testing::HasSubstr("Error #1009"));
}

// The field of view and the focal length are two views of one value, tied through half of the 500
// pixel width: the focal length is 250 / tan(half the angle).
TEST_F(Geometry3DApiTest, AProjectionReadsInDegreesAndPixelsAndRefusesImpossibleAngles)
{
    const Atom p = construct(classes::zephyl_geom_PerspectiveProjection);
    EXPECT_NEAR(num(get(p, "fieldOfView")), 55, 1e-12);
    EXPECT_NEAR(num(get(p, "focalLength")), 250 / std::tan(27.5 * M_PI / 180), 1e-3);
    const Atom centre = get(p, "projectionCenter");
    EXPECT_EQ(num(get(centre, "x")), 250);
    EXPECT_EQ(num(get(centre, "y")), 250);

    // With 250 pixels of focal length against a half width of 250 the half angle is 45 degrees, so
    // the field of view reads 90.
    toplevel->setPublicProperty(p, core->internCString("focalLength"), number(250));
    EXPECT_NEAR(num(get(p, "fieldOfView")), 90, 1e-5);
    EXPECT_NEAR(num(get(p, "focalLength")), 250, 1e-3);

    // Both limits are excluded, and NaN is refused as well. The lambda returns undefined because
    // outcome expects a value from its body.
    for (double refused : {180.0, 0.0, -1.0, double(NAN)})
        EXPECT_THAT(outcome([&] {
                        toplevel->setPublicProperty(p, core->internCString("fieldOfView"), number(refused));
                        return razuvez::undefinedAtom;
                    }),
                    testing::HasSubstr("Error #2182"))
            << refused;
    // Just below the limit is accepted, which also shows that the refusals above did not leave the
    // projection unusable.
    toplevel->setPublicProperty(p, core->internCString("fieldOfView"), number(179.9));
    EXPECT_NEAR(num(get(p, "fieldOfView")), 179.9, 1e-9);
    EXPECT_THAT(outcome([&] {
                    toplevel->setPublicProperty(p, core->internCString("focalLength"), number(INFINITY));
                    return razuvez::undefinedAtom;
                }),
                testing::HasSubstr("Error #2186"));
    EXPECT_THAT(outcome([&] {
                    toplevel->setPublicProperty(p, core->internCString("projectionCenter"), razuvez::nullObjectAtom);
                    return razuvez::undefinedAtom;
                }),
                testing::HasSubstr("Error #2007"));

    // The matrix without the factor: the focal length in pixels on the
    // diagonal, z carried into w.
    const std::vector<double> projection = raw(call(construct(classes::zephyl_geom_PerspectiveProjection), "toMatrix3D", {}));
    EXPECT_NEAR(projection[0], 480.25, 0.01);
    EXPECT_NEAR(projection[5], 480.25, 0.01);
    EXPECT_EQ(projection[11], 1);
    EXPECT_EQ(projection[15], 0);
}

// The static helpers are checked for their results and for what they leave alone: output entries
// without a value and the matrix handed in.
TEST_F(Geometry3DApiTest, UtilitiesProjectThroughTheMatrixAndTurnTowardsATarget)
{
    Vector3DObject* projected =
        v3(callStatic(classes::zephyl_geom_Utils3D, "projectVector", {matrix(), vec(1, 2, 3, 9)}));
    EXPECT_EQ(projected->x(), 1);
    EXPECT_EQ(projected->z(), 3);
    EXPECT_EQ(projected->w(), 1);

    const Atom halving = matrix({numbers({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2})});
    const Atom projectedVertices = numbers({});
    const Atom uvts = numbers({});
    // The matrix makes w 2 for each point, so (2, 4, 6) projects to (1, 2) and (8, 10, 12) to (4,
    // 5). In uvts the third number of each triple is 1 / w = 0.5, while u and v keep the 0 they
    // were grown with.
    callStatic(classes::zephyl_geom_Utils3D, "projectVectors",
               {halving, numbers({2, 4, 6, 8, 10, 12}), projectedVertices, uvts});
    EXPECT_EQ(valuesOf(projectedVertices), (std::vector<double>{1, 2, 4, 5}));
    EXPECT_EQ(valuesOf(uvts), (std::vector<double>{0, 0, 0.5, 0, 0, 0.5}));

    const Atom shortVertices = numbers({});
    const Atom shortUvts = numbers({});
    // Unlike transformVectors, a list that is not made of whole triples is not projected at all.
    // The outputs are still sized for the two whole triples, hence four zeros and six entries.
    callStatic(classes::zephyl_geom_Utils3D, "projectVectors",
               {halving, numbers({1, 2, 3, 4, 5, 6, 7}), shortVertices, shortUvts});
    EXPECT_EQ(valuesOf(shortVertices), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(valuesOf(shortUvts).size(), 6u);

    // Towards its own translation nothing turns: a copy comes back.
    const Atom scaled = matrix();
    call(scaled, "appendScale", {number(2), number(2), number(2)});
    call(scaled, "appendTranslation", {number(5), number(0), number(0)});
    // The position equals the translation, so there is no direction to turn to. The data is the
    // same, scale included, but the atoms differ because a new matrix is returned.
    const Atom copy = callStatic(classes::zephyl_geom_Utils3D, "pointTowards", {number(1), scaled, vec(5, 0, 0)});
    EXPECT_EQ(raw(copy), raw(scaled));
    EXPECT_NE(copy, scaled);
    // At 0 it keeps the translation and the rotation, the scale dropped.
    const Atom kept = callStatic(classes::zephyl_geom_Utils3D, "pointTowards", {number(0), scaled, vec(0, 10, 0)});
    EXPECT_EQ(raw(kept)[0], 1);
    EXPECT_EQ(raw(kept)[12], 5);

    // The class has static methods alone, and constructing it raises an error.
    EXPECT_THAT(outcome([&] { return construct(classes::zephyl_geom_Utils3D); }), testing::HasSubstr("Error #2012"));
    EXPECT_THAT(outcome([&] { return callStatic(classes::zephyl_geom_Utils3D, "projectVector",
                                                {razuvez::nullObjectAtom, vec(0, 0, 0)}); }),
                testing::HasSubstr("Error #2007"));
}

} // namespace
} // namespace coreplayer::api
