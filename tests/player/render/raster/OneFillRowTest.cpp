// Rows of a lone solid fill between two edges are painted from the
// sub-rows' spans without recording runs. They must give the pixels that
// recording and resolving runs gives: the same shape is painted once alone
// and once beside a strip in another fill, which puts more edges in every
// row and sends it through the runs.

#include <gtest/gtest.h>

#include <vector>

#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "tests/player/render/raster/TestEdgeLists.h"

namespace coreplayer {
namespace {

constexpr int32_t kRowSide = 48;

std::vector<uint32_t> paintOneFillScene(const std::vector<TestSegment>& path, int32_t factor, bool withStrip,
                                        bool blendWithDestination, int32_t alpha)
{
    std::vector<uint32_t> pixels(size_t(kRowSide) * kRowSide);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0x80402010u + uint32_t(i % 7) * 0x01010101u;
    RasterContext context;
    context.beginPaint(nullptr, nullptr, factor);
    context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), kRowSide * 4, kRowSide,
                              kDestinationAlpha32);
    context.setPaintBounds(SRECT{0, kRowSide, 0, kRowSide});
    context.row().blendWithDestination = blendWithDestination;
    context.resetEdges();
    RColor fill;
    fill.setSolid(nullptr, 200, 90, 40, alpha);
    fill.prepare(&context);
    std::vector<REdge> edges = testEdgesFromPieces(testMonotonePieces(path, factor), &fill, REdge::kNonZero);
    context.addEdges(edges.data(), &fill, nullptr, nullptr);
    RColor strip;
    strip.setSolid(nullptr, 10, 20, 30, 255);
    strip.prepare(&context);
    const double x0 = kRowSide - 3, x1 = kRowSide - 2;
    std::vector<REdge> stripEdges = testEdgesFromPieces(
        testMonotonePieces({testLine(x0, -1, x1, -1), testLine(x1, -1, x1, kRowSide + 1),
                            testLine(x1, kRowSide + 1, x0, kRowSide + 1), testLine(x0, kRowSide + 1, x0, -1)},
                           factor),
        &strip, REdge::kNonZero);
    if (withStrip)
        context.addEdges(stripEdges.data(), &strip, nullptr, nullptr);
    context.renderRuns(0, kRowSide * factor);
    return pixels;
}

TEST(OneFillRowTest, RowsOfOneFillGiveThePixelsOfResolvedRuns)
{
    struct Shape {
        const char* name;
        std::vector<TestSegment> path;
    } const shapes[] = {
        {"circle", testCircle(22.3, 21.7, 17.4)},
        {"thin diagonal band",
         {testLine(2.2, 1.3, 4.1, 1.3), testLine(4.1, 1.3, 40.6, 44.8), testLine(40.6, 44.8, 38.7, 44.8),
          testLine(38.7, 44.8, 2.2, 1.3)}},
        {"near-horizontal wedge", {testLine(1.5, 10.2, 43.7, 12.9), testLine(43.7, 12.9, 1.5, 14.1),
                                   testLine(1.5, 14.1, 1.5, 10.2)}},
        {"crossing the clip", testCircle(-4.6, 30.2, 20.9)},
        {"a sliver", {testLine(10.1, 3.2, 10.4, 3.2), testLine(10.4, 3.2, 12.7, 40.6), testLine(12.7, 40.6, 10.1, 3.2)}},
    };
    struct Setting {
        int32_t factor, alpha;
        bool blend;
    };
    std::vector<Setting> settings;
    for (int32_t factor : {2, 4, 8, 16}) {
        for (int32_t alpha : {255, 100}) {
            settings.push_back({factor, alpha, false});
            settings.push_back({factor, alpha, true});
        }
    }
    for (const Shape& shape : shapes) {
        for (const Setting& c : settings) {
            SCOPED_TRACE(testing::Message() << shape.name << ", factor " << c.factor << ", alpha " << c.alpha
                                            << (c.blend ? ", blending" : ""));
            const std::vector<uint32_t> alone = paintOneFillScene(shape.path, c.factor, false, c.blend, c.alpha);
            const std::vector<uint32_t> runs = paintOneFillScene(shape.path, c.factor, true, c.blend, c.alpha);
            int32_t differing = 0;
            for (int32_t y = 0; y < kRowSide; ++y) {
                for (int32_t x = 0; x < kRowSide - 4; ++x)
                    differing += alone[size_t(y * kRowSide + x)] != runs[size_t(y * kRowSide + x)];
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

} // namespace
} // namespace coreplayer
