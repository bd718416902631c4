// The older engine's BitmapData: construction and its refusal, the
// accessors, pixel reads and writes, premultiplied fills, status codes of
// the transfers, threshold's operation names, the clamps of noise and
// Perlin noise, comparisons, filters and a copy that overlaps itself.

#include <gtest/gtest.h>

#include <vector>

#include "OlderDisplayFixture.h"
#include "player/core/legacy/display/OlderBitmapDataNatives.h"
#include "player/core/legacy/display/OlderObjectFactories.h"
#include "player/core/legacy/filters/OlderFilterNatives.h"
#include "player/render/bitmap/BitmapDataCore.h"

namespace coreplayer {
namespace {

using Bitmaps = OlderBitmapDataNatives;

// Exercises the older BitmapData natives through their dispatcher, one call record at a time, with
// no script running. Bitmaps come from make() or bitmap(), which run the native constructor. After
// that run() and status() call accessors and methods by index, and stored() reads the raw pixel
// words behind them. Most checks compare a returned number, which may be a value, a pixel or a
// negative refusal code, so the tests choose inputs that keep those meanings apart. Tests that
// read back a rectangle or get a new bitmap first install the classes under "zephyl".
class OlderBitmapDataTest : public OlderDisplayFixture {
protected:
    // A new bitmap data object, or undefined as the constructor left it.
    ScriptAtom make(std::vector<double> values)
    {
        // The call record points into this vector, so it has to stay alive and unresized until
        // dispatch returns.
        std::vector<ScriptAtom> arguments;
        for (double value : values)
            arguments.push_back(numberAtom(value));
        ScriptObject* object = newObject();
        NativeCallInfo info = callRecord(arguments, object->toAtom(), Bitmaps::kConstruct, true);
        Bitmaps::dispatch(&info);
        // The constructor reports refusal by replacing thisValue in the record, so that field is
        // returned here. The fixture's call() hands back only the result field and would hide it.
        return keep(info.thisValue);
    }
    ScriptAtom bitmap(int32_t width, int32_t height, bool transparent = true, uint32_t fill = 0xffffffff)
    {
        // The fill travels as a positive double: the default 0xffffffff becomes 4294967295, not
        // -1.
        return make({double(width), double(height), transparent ? 1.0 : 0.0, double(fill)});
    }
    // Dereferences without a check, so use it only on an object known to carry bitmap data. The
    // compare test asserts that before calling it on a clone.
    BitmapDataCore& core(ScriptAtom object) { return *OlderObjectFactories::bitmapDataOf(object); }
    ScriptAtom run(ScriptAtom self, uint64_t method, std::vector<ScriptAtom> arguments = {})
    {
        return call(Bitmaps::dispatch, self, method, std::move(arguments));
    }
    double status(ScriptAtom self, uint64_t method, std::vector<ScriptAtom> arguments = {})
    {
        return run(self, method, std::move(arguments)).toNumber(*player);
    }
    // A plain object with four number members is enough for the natives that take a rectangle; the
    // installed Rectangle class is not needed. An object without these members is what the tests
    // pass as "no rectangle".
    ScriptAtom rect(double x, double y, double width, double height)
    {
        ScriptObject* object = newObject();
        object->setNumberVariable("x", x);
        object->setNumberVariable("y", y);
        object->setNumberVariable("width", width);
        object->setNumberVariable("height", height);
        return object->toAtom();
    }
    ScriptAtom point(double x, double y)
    {
        ScriptObject* object = newObject();
        object->setNumberVariable("x", x);
        object->setNumberVariable("y", y);
        return object->toAtom();
    }
    ScriptAtom n(double x) { return numberAtom(x); }
    // Reads the word as it lies in memory, premultiplied where the bitmap is transparent and with
    // no bounds check. The getPixel natives are the other view of the same pixel.
    uint32_t stored(ScriptAtom object, int32_t x, int32_t y) { return core(object).rowAddress(y)[x]; }
};

TEST_F(OlderBitmapDataTest, ConstructionNeedsTwoSizesThatThePlayerAllows)
{
    // One size is too few, a zero width is refused, and 100000 x 100000 would be ten thousand
    // million pixels.
    EXPECT_TRUE(make({10}).isUndefined());
    EXPECT_TRUE(make({0, 10}).isUndefined());
    EXPECT_TRUE(make({100000, 100000}).isUndefined());
    // The rectangle accessor's answer is read through the "a0", "a1", ... members that the
    // installed class records, so the geometry classes have to exist before that call.
    installGeometry();
    const ScriptAtom made = bitmap(4, 3, false);
    // Fatal on purpose, since the next line dereferences the object.
    ASSERT_NE(made.asObject(), nullptr);
    EXPECT_EQ(made.asObject()->kind(), OlderObjectFactories::kBitmapDataKind);
    EXPECT_EQ(status(made, Bitmaps::kWidth), 4);
    EXPECT_EQ(status(made, Bitmaps::kHeight), 3);
    EXPECT_EQ(arguments(run(made, Bitmaps::kRectangle)), "0 0 4 3");
    EXPECT_EQ(shown(run(made, Bitmaps::kTransparent)), "false");
    EXPECT_EQ(shown(run(bitmap(1, 1), Bitmaps::kTransparent)), "true");
    EXPECT_EQ(status(made, 101), -1) << "odd indices past 100 leave -1";
}

TEST_F(OlderBitmapDataTest, PixelsReadWithAndWithoutAlpha)
{
    const ScriptAtom white = bitmap(2, 2, false);
    // The code -1 equals opaque white read by getPixel32, because 0xFFFFFFFF as a signed integer
    // is -1 as well. The getPixel read at (1, 1) settles it: without alpha, white is 0xFFFFFF.
    EXPECT_EQ(status(white, Bitmaps::kGetPixel, {n(0)}), -1) << "fewer than two arguments";
    EXPECT_EQ(status(white, Bitmaps::kGetPixel32, {n(0), n(0)}), -1) << "opaque white as a signed integer";
    EXPECT_EQ(status(white, Bitmaps::kGetPixel, {n(1), n(1)}), 0xFFFFFF);
    // An opaque bitmap drops the given alpha 0x12 and holds 0xFF, so the pixel reads back as
    // 0xFF345678, which is -13347208 when signed.
    EXPECT_EQ(status(white, Bitmaps::kSetPixel32, {n(1), n(0), n(0x12345678)}), 0);
    EXPECT_EQ(status(white, Bitmaps::kGetPixel32, {n(1), n(0)}), double(int32_t(0xFF345678))) << "opaque";
    const ScriptAtom clear = bitmap(2, 2, true, 0);
    run(clear, Bitmaps::kSetPixel32, {n(0), n(0), n(0x80FF0000)});
    // Alpha 0x80 scales red: 255 x 128 / 255 = 128, so 0x80FF0000 is held as 0x80800000.
    EXPECT_EQ(stored(clear, 0, 0), 0x80800000u) << "stored premultiplied";
}

TEST_F(OlderBitmapDataTest, FillsPremultiplyOnlyTransparentBitmaps)
{
    const ScriptAtom clear = bitmap(3, 3, true, 0);
    EXPECT_EQ(status(clear, Bitmaps::kFillRect, {rect(0, 0, 2, 2), n(0x80FF0000)}), 0);
    EXPECT_EQ(stored(clear, 1, 1), 0x80800000u);
    // Right and bottom edges are exclusive: a 2 x 2 rectangle at the origin covers x and y 0 to 1,
    // so (2, 2) keeps the zero fill.
    EXPECT_EQ(stored(clear, 2, 2), 0u) << "outside the rectangle";
    const ScriptAtom opaque = bitmap(3, 3, false, 0xff000000);
    run(opaque, Bitmaps::kFillRect, {rect(0, 0, 3, 3), n(0x80FF0000)});
    // With no transparency the alpha is replaced by 0xFF and red stays at its full 0xFF, where the
    // transparent bitmap scaled it to 0x80.
    EXPECT_EQ(stored(opaque, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(status(opaque, Bitmaps::kFillRect, {newObject()->toAtom(), n(0)}), -1) << "no rectangle";
}

TEST_F(OlderBitmapDataTest, TransfersAnswerTheCodeOfTheirFirstBadArgument)
{
    const ScriptAtom target = bitmap(4, 4);
    const ScriptAtom source = bitmap(4, 4);
    struct Case {
        const char* what;
        std::vector<ScriptAtom> arguments;
        double expected;
    };
    // Each row spoils or omits one argument and leaves the earlier ones good, so the code returned
    // can only belong to that argument. The last row omits the point and still succeeds.
    const Case cases[] = {
        {"no source", {newObject()->toAtom(), rect(0, 0, 1, 1), point(0, 0)}, -2},
        {"no rectangle", {source, newObject()->toAtom(), point(0, 0)}, -4},
        {"no point is the origin", {source, rect(0, 0, 1, 1)}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(status(target, Bitmaps::kCopyPixels, c.arguments), c.expected) << c.what;
    // A disposed bitmap is still a bitmap object, so it earns -3 and not the -2 of an object that
    // never was one.
    const ScriptAtom gone = bitmap(2, 2);
    run(gone, Bitmaps::kDispose);
    EXPECT_EQ(status(target, Bitmaps::kCopyPixels, {gone, rect(0, 0, 1, 1), point(0, 0)}), -3);
    EXPECT_EQ(status(target, Bitmaps::kApplyFilter, {source, rect(0, 0, 2, 2), point(0, 0), newObject()->toAtom()}),
              -5);
    // The same filter call succeeds once its last argument is a real blur, which shows that -5
    // came from the plain object alone.
    ScriptObject* blur = newObject();
    call(OlderFilterNatives::dispatchBlur, blur->toAtom(), OlderFilterNatives::kConstruct, {n(2), n(2)}, true);
    EXPECT_EQ(status(target, Bitmaps::kApplyFilter, {source, rect(0, 0, 2, 2), point(0, 0), blur->toAtom()}), 0);
}

TEST_F(OlderBitmapDataTest, ACopyOntoItselfReadsThePixelsBeforeTheyAreWritten)
{
    const ScriptAtom row = bitmap(5, 1, false, 0);
    // The row becomes 1 2 3 4 5, so every pixel can be told from its neighbours after the move.
    for (int32_t x = 0; x < 5; ++x)
        run(row, Bitmaps::kSetPixel, {n(x), n(0), n(x + 1)});
    // Source pixels 0 to 3 land on 1 to 4. Copying left to right in place would read pixels
    // already overwritten and smear the first value into 1 1 1 1 1; reading first gives 1 1 2 3 4.
    EXPECT_EQ(status(row, Bitmaps::kCopyPixels, {row, rect(0, 0, 4, 1), point(1, 0)}), 0);
    std::vector<double> pixels;
    for (int32_t x = 0; x < 5; ++x)
        pixels.push_back(status(row, Bitmaps::kGetPixel, {n(x), n(0)}));
    EXPECT_EQ(pixels, (std::vector<double>{1, 1, 2, 3, 4}));
}

TEST_F(OlderBitmapDataTest, ThresholdTakesAnUnknownOperationAsLessThan)
{
    // Pixel 0 is 0xff000010 and pixel 1 is 0xff000030, one on each side of the threshold
    // 0xff000020, so the returned count and the recoloured pixel show which comparison ran.
    const ScriptAtom source = bitmap(2, 1, false, 0xff000010);
    run(source, Bitmaps::kSetPixel32, {n(1), n(0), n(0xff000030)});
    // "<>" is no name for "not equal" here: that would change both pixels and answer 2. Like
    // "nonsense" it falls back to less than, which matches pixel 0 only.
    for (const char* operation : {"<", "<>", "nonsense"}) {
        // Made anew for each operation, because a pixel turned red by the previous pass would make
        // the check below succeed by itself.
        const ScriptAtom target = bitmap(2, 1, false, 0xff000000);
        EXPECT_EQ(status(target, Bitmaps::kThreshold,
                         {source, rect(0, 0, 2, 1), point(0, 0), text(operation), n(0xff000020), n(0xffff0000)}),
                  1)
            << operation;
        EXPECT_EQ(status(target, Bitmaps::kGetPixel, {n(0), n(0)}), 0xFF0000) << operation;
    }
    // The opposite comparison matches pixel 1 instead, so a recognised name is not swallowed by
    // the fallback.
    const ScriptAtom target = bitmap(2, 1, false, 0xff000000);
    EXPECT_EQ(status(target, Bitmaps::kThreshold,
                     {source, rect(0, 0, 2, 1), point(0, 0), text(">"), n(0xff000020), n(0xffff0000)}),
              1);
    EXPECT_EQ(status(target, Bitmaps::kGetPixel, {n(1), n(0)}), 0xFF0000);
}

TEST_F(OlderBitmapDataTest, NoiseAndPerlinNoiseClampWhatTheyAreGiven)
{
    const ScriptAtom noisy = bitmap(4, 4, false, 0);
    // The low bound 300 is cut to 255 and the high bound 10 is raised to the low one. With an
    // empty range every channel is 255, whatever sequence the seed 7 gives.
    EXPECT_EQ(status(noisy, Bitmaps::kNoise, {n(7), n(300), n(10)}), 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(status(noisy, Bitmaps::kGetPixel, {n(x), n(y)}), 0xFFFFFF) << "low and high both 255";

    // Size, seed and the other settings are fixed, so two results can differ only through the
    // octave count. All 64 stored words are compared.
    const auto perlin = [&](double octaves) {
        const ScriptAtom made = bitmap(8, 8, false, 0);
        EXPECT_EQ(status(made, Bitmaps::kPerlinNoise, {n(64), n(64), n(octaves), n(3), n(0), n(1)}), 0);
        std::vector<uint32_t> words;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                words.push_back(stored(made, x, y));
        return words;
    };
    EXPECT_EQ(perlin(50), perlin(Bitmaps::kMaxOctaves));
    // Without this check the equality above would also hold if the octave argument were ignored.
    EXPECT_NE(perlin(1), perlin(Bitmaps::kMaxOctaves)) << "the octaves count";
    EXPECT_EQ(status(bitmap(2, 2), Bitmaps::kPerlinNoise, {n(4), n(4), n(1)}), -1) << "fewer than six arguments";
}

TEST_F(OlderBitmapDataTest, CompareAnswersTheSizeThatDiffersOrADifferenceBitmap)
{
    installClass("display", "BitmapData");
    const ScriptAtom first = bitmap(3, 2);
    // Width 4 against 3 answers -3 and height 5 against 2 answers -4, while equal size and pixels
    // answer 0.
    EXPECT_EQ(status(first, Bitmaps::kCompare, {bitmap(4, 2)}), -3);
    EXPECT_EQ(status(first, Bitmaps::kCompare, {bitmap(3, 5)}), -4);
    EXPECT_EQ(status(first, Bitmaps::kCompare, {bitmap(3, 2)}), 0);
    EXPECT_EQ(status(first, Bitmaps::kCompare, {newObject()->toAtom()}), -2);
    const ScriptAtom other = bitmap(3, 2);
    // One black pixel in an otherwise white bitmap is enough to turn the answer from a number into
    // a bitmap object.
    run(other, Bitmaps::kSetPixel32, {n(0), n(0), n(0xff000000)});
    const ScriptAtom difference = run(first, Bitmaps::kCompare, {other});
    // The installed class merely records its arguments, so the bitmap data found here was attached
    // by the native itself.
    EXPECT_NE(OlderObjectFactories::bitmapDataOf(difference), nullptr);

    const ScriptAtom copy = run(other, Bitmaps::kClone);
    ASSERT_NE(OlderObjectFactories::bitmapDataOf(copy), nullptr);
    // A clone needs pixels of its own; sharing the core would pass the comparison below just as
    // well.
    EXPECT_NE(&core(copy), &core(other));
    EXPECT_EQ(status(copy, Bitmaps::kCompare, {other}), 0);
}

} // namespace
} // namespace coreplayer
