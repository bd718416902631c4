// Edges built from lines and curves: ordered downwards, split where the scan
// converter needs it, kept in the 16-bit range of older movies, kept as
// drawn while a drawing is recorded, with bounds accumulated into fills;
// and a built outline painted by the scan converter against cairo.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/display/DisplayList.h"
#include "player/display/EdgeBuilder.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "tests/player/render/raster/TestEdgeLists.h"

namespace coreplayer {
namespace {

// Feeds hand-made lines and quadratic curves to EdgeBuilder and checks the REdge records it links
// onto the fixture's chain. Tests that only need edges go through build(), which sets the movie
// version, runs a builder and hands back copies; the rest drive a builder themselves and empty the
// chain with takeEdges() or freeEdges(). The chain outlives each builder and its edges point at
// fills they do not own, so it has to be emptied before those fills go out of scope. The last test
// leaves the chain in place, paints it through RasterContext and measures the coverage against
// cairo's fill of the same integer curves.
CURVE edgeLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    CURVE c;
    CURVE::setLine(c, SPOINT{x0, y0}, SPOINT{x1, y1});
    return c;
}

CURVE edgeCurve(int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t x1, int32_t y1)
{
    CURVE c;
    CURVE::set(c, SPOINT{x0, y0}, SPOINT{cx, cy}, SPOINT{x1, y1});
    return c;
}

class EdgeBuilderTest : public PlayerFixture {
protected:
    void TearDown() override
    {
        // Freeing edges takes the player, so it has to happen before the base teardown. After
        // takeEdges() the chain is already null and this does nothing more.
        EdgeBuilder::freeEdges(*player, chain);
        PlayerFixture::TearDown();
    }

    // The edges of the curves built under the version, in build order.
    std::vector<REdge> build(int32_t version, const std::vector<CURVE>& curves, DisplayList* list = nullptr)
    {
        // The version stays set on the shared movie after the call, so a test that builds without
        // this helper has to set its own.
        movie.version = version;
        EdgeBuilder builder(player, list, &chain);
        builder.fill0 = &fill;
        for (const CURVE& c : curves)
            builder.addCurve(c);
        return takeEdges();
    }

    // Walks the chain, newest edge first, and reverses the copies into build order. The copies
    // still hold their next pointers, which point at freed edges once this returns: step through
    // the vector, not along next. Emptying the chain also keeps one build's edges out of the next.
    std::vector<REdge> takeEdges()
    {
        std::vector<REdge> out;
        for (const REdge* e = chain; e; e = e->next)
            out.push_back(*e);
        std::reverse(out.begin(), out.end());
        EdgeBuilder::freeEdges(*player, chain);
        return out;
    }

    // Head of the list the builders link into through its address. It belongs to the fixture and
    // is null whenever no edges are waiting.
    REdge* chain = nullptr;
    RColor fill;
};

// Compares the geometry alone; direction, line flag and fills are left to the caller. A line also
// has a control point, the middle of its ends: from (0, 100) to (0, 0) it is (0, 50).
void expectEdge(const REdge& e, int32_t x1, int32_t y1, int32_t cx, int32_t cy, int32_t x2, int32_t y2)
{
    EXPECT_EQ(e.x1, x1);
    EXPECT_EQ(e.y1, y1);
    EXPECT_EQ(e.cx, cx);
    EXPECT_EQ(e.cy, cy);
    EXPECT_EQ(e.x2, x2);
    EXPECT_EQ(e.y2, y2);
}

// Consecutive pieces of one outline meet, run downwards in the same
// direction and have their control points within their rows.
void expectChainedDown(const std::vector<REdge>& edges, int32_t maxHeight)
{
    for (size_t i = 0; i < edges.size(); ++i) {
        const REdge& e = edges[i];
        EXPECT_LT(e.y1, e.y2) << i;
        EXPECT_LE(e.y2 - e.y1, maxHeight) << i;
        EXPECT_GE(e.cy, e.y1) << i;
        EXPECT_LE(e.cy, e.y2) << i;
        // Only neighbours that both run downwards as drawn are compared. An outline drawn upwards
        // yields its pieces from the bottom up, so there the previous piece's y2 would not be the
        // next one's y1.
        if (i > 0 && e.direction == edges[i - 1].direction && e.direction == 1) {
            EXPECT_EQ(e.y1, edges[i - 1].y2) << i;
        }
    }
}

TEST_F(EdgeBuilderTest, OrdersDownwardsAndClampsOrSplitsControlPoints)
{
    // Drawn from y 100 up to y 0, the line comes out with its ends swapped. The direction keeps
    // the way it was drawn: 1 for down, 255 (-1 in eight bits) for up, so winding can still be
    // counted.
    std::vector<REdge> edges = build(13, {edgeLine(0, 100, 0, 0)});
    ASSERT_EQ(edges.size(), 1u);
    expectEdge(edges[0], 0, 0, 0, 50, 0, 100);
    EXPECT_EQ(edges[0].direction, 255);
    EXPECT_TRUE(edges[0].isLine);
    EXPECT_EQ(edges[0].fill0, &fill);

    // A horizontal line crosses no row boundary, so it yields no edge.
    EXPECT_TRUE(build(13, {edgeLine(0, 7, 100, 7)}).empty());

    // Two units above the top anchor: moved onto it, the curve kept whole.
    edges = build(13, {edgeCurve(0, 0, 50, -2, 100, 100)});
    ASSERT_EQ(edges.size(), 1u);
    expectEdge(edges[0], 0, 0, 50, 0, 100, 100);
    EXPECT_EQ(edges[0].direction, 1);
    EXPECT_FALSE(edges[0].isLine);
    // The same below the bottom anchor, for a curve drawn upwards.
    edges = build(13, {edgeCurve(100, 100, 50, 102, 0, 0)});
    ASSERT_EQ(edges.size(), 1u);
    expectEdge(edges[0], 0, 0, 50, 100, 100, 100);
    EXPECT_EQ(edges[0].direction, 255);

    // Three above: split at the extremum, both pieces monotonic.
    edges = build(13, {edgeCurve(0, 0, 50, -3, 100, 4)});
    // Here y(t) = 10t² - 6t, which turns at t = 0.3 near (30, -0.9). The first piece climbs to
    // that point and the second descends from it. Once ordered downwards both start at the turn,
    // hence the equal x1 and y1 and the opposite directions.
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0].direction, 255);
    EXPECT_EQ(edges[1].direction, 1);
    EXPECT_EQ(edges[0].y1, edges[1].y1);
    EXPECT_EQ(edges[0].x1, edges[1].x1);
    EXPECT_LT(edges[0].y1, 0);
    for (const REdge& e : edges) {
        EXPECT_GE(e.cy, e.y1);
        EXPECT_LE(e.cy, e.y2);
    }
}

TEST_F(EdgeBuilderTest, SplitsTallAndWideCurvesAndMarksNearlyStraightOnesAsLines)
{
    struct Case {
        const char* what;
        int32_t version;
        CURVE curve;
        // The number of edges expected. Pieces are halved until they fit: 1000 rows become 500 and
        // then 250, so four edges, while 257 rows need one halving and 256 none.
        size_t edges;
    };
    const std::vector<Case> cases{
        {"256 high", 13, edgeCurve(0, 0, 20, 128, 0, 256), 1},
        {"257 high", 13, edgeCurve(0, 0, 20, 128, 0, 257), 2},
        {"1000 high", 13, edgeCurve(0, 0, 300, 500, 0, 1000), 4},
        {"257 wide under version 8", 8, edgeCurve(0, 0, 128, 10, 257, 20), 2},
        {"256 wide under version 8", 8, edgeCurve(0, 0, 128, 10, 256, 20), 1},
        {"257 wide under version 7", 7, edgeCurve(0, 0, 128, 10, 257, 20), 1},
        // Lines are as tall as they come from version 13 on.
        {"tall line", 13, edgeLine(0, 0, 5, 5000), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<REdge> edges = build(c.version, {c.curve});
        EXPECT_EQ(edges.size(), c.edges);
        // The limit is loose enough for the unsplit line of 5000 rows; it is the edge counts that
        // test the limit of 256.
        expectChainedDown(edges, 256 * 20);
        // These curves are drawn downwards, so the first and last pieces must still reach the ends
        // of the whole curve.
        EXPECT_EQ(edges.front().y1, 0);
        EXPECT_EQ(edges.back().y2, c.curve.anchor2.y);
    }
    // A control point one unit off the chord makes a line of the edge.
    EXPECT_TRUE(build(13, {edgeCurve(0, 0, 51, 50, 100, 100)})[0].isLine);
    // The chord's middle is (50, 50). A control point at x 51 is one unit off and still counts as
    // straight; at 52 it is two off and the edge stays a curve.
    EXPECT_FALSE(build(13, {edgeCurve(0, 0, 52, 50, 100, 100)})[0].isLine);
}

TEST_F(EdgeBuilderTest, SubdivisionStopsAtSixteenLevels)
{
    // 2^16 pieces of 256 rows each: all kept.
    const int32_t full = 256 << 16;
    // With the control point at half the height y is linear in t, so each halving cuts the height
    // exactly in two, and sixteen of them bring 256 << 16 down to 256 rows.
    std::vector<REdge> edges = build(13, {edgeCurve(0, 0, 0, full / 2, 0, full)});
    ASSERT_EQ(edges.size(), size_t{1} << 16);
    EXPECT_EQ(edges.front().y1, 0);
    EXPECT_EQ(edges.back().y2, full);
    // Taller pieces would need a seventeenth level: all dropped.
    const int32_t over = 300 << 16;
    EXPECT_TRUE(build(13, {edgeCurve(0, 0, 0, over / 2, 0, over)}).empty());
}

TEST_F(EdgeBuilderTest, OlderMoviesKeepSixteenBitCoordinates)
{
    // Version 12 halves a 70000-row line, then pins what leaves the range.
    std::vector<REdge> edges = build(12, {edgeLine(0, 0, 0, 70000)});
    ASSERT_GT(edges.size(), 1u);
    // Each edge must fit signed 16-bit coordinates, so y2 stays below 32768, and none may be
    // taller than that range allows.
    for (const REdge& e : edges) {
        EXPECT_LE(e.y2 - e.y1, 0x8000);
        EXPECT_LT(e.y2, 0x8000);
    }
    EXPECT_EQ(edges.front().y1, 0);
    // Pinning must not lose the part of the line that is still in range, so the last edge has to
    // end within 256 rows of the limit.
    EXPECT_GE(edges.back().y2, EdgeBuilder::kOldRangeMax - 256);
    edges = build(13, {edgeLine(0, 0, 0, 70000)});
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(edges[0].y2, 70000);

    struct Case {
        const char* what;
        CURVE curve;
        bool kept;
        // One x serves the whole edge, since an edge beyond the left or right limit collapses to a
        // vertical line on it. The values are not read when kept is false.
        int32_t x, y1, y2;
    };
    const std::vector<Case> cases{
        {"far left", edgeLine(-40000, 100, -39000, 200), true, -32640, 100, 200},
        {"far left reaching above the range", edgeLine(-40000, -32700, -40000, -32000), true, -32640, -32640, -32000},
        {"far right reaching below the range", edgeCurve(33000, 32500, 33100, 32600, 33050, 32700), true, 32639,
         32500, 32639},
        {"far below", edgeLine(0, 40000, 10, 40100), false, 0, 0, 0},
        {"far above", edgeLine(0, -40100, 10, -40000), false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edges = build(12, {c.curve});
        // An edge above or below the range crosses none of its rows and can be dropped. One to the
        // left or right still crosses rows and counts towards their winding, so it is kept at the
        // limit.
        if (!c.kept) {
            EXPECT_TRUE(edges.empty());
            continue;
        }
        ASSERT_EQ(edges.size(), 1u);
        // The control point is the middle of the pinned ends, not of the drawn ones: for rows
        // 32500 to 32639 it is 32569, with the half cut off.
        expectEdge(edges[0], c.x, c.y1, c.x, (c.y1 + c.y2) / 2, c.x, c.y2);
        EXPECT_TRUE(edges[0].isLine);
    }
    // A piece across the range's edge is halved until its pieces fit or lie
    // outside.
    edges = build(12, {edgeLine(30000, 0, 40000, 100)});
    ASSERT_FALSE(edges.empty());
    for (const REdge& e : edges) {
        EXPECT_LT(std::max({e.x1, e.x2, e.cx}), 0x8000);
        // A piece either starts within the range or has been pinned to a vertical line. The line
        // passes x 32639 at about row 26 of 100, so both kinds occur.
        EXPECT_TRUE(e.x1 <= EdgeBuilder::kOldRangeMax || e.x1 == e.x2);
    }
}

TEST_F(EdgeBuilderTest, RecordingKeepsCurvesAsDrawn)
{
    DisplayList* list = hold(DisplayList::create(player));
    list->setRecordingDrawing(true);
    std::vector<REdge> edges =
        build(13, {edgeLine(0, 100, 0, 0), edgeLine(0, 5, 50, 5), edgeCurve(0, 0, 500, -900, 1000, 0)}, list);
    // None of the usual changes apply while recording: the upward line keeps its order and
    // direction 1, the horizontal line is kept, and the curve is neither clamped nor split at its
    // turn.
    ASSERT_EQ(edges.size(), 3u);
    expectEdge(edges[0], 0, 100, 0, 50, 0, 0);
    EXPECT_EQ(edges[0].direction, 1);
    EXPECT_TRUE(edges[1].isLine);
    expectEdge(edges[2], 0, 0, 500, -900, 1000, 0);
    EXPECT_FALSE(edges[2].isLine);

    // The player's main list recording counts for every builder.
    list->setRecordingDrawing(false);
    player->setMainDisplayList(list);
    // The builder is given no list here, so the player's main list alone decides. The horizontal
    // line tells the two states apart, as it survives only while recording.
    EXPECT_EQ(build(13, {edgeLine(0, 5, 50, 5)}).size(), 0u);
    list->setRecordingDrawing(true);
    EXPECT_EQ(build(13, {edgeLine(0, 5, 50, 5)}).size(), 1u);
    // The list is still recording, so it is taken off the player before teardown.
    player->setMainDisplayList(nullptr);
}

TEST_F(EdgeBuilderTest, BoundsModesChooseTheFillsAndTheRectangle)
{
    // y(t) = 200t(1 - t) peaks at 50 halfway along, so the tight box is 100 by 50 although the
    // control point lies at y 100. The turn also splits the arch into two edges.
    const CURVE arch = edgeCurve(0, 0, 50, 100, 100, 0);
    struct Case {
        const char* what;
        int32_t mode;
        bool solidFill, gradientFill, gradientStroke;
    };
    const std::vector<Case> cases{
        {"none", 0, false, false, false},
        {"pattern fills", EdgeBuilder::kPatternFillBounds, false, true, false},
        {"any fill", EdgeBuilder::kAnyFillBounds, true, true, false},
        {"strokes", EdgeBuilder::kStrokeBounds, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh fills for each case, because bounds accumulate in the fill and would carry over
        // from the mode before.
        RColor solid, gradient;
        gradient.setKind(RColor::kGradient);
        movie.version = 13;
        EdgeBuilder builder(player, nullptr, &chain);
        builder.fill0 = &solid;
        builder.fill1 = &gradient;
        builder.boundsMode = c.mode;
        builder.addCurve(arch);
        // Taking the edges also empties the chain before solid and gradient, which the edges point
        // at, go out of scope.
        EXPECT_EQ(takeEdges().size(), 2u);
        // The curve's own extent, not its control point's.
        const SRECT tight{0, 100, 0, 50};
        auto expectBounds = [&](const SRECT& r, bool set) {
            if (!set) {
                EXPECT_TRUE(r.isEmpty());
                return;
            }
            EXPECT_EQ(r.xmin, tight.xmin);
            EXPECT_EQ(r.xmax, tight.xmax);
            EXPECT_EQ(r.ymin, tight.ymin);
            EXPECT_EQ(r.ymax, tight.ymax);
        };
        expectBounds(solid.bounds().fill, c.solidFill);
        expectBounds(gradient.bounds().fill, c.gradientFill);
        expectBounds(gradient.bounds().stroke, c.gradientStroke);
        // No mode in the table gives a solid fill stroke bounds, not even the stroke mode.
        expectBounds(solid.bounds().stroke, false);
    }

    // Bounds only, through a matrix: no edges, bounds doubled and moved.
    RColor solid;
    EdgeBuilder builder(player, nullptr, &chain);
    builder.fill0 = &solid;
    // The mode is a set of flags: one suppresses the edges, the other selects the fills whose
    // bounds grow.
    builder.boundsMode = EdgeBuilder::kBoundsOnly | EdgeBuilder::kAnyFillBounds;
    // 0x20000 is 2.0 in 16.16 fixed point. The arch's x range of 0 to 100 becomes 7 to 207 with
    // tx, and its peak of 50 becomes 100.
    MATRIX::setScaleFixed(0x20000, 0x20000, builder.matrix);
    builder.matrix.tx = 7;
    builder.applyMatrix = true;
    builder.addCurve(arch);
    // The loop above left the chain empty, so null here shows that this builder added nothing.
    EXPECT_EQ(chain, nullptr);
    EXPECT_EQ(solid.bounds().fill.xmin, 7);
    EXPECT_EQ(solid.bounds().fill.xmax, 207);
    EXPECT_EQ(solid.bounds().fill.ymax, 100);
}

TEST_F(EdgeBuilderTest, EdgesCarryTheBuildersFillsRuleAndTag)
{
    RColor other;
    movie.version = 13;
    EdgeBuilder builder(player, nullptr, &chain);
    builder.fill0 = &fill;
    builder.fill1 = &other;
    // Both values carry a bit above the part an edge keeps: 0x102 must arrive as rule 2 and
    // 0x10005 as tag 5.
    builder.edgeStyle = 0x102;
    builder.edgeWord = 0x10005;
    builder.addCurve(edgeLine(0, 0, 10, 10));
    builder.addCurve(edgeLine(0, 10, 10, 20));
    const std::vector<REdge> edges = takeEdges();
    ASSERT_EQ(edges.size(), 2u);
    for (const REdge& e : edges) {
        EXPECT_EQ(e.fill0, &fill);
        EXPECT_EQ(e.fill1, &other);
        EXPECT_EQ(e.rule, 2);
        EXPECT_EQ(e.tag, 5);
    }
}

// ---- Painted against cairo --------------------------------------------------------

constexpr int32_t kBuiltSide = 64;

// The path at the factor in whole sub-pixels, as the builder gets it.
std::vector<CURVE> builtCurves(const std::vector<TestSegment>& path, int32_t factor)
{
    std::vector<CURVE> out;
    for (const TestSegment& s : path) {
        // Rounds to the nearest sub-pixel, so 10.2 at factor 4 is 40.8 and becomes 41. Segments
        // sharing an end round it alike, which keeps the outline closed. The builder and cairo
        // both get these integers, so the rounding adds nothing to the measured difference.
        const auto at = [&](double v) { return static_cast<int32_t>(std::lrint(v * factor)); };
        if (s.line)
            out.push_back(edgeLine(at(s.x0), at(s.y0), at(s.x1), at(s.y1)));
        else
            out.push_back(edgeCurve(at(s.x0), at(s.y0), at(s.cx), at(s.cy), at(s.x1), at(s.y1)));
    }
    return out;
}

std::vector<int> builtPaint(REdge* edges, RColor& white, int32_t factor)
{
    std::vector<uint32_t> pixels(size_t(kBuiltSide) * kBuiltSide, 0);
    RasterContext context;
    context.beginPaint(nullptr, nullptr, factor);
    context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), kBuiltSide * 4, kBuiltSide,
                              kDestinationAlpha32);
    context.setPaintBounds(SRECT{0, kBuiltSide, 0, kBuiltSide});
    context.resetEdges();
    // The fill is prepared against this context before the edges that use it are added, and
    // released after the last row is rendered, while the context still exists.
    white.prepare(&context);
    context.addEdges(edges, &white, nullptr, nullptr);
    // Rows are counted in sub-pixels: 64 pixels at factor 4 are 256 rows.
    context.renderRuns(0, kBuiltSide * factor);
    white.releasePrepared();
    std::vector<int> coverage;
    // The fill is opaque white on a cleared buffer, so the alpha in the top byte is the coverage
    // itself.
    for (uint32_t p : pixels)
        coverage.push_back(int(p >> 24));
    return coverage;
}

// cairo's unaliased samples of the same integer curves at factor times the
// size, half a sub-pixel lower (the converter samples each sub-row at its
// top), averaged over factor x factor blocks.
std::vector<int> builtCairo(const std::vector<CURVE>& curves, int32_t factor)
{
    const int side = kBuiltSide * factor;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, side, side);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_tolerance(cr, 0.001);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // Cairo samples at pixel centres: its row 10 is sampled at 10.5, which after the shift is y 10
    // of the path, the top of sub-row 10.
    cairo_translate(cr, 0, 0.5);
    // The path is moved to only once and each segment continues from the last, so the curves must
    // form one unbroken outline.
    cairo_move_to(cr, curves[0].anchor1.x, curves[0].anchor1.y);
    for (const CURVE& c : curves) {
        // Cairo has only cubic curves. A quadratic becomes the same cubic when each inner point
        // lies two thirds of the way from its anchor to the control point: from anchor 0 and
        // control 90 that is 60.
        const double x0 = c.anchor1.x, y0 = c.anchor1.y, x1 = c.anchor2.x, y1 = c.anchor2.y;
        if (c.isLine)
            cairo_line_to(cr, x1, y1);
        else
            cairo_curve_to(cr, x0 + 2.0 / 3 * (c.control.x - x0), y0 + 2.0 / 3 * (c.control.y - y0),
                           x1 + 2.0 / 3 * (c.control.x - x1), y1 + 2.0 / 3 * (c.control.y - y1), x1, y1);
    }
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
    // Pending drawing must be flushed before the pixels are read directly. Rows are then stepped
    // by cairo's stride, which may be wider than the picture.
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<int> coverage(size_t(kBuiltSide) * kBuiltSide);
    for (int y = 0; y < kBuiltSide; ++y) {
        for (int x = 0; x < kBuiltSide; ++x) {
            int covered = 0;
            for (int sy = 0; sy < factor; ++sy)
                for (int sx = 0; sx < factor; ++sx)
                    covered += data[(y * factor + sy) * stride + x * factor + sx] != 0;
            // Scales the count of covered samples to 0 to 255: 8 of 16 at factor 4 give 127.
            coverage[size_t(y * kBuiltSide + x)] = covered * 255 / (factor * factor);
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return coverage;
}

TEST_F(EdgeBuilderTest, BuiltOutlinesPaintAsCairoFillsThem)
{
    struct Case {
        const char* what;
        std::vector<TestSegment> path;
    };
    // Curves that turn in y, curves taller than 256 sub-rows at the larger
    // factors, and both directions.
    const std::vector<Case> cases{
        {"circle", testCircle(32, 32, 25.3)},
        {"circle wound the other way", testCircle(30.5, 33.2, 19.7, false)},
        {"leaf of two turning quadratics",
         {testCurve(10.2, 50.7, 10.6, 2.1, 54.3, 12.4), testCurve(54.3, 12.4, 63.9, 60.2, 10.2, 50.7)}},
        {"wedge with a bulging side",
         {testLine(4, 4, 60, 30), testCurve(60, 30, 50, 80, 4, 60), testLine(4, 60, 4, 4)}},
    };
    movie.version = 13;
    // At factor 1 a rounded split point moves the outline by whole pixels.
    for (int32_t factor : {4, 8, 16}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " at factor " << factor);
            const std::vector<CURVE> curves = builtCurves(c.path, factor);
            RColor white;
            white.setSolid(nullptr, 255, 255, 255, 255);
            EdgeBuilder builder(player, nullptr, &chain);
            builder.fill0 = &white;
            // Matches the winding rule set in cairo, so circles wound either way must both come
            // out filled.
            builder.edgeStyle = REdge::kNonZero;
            for (const CURVE& curve : curves)
                builder.addCurve(curve);
            const std::vector<int> ours = builtPaint(chain, white, factor);
            const std::vector<int> judged = builtCairo(curves, factor);
            // The edges must live until builtPaint has returned, and go before the next case adds
            // its own to the chain and before white is destroyed.
            EdgeBuilder::freeEdges(*player, chain);
            int worst = 0;
            for (size_t i = 0; i < ours.size(); ++i)
                worst = std::max(worst, std::abs(ours[i] - judged[i]));
            // A sub-pixel per sub-row for the curves' chords, one more for
            // the rounding of split points.
            EXPECT_LE(worst, 2 * 255 / factor + 1);
            // Records the worst difference even when the check passes. The case's index in the
            // table, taken from its address, keeps the names distinct.
            RecordProperty(std::string("worst_") + std::to_string(&c - cases.data()) + "_f" + std::to_string(factor), worst);
        }
    }
}

} // namespace
} // namespace coreplayer
