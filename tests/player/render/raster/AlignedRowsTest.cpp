// Rows whose edges are all vertical lines on pixel boundaries are painted
// once per pixel row at factors 2 and 4; sub-rows resume at the next queued
// edge. The result must be what the sub-rows would have given: the fill
// colour exactly inside, nothing outside.

#include <gtest/gtest.h>

#include <vector>

#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "tests/player/render/raster/TestEdgeLists.h"

namespace coreplayer {
namespace {

constexpr int32_t kAlignedSide = 48;

struct AlignedRect {
    int32_t x0, y0, x1, y1;
};

std::vector<TestSegment> alignedRectPath(const AlignedRect& r)
{
    return {testLine(r.x0, r.y0, r.x1, r.y0), testLine(r.x1, r.y0, r.x1, r.y1), testLine(r.x1, r.y1, r.x0, r.y1),
            testLine(r.x0, r.y1, r.x0, r.y0)};
}

// Paints each path with its own fill, in order from the bottom, at the
// factor; words of a premultiplied 32-bit destination.
struct AlignedLayer {
    std::vector<TestSegment> path;
    uint32_t argb;
};

std::vector<uint32_t> alignedPaint(const std::vector<AlignedLayer>& layers, int32_t factor)
{
    std::vector<uint32_t> pixels(kAlignedSide * kAlignedSide, 0);
    RasterContext context;
    context.beginPaint(nullptr, nullptr, factor);
    context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), kAlignedSide * 4, kAlignedSide,
                              kDestinationAlpha32);
    context.setPaintBounds(SRECT{0, kAlignedSide, 0, kAlignedSide});
    context.resetEdges();
    std::vector<std::unique_ptr<RColor>> fills;
    std::vector<std::vector<REdge>> edges;
    for (const AlignedLayer& layer : layers) {
        fills.push_back(std::make_unique<RColor>());
        RColor& fill = *fills.back();
        fill.setSolid(nullptr, int32_t(layer.argb >> 16 & 0xff), int32_t(layer.argb >> 8 & 0xff),
                      int32_t(layer.argb & 0xff), int32_t(layer.argb >> 24));
        fill.prepare(&context);
        edges.push_back(testEdgesFromPieces(testMonotonePieces(layer.path, factor), &fill, REdge::kNonZero));
        context.addEdges(edges.back().data(), &fill, nullptr, nullptr);
    }
    context.renderRuns(0, kAlignedSide * factor);
    return pixels;
}

TEST(AlignedRowsTest, AlignedRectanglesGiveTheFillColourWithHardEdges)
{
    const AlignedRect a{4, 3, 30, 40}, b{20, 10, 44, 20}, c{-8, 30, 60, 36};
    struct Case {
        const char* what;
        std::vector<AlignedLayer> layers;
        // A pixel of the bottom rectangle alone.
        SPOINT inside;
    } const cases[] = {
        {"one opaque rectangle", {{alignedRectPath(a), 0xff3060c0}}, {4, 3}},
        {"a translucent one over it", {{alignedRectPath(a), 0xff3060c0}, {alignedRectPath(b), 0x80ffffff}}, {29, 39}},
        {"across the clip", {{alignedRectPath(c), 0xff00ff00}}, {0, 30}},
    };
    for (const Case& k : cases) {
        const std::vector<uint32_t> reference = alignedPaint(k.layers, 1);
        for (int32_t factor : {2, 4, 8}) {
            SCOPED_TRACE(testing::Message() << k.what << " at factor " << factor);
            const std::vector<uint32_t> painted = alignedPaint(k.layers, factor);
            int differing = 0;
            for (size_t i = 0; i < painted.size(); ++i)
                differing += painted[i] != reference[i];
            EXPECT_EQ(differing, 0);
        }
        EXPECT_EQ(reference[size_t(k.inside.y * kAlignedSide + k.inside.x)], k.layers[0].argb);
    }
}

TEST(AlignedRowsTest, SubRowsResumeAtTheNextQueuedEdge)
{
    // A rectangle down the left, a triangle starting below row 20 on the
    // right: the rows above the triangle may take the shortcut, its rows may
    // not, and the rectangle stays exact throughout.
    const std::vector<TestSegment> rect = alignedRectPath({2, 1, 14, 46});
    const std::vector<TestSegment> triangle{testLine(30.3, 20.6, 45.1, 41.2), testLine(45.1, 41.2, 22.4, 38.9),
                                            testLine(22.4, 38.9, 30.3, 20.6)};
    for (int32_t factor : {2, 4}) {
        SCOPED_TRACE(testing::Message() << "factor " << factor);
        const std::vector<uint32_t> both = alignedPaint({{rect, 0xffffffff}, {triangle, 0xffffffff}}, factor);
        const std::vector<uint32_t> alone = alignedPaint({{triangle, 0xffffffff}}, factor);
        for (int32_t y = 0; y < kAlignedSide; ++y) {
            for (int32_t x = 0; x < kAlignedSide; ++x) {
                const size_t i = size_t(y * kAlignedSide + x);
                const bool inRect = x >= 2 && x < 14 && y >= 1 && y < 46;
                if (inRect)
                    EXPECT_EQ(both[i], 0xffffffffu) << x << "," << y;
                else
                    EXPECT_EQ(both[i], alone[i]) << x << "," << y;
            }
        }
    }
}

} // namespace
} // namespace coreplayer
