// Placement of a normalised outline: the translation at angle 0 for older and
// newer content, rotated images sized by the rotated unit square, third-pixel
// widths, the pen fraction removed for hinted glyphs, and cached images
// placed again at another pen.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <tuple>

#include "player/text/glyph/GlyphfieldContext.h"

namespace coreplayer::test {
namespace {

// An outline header as normalisation leaves a 700-unit-square glyph at the
// em's origin: scale 1/980, em 1024/980 normalised units.
GlyphfieldOutline header()
{
    // Placement is tested from the outline's header alone, so no points are added. The longest
    // side of 700 is widened by 1.4 to 980, and half the difference, 140, is the margin. Source
    // point 0,0 therefore sits at 140/980 = 1/7 of the unit square on both axes.
    GlyphfieldOutline outline;
    outline.scale = 1.0f / 980;
    outline.emSize = 1024.0f / 980;
    outline.xOffset = 140.0f / 980;
    outline.yOffset = 140.0f / 980;
    return outline;
}

GlyphRenderRequest request(float penX, float penY, float size, float angle = 0, int32_t gridFit = 0)
{
    GlyphRenderRequest r;
    r.penX = r.centreX = penX;
    r.penY = r.centreY = penY;
    r.fontSize = size;
    r.angle = angle;
    r.gridFit = gridFit;
    r.outsideCutoff = -0.56f;
    r.insideCutoff = 0.5f;
    return r;
}

class GlyphPlacementTest : public ::testing::Test {
protected:
    void SetUp() override { context = GlyphfieldContext::create(nullptr); }
    void TearDown() override { GlyphfieldContext::destroy(context); }

    // Overwrites transform, placement, advance and snap together, so expectations read the latest
    // call. A value needed from an earlier call has to be copied first, as plainWidth and first
    // are below.
    void place(const GlyphRenderRequest& r, bool newer = false)
    {
        context->placeOutline(outline, r, transform, placement, advance, snap, newer);
    }

    // Where the outline's own origin lands on the target.
    std::pair<float, float> originOnTarget() const
    {
        // The offsets are the place of source point 0,0 in the unit square. The transform carries
        // them to a position inside the image and the integer origin moves that onto the target,
        // so both parts must agree for the sum to meet the pen.
        const float u = outline.xOffset;
        const float v = outline.yOffset;
        return {float(placement.x) + transform.a * u + transform.b * v + transform.tx,
                float(placement.y) + transform.c * u + transform.d * v + transform.ty};
    }

    GlyphfieldContext* context = nullptr;
    GlyphfieldOutline outline = header();
    GlyphRenderTransform transform;
    GlyphPlacement placement;
    float advance[4];
    GlyphSnapRecord snap;
};

TEST_F(GlyphPlacementTest, AngleZeroForOlderAndNewerContent)
{
    place(request(10.25f, 20.75f, 24));
    // Pixels per unit square: 24 * 980 / 1024 = 22.96875, which gives an image of floor(23.96875)
    // = 23 pixels each way.
    const float s = 24 / outline.emSize;
    EXPECT_FLOAT_EQ(transform.a, s);
    EXPECT_FLOAT_EQ(transform.d, s);
    EXPECT_EQ(transform.b, 0);
    EXPECT_FLOAT_EQ(transform.scale, s);
    EXPECT_EQ(placement.width, uint16_t(std::floor(s + 1)));
    EXPECT_EQ(placement.height, placement.width);
    // The translation holds only what the integer origin does not.
    EXPECT_GE(transform.tx, -0.5f);
    // In x the square starts at 10.25 - 22.96875 / 7 = 6.96875, so the origin is 7 and tx is
    // -0.03125. In y it starts at 17.46875, so the origin is 17 and ty is 0.46875.
    EXPECT_LT(transform.tx, 0.5f);
    auto [x, y] = originOnTarget();
    EXPECT_NEAR(x, 10.25f, 1e-4);
    EXPECT_NEAR(y, 20.75f, 1e-4);
    // One source unit in pixels: 22.96875 / 980 is the same as 24 / 1024.
    EXPECT_FLOAT_EQ(advance[0], s / 980);
    EXPECT_FLOAT_EQ(snap.advanceFactors[3], s / 980);
    EXPECT_EQ(snap.flags, 0u);

    place(request(10.25f, 20.75f, 24), true);
    std::tie(x, y) = originOnTarget();
    // Newer content lands half a pixel less on both axes: 10.25 becomes 9.75 and 20.75 becomes
    // 20.25.
    EXPECT_NEAR(x, 9.75f, 1e-4);
    EXPECT_NEAR(y, 20.25f, 1e-4);
}

TEST_F(GlyphPlacementTest, RotatedImagesFollowTheRotatedSquare)
{
    const float half = float(std::numbers::pi / 2);
    for (const float angle : {half, 3 * half, 0.5f}) {
        SCOPED_TRACE(angle);
        GlyphRenderRequest r = request(30.4f, 40.6f, 12, angle, 1);
        r.xScale = 2;
        r.yScale = 1;
        place(r);
        // The unequal scales give the two axes different lengths, 45.9375 and 22.96875, so a
        // mix-up of x and y terms shows in the results.
        const float m = 12 / outline.emSize * 2;
        const float o = 12 / outline.emSize;
        EXPECT_NEAR(transform.a, m * std::cos(angle), 1e-4);
        EXPECT_NEAR(transform.b, -o * std::sin(angle), 1e-4);
        EXPECT_NEAR(transform.c, m * std::sin(angle), 1e-4);
        // The box around a turned rectangle sums the absolute projections of its two sides. At a
        // quarter turn the sides change places: 23 pixels wide and 46 high.
        const float width = std::fabs(m * std::cos(angle)) + std::fabs(o * std::sin(angle));
        const float height = std::fabs(m * std::sin(angle)) + std::fabs(o * std::cos(angle));
        EXPECT_EQ(placement.width, uint16_t(std::floor(width + 1)));
        EXPECT_EQ(placement.height, uint16_t(std::floor(height + 1)));
        EXPECT_EQ(transform.gridFit, 0) << "no grid fit when rotated";
        const auto [x, y] = originOnTarget();
        EXPECT_NEAR(x, 30.4f, 1e-3);
        EXPECT_NEAR(y, 40.6f, 1e-3);
    }
}

TEST_F(GlyphPlacementTest, ThirdPixelsAndHintedPens)
{
    place(request(10.25f, 20.75f, 24));
    const uint16_t plainWidth = placement.width;
    const float extent = 24 / outline.emSize;
    // Subpixel grid fit in grey: widths with 1.6666666, origins with 1/6.
    place(request(10.25f, 20.75f, 24, 0, 2));
    // 22.96875 + 1.6666666 gives 24 pixels, one more than the plain 23. The height gets no such
    // allowance and stays at 23.
    EXPECT_EQ(placement.width, uint16_t(std::floor(extent + 1.6666666f)));
    EXPECT_GE(placement.width, plainWidth);
    // 1/6 is half of a third of a pixel, so the remainder left to the translation runs from -1/6
    // up to 5/6 instead of -1/2 to 1/2.
    EXPECT_EQ(placement.x, int32_t(std::floor(10.25f - extent * outline.xOffset + 1.0f / 6)));
    EXPECT_EQ(placement.height, plainWidth);
    EXPECT_EQ(snap.flags, GlyphSnapRecord::kGridFitted | GlyphSnapRecord::kThirdPixelX | GlyphSnapRecord::kSubpixelGrid);

    // Hinted glyphs: the pen's fraction goes, the outline's origin lands on
    // the nearest whole pixel.
    place(request(10.3f, 20.7f, 24, 0, 3));
    const auto [x, y] = originOnTarget();
    EXPECT_NEAR(x, 10.0f, 1e-4);
    EXPECT_NEAR(y, 21.0f, 1e-4);
    EXPECT_EQ(transform.gridFit, 3);
}

TEST_F(GlyphPlacementTest, CachedImagesMoveOnlyTheirOrigin)
{
    for (const bool newer : {false, true}) {
        place(request(10.25f, 20.75f, 24), newer);
        const GlyphPlacement first = placement;
        const float tx = transform.tx;
        const float ty = transform.ty;
        GlyphPlacement again;
        // Arbitrary marks: a cached image already has its size, and the checks below require that
        // placing it again leaves both values alone.
        again.width = 3;
        again.height = 4;
        float offsets[2];
        context->placeCachedImage(request(113.25f, -4.25f, 24), snap, again, offsets, newer);
        // The new pen differs from the first by whole pixels, 113.25 - 10.25 = 103 and -4.25 -
        // 20.75 = -25. The fraction is thus unchanged, and the offsets must come out as the first
        // tx and ty.
        EXPECT_EQ(again.x, first.x + 103);
        EXPECT_EQ(again.y, first.y - 25);
        EXPECT_EQ(again.width, 3);
        EXPECT_EQ(again.height, 4);
        EXPECT_NEAR(offsets[0], tx, 1e-4);
        EXPECT_NEAR(offsets[1], ty, 1e-4);
    }
}

TEST_F(GlyphPlacementTest, WildRequestsSaturate)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Nothing is asserted on the results: the calls only have to return. Pen, size and angle take
    // the value one at a time, so that one wild field cannot hide how another is handled.
    for (const float value : {nan, 1e30f, -1e30f, std::numeric_limits<float>::infinity()}) {
        place(request(value, value, 24));
        place(request(10, 10, value));
        place(request(10, 10, 24, value));
        GlyphPlacement again;
        float offsets[2];
        context->placeCachedImage(request(value, value, 24), snap, again, offsets, true);
    }
}

} // namespace
} // namespace coreplayer::test
