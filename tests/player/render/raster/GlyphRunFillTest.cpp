// Glyph run fills painted by the scan converter: a grey run over white
// judged against cairo masking the same coverage in the same colour, and
// LCD runs giving what their row painter gives; both alone on their rows,
// beside a sloped edge, whose rows are resolved from sub-rows, and there
// under a fill ending inside a pixel row, whose sub-rows then hold
// different fills.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "player/render/raster/GlyphRowPainter.h"
#include "player/render/raster/GlyphRunList.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"
#include "tests/player/render/raster/TestEdgeLists.h"

namespace coreplayer {
namespace {

constexpr int32_t kSide = 32;
constexpr int32_t kFactor = 4;

// A glyph's coverage, rows bottom first as glyph images keep them.
struct GreyGlyph {
    int32_t x, y, width, height;
    std::vector<uint8_t> pixels;
};

// A ring-like glyph of varied coverage.
GreyGlyph ringGlyph(int32_t x, int32_t y)
{
    GreyGlyph g{x, y, 9, 7, {}};
    for (int32_t row = 0; row < g.height; ++row)
        for (int32_t column = 0; column < g.width; ++column)
            g.pixels.push_back(uint8_t((row * 37 + column * 53) % 256));
    return g;
}

GlyphEntry entryOf(const GreyGlyph& g, uint32_t color)
{
    GlyphEntry e;
    e.xmin = g.x;
    e.xmax = g.x + g.width;
    e.ymin = g.y;
    e.ymax = g.y + g.height;
    e.color = color;
    e.image = {&g, g.pixels.data(), uint16_t(g.width), uint16_t(g.height)};
    return e;
}

std::vector<TestSegment> rectangle(double x0, double y0, double x1, double y1)
{
    return {testLine(x0, y0, x1, y0), testLine(x1, y0, x1, y1), testLine(x1, y1, x0, y1), testLine(x0, y1, x0, y0)};
}

// A white sliver right of every glyph whose sloped side makes each row's
// scan go through sub-rows, while the glyphs' own stretch of the row holds
// the same fills on every sub-row. White over white, it changes no pixel.
std::vector<TestSegment> slopedSliver()
{
    return {testLine(30.25, 0, 31.75, 0), testLine(31.75, 0, 31.5, kSide), testLine(31.5, kSide, 30.5, kSide),
            testLine(30.5, kSide, 30.25, 0)};
}

// What shares the glyphs' rows, changing no pixel by more than a level:
// white on white, and a white fill of the least opacity above the glyphs.
enum class Company { kNone, kSlopedSliver, kFillEndingMidRow };

const char* nameOf(Company company)
{
    switch (company) {
    case Company::kSlopedSliver:
        return "beside a slope";
    case Company::kFillEndingMidRow:
        return "beside a slope, under a fill ending inside row 5";
    default:
        return "alone";
    }
}

// White under the run fill, both over the whole square.
std::vector<uint32_t> paintOverWhite(RColor& glyphs, Company company)
{
    std::vector<uint32_t> pixels(size_t(kSide * kSide), 0);
    RasterContext context;
    context.beginPaint(nullptr, nullptr, kFactor);
    context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), kSide * 4, kSide, kDestinationAlpha32);
    context.setPaintBounds(SRECT{0, kSide, 0, kSide});
    context.resetEdges();
    RColor white;
    white.setSolid(nullptr, 255, 255, 255, 255);
    white.prepare(&context);
    glyphs.prepare(&context);
    const std::vector<TestPiece> area = testMonotonePieces(rectangle(0, 0, kSide, kSide), kFactor);
    std::vector<REdge> below = testEdgesFromPieces(area, &white, REdge::kNonZero);
    std::vector<REdge> above = testEdgesFromPieces(area, &glyphs, REdge::kNonZero);
    context.addEdges(below.data(), &white, nullptr, nullptr);
    context.addEdges(above.data(), &glyphs, nullptr, nullptr);
    RColor clear;
    clear.setSolid(nullptr, 255, 255, 255, 1);
    clear.prepare(&context);
    std::vector<REdge> band;
    if (company == Company::kFillEndingMidRow) {
        band = testEdgesFromPieces(testMonotonePieces(rectangle(0, 0, kSide, 5.5), kFactor), &clear,
                                   REdge::kNonZero);
        context.addEdges(band.data(), &clear, nullptr, nullptr);
    }
    RColor sliver;
    sliver.setSolid(nullptr, 255, 255, 255, 255);
    sliver.prepare(&context);
    std::vector<REdge> sloped;
    if (company != Company::kNone) {
        sloped = testEdgesFromPieces(testMonotonePieces(slopedSliver(), kFactor), &sliver, REdge::kNonZero);
        context.addEdges(sloped.data(), &sliver, nullptr, nullptr);
    }
    context.renderRuns(0, kSide * kFactor);
    return pixels;
}

TEST(GlyphRunFillTest, GreyRunsPaintTheirCoverageAsCairoMasksIt)
{
    const GreyGlyph first = ringGlyph(3, 4);
    const GreyGlyph second = ringGlyph(20, 18);
    for (const Company company : {Company::kNone, Company::kSlopedSliver, Company::kFillEndingMidRow})
    for (const uint32_t color : {0xff000000u, 0xff2080c0u}) {
        SCOPED_TRACE(testing::Message() << std::hex << color << " " << nameOf(company));
        auto* list = new GlyphRunList;
        list->addGlyph(entryOf(first, color), {});
        list->addGlyph(entryOf(second, color), {});
        RColor fill;
        fill.setGlyphRun(list, false);
        ASSERT_EQ(fill.kind(), RColor::kGlyphsGrey);
        ASSERT_EQ(fill.glyphRun(), list);
        const std::vector<uint32_t> ours = paintOverWhite(fill, company);

        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, (color >> 16 & 0xff) / 255.0, (color >> 8 & 0xff) / 255.0, (color & 0xff) / 255.0);
        for (const GreyGlyph* g : {&first, &second}) {
            cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, g->width, g->height);
            cairo_surface_flush(mask);
            for (int32_t row = 0; row < g->height; ++row) {
                uint8_t* line = cairo_image_surface_get_data(mask) + row * cairo_image_surface_get_stride(mask);
                for (int32_t column = 0; column < g->width; ++column)
                    line[column] = g->pixels[size_t((g->height - 1 - row) * g->width + column)];
            }
            cairo_surface_mark_dirty(mask);
            cairo_mask_surface(cr, mask, g->x, g->y);
            cairo_surface_destroy(mask);
        }
        cairo_surface_flush(surface);
        int32_t worst = 0;
        for (int32_t y = 0; y < kSide; ++y) {
            const auto* judged = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface)
                                                                   + y * cairo_image_surface_get_stride(surface));
            for (int32_t x = 0; x < kSide; ++x)
                for (int32_t shift : {0, 8, 16})
                    worst = std::max(worst, std::abs(int32_t(ours[size_t(y * kSide + x)] >> shift & 0xff)
                                                     - int32_t(judged[x] >> shift & 0xff)));
        }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        EXPECT_LE(worst, 2) << "every channel within two levels of cairo's";
    }
}

void expectLcdRunPaintedAsItsPainterComposites(const GlyphEntry& entry, Company company)
{
    auto* list = new GlyphRunList;
    list->addGlyph(entry, {});
    RColor fill;
    fill.setGlyphRun(list, true);
    ASSERT_EQ(fill.kind(), RColor::kGlyphsLcd);
    const std::vector<uint32_t> ours = paintOverWhite(fill, company);

    GlyphRunList expectedList;
    expectedList.addGlyph(entry, {});
    GlyphRowPainter painter(expectedList);
    std::vector<WidePixel> span(kSide, WidePixel{255, 255, 255, 255});
    painter.compositeLcd(5, 0, kSide, span.data());
    for (int32_t x = 0; x < kSide; ++x) {
        const uint32_t got = ours[size_t(5 * kSide + x)];
        EXPECT_EQ(got >> 16 & 0xff, span[size_t(x)].red) << "column " << x;
        EXPECT_EQ(got >> 8 & 0xff, span[size_t(x)].green) << "column " << x;
        EXPECT_EQ(got & 0xff, span[size_t(x)].blue) << "column " << x;
    }
    EXPECT_EQ(ours[size_t(4 * kSide + 11)], 0xffffffffu) << "the row above is untouched";
}

TEST(GlyphRunFillTest, LcdRunsPaintWhatTheirRowPainterComposites)
{
    // Three LCD pixels on row 5, the middle one's sub-pixels half covered.
    const std::vector<uint32_t> words = {0x00ff8000, 0x00808080, 0x000080ff};
    std::vector<uint8_t> bytes;
    for (const uint32_t w : words)
        for (int32_t b = 0; b < 4; ++b)
            bytes.push_back(uint8_t(w >> (8 * b)));
    GlyphEntry entry;
    entry.xmin = 10;
    entry.xmax = 13;
    entry.ymin = 5;
    entry.ymax = 6;
    entry.color = 0xff000000;
    entry.image = {&bytes, bytes.data(), 3, 1};
    for (const Company company : {Company::kNone, Company::kSlopedSliver, Company::kFillEndingMidRow}) {
        SCOPED_TRACE(nameOf(company));
        expectLcdRunPaintedAsItsPainterComposites(entry, company);
    }
}

} // namespace
} // namespace coreplayer
