// Rows that cross the edges of a lone solid fill only are painted from the
// sub-rows' spans without recording runs: one span between two edges, or
// any number of spans under any rule. They must give the pixels that
// recording and resolving runs gives: the same shape is painted once alone
// and once beside a strip in another fill, which puts another fill in every
// row and sends it through the runs.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "tests/player/render/raster/TestEdgeLists.h"

namespace coreplayer {
namespace {

// Paints a set of outlines in one solid fill, alone and again with a narrow strip of a second fill
// near the right side, and requires equal pixels left of the strip. Outlines are given in
// destination pixels, cut into monotone pieces at the sampling factor, turned into edges and
// rendered into a patterned buffer. The shapes are run through each combination of factor,
// opacity, blending and clip in the settings list, so a difference between the two ways of
// painting shows up with the shape and setting that cause it.
constexpr int32_t kRowSide = 48;

// The path may hold several closed contours in any order. It is kept in unscaled pixels, so one
// shape serves all sampling factors.
struct Shape {
    const char* name;
    std::vector<TestSegment> path;
    uint8_t rule = REdge::kNonZero;
};

// Bounds are in whole pixels and are multiplied by the factor when the sub-rows to render are
// chosen.
struct Setting {
    int32_t factor, alpha;
    bool blend;
    SRECT bounds;
};

// Joins each point to the next, and the modulo joins the last to the first: five points give five
// lines, the fifth running from point 4 to point 0. No points give an empty path.
std::vector<TestSegment> polygon(const std::vector<std::pair<double, double>>& points)
{
    std::vector<TestSegment> path;
    for (size_t i = 0; i < points.size(); ++i) {
        const auto [x0, y0] = points[i];
        const auto [x1, y1] = points[(i + 1) % points.size()];
        path.push_back(testLine(x0, y0, x1, y1));
    }
    return path;
}

// Appends to its own copy and adds no connecting line, so the two contours stay separate and the
// winding rule decides how they combine.
std::vector<TestSegment> joined(std::vector<TestSegment> first, const std::vector<TestSegment>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Points alternating between two radii, each moved by a fixed irregular
// amount: many edges on most rows, as in a large spiky outline.
std::vector<TestSegment> spikyStar(double cx, double cy, int points, double outer, double inner)
{
    std::vector<std::pair<double, double>> corners;
    for (int k = 0; k < points; ++k) {
        // Even corners take the outer radius and odd ones the inner. The added amount runs through
        // 0, 0.74, 1.48, 0.37 and 1.11 as k goes from 0 to 4, then repeats. The number of points
        // counts both kinds of corner, so it must be even for them to alternate all the way round.
        const double radius = (k % 2 ? inner : outer) + (k * 7 % 5) * 0.37, angle = k * M_PI * 2 / points;
        corners.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
    }
    return polygon(corners);
}

std::vector<uint32_t> paintOneFillScene(const Shape& shape, const Setting& setting, bool withStrip)
{
    const int32_t factor = setting.factor;
    std::vector<uint32_t> pixels(size_t(kRowSide) * kRowSide);
    // A half-transparent pattern with seven values, so blending with the wrong pixel shows. Rows
    // are 48 wide and 48 % 7 is 6, which shifts the pattern from row to row. Adding at most 6 to
    // each byte never carries into the next.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0x80402010u + uint32_t(i % 7) * 0x01010101u;
    RasterContext context;
    context.beginPaint(nullptr, nullptr, factor);
    context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), kRowSide * 4, kRowSide,
                              kDestinationAlpha32);
    context.setPaintBounds(setting.bounds);
    // Set after beginPaint and before any row is rendered, so that both scenes of a pair blend in
    // the same way.
    context.row().blendWithDestination = setting.blend;
    context.resetEdges();
    RColor fill;
    fill.setSolid(nullptr, 200, 90, 40, setting.alpha);
    fill.prepare(&context);
    // The edges point at the fill, and the vector that owns them lives until rendering is done.
    std::vector<REdge> edges = testEdgesFromPieces(testMonotonePieces(shape.path, factor), &fill, shape.rule);
    context.addEdges(edges.data(), &fill, nullptr, nullptr);
    RColor strip;
    strip.setSolid(nullptr, 10, 20, 30, 255);
    strip.prepare(&context);
    // The strip fills column 45 and runs from one pixel above the destination to one below, so it
    // crosses every row.
    const double x0 = kRowSide - 3, x1 = kRowSide - 2;
    std::vector<REdge> stripEdges = testEdgesFromPieces(
        testMonotonePieces({testLine(x0, -1, x1, -1), testLine(x1, -1, x1, kRowSide + 1),
                            testLine(x1, kRowSide + 1, x0, kRowSide + 1), testLine(x0, kRowSide + 1, x0, -1)},
                           factor),
        &strip, REdge::kNonZero);
    // The strip's fill and edges are made in both scenes; queuing them is the single difference
    // between the two.
    if (withStrip)
        context.addEdges(stripEdges.data(), &strip, nullptr, nullptr);
    // Rows are given in sub-rows: bounds from 3 to 42 at factor 4 render sub-rows 12 to 168.
    context.renderRuns(setting.bounds.ymin * factor, setting.bounds.ymax * factor);
    return pixels;
}

TEST(OneFillRowTest, RowsOfOneFillGiveThePixelsOfResolvedRuns)
{
    // The five-pointed star appears under three rules with the same points, since its middle is
    // crossed twice: even-odd leaves it empty and non-zero fills it. Two shapes reach past the
    // left side, where spans have to be cut at the clip.
    const Shape shapes[] = {
        {"circle", testCircle(22.3, 21.7, 17.4)},
        {"thin diagonal band",
         {testLine(2.2, 1.3, 4.1, 1.3), testLine(4.1, 1.3, 40.6, 44.8), testLine(40.6, 44.8, 38.7, 44.8),
          testLine(38.7, 44.8, 2.2, 1.3)}},
        {"near-horizontal wedge", {testLine(1.5, 10.2, 43.7, 12.9), testLine(43.7, 12.9, 1.5, 14.1),
                                   testLine(1.5, 14.1, 1.5, 10.2)}},
        {"crossing the clip", testCircle(-4.6, 30.2, 20.9)},
        {"a sliver", {testLine(10.1, 3.2, 10.4, 3.2), testLine(10.4, 3.2, 12.7, 40.6), testLine(12.7, 40.6, 10.1, 3.2)}},
        {"star, even-odd", polygon({{22.1, 1.7}, {35.3, 42.2}, {1.2, 16.6}, {42.9, 16.9}, {8.6, 42.4}}),
         REdge::kEvenOdd},
        {"star, non-zero", polygon({{22.1, 1.7}, {35.3, 42.2}, {1.2, 16.6}, {42.9, 16.9}, {8.6, 42.4}})},
        {"star, edges toggling two fills", polygon({{22.1, 1.7}, {35.3, 42.2}, {1.2, 16.6}, {42.9, 16.9}, {8.6, 42.4}}),
         REdge::kTwoFill},
        {"spiky star crossing the clip", spikyStar(20.4, 23.1, 24, 26.3, 19.2)},
        {"spiky star, even-odd", spikyStar(21.6, 22.8, 32, 20.7, 13.4), REdge::kEvenOdd},
        {"overlapping contours of one orientation, non-zero",
         joined(testCircle(15.2, 20.3, 12.6), testCircle(27.7, 24.1, 13.3))},
        {"overlapping contours of one orientation, even-odd",
         joined(testCircle(15.2, 20.3, 12.6), testCircle(27.7, 24.1, 13.3)), REdge::kEvenOdd},
        {"ring with a hole", joined(testCircle(21.4, 22.6, 19.1), testCircle(20.7, 23.3, 9.45, false))},
        {"teeth narrower than a pixel",
         polygon({{2.3, 44.0}, {2.6, 4.1}, {3.1, 38.2}, {3.7, 4.1}, {4.2, 38.2}, {4.8, 4.1}, {5.3, 38.2},
                  {30.7, 4.1}, {30.7, 44.0}})},
    };
    const SRECT whole{0, kRowSide, 0, kRowSide};
    // The right bound stays at the full width so that the strip remains inside the clip; a cut
    // there would leave the second scene with one fill. The non-zero left bound also marks the
    // setting as clipped in the trace text.
    const SRECT clipped{5, kRowSide, 3, kRowSide - 6};
    std::vector<Setting> settings;
    // Each factor adds five settings: two opacities with and without blending, and one opaque
    // clipped one.
    for (int32_t factor : {2, 4, 8, 16}) {
        for (int32_t alpha : {255, 100}) {
            settings.push_back({factor, alpha, false, whole});
            settings.push_back({factor, alpha, true, whole});
        }
        settings.push_back({factor, 255, false, clipped});
    }
    for (const Shape& shape : shapes) {
        for (const Setting& c : settings) {
            SCOPED_TRACE(testing::Message() << shape.name << ", factor " << c.factor << ", alpha " << c.alpha
                                            << (c.blend ? ", blending" : "")
                                            << (c.bounds.xmin != 0 ? ", clipped" : ""));
            const std::vector<uint32_t> alone = paintOneFillScene(shape, c, false);
            const std::vector<uint32_t> runs = paintOneFillScene(shape, c, true);
            // Counts differences instead of stopping at the first, so a failure tells how
            // widespread it is.
            int32_t differing = 0;
            for (int32_t y = 0; y < kRowSide; ++y) {
                // Stops before column 44, which leaves out the strip in column 45 and one column
                // on its left.
                for (int32_t x = 0; x < kRowSide - 4; ++x)
                    differing += alone[size_t(y * kRowSide + x)] != runs[size_t(y * kRowSide + x)];
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

} // namespace
} // namespace coreplayer
