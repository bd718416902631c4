// The moves out of a camera's frame buffer: rows stored bottom-up come out
// from the picture's top as ARGB words with the alpha forced on, from 4- and
// 3-byte pixels; the region a script's rectangle gives; a mirrored row.

#include "player/media/camera/CameraPixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace coreplayer {
namespace {

// A width x height frame whose pixel at (x, y from the top) has blue x,
// green y and red 0x80, stored bottom-up with bytesPerPixel bytes each.
std::vector<uint8_t> frameOf(int32_t width, int32_t height, int32_t bytesPerPixel)
{
    std::vector<uint8_t> frame(size_t(width) * height * bytesPerPixel, 0);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* pixel = &frame[(size_t(height - 1 - y) * width + x) * bytesPerPixel];
            pixel[0] = uint8_t(x);
            pixel[1] = uint8_t(y);
            pixel[2] = 0x80;
        }
    }
    return frame;
}

uint32_t expected(int32_t x, int32_t y) { return 0xFF800000u | uint32_t(y) << 8 | uint32_t(x); }

TEST(CameraPixelsTest, FramesComeOutFromTheTopWithAlphaOn)
{
    for (int32_t bytesPerPixel : {4, 3}) {
        SCOPED_TRACE(bytesPerPixel);
        const std::vector<uint8_t> frame = frameOf(5, 4, bytesPerPixel);
        const CameraFrameView view{frame.data(), 5, 4, bytesPerPixel};
        EXPECT_EQ(cameraPixelAt(view, 0, 0), expected(0, 0));
        EXPECT_EQ(cameraPixelAt(view, 4, 3), expected(4, 3));

        // A bitmap larger than the frame keeps what lies outside it; a
        // smaller one takes the frame's top-left corner.
        std::vector<uint32_t> large(7 * 6, 0x12345678u);
        copyFrameToBitmap(view, reinterpret_cast<uint8_t*>(large.data()), 7 * 4, 7, 6);
        EXPECT_EQ(large[0], expected(0, 0));
        EXPECT_EQ(large[3 * 7 + 4], expected(4, 3));
        EXPECT_EQ(large[3 * 7 + 5], 0x12345678u);
        EXPECT_EQ(large[4 * 7], 0x12345678u);
        std::vector<uint32_t> small(3 * 2, 0);
        copyFrameToBitmap(view, reinterpret_cast<uint8_t*>(small.data()), 3 * 4, 3, 2);
        EXPECT_EQ(small[5], expected(2, 1));
    }
}

TEST(CameraPixelsTest, ARectangleGivesItsOverlapWithTheFrame)
{
    const struct {
        int32_t xmin, xmax, ymin, ymax;
        int32_t x1, x2, y1, y2;
        size_t count;
    } cases[] = {
        {1, 3, 1, 3, 1, 3, 1, 3, 4},
        {-5, 100, -5, 100, 0, 10, 0, 8, 80},
        // Empty, or wholly outside the frame: the empty region.
        {0, 0, 0, 5, CameraRegion::kEmpty, CameraRegion::kEmpty, CameraRegion::kEmpty, CameraRegion::kEmpty, 0},
        {20, 30, 0, 5, CameraRegion::kEmpty, CameraRegion::kEmpty, CameraRegion::kEmpty, CameraRegion::kEmpty, 0},
        {-9, -1, 0, 5, CameraRegion::kEmpty, CameraRegion::kEmpty, CameraRegion::kEmpty, CameraRegion::kEmpty, 0},
        {0, 4, 8, 9, CameraRegion::kEmpty, CameraRegion::kEmpty, CameraRegion::kEmpty, CameraRegion::kEmpty, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xmin << " " << c.xmax << " " << c.ymin << " " << c.ymax);
        const CameraRegion region = cameraRegionFor(c.xmin, c.xmax, c.ymin, c.ymax, 10, 8);
        EXPECT_EQ(region.x1, c.x1);
        EXPECT_EQ(region.x2, c.x2);
        EXPECT_EQ(region.y1, c.y1);
        EXPECT_EQ(region.y2, c.y2);
        EXPECT_EQ(region.pixelCount(), c.count);
    }

    const std::vector<uint8_t> frame = frameOf(10, 8, 4);
    const CameraRegion region = cameraRegionFor(2, 4, 5, 7, 10, 8);
    std::vector<uint32_t> words(5, 0);
    copyRegionToWords({frame.data(), 10, 8, 4}, region, words.data());
    EXPECT_EQ(words, (std::vector<uint32_t>{expected(2, 5), expected(3, 5), expected(2, 6), expected(3, 6), 0}));
}

TEST(CameraPixelsTest, AMirroredRowReversesWholePixelsAtAnyAlignment)
{
    const uint8_t source[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    uint8_t destination[14] = {};
    copyPixelsReversed(destination + 1, source + 1, 12);
    const uint8_t mirrored[14] = {0, 9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4, 0};
    EXPECT_EQ(std::memcmp(destination, mirrored, sizeof mirrored), 0);
}

} // namespace
} // namespace coreplayer
