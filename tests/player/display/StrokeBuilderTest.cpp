// Strokes turned into filled outlines: widths and positions on the pixel
// grid, hairlines, joins and caps; and every cap and join at several widths
// painted by the scan converter against cairo's strokes of the same paths.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/display/StrokeBuilder.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "tests/player/render/raster/TestEdgeLists.h"

namespace coreplayer::stroketest {
namespace {

constexpr uint32_t kHinted = StrokeBuilder::kPixelHinting;
constexpr uint32_t kBevel = StrokeBuilder::kBevelJoin;
constexpr uint32_t kMiter = StrokeBuilder::kMiterJoin;
constexpr uint32_t kNoJoin = 0x30;
constexpr uint32_t kFlatCaps = StrokeBuilder::kNoCap << StrokeBuilder::kStartCapShift |
                               StrokeBuilder::kNoCap << StrokeBuilder::kEndCapShift;
constexpr uint32_t kSquareCaps = StrokeBuilder::kSquareCap << StrokeBuilder::kStartCapShift |
                                 StrokeBuilder::kSquareCap << StrokeBuilder::kEndCapShift;

CURVE line(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    CURVE c;
    CURVE::setLine(c, SPOINT{x0, y0}, SPOINT{x1, y1});
    return c;
}

CURVE curve(int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t x1, int32_t y1)
{
    CURVE c;
    CURVE::set(c, SPOINT{x0, y0}, SPOINT{cx, cy}, SPOINT{x1, y1});
    return c;
}

// A polyline through the points.
std::vector<CURVE> polyline(const std::vector<SPOINT>& points)
{
    std::vector<CURVE> out;
    for (size_t i = 1; i < points.size(); ++i)
        out.push_back(line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y));
    return out;
}

// The square (100, 100) to (300, 300), clockwise on the screen, closed.
std::vector<CURVE> square()
{
    return polyline({{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}});
}

struct Stroke {
    uint32_t flags = 0;
    int32_t miterLimit = 0;
    int32_t width = 0;
    std::vector<std::vector<CURVE>> subpaths;
};

// A line as a set member: from its top to its bottom.
using Piece = std::tuple<int32_t, int32_t, int32_t, int32_t>;

Piece piece(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return y0 <= y1 ? Piece{x0, y0, x1, y1} : Piece{x1, y1, x0, y0};
}

class StrokeBuilderTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        movie.version = 13;
        fill.setSolid(nullptr, 255, 255, 255, 255);
    }
    void TearDown() override
    {
        EdgeBuilder::freeEdges(*player, chain);
        PlayerFixture::TearDown();
    }

    // The edges of the strokes, in build order.
    std::vector<REdge> build(const Stroke& stroke, int32_t factor)
    {
        buildChain(stroke, factor);
        std::vector<REdge> out;
        for (const REdge* e = chain; e; e = e->next)
            out.push_back(*e);
        std::reverse(out.begin(), out.end());
        EdgeBuilder::freeEdges(*player, chain);
        return out;
    }
    void buildChain(const Stroke& stroke, int32_t factor)
    {
        StrokeBuilder builder(player, nullptr, &chain, factor);
        builder.setLineFlags(stroke.flags, stroke.miterLimit);
        for (const std::vector<CURVE>& subpath : stroke.subpaths) {
            builder.setLineStyle(stroke.width, &fill);
            for (const CURVE& c : subpath)
                builder.addSegment(c);
            builder.finishStroke();
        }
    }

    // Coverage (0 to 255) of side x side pixels painted at the factor.
    std::vector<int> paint(const Stroke& stroke, int32_t factor, int32_t side)
    {
        buildChain(stroke, factor);
        std::vector<uint32_t> pixels(size_t(side) * side, 0);
        RasterContext context;
        context.beginPaint(nullptr, nullptr, factor);
        context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), side * 4, side, kDestinationAlpha32);
        context.setPaintBounds(SRECT{0, side, 0, side});
        context.resetEdges();
        fill.prepare(&context);
        context.addEdges(chain, &fill, nullptr, nullptr);
        context.renderRuns(0, side * factor);
        fill.releasePrepared();
        EdgeBuilder::freeEdges(*player, chain);
        std::vector<int> coverage;
        for (uint32_t p : pixels)
            coverage.push_back(int(p >> 24));
        return coverage;
    }

    REdge* chain = nullptr;
    RColor fill;
};

// The x of the edges that run straight down.
std::set<int32_t> uprightSides(const std::vector<REdge>& edges)
{
    std::set<int32_t> xs;
    for (const REdge& e : edges)
        if (e.x1 == e.x2)
            xs.insert(e.x1);
    return xs;
}

std::set<Piece> pieces(const std::vector<REdge>& edges)
{
    std::set<Piece> out;
    for (const REdge& e : edges)
        out.insert(piece(e.x1, e.y1, e.x2, e.y2));
    return out;
}

bool hasCorner(const std::vector<REdge>& edges, int32_t x, int32_t y)
{
    return std::any_of(edges.begin(), edges.end(), [&](const REdge& e) {
        return (e.x1 == x && e.y1 == y) || (e.x2 == x && e.y2 == y);
    });
}

TEST_F(StrokeBuilderTest, UprightLinesKeepTheirSidesOnPixelEdges)
{
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t width;
        int32_t x;
        int32_t length;
        std::set<int32_t> sides;
    };
    // Factor 4, a line down at x = 41 with flat caps.
    const std::vector<Case> cases{
        {"hinted 6 becomes one pixel, centred", kHinted, 6, 41, 200, {40, 44}},
        {"hinted 3 widens to the thinnest line", kHinted, 3, 41, 200, {40, 44}},
        {"hinted 12 stays, three pixels centred", kHinted, 12, 41, 200, {36, 48}},
        {"hinted 4 is centred on its pixel", kHinted, 4, 43, 200, {40, 44}},
        {"hinted 8 moves to the nearest pixel edge", kHinted, 8, 41, 200, {36, 44}},
        {"hinted 8 from the pixel's right half", kHinted, 8, 42, 200, {40, 48}},
        {"unhinted one pixel is centred", 0, 4, 41, 200, {40, 44}},
        {"unhinted two pixels go to an edge", 0, 8, 43, 200, {40, 48}},
        {"unhinted three pixels are centred", 0, 12, 41, 200, {36, 48}},
        {"unhinted 10 stays where it is", 0, 10, 41, 200, {36, 46}},
        {"unhinted short lines stay where they are", 0, 4, 41, 12, {39, 43}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<REdge> edges =
            build(Stroke{c.flags | kFlatCaps, 0, c.width, {{line(c.x, 0, c.x, c.length)}}}, 4);
        EXPECT_EQ(edges.size(), 2u);
        EXPECT_EQ(uprightSides(edges), c.sides);
    }
}

TEST_F(StrokeBuilderTest, HintedDiagonalLinesKeepTheirWidth)
{
    // Snapping moves a line's ends by different amounts; its sides stay
    // parallel to it at half the width.
    const std::vector<REdge> edges = build(Stroke{kHinted | kFlatCaps, 0, 40, {{line(1, 3, 401, 203)}}}, 4);
    ASSERT_EQ(edges.size(), 4u);
    for (const REdge& e : edges) {
        if (std::abs(e.x2 - e.x1) < 100)
            continue;
        EXPECT_NEAR(double(e.y2 - e.y1) / (e.x2 - e.x1), 0.5, 0.001);
    }
}

TEST_F(StrokeBuilderTest, HairlinesAreOffsetByWholeUnits)
{
    struct Case {
        const char* what;
        SPOINT from, to;
        int32_t width;
        SPOINT plus, minus;
    };
    // At factor 1 the sides stand off across the main direction.
    const std::vector<Case> cases{
        {"three units of a flat line", {0, 0}, {20, 5}, 3, {0, -1}, {0, 2}},
        {"two units of a flat line", {0, 0}, {20, 5}, 2, {0, -1}, {0, 1}},
        {"one unit below a flat line", {0, 0}, {20, 5}, 1, {0, 0}, {0, 1}},
        {"one unit below a flat line drawn leftwards", {20, 5}, {0, 0}, 1, {0, 1}, {0, 0}},
        {"three units of a steep line", {0, 0}, {5, 20}, 3, {1, 0}, {-2, 0}},
        {"one unit right of a steep line", {0, 0}, {5, 20}, 1, {1, 0}, {0, 0}},
        {"one unit right of a steep line drawn upwards", {5, 20}, {0, 0}, 1, {0, 0}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<REdge> edges =
            build(Stroke{0, 0, c.width, {{line(c.from.x, c.from.y, c.to.x, c.to.y)}}}, 1);
        const auto at = [](SPOINT p, SPOINT d) { return SPOINT{p.x + d.x, p.y + d.y}; };
        const SPOINT ap = at(c.from, c.plus), am = at(c.from, c.minus), ep = at(c.to, c.plus), em = at(c.to, c.minus);
        std::set<Piece> expected{piece(ap.x, ap.y, ep.x, ep.y), piece(am.x, am.y, em.x, em.y)};
        // Flat ends, unless the side that moved is on the line.
        for (auto [p, q] : {std::pair{ap, am}, {ep, em}})
            if (p.y != q.y)
                expected.insert(piece(p.x, p.y, q.x, q.y));
        EXPECT_EQ(pieces(edges), expected);
    }
}

TEST_F(StrokeBuilderTest, HairlinesFillOneToThreePixels)
{
    // A closed hairline triangle, painted at factor 1: a line of width w
    // covers w pixels across its main direction.
    for (int32_t width : {1, 2, 3}) {
        SCOPED_TRACE(width);
        const std::vector<int> coverage =
            paint(Stroke{0, 0, width, {polyline({{4, 10}, {30, 10}, {30, 28}, {4, 10}})}}, 1, 40);
        int covered = 0;
        for (int y = 0; y < 40; ++y)
            covered += coverage[size_t(y * 40 + 20)] == 255;
        // Column 20 crosses the top side and the diagonal.
        EXPECT_EQ(covered, 2 * width);
        // The stroke is closed: nothing leaks to the right of it.
        EXPECT_EQ(coverage[size_t(20 * 40 + 38)], 0);
    }
}

TEST_F(StrokeBuilderTest, HairCurvesFollowTheirTurns)
{
    // An arch whose direction turns through level at its top (20, 10).
    for (int32_t width : {1, 2, 3}) {
        SCOPED_TRACE(width);
        const std::vector<int> coverage = paint(Stroke{0, 0, width, {{curve(4, 30, 20, -10, 36, 30)}}}, 1, 40);
        int top = 0;
        for (int y = 8; y <= 12; ++y)
            top += coverage[size_t(y * 40 + 20)] == 255;
        EXPECT_EQ(top, width);
        for (int y = 0; y < 40; ++y)
            EXPECT_EQ(coverage[size_t(y * 40 + 39)], 0) << y;
    }
}

TEST_F(StrokeBuilderTest, MiterCornersAreSharpWithinTheLimitAndCutBeyondIt)
{
    const std::vector<REdge> sharp = build(Stroke{kMiter, 3 * 256, 40, {square()}}, 4);
    for (auto [x, y] : {std::pair{80, 80}, {320, 80}, {320, 320}, {80, 320}})
        EXPECT_TRUE(hasCorner(sharp, x, y)) << x << "," << y;
    // At a limit of once the width a right angle is cut square to its
    // bisector, half the width from the corner: x + y = 200 - 20 sqrt(2).
    const std::vector<REdge> cut = build(Stroke{kMiter, 256, 40, {square()}}, 4);
    EXPECT_FALSE(hasCorner(cut, 80, 80));
    EXPECT_TRUE(hasCorner(cut, 92, 80));
    EXPECT_TRUE(hasCorner(cut, 80, 92));
    EXPECT_TRUE(hasCorner(cut, 308, 320));
    for (const REdge& e : cut) {
        EXPECT_GE(e.x1 + e.y1, 171);
        EXPECT_GE(e.x2 + e.y2, 171);
    }
}

TEST_F(StrokeBuilderTest, RoundCapIsFourQuadratics)
{
    // The sides of a level line are level and give no edges: what is left
    // is both caps.
    const std::vector<REdge> edges = build(Stroke{0, 0, 400, {{line(400, 400, 1200, 400)}}}, 4);
    EXPECT_EQ(edges.size(), 8u);
    for (const REdge& e : edges) {
        EXPECT_FALSE(e.isLine);
        EXPECT_GE(e.y1, 200);
        EXPECT_LE(e.y2, 600);
    }
}

TEST_F(StrokeBuilderTest, ZeroLengthSegmentsAddNothing)
{
    EXPECT_TRUE(build(Stroke{0, 0, 40, {{line(50, 50, 50, 50), curve(50, 50, 50, 50, 50, 50)}}}, 4).empty());
    EXPECT_TRUE(build(Stroke{0, 0, 2, {{line(50, 50, 50, 50)}}}, 1).empty());
    const std::vector<CURVE> plain = polyline({{10, 10}, {200, 90}, {20, 300}});
    std::vector<CURVE> padded = plain;
    padded.insert(padded.begin() + 1, line(200, 90, 200, 90));
    padded.push_back(line(20, 300, 20, 300));
    for (uint32_t join : {0u, kBevel, kMiter}) {
        EXPECT_EQ(pieces(build(Stroke{join, 512, 40, {padded}}, 4)), pieces(build(Stroke{join, 512, 40, {plain}}, 4)))
            << join;
    }
}

TEST_F(StrokeBuilderTest, NoCloseGivesAClosedSubpathTwoCaps)
{
    struct Case {
        const char* what;
        uint32_t flags;
        int corner;
    };
    // The pixel just inside the outer corner where the square starts and
    // ends (sub-pixels 84 to 88).
    const std::vector<Case> cases{
        {"closed, mitred", kMiter | kFlatCaps, 255},
        {"open with flat caps", kMiter | kFlatCaps | StrokeBuilder::kNoClose, 0},
        {"open with square caps", kMiter | kSquareCaps | StrokeBuilder::kNoClose, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> coverage = paint(Stroke{c.flags, 3 * 256, 40, {square()}}, 4, 100);
        EXPECT_EQ(coverage[size_t(21 * 100 + 21)], c.corner);
        // The opposite corner is joined either way.
        EXPECT_EQ(coverage[size_t(78 * 100 + 78)], 255);
    }
}

TEST_F(StrokeBuilderTest, JoinValueThreeAddsNoJoinEdges)
{
    const std::vector<CURVE> path = polyline({{0, 0}, {400, 400}, {800, 100}});
    // Two sides of two segments and two flat caps, and a bevel's two edges.
    EXPECT_EQ(build(Stroke{kNoJoin | kFlatCaps, 0, 40, {path}}, 4).size(), 6u);
    EXPECT_EQ(build(Stroke{kBevel | kFlatCaps, 0, 40, {path}}, 4).size(), 8u);
}

TEST_F(StrokeBuilderTest, StrokesWithoutAFillAddNothing)
{
    StrokeBuilder builder(player, nullptr, &chain, 4);
    builder.setLineFlags(0, 0);
    builder.setLineStyle(40, nullptr);
    builder.addSegment(line(0, 0, 100, 100));
    builder.finishStroke();
    EXPECT_EQ(chain, nullptr);
}

// ---- Painted against cairo --------------------------------------------------------

constexpr int32_t kSide = 64;
constexpr int32_t kFactor = 4;

// The scan converter's own difference from cairo's samples of a fill: a
// sub-pixel per sub-row for the curves' chords, one more for the rounding
// of split points.
constexpr int kConverterTolerance = 2 * 255 / kFactor + 1;

struct Shape {
    const char* what;
    std::vector<TestSegment> path;
    bool closed;
    // Pixels beyond the converter's tolerance at 10 px: the outer side of
    // a sharply bent curve, offset as one quadratic, bulges out by up to
    // three quarters of a pixel.
    int overshoot = 0;
};

// The segments in whole sub-pixels.
std::vector<CURVE> units(const std::vector<TestSegment>& path)
{
    std::vector<CURVE> out;
    for (const TestSegment& s : path) {
        const auto at = [](double v) { return static_cast<int32_t>(std::lrint(v * kFactor)); };
        out.push_back(s.line ? line(at(s.x0), at(s.y0), at(s.x1), at(s.y1))
                             : curve(at(s.x0), at(s.y0), at(s.cx), at(s.cy), at(s.x1), at(s.y1)));
    }
    return out;
}

struct CairoStyle {
    uint32_t flags;
    int32_t miterLimit;
    int32_t width;
};

// Where a miter is cut, cairo bevels: the corner's cut-off polygon, between
// the centre, the two sides' ends and the cut points, is filled beside.
void fillCutMiters(cairo_t* cr, const std::vector<CURVE>& path, bool closed, const CairoStyle& style)
{
    const double half = style.width / 2;
    const double limit = style.miterLimit / 256.0 * style.width;
    const size_t n = path.size();
    for (size_t i = closed ? 0 : 1; i < n; ++i) {
        const CURVE& a = path[(i + n - 1) % n];
        const CURVE& b = path[i];
        const double cx = b.anchor1.x, cy = b.anchor1.y;
        double d1x = a.anchor2.x - a.anchor1.x, d1y = a.anchor2.y - a.anchor1.y;
        double d2x = b.anchor2.x - b.anchor1.x, d2y = b.anchor2.y - b.anchor1.y;
        const double l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
        d1x /= l1, d1y /= l1, d2x /= l2, d2y /= l2;
        const double turn = d1x * d2y - d1y * d2x;
        if (turn == 0)
            continue;
        // The outer side: left of the direction (towards -y) for a turn
        // towards +y.
        const double side = turn > 0 ? 1 : -1;
        const double p1x = cx + side * d1y * half, p1y = cy - side * d1x * half;
        const double p2x = cx + side * d2y * half, p2y = cy - side * d2x * half;
        const double s = ((p2x - p1x) * d2y - (p2y - p1y) * d2x) / turn;
        const double mx = p1x + s * d1x, my = p1y + s * d1y;
        const double u = std::hypot(cx - mx, cy - my);
        if (2 * u <= limit)
            continue;
        const double qx = cx + (mx - cx) * (limit / 2) / u, qy = cy + (my - cy) * (limit / 2) / u;
        const double wx = -(cy - my), wy = cx - mx;
        const auto cut = [&](double px, double py, double dx, double dy, double& x, double& y) {
            const double k = ((px - qx) * dy - (py - qy) * dx) / (wx * dy - wy * dx);
            x = qx + k * wx;
            y = qy + k * wy;
        };
        double x1, y1, x2, y2;
        cut(p1x, p1y, d1x, d1y, x1, y1);
        cut(p2x, p2y, d2x, d2y, x2, y2);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, p1x, p1y);
        cairo_line_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
        cairo_line_to(cr, p2x, p2y);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

// cairo's unaliased stroke of the same integer path at factor times the
// size, half a sub-pixel lower (the converter samples each sub-row at its
// top), averaged over factor x factor blocks.
std::vector<int> cairoStroke(const std::vector<CURVE>& path, bool closed, const CairoStyle& style)
{
    const int side = kSide * kFactor;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, side, side);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_tolerance(cr, 0.01);
    cairo_translate(cr, 0, 0.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_move_to(cr, path[0].anchor1.x, path[0].anchor1.y);
    for (const CURVE& c : path) {
        const double x0 = c.anchor1.x, y0 = c.anchor1.y, x1 = c.anchor2.x, y1 = c.anchor2.y;
        if (c.isLine)
            cairo_line_to(cr, x1, y1);
        else
            cairo_curve_to(cr, x0 + 2.0 / 3 * (c.control.x - x0), y0 + 2.0 / 3 * (c.control.y - y0),
                           x1 + 2.0 / 3 * (c.control.x - x1), y1 + 2.0 / 3 * (c.control.y - y1), x1, y1);
    }
    if (closed)
        cairo_close_path(cr);
    static constexpr cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL, CAIRO_LINE_JOIN_MITER};
    static constexpr cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_SQUARE};
    cairo_set_line_join(cr, kJoins[(style.flags & StrokeBuilder::kJoinMask) >> 4]);
    cairo_set_line_cap(cr, kCaps[(style.flags >> StrokeBuilder::kStartCapShift) & 3]);
    cairo_set_miter_limit(cr, style.miterLimit / 256.0);
    cairo_set_line_width(cr, style.width);
    cairo_stroke(cr);
    if ((style.flags & StrokeBuilder::kJoinMask) == kMiter)
        fillCutMiters(cr, path, closed, style);
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<int> coverage(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            int covered = 0;
            for (int sy = 0; sy < kFactor; ++sy)
                for (int sx = 0; sx < kFactor; ++sx)
                    covered += data[(y * kFactor + sy) * stride + x * kFactor + sx] != 0;
            coverage[size_t(y * kSide + x)] = covered * 255 / (kFactor * kFactor);
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return coverage;
}

TEST_F(StrokeBuilderTest, CapsJoinsAndWidthsPaintAsCairoStrokesThem)
{
    // Right, sharp and blunt corners, some cut at a limit of twice the
    // width; axis-parallel sides on pixel centres, where one-pixel lines
    // stay.
    const std::vector<Shape> shapes{
        {"zigzag",
         {testLine(8.5, 12.5, 40.5, 12.5), testLine(40.5, 12.5, 40.5, 36.5), testLine(40.5, 36.5, 56, 20),
          testLine(56, 20, 20, 52), testLine(20, 52, 8, 46)},
         false,
         0},
        {"triangle", {testLine(12, 14, 52, 20), testLine(52, 20, 24, 50), testLine(24, 50, 12, 14)}, true, 0},
        {"open curves", {testCurve(8, 40, 20, 4, 34, 30), testCurve(34, 30, 46, 52, 56, 18)}, false, 6},
        {"circle", testCircle(32, 32, 20.3), true, 0},
    };
    struct Style {
        const char* what;
        uint32_t flags;
    };
    const std::vector<Style> styles{
        {"round", 0},
        {"bevel, flat caps", kBevel | kFlatCaps},
        {"miter, square caps", kMiter | kSquareCaps},
    };
    for (double pixels : {1.0, 2.5, 10.0}) {
        for (const Shape& shape : shapes) {
            for (const Style& style : styles) {
                SCOPED_TRACE(testing::Message() << shape.what << ", " << style.what << ", " << pixels << " px");
                const int32_t width = int32_t(std::lrint(pixels * kFactor));
                std::vector<CURVE> path = units(shape.path);
                const CairoStyle cairoStyle{style.flags, 2 * 256, width};
                const std::vector<int> ours =
                    paint(Stroke{style.flags, cairoStyle.miterLimit, width, {path}}, kFactor, kSide);
                const std::vector<int> judged = cairoStroke(path, shape.closed, cairoStyle);
                int worst = 0, far = 0, area = 0;
                int64_t total = 0;
                for (size_t i = 0; i < ours.size(); ++i) {
                    const int difference = std::abs(ours[i] - judged[i]);
                    if (difference > kConverterTolerance)
                        ++far;
                    else
                        worst = std::max(worst, difference);
                    total += difference;
                    area += ours[i] || judged[i];
                }
                EXPECT_LE(far, pixels >= 10 ? shape.overshoot : 0);
                EXPECT_LE(worst, kConverterTolerance);
                // Both sides of a one-pixel line cross the same pixels.
                EXPECT_LE(double(total) / area, 32);
                RecordProperty(std::string(shape.what) + "_" + std::to_string(&style - styles.data()) + "_" +
                                   std::to_string(width),
                               worst);
            }
        }
    }
}

} // namespace
} // namespace coreplayer::stroketest
