// The strokes, scissors and glyph meshes text drawing asks of the GL
// renderer, drawn on Mesa's OpenGL ES and judged against cairo drawing the
// same rectangles, outlines, segments and glyph outlines without
// anti-aliasing.

#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/display/RenderTransform.h"
#include "player/gpu/GpuDeviceText.h"
#include "player/gpu/GpuPathSink.h"
#include "player/gpu/renderer/DeviceTextCache.h"
#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GLRendererDrawing.h"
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

} // namespace gputext
} // namespace
} // namespace coreplayer
