// Bitmap fills painted over a whole destination against cairo drawing the
// same bitmap as a surface pattern with the same mapping, filter and
// extend. Movies of version 8 sample nearest at the destination pixel's
// centre and weigh bilinear neighbours around pixel centres, as cairo does,
// so cairo takes the fill's matrix as it is; version 7 samples at the
// pixel's top-left corner and weighs a bilinear sample from the pixel's
// corner, which cairo is given as a translation of half a pixel.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "player/render/bitmap/BitmapCache.h"
#include "player/render/bitmap/BitmapCacheItem.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/raster/RasterTables.h"

namespace coreplayer {
namespace {

constexpr int32_t kFillSide = 48;
constexpr uint32_t kFillBackground = 0xff406080;

// A bitmap whose neighbouring pixels all differ, premultiplied; with
// translucency its alpha varies too.
void makeTestCore(SBitmapCore& core, int32_t width, int32_t height, bool translucent)
{
    ASSERT_TRUE(core.createBits(bmArgb32, width, height, nullptr, false, true));
    core.setHasAlpha(translucent);
    core.lockBits();
    uint8_t* pixels = core.pixels();
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t alpha = translucent ? uint32_t((x * 37 + y * 91) % 256) : 255;
            const uint32_t red = uint32_t((x * 53 + y * 17) % 256) * alpha / 255;
            const uint32_t green = uint32_t((x * 11 + y * 71 + 40) % 256) * alpha / 255;
            const uint32_t blue = uint32_t((x * 97 + y * 29 + 90) % 256) * alpha / 255;
            const uint32_t word = alpha << 24 | red << 16 | green << 8 | blue;
            std::memcpy(pixels + int64_t(y) * core.rowBytes() + 4 * x, &word, 4);
        }
    }
    core.unlockBits();
}

struct FillMapping {
    double a, b, c, d, tx, ty;
};

int32_t fixed16(double value)
{
    return int32_t(std::lround(value * 65536));
}

// Paints the fill over every pixel of a destination holding the
// background, at factor 1.
struct FillPainter {
    std::vector<uint32_t> pixels;
    RasterContext context;
    RColor fill;

    FillPainter(int32_t version, bool smoothing, int32_t side = kFillSide, int32_t factor = 1,
                uint32_t background = kFillBackground)
        : pixels(size_t(side) * size_t(side), background)
    {
        context.beginPaint(nullptr, nullptr, factor);
        context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), side * 4, side, kDestinationAlpha32);
        context.setPaintBounds(SRECT{0, side, 0, side});
        context.setSwfVersion(version);
        context.setRenderFlags(smoothing ? RasterContext::kSmoothBitmaps : 0);
        context.resetEdges();
    }

    void setUp(SBitmapCore& core, const FillMapping& m, bool clipped, const ColorTransform* transform = nullptr)
    {
        fill.setBitmap(transform, &core, MATRIX{}, clipped, true);
        BitmapFill& record = *fill.bitmapFill();
        record.a = fixed16(m.a);
        record.b = fixed16(m.b);
        record.c = fixed16(m.c);
        record.d = fixed16(m.d);
        record.tx = fixed16(m.tx);
        record.ty = fixed16(m.ty);
        fill.prepare(&context);
    }

    // Between two vertical edges (sub-pixels), over every row.
    void paint(int32_t left = 0, int32_t right = -1)
    {
        const int32_t side = int32_t(std::lround(std::sqrt(double(pixels.size()))));
        const int32_t factor = context.factor();
        REdge edges[2];
        for (int32_t i = 0; i < 2; ++i) {
            edges[i].x1 = edges[i].x2 = i == 0 ? left : right < 0 ? side * factor : right;
            edges[i].y1 = 0;
            edges[i].y2 = side * factor;
            edges[i].rule = REdge::kEvenOdd;
            edges[i].fill0 = &fill;
        }
        edges[0].next = &edges[1];
        context.addEdges(edges, &fill, nullptr, nullptr);
        context.renderRuns(0, side * factor);
    }
};

struct CairoPattern {
    FillMapping mapping;
    bool smooth;
    bool clipped;
    double alpha;
};

// cairo's picture of the bitmap over the background.
std::vector<uint32_t> cairoFill(SBitmapCore& core, const CairoPattern& p)
{
    core.lockBits();
    cairo_surface_t* source = cairo_image_surface_create_for_data(core.pixels(), CAIRO_FORMAT_ARGB32, core.width(),
                                                                  core.height(), core.rowBytes());
    std::vector<uint32_t> out(size_t(kFillSide) * kFillSide, kFillBackground);
    cairo_surface_t* target = cairo_image_surface_create_for_data(reinterpret_cast<uint8_t*>(out.data()),
                                                                  CAIRO_FORMAT_ARGB32, kFillSide, kFillSide,
                                                                  kFillSide * 4);
    cairo_t* cr = cairo_create(target);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
    cairo_matrix_t matrix;
    const FillMapping& m = p.mapping;
    cairo_matrix_init(&matrix, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_filter(pattern, p.smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern, p.clipped ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, p.alpha);
    cairo_surface_flush(target);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    cairo_surface_destroy(source);
    core.unlockBits();
    return out;
}

struct Difference {
    int32_t maxChannel = 0;
    // Pixels with a channel further off than the tolerance.
    int32_t beyond = 0;
};

Difference compare(const std::vector<uint32_t>& ours, const std::vector<uint32_t>& theirs, int32_t tolerance)
{
    Difference d;
    for (size_t i = 0; i < ours.size(); ++i) {
        int32_t worst = 0;
        for (int32_t shift = 0; shift < 32; shift += 8)
            worst = std::max(worst, std::abs(int32_t(ours[i] >> shift & 0xff) - int32_t(theirs[i] >> shift & 0xff)));
        d.maxChannel = std::max(d.maxChannel, worst);
        d.beyond += worst > tolerance;
    }
    return d;
}

// Nearest sampling picks cairo's pixel exactly; a sample point within
// 1/65536 of a pixel boundary may round to the other side in cairo's fixed
// point, so a few pixels of a rotated mapping may differ. Bilinear weights
// are 8 bits here and 7 in cairo: within 3 per channel.
TEST(BitmapFillTest, SamplingMatchesCairosSurfacePatterns)
{
    struct Case {
        const char* name;
        int32_t version;
        bool smooth;
        bool clipped;
        bool translucent;
        FillMapping mapping;
        double alpha;
        int32_t tolerance;
        // Pixels that may differ by more.
        int32_t maxDiffering;
    } const cases[] = {
        {"nearest, repeated, magnified", 8, false, false, false, {0.75, 0, 0, 0.625, 0.3125, -0.15625}, 1, 0, 0},
        {"nearest, clamped, minified", 8, false, true, false, {1.25, 0, 0, 1.375, -3.3125, 2.09375}, 1, 0, 0},
        {"nearest, clamped, mirrored", 8, false, true, true, {-0.875, 0, 0, 0.75, 30.21875, -4.4375}, 1, 1, 0},
        {"nearest, repeated, unscaled translucent", 8, false, false, true, {1, 0, 0, 1, 3, 2}, 1, 1, 0},
        {"nearest, translucent through a table", 8, false, false, false, {0.75, 0, 0, 0.625, 0.3125, -0.15625}, 0.5,
         1, 0},
        {"bilinear, repeated, magnified", 8, true, false, false, {0.4, 0, 0, 0.55, 1.1, 0.3}, 1, 3, 0},
        {"bilinear, clamped, translucent", 8, true, true, true, {0.6, 0, 0, -0.7, -2.2, 15.3}, 1, 3, 0},
        {"bilinear, repeated, slightly minified", 8, true, false, true, {1.3, 0, 0, 1.45, 0.7, 0.2}, 1, 3, 0},
        {"nearest, rotated, version 7", 7, false, false, false, {0.6, 0.35, -0.35, 0.6, 4.3217, -2.1234}, 1, 0, 4},
        {"bilinear, rotated, version 7", 7, true, true, true, {0.6, 0.35, -0.35, 0.6, 4.3217, -2.1234}, 1, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SBitmapCore core;
        makeTestCore(core, 19, 13, c.translucent);
        FillPainter painter(c.version, c.smooth);
        ColorTransform half;
        half.alpha.multiplier = int16_t(std::lround(c.alpha * 256));
        half.flags = c.alpha < 1 ? 1 : 0;
        painter.setUp(core, c.mapping, c.clipped, c.alpha < 1 ? &half : nullptr);
        painter.paint();
        FillMapping corner = c.mapping;
        if (c.version < 8) {
            // cairo samples at the centre: move its pattern back by half a
            // destination pixel, and forward by half a bitmap pixel where it
            // weighs neighbours around pixel centres.
            corner.tx -= (c.mapping.a + c.mapping.c) / 2 - (c.smooth ? 0.5 : 0);
            corner.ty -= (c.mapping.b + c.mapping.d) / 2 - (c.smooth ? 0.5 : 0);
        }
        const Difference d =
            compare(painter.pixels, cairoFill(core, {corner, c.smooth, c.clipped, c.alpha}), c.tolerance);
        EXPECT_LE(d.beyond, c.maxDiffering) << "largest difference " << d.maxChannel;
        RecordProperty(c.name, d.maxChannel);
    }
}

TEST(BitmapFillTest, SmoothingIsSkippedForWholePixelTranslations)
{
    struct Case {
        const char* name;
        int32_t version;
        double tx;
        uint32_t renderFlags;
        bool smoothed;
    } const cases[] = {
        {"whole pixels, version 8", 8, 3, RasterContext::kSmoothBitmaps, false},
        {"half a pixel, version 8", 8, 3.5, RasterContext::kSmoothBitmaps, true},
        {"half a pixel, version 7", 7, 3.5, RasterContext::kSmoothBitmaps, false},
        {"smoothing not allowed", 8, 3.5, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SBitmapCore core;
        makeTestCore(core, 4, 4, false);
        FillPainter painter(c.version, true);
        painter.context.setRenderFlags(c.renderFlags);
        painter.setUp(core, {1, 0, 0, 1, c.tx, 0}, false);
        ASSERT_TRUE(painter.fill.prepared());
        EXPECT_EQ((painter.fill.bitmapFill()->modeBits & BitmapFill::kSmoothing) != 0, c.smoothed);
    }
}

// Repeats wrap every 4 destination pixels for a 4-pixel bitmap, and at
// 32766 pixels for a wider one; a wider clipped bitmap is read to its end.
TEST(BitmapFillTest, RepeatsAtTheBitmapWidthUpTo32766Pixels)
{
    SBitmapCore narrow;
    makeTestCore(narrow, 4, 1, false);
    FillPainter painter(8, false, 16);
    painter.setUp(narrow, {1, 0, 0, 1, 0, 0}, false);
    painter.paint();
    for (int32_t x = 4; x < 16; ++x)
        EXPECT_EQ(painter.pixels[size_t(x)], painter.pixels[size_t(x % 4)]) << x;

    SBitmapCore wide;
    ASSERT_TRUE(wide.createBits(bmArgb32, 40000, 1, nullptr, false, true));
    wide.lockBits();
    auto* words = reinterpret_cast<uint32_t*>(wide.pixels());
    for (int32_t x = 0; x < 40000; ++x)
        words[x] = 0xff000000u | uint32_t(x);
    wide.unlockBits();
    FillPainter widePainter(8, false, 16);
    widePainter.setUp(wide, {1, 0, 0, 1, 32760, 0}, false);
    widePainter.paint();
    for (int32_t x = 0; x < 16; ++x)
        EXPECT_EQ(widePainter.pixels[size_t(x)], 0xff000000u | uint32_t((32760 + x) % 32766)) << x;

    // Clipped and stepping 1000 columns a pixel, the same bitmap shows its
    // columns beyond 32766 and then its last one.
    FillPainter clippedPainter(8, false, 16);
    clippedPainter.setUp(wide, {1000, 0, 0, 1, 30000, 0}, true);
    clippedPainter.paint();
    for (int32_t x = 0; x < 16; ++x)
        EXPECT_EQ(clippedPainter.pixels[size_t(x)], 0xff000000u | uint32_t(std::min(30500 + 1000 * x, 39999))) << x;
}

TEST(BitmapFillTest, IndexedAnd555PixelsAndUnsampledFormats)
{
    BitmapPalette palette;
    palette.count = 2;
    palette.colors[0] = 0xff102030;
    palette.colors[1] = 0x80400000;
    SBitmapCore indexed;
    ASSERT_TRUE(indexed.createBits(bmIndexed8, 2, 1, &palette, false, true));
    indexed.lockBits();
    indexed.pixels()[0] = 0;
    indexed.pixels()[1] = 1;
    indexed.unlockBits();

    SBitmapCore rgb555;
    ASSERT_TRUE(rgb555.createBits(bmRgb555, 1, 1, nullptr, false, true));
    rgb555.lockBits();
    const uint16_t pixel = 31 << 10 | 16 << 5 | 1;
    std::memcpy(rgb555.pixels(), &pixel, 2);
    rgb555.unlockBits();
    const RasterTables& t = rasterTables();

    SBitmapCore twoBit;
    ASSERT_TRUE(twoBit.createBits(bmIndexed2, 4, 1, nullptr, false, true));

    struct Case {
        const char* name;
        SBitmapCore* core;
        uint32_t first, second;
    } const cases[] = {
        // The translucent palette entry lies over the background.
        {"indexed", &indexed, 0xff102030, 0xff000000u | ((0x40 + (0x40 * 128 >> 8)) << 16) | ((0x60 * 128 >> 8) << 8)
                                              | (0x80 * 128 >> 8)},
        {"1-5-5-5", &rgb555, 0xff000000u | t.expand5To8[31] << 16 | t.expand5To8[16] << 8 | t.expand5To8[1],
         0xff000000u | t.expand5To8[31] << 16 | t.expand5To8[16] << 8 | t.expand5To8[1]},
        {"2-bit pixels paint transparent black", &twoBit, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillPainter painter(8, false, 2);
        painter.setUp(*c.core, {1, 0, 0, 1, 0, 0}, false);
        painter.paint();
        EXPECT_EQ(painter.pixels[0], c.first);
        EXPECT_EQ(painter.pixels[1], c.second);
    }
}

// Pixels that go while the fill is prepared paint transparent black, over
// the destination as through the scratch run.
TEST(BitmapFillTest, PixelsGoneAfterPreparationPaintTransparentBlack)
{
    ColorTransform dim;
    dim.red.multiplier = 128;
    dim.flags = 1;
    const ColorTransform* const transforms[] = {nullptr, &dim};
    for (const ColorTransform* transform : transforms) {
        SCOPED_TRACE(transform ? "through a table" : "straight into the row");
        SBitmapCore core;
        makeTestCore(core, 4, 4, false);
        FillPainter painter(8, false, 8);
        painter.setUp(core, {1, 0, 0, 1, 0, 0}, false, transform);
        ASSERT_TRUE(painter.fill.prepared());
        core.releaseBits();
        painter.paint();
        for (const uint32_t pixel : painter.pixels)
            ASSERT_EQ(pixel, 0u);
        painter.fill.releasePrepared();
    }
}

// Lossless tags without alpha store 32-bit pixels with a zero alpha byte:
// the bitmap is opaque all the same, sampled straight into the row, beyond
// a clipped edge, smoothed, through a table, or under an anti-aliased edge.
TEST(BitmapFillTest, OpaqueBitmapsPaintOpaqueWhateverTheirAlphaBytes)
{
    ColorTransform dim;
    dim.red.multiplier = 128;
    dim.flags = 1;
    struct Case {
        const char* name;
        bool smooth;
        FillMapping mapping;
        const ColorTransform* transform;
        int32_t factor;
        int32_t left;
    } const cases[] = {
        {"nearest, past the clipped edge", false, {1, 0, 0, 1, -2, -2}, nullptr, 1, 0},
        {"smoothed", true, {0.5, 0, 0, 0.5, 0.25, 0.25}, nullptr, 1, 0},
        {"through a colour transform", false, {1, 0, 0, 1, -2, -2}, &dim, 1, 0},
        {"under an anti-aliased edge", false, {1, 0, 0, 1, -2, -2}, nullptr, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SBitmapCore core;
        ASSERT_TRUE(core.createBits(bmArgb32, 4, 4, nullptr, false, true));
        core.lockBits();
        for (int32_t i = 0; i < 16; ++i) {
            const uint32_t word = 0x00204060u + uint32_t(i) * 0x0a0000u;
            std::memcpy(core.pixels() + 4 * i, &word, 4);
        }
        core.unlockBits();
        FillPainter painter(8, c.smooth, 8, c.factor, 0);
        painter.setUp(core, c.mapping, true, c.transform);
        painter.paint(c.left);
        for (int32_t y = 0; y < 8; ++y) {
            EXPECT_EQ(painter.pixels[size_t(y * 8 + 1)] >> 24, 255u) << y;
            EXPECT_EQ(painter.pixels[size_t(y * 8 + 7)] >> 24, 255u) << y;
            const uint32_t first = painter.pixels[size_t(y * 8)] >> 24;
            EXPECT_EQ(first, c.left ? 127u : 255u) << y;
        }
    }
}

// A pixel an edge crosses takes the bitmap's colour at that pixel, as the
// run beside it samples it, weighted by its coverage.
TEST(BitmapFillTest, EdgePixelsOfAntiAliasedRowsSampleAsRunsDo)
{
    SBitmapCore core;
    makeTestCore(core, 19, 13, true);
    const FillMapping mapping{0.8, 0, 0, 0.7, 1.3, 0.9};
    FillPainter whole(8, false, 16, 1, 0);
    whole.setUp(core, mapping, true);
    whole.paint();
    // Columns 2.5 to 12.25 at factor 4.
    FillPainter edged(8, false, 16, 4, 0);
    edged.setUp(core, mapping, true);
    edged.paint(10, 49);
    for (int32_t y = 0; y < 16; ++y) {
        SCOPED_TRACE(y);
        for (int32_t x = 3; x < 12; ++x)
            EXPECT_EQ(edged.pixels[size_t(y * 16 + x)], whole.pixels[size_t(y * 16 + x)]) << x;
        const auto scaled = [](uint32_t word, uint32_t covered) {
            uint32_t out = 0;
            for (int32_t shift = 0; shift < 32; shift += 8)
                out |= ((word >> shift & 0xff) * covered * 4 >> 4) << shift;
            return out;
        };
        EXPECT_EQ(edged.pixels[size_t(y * 16 + 2)], scaled(whole.pixels[size_t(y * 16 + 2)], 2));
        EXPECT_EQ(edged.pixels[size_t(y * 16 + 12)], scaled(whole.pixels[size_t(y * 16 + 12)], 1));
        EXPECT_EQ(edged.pixels[size_t(y * 16 + 13)], 0u);
    }
}

class FillTestCacheItem : public BitmapCacheItem {
public:
    using BitmapCacheItem::BitmapCacheItem;
    int32_t category() const override { return 1; }
    uint32_t byteSize() const override { return 0; }
    bool canPurge() const override { return false; }
    void purge() override {}
    void rebuild() override {}
};

// Preparing and queueing a bitmap fill mark its bitmap as just used, so that
// the cache purges it last; an item whose cache has gone is left alone.
TEST(BitmapFillTest, PreparingAndQueueingTouchTheBitmapsCacheItem)
{
    SBitmapCore core;
    makeTestCore(core, 4, 4, false);
    auto cache = std::make_unique<BitmapCache>();
    auto* item = new FillTestCacheItem(cache.get());
    core.setCacheItem(item);
    cache->add(item);
    cache->setClock(7);
    {
        FillPainter painter(8, false, 8);
        painter.setUp(core, {1, 0, 0, 1, 0, 0}, false);
        EXPECT_EQ(core.cacheItem()->stamp(), 7u);
        cache->setClock(9);
        painter.paint();
        EXPECT_EQ(core.cacheItem()->stamp(), 9u);
    }
    cache.reset();
    FillPainter painter(8, false, 8);
    painter.setUp(core, {1, 0, 0, 1, 0, 0}, false);
    painter.paint();
    EXPECT_EQ(core.cacheItem()->stamp(), 9u);
}

// A fill that shows a bitmap at a quarter of its size samples the level two
// halvings down, made for it in the cache of the bitmap's item; without an
// item only the bitmap itself is there to sample.
TEST(BitmapFillTest, AQuarterSizeFillSamplesTheSecondLevel)
{
    SBitmapCore core;
    ASSERT_TRUE(core.createBits(bmArgb32, 32, 32, nullptr, false, false));
    core.lockBits();
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            const uint32_t word = 0xff000000 | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | uint32_t((x ^ y) * 8);
            std::memcpy(core.pixels() + int64_t(y) * core.rowBytes() + 4 * x, &word, 4);
        }
    core.unlockBits();
    BitmapCache cache;
    core.setCacheItem(new FillTestCacheItem(&cache));
    FillPainter painter(8, false, 8);
    painter.setUp(core, {4, 0, 0, 4, 0, 0}, true);
    EXPECT_EQ(painter.fill.bitmapFill()->mipCount, 2);
    painter.paint();
    ASSERT_NE(core.halfLevel(), nullptr);
    SBitmapCore* quarter = core.halfLevel()->halfLevel();
    ASSERT_NE(quarter, nullptr);
    EXPECT_EQ(quarter->width(), 8);
    quarter->lockBits();
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            uint32_t word;
            std::memcpy(&word, quarter->pixels() + int64_t(y) * quarter->rowBytes() + 4 * x, 4);
            EXPECT_EQ(painter.pixels[size_t(y * 8 + x)], word) << x << "," << y;
        }
    quarter->unlockBits();
    painter.fill.releasePrepared();

    SBitmapCore alone;
    ASSERT_TRUE(alone.createBits(bmArgb32, 32, 32, nullptr, false, false));
    FillPainter unlevelled(8, false, 8);
    unlevelled.setUp(alone, {4, 0, 0, 4, 0, 0}, true);
    EXPECT_EQ(unlevelled.fill.bitmapFill()->mipCount, 0);
    EXPECT_EQ(alone.halfLevel(), nullptr);
    unlevelled.fill.releasePrepared();
}

} // namespace
} // namespace coreplayer
