// Border analysis: a small 32-bit core whose one-pixel frame is transparent
// reads transparent black on and beyond that frame.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {
namespace {

// A frame of alpha 0 with colour bytes left in it, around an opaque inside;
// the frame pixel (opaqueX, opaqueY) is opaque when opaqueX >= 0.
void fillFramed(SBitmapCore& core, int32_t opaqueX, int32_t opaqueY)
{
    // The true argument makes this a lock that withdraws an earlier border result; a plain
    // lockBits() leaves the result standing, which the reading test relies on.
    core.lockBits(true);
    const int32_t width = core.width(), height = core.height();
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            const bool opaque = !frame || (x == opaqueX && y == opaqueY);
            // Colour stays in the transparent pixels, so a red of 0 read from the frame can't have
            // come from memory. An opaqueX of -1 matches no column and leaves the whole frame
            // transparent.
            const uint32_t word = (opaque ? 0xff000000u : 0u) | 0x00304050u;
            std::memcpy(core.pixels() + int64_t(y) * core.rowBytes() + 4 * x, &word, 4);
        }
    }
    core.unlockBits();
}

// Two flags tell the answers apart. A frame with an opaque pixel was examined and found not clear;
// a core past the size limit wasn't examined, so it is neither clear nor checked although its
// frame is transparent. One column more than the limit, 513 x 512, is already too large.
TEST(BorderAnalysisTest, OnlySmallArgbCoresWithATransparentFrameAreClear)
{
    struct Case {
        const char* what;
        uint32_t format;
        int32_t width, height;
        int32_t opaqueX, opaqueY;
        bool clear, checked;
    } const cases[] = {
        {"10 x 10 transparent frame", bmArgb32, 10, 10, -1, -1, true, true},
        {"opaque corner", bmArgb32, 10, 10, 9, 9, false, true},
        {"opaque left edge", bmArgb32, 10, 10, 0, 5, false, true},
        {"opaque right edge", bmArgb32, 10, 10, 9, 5, false, true},
        {"opaque top row", bmArgb32, 10, 10, 4, 0, false, true},
        {"512 x 512 is the largest examined", bmArgb32, 512, 512, -1, -1, true, true},
        {"600 x 600 never", bmArgb32, 600, 600, -1, -1, false, false},
        {"513 x 512 never", bmArgb32, 513, 512, -1, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SBitmapCore core;
        ASSERT_TRUE(core.createBits(c.format, c.width, c.height, nullptr, false, false));
        fillFramed(core, c.opaqueX, c.opaqueY);
        core.analyzeBorder();
        EXPECT_EQ(core.clearBorder(), c.clear);
        EXPECT_EQ(core.borderChecked(), c.checked);
    }
}

// The points lie on the frame, beyond it and just within it. Clamping alone would move x = -3 to
// column 0 and read red 0x30 there, so a 0 shows that the clear border is looked at first. The
// corners of the inside, (1, 1) and (8, 8), must still give the stored pixel.
TEST(BorderAnalysisTest, ClearFrameReadsTransparentBlackBeforeClamping)
{
    SBitmapCore core;
    ASSERT_TRUE(core.createBits(bmArgb32, 10, 10, nullptr, false, false));
    fillFramed(core, -1, -1);
    core.analyzeBorder();
    ASSERT_TRUE(core.clearBorder());
    struct Case {
        int32_t x, y;
        bool inside;
    } const cases[] = {
        {0, 5, false}, {9, 5, false}, {5, 0, false}, {5, 9, false}, {-3, 5, false},
        {12, 5, false}, {1, 1, true}, {8, 8, true}, {4, 5, true},
    };
    core.lockBits();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        WidePixel pixel;
        core.readPixel(c.x, c.y, pixel);
        EXPECT_EQ(pixel.alpha, c.inside ? 255 : 0);
        EXPECT_EQ(pixel.red, c.inside ? 0x30 : 0);
    }
    core.unlockBits();
}

TEST(BorderAnalysisTest, LockForUploadAsksForANewAnalysis)
{
    SBitmapCore core;
    ASSERT_TRUE(core.createBits(bmArgb32, 10, 10, nullptr, false, false));
    fillFramed(core, -1, -1);
    core.analyzeBorder();
    ASSERT_TRUE(core.clearBorder());
    // Writing through the upload lock is enough to withdraw the earlier answer; the next analysis
    // then finds the opaque corner (0, 0).
    fillFramed(core, 0, 0);
    EXPECT_FALSE(core.borderChecked());
    core.analyzeBorder();
    EXPECT_FALSE(core.clearBorder());
    EXPECT_TRUE(core.borderChecked());

    SBitmapCore withoutMemory;
    withoutMemory.createBits(bmArgb32, 10, 10, nullptr, false, false);
    withoutMemory.releaseBits();
    // An analysis with no pixels in memory must not count as done, or pixels that came later would
    // inherit an answer never taken from them.
    withoutMemory.analyzeBorder();
    EXPECT_FALSE(withoutMemory.clearBorder());
    EXPECT_FALSE(withoutMemory.borderChecked());
}

} // namespace
} // namespace coreplayer
