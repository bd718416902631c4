// Gradient ramps: the byte and float ramps built from stops, and the
// player's cache of byte ramps shared between fills.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "player/render/raster/GradientRamps.h"
#include "tests/player/render/raster/GradientTestContext.h"

namespace coreplayer {
namespace {

// Ramp words carry alpha in the top byte, then red, green and blue. Both colours are fully opaque,
// so premultiplying leaves them as they are and a ramp entry can be compared with the stop colour
// itself.
constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kBlue = 0xff0000ff;

// One row checks one ramp entry in both forms. Index runs from 0 to 256, the last being the entry
// past the final ratio, which repeats the last stop's colour.
struct RampCase {
    const char* name;
    GradientStops stops;
    uint8_t mode;
    int32_t index;
    // Premultiplied, with alpha in the top byte, so its channel order differs from that of
    // floatEntry.
    uint32_t byteEntry;
    // Red, green, blue, alpha.
    float floatEntry[4];
};

// Float channels are not truncated: they sit within one level above the
// bytes.
TEST(GradientRampsTest, ByteAndFloatRampsFollowTheStops)
{
    // Entries interpolate between the two nearest stops: at 128 red has fallen to 255 - 128 = 127
    // and blue has risen to 128, hence 0xff7f0080. Two steps past the shared ratio 100, red is 2 *
    // 255 / 155 = 3.29, which the byte ramp truncates to 3 and the float ramp keeps. Half alpha
    // scales by (127 + 1) / 256, so 255 becomes 127.5, or 127 in bytes. Mode 3 has the same low
    // bit as mode 1 yet must give plain RGB, so testing that bit alone would fail the last case.
    const RampCase cases[] = {
        {"one stop, first", gradientStops({{128, 0xff102030}}), 0, 0, 0xff102030, {16, 32, 48, 255}},
        {"one stop, last", gradientStops({{128, 0xff102030}}), 0, 256, 0xff102030, {16, 32, 48, 255}},
        {"red to blue, 0", gradientStops({{0, kRed}, {255, kBlue}}), 0, 0, kRed, {255, 0, 0, 255}},
        {"red to blue, 128", gradientStops({{0, kRed}, {255, kBlue}}), 0, 128, 0xff7f0080, {127, 0, 128, 255}},
        {"red to blue, 255", gradientStops({{0, kRed}, {255, kBlue}}), 0, 255, kBlue, {0, 0, 255, 255}},
        {"red to blue, 256", gradientStops({{0, kRed}, {255, kBlue}}), 0, 256, kBlue, {0, 0, 255, 255}},
        {"shared ratio, r", gradientStops({{0, 0xff000000}, {100, kRed}, {100, kBlue}, {255, 0xffffffff}}), 0, 100,
         kRed, {255, 0, 0, 255}},
        {"shared ratio, r + 1 keeps the earlier",
         gradientStops({{0, 0xff000000}, {100, kRed}, {100, kBlue}, {255, 0xffffffff}}), 0, 101, kRed,
         {255, 0, 0, 255}},
        {"shared ratio, r + 2 leaves the later",
         gradientStops({{0, 0xff000000}, {100, kRed}, {100, kBlue}, {255, 0xffffffff}}), 0, 102, 0xff0303ff,
         {2 * 255 / 155.0f, 2 * 255 / 155.0f, 255, 255}},
        {"alpha 0 clears the colour", gradientStops({{0, 0x00ffffff}, {255, 0xffffffff}}), 0, 0, 0, {0, 0, 0, 0}},
        {"half alpha premultiplies", gradientStops({{0, 0x7fffffff}}), 0, 3, 0x7f7f7f7f, {127.5f, 127.5f, 127.5f, 127}},
        {"RGB black to white", gradientStops({{0, 0xff000000}, {255, 0xffffffff}}), 0, 128, 0xff808080,
         {128, 128, 128, 255}},
        {"linear RGB black to white", gradientStops({{0, 0xff000000}, {255, 0xffffffff}}), 1, 128, 0xffbbbbbb,
         {187.85f, 187.85f, 187.85f, 255}},
        {"interpolation 3 is RGB", gradientStops({{0, 0xff000000}, {255, 0xffffffff}}), 3, 128, 0xff808080,
         {128, 128, 128, 255}},
    };
    for (const RampCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects this word, so an entry the builder never wrote cannot pass by chance.
        std::vector<uint32_t> bytes(kGradientRampSize, 0xdeadbeef);
        buildGradientRamp(c.stops, bytes.data(), c.mode);
        EXPECT_EQ(bytes[size_t(c.index)], c.byteEntry);
        // Entry i takes four floats from i * 4 on, in the order red, green, blue, alpha. The
        // initial -1 lies outside the channel range and so exposes a float left unwritten.
        std::vector<float> floats(size_t(kGradientRampSize) * 4, -1);
        buildGradientRampFloat(c.stops, floats.data(), c.mode);
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_NEAR(floats[size_t(c.index) * 4 + size_t(k)], c.floatEntry[k], 0.01) << "channel " << k;
    }
}

// The byte conversions truncate instead of rounding, so a round trip may lose a level: 128 goes to
// 55, and 55 comes back as 127.95, kept as 127. The float form keeps the fraction, 187.85 where
// the byte form gives 187.
TEST(GradientRampsTest, LinearLightConversionsFollowTheSrgbCurve)
{
    EXPECT_EQ(srgbToLinear(0), 0);
    EXPECT_EQ(srgbToLinear(10), 0) << "the straight part: 10 / 12.92 = 0.77";
    EXPECT_EQ(srgbToLinear(128), 55);
    EXPECT_EQ(srgbToLinear(255), 255);
    EXPECT_EQ(linearToSrgb(0), 0);
    EXPECT_EQ(linearToSrgb(1), 12);
    EXPECT_EQ(linearToSrgb(55), 127);
    EXPECT_EQ(linearToSrgb(128), 187);
    EXPECT_NEAR(linearToSrgbFloat(128), 187.85f, 0.01f);
}

// Alphas are percentages: 50 gives 127.5, cut to 127, and 0.3 gives 0.765, cut to 0. The top byte
// of a script colour is dropped, so 0x12ff0000 at 100 percent becomes 0xffff0000. Stops are not
// premultiplied: the last keeps its colour at alpha 0, and only building the ramp clears it.
TEST(GradientRampsTest, StopsFromScriptValuesTruncateTheirAlpha)
{
    GradientStops stops;
    const uint8_t ratios[] = {0, 128, 255};
    const uint32_t colors[] = {0x12ff0000, 0x00ff00, 0xabcdef};
    const float alphas[] = {100, 50, 0.3f};
    buildGradientStops(stops, 3, ratios, colors, alphas);
    EXPECT_EQ(stops.count, 3);
    EXPECT_EQ(stops.ratios[1], 128);
    EXPECT_EQ(stops.colors[0], 0xffff0000u);
    EXPECT_EQ(stops.colors[1], 0x7f00ff00u) << "127.5 truncates";
    EXPECT_EQ(stops.colors[2], 0x00abcdefu);
}

// Fills share a ramp whatever their matrix, type and spread; the
// interpolation makes another ramp; the last release frees an entry.
TEST(GradientRampsTest, FillsShareCachedRampsByStopsAndInterpolation)
{
    GradientTestContext test(4);
    const GradientStops stops = gradientStops({{0, kRed}, {255, kBlue}});
    MATRIX m1, m2;
    m2.a = 0x20000;
    m2.tx = 1000;
    // Declared after the test context, so the fills are destroyed before the cache that owns the
    // ramps they point to.
    RColor linearPad, radialRepeat, focalReflect, linearRgb;
    test.setUp(linearPad, GradientFill::kLinear, 0, 0, m1, stops);
    test.setUp(radialRepeat, GradientFill::kRadial, 8, 0, m2, stops);
    test.setUp(focalReflect, GradientFill::kFocalRadial, 4, 100, m2, stops);
    // Same stops as the others but mode 1, linear RGB, which changes the entries and therefore
    // needs a ramp of its own.
    test.setUp(linearRgb, GradientFill::kLinear, 1, 0, m1, stops);
    const RampEntry* shared = linearPad.gradient()->cachedRamp;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(radialRepeat.gradient()->cachedRamp, shared);
    EXPECT_EQ(focalReflect.gradient()->cachedRamp, shared);
    EXPECT_NE(linearRgb.gradient()->cachedRamp, shared);
    EXPECT_EQ(shared->refCount, 3);
    EXPECT_EQ(shared->ramp[0], kRed);
    EXPECT_EQ(test.ramps().entryCount(), 2);

    linearPad.releasePrepared();
    radialRepeat.releasePrepared();
    // One of the three references is still held, so the shared entry must stay beside the linear
    // RGB one.
    EXPECT_EQ(test.ramps().entryCount(), 2);
    // The last reference goes here and the entry with it, so shared must not be read from this
    // point on.
    focalReflect.releasePrepared();
    EXPECT_EQ(test.ramps().entryCount(), 1);
    linearRgb.setSolid(nullptr, 0, 0, 0, 255);
    EXPECT_EQ(test.ramps().entryCount(), 0) << "a prepared fill set up anew gives its ramp back";
}

// Set up again as a gradient while prepared, a fill gives back the ramp it
// held, whether the stops change or not.
TEST(GradientRampsTest, AGradientSetUpAgainWhilePreparedGivesItsRampBack)
{
    // At factor 8 a fill holds a float ramp as well as a cached byte ramp, so both pointers can be
    // checked after the second set-up.
    GradientTestContext test(8);
    const GradientStops stops = gradientStops({{0, kRed}, {255, kBlue}});
    MATRIX identity;
    RColor kept, fill;
    test.setUp(kept, GradientFill::kLinear, 0, 0, identity, stops);
    test.setUp(fill, GradientFill::kLinear, 0, 0, identity, stops);
    // The fill named kept holds the second reference, which keeps the entry readable once the
    // other fill has let go: the count drops from 2 to 1 instead of the entry being freed.
    const RampEntry* shared = kept.gradient()->cachedRamp;
    ASSERT_EQ(shared->refCount, 2);
    fill.setGradient(nullptr, true, 0, 0, identity, stops);
    EXPECT_EQ(shared->refCount, 1);
    EXPECT_EQ(fill.gradient()->cachedRamp, nullptr);
    EXPECT_EQ(fill.gradient()->floatRamp, nullptr);
    // Different stops this time. The reference given back must be the one for the old stops, which
    // was the last, so the cache ends up empty.
    kept.setGradient(nullptr, true, 0, 0, identity, gradientStops({{0, kBlue}}));
    EXPECT_EQ(test.ramps().entryCount(), 0);
}

// Its runs leave the destination and the run buffer as they were instead of
// writing a scratch run no span filled.
TEST(GradientRampsTest, AFillSetUpAgainWhilePreparedPaintsNothing)
{
    constexpr uint32_t kBelow = 0xff102030;
    const GradientStops translucent = gradientStops({{0, 0x80ff0000}, {255, 0x800000ff}});
    MATRIX identity;
    // Factor 4 covers the byte ramp and factor 8 the float ramp.
    for (int32_t factor : {4, 8}) {
        GradientTestContext test(factor);
        test.fillPixels(kBelow);
        RColor fill;
        test.setUp(fill, GradientFill::kLinear, 0, 0, identity, translucent);
        // Drops the ramps without a new prepare, so the fill is drawn below with nothing to look
        // colours up in.
        fill.setGradient(nullptr, true, 0, 0, identity, translucent);
        test.context().row().setRow(0);
        fill.drawRun(0, GradientTestContext::kSide, 0);
        // drawRun works on the destination row and blendRun on a buffer of wide pixels, so each
        // needs its own background to compare with.
        std::vector<WidePixel> run(GradientTestContext::kSide, WidePixel::fromWord(kBelow));
        fill.blendRun(0, GradientTestContext::kSide, run.data());
        for (int32_t x = 0; x < GradientTestContext::kSide; ++x) {
            ASSERT_EQ(test.pixel(x, 0), kBelow) << "factor " << factor << " x " << x;
            const WidePixel& p = run[size_t(x)];
            // Packs the four channels back into a word, so that one comparison covers them all.
            ASSERT_EQ(uint32_t(p.alpha) << 24 | uint32_t(p.red) << 16 | uint32_t(p.green) << 8 | p.blue, kBelow)
                << "factor " << factor << " x " << x;
        }
    }
}

// Factors 4 and 8 stand on either side of the threshold; below it the pointer must stay null, as
// span code for those factors reads the byte ramp.
TEST(GradientRampsTest, AFloatRampIsMadeFromFactorEightOnly)
{
    const GradientStops stops = gradientStops({{0, kRed}, {255, kBlue}});
    MATRIX identity;
    for (int32_t factor : {1, 4, 8, 16}) {
        GradientTestContext test(factor);
        RColor fill;
        test.setUp(fill, GradientFill::kLinear, 0, 0, identity, stops);
        EXPECT_EQ(fill.gradient()->floatRamp != nullptr, factor >= 8) << "factor " << factor;
    }
}

} // namespace
} // namespace coreplayer
