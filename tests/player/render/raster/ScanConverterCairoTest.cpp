// Polygons painted by the scan converter at factor 1 against cairo without
// anti-aliasing: cairo samples each pixel at its centre, this converter each
// row at its top and each column at its middle, so cairo draws the path half
// a pixel lower. Only ties may differ.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "player/render/raster/REdge.h"
#include "tests/player/render/raster/TestEdgeLists.h"
#include "tests/player/render/raster/TestPaint.h"
#include "tools/scene/ScenePictures.h"

namespace coreplayer {
namespace {

struct ScanPoint {
    int32_t x, y;
};
using ScanContour = std::vector<ScanPoint>;

constexpr int32_t kScanSide = 64;

std::vector<uint32_t> scanOurs(const std::vector<ScanContour>& contours, uint8_t rule, int32_t factor = 1)
{
    std::vector<TestSegment> path;
    for (const ScanContour& contour : contours) {
        for (size_t i = 0; i < contour.size(); ++i) {
            const ScanPoint a = contour[i], b = contour[(i + 1) % contour.size()];
            path.push_back(testLine(a.x, a.y, b.x, b.y));
        }
    }
    return testPaintWhite(testMonotonePieces(path, factor), rule, factor, kScanSide);
}

// cairo's unaliased samples at factor times the size, half a sub-pixel
// lower, averaged over factor x factor blocks as the converter averages.
std::vector<uint32_t> scanCairo(const std::vector<ScanContour>& contours, uint8_t rule, int32_t factor = 1)
{
    const int side = kScanSide * factor;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, rule == REdge::kNonZero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_translate(cr, 0, 0.5);
    for (const ScanContour& contour : contours) {
        cairo_move_to(cr, contour[0].x * factor, contour[0].y * factor);
        for (size_t i = 1; i < contour.size(); ++i)
            cairo_line_to(cr, contour[i].x * factor, contour[i].y * factor);
        cairo_close_path(cr);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint32_t> pixels(kScanSide * kScanSide);
    int shift = 0;
    while ((1 << shift) < factor)
        ++shift;
    for (int y = 0; y < kScanSide; ++y) {
        for (int x = 0; x < kScanSide; ++x) {
            uint32_t covered = 0;
            for (int sy = 0; sy < factor; ++sy) {
                for (int sx = 0; sx < factor; ++sx) {
                    uint32_t word;
                    std::memcpy(&word, data + (y * factor + sy) * stride + (x * factor + sx) * 4, 4);
                    covered += word != 0;
                }
            }
            const uint32_t level = (covered * 255) >> (2 * shift);
            pixels[size_t(y * kScanSide + x)] = level * 0x01010101u;
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return pixels;
}

// For a person to look at, written only when a case failed.
void scanWriteFailure(const std::string& name, const std::vector<uint32_t>& ours, const std::vector<uint32_t>& judged)
{
    scene::writeFailureComparison(testing::TempDir(), "scan-coverage-" + name,
                                  scene::Picture{kScanSide, kScanSide, ours},
                                  scene::Picture{kScanSide, kScanSide, judged});
}

struct ScanCase {
    const char* what;
    std::vector<ScanContour> contours;
    uint8_t rule;
};

const ScanContour kScanStar{{32, 2}, {40, 60}, {4, 22}, {60, 22}, {24, 60}};
const ScanContour kScanSquare{{4, 4}, {60, 4}, {60, 60}, {4, 60}};

TEST(ScanConverterCairoTest, PolygonsAtFactorOneMatchCairosSamples)
{
    const ScanContour hole{{20, 20}, {44, 20}, {44, 44}, {20, 44}};
    const ScanContour squareA{{5, 5}, {40, 5}, {40, 40}, {5, 40}};
    const ScanContour squareB{{25, 25}, {59, 25}, {59, 59}, {25, 59}};
    const ScanCase cases[] = {
        {"triangle", {{{3, 3}, {61, 17}, {20, 58}}}, REdge::kEvenOdd},
        {"star, even-odd", {kScanStar}, REdge::kEvenOdd},
        {"star, non-zero", {kScanStar}, REdge::kNonZero},
        {"ring with a hole", {kScanSquare, hole}, REdge::kEvenOdd},
        {"overlapping squares of one orientation", {squareA, squareB}, REdge::kNonZero},
        {"near-horizontal sliver", {{{0, 30}, {63, 31}, {63, 33}, {0, 31}}}, REdge::kEvenOdd},
        {"crossing the clip", {{{-20, -10}, {90, 20}, {30, 100}}}, REdge::kNonZero},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> ours = scanOurs(c.contours, c.rule);
        const std::vector<uint32_t> judged = scanCairo(c.contours, c.rule);
        const bool failedBefore = HasFailure();
        int filled = 0, differing = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            filled += judged[i] != 0;
            differing += (ours[i] != 0) != (judged[i] != 0);
            if (ours[i] != 0) {
                EXPECT_EQ(ours[i], 0xffffffffu);
            }
        }
        EXPECT_GT(filled, 0);
        // Ties: a row or column boundary that falls exactly on a sample.
        EXPECT_LE(differing, std::max(3, filled / 50)) << differing << " of " << filled;
        RecordProperty(std::string("differing_") + std::to_string(&c - cases), differing);
        if (HasFailure() && !failedBefore)
            scanWriteFailure(c.what, ours, judged);
    }
}

TEST(ScanConverterCairoTest, AntiAliasedCoverageAtEveryFactor)
{
    const ScanContour hole{{20, 20}, {44, 21}, {43, 44}, {20, 44}};
    const ScanCase cases[] = {
        {"triangle", {{{3, 3}, {61, 17}, {20, 58}}}, REdge::kEvenOdd},
        {"star, non-zero", {kScanStar}, REdge::kNonZero},
        {"star, even-odd", {kScanStar}, REdge::kEvenOdd},
        {"ring with a hole", {kScanSquare, hole}, REdge::kEvenOdd},
        {"near-vertical sliver", {{{30, 0}, {31, 63}, {32, 63}, {31, 0}}}, REdge::kEvenOdd},
        // Odd heights keep the edges off the sample centres: no ties.
        {"crossing the clip", {{{-21, -10}, {91, 23}, {29, 101}}}, REdge::kNonZero},
    };
    for (int32_t factor : {2, 4, 8, 16}) {
        for (const ScanCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " at factor " << factor);
            const std::vector<uint32_t> ours = scanOurs(c.contours, c.rule, factor);
            const std::vector<uint32_t> judged = scanCairo(c.contours, c.rule, factor);
            const bool failedBefore = HasFailure();
            int worst = 0, edgePixels = 0, off = 0;
            for (size_t i = 0; i < ours.size(); ++i) {
                const int want = int(judged[i] & 0xff);
                const int got = int(ours[i] >> 24);
                edgePixels += want != 0 && want != 255;
                const int difference = std::abs(got - want);
                worst = std::max(worst, difference);
                off += difference > 1;
            }
            // Ties: the 16.16 slope is truncated, so an edge passing within
            // a few 1/65536 of a sample centre (over a shape's height) may
            // land on either side of it; each such sample is one sub-pixel.
            EXPECT_LE(off, std::max(4, edgePixels / 100)) << "worst " << worst;
            EXPECT_LE(worst, 255 / (factor * factor) + 1) << "no more than one sub-pixel apart";
            if (HasFailure() && !failedBefore)
                scanWriteFailure(std::string(c.what) + "-f" + std::to_string(factor), ours, judged);
        }
    }
}

} // namespace
} // namespace coreplayer
