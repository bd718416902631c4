/*
 * Draws and measures device text, then compares the layout and the pixels with FreeType's reading
 * of the same font file or with exact colours. Surfaces are made cleared and locked, wrapped in a
 * drawing context, and handed to the device between beginDraw and endDraw; the pixels are read
 * back after the bracket closes. Measuring needs just begin and a selected format. The later
 * fixture draws positioned glyph runs, whose transform, rotation and colours come with the call
 * instead of from the device's selection.
 */
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cmath>
#include <cstring>

#include "platform/ios/text/CTDrawingContext.h"
#include "platform/ios/text/DeviceGlyphImages.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/text/device/DeviceGlyphRun.h"
#include "player/text/FontEngineHost.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/device/FontLibraryContext.h"
#include "tests/platform/ios/text/DeviceTextFixture.h"
#include "vm/gc/SpinLock.h"

namespace vyr::test {
namespace {

using coreplayer::CGBitmapSurface;
using coreplayer::EChar;
using coreplayer::SRECT;

// Shared by the surfaces of these tests; being static, it outlives each of them.
TVgc::SpinLock g_surfaceLock;

// Premultiplied pixels, cleared to transparent.
std::unique_ptr<coreplayer::HeapBitmapSurface> surfaceOf(int32_t width, int32_t height)
{
    // The surface is returned still locked, so that contexts and pixel reads can use it at once.
    // Null means that its context or its lock failed, and callers check for that first.
    auto surface = std::make_unique<coreplayer::HeapBitmapSurface>(
        g_surfaceLock, width, height, coreplayer::kPlatformPremultiplied32, coreplayer::kSurfaceCpuAddressable);
    if (!surface->createContext() || !surface->lock(nullptr))
        return nullptr;
    int32_t rowBytes = 0;
    uint8_t* rows = coreplayer::PlatformBitmap::pixelAddress(*surface, SRECT{0, width, 0, height}, &rowBytes);
    // Clears by the row stride, which may be larger than width * 4.
    std::memset(rows, 0, size_t(rowBytes) * size_t(height));
    return surface;
}

uint8_t* rowsOf(CGBitmapSurface& surface, int32_t* rowBytes)
{
    return coreplayer::PlatformBitmap::pixelAddress(surface, SRECT{0, surface.width(), 0, surface.height()},
                                                     rowBytes);
}

// Gives the pixel as one word with alpha in the top byte, then red, green and blue. With rows of
// 160 bytes, pixel (3, 2) is read at byte 2 * 160 + 3 * 4 = 332. The coordinates must lie inside
// the surface, as nothing here checks them.
uint32_t pixelAt(CGBitmapSurface& surface, int32_t x, int32_t y)
{
    int32_t rowBytes = 0;
    const uint8_t* rows = rowsOf(surface, &rowBytes);
    uint32_t value;
    std::memcpy(&value, rows + size_t(y) * size_t(rowBytes) + size_t(x) * 4, 4);
    return value;
}

class DeviceTextDrawingTest : public DeviceTextFixture {
protected:
    // The widths of the run's batches, and the fonts they are in.
    std::vector<CTEDevice::Batch> batchesOf(const std::u16string& text)
    {
        std::vector<EChar> cells = cellsOf(text);
        std::vector<CTEDevice::Batch> batches;
        device->layoutRun(cells.data(), int32_t(cells.size()), field->version, &batches);
        return batches;
    }
    // Resolves the family through the library context of the fixture's own cache, so that the
    // result can be compared by pointer with the fonts of the batches. Each byte is widened to one
    // UTF-16 unit, which is right for ASCII names only.
    fontengine::FontObject* deviceFont(const char* family)
    {
        std::u16string name;
        for (const char* c = family; *c; ++c)
            name += char16_t(*c);
        // The request points into name without owning it, so name has to live until the font is
        // resolved.
        const fontengine::FontStyleRequest request{reinterpret_cast<const uint16_t*>(name.data()),
                                                   int32_t(name.size()), 0, 0};
        int32_t error = 0;
        return fontengine::resolveDeviceFont(&error, cache->engine()->libraryContext(), request);
    }
};

TEST_F(DeviceTextDrawingTest, ThePenAfterASpaceStandsOnAWholePixel)
{
    device->setFallbackLanguage("ja");
    device->begin();
    for (int32_t pixels : {11, 13, 14, 17}) {
        select("_sans", pixels);
        // The ideographic space comes from a fallback font, in a batch of its own.
        for (const char16_t* text : {u"a b", u"a\u00a0c", u"x\u3000y", u"W\tW", u"f\u2009i"}) {
            const std::u16string run = text;
            const std::vector<CTEDevice::Batch> batches = batchesOf(run);
            // Pens are rebuilt from the batches: each starts at its own x and adds its advances in
            // turn. A batch at 3 with advances 7.25 and 3.75 gives the pens 10.25 and 14.
            std::vector<double> pens;
            for (const CTEDevice::Batch& batch : batches) {
                double at = batch.x;
                for (double advance : batch.advances)
                    pens.push_back(at += advance);
            }
            ASSERT_EQ(pens.size(), run.size());
            // The space is the middle character of each text, so pens[1] is the pen just after it.
            // The size check above guards the index and shows that each character got one advance.
            EXPECT_EQ(pens[1], std::floor(pens[1])) << pixels << " after the space of " << int(run[1]);
        }
    }
    device->endDraw();
}

// The language tag is matched without regard to case. Latin letters stay in the selected font, and
// the ideograph opens a second batch in the family of the language.
TEST_F(DeviceTextDrawingTest, AChineseCharacterDrawsInTheFallbackFontOfTheLanguage)
{
    const struct {
        const char* language;
        const char* family;
    } cases[] = {
        {"zh-Hans", "Heiti SC"},
        {"ZH-HANS", "Heiti SC"},
        {"zh-Hant", "Heiti TC"},
        {"ja", "Hiragino Kaku Gothic ProN"},
    };
    for (const auto& c : cases) {
        device->setFallbackLanguage(c.language);
        device->begin();
        select("_sans", 14);
        const std::vector<CTEDevice::Batch> batches = batchesOf(u"Ab\u4e2d");
        ASSERT_EQ(batches.size(), 2u) << c.language;
        // Fonts are compared by pointer: the first batch must use the very engine font the device
        // selected, not an equal one.
        EXPECT_EQ(batches[0].font, device->engineFont());
        EXPECT_EQ(batches[0].glyphs.size(), 2u);
        EXPECT_EQ(batches[1].font, deviceFont(c.family)) << c.language;
        ASSERT_EQ(batches[1].glyphs.size(), 1u);
        EXPECT_NE(batches[1].glyphs[0], 0u);
        // The second batch starts where the first one's pen stopped.
        EXPECT_EQ(batches[1].x, int32_t(batches[0].advances[0] + batches[0].advances[1]));
        EXPECT_EQ(batches[1].advances[0], 14.0) << "an ideograph is one em wide";
        device->endDraw();
    }
}

// A character without a glyph does not split the run. It takes glyph 0 of the selected font, with
// that glyph's own advance, and the letter after it stays in the same batch. The text is four
// UTF-16 units but three glyphs.
TEST_F(DeviceTextDrawingTest, ACharacterNoFontHasKeepsGlyphZeroOfTheSelectedFont)
{
    device->begin();
    select("_sans", 14);
    const std::vector<CTEDevice::Batch> batches = batchesOf(u"a\U0010FFFDb");
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].glyphs.size(), 3u) << "a surrogate pair is one character";
    EXPECT_EQ(batches[0].glyphs[1], 0u);
    int32_t error = 0;
    // The advance is scaled from font units by size / 2048, the units in this font's em, and is
    // not rounded.
    EXPECT_EQ(batches[0].advances[1],
              14.0 * fontengine::getAdvanceWidth(&error, device->engineFont(), 0) / 2048.0);
    device->endDraw();
}

TEST_F(DeviceTextDrawingTest, LetterSpacingCountsFromVersionEight)
{
    for (int32_t version : {7, 8}) {
        field->version = version;
        device->begin();
        coreplayer::ECharFormat format = formatOf("_sans", 14);
        // In twentieths of a pixel: 60 is 3 pixels, and four letters make 12. The last letter is
        // spaced as well, since three gaps would make 9 and miss the tolerance.
        format.letterSpacing = 60;
        device->selectFont(format, version);
        const std::vector<EChar> cells = cellsOf(u"iiii");
        const double spaced = device->measureText(cells.data(), 4, version);
        format.letterSpacing = 0;
        // The format has to be selected again, as the spacing reaches the device through
        // selectFont.
        device->selectFont(format, version);
        const double plain = device->measureText(cells.data(), 4, version);
        EXPECT_NEAR(spaced - plain, version >= 8 ? 12 : 0, 1) << version;
        device->endDraw();
    }
}

// FreeType reads the same file at the same size, unhinted.
struct FreeTypeRun {
    explicit FreeTypeRun(const char* path, int32_t pixels)
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, path, 0, &face);
        // A width of 0 tells FreeType to use the height for both directions.
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
    }
    ~FreeTypeRun()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    // FreeType gives scaled advances in 16.16 fixed point, hence the division. Without hinting
    // they keep their fractions, which makes them comparable with the device's. A failed call
    // leaves the value at 0.
    double advance(uint32_t glyph)
    {
        FT_Fixed value = 0;
        FT_Get_Advance(face, glyph, FT_LOAD_NO_HINTING, &value);
        return value / 65536.0;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

TEST_F(DeviceTextDrawingTest, AdvancesAndHeightAgreeWithFreeType)
{
    const std::u16string text = u"Hello, world: the quick brown fox jumps over 13 lazy dogs.";
    for (int32_t pixels : {10, 14, 23}) {
        device->begin();
        select("_sans", pixels);
        FreeTypeRun judge(TEXT_LIBERATION_SANS, pixels);
        double expected = 0;
        int32_t spaces = 0;
        for (char16_t c : text) {
            expected += judge.advance(FT_Get_Char_Index(judge.face, c));
            spaces += c == u' ';
        }
        const std::vector<EChar> cells = cellsOf(text);
        int32_t height = 0;
        const double width = device->measureText(cells.data(), int32_t(cells.size()), 10, &height);
        // Each space may shift the pen by up to a pixel to reach a whole one, so the tolerance
        // grows with the spaces: ten of them here allow 11 pixels.
        EXPECT_NEAR(width, expected, spaces + 1) << pixels;
        const double em = judge.face->units_per_EM;
        // The sum is cut once, not each part: 10.9 above and 2.5 below make 13, where cutting them
        // apart would make 12.
        EXPECT_EQ(height, int32_t(judge.face->ascender * pixels / em + -judge.face->descender * pixels / em))
            << pixels;
        device->endDraw();
    }
    CTEDevice unselected(field.get(), cache.get());
    int32_t height = -1;
    // The temporary cells live until the end of this statement, which covers the call. The height
    // starts at -1 to show that it is set to 0 even when nothing is measured.
    EXPECT_EQ(unselected.measureText(cellsOf(u"a").data(), 1, 10, &height), 0) << "no face selected";
    EXPECT_EQ(height, 0);
}

// What ink covers: its box and its summed coverage.
struct Ink {
    // The box starts inside out, its minimum far beyond these surfaces and its maximum at -1, so
    // that the first inked pixel sets all four sides. Without ink it stays that way, and coverage
    // is what tells.
    int32_t xmin = 1 << 20, ymin = 1 << 20, xmax = -1, ymax = -1;
    double coverage = 0;
    void add(int32_t x, int32_t y, double value)
    {
        // Uncovered pixels must not widen the box. Partly covered ones count by their share, so
        // two at a half add up to 1.
        if (value <= 0)
            return;
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
        coverage += value;
    }
};

// The position, not the layout, is judged: the pen advances by FreeType's widths, and both sides
// start the glyph at the same truncated pen. Rounding in the device's own advances can therefore
// not add up along the text.
TEST_F(DeviceTextDrawingTest, EachGlyphDrawsWhereFreeTypeDrawsItAtOurPen)
{
    const std::u16string text = u"Hamburgefonstiv QWxyz 0123";
    for (int32_t pixels : {12, 18, 32}) {
        auto surface = surfaceOf(40 * pixels, 3 * pixels);
        ASSERT_NE(surface, nullptr);
        FreeTypeRun judge(TEXT_LIBERATION_SANS, pixels);
        const int32_t baseline = 2 * pixels;
        double pen = 3;
        for (char16_t c : text) {
            // One glyph at a time, so that each is judged alone.
            int32_t rowBytes = 0;
            // Ink left from the glyph before would enter this one's box and coverage.
            std::memset(rowsOf(*surface, &rowBytes), 0, size_t(surface->getRowBytes()) * size_t(surface->height()));
            CTDrawingContext context(surface.get(), nullptr);
            device->beginDraw(&context);
            select("_sans", pixels);
            const EChar cell{uint16_t(c), 0, 0};
            device->drawRun(&cell, nullptr, 1, 0xFF000000, int32_t(pen), baseline);
            device->endDraw();
            Ink ours, theirs;
            for (int32_t y = 0; y < surface->height(); ++y) {
                // Alpha alone serves as coverage, since the text is black and its colour bytes say
                // nothing.
                for (int32_t x = 0; x < surface->width(); ++x)
                    ours.add(x, y, (pixelAt(*surface, x, y) >> 24) / 255.0);
            }
            const uint32_t glyph = FT_Get_Char_Index(judge.face, c);
            FT_Load_Glyph(judge.face, glyph, FT_LOAD_NO_HINTING);
            FT_Render_Glyph(judge.face->glyph, FT_RENDER_MODE_NORMAL);
            const FT_Bitmap& bitmap = judge.face->glyph->bitmap;
            for (uint32_t row = 0; row < bitmap.rows; ++row) {
                // The bitmap holds just the glyph's own box. bitmap_left leads from the pen to its
                // first column, and bitmap_top counts upward from the baseline to its first row
                // while y grows downward, hence the subtraction: with the baseline at 24 and a top
                // of 9, row 0 is at y 15.
                for (uint32_t column = 0; column < bitmap.width; ++column)
                    theirs.add(int32_t(pen) + judge.face->glyph->bitmap_left + int32_t(column),
                               baseline - judge.face->glyph->bitmap_top + int32_t(row),
                               bitmap.buffer[row * uint32_t(bitmap.pitch) + column] / 255.0);
            }
            const std::string what = std::string(1, char(c)) + " at " + std::to_string(pixels);
            // A space has no ink, so it has no box to compare; the device must then leave the
            // surface empty.
            if (theirs.coverage == 0) {
                EXPECT_EQ(ours.coverage, 0) << what;
            } else {
                EXPECT_NEAR(ours.xmin, theirs.xmin, 1) << what;
                EXPECT_NEAR(ours.xmax, theirs.xmax, 1) << what;
                EXPECT_NEAR(ours.ymin, theirs.ymin, 1) << what;
                EXPECT_NEAR(ours.ymax, theirs.ymax, 1) << what;
                // Two rasterisers differ at the edges, so the boxes may be off by a pixel and the
                // summed coverage by 15 percent.
                EXPECT_NEAR(ours.coverage, theirs.coverage, 0.15 * theirs.coverage) << what;
            }
            pen += judge.advance(glyph);
        }
    }
}

TEST_F(DeviceTextDrawingTest, RectanglesAreOpaqueAndLinesCoverWholePixels)
{
    auto surface = surfaceOf(20, 20);
    ASSERT_NE(surface, nullptr);
    CTDrawingContext context(surface.get(), nullptr);
    device->beginDraw(&context);
    // The right and bottom edges are excluded: this fills x 2 to 5 and y 2 to 4. The frame below
    // differs, as its lines lie on columns 10 and 15 and rows 10 and 14 themselves.
    device->fillRectangle(2, 2, 6, 5, 0x80FF0000);
    device->drawFrame(10, 10, 15, 14, 0xFF0000FF, 0, true, false);
    device->endDraw();
    EXPECT_EQ(pixelAt(*surface, 2, 2), 0xFFFF0000u) << "half-transparent red fills opaque red";
    EXPECT_EQ(pixelAt(*surface, 5, 4), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(*surface, 6, 4), 0u);
    EXPECT_EQ(pixelAt(*surface, 5, 5), 0u);
    // Segments through pixel centres with butt ends: whole pixels along
    // the sides, the corners shared by two half-covered ends.
    for (int32_t x = 11; x <= 14; ++x) {
        EXPECT_EQ(pixelAt(*surface, x, 10), 0xFF0000FFu) << x;
        EXPECT_EQ(pixelAt(*surface, x, 14), 0xFF0000FFu) << x;
        EXPECT_EQ(pixelAt(*surface, x, 9), 0u) << x;
        EXPECT_EQ(pixelAt(*surface, x, 11), 0u) << x;
    }
    for (int32_t y = 11; y <= 13; ++y) {
        EXPECT_EQ(pixelAt(*surface, 10, y), 0xFF0000FFu) << y;
        EXPECT_EQ(pixelAt(*surface, 15, y), 0xFF0000FFu) << y;
        EXPECT_EQ(pixelAt(*surface, 16, y), 0u) << y;
    }
    // Two half-covered ends over each other leave 1 - 0.5 * 0.5 = 0.75 of full coverage, which is
    // about 192 of 255, or 0xC0.
    EXPECT_EQ(pixelAt(*surface, 10, 10) >> 24, 0xC0u);
}

TEST_F(DeviceTextDrawingTest, ADrawingContextClipsToTheBitmapOrItsRectangle)
{
    auto surface = surfaceOf(100, 50);
    ASSERT_NE(surface, nullptr);
    {
        CTDrawingContext whole(surface.get(), nullptr);
        EXPECT_EQ(whole.clip().xmin, 0);
        EXPECT_EQ(whole.clip().xmax, 100);
        EXPECT_EQ(whole.clip().ymin, 0);
        EXPECT_EQ(whole.clip().ymax, 50);
        // An SRECT lists xmin, xmax, ymin, ymax, so this is x 10 to 20 and y 5 to 15. setClip
        // below takes left, top, right, bottom instead.
        const SRECT part{10, 20, 5, 15};
        CTDrawingContext inner(surface.get(), &part);
        device->beginDraw(&inner);
        device->fillRectangle(0, 0, 100, 50, 0xFF00FF00);
        // Narrows what the second fill reaches: red lands from x 12 and above y 7, and the green
        // of the first fill stays visible elsewhere in the rectangle.
        device->setClip(12, 0, 100, 7);
        device->fillRectangle(0, 0, 100, 50, 0xFFFF0000);
        device->endDraw();
    }
    EXPECT_EQ(pixelAt(*surface, 10, 5), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(*surface, 12, 6), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(*surface, 12, 7), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(*surface, 19, 14), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(*surface, 20, 14), 0u);
    EXPECT_EQ(pixelAt(*surface, 9, 5), 0u);
    // The clip went with the contexts.
    CTDrawingContext after(surface.get(), nullptr);
    device->beginDraw(&after);
    device->fillRectangle(0, 0, 1, 1, 0xFF0000FF);
    device->endDraw();
    // Pixel (0, 0) lay outside the earlier rectangle, so colour here shows that no clip stayed
    // behind on the surface.
    EXPECT_EQ(pixelAt(*surface, 0, 0), 0xFF0000FFu);
}

// A surface over a region of a larger one: its pixels start at the region's
// corner.
class RegionSurface final : public CGBitmapSurface {
public:
    RegionSurface(int32_t width, int32_t height)
        : CGBitmapSurface(g_surfaceLock, width, height, coreplayer::kPlatformPremultiplied32,
                          coreplayer::kSurfaceBorrowedPixels | coreplayer::kSurfaceCpuAddressable)
    {
    }
    // Supplies memory for the locked area alone, cleared, while callers go on using the
    // coordinates of the whole surface. The vector owns the pixels and must not be resized while
    // they are mapped; mapping again replaces them.
    bool mapBits() override
    {
        const SRECT& area = lockRect();
        pixels.assign(size_t(area.xmax - area.xmin) * size_t(area.ymax - area.ymin), 0);
        const int32_t rowBytes = (area.xmax - area.xmin) * 4;
        // The negative offset moves the origin so that the region's corner falls on the first
        // byte. For x 10 to 30 and y 20 to 40 a row has 80 bytes and the offset is -(20 * 80 + 10
        // * 4) = -1640. Pixel (11, 22) then lies at 22 * 80 + 44 - 1640 = 164 bytes, which is word
        // 41.
        mapRegion(reinterpret_cast<uint8_t*>(pixels.data()), -(int64_t(area.ymin) * rowBytes + area.xmin * 4),
                  rowBytes);
        setBorrowedPixels(reinterpret_cast<uint8_t*>(pixels.data()));
        return true;
    }
    std::vector<uint32_t> pixels;

protected:
    // No pixels come from here, as mapBits provides them.
    uint8_t* allocatePixels(int32_t, int32_t, int32_t, int32_t) override { return nullptr; }
};

TEST_F(DeviceTextDrawingTest, ARegionSurfaceDrawsFromItsCorner)
{
    RegionSurface surface(64, 64);
    ASSERT_TRUE(surface.createContext());
    const SRECT region{10, 30, 20, 40};
    // The lock comes before the context and names the same region, since the mapped memory covers
    // nothing outside it.
    ASSERT_TRUE(surface.lock(&region));
    CTDrawingContext context(&surface, &region);
    device->beginDraw(&context);
    device->fillRectangle(11, 22, 13, 23, 0xFFFF0000);
    device->endDraw();
    const int32_t width = 20;
    // The fill starts one column and two rows from the region's corner at (10, 20), so its first
    // pixel is word 2 * 20 + 1. It is two pixels wide, as x 13 is excluded.
    EXPECT_EQ(surface.pixels[size_t(2 * width + 1)], 0xFFFF0000u);
    EXPECT_EQ(surface.pixels[size_t(2 * width + 2)], 0xFFFF0000u);
    EXPECT_EQ(surface.pixels[size_t(2 * width + 3)], 0u);
    EXPECT_EQ(surface.pixels[size_t(1 * width + 1)], 0u);
    surface.unlock();
}

// The field's colour transform colours device text in software; in the gpu
// render mode the renderer applies it to the text's pixels instead.
TEST_F(DeviceTextDrawingTest, TheGpuRenderModeDrawsTextInItsOwnColour)
{
    coreplayer::ColorTransform toRed;
    toRed.flags = 1;
    toRed.red.offset = 255;
    // Set once, outside the brackets, and expected to hold for all three modes: endDraw does not
    // reset it.
    device->setDrawColorTransform(toRed);
    struct Case {
        int32_t mode;
        uint32_t solid;
    };
    for (const Case& c : {Case{coreplayer::CorePlayer::kRenderCpu, 0xFFFF0000u},
                          Case{coreplayer::CorePlayer::kRenderGpu, 0xFF000000u},
                          Case{coreplayer::CorePlayer::kRenderDirect, 0xFFFF0000u}}) {
        player->setRenderMode(c.mode);
        auto surface = surfaceOf(40, 40);
        ASSERT_NE(surface, nullptr);
        CTDrawingContext context(surface.get(), nullptr);
        device->beginDraw(&context);
        select("_sans", 30);
        const EChar cell{'I', 0, 0};
        device->drawRun(&cell, nullptr, 1, 0xFF000000, 10, 32);
        device->endDraw();
        int32_t solid = 0;
        for (int32_t y = 0; y < 40; ++y) {
            for (int32_t x = 0; x < 40; ++x) {
                const uint32_t pixel = pixelAt(*surface, x, y);
                solid += pixel == c.solid;
                // Black text turned red has no green or blue at any coverage, so this holds for
                // the soft edges in every mode as well.
                ASSERT_TRUE(pixel == 0 || (pixel & 0x0000FFFF) == 0) << std::hex << pixel;
            }
        }
        // Fully covered pixels are counted, because edge pixels are darker through
        // premultiplication and would match neither colour exactly.
        EXPECT_GT(solid, 20) << c.mode;
    }
}

// What the GPU keeps of a run: drawn in the colour given, into the surface
// given, whatever the bracket's clip and the field's colour transform.
TEST_F(DeviceTextDrawingTest, ARunForTheGpuIsDrawnAsAskedIntoItsScratchSurface)
{
    auto target = surfaceOf(40, 40);
    auto scratch = surfaceOf(40, 40);
    ASSERT_TRUE(target && scratch);
    coreplayer::ColorTransform toRed;
    toRed.flags = 1;
    toRed.red.offset = 255;
    device->setDrawColorTransform(toRed);
    // The clip is the 4 by 4 corner, while the letter is drawn from x 10 on. White pixels in the
    // scratch surface thus show that the bracket's clip does not reach it.
    const SRECT corner{0, 4, 0, 4};
    CTDrawingContext context(target.get(), &corner);
    device->beginDraw(&context);
    EXPECT_EQ(device->drawSurface(), target.get());
    select("_sans", 30);
    const EChar cell{'I', 0, 0};
    device->drawTextInto(*scratch, &cell, 1, 0xFFFFFFFF, 10, 10, 32);
    device->endDraw();
    EXPECT_EQ(device->drawSurface(), nullptr);
    int32_t white = 0;
    for (int32_t y = 0; y < 40; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            white += pixelAt(*scratch, x, y) == 0xFFFFFFFFu;
            // The target must stay untouched, though it is the surface the bracket was opened on.
            ASSERT_EQ(pixelAt(*target, x, y), 0u);
        }
    }
    EXPECT_GT(white, 20);
}

TEST_F(DeviceTextDrawingTest, DrawingOutsideABracketOrWithoutAContextDoesNothing)
{
    auto surface = surfaceOf(8, 8);
    ASSERT_NE(surface, nullptr);
    device->fillRectangle(0, 0, 8, 8, 0xFFFF0000);
    // begin, unlike beginDraw, opens a bracket without a context. A face can be selected in it,
    // but the drawing calls have nowhere to draw and must simply return.
    device->begin();
    select("_sans", 12);
    const EChar cell{'W', 0, 0};
    device->drawRun(&cell, nullptr, 1, 0xFF000000, 0, 6);
    device->fillRectangle(0, 0, 8, 8, 0xFFFF0000);
    device->endDraw();
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(pixelAt(*surface, x, y), 0u) << x << "," << y;
    }
}

// A text-engine line's run in Liberation Sans at 24 pixels, drawn with the
// line's pen at (kPen, kPen) pixels under the factor.
class GlyphRunDrawing : public DeviceTextDrawingTest {
protected:
    static constexpr int32_t kPixels = 24;
    static constexpr int32_t kSide = 120;

    std::unique_ptr<coreplayer::HeapBitmapSurface> draw(int32_t factor, int32_t lineTurns, int32_t runTurns,
                                                         const coreplayer::ColorTransform& colours = {},
                                                         const std::u16string& text = u"Hgb")
    {
        auto surface = surfaceOf(kSide, kSide);
        if (!surface)
            return nullptr;
        coreplayer::GlyphRunTransform transform;
        // Twips to device units at the factor.
        transform.a = transform.d = float(factor) / 20;
        transform.tx = kPen * factor;
        transform.ty = kPen * factor;
        transform.colorTransform = colours;
        coreplayer::DeviceGlyphRun run;
        run.font = deviceFont("Liberation Sans");
        // Run sizes and glyph positions count 2048 to the pixel; itemsOf uses the same unit.
        run.size = kPixels * 2048;
        run.argb = 0xFF000000;
        run.rotation = runTurns;
        const std::vector<coreplayer::DeviceGlyphItem> items = itemsOf(text);
        // Declared after the surface, so it is destroyed before the surface it draws into is
        // returned to the caller.
        CTDrawingContext context(surface.get(), nullptr);
        device->beginDraw(&context);
        device->drawGlyphRun(factor, transform, run, lineTurns, int32_t(items.size()), items.data());
        device->endDraw();
        return surface;
    }
    // Whole-pixel pens one FreeType advance apart, on the line's baseline.
    std::vector<coreplayer::DeviceGlyphItem> itemsOf(const std::u16string& text)
    {
        std::vector<coreplayer::DeviceGlyphItem> items;
        int32_t pen = 0;
        for (char16_t c : text) {
            const uint32_t glyph = FT_Get_Char_Index(judge.face, c);
            items.push_back({pen * 2048, 0, int32_t(glyph)});
            // Each advance is rounded by itself, so that every pen is a whole pixel: 17.33 and
            // 13.35 put the second and third glyph at 17 and 30. FreeType's bitmaps can then be
            // placed at the same pens without a fraction.
            pen += int32_t(std::lround(judge.advance(glyph)));
        }
        return items;
    }
    static Ink inkOf(CGBitmapSurface& surface)
    {
        Ink ink;
        for (int32_t y = 0; y < surface.height(); ++y) {
            for (int32_t x = 0; x < surface.width(); ++x)
                ink.add(x, y, (pixelAt(surface, x, y) >> 24) / 255.0);
        }
        return ink;
    }

    static constexpr int32_t kPen = 60;
    FreeTypeRun judge{TEXT_LIBERATION_SANS, kPixels};
};

TEST_F(GlyphRunDrawing, ARunKeepsItsSizeUnderEveryAntialiasingFactor)
{
    // FreeType's glyphs at our pens.
    Ink theirs;
    // The expected ink is gathered once, at factor-free pixel positions, and compared with the run
    // drawn under each factor.
    for (const coreplayer::DeviceGlyphItem& item : itemsOf(u"Hgb")) {
        FT_Load_Glyph(judge.face, FT_UInt(item.glyph), FT_LOAD_NO_HINTING);
        FT_Render_Glyph(judge.face->glyph, FT_RENDER_MODE_NORMAL);
        const FT_Bitmap& bitmap = judge.face->glyph->bitmap;
        for (uint32_t row = 0; row < bitmap.rows; ++row) {
            for (uint32_t column = 0; column < bitmap.width; ++column)
                theirs.add(kPen + item.x / 2048 + judge.face->glyph->bitmap_left + int32_t(column),
                           kPen - judge.face->glyph->bitmap_top + int32_t(row),
                           bitmap.buffer[row * uint32_t(bitmap.pitch) + column] / 255.0);
        }
    }
    ASSERT_GT(theirs.coverage, 0);
    // At factor 8, twenty divided by the factor in whole numbers is 2, not
    // 2.5: the run came out a fifth small, 19.2 pixels for 24.
    for (int32_t factor : {1, 2, 4, 8}) {
        auto surface = draw(factor, 0, 0);
        ASSERT_NE(surface, nullptr);
        const Ink ours = inkOf(*surface);
        EXPECT_NEAR(ours.xmin, theirs.xmin, 1) << factor;
        EXPECT_NEAR(ours.xmax, theirs.xmax, 1) << factor;
        EXPECT_NEAR(ours.ymin, theirs.ymin, 1) << factor;
        EXPECT_NEAR(ours.ymax, theirs.ymax, 1) << factor;
        EXPECT_NEAR(ours.coverage, theirs.coverage, 0.15 * theirs.coverage) << factor;
    }
    // The scale is 20 / factor with its fraction kept. At factor 8 it cancels the transform's 0.4,
    // as 0.4 * 2.5 is 1, where 2 would leave 0.8 of the size. A factor of 0 gives 0 instead of a
    // division by zero.
    EXPECT_EQ(CTEDevice::glyphRunScale(8), 2.5);
    EXPECT_EQ(CTEDevice::glyphRunScale(0), 0);
}

TEST_F(GlyphRunDrawing, TheLineAndTheRunTurnTheGlyphsTogether)
{
    auto upright = draw(1, 0, 0);
    ASSERT_NE(upright, nullptr);
    // Line and run turns add up modulo 4: one and three make none.
    auto unturned = draw(1, 1, 3);
    ASSERT_NE(unturned, nullptr);
    for (int32_t y = 0; y < kSide; ++y) {
        // No tolerance here: a total of four quarter turns must give the same pixels as none.
        for (int32_t x = 0; x < kSide; ++x)
            ASSERT_EQ(pixelAt(*unturned, x, y), pixelAt(*upright, x, y)) << x << "," << y;
    }
    // Each glyph turns about its pen, counter-clockwise by quarter turns,
    // the pens staying where the line put them: a "b" upright has its ink
    // right of its pen and above it.
    auto b = draw(1, 0, 0, {}, u"b");
    ASSERT_NE(b, nullptr);
    const Ink base = inkOf(*b);
    struct Case {
        int32_t line, run;
        bool leftOfPen, abovePen, sideways;
    };
    // The totals are 0, 1, 2 and 3 quarter turns, split differently between line and run. One turn
    // brings ink from the right of the pen and above it to the left and above; three bring it to
    // the right and below. An odd total also swaps width and height.
    for (const Case& c : {Case{0, 0, false, true, false}, Case{1, 0, true, true, true},
                          Case{0, 2, true, false, false}, Case{2, 1, false, false, true}}) {
        auto surface = draw(1, c.line, c.run, {}, u"b");
        ASSERT_NE(surface, nullptr);
        const Ink turned = inkOf(*surface);
        const std::string what = std::to_string(c.line) + "+" + std::to_string(c.run);
        const int32_t width = base.xmax - base.xmin, height = base.ymax - base.ymin;
        EXPECT_NEAR(turned.xmax - turned.xmin, c.sideways ? height : width, 1) << what;
        EXPECT_NEAR(turned.ymax - turned.ymin, c.sideways ? width : height, 1) << what;
        // Turning moves ink without adding any, so the summed coverage may differ by 3 percent at
        // most.
        EXPECT_NEAR(turned.coverage, base.coverage, 0.03 * base.coverage) << what;
        // One pixel of slack on each side of the pen leaves room for a soft edge.
        if (c.leftOfPen)
            EXPECT_LE(turned.xmax, kPen + 1) << what;
        else
            EXPECT_GE(turned.xmin, kPen - 1) << what;
        if (c.abovePen)
            EXPECT_LE(turned.ymax, kPen + 1) << what;
        else
            EXPECT_GE(turned.ymin, kPen - 1) << what;
    }
}

// The colours travel in the run's own transform here, not through setDrawColorTransform.
TEST_F(GlyphRunDrawing, TheColourTransformOfTheLineColoursTheRun)
{
    coreplayer::ColorTransform toRed;
    toRed.flags = 1;
    toRed.red.offset = 255;
    auto surface = draw(2, 0, 0, toRed);
    ASSERT_NE(surface, nullptr);
    int32_t opaque = 0;
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            const uint32_t pixel = pixelAt(*surface, x, y);
            ASSERT_EQ(pixel & 0xFFFF, 0u) << x << "," << y;
            // Pixels are premultiplied, so pure red carries the same value in red and alpha at any
            // coverage: a half-covered pixel would be 0x80800000.
            ASSERT_EQ(pixel >> 16 & 0xFF, pixel >> 24) << x << "," << y;
            opaque += pixel == 0xFFFF0000;
        }
    }
    EXPECT_GT(opaque, 20);
}

} // namespace
} // namespace vyr::test
