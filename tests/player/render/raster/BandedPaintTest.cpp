// Large passes painted in bands by background workers give the pixels of
// one thread painting alone, bit for bit, and bands are chosen only where
// the pass is tall and large enough.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "player/render/bitmap/CpuCount.h"
#include "player/render/raster/BlendModes.h"
#include "player/render/raster/LayerStack.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "tests/player/render/raster/InstalledWorkerPool.h"
#include "tests/player/render/raster/TestEdgeLists.h"

namespace coreplayer {
namespace {

struct BandedScene {
    int32_t side;
    std::vector<uint32_t> pixels;
    RasterContext context;
    std::vector<std::unique_ptr<RColor>> fills;
    std::vector<std::vector<REdge>> edges;

    BandedScene(int32_t sideIn, int32_t factor, bool banded) : side(sideIn), pixels(size_t(sideIn * sideIn), 0)
    {
        context.setAllowsBackgroundWork(banded);
        context.beginPaint(nullptr, nullptr, factor);
        context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), side * 4, side, kDestinationAlpha32);
        context.setPaintBounds(SRECT{0, side, 0, side});
        context.resetEdges();
    }
    ~BandedScene() { context.releaseBackground(); }

    void add(const std::vector<TestSegment>& path, uint32_t argb, uint8_t rule, const LayerStack* stack = nullptr)
    {
        fills.push_back(std::make_unique<RColor>());
        RColor& fill = *fills.back();
        fill.setSolid(nullptr, int32_t(argb >> 16 & 0xff), int32_t(argb >> 8 & 0xff), int32_t(argb & 0xff),
                      int32_t(argb >> 24));
        fill.prepare(&context);
        edges.push_back(testEdgesFromPieces(testMonotonePieces(path, context.factor()), &fill, rule));
        context.addEdges(edges.back().data(), &fill, nullptr, stack);
    }
};

// Passes of at most 240 x 240 pixels stay on the calling thread.
constexpr int32_t kBandedSide = 241;

// The scenes are drawn on 120 x 120 and painted twice that size.
std::vector<TestSegment> doubled(std::vector<TestSegment> path)
{
    for (TestSegment& s : path) {
        for (double* v : {&s.x0, &s.y0, &s.cx, &s.cy, &s.x1, &s.y1})
            *v *= 2;
    }
    return path;
}

std::vector<uint32_t> bandedPaint(int32_t factor, bool banded, bool curves, int32_t* bands = nullptr)
{
    BandedScene scene(kBandedSide, factor, banded);
    scene.context.addBackground(0x204060, false, nullptr, 0);
    const std::vector<TestSegment> star{testLine(60, 3, 84, 110), testLine(84, 110, 8, 40), testLine(8, 40, 112, 40),
                                        testLine(112, 40, 30, 110), testLine(30, 110, 60, 3)};
    scene.add(doubled(star), 0xffe0c020, REdge::kEvenOdd);
    if (curves) {
        scene.add(doubled(testCircle(55.3, 62.7, 41.2)), 0x90ff3040, REdge::kNonZero);
        scene.add(doubled(testCircle(80.1, 30.4, 25.6)), 0xff10a0f0, REdge::kNonZero);
    }
    LayerStack multiply;
    multiply.pushLevel(0, kBlendMultiply, nullptr);
    scene.add(doubled({testLine(10.5, 70.25, 115.5, 75.5), testLine(115.5, 75.5, 100.25, 118.5),
                       testLine(100.25, 118.5, 10.5, 70.25)}),
              0xc0808080, REdge::kNonZero, &multiply);
    scene.context.paintDirtyBits();
    if (bands)
        *bands = scene.context.lastBandCount();
    return scene.pixels;
}

TEST(BandedPaintTest, AnyNumberOfWorkersGivesTheSingleThreadedPixels)
{
    struct Case {
        int32_t factor;
        bool curves;
    } const cases[] = {{1, false}, {1, true}, {2, true}, {4, true}, {16, true}};
    std::vector<std::vector<uint32_t>> alone;
    for (const Case& c : cases)
        alone.push_back(bandedPaint(c.factor, false, c.curves));
    for (int32_t cpus = 1; cpus <= RasterContext::kMaxBands; ++cpus) {
        InstalledWorkerPool pool(cpus);
        for (size_t k = 0; k < std::size(cases); ++k) {
            const Case& c = cases[k];
            SCOPED_TRACE(testing::Message() << "factor " << c.factor << ", " << cpus << " workers");
            overrideCpuCount(cpus);
            int32_t bands = 0;
            const std::vector<uint32_t> banded = bandedPaint(c.factor, true, c.curves, &bands);
            overrideCpuCount(0);
            EXPECT_EQ(bands, cpus);
            int differing = 0;
            for (size_t i = 0; i < alone[k].size(); ++i)
                differing += banded[i] != alone[k][i];
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST(BandedPaintTest, BandsOnlyForTallAndLargePasses)
{
    struct Case {
        int32_t side;
        int32_t factor;
        int32_t cpus;
        bool allowed;
        int32_t bands;
    } const cases[] = {
        {240, 4, 4, true, 0},   // 57600 pixels
        {241, 4, 4, true, 4},   // 58081 pixels, 964 rows of at least 32
        {241, 4, 4, false, 0},  // the player forbids background work
        {241, 1, 31, true, 0},  // 241 rows, fewer than 8 per CPU
        {241, 2, 10, true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " pixels at factor " << c.factor << ", " << c.cpus << " CPUs");
        InstalledWorkerPool pool(c.cpus);
        overrideCpuCount(c.cpus);
        BandedScene scene(c.side, c.factor, c.allowed);
        scene.context.addBackground(0x102030, false, nullptr, 0);
        scene.context.paintDirtyBits();
        overrideCpuCount(0);
        EXPECT_EQ(scene.context.lastBandCount(), c.bands);
        EXPECT_EQ(scene.pixels.back(), 0xff102030u);
        EXPECT_EQ(scene.pixels.front(), 0xff102030u);
    }
}

// Edges queued without their fills, as a mask's are, still lead the bands to
// those fills: copies the bands made in an earlier pass lie in memory rewound
// since, where the copies of this pass now live.
TEST(BandedPaintTest, EdgesQueuedWithoutFillsGetFreshBandCopies)
{
    constexpr double kSide = kBandedSide;
    constexpr double kHalf = kSide / 2;
    InstalledWorkerPool pool(2);
    overrideCpuCount(2);
    BandedScene scene(kBandedSide, 4, true);
    scene.context.addBackground(0x204060, false, nullptr, 0);
    scene.add({testLine(kHalf, 4, kSide, 4), testLine(kSide, 4, kSide, kSide), testLine(kSide, kSide, kHalf, kSide),
               testLine(kHalf, kSide, kHalf, 4)},
              0xffc02020, REdge::kEvenOdd);
    scene.context.paintDirtyBits();
    ASSERT_EQ(scene.context.lastBandCount(), 2);

    // Activated first in every band, the background's and the left fill's
    // copies take the places of the copies of the first pass.
    std::fill(scene.pixels.begin(), scene.pixels.end(), 0u);
    scene.context.resetEdges();
    scene.context.addBackground(0x204060, false, nullptr, 0);
    scene.add({testLine(0, 0, kHalf, 0), testLine(kHalf, 0, kHalf, kSide), testLine(kHalf, kSide, 0, kSide),
               testLine(0, kSide, 0, 0)},
              0xff2020c0, REdge::kEvenOdd);
    scene.context.addEdges(scene.edges[0].data(), nullptr, nullptr, nullptr);
    scene.context.paintDirtyBits();
    overrideCpuCount(0);
    ASSERT_EQ(scene.context.lastBandCount(), 2);
    for (int32_t y = 4; y < kBandedSide; ++y)
        ASSERT_EQ(scene.pixels[size_t(y * kBandedSide + kBandedSide * 3 / 4)], 0xffc02020u) << "row " << y;
}

} // namespace
} // namespace coreplayer
