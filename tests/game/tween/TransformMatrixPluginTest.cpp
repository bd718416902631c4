// The transform-matrix plug-in on a plain object whose transform holds a
// Matrix, as a display object's does.

#include <cmath>
#include <functional>
#include <numbers>

#include "player/core/vm/CodeContextScope.h"
#include "tests/game/tween/PluginTestSupport.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// Tweens the entries of a matrix through the transformMatrix key and compares them with values
// worked out by hand. The target is a plain object nested as transform.matrix, or a Shape in the
// last test. A test starts a linear one-second tween, moves the clock with frame and reads the
// matrix through the target again, so a replaced matrix is seen too. SetUp activates the plug-in
// before any tween is made.
struct Entries {
    double a, b, c, d, tx, ty;
};

class TransformMatrixPluginTest : public PluginFixture {
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        activate({plugin("TransformMatrixPlugin")});
    }

    Atom matrix(const Entries& m)
    {
        const Atom matrixClass = definition("zephyl.geom::Matrix");
        // The class fills slot 0 and is not counted, hence seven slots but an argument count of 6.
        razuvez::Atom argv[7] = {matrixClass, number(m.a), number(m.b), number(m.c), number(m.d), number(m.tx), number(m.ty)};
        return razuvez::atomObject(matrixClass)->construct(6, argv);
    }
    Atom target(const Entries& m) { return plain({{"transform", plain({{"matrix", matrix(m)}})}}); }
    Atom matrixOf(Atom target) { return get(get(target, "transform"), "matrix"); }
    Entries entriesOf(Atom target)
    {
        const Atom m = matrixOf(target);
        return {numberOf(m, "a"), numberOf(m, "b"), numberOf(m, "c"), numberOf(m, "d"), numberOf(m, "tx"), numberOf(m, "ty")};
    }
    void tween(Atom target, Atom value)
    {
        to(target, 1, plain({{"transformMatrix", value}, {"ease", linear()}}));
    }
};

// The offsets are not zero, so a case that leaves them alone shows 5 and 7, and a relative x of
// +50 shows 55 rather than 50.
constexpr Entries kIdentity{1, 0, 0, 1, 5, 7};
const double kCos30 = std::cos(std::numbers::pi / 6);

void expectEntries(const Entries& actual, const Entries& expected)
{
    // The ends pass through sines and cosines: the cosine of 90 degrees comes out near 6e-17, not
    // 0, so exact equality would fail.
    EXPECT_NEAR(actual.a, expected.a, 1e-9);
    EXPECT_NEAR(actual.b, expected.b, 1e-9);
    EXPECT_NEAR(actual.c, expected.c, 1e-9);
    EXPECT_NEAR(actual.d, expected.d, 1e-9);
    EXPECT_NEAR(actual.tx, expected.tx, 1e-9);
    EXPECT_NEAR(actual.ty, expected.ty, 1e-9);
}

TEST_F(TransformMatrixPluginTest, TheKeysEndOnTheMatrixTheyName)
{
    const double s30 = 0.5;
    // From here a shortRotation of 350 ends at -10 degrees, which keeps a and d and flips the
    // signs of b and c.
    const Entries rotated10{std::cos(std::numbers::pi / 18), std::sin(std::numbers::pi / 18),
                            -std::sin(std::numbers::pi / 18), std::cos(std::numbers::pi / 18), 0, 0};
    // A further 90 degrees makes 120: a = -0.5, b = 0.866, c = -0.866, d = -0.5.
    const Entries rotated30{kCos30, s30, -s30, kCos30, 0, 0};
    // For x, rotation and scaleX a number is an end and a string is a change, but for tx a string
    // is an end too. A lone scaleX still rebuilds the matrix from its parts: c = 0.5 and d = 1
    // give a vertical scale of sqrt(0.25 + 1), which ends up in d, while the skew falls away.
    const struct {
        const char* name;
        Entries start;
        std::function<Atom()> value;
        Entries end;
    } cases[] = {
        {"x alone moves tx only", kIdentity, [&] { return plain({{"x", number(100)}}); }, {1, 0, 0, 1, 100, 7}},
        {"x as a string is a change", kIdentity, [&] { return plain({{"x", string("+50")}}); }, {1, 0, 0, 1, 55, 7}},
        {"tx as a string is an end", kIdentity, [&] { return plain({{"tx", string("30")}}); }, {1, 0, 0, 1, 30, 7}},
        {"a beside a decomposed key is ignored", kIdentity, [&] { return plain({{"a", number(3)}, {"scaleX", number(2)}}); },
         {2, 0, 0, 1, 5, 7}},
        {"rotation 90", kIdentity, [&] { return plain({{"rotation", number(90)}}); }, {0, 1, -1, 0, 5, 7}},
        {"rotation +90 from 30", rotated30, [&] { return plain({{"rotation", string("90")}}); },
         {-s30, kCos30, -kCos30, -s30, 0, 0}},
        {"shortRotation 350 from 10", rotated10, [&] { return plain({{"shortRotation", number(350)}}); },
         {rotated10.a, -rotated10.b, rotated10.b, rotated10.d, 0, 0}},
        {"scaleX 2", kIdentity, [&] { return plain({{"scaleX", number(2)}}); }, {2, 0, 0, 1, 5, 7}},
        {"scaleX +1", kIdentity, [&] { return plain({{"scaleX", string("1")}}); }, {2, 0, 0, 1, 5, 7}},
        {"scale 2", kIdentity, [&] { return plain({{"scale", number(2)}}); }, {2, 0, 0, 2, 5, 7}},
        {"skew lost without skewX", {1, 0, 0.5, 1, 0, 0}, [&] { return plain({{"scaleX", number(1)}}); },
         {1, 0, 0, std::sqrt(1.25), 0, 0}},
        {"a Matrix", kIdentity, [&] { return matrix({2, 0, 0, 3, 10, 20}); }, {2, 0, 0, 3, 10, 20}},
        {"skewY 30 turns in place", kIdentity, [&] { return plain({{"skewY", number(30)}}); }, {kCos30, s30, 0, 1, 5, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Atom object = target(c.start);
        tween(object, c.value());
        frame(1000);
        expectEntries(entriesOf(object), c.end);
    }
}

// The coefficients stay put and each render turns them: the scale holds
// at every progress.
TEST_F(TransformMatrixPluginTest, ARotationKeepsTheScaleAtEveryRender)
{
    const Atom object = target({2, 0, 0, 2, 0, 0});
    tween(object, plain({{"rotation", number(90)}}));
    for (int quarter = 1; quarter <= 4; ++quarter) {
        SCOPED_TRACE(quarter);
        frame(250);
        const Entries m = entriesOf(object);
        // Interpolating the entries would pass (1, 1) at half way, a length of 1.41; turning keeps
        // it at 2. The angle grows by 22.5 degrees a quarter, so it is 45 at the second.
        EXPECT_NEAR(std::hypot(m.a, m.b), 2, 1e-9);
        EXPECT_NEAR(std::atan2(m.b, m.a), quarter * std::numbers::pi / 8, 1e-9);
    }
}

// Without a rotation key the turn is in the end matrix, reached linearly.
TEST_F(TransformMatrixPluginTest, ASkewYWithoutRotationIsInterpolatedNotTurned)
{
    const Atom object = target(kIdentity);
    tween(object, plain({{"skewY", number(30)}}));
    frame(500);
    const Entries m = entriesOf(object);
    // Half way from 1 to 0.866 is 0.933. A turn of 15 degrees would give 0.966 here, and 0.259
    // instead of 0.25 below.
    EXPECT_NEAR(m.a, 1 + (kCos30 - 1) / 2, 1e-9);
    EXPECT_NEAR(m.b, 0.25, 1e-9);
}

TEST_F(TransformMatrixPluginTest, ADisplayObjectMovesThroughItsTransform)
{
    // Display objects belong to the movie's code.
    coreplayer::CodeContextScope movieCode(core, core->movieScriptEnv(&movie->scriptSide())->codeContext());
    const Atom shapeClass = definition("zephyl.display::Shape");
    razuvez::Atom argv[1] = {shapeClass};
    const Atom shape = razuvez::atomObject(shapeClass)->construct(0, argv);
    tween(shape, plain({{"x", number(100)}}));
    frame(1000);
    // Read from the shape itself, so the new matrix must have reached the display object and not
    // just some Matrix instance.
    EXPECT_DOUBLE_EQ(numberOf(shape, "x"), 100);
}

} // namespace
} // namespace vyr::game::test
