// The outline hinter: thin stems snapped to a pixel row and widened by
// scale, stems of neighbouring rows pushed apart or merged, outlines
// without level or upright edges left as they are, and outlines that start
// without a move refused, which leaves the glyph blank.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "player/text/glyph/GlyphfieldContext.h"

namespace coreplayer::test {
namespace {

// A closed rectangle, clockwise with y down, from (x0, y0) to (x1, y1).
void addBar(std::vector<GlyphPoint>& points, float x0, float y0, float x1, float y1)
{
    // The start corner comes back as a fifth point to close the contour. Points 0, 1 and 4
    // therefore lie on y0 and points 0, 3 and 4 on x0, an order the tests below index by.
    const float corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (int32_t i = 0; i < 5; ++i)
        points.push_back({i == 0 ? GlyphPoint::kMove : GlyphPoint::kLine, corners[i][0], corners[i][1], 0, 0});
}

// Googletest builds a new fixture for each test, so no hinting state carries over from one test to
// the next. The fixture owns the context, and a test's own outlines go out of scope before
// TearDown destroys it.
class GlyphOutlineHinterTest : public ::testing::Test {
protected:
    void SetUp() override { context = GlyphfieldContext::create(nullptr); }
    void TearDown() override { GlyphfieldContext::destroy(context); }

    GlyphfieldContext* context = nullptr;
};

TEST_F(GlyphOutlineHinterTest, ThinStemsSnapAndWidenByScale)
{
    struct Case {
        const char* name;
        bool upright;
        float scale;
        float edge;
        float expectedEdge;
        float expectedWidth;
    };
    // The expected edge is the middle of the pixel the first edge started in, even when the stem's
    // centre lies in the next one: 3.9 gives 3.5 although the centre is 4.05. At scale 20 the
    // weight 0.375 equals (20 - 14) / (30 - 14), so the width is 0.375 + 0.3125 = 0.6875.
    const Case cases[] = {
        {"level 0.3 px at s 30 becomes 1 px", false, 30, 10.2f, 10.5f, 1.0f},
        {"level 0.3 px at s 14 becomes 0.5 px", false, 14, 10.2f, 10.5f, 0.5f},
        {"upright 0.3 px at s 30 becomes 1 px", true, 30, 6.7f, 6.5f, 1.0f},
        {"between, s 20 blends", false, 20, 3.9f, 3.5f, 0.375f * 1 + 0.625f * 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GlyphPoint> points;
        if (c.upright)
            addBar(points, c.edge, 2, c.edge + 0.3f, 22);
        else
            addBar(points, 2, c.edge, 22, c.edge + 0.3f);
        ASSERT_TRUE(context->hintOutline(points.data(), points.size(), c.scale));
        for (size_t i = 0; i < points.size(); ++i) {
            const float moved = c.upright ? points[i].x : points[i].y;
            const float kept = c.upright ? points[i].y : points[i].x;
            const bool firstEdge = c.upright ? (i == 0 || i == 3 || i == 4) : (i == 0 || i == 1 || i == 4);
            EXPECT_NEAR(moved, firstEdge ? c.expectedEdge : c.expectedEdge + c.expectedWidth, 1e-4) << "point " << i;
            EXPECT_TRUE(kept == 2 || kept == 22) << "the other axis stays";
        }
    }
}

TEST_F(GlyphOutlineHinterTest, NeighbouringRowsArePushedApartOrMerged)
{
    struct Case {
        const char* name;
        float upper;
        float lower;
        int32_t upperRow;
        int32_t lowerRow;
    };
    const Case cases[] = {
        {"the upper stem moves down to its other row", 10.2f, 11.1f, 9, 11},
        {"the lower stem joins the upper one's row", 10.7f, 11.3f, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GlyphPoint> points;
        addBar(points, 2, c.upper, 22, c.upper + 0.2f);
        addBar(points, 4, c.lower, 20, c.lower + 0.2f);
        ASSERT_TRUE(context->hintOutline(points.data(), points.size(), 30));
        // Point 5 is the first corner of the second bar, as the first bar fills points 0 to 4.
        // Unhinted, both cases start in rows 10 and 11, which touch.
        const int32_t upperRow = int32_t(std::floor(points[0].y));
        const int32_t lowerRow = int32_t(std::floor(points[5].y));
        EXPECT_EQ(upperRow, c.upperRow);
        EXPECT_EQ(lowerRow, c.lowerRow);
        // A difference of 0 is a merge and 2 or more leaves a free row between the stems.
        EXPECT_NE(std::abs(upperRow - lowerRow), 1) << "never on touching rows";
    }
}

TEST_F(GlyphOutlineHinterTest, AnOWithoutLevelEdgesStaysAsItIs)
{
    std::vector<GlyphPoint> points;
    for (const float radius : {8.0f, 5.0f}) {
        for (int32_t k = 0; k <= 16; ++k) {
            // The sign of the angle winds the inner ring against the outer one. Vertices sit every
            // 22.5 degrees from angle 0, so the edges closest to level or upright are still 11.25
            // degrees off, as from (28, 20) to about (27.39, 23.06).
            const double angle = (radius > 6 ? 1 : -1) * k * 3.14159265358979323846 / 8;
            points.push_back({k == 0 ? GlyphPoint::kMove : GlyphPoint::kLine, float(20 + radius * std::cos(angle)),
                              float(20 + radius * std::sin(angle)), 0, 0});
        }
    }
    const std::vector<GlyphPoint> before = points;
    ASSERT_TRUE(context->hintOutline(points.data(), points.size(), 30));
    for (size_t i = 0; i < points.size(); ++i) {
        // The comparison is exact: success with nothing to snap must leave the coordinates
        // untouched, without even a rounding error.
        EXPECT_EQ(points[i].x, before[i].x) << i;
        EXPECT_EQ(points[i].y, before[i].y) << i;
    }
}

TEST_F(GlyphOutlineHinterTest, AnOutlineStartingWithALineIsNotRendered)
{
    GlyphOutline source;
    addBar(source.points, 100, 100, 600, 700);
    source.xmin = source.ymin = 100;
    source.xmax = 600;
    source.ymax = 700;
    const auto good = context->normalizeOutline(&source);
    // Changed after the first outline is normalized, so the two differ in nothing but the type of
    // their first point.
    source.points[0].type = GlyphPoint::kLine;
    const auto bad = context->normalizeOutline(&source);
    ASSERT_TRUE(good && bad);
    // Hinting rewrites points in place, so it gets a copy and the outline rendered below stays as
    // normalized.
    std::vector<GlyphPoint> copy = bad->points;
    EXPECT_FALSE(context->hintOutline(copy.data(), copy.size(), 30));
    for (const int32_t gridFit : {0, 3}) {
        GlyphRenderTransform t;
        t.a = t.d = t.scale = 30;
        t.outsideCutoff = -0.56f;
        t.insideCutoff = 0.5f;
        t.gridFit = gridFit;
        for (const auto* outline : {good.get(), bad.get()}) {
            GlyphImage* image = createGlyphImage(GlyphImage::kCoverage, 31, 31, 0);
            ASSERT_TRUE(image);
            context->renderGlyph(outline, t, image);
            int64_t ink = 0;
            for (size_t i = 0; i < image->pixelBytes(); ++i)
                ink += image->pixels[i];
            // With grid fit 0 both outlines must leave ink, which shows that the bad one can be
            // drawn; with 3 its refused hinting must leave the sum at exactly 0.
            EXPECT_EQ(ink > 0, outline == good.get() || gridFit == 0) << "grid fit " << gridFit;
            releaseGlyphImage(image);
        }
    }
}

} // namespace
} // namespace coreplayer::test
