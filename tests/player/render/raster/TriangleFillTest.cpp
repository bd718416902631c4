// Textured triangle fills painted over a whole destination, judged pixel by
// pixel against an oracle that interpolates u * t, v * t and t between the
// vertices in double precision at each pixel's top-left corner, divides,
// and addresses the bitmap as the samplers should: clipped fills clamp the
// position to the bitmap, repeated ones wrap it. The fill divides in single
// precision, so a pixel whose position lies within a rounding of a column
// or row boundary may take either neighbour: the oracle accepts what either
// side of the boundary gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/raster/RasterTables.h"
#include "player/render/raster/TriangleSamplers.h"

namespace coreplayer {
namespace {

constexpr int32_t kTriangleSide = 32;
constexpr uint32_t kTriangleBackground = 0xff204060;

// Neighbouring pixels differ in every channel.
uint32_t triangleTexelWord(int32_t x, int32_t y)
{
    return 0xff000000u | uint32_t((x * 53 + y * 17) % 256) << 16 | uint32_t((x * 11 + y * 71 + 40) % 256) << 8
           | uint32_t((x * 97 + y * 29 + 90) % 256);
}

void makeTriangleCore(SBitmapCore& core, uint32_t format, int32_t width, int32_t height)
{
    BitmapPalette palette;
    palette.count = 256;
    for (uint32_t i = 0; i < 256; ++i)
        palette.colors[i] = 0xff000000u | (i * 7 % 256) << 16 | (255 - i) << 8 | (i * 13 % 256);
    ASSERT_TRUE(core.createBits(format, width, height, format == bmIndexed8 ? &palette : nullptr, false, true));
    core.lockBits();
    uint8_t* pixels = core.pixels();
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = pixels + int64_t(y) * core.rowBytes();
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t word = triangleTexelWord(x, y);
            if (format == bmArgb32) {
                std::memcpy(row + 4 * x, &word, 4);
            } else if (format == bmRgb555) {
                const auto pixel = uint16_t((word >> 9 & 0x7c00) | (word >> 6 & 0x03e0) | (word >> 3 & 0x1f));
                std::memcpy(row + 2 * x, &pixel, 2);
            } else {
                row[x] = uint8_t(word);
            }
        }
    }
    core.unlockBits();
}

// What the bitmap holds at a pixel, as the samplers widen it.
uint32_t storedWord(SBitmapCore& core, int32_t x, int32_t y)
{
    const uint8_t* row = core.pixels() + int64_t(y) * core.rowBytes();
    switch (core.format()) {
    case bmArgb32: {
        uint32_t word;
        std::memcpy(&word, row + 4 * x, 4);
        return word;
    }
    case bmRgb555: {
        // The bitmap's own reader widens as the samplers must.
        WidePixel pixel;
        core.readPixel(x, y, pixel);
        return 0xff000000u | uint32_t(pixel.red) << 16 | uint32_t(pixel.green) << 8 | pixel.blue;
    }
    default:
        return core.getPalette()->colors[row[x]];
    }
}

struct TriangleCase {
    const char* name;
    uint32_t format;
    bool clipped;
    bool smooth;
    TriangleTexel texels[3];
};

void PrintTo(const TriangleCase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr TrianglePoint kTrianglePoints[3] = {{0, 0}, {32, 0}, {0, 32}};

struct Oracle {
    SBitmapCore& core;
    const TriangleCase& c;

    // The interpolated value at (x, y) of the three vertex values.
    static double interpolate(double v0, double v1, double v2, double x, double y)
    {
        const TrianglePoint* p = kTrianglePoints;
        const double d = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
        const double b = ((p[2].y - p[0].y) * (x - p[0].x) - (p[2].x - p[0].x) * (y - p[0].y)) / d;
        const double cc = ((p[1].x - p[0].x) * (y - p[0].y) - (p[1].y - p[0].y) * (x - p[0].x)) / d;
        return v0 + b * (v1 - v0) + cc * (v2 - v0);
    }

    // A 16.16 position along an axis of the size, nudged by slack units.
    int64_t position(double value, int32_t size, int64_t slack) const
    {
        const double scale = c.clipped ? double(size - 1) * 65536 : 65536;
        return std::llrint(value * scale) + slack;
    }

    // Pixel index and weight of the next one along an axis.
    std::pair<int64_t, int32_t> axis(int64_t position, int32_t size) const
    {
        if (c.clipped) {
            const int64_t clamped = std::clamp<int64_t>(position, 0, int64_t(size - 1) * 65536 - 1);
            if (c.smooth)
                return {clamped >> 16, int32_t(clamped >> 8 & 0xff)};
            return {(clamped + 0x7fff) >> 16, 0};
        }
        const int64_t scaled = int64_t(size - 1) * (position & 0xffff);
        if (c.smooth)
            return {scaled >> 16, int32_t(scaled >> 8 & 0xff)};
        return {(scaled + 0x7fff) >> 16, 0};
    }

    uint32_t sampleAt(int64_t u, int64_t v) const
    {
        const auto [column, fx] = axis(u, core.width());
        const auto [row, fy] = axis(v, core.height());
        if (!c.smooth)
            return storedWord(core, int32_t(column), int32_t(row));
        const int32_t right = int32_t(std::min<int64_t>(column + 1, core.width() - 1));
        const uint32_t p[4] = {storedWord(core, int32_t(column), int32_t(row)), storedWord(core, right, int32_t(row)),
                               storedWord(core, int32_t(column), int32_t(row) + 1), storedWord(core, right, int32_t(row) + 1)};
        uint32_t word = 0;
        for (int32_t shift = 0; shift < 32; shift += 8) {
            const auto ch = [shift](uint32_t w) { return int32_t(w >> shift & 0xff); };
            const int32_t top = ch(p[0]) * 256 + fx * (ch(p[1]) - ch(p[0]));
            const int32_t bottom = ch(p[2]) * 256 + fx * (ch(p[3]) - ch(p[2]));
            word |= uint32_t((top * 256 + fy * (bottom - top)) >> 16) << shift;
        }
        return word;
    }

    // Whether the painted word is what the pixel's position, or one a
    // rounding away from it, samples.
    bool accepts(int32_t x, int32_t y, uint32_t painted) const
    {
        const TriangleTexel* t = c.texels;
        const double w = interpolate(t[0].t, t[1].t, t[2].t, x, y);
        const double u = interpolate(t[0].u, t[1].u, t[2].u, x, y) / w;
        const double v = interpolate(t[0].v, t[1].v, t[2].v, x, y) / w;
        const int64_t slackU = std::max<int64_t>(4, std::llabs(position(u, core.width(), 0)) >> 18);
        const int64_t slackV = std::max<int64_t>(4, std::llabs(position(v, core.height(), 0)) >> 18);
        for (int64_t du : {-slackU, int64_t(0), slackU}) {
            for (int64_t dv : {-slackV, int64_t(0), slackV}) {
                const uint32_t expected =
                    sampleAt(position(u, core.width(), du), position(v, core.height(), dv));
                bool close = true;
                for (int32_t shift = 0; shift < 32; shift += 8)
                    close = close && std::abs(int32_t(expected >> shift & 0xff) - int32_t(painted >> shift & 0xff)) <= 1;
                if (expected == painted || (c.smooth && close))
                    return true;
            }
        }
        return false;
    }
};

// Paints the triangle's fill over every pixel of the destination at
// factor 1: the planes reach beyond the triangle, so the square shows the
// bitmap's clamping or repetition as well. singles, when given, gets each
// pixel's colour as the fill gives it one pixel at a time.
std::vector<uint32_t> paintTriangleFill(SBitmapCore& core, const TriangleCase& c,
                                        std::vector<uint32_t>* singles = nullptr)
{
    std::vector<uint32_t> pixels(size_t(kTriangleSide) * kTriangleSide, kTriangleBackground);
    RasterContext context;
    context.beginPaint(nullptr, nullptr, 1);
    context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), kTriangleSide * 4, kTriangleSide,
                              kDestinationAlpha32);
    context.setPaintBounds(SRECT{0, kTriangleSide, 0, kTriangleSide});
    context.setSwfVersion(10);
    context.setRenderFlags(c.smooth ? RasterContext::kSmoothBitmaps : 0);
    context.resetEdges();
    RColor listFill;
    listFill.setBitmap(nullptr, &core, MATRIX{}, c.clipped, true);
    RColor fill;
    fill.setTriangleBitmap(listFill, kTrianglePoints, c.texels);
    fill.prepare(&context);
    REdge edges[2];
    for (int32_t i = 0; i < 2; ++i) {
        edges[i].x1 = edges[i].x2 = i == 0 ? 0 : kTriangleSide;
        edges[i].y1 = 0;
        edges[i].y2 = kTriangleSide;
        edges[i].rule = REdge::kEvenOdd;
        edges[i].fill0 = &fill;
    }
    edges[0].next = &edges[1];
    context.addEdges(edges, &fill, nullptr, nullptr);
    context.renderRuns(0, kTriangleSide);
    for (int32_t y = 0; singles && y < kTriangleSide; ++y) {
        context.row().rowY = y;
        for (int32_t x = 0; x < kTriangleSide; ++x) {
            fill.pixelColor(x);
            const WidePixel& color = fill.color();
            singles->push_back(uint32_t(color.alpha) << 24 | uint32_t(color.red) << 16 | uint32_t(color.green) << 8
                               | color.blue);
        }
    }
    return pixels;
}

// u and v run from -0.5 to 1.5 across the triangle, so both edges of the
// bitmap are crossed; the perspective cases give each vertex its own t.
const TriangleCase kTriangleCases[] = {
    {"ClippedNearestUv", bmArgb32, true, false, {{-0.5, -0.5, 1}, {1.5, -0.5, 1}, {-0.5, 1.5, 1}}},
    {"RepeatedNearestUv", bmArgb32, false, false, {{-0.5, -0.5, 1}, {1.5, -0.5, 1}, {-0.5, 1.5, 1}}},
    {"ClippedSmoothUv", bmArgb32, true, true, {{-0.5, -0.5, 1}, {1.5, -0.5, 1}, {-0.5, 1.5, 1}}},
    {"RepeatedSmoothUv", bmArgb32, false, true, {{-0.5, -0.5, 1}, {1.5, -0.5, 1}, {-0.5, 1.5, 1}}},
    {"ClippedNearestUvt", bmArgb32, true, false, {{-0.5, -0.5, 1}, {3, -1, 2}, {-0.25, 0.75, 0.5}}},
    {"RepeatedNearestUvt", bmArgb32, false, false, {{-0.5, -0.5, 1}, {3, -1, 2}, {-0.25, 0.75, 0.5}}},
    {"ClippedSmoothUvt", bmArgb32, true, true, {{-0.5, -0.5, 1}, {3, -1, 2}, {-0.25, 0.75, 0.5}}},
    {"RepeatedSmoothUvt", bmArgb32, false, true, {{-0.5, -0.5, 1}, {3, -1, 2}, {-0.25, 0.75, 0.5}}},
    // Neither samples smoothed: asked for smoothing, they stay nearest.
    {"Clipped555Uvt", bmRgb555, true, false, {{-0.5, -0.5, 1}, {3, -1, 2}, {-0.25, 0.75, 0.5}}},
    {"RepeatedPaletteUvt", bmIndexed8, false, false, {{-0.5, -0.5, 1}, {3, -1, 2}, {-0.25, 0.75, 0.5}}},
};

class TriangleFillOracleTest : public testing::TestWithParam<TriangleCase> {};

TEST_P(TriangleFillOracleTest, EveryPixelSamplesThePlanesPoint)
{
    const TriangleCase& c = GetParam();
    SBitmapCore core;
    makeTriangleCore(core, c.format, 7, 5);
    const std::vector<uint32_t> painted = paintTriangleFill(core, c);
    core.lockBits();
    const Oracle oracle{core, c};
    int32_t wrong = 0;
    for (int32_t y = 0; y < kTriangleSide; ++y) {
        for (int32_t x = 0; x < kTriangleSide; ++x) {
            const uint32_t word = painted[size_t(y) * kTriangleSide + size_t(x)];
            if (!oracle.accepts(x, y, word) && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") painted " << std::hex << word;
        }
    }
    core.unlockBits();
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriangleFillOracleTest, testing::ValuesIn(kTriangleCases),
                         [](const testing::TestParamInfo<TriangleCase>& info) { return info.param.name; });

TEST(TriangleFillOracleTest, SinglePixelsSampleAsTheRuns)
{
    for (const TriangleCase& c : kTriangleCases) {
        SBitmapCore core;
        makeTriangleCore(core, c.format, 7, 5);
        std::vector<uint32_t> singles;
        EXPECT_EQ(paintTriangleFill(core, c, &singles), singles) << c.name;
    }
}

TEST(TriangleFillOracleTest, SmoothingAskedOfA555BitmapSamplesNearest)
{
    TriangleCase c = kTriangleCases[8];
    SBitmapCore core;
    makeTriangleCore(core, c.format, 7, 5);
    c.smooth = true;
    const std::vector<uint32_t> asked = paintTriangleFill(core, c);
    c.smooth = false;
    EXPECT_EQ(asked, paintTriangleFill(core, c));
}

// A state that samples at (u, v) (16.16 for a clipped layout, 1/65536 of
// the bitmap for a repeated one) at every pixel.
TriangleSpanState constantState(float u, float v, int64_t maxU, int64_t maxV, bool normalised)
{
    TriangleSpanState state;
    state.u = u;
    state.v = v;
    state.w = 1;
    state.maxU = maxU;
    state.maxV = maxV;
    state.normalised = normalised;
    return state;
}

// A 32-bit texture whose every word is its column, 0xff in the alpha byte
// and the row in the red byte.
struct ColumnTexture {
    int32_t width;
    int32_t height;
    std::vector<uint32_t> words;
    TriangleTexture texture;

    ColumnTexture(int32_t w, int32_t h) : width(w), height(h), words(size_t(w) * size_t(h))
    {
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x)
                words[size_t(y) * size_t(w) + size_t(x)] = 0xff000000u | uint32_t(y & 0xff) << 16 | uint32_t(x & 0xffff);
        }
        texture.pixels = reinterpret_cast<const uint8_t*>(words.data());
        texture.rowBytes = int64_t(w) * 4;
        texture.width = w;
        texture.dataBegin = texture.pixels;
        texture.dataEnd = texture.pixels + words.size() * 4;
    }

    WidePixel sample(TriangleSpanState state, bool smooth) const
    {
        WidePixel out;
        triangleSpan32(state, texture, 1, &out, smooth);
        return out;
    }
};

TEST(TriangleSamplerTest, ClampedNegativeUReadsColumnZeroAndNormalisedWraps)
{
    const ColumnTexture t(8, 4);
    const int64_t maxU = 7 * 65536 - 1, maxV = 3 * 65536 - 1;
    for (bool smooth : {false, true}) {
        EXPECT_EQ(t.sample(constantState(-3 * 65536.0f, 65536, maxU, maxV, false), smooth).blue, 0) << smooth;
        EXPECT_EQ(t.sample(constantState(-1, 65536, maxU, maxV, false), smooth).blue, 0) << smooth;
    }
    // 0x4000 is a quarter across: column (7 * 0x4000 + 0x7fff) >> 16 = 2,
    // and so is every whole number of bitmaps away from it.
    for (float u : {float(0x4000), float(0x14000), float(-0xc000), float(0x74000)})
        EXPECT_EQ(t.sample(constantState(u, 0, 7, 3, true), false).blue, 2) << u;
}

// Repeated bitmaps above 8191 pixels and clipped ones above 32767 reach
// every column and row, not column or row 0 alone.
TEST(TriangleSamplerTest, WideAndTallBitmapsAreAddressedWhole)
{
    TrianglePoint points[3] = {{0, 0}, {1, 0}, {0, 1}};
    TriangleTexel texels[3] = {{0.75, 0.75, 1}, {0.75, 0.75, 1}, {0.75, 0.75, 1}};
    for (bool repeated : {true, false}) {
        for (auto [width, height] : {std::pair{40000, 2}, std::pair{2, 40000}, std::pair{9000, 2}, std::pair{2, 9000}}) {
            ColumnTexture t(width, height);
            TriangleMapping mapping;
            triangleMapping(points, texels, width, height, repeated, mapping);
            TriangleSpanState state;
            triangleRowStart(mapping, state, 0, 0);
            const WidePixel pixel = t.sample(state, false);
            const auto expected = [](int32_t size) { return int32_t(std::lround(0.75 * (size - 1))); };
            EXPECT_NEAR(int32_t(pixel.green) << 8 | pixel.blue, expected(width) & 0xffff, 1) << width << " " << repeated;
            EXPECT_NEAR(pixel.red, expected(height) & 0xff, 1) << height << " " << repeated;
        }
    }
}

// A read that would leave the data ends the span: the rest is transparent
// black, not what the run held before.
TEST(TriangleSamplerTest, SpanStoppedAtTheDataEndLeavesTransparentBlack)
{
    ColumnTexture t(4, 3);
    t.texture.dataEnd = t.texture.pixels + 2 * 16;
    const WidePixel stale{1, 2, 3, 4};
    for (bool smooth : {false, true}) {
        // Row 1 is readable, row 2 (and, smoothed, the row under row 1) not.
        TriangleSpanState state = constantState(65536, 65536, 3 * 65536 - 1, 2 * 65536 - 1, false);
        state.dv = 65536;
        WidePixel out[3] = {stale, stale, stale};
        triangleSpan32(state, t.texture, 3, out, smooth);
        EXPECT_EQ(out[0].alpha, smooth ? 0 : 255) << smooth;
        for (const WidePixel& pixel : {out[1], out[2]})
            EXPECT_EQ(pixel.blue | pixel.green | pixel.red | pixel.alpha, 0) << smooth;
    }
}

// Bitmaps no triangle sampler reads, and bitmaps of one row, paint
// transparent black over whatever the run held.
TEST(TriangleSamplerTest, UnsampledBitmapsGiveTransparentBlack)
{
    struct Bitmap {
        uint32_t format;
        int32_t width, height;
    };
    for (const Bitmap& b : {Bitmap{bmArgb32, 6, 1}, Bitmap{bmRgb555, 6, 1}, Bitmap{1, 6, 4}}) {
        SBitmapCore core;
        ASSERT_TRUE(core.createBits(b.format, b.width, b.height, nullptr, false, true));
        core.lockBits();
        std::memset(core.pixels(), 0x5a, size_t(core.rowBytes()) * size_t(b.height));
        core.unlockBits();
        std::vector<uint32_t> destination(16, 0);
        RasterContext context;
        context.beginPaint(nullptr, nullptr, 1);
        context.attachDestination(reinterpret_cast<uint8_t*>(destination.data()), 16, 4, kDestinationAlpha32);
        RColor listFill;
        listFill.setBitmap(nullptr, &core, MATRIX{}, true, true);
        RColor fill;
        TriangleTexel texels[3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
        TrianglePoint points[3] = {{0, 0}, {4, 0}, {0, 4}};
        fill.setTriangleBitmap(listFill, points, texels);
        fill.prepare(&context);
        ASSERT_EQ(fill.kind(), RColor::kTriangleBitmap) << b.format;
        WidePixel run[4];
        std::fill_n(run, 4, WidePixel{9, 9, 9, 9});
        fill.blendRun(0, 4, run);
        for (const WidePixel& pixel : run)
            EXPECT_EQ(pixel.blue | pixel.green | pixel.red | pixel.alpha, 0) << "sampled into the run " << b.format;
        std::fill_n(run, 4, WidePixel{9, 9, 9, 9});
        fill.useTransparentRuns();
        fill.blendRun(0, 4, run);
        for (const WidePixel& pixel : run)
            EXPECT_EQ(pixel.blue | pixel.green | pixel.red | pixel.alpha, 9) << "composited nothing " << b.format;
        fill.pixelColor(1);
        EXPECT_EQ(fill.color().blue | fill.color().green | fill.color().red | fill.color().alpha, 0) << b.format;
    }
}

} // namespace
} // namespace coreplayer
