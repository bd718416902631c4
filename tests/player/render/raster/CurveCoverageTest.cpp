// Coverage of curved outlines at every factor, judged by cairo two ways:
// its unaliased samples at factor times the size, half a sub-pixel lower
// (the converter samples each sub-row at its top), averaged over factor x
// factor blocks; and its own anti-aliasing at the pixel size. cairo gets the
// very pieces the converter gets, each quadratic as its exact cubic.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/render/raster/REdge.h"
#include "tests/player/render/raster/TestEdgeLists.h"
#include "tests/player/render/raster/TestPaint.h"
#include "tools/scene/Scene.h"

namespace coreplayer {
namespace {

constexpr int32_t kCurveSide = 64;

std::vector<int> curveOurs(const std::vector<TestPiece>& pieces, uint8_t rule, int32_t factor)
{
    const std::vector<uint32_t> pixels = testPaintWhite(pieces, rule, factor, kCurveSide);
    std::vector<int> coverage;
    for (uint32_t p : pixels)
        coverage.push_back(int(p >> 24));
    return coverage;
}

std::vector<int> curveCairo(const std::vector<TestPiece>& pieces, uint8_t rule, int32_t factor, bool exact)
{
    const int side = exact ? kCurveSide * factor : kCurveSide;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, side, side);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, exact ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    // cairo flattens curves to within its tolerance, 0.1 of its units by
    // default: a judge of curves needs a much finer one.
    cairo_set_tolerance(cr, 0.001);
    cairo_set_fill_rule(cr, rule == REdge::kNonZero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    if (exact)
        cairo_translate(cr, 0, 0.5);
    else
        cairo_scale(cr, 1.0 / factor, 1.0 / factor);
    scene::traceCairoPieces(cr, pieces);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<int> coverage(kCurveSide * kCurveSide);
    for (int y = 0; y < kCurveSide; ++y) {
        for (int x = 0; x < kCurveSide; ++x) {
            if (!exact) {
                coverage[size_t(y * kCurveSide + x)] = data[y * stride + x];
                continue;
            }
            int covered = 0;
            for (int sy = 0; sy < factor; ++sy)
                for (int sx = 0; sx < factor; ++sx)
                    covered += data[(y * factor + sy) * stride + x * factor + sx] != 0;
            coverage[size_t(y * kCurveSide + x)] = covered * 255 / (factor * factor);
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return coverage;
}

// For a person to look at: both pictures and their difference, written
// only when a case failed.
void curveWriteFailure(const std::string& name, const std::vector<int>& ours, const std::vector<int>& judged)
{
    scene::writeFailureComparison(testing::TempDir(), "curve-coverage-" + name,
                                  scene::greyPicture(ours, kCurveSide, kCurveSide),
                                  scene::greyPicture(judged, kCurveSide, kCurveSide));
}

struct CurveCase {
    const char* what;
    std::vector<TestSegment> path;
    uint8_t rule;
};

std::vector<CurveCase> curveCases()
{
    std::vector<TestSegment> ring = testCircle(32, 32, 28);
    for (const TestSegment& s : testCircle(32.3, 31.6, 13.5, false))
        ring.push_back(s);
    std::vector<TestSegment> letterO = testCircle(30.4, 33.2, 21.7);
    for (const TestSegment& s : testCircle(31.1, 33.9, 15.2))
        letterO.push_back(s);
    return {
        {"circle", testCircle(32, 32, 25.3), REdge::kNonZero},
        {"ring, wound the other way inside", ring, REdge::kNonZero},
        {"letter o, even-odd", letterO, REdge::kEvenOdd},
        {"leaf of two quadratics",
         {testCurve(10.2, 50.7, 10.6, 12.1, 54.3, 12.4), testCurve(54.3, 12.4, 53.9, 50.2, 10.2, 50.7)},
         REdge::kNonZero},
        {"0.3-pixel sliver",
         {testCurve(5.1, 20.2, 32, 60, 59.3, 20.6), testLine(59.3, 20.6, 59.3, 20.9),
          testCurve(59.3, 20.9, 32, 60.3, 5.1, 20.5), testLine(5.1, 20.5, 5.1, 20.2)},
         REdge::kEvenOdd},
        {"near-horizontal curve",
         {testCurve(0.5, 30.2, 32, 31.9, 63.5, 30.4), testLine(63.5, 30.4, 63.5, 34.7), testLine(63.5, 34.7, 0.5, 34.7),
          testLine(0.5, 34.7, 0.5, 30.2)},
         REdge::kNonZero},
        {"circle crossing the clip", testCircle(50.3, 19.8, 40.1), REdge::kNonZero},
    };
}

// Pixels whose neighbours the exact coverage shows all empty or all full.
bool curveIsInterior(const std::vector<int>& exact, int x, int y)
{
    const int centre = exact[size_t(y * kCurveSide + x)];
    if (centre != 0 && centre != 255)
        return false;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= kCurveSide || ny >= kCurveSide)
                continue;
            if (exact[size_t(ny * kCurveSide + nx)] != centre)
                return false;
        }
    }
    return true;
}

// Pixels of the judged picture that differ from a right or lower neighbour.
int curveBoundaryPixels(const std::vector<int>& judged)
{
    int count = 0;
    for (int y = 0; y < kCurveSide; ++y) {
        for (int x = 0; x < kCurveSide; ++x) {
            const int here = judged[size_t(y * kCurveSide + x)];
            const bool right = x + 1 < kCurveSide && judged[size_t(y * kCurveSide + x + 1)] != here;
            const bool below = y + 1 < kCurveSide && judged[size_t((y + 1) * kCurveSide + x)] != here;
            count += right || below;
        }
    }
    return count;
}

TEST(CurveCoverageTest, CurvesMatchCairosSamplesAtEveryFactor)
{
    for (int32_t factor : {1, 2, 4, 8, 16}) {
        for (const CurveCase& c : curveCases()) {
            SCOPED_TRACE(testing::Message() << c.what << " at factor " << factor);
            const std::vector<TestPiece> pieces = testMonotonePieces(c.path, factor);
            const std::vector<int> ours = curveOurs(pieces, c.rule, factor);
            const std::vector<int> judged = curveCairo(pieces, c.rule, factor, true);
            int worst = 0, differing = 0;
            for (size_t i = 0; i < ours.size(); ++i) {
                const int difference = std::abs(ours[i] - judged[i]);
                worst = std::max(worst, difference);
                differing += difference != 0;
            }
            const bool failedBefore = HasFailure();
            if (factor == 1) {
                // Ties: a curve's top or bottom lying on a sample row, where
                // cairo takes the samples beside the extremum and this
                // converter the empty span at it.
                EXPECT_LE(differing, std::max(4, curveBoundaryPixels(judged) / 20));
            } else {
                // The steps are chords of the curve: up to one sub-pixel per
                // sub-row, 1/f of a pixel's coverage.
                EXPECT_LE(worst, 255 / factor + 1);
            }
            if (HasFailure() && !failedBefore)
                curveWriteFailure(std::string(c.what) + "-f" + std::to_string(factor), ours, judged);
        }
    }
}

TEST(CurveCoverageTest, CurvesAgainstCairosAntiAliasing)
{
    const std::vector<CurveCase> cases = curveCases();
    for (int32_t factor : {2, 4, 8, 16}) {
        for (const CurveCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " at factor " << factor);
            const std::vector<TestPiece> pieces = testMonotonePieces(c.path, factor);
            const std::vector<int> ours = curveOurs(pieces, c.rule, factor);
            const std::vector<int> exact = curveCairo(pieces, c.rule, factor, true);
            const std::vector<int> smooth = curveCairo(pieces, c.rule, factor, false);
            int worst = 0, interiorOff = 0, edgePixels = 0, overStep = 0;
            long sumDifference = 0, areaOurs = 0, areaExact = 0;
            for (int y = 0; y < kCurveSide; ++y) {
                for (int x = 0; x < kCurveSide; ++x) {
                    const size_t i = size_t(y * kCurveSide + x);
                    areaOurs += ours[i];
                    areaExact += exact[i];
                    const int difference = std::abs(ours[i] - smooth[i]);
                    if (curveIsInterior(exact, x, y)) {
                        interiorOff += difference != 0;
                        continue;
                    }
                    ++edgePixels;
                    sumDifference += difference;
                    worst = std::max(worst, difference);
                    overStep += difference > 255 / factor;
                }
            }
            const double mean = double(sumDifference) / std::max(edgePixels, 1);
            const bool failedBefore = HasFailure();
            EXPECT_EQ(interiorOff, 0);
            EXPECT_LE(mean, 0.6 * 255 / factor);
            // cairo's own coverage has 15 sub-rows.
            EXPECT_LE(worst, (2.0 / factor + 1.0 / 15) * 255);
            if (factor >= 4 && areaExact / 255 > 1000) {
                EXPECT_NEAR(double(areaOurs), double(areaExact), 0.01 * double(areaExact));
            }
            if (HasFailure() && !failedBefore)
                curveWriteFailure(std::string(c.what) + "-f" + std::to_string(factor) + "-smooth", ours, smooth);
            const std::string key = std::to_string(&c - cases.data()) + "_f" + std::to_string(factor);
            RecordProperty("max_" + key, worst);
            RecordProperty("mean_x10_" + key, int(mean * 10));
            RecordProperty("over_step_permille_" + key, overStep * 1000 / std::max(edgePixels, 1));
        }
    }
}

} // namespace
} // namespace coreplayer
