// The Bezier path plug-ins on plain objects, the colour-matrix operations,
// and the filter plug-ins, which run once the filter classes are there.

#include <cmath>
#include <optional>

#include "player/core/vm/CodeContextScope.h"
#include "tests/game/tween/TweenLibraryFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// Runs tweens with a linear ease, so that the value at a seek can be worked out by hand. The path
// tests use plain objects and seek to fixed positions, except one that runs on frames because two
// tweens must overlap in time. The matrix tests call the colour-matrix class directly on arrays of
// twenty numbers and compare rows. The filter tests reuse these helpers inside the movie's code
// context and read their results back from the object's filter list.
constexpr const char* kColorMatrix = "com.glidekit.plugins::ColorMatrixFilterPlugin";
// The three weights add up to 1, so a matrix row made of them leaves a grey of equal channels at
// its own value.
constexpr double kLumR = 0.212671;
constexpr double kLumG = 0.71516;
constexpr double kLumB = 0.072169;

class PathAndFilterPluginsTest : public TweenLibraryFixture {
protected:
    // The ease is written into the caller's vars object, so that object is changed. With it, the
    // share of the duration that has passed is also the tween's progress.
    Atom linearTween(Atom target, Atom vars, double duration = 1)
    {
        set(vars, "ease", linear());
        return fullTween(target, duration, vars);
    }
    Atom point(double x, double y) { return plain({{"x", number(x)}, {"y", number(y)}}); }
    // The test i % 6 == 0 picks the indices 0, 6, 12 and 18, the diagonal of four rows of five,
    // and leaves the fifth column, which holds the offsets, at 0.
    Atom identity()
    {
        const Atom m = array({});
        for (uint32_t i = 0; i < 20; ++i)
            call(m, "push", {number(i % 6 == 0 ? 1 : 0)});
        return m;
    }
    Atom matrix(const char* operation, std::initializer_list<Atom> arguments)
    {
        return tweenCall(kColorMatrix, operation, arguments);
    }
    // The elements of a row of a colour matrix.
    std::vector<double> row(Atom m, uint32_t index)
    {
        std::vector<double> values;
        for (uint32_t i = 0; i < 5; ++i)
            values.push_back(core->convertToNumber(razuvez::atomObject(m)->getByIndex(5 * index + i)));
        return values;
    }
    // The expected list must hold five values, since the loop indexes it without a check. The
    // tolerance absorbs rounding in the matrix arithmetic.
    void expectRow(Atom m, uint32_t index, std::vector<double> expected)
    {
        const std::vector<double> actual = row(m, index);
        for (uint32_t i = 0; i < 5; ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-6) << "row " << index << " column " << i;
    }
    void expectIdentity(Atom m)
    {
        for (uint32_t r = 0; r < 4; ++r) {
            std::vector<double> expected(5, 0);
            expected[r] = 1;
            expectRow(m, r, expected);
        }
    }
};

TEST_F(PathAndFilterPluginsTest, ControlPointsBendThePathToTheKeysValues)
{
    const Atom target = point(0, 0);
    const Atom tween =
        linearTween(target, plain({{"bezier", array({point(100, 0)})}, {"x", number(200)}, {"y", number(200)}}));
    // With x going by 0, 100, 200 and y by 0, 0, 200, the quadratic curve gives x = 0.5 * 100 +
    // 0.25 * 200 = 100 and y = 0.25 * 200 = 50. A straight line would put y at 100.
    seek(tween, 0.5);
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 100);
    EXPECT_DOUBLE_EQ(numberOf(target, "y"), 50);
    seek(tween, 1);
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 200);
    EXPECT_DOUBLE_EQ(numberOf(target, "y"), 200);
}

TEST_F(PathAndFilterPluginsTest, APathThroughItsPointsPassesThemExactly)
{
    const Atom target = point(0, 0);
    const Atom tween =
        linearTween(target, plain({{"bezierThrough", array({point(100, 100)})}, {"x", number(200)}, {"y", number(0)}}));
    // Only y tells this from a control point: a curve merely bent towards (100, 100) would have y
    // = 0.5 * 100 = 50 here, while x would be 100 either way.
    seek(tween, 0.5);
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 100);
    EXPECT_DOUBLE_EQ(numberOf(target, "y"), 100);
}

TEST_F(PathAndFilterPluginsTest, ARelativePointIsAChangeFromTheStart)
{
    const Atom target = plain({{"x", number(10)}});
    const Atom tween = linearTween(target, plain({{"bezier", array({plain({{"x", string("+50")}})})}}));
    // The string adds 50 to the start of 10, which gives an end of 60, and the middle is (10 + 60)
    // / 2 = 35.
    seek(tween, 0.5);
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 35);
    seek(tween, 1);
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 60) << "a property named only in the points ends at its last point";
}

TEST_F(PathAndFilterPluginsTest, OrientingTurnsTheTargetAlongItsPath)
{
    const struct {
        const char* name;
        Atom orientation;
        double rotation;
    } cases[] = {
        {"true", razuvez::trueAtom, 45},
        {"an entry adding 90", array({array({string("x"), string("y"), string("rotation"), number(90), number(0.01)})}),
         135},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Atom target = plain({{"x", number(0)}, {"y", number(0)}, {"rotation", number(0)}});
        // The start, the point and the end lie on one diagonal, so the direction is 45 degrees
        // along the whole path. The entry's 90 comes on top of that and makes 135.
        const Atom tween = linearTween(target, plain({{"bezier", array({point(50, 50)})},
                                                      {"x", number(100)},
                                                      {"y", number(100)},
                                                      {"orientToBezier", c.orientation}}));
        seek(tween, 0.5);
        EXPECT_NEAR(numberOf(target, "rotation"), c.rotation, 1e-9);
    }
}

TEST_F(PathAndFilterPluginsTest, ALaterTweenOfXLeavesYOnItsPath)
{
    const Atom target = point(0, 0);
    const Atom path =
        linearTween(target, plain({{"bezier", array({point(100, 0)})}, {"x", number(200)}, {"y", number(200)}}), 2);
    frame(500);
    // This tween starts at 0.5 s and lasts 1 s, so the next 1100 ms carry it past its end while
    // the path of 2 s reaches 1.6 / 2 = 0.8. There y is 0.64 * 200 = 128. Had the path kept x, x
    // would be 0.32 * 100 + 0.64 * 200 = 160.
    linearTween(target, plain({{"x", number(-100)}}));
    frame(1100);
    EXPECT_EQ(field(path, "gc"), "false");
    // The later tween has ended; y goes on along [0, 0, 200] to progress 0.8
    // and nothing moves x any more.
    EXPECT_NEAR(numberOf(target, "x"), -100, 1e-6);
    EXPECT_NEAR(numberOf(target, "y"), 128, 1e-6);
}

TEST_F(PathAndFilterPluginsTest, MatrixAdjustmentsFromTheIdentity)
{
    const Atom grey = matrix("setSaturation", {identity(), number(0)});
    for (uint32_t r = 0; r < 3; ++r)
        expectRow(grey, r, {kLumR, kLumG, kLumB, 0, 0});
    expectRow(grey, 3, {0, 0, 0, 1, 0});

    // Contrast is not among these neutral cases, because its amount 1 already has a gain of 1.01
    // in the table below.
    expectIdentity(matrix("setHue", {identity(), number(0)}));
    expectIdentity(matrix("setSaturation", {identity(), number(1)}));
    expectIdentity(matrix("setBrightness", {identity(), number(1)}));

    // Offsets are expected as whole numbers with the fraction dropped: contrast 1.5 gives 128 * (1
    // - 1.51) = -65.28, expected as -65, and brightness 1.255 gives 100 * 0.255 = 25.5, expected
    // as 25.
    const struct {
        const char* operation;
        double amount;
        double gain;
        double offset;
    } gains[] = {
        {"setContrast", 1, 1.01, -1},
        {"setContrast", 1.5, 1.51, -65},
        {"setBrightness", 1.5, 1, 50},
        {"setBrightness", 1.255, 1, 25},
    };
    for (const auto& g : gains) {
        SCOPED_TRACE(testing::Message() << g.operation << " " << g.amount);
        const Atom m = matrix(g.operation, {identity(), number(g.amount)});
        expectRow(m, 0, {g.gain, 0, 0, 0, g.offset});
        expectRow(m, 2, {0, 0, g.gain, 0, g.offset});
        expectRow(m, 3, {0, 0, 0, 1, 0});
    }

    // The weights are scaled by 256, as in 0.212671 * 256 = 54.443776, and the offset is -256 *
    // 0.5 = -128.
    const Atom threshold = matrix("setThreshold", {identity(), number(0.5)});
    for (uint32_t r = 0; r < 3; ++r)
        expectRow(threshold, r, {54.443776, 183.08096, 18.475264, 0, -128});

    // The colour has no green or blue, so those rows become zero and the red row carries the
    // luminance.
    const Atom red = matrix("colorize", {identity(), number(0xFF0000)});
    expectRow(red, 0, {kLumR, kLumG, kLumB, 0, 0});
    expectRow(red, 1, {0, 0, 0, 0, 0});
    expectRow(red, 2, {0, 0, 0, 0, 0});

    // The outer call works on the matrix that the inner one returned, so the offsets add up to 50
    // + 50 = 100.
    const Atom twice = matrix("setBrightness", {matrix("setBrightness", {identity(), number(1.5)}), number(1.5)});
    expectRow(twice, 0, {1, 0, 0, 0, 100});
}

TEST_F(PathAndFilterPluginsTest, MatrixOperationsPassOverWhatTheyCannotUse)
{
    const Atom second = identity();
    // Comparing the atoms asks for the very same array back, not for another one with equal
    // elements.
    EXPECT_EQ(matrix("applyMatrix", {razuvez::nullObjectAtom, second}), second);
    const Atom m = identity();
    EXPECT_EQ(matrix("setContrast", {m, core->atomFromDouble(std::nan(""))}), m);
}

// The filter plug-ins tween a display object's filter list.
class FilterPluginsTest : public PathAndFilterPluginsTest {
protected:
    // The base must be set up first, since the scope is built from its core and movie.
    void SetUp() override
    {
        PathAndFilterPluginsTest::SetUp();
        movieCode.emplace(core, core->movieScriptEnv(&movie->scriptSide())->codeContext());
    }
    // The scope has to end before the base is torn down. Left to the destructor, it would end only
    // after TearDown had run.
    void TearDown() override
    {
        movieCode.reset();
        PathAndFilterPluginsTest::TearDown();
    }
    Atom sprite() { return make("zephyl.display::Sprite", {}); }
    Atom filterAt(Atom object, uint32_t index) { return razuvez::atomObject(get(object, "filters"))->getByIndex(index); }
    std::optional<coreplayer::CodeContextScope> movieCode;
};

TEST_F(FilterPluginsTest, AGlowIsAddedWithItsDefaultsOrTheLastOneIsTweened)
{
    const Atom object = sprite();
    // Neither the colour nor a start value is given, so the checks below show the defaults: colour
    // 0xFFFFFF, and blurX rising from 0 to 5 halfway to 10.
    const Atom tween = linearTween(object, plain({{"glowFilter", plain({{"blurX", number(10)}, {"alpha", number(1)}})}}));
    seek(tween, 0.5);
    const Atom glow = filterAt(object, 0);
    EXPECT_EQ(field(glow, "color"), "16777215");
    EXPECT_EQ(field(glow, "blurX"), "5");
    // The filter keeps alpha as a byte: 0.5 is stored as 127.
    EXPECT_EQ(field(glow, "alpha"), "0.4980392156862745");
    // The list already holds a glow, so this tween must take that one over. A second glow would
    // make the length 2.
    const Atom again = linearTween(object, plain({{"glowFilter", plain({{"blurX", number(0)}})}}));
    seek(again, 1);
    EXPECT_EQ(numberOf(get(object, "filters"), "length"), 1);
    EXPECT_EQ(field(filterAt(object, 0), "blurX"), "0");
}

TEST_F(FilterPluginsTest, FilterColoursBlendByChannelAndFlagsChangeAtTheStart)
{
    const Atom object = sprite();
    set(object, "filters", array({make("zephyl.filters::GlowFilter", {number(0xFF0000)})}));
    const Atom tween = linearTween(
        object, plain({{"glowFilter", plain({{"color", number(0x0000FF)}, {"quality", number(3)}, {"inner", razuvez::trueAtom}})}}));
    // Red falls from 255 to 127.5 and blue rises to 127.5, both stored as 0x7F, with green staying
    // 0. Blending the colours as single numbers would give 0x7F807F, with a green that neither end
    // has.
    seek(tween, 0.5);
    EXPECT_EQ(numberOf(filterAt(object, 0), "color"), 0x7F007F);
    EXPECT_EQ(field(filterAt(object, 0), "quality"), "3");
    EXPECT_EQ(field(filterAt(object, 0), "inner"), "true");
}

TEST_F(FilterPluginsTest, ARemovedFilterLeavesAtTheEndWhereverItMoved)
{
    const Atom object = sprite();
    const Atom tween = linearTween(object, plain({{"blurFilter", plain({{"blurX", number(10)}, {"remove", razuvez::trueAtom}})}}));
    seek(tween, 0.5);
    const Atom filters = get(object, "filters");
    // The glow pushes the blur from index 0 to index 1. A removal by the remembered index would
    // take out the glow and leave the blur.
    call(filters, "unshift", {make("zephyl.filters::GlowFilter", {})});
    set(object, "filters", filters);
    seek(tween, 1);
    EXPECT_EQ(numberOf(get(object, "filters"), "length"), 1);
    EXPECT_EQ(text(filterAt(object, 0)), "[object GlowFilter]");
}

// A new filter is stored at the index, in place of the one there.
TEST_F(FilterPluginsTest, AddFilterAndIndexPutANewFilterAtTheIndex)
{
    const Atom object = sprite();
    set(object, "filters", array({make("zephyl.filters::BlurFilter", {number(4), number(4)}),
                                  make("zephyl.filters::GlowFilter", {})}));
    const Atom tween = linearTween(
        object, plain({{"blurFilter", plain({{"blurX", number(8)}, {"addFilter", razuvez::trueAtom}, {"index", number(0)}})}}));
    // The old blur had blurY 4, so the 0 expected below shows that it was replaced and not
    // tweened. The length stays 2 because nothing is inserted.
    seek(tween, 1);
    EXPECT_EQ(numberOf(get(object, "filters"), "length"), 2);
    EXPECT_EQ(field(filterAt(object, 0), "blurX"), "8");
    EXPECT_EQ(field(filterAt(object, 0), "blurY"), "0") << "the new filter starts from nothing";
    EXPECT_EQ(text(filterAt(object, 1)), "[object GlowFilter]");
}

TEST_F(FilterPluginsTest, ABevelStartsFromItsDefaults)
{
    const Atom object = sprite();
    const Atom tween = linearTween(object, plain({{"bevelFilter", plain({{"strength", number(2)}})}}));
    // Strength is the only key given and stands at 1 halfway to 2, so it starts from 0. The other
    // values checked here are defaults that the tween leaves alone.
    seek(tween, 0.5);
    const Atom bevel = filterAt(object, 0);
    // Alphas are kept as bytes: the default's 0.5 is stored as 127.
    EXPECT_EQ(field(bevel, "highlightAlpha"), "0.4980392156862745");
    EXPECT_EQ(field(bevel, "shadowAlpha"), "0.4980392156862745");
    EXPECT_EQ(field(bevel, "blurX"), "2");
    EXPECT_EQ(field(bevel, "strength"), "1");
}

TEST_F(FilterPluginsTest, AColourMatrixKeyWinsOverAdjustmentsAndRelativeStartsFromTheFilter)
{
    const Atom object = sprite();
    const Atom given = matrix("setSaturation", {identity(), number(0)});
    // Had brightness 2 been applied as well, the row would end in an offset of 100 instead of 0.
    seek(linearTween(object, plain({{"colorMatrixFilter", plain({{"matrix", given}, {"brightness", number(2)}})}})), 1);
    expectRow(get(filterAt(object, 0), "matrix"), 0, {kLumR, kLumG, kLumB, 0, 0});

    const Atom brighter = sprite();
    seek(linearTween(brighter, plain({{"colorMatrixFilter", plain({{"brightness", number(1.5)}})}})), 1);
    // The first tween left an offset of 50 in the filter, and the relative one adds its own 50 to
    // it. A start from the identity would end at 50 again.
    seek(linearTween(brighter, plain({{"colorMatrixFilter", plain({{"brightness", number(1.5)}, {"relative", razuvez::trueAtom}})}})), 1);
    expectRow(get(filterAt(brighter, 0), "matrix"), 0, {1, 0, 0, 0, 100});
}

} // namespace
} // namespace vyr::game::test
