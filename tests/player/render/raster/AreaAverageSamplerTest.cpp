// Smoothed bitmap fills drawn smaller than their bitmap average the pixels
// under each output pixel's footprint.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/AreaAverageSampler.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"

namespace coreplayer {
namespace {

// A locked core of one row of 0xAARRGGBB words, stored in the format.
void makeRow(SBitmapCore& core, uint32_t format, const std::vector<uint32_t>& words)
{
    const auto width = int32_t(words.size());
    BitmapPalette palette;
    palette.count = uint32_t(words.size());
    for (size_t i = 0; i < words.size(); ++i)
        palette.colors[i] = words[i];
    ASSERT_TRUE(core.createBits(format, width, 1, format == bmIndexed8 ? &palette : nullptr, false, true));
    core.lockBits();
    for (int32_t x = 0; x < width; ++x) {
        if (format == bmIndexed8)
            core.pixels()[x] = uint8_t(x);
        else if (format == bmArgb32)
            std::memcpy(core.pixels() + 4 * x, &words[size_t(x)], 4);
    }
}

struct Sampled {
    uint32_t word;
    int32_t position[2];
};

Sampled sampleOne(SBitmapCore& core, bool clipped, bool transparent, int32_t x, int32_t a, int32_t d)
{
    RColor fill;
    fill.setBitmap(nullptr, &core, MATRIX{}, clipped, true);
    fill.setBlend(transparent ? RColor::kTransparent : RColor::kOpaque);
    const BitmapSamplerRecord record{&fill, &core, a, 0, 0, d};
    WidePixel out{9, 9, 9, 9};
    Sampled s{0, {x, 0}};
    areaAverageSpan(record, s.position, 1, &out);
    s.word = uint32_t(out.alpha) << 24 | uint32_t(out.red) << 16 | uint32_t(out.green) << 8 | out.blue;
    return s;
}

// Halving (a = 0x20000) from a quarter into column 1 weighs columns 1, 2
// and 3 by 255 - 0x40, 256 and 0x40 (times the first row's 255, >> 8:
// 190, 255, 63); one reciprocal of the weight sum 508 scales the sums.
TEST(AreaAverageSamplerTest, FootprintsWeighTheirPartlyCoveredEdges)
{
    const uint32_t kBlack = 0xff000000, kBlue = 0xff0000ff, kRed = 0xffff0000;
    struct Case {
        const char* name;
        uint32_t format;
        std::vector<uint32_t> row;
        bool clipped;
        bool transparent;
        int32_t x;
        uint32_t expected;
    } const cases[] = {
        {"three columns, 32-bit", bmArgb32, {kRed, kBlack, kBlack, kBlue}, true, false, 0x14000, 0xfe00001f},
        {"three columns, palette", bmIndexed8, {kRed, kBlack, kBlack, kBlue}, true, false, 0x14000, 0xfe00001f},
        // From column 2.5 the footprint reaches column 4: the last column
        // again when clipped, column 0 when repeated.
        {"clamped past the right edge", bmArgb32, {kBlack, kBlack, kBlack, kBlue}, true, false, 0x28000, 0xfe0000bf},
        {"wrapped past the right edge", bmArgb32, {kBlack, kBlack, kBlack, kBlue}, false, false, 0x28000, 0xfe000080},
        // An opaque bitmap whose stored alpha is 0 shows the nearest pixel
        // rather than nothing; a transparent fill shows nothing.
        {"opaque fill, clear pixels", bmArgb32, {0x00110000, 0x00220000, 0x00330000, 0x00440000}, true, false, 0x14000,
         0x00220000},
        {"transparent fill, clear pixels", bmArgb32, {0x00110000, 0x00220000, 0x00330000, 0x00440000}, true, true,
         0x14000, 0},
        {"4-bit pixels", bmIndexed4, {kRed, kRed, kRed, kRed}, true, false, 0x14000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SBitmapCore core;
        makeRow(core, c.format, c.row);
        const Sampled s = sampleOne(core, c.clipped, c.transparent, c.x, 0x20000, 0x10000);
        EXPECT_EQ(s.word, c.expected) << std::hex << s.word;
        EXPECT_EQ(s.position[0], c.x + 0x20000) << "the position advances";
        core.unlockBits();
    }
}

// 257 by 257 white pixels sum to more than 32 bits per channel.
TEST(AreaAverageSamplerTest, LargeOpaqueFootprintsStayWhite)
{
    SBitmapCore core;
    ASSERT_TRUE(core.createBits(bmArgb32, 300, 300, nullptr, false, true));
    core.lockBits();
    std::memset(core.pixels(), 0xff, size_t(core.rowBytes()) * 300);
    RColor fill;
    fill.setBitmap(nullptr, &core, MATRIX{}, true, true);
    const BitmapSamplerRecord record{&fill, &core, 0x1000000, 0, 0, 0x1000000};
    WidePixel out;
    int32_t position[2] = {0x8000, 0x8000};
    areaAverageSpan(record, position, 1, &out);
    EXPECT_EQ(out.red, 255);
    EXPECT_EQ(out.alpha, 255);
    core.unlockBits();
}

// Black and white columns drawn at a third of their size: sampled at
// pixel centres they stay black or white, averaged they turn grey.
TEST(AreaAverageSamplerTest, SmoothedMinifiedFillsAverageWhenTheStageAllowsIt)
{
    SBitmapCore core;
    ASSERT_TRUE(core.createBits(bmArgb32, 48, 1, nullptr, false, true));
    core.lockBits();
    for (int32_t x = 0; x < 48; ++x) {
        const uint32_t word = x % 2 ? 0xffffffff : 0xff000000;
        std::memcpy(core.pixels() + 4 * x, &word, 4);
    }
    core.unlockBits();
    for (const bool averaged : {false, true}) {
        SCOPED_TRACE(averaged ? "averaged" : "bilinear");
        std::vector<uint32_t> pixels(16 * 4, 0);
        RasterContext context;
        context.beginPaint(nullptr, nullptr, 1);
        context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), 16 * 4, 4, kDestinationAlpha32);
        context.setPaintBounds(SRECT{0, 16, 0, 4});
        context.setSwfVersion(10);
        context.setRenderFlags(RasterContext::kSmoothBitmaps | (averaged ? RasterContext::kAverageMinifiedBitmaps : 0));
        context.resetEdges();
        RColor fill;
        fill.setBitmap(nullptr, &core, MATRIX{}, false, true);
        BitmapFill& record = *fill.bitmapFill();
        record.a = 0x30000;
        record.d = 0x10000;
        record.b = record.c = record.tx = record.ty = 0;
        fill.prepare(&context);
        REdge edges[2];
        for (int32_t i = 0; i < 2; ++i) {
            edges[i].x1 = edges[i].x2 = i == 0 ? 0 : 16;
            edges[i].y1 = 0;
            edges[i].y2 = 4;
            edges[i].rule = REdge::kEvenOdd;
            edges[i].fill0 = &fill;
        }
        edges[0].next = &edges[1];
        context.addEdges(edges, &fill, nullptr, nullptr);
        context.renderRuns(0, 4);
        for (int32_t x = 0; x < 16; ++x) {
            const uint32_t green = pixels[size_t(16 + x)] >> 8 & 0xff;
            if (averaged) {
                EXPECT_GT(green, 40u) << x;
                EXPECT_LT(green, 215u) << x;
            } else {
                EXPECT_TRUE(green == 0 || green == 255) << x << ": " << green;
            }
        }
    }
}

} // namespace
} // namespace coreplayer
