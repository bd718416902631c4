// The strokes, scissors and glyph meshes text drawing asks of the GL
// renderer, its device text and its atlas of glyph images, drawn on Mesa's
// OpenGL ES and judged against cairo drawing the same rectangles, outlines,
// segments, glyph outlines and coverage without anti-aliasing.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "player/display/RenderTransform.h"
#include "player/gpu/GpuDeviceText.h"
#include "player/gpu/GpuPathSink.h"
#include "player/gpu/renderer/DeviceTextCache.h"
#include "player/gpu/renderer/GpuAtlasBatcher.h"
#include "player/gpu/renderer/RectPacker.h"
#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GLRendererDrawing.h"
#include "player/render/raster/GlyphQuadSink.h"
#include "player/render/raster/GlyphRunList.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/swf/ShapeParser.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"
#include "tests/player/gpu/renderer/LayerFixture.h"
#include "tests/player/gpu/renderer/RendererDoubles.h"
#include "tools/swf/RecordSink.h"
#include "tools/swf/RecordWriter.h"
#include "vm/gc/SpinLock.h"

namespace coreplayer {
namespace {
namespace gputext {

constexpr int32_t kTwips = 20;
constexpr int32_t kSize = 64;
constexpr uint32_t kGreenArgb = 0xff00ff00;

// What one picture holds at a pixel: its colour as 0xRRGGBB.
using Picture = std::vector<uint32_t>;

struct CairoPicture {
    CairoPicture()
        : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize), cairo_surface_destroy),
          cr(cairo_create(surface.get()), cairo_destroy)
    {
        cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
        colour(kWhiteArgb);
        cairo_paint(cr.get());
    }
    void colour(uint32_t argb)
    {
        cairo_set_source_rgb(cr.get(), (argb >> 16 & 0xff) / 255.0, (argb >> 8 & 0xff) / 255.0, (argb & 0xff) / 255.0);
    }
    Picture pixels()
    {
        cairo_surface_flush(surface.get());
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int32_t stride = cairo_image_surface_get_stride(surface.get());
        Picture out;
        for (int32_t y = 0; y < kSize; ++y) {
            for (int32_t x = 0; x < kSize; ++x)
                out.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xffffff);
        }
        return out;
    }

    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface;
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr;
};

GpuFill solid(uint32_t argb)
{
    GpuFill fill;
    fill.argb = argb;
    return fill;
}

class GLRendererTextTest : public GlslContextFixture {
protected:
    void SetUp() override
    {
        GlslContextFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        screen.emplace(context->gl(), kSize, kSize);
        display.layer = &*screen;
        renderer = std::make_unique<GLRenderer>(display);
        ASSERT_TRUE(renderer->initialize());
        renderer->setSuperSampling(1);
        drawing = std::make_unique<GLRendererDrawing>(*renderer);
        MATRIX::setScaleFixed(MATRIX::kOne / kTwips, MATRIX::kOne / kTwips, toPixels.matrix);
        const SRECT all{0, kSize, 0, kSize};
        ASSERT_TRUE(renderer->beginFrameAndClear(&all, 1, kWhiteArgb));
    }
    void TearDown() override
    {
        drawing.reset();
        renderer.reset();
        screen.reset();
        GlslContextFixture::TearDown();
    }

    // Rows from the top, 0xRRGGBB.
    Picture ours() const
    {
        Picture out;
        for (int32_t y = 0; y < kSize; ++y) {
            for (int32_t x = 0; x < kSize; ++x)
                out.push_back(screen->pixel(x, kSize - 1 - y) >> 8);
        }
        return out;
    }
    static std::vector<std::string> differences(const Picture& got, const Picture& judge)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < kSize * kSize; ++i) {
            if (got[size_t(i)] != judge[size_t(i)])
                out.push_back(std::to_string(i % kSize) + "," + std::to_string(i / kSize));
        }
        return out;
    }
    void fill(uint32_t argb, float xmin, float ymin, float xmax, float ymax)
    {
        ASSERT_TRUE(drawing->fillRectangle(solid(argb), toPixels, nullptr));
        drawing->emitRectangle(xmin * kTwips, ymin * kTwips, xmax * kTwips, ymax * kTwips);
    }

    std::vector<std::string> log;
    RecordingRendererHost display{*this, log};
    std::optional<ScreenLayer> screen;
    std::unique_ptr<GLRenderer> renderer;
    std::unique_ptr<GLRendererDrawing> drawing;
    RenderTransform toPixels;
};

TEST_F(GLRendererTextTest, AFramedBackgroundAndARuleCoverWhatCairoCovers)
{
    // A background with a one-twip border round it on pixel centres, which
    // the renderer widens to a pixel, and a rule three pixels wide.
    fill(kRedArgb, 10.5f, 10.5f, 40.5f, 30.5f);
    ASSERT_TRUE(drawing->beginStroke(solid(kBlueArgb), 1.0f, toPixels));
    drawing->emitFrame(10.5f * kTwips, 10.5f * kTwips, 40.5f * kTwips, 30.5f * kTwips);
    ASSERT_TRUE(drawing->beginStroke(solid(kGreenArgb), 3.0f * kTwips, toPixels));
    drawing->emitSegment(5.0f * kTwips, 45.5f * kTwips, 60.0f * kTwips, 45.5f * kTwips);
    drawing->emitSegment(50.5f * kTwips, 2.0f * kTwips, 50.5f * kTwips, 40.0f * kTwips);
    renderer->endFrame();

    CairoPicture judge;
    cairo_t* cr = judge.cr.get();
    judge.colour(kRedArgb);
    cairo_rectangle(cr, 10.5, 10.5, 30, 20);
    cairo_fill(cr);
    judge.colour(kBlueArgb);
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_rectangle(cr, 10.5, 10.5, 30, 20);
    cairo_stroke(cr);
    judge.colour(kGreenArgb);
    cairo_set_line_width(cr, 3.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr, 5, 45.5);
    cairo_line_to(cr, 60, 45.5);
    cairo_move_to(cr, 50.5, 2);
    cairo_line_to(cr, 50.5, 40);
    cairo_stroke(cr);

    // The four outer corner pixels of the outline are cairo's mitre; the
    // renderer's outline is four sides.
    const std::vector<std::string> diff = differences(ours(), judge.pixels());
    EXPECT_LE(diff.size(), 4u) << ::testing::PrintToString(diff);
}

TEST_F(GLRendererTextTest, AScissorClipsUntilItsPop)
{
    drawing->pushScissor(SRECT{0, 32, 0, kSize});
    fill(kRedArgb, 0, 10, 64, 20);
    drawing->popScissor();
    fill(kBlueArgb, 0, 30, 64, 40);
    renderer->endFrame();

    CairoPicture judge;
    cairo_t* cr = judge.cr.get();
    judge.colour(kRedArgb);
    cairo_rectangle(cr, 0, 10, 32, 10);
    cairo_fill(cr);
    judge.colour(kBlueArgb);
    cairo_rectangle(cr, 0, 30, 64, 10);
    cairo_fill(cr);
    EXPECT_EQ(differences(ours(), judge.pixels()), std::vector<std::string>{});
}

// A glyph of two squares that overlap, both drawn the same way round, in
// twips with fill 1 on their right as a font's glyphs have it.
std::vector<uint8_t> overlappingSquaresGlyph()
{
    using swfbuild::ShapeRecord;
    const auto square = [](int32_t x, int32_t y, int32_t side, std::vector<ShapeRecord>& records) {
        ShapeRecord start = ShapeRecord::change();
        start.moveTo = std::pair{x * kTwips, y * kTwips};
        start.fill1 = 1;
        records.push_back(start);
        const int32_t s = side * kTwips;
        records.push_back(ShapeRecord::straight(s, 0));
        records.push_back(ShapeRecord::straight(0, s));
        records.push_back(ShapeRecord::straight(-s, 0));
        records.push_back(ShapeRecord::straight(0, -s));
    };
    swfbuild::Shape glyph;
    glyph.styles.fills.resize(1);
    square(10, 10, 30, glyph.records);
    square(25, 25, 30, glyph.records);
    glyph.records.push_back(ShapeRecord{});
    swfbuild::RecordSink sink;
    swfbuild::RecordWriter::shapeWithoutStyles(sink, glyph, swfbuild::ShapeForm{});
    return sink.take();
}

TEST_F(GLRendererTextTest, AGlyphMeshFillsItsOutlineUnderTheNonZeroRuleInTheColourOfEachDraw)
{
    const std::vector<uint8_t> bytes = overlappingSquaresGlyph();
    ShapeParser parser(nullptr, nullptr, bytes.data(), 0, int32_t(bytes.size()), MATRIX());
    std::unique_ptr<GpuMesh> mesh(drawing->tessellateGlyph(parser));
    ASSERT_NE(mesh, nullptr);
    drawing->drawGlyph(*mesh, kRedArgb, toPixels);
    // The translation is the device's: pixels here.
    RenderTransform lower = toPixels;
    lower.matrix.ty = 8;
    drawing->drawGlyph(*mesh, kBlueArgb, lower);
    renderer->endFrame();

    CairoPicture judge;
    cairo_t* cr = judge.cr.get();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (const auto& [colour, shift] : {std::pair{kRedArgb, 0}, std::pair{kBlueArgb, 8}}) {
        judge.colour(colour);
        cairo_rectangle(cr, 10, 10 + shift, 30, 30);
        cairo_rectangle(cr, 25, 25 + shift, 30, 30);
        cairo_fill(cr);
    }
    EXPECT_EQ(differences(ours(), judge.pixels()), std::vector<std::string>{});
}

TEST_F(GLRendererTextTest, GlyphRecordsCutShortGiveNoMesh)
{
    std::vector<uint8_t> bytes = overlappingSquaresGlyph();
    bytes.resize(bytes.size() / 2);
    ShapeParser parser(nullptr, nullptr, bytes.data(), 0, int32_t(bytes.size()), MATRIX());
    EXPECT_EQ(drawing->tessellateGlyph(parser), nullptr);
}

// A run of "text" whose characters are bars: each character a bar two
// pixels wide and ten high standing on the baseline, four pixels apart.
class BarsRun final : public DeviceTextRun {
public:
    BarsRun(std::u16string text, int32_t ascent = 10, int32_t descent = 2)
        : m_text(std::move(text)), m_ascent(ascent), m_descent(descent)
    {
    }
    int32_t width() override { return 4 * int32_t(m_text.size()); }
    int32_t ascent() override { return m_ascent; }
    int32_t descent() override { return m_descent; }
    std::string fontName() override { return "Bars"; }
    int32_t fontSize() override { return -240; }
    int32_t fontStyle() override { return 0; }
    std::u16string text() override { return m_text; }
    void drawWhite(CGBitmapSurface& surface, int32_t x, int32_t y) override
    {
        ++drawn;
        host::BitmapDrawingContext* cg = surface.cgContext();
        cg->setFillColor(1, 1, 1, 1);
        for (size_t i = 0; i < m_text.size(); ++i)
            cg->fillRect(x + 4 * int32_t(i), y - 10, 2, 10);
        cg->flush();
    }
    static void drawInto(CairoPicture& judge, uint32_t argb, int32_t x, int32_t y, size_t count)
    {
        judge.colour(argb);
        for (size_t i = 0; i < count; ++i)
            cairo_rectangle(judge.cr.get(), x + 4 * int32_t(i), y - 10, 2, 10);
        cairo_fill(judge.cr.get());
    }

    int32_t drawn = 0;

private:
    std::u16string m_text;
    int32_t m_ascent;
    int32_t m_descent;
};

class DeviceTextCacheTest : public GLRendererTextTest {
protected:
    std::unique_ptr<HeapBitmapSurface> scratchOf(int32_t side)
    {
        auto surface = std::make_unique<HeapBitmapSurface>(m_lock, side, side, kPlatformPremultiplied32,
                                                           kSurfaceCpuAddressable);
        return surface->createContext() ? std::move(surface) : nullptr;
    }

    GpuDeviceText* holder = nullptr;

private:
    TVgc::SpinLock m_lock;
};

// A run is drawn white once; its texture then draws it in any colour and
// place, cut to the clip, as cairo fills the same bars.
TEST_F(DeviceTextCacheTest, ARunIsDrawnOnceAndDrawsAgainInAnyColourAndPlace)
{
    auto scratch = scratchOf(64);
    ASSERT_TRUE(scratch);
    holder = drawing->createDeviceText(holder);
    ASSERT_TRUE(holder);
    auto& cache = static_cast<DeviceTextCache&>(*holder);
    BarsRun run(u"abcd");
    cache.drawRun(run, *scratch, 4, 20, kRedArgb, SRECT{}, SRECT{});
    cache.drawRun(run, *scratch, 30, 40, kBlueArgb, SRECT{}, SRECT{});
    // The clip keeps the first two bars of the third.
    cache.drawRun(run, *scratch, 10, 60, kGreenArgb, SRECT{0, 17, 0, 64}, SRECT{});
    renderer->endFrame();
    EXPECT_EQ(run.drawn, 1);
    EXPECT_EQ(cache.entryCount(), 1);

    CairoPicture judge;
    BarsRun::drawInto(judge, kRedArgb, 4, 20, 4);
    BarsRun::drawInto(judge, kBlueArgb, 30, 40, 4);
    BarsRun::drawInto(judge, kGreenArgb, 10, 60, 2);
    EXPECT_EQ(differences(ours(), judge.pixels()), std::vector<std::string>{});
    delete holder;
    EXPECT_EQ(holder, nullptr);
}

// Kept runs cover at most the scratch surface's area, the least recently
// drawn leaving first; a run cut to a small scratch surface is made again
// when it later fits whole.
TEST_F(DeviceTextCacheTest, KeptRunsStayWithinTheScratchAreaAndCutRunsAreMadeAgain)
{
    auto scratch = scratchOf(64);
    ASSERT_TRUE(scratch);
    holder = drawing->createDeviceText(holder);
    ASSERT_TRUE(holder);
    auto& cache = static_cast<DeviceTextCache&>(*holder);
    // Boxes of 40 x 40 (ascent and descent 32) and 34 x 34 (26).
    BarsRun large(u"abcdefgh", 24, 8), small(u"abcdefg", 20, 6), other(u"zyxwvuts", 24, 8);
    cache.drawRun(large, *scratch, 0, 30, kRedArgb, SRECT{}, SRECT{});
    cache.invalidate();
    cache.drawRun(small, *scratch, 0, 30, kRedArgb, SRECT{}, SRECT{});
    EXPECT_EQ(cache.entryCount(), 2);
    EXPECT_EQ(cache.cachedArea(), 1600 + 1156);
    cache.invalidate();
    cache.drawRun(other, *scratch, 0, 30, kRedArgb, SRECT{}, SRECT{});
    EXPECT_EQ(cache.entryCount(), 2) << "1600 more pass the 4096 of the scratch: the oldest goes";
    EXPECT_EQ(cache.cachedArea(), 1156 + 1600);
    cache.invalidate();
    cache.drawRun(large, *scratch, 0, 30, kRedArgb, SRECT{}, SRECT{});
    EXPECT_EQ(large.drawn, 2) << "the evicted run is drawn again";

    auto tiny = scratchOf(16);
    ASSERT_TRUE(tiny);
    BarsRun cut(u"ab", 24, 8);
    cache.invalidate();
    cache.drawRun(cut, *tiny, 2, 30, kRedArgb, SRECT{}, SRECT{});
    cache.drawRun(cut, *tiny, 2, 30, kRedArgb, SRECT{}, SRECT{});
    EXPECT_EQ(cut.drawn, 1) << "the same cut again is kept";
    cache.drawRun(cut, *scratch, 2, 30, kRedArgb, SRECT{}, SRECT{});
    EXPECT_EQ(cut.drawn, 2) << "whole now, it is made again";
    renderer->endFrame();
    delete holder;
}

// The renderer's drawing goes before the device: the drawer goes with it.
TEST_F(DeviceTextCacheTest, TheDrawerGoesWithTheRenderersDrawing)
{
    holder = drawing->createDeviceText(holder);
    ASSERT_TRUE(holder);
    renderer->endFrame();
    drawing.reset();
    EXPECT_EQ(holder, nullptr);
}

// ---- The glyph image atlas ----

TEST(RectPackerTest, RequestsTakeTheSmallestFreeRectangleAndLeaveNoSlivers)
{
    RectPacker packer;
    packer.reset(512, 512);
    RectPacker::Rect placed;
    ASSERT_TRUE(packer.allocate(512, 512, placed));
    EXPECT_EQ(placed.width, 512);
    EXPECT_FALSE(packer.allocate(1, 1, placed)) << "a whole page leaves nothing";

    packer.reset(512, 512);
    ASSERT_TRUE(packer.allocate(100, 20, placed));
    EXPECT_EQ(placed.x, 0);
    EXPECT_EQ(placed.y, 0);
    ASSERT_EQ(packer.freeRects().size(), 2u) << "a strip below, across the page, and one beside";
    EXPECT_EQ(packer.freeRects()[0].y, 20);
    EXPECT_EQ(packer.freeRects()[0].width, 512);
    EXPECT_EQ(packer.freeRects()[1].x, 100);
    // The strip beside is the smallest that holds it.
    ASSERT_TRUE(packer.allocate(50, 20, placed));
    EXPECT_EQ(placed.x, 100);
    EXPECT_EQ(placed.y, 0);

    packer.reset(512, 512);
    ASSERT_TRUE(packer.allocate(508, 505, placed));
    EXPECT_TRUE(packer.freeRects().empty()) << "strips of 7 pixels or less are dropped";
}

TEST(RectPackerTest, AfterTrimmingNothingIsPlacedOutsideTheUsedExtent)
{
    RectPacker packer;
    packer.reset(512, 512);
    RectPacker::Rect placed;
    ASSERT_TRUE(packer.allocate(40, 400, placed));
    ASSERT_TRUE(packer.allocate(400, 40, placed));
    const SRECT extent = packer.usedExtent();
    EXPECT_EQ(extent.xmax, 400);
    EXPECT_EQ(extent.ymax, 440);
    packer.trimToExtent();
    ASSERT_FALSE(packer.freeRects().empty()) << "the room inside the extent stays";
    for (const RectPacker::Rect& free : packer.freeRects()) {
        EXPECT_LE(free.x + free.width, extent.xmax);
        EXPECT_LE(free.y + free.height, extent.ymax);
    }
    while (packer.allocate(30, 30, placed)) {
        ASSERT_LE(placed.x + placed.width, extent.xmax);
        ASSERT_LE(placed.y + placed.height, extent.ymax);
    }
}

// Full-coverage images held from an owner that counts its holders.
class AtlasImages final : public GlyphImageFetcher {
public:
    GlyphRunImage imageFor(GlyphEntry& entry) override { return entry.image; }
    void releaseImages(GlyphEntry* entries, int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i)
            entries[i].image = {};
    }
    void retainImage(const void* handle) override { ++held[handle]; }
    void releaseImage(const void* handle) override { --held[handle]; }

    GlyphRunImage square(int32_t width, int32_t height)
    {
        m_pixels.push_back(std::make_unique<std::vector<uint8_t>>(size_t(width * height), uint8_t(255)));
        const std::vector<uint8_t>& pixels = *m_pixels.back();
        return GlyphRunImage{&pixels, pixels.data(), uint16_t(width), uint16_t(height)};
    }

    // Rows are kept from the bottom up: only the bottom one covered.
    GlyphRunImage bottomRow(int32_t width, int32_t height)
    {
        GlyphRunImage image = square(width, height);
        std::fill(m_pixels.back()->begin() + width, m_pixels.back()->end(), uint8_t(0));
        return image;
    }

    std::map<const void*, int32_t> held;

private:
    std::vector<std::unique_ptr<std::vector<uint8_t>>> m_pixels;
};

class GpuAtlasTest : public GLRendererTextTest {
protected:
    void SetUp() override
    {
        GLRendererTextTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            atlas = std::make_unique<GpuAtlasBatcher>(*renderer);
    }
    // The atlas's textures go before the renderer.
    void TearDown() override
    {
        atlas.reset();
        GLRendererTextTest::TearDown();
    }
    void quad(const GlyphRunImage& image, int32_t x, int32_t y, uint32_t argb)
    {
        atlas->addQuad(image, images, x, x + image.width, y, y + image.height, argb);
    }
    static void square(CairoPicture& judge, uint32_t argb, int32_t x, int32_t y, const GlyphRunImage& image)
    {
        judge.colour(argb);
        cairo_rectangle(judge.cr.get(), x, y, image.width, image.height);
        cairo_fill(judge.cr.get());
    }

    AtlasImages images;
    std::unique_ptr<GpuAtlasBatcher> atlas;
};

// One image twice in a frame is packed and uploaded once and drawn twice;
// each page draws its quads in their colours, as cairo fills the squares.
TEST_F(GpuAtlasTest, AnImageDrawnTwiceIsUploadedOnceAndEveryQuadIsDrawn)
{
    const GlyphRunImage a = images.square(6, 9), b = images.square(12, 4), c = images.bottomRow(5, 4);
    quad(a, 5, 5, kRedArgb);
    quad(b, 30, 30, kBlueArgb);
    quad(a, 40, 8, kGreenArgb);
    quad(c, 10, 50, kBlueArgb);
    EXPECT_EQ(atlas->itemCount(), 3);
    atlas->flush();
    renderer->endFrame();
    EXPECT_EQ(atlas->pageCount(), 1);
    EXPECT_EQ(atlas->uploads(), 3);
    EXPECT_EQ(images.held[a.handle], 1);

    CairoPicture judge;
    square(judge, kRedArgb, 5, 5, a);
    square(judge, kBlueArgb, 30, 30, b);
    square(judge, kGreenArgb, 40, 8, a);
    judge.colour(kBlueArgb);
    cairo_rectangle(judge.cr.get(), 10, 53, 5, 1);
    cairo_fill(judge.cr.get());
    EXPECT_EQ(differences(ours(), judge.pixels()), std::vector<std::string>{});
    atlas.reset();
    EXPECT_EQ(images.held[a.handle], 0) << "the atlas gives its images back";
    EXPECT_EQ(images.held[b.handle], 0);
}

TEST_F(GpuAtlasTest, APageHoldsAnImageOfItsSizeButNoneLarger)
{
    const GlyphRunImage whole = images.square(512, 512), wide = images.square(513, 4);
    quad(wide, 0, 0, kRedArgb);
    EXPECT_EQ(atlas->itemCount(), 0);
    quad(whole, 0, 0, kRedArgb);
    atlas->flush();
    EXPECT_EQ(atlas->pageCount(), 1);
    EXPECT_EQ(atlas->page(0).usedExtent().xmax, 512);
    renderer->endFrame();
}

// A page drawn in a frame takes no new images until the frame ends; then
// it takes them again where its extent has room. Pages too large to merge
// stay apart.
TEST_F(GpuAtlasTest, APageDrawnInAFrameTakesImagesAgainAfterIt)
{
    const GlyphRunImage tall = images.square(40, 400), wide = images.square(400, 40);
    const GlyphRunImage small = images.square(50, 50), later = images.square(30, 30);
    quad(tall, 0, 0, kRedArgb);
    quad(wide, 0, 0, kRedArgb);
    atlas->flush();
    quad(small, 0, 0, kRedArgb);
    atlas->flush();
    EXPECT_EQ(atlas->pageCount(), 2) << "the drawn page took nothing new";
    atlas->endFrame();
    EXPECT_EQ(atlas->pageCount(), 2) << "a page of more than 0x20000 pixels is not merged";
    quad(later, 0, 0, kRedArgb);
    atlas->flush();
    EXPECT_EQ(atlas->pageCount(), 2) << "the old page took it";
    renderer->endFrame();
}

// Images larger than a page are not batched: each is drawn at once from a
// texture of its own, its rows running upwards as the atlas's do, and
// nothing keeps it afterwards.
TEST_F(GpuAtlasTest, AnImageLargerThanAPageIsDrawnFromATextureOfItsOwn)
{
    const GlyphRunImage wide = images.bottomRow(600, 10), tall = images.bottomRow(6, 520);
    quad(wide, -540, 20, kBlueArgb);
    quad(tall, 40, -501, kRedArgb);
    EXPECT_EQ(atlas->itemCount(), 0);
    EXPECT_EQ(atlas->pageCount(), 0);
    atlas->flush();
    renderer->endFrame();
    EXPECT_EQ(images.held[wide.handle], 0);
    EXPECT_EQ(images.held[tall.handle], 0);
    CairoPicture judge;
    judge.colour(kBlueArgb);
    cairo_rectangle(judge.cr.get(), 0, 29, 60, 1);
    cairo_fill(judge.cr.get());
    judge.colour(kRedArgb);
    cairo_rectangle(judge.cr.get(), 40, 18, 6, 1);
    cairo_fill(judge.cr.get());
    EXPECT_EQ(differences(ours(), judge.pixels()), std::vector<std::string>{});
}

// The texture names GL holds among the first few hundred.
std::set<GLuint> liveTextureNames(const host::GlApi& gl)
{
    std::set<GLuint> names;
    for (GLuint name = 1; name < 512; ++name) {
        if (gl.glIsTexture(name))
            names.insert(name);
    }
    return names;
}

// The drawing's glyph sink is the renderer's atlas: what a text object
// sends is drawn when it ends, and the atlas's pages go, textures and all,
// with the renderer's resources.
TEST_F(GLRendererTextTest, TheRenderersAtlasDrawsAtEachTextObjectsEndAndGoesWithItsResources)
{
    AtlasImages images;
    const GlyphRunImage a = images.square(6, 9);
    const std::set<GLuint> before = liveTextureNames(context->gl());
    GlyphQuadSink* sink = drawing->glyphQuads();
    ASSERT_EQ(sink, &renderer->glyphAtlas());
    sink->addQuad(a, images, 5, 11, 5, 14, kRedArgb);
    EXPECT_EQ(renderer->glyphAtlas().pageCount(), 0) << "queued, not yet placed";
    drawing->endTextObject();
    ASSERT_EQ(renderer->glyphAtlas().pageCount(), 1);
    EXPECT_EQ(renderer->glyphAtlas().page(0).quadCount(), 0) << "drawn";
    renderer->endFrame();
    CairoPicture judge;
    judge.colour(kRedArgb);
    cairo_rectangle(judge.cr.get(), 5, 5, 6, 9);
    cairo_fill(judge.cr.get());
    EXPECT_EQ(differences(ours(), judge.pixels()), std::vector<std::string>{});
    EXPECT_EQ(images.held[a.handle], 1);

    std::set<GLuint> made;
    for (GLuint name : liveTextureNames(context->gl())) {
        if (!before.count(name))
            made.insert(name);
    }
    EXPECT_EQ(made.size(), 1u) << "one page";
    renderer->releaseResources();
    EXPECT_EQ(renderer->glyphAtlas().pageCount(), 0);
    EXPECT_EQ(images.held[a.handle], 0);
    for (GLuint name : made)
        EXPECT_FALSE(context->gl().glIsTexture(name)) << name;
}

// Two small pages, the second made during the frame, become one at its end,
// their images placed and uploaded again.
TEST_F(GpuAtlasTest, SmallPagesAreMergedAtTheEndOfTheFrame)
{
    const GlyphRunImage first = images.square(30, 30), second = images.square(20, 20);
    quad(first, 5, 5, kRedArgb);
    atlas->flush();
    quad(second, 40, 40, kBlueArgb);
    atlas->flush();
    EXPECT_EQ(atlas->pageCount(), 2);
    EXPECT_EQ(atlas->uploads(), 2);
    atlas->endFrame();
    EXPECT_EQ(atlas->pageCount(), 1);
    EXPECT_EQ(atlas->itemCount(), 2);
    quad(first, 5, 5, kRedArgb);
    quad(second, 40, 40, kBlueArgb);
    atlas->flush();
    renderer->endFrame();
    EXPECT_EQ(atlas->uploads(), 4);
    CairoPicture judge;
    square(judge, kRedArgb, 5, 5, first);
    square(judge, kBlueArgb, 40, 40, second);
    EXPECT_EQ(differences(ours(), judge.pixels()), std::vector<std::string>{});
}

// A glyph run drawn on the GPU: each glyph with an image, as a quad in its
// colour made straight again.
TEST_F(GpuAtlasTest, AGlyphRunSendsItsGlyphsToTheAtlas)
{
    const GlyphRunImage a = images.square(6, 9);
    {
        GlyphRunList run(&images);
        GlyphEntry glyph;
        glyph.xmin = 10;
        glyph.xmax = 16;
        glyph.ymin = 20;
        glyph.ymax = 29;
        glyph.color = 0x80800000;
        glyph.image = a;
        run.addGlyph(glyph, {});
        glyph.xmin = 30;
        glyph.xmax = 36;
        glyph.color = kBlueArgb;
        run.addGlyph(glyph, {});
        glyph.image = {};
        run.addGlyph(glyph, {});
        run.drawWithGpu(atlas.get());
        run.drawWithGpu(nullptr);
    }
    EXPECT_EQ(atlas->itemCount(), 1);
    atlas->flush();
    renderer->endFrame();
    CairoPicture judge;
    cairo_set_source_rgba(judge.cr.get(), 1, 0, 0, 128 / 255.0);
    cairo_rectangle(judge.cr.get(), 10, 20, 6, 9);
    cairo_fill(judge.cr.get());
    square(judge, kBlueArgb, 30, 20, a);
    const Picture got = ours(), expected = judge.pixels();
    for (size_t i = 0; i < got.size(); ++i) {
        for (int32_t shift : {0, 8, 16})
            ASSERT_NEAR(int32_t(got[i] >> shift & 0xff), int32_t(expected[i] >> shift & 0xff), 2) << i;
    }
}

} // namespace gputext
} // namespace
} // namespace coreplayer
