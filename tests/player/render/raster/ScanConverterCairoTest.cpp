// Polygons painted by the scan converter at factor 1 against cairo without
// anti-aliasing: cairo samples each pixel at its centre, this converter each
// row at its top and each column at its middle, so cairo draws the path half
// a pixel lower. Only ties may differ.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <string>
#include <vector>

#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"

namespace coreplayer {
namespace {

struct ScanPoint {
    int32_t x, y;
};
using ScanContour = std::vector<ScanPoint>;

constexpr int32_t kScanSide = 64;

std::vector<REdge> scanEdges(const std::vector<ScanContour>& contours, RColor* fill, uint8_t rule)
{
    std::vector<REdge> edges;
    for (const ScanContour& contour : contours) {
        for (size_t i = 0; i < contour.size(); ++i) {
            ScanPoint a = contour[i], b = contour[(i + 1) % contour.size()];
            if (a.y == b.y)
                continue;
            REdge edge;
            edge.direction = 1;
            if (a.y > b.y) {
                std::swap(a, b);
                edge.direction = 255;
            }
            edge.x1 = a.x;
            edge.y1 = a.y;
            edge.x2 = b.x;
            edge.y2 = b.y;
            edge.fill0 = fill;
            edge.rule = rule;
            edges.push_back(edge);
        }
    }
    for (size_t i = 0; i + 1 < edges.size(); ++i)
        edges[i].next = &edges[i + 1];
    return edges;
}

std::vector<uint32_t> scanOurs(const std::vector<ScanContour>& contours, uint8_t rule)
{
    std::vector<uint32_t> pixels(kScanSide * kScanSide, 0);
    RasterContext context;
    context.beginPaint(nullptr, nullptr, 1);
    // No surface object: the pixels above are the destination.
    context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), kScanSide * 4, kScanSide,
                              kDestinationAlpha32);
    context.setPaintBounds(SRECT{0, kScanSide, 0, kScanSide});
    context.resetEdges();
    RColor fill;
    fill.setSolid(nullptr, 255, 255, 255, 255);
    fill.prepare(&context);
    std::vector<REdge> edges = scanEdges(contours, &fill, rule);
    context.addEdges(edges.data(), &fill, nullptr, nullptr);
    context.renderRuns(0, kScanSide);
    return pixels;
}

std::vector<uint32_t> scanCairo(const std::vector<ScanContour>& contours, uint8_t rule)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kScanSide, kScanSide);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, rule == REdge::kNonZero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_translate(cr, 0, 0.5);
    for (const ScanContour& contour : contours) {
        cairo_move_to(cr, contour[0].x, contour[0].y);
        for (size_t i = 1; i < contour.size(); ++i)
            cairo_line_to(cr, contour[i].x, contour[i].y);
        cairo_close_path(cr);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
    cairo_surface_flush(surface);
    std::vector<uint32_t> pixels(kScanSide * kScanSide);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < kScanSide; ++y)
        std::memcpy(pixels.data() + y * kScanSide, data + y * stride, kScanSide * 4);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return pixels;
}

TEST(ScanConverterCairoTest, PolygonsAtFactorOneMatchCairosSamples)
{
    const ScanContour star{{32, 2}, {40, 60}, {4, 22}, {60, 22}, {24, 60}};
    const ScanContour outer{{4, 4}, {60, 4}, {60, 60}, {4, 60}};
    const ScanContour hole{{20, 20}, {44, 20}, {44, 44}, {20, 44}};
    const ScanContour squareA{{5, 5}, {40, 5}, {40, 40}, {5, 40}};
    const ScanContour squareB{{25, 25}, {59, 25}, {59, 59}, {25, 59}};
    struct Case {
        const char* what;
        std::vector<ScanContour> contours;
        uint8_t rule;
    } const cases[] = {
        {"triangle", {{{3, 3}, {61, 17}, {20, 58}}}, REdge::kEvenOdd},
        {"star, even-odd", {star}, REdge::kEvenOdd},
        {"star, non-zero", {star}, REdge::kNonZero},
        {"ring with a hole", {outer, hole}, REdge::kEvenOdd},
        {"overlapping squares of one orientation", {squareA, squareB}, REdge::kNonZero},
        {"near-horizontal sliver", {{{0, 30}, {63, 31}, {63, 33}, {0, 31}}}, REdge::kEvenOdd},
        {"crossing the clip", {{{-20, -10}, {90, 20}, {30, 100}}}, REdge::kNonZero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> ours = scanOurs(c.contours, c.rule);
        const std::vector<uint32_t> judged = scanCairo(c.contours, c.rule);
        int filled = 0, differing = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            filled += judged[i] != 0;
            differing += (ours[i] != 0) != (judged[i] != 0);
            if (ours[i] != 0)
                EXPECT_EQ(ours[i], 0xffffffffu);
        }
        EXPECT_GT(filled, 0);
        // Ties: a row or column boundary that falls exactly on a sample.
        EXPECT_LE(differing, std::max(3, filled / 50)) << differing << " of " << filled;
        RecordProperty(std::string("differing_") + std::to_string(&c - cases), differing);
    }
}

} // namespace
} // namespace coreplayer
