// The bevel and gradient filters over a flat square: which side is lit,
// what the flat middle draws, ramps that are transparent where nothing is
// lit, and the strength saturating the effect.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/render/filters/BevelFilter.h"
#include "player/render/filters/FilterRecord.h"
#include "player/render/filters/GradientFilter.h"
#include "tests/player/render/filters/FilterJudge.h"

namespace coreplayer {
namespace bevel_test {

// Runs bevel and gradient filters from a small opaque or nearly clear square into a cleared
// surface and checks exact pixel words. Each test takes a record from bevelRecord, changes the
// fields it is about, builds a filter from it and passes that to filtered with a source from
// squareOf. The result is probed at single pixels through at, or compared or scanned whole. The
// vectors share one row-major layout of kSide by kSide words, so squareOf, at and the surfaces
// must agree on that side.
constexpr int32_t kSide = 48;
constexpr SRECT kWhole{0, kSide, 0, kSide};
constexpr uint32_t kHighlight = 0xffffffff;
constexpr uint32_t kShadow = 0xff000000;

// The square 12..36 of colour `fill` on transparency.
std::vector<uint32_t> squareOf(uint32_t fill)
{
    std::vector<uint32_t> out(size_t(kSide * kSide), 0);
    for (int32_t y = 12; y < 36; ++y)
        for (int32_t x = 12; x < 36; ++x)
            out[size_t(y * kSide + x)] = fill;
    return out;
}

FilterRecord bevelRecord(int32_t kind)
{
    FilterRecord r;
    r.kind = kind;
    r.highlightColor = kHighlight;
    r.color = kShadow;
    // Sharp: an edge pixel sees full alpha on one side and none on the other.
    r.blurX = 0.0;
    r.blurY = 0.0;
    r.angle = 0.785398163;
    r.distance = 4.0;
    r.inner = true;
    // Bevels need both a lit and a shaded side; only the gradient glow is one-sided.
    r.twoSided = kind != FilterRecord::kGradientGlow;
    return r;
}

void setStops(FilterRecord& r, std::initializer_list<std::pair<uint8_t, uint32_t>> stops)
{
    // Starting again from zero replaces stops the record already had. The count is raised only in
    // the second assignment, so a ratio and its colour land at the same index.
    r.gradientCount = 0;
    for (const auto& [ratio, colour] : stops) {
        r.gradientRatios[size_t(r.gradientCount)] = ratio;
        r.gradientColors[size_t(r.gradientCount++)] = colour;
    }
}

class BevelFilterTest : public PlayerFixture {
protected:
    // Takes the filter by its DropShadowFilter base, so bevel and gradient filters share this
    // path. The destination starts at zero, so a pixel the filter leaves alone reads as 0.
    std::vector<uint32_t> filtered(const DropShadowFilter& filter, const std::vector<uint32_t>& source)
    {
        FilterSurface from(kSide, kSide, kPlatformPremultiplied32);
        from.setWords(source);
        FilterSurface to(kSide, kSide, kPlatformPremultiplied32);
        to.setWords(std::vector<uint32_t>(source.size(), 0));
        EXPECT_TRUE(filter.apply(from.surface, kWhole, to.surface, kWhole, kWhole, 1.0, 1.0));
        return to.words();
    }
};

uint32_t at(const std::vector<uint32_t>& pixels, int32_t x, int32_t y)
{
    return pixels[size_t(y * kSide + x)];
}

TEST_F(BevelFilterTest, TheSideFacingTheLightIsLitAndTheFlatMiddleIsClear)
{
    FilterRecord r = bevelRecord(FilterRecord::kBevel);
    // Without the source, the grey fill cannot hide what the bevel itself draws, and the middle
    // can be expected to be 0.
    r.compositeSource = false;
    const std::vector<uint32_t> out = filtered(BevelFilter(r, *player), squareOf(0xff808080));
    // Light from the top left, 4 pixels along 45 degrees.
    EXPECT_EQ(at(out, 13, 13), kHighlight);
    // The offset is about 2.83 pixels on each axis. From 13 it reaches back to 10.17 and from 34
    // on to 36.83, both outside 12..36, while 24 stays inside either way.
    EXPECT_EQ(at(out, 13, 24), kHighlight);
    EXPECT_EQ(at(out, 24, 13), kHighlight);
    EXPECT_EQ(at(out, 34, 34), kShadow);
    EXPECT_EQ(at(out, 34, 24), kShadow);
    EXPECT_EQ(at(out, 24, 34), kShadow);
    EXPECT_EQ(at(out, 24, 24), 0u);
    // Inner: nothing beyond the square.
    EXPECT_EQ(at(out, 6, 6), 0u);
    EXPECT_EQ(at(out, 40, 40), 0u);
}

TEST_F(BevelFilterTest, AGradientBevelTransparentInItsMiddleLeavesFlatAreasAlone)
{
    FilterRecord r = bevelRecord(FilterRecord::kGradientBevel);
    setStops(r, {{0, 0xff000000}, {128, 0x00000000}, {255, 0xffffffff}});
    const GradientFilter filter(r, *player);
    EXPECT_EQ(filter.ramp()[128], 0u);
    EXPECT_EQ(filter.ramp()[255], 0xffffffffu);
    const std::vector<uint32_t> source = squareOf(0xff806040);
    const std::vector<uint32_t> out = filtered(filter, source);
    // The source is still composited here, so a clear ramp middle must show the fill unchanged.
    EXPECT_EQ(at(out, 24, 24), 0xff806040u);
    EXPECT_EQ(at(out, 13, 13), kHighlight);
    EXPECT_EQ(at(out, 34, 34), kShadow);
}

TEST_F(BevelFilterTest, AGradientGlowWithoutAlphasDrawsOnlyTheSource)
{
    for (bool inner : {false, true}) {
        FilterRecord r = bevelRecord(FilterRecord::kGradientGlow);
        r.inner = inner;
        r.distance = 0.0;
        // Both stops carry colour but no alpha, so red or green leaking into the result would
        // break the whole-buffer comparison.
        setStops(r, {{0, 0x00ff0000}, {255, 0x0000ff00}});
        const std::vector<uint32_t> source = squareOf(0xff4080c0);
        EXPECT_EQ(filtered(GradientFilter(r, *player), source), source) << (inner ? "inner" : "outer");
    }
}

TEST_F(BevelFilterTest, FullStrengthSaturatesTheSmallestDifference)
{
    FilterRecord r = bevelRecord(FilterRecord::kBevel);
    r.inner = false;
    r.compositeSource = false;
    r.distance = 1.0;
    r.strength = 65280;
    // Alpha 1: every lit or shaded difference is 1 in magnitude.
    const std::vector<uint32_t> out = filtered(BevelFilter(r, *player), squareOf(0x01000000));
    int32_t lit = 0;
    int32_t shaded = 0;
    for (uint32_t p : out) {
        // No partly covered colour is accepted. The assertion ends the test at the first bad pixel
        // instead of reporting up to 48 x 48 = 2304 of them.
        ASSERT_TRUE(p == 0 || p == kHighlight || p == kShadow) << std::hex << p;
        lit += p == kHighlight;
        shaded += p == kShadow;
    }
    // An entirely clear result would pass the loop above, so both colours must also occur.
    EXPECT_GT(lit, 0);
    EXPECT_GT(shaded, 0);
}

} // namespace bevel_test
} // namespace coreplayer
