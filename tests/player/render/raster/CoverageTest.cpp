// Coverage cases of the anti-aliased runs: partial sub-rows give partial
// alpha, a pixel cut between two opaque fills averages them, in linear light
// at factors 8 and 16, and stacked fills keep their order.

#include <gtest/gtest.h>

#include <vector>

#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"

namespace coreplayer {
namespace {

// Paints rectangles given in sub-pixels into an 8 x 4 pixel image, so that tests can compare the
// coverage of single pixels with fractions worked out by hand. The constructor readies the
// context, each addRect then adds a fill and its two vertical edges, and paint renders the whole
// image once all rectangles are in. Later rectangles lie over earlier ones. The scene owns the
// pixels, fills and edges that the context works with through pointers.
struct CoverageScene {
    explicit CoverageScene(int32_t factor, bool linearLight = false) : pixels(8 * 4, 0)
    {
        context.beginPaint(nullptr, nullptr, factor);
        // A row is 8 pixels of 4 bytes, hence the 32.
        context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), 32, 4, kDestinationAlpha32);
        context.setPaintBounds(SRECT{0, 8, 0, 4});
        context.setLinearLight(linearLight);
        context.resetEdges();
    }

    // A rectangle in sub-pixels, filled with an opaque or translucent grey.
    void addRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t level, int32_t alpha = 255)
    {
        // Held by pointer because the edges store the fill's address, which must not move when the
        // vector grows for another rectangle.
        fills.push_back(std::make_unique<RColor>());
        RColor& fill = *fills.back();
        fill.setSolid(nullptr, level, level, level, alpha);
        fill.prepare(&context);
        edges.push_back(std::make_unique<REdge[]>(2));
        REdge* pair = edges.back().get();
        pair[0].fill0 = pair[1].fill0 = &fill;
        pair[0].x1 = pair[0].x2 = x0;
        pair[1].x1 = pair[1].x2 = x1;
        pair[0].y1 = pair[1].y1 = y0;
        pair[0].y2 = pair[1].y2 = y1;
        pair[0].next = &pair[1];
        context.addEdges(pair, &fill, nullptr, nullptr);
    }

    uint32_t paint(int32_t x, int32_t y)
    {
        // Rows are counted in sub-rows here, 4 * factor for the full height. One call fills every
        // pixel, so tests read the others from the array afterwards.
        context.renderRuns(0, 4 * context.factor());
        return pixels[size_t(y * 8 + x)];
    }

    std::vector<uint32_t> pixels;
    RasterContext context;
    std::vector<std::unique_ptr<RColor>> fills;
    std::vector<std::unique_ptr<REdge[]>> edges;
};

TEST(CoverageTest, TwoOfFourSubRowsGiveHalfAlpha)
{
    CoverageScene scene(4);
    // Sub-rows 5 and 6 fall in pixel row 1, which spans 4 to 7; the end is exclusive. Half of 255
    // rounds down to 127, or 0x7f, in all channels of premultiplied white.
    scene.addRect(0, 5, 32, 7, 255);
    EXPECT_EQ(scene.paint(3, 1), 0x7f7f7f7fu);
    EXPECT_EQ(scene.pixels[0], 0u);
}

TEST(CoverageTest, ARunFromColumnOneAndAHalfToThreeAndAQuarter)
{
    CoverageScene scene(4);
    // Sub-columns 6 to 12 are filled: 6 and 7 in pixel 1, all of pixel 2, and 12 alone in pixel 3.
    scene.addRect(6, 0, 13, 16, 255);
    scene.paint(0, 0);
    EXPECT_EQ(scene.pixels[1] >> 24, 127u) << "2 of 4 sub-columns";
    EXPECT_EQ(scene.pixels[2] >> 24, 255u);
    EXPECT_EQ(scene.pixels[3] >> 24, 63u) << "1 of 4 sub-columns";
    EXPECT_EQ(scene.pixels[4], 0u);
}

TEST(CoverageTest, HalfBlackHalfWhiteInLinearLight)
{
    struct Case {
        int32_t factor;
        bool linear;
        uint32_t level;
    } const cases[] = {{8, false, 127}, {8, true, 188}, {16, true, 188}, {4, true, 127}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << (c.linear ? " linear" : ""));
        CoverageScene scene(c.factor, c.linear);
        scene.addRect(0, 0, 8 * c.factor, 4 * c.factor, 0);
        // White covers the left half of pixel 0 at every factor, as the coordinates grow with it.
        scene.addRect(0, 0, c.factor / 2, 4 * c.factor, 255);
        const uint32_t pixel = scene.paint(0, 2);
        EXPECT_EQ(pixel >> 24, 255u);
        EXPECT_NEAR(double(pixel & 0xff), double(c.level), 1.0);
        EXPECT_EQ(scene.pixels[1], 0xff000000u);
    }
}

TEST(CoverageTest, TranslucentFillsOverOpaqueOnesKeepTheirOrder)
{
    CoverageScene scene(4);
    scene.addRect(0, 0, 32, 16, 200);
    // Starts at pixel 2, so pixel 0 keeps the plain grey.
    scene.addRect(8, 0, 32, 16, 0, 128);
    scene.paint(0, 0);
    EXPECT_EQ(scene.pixels[0], 0xffc8c8c8u);
    // 200 under black at alpha 128: 200 * (256 - 128) >> 8.
    EXPECT_EQ(scene.pixels[3], 0xff646464u);
}

} // namespace
} // namespace coreplayer
