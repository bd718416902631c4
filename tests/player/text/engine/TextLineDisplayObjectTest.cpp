/*
 * Checks how a recorded text line is drawn, from the choice of a route for its glyphs down to the
 * pixels that result. The route choosers run against tables of cases, the glyph walker's batches
 * are compared as strings, and the display object is attached to a scene node and painted or built
 * directly. The text device is replaced through installed factories by one that logs its runs and
 * leaves a green pixel, reaching the running test through two global pointers. Outline tests use
 * FreeSans and measure the ink against FreeType. The drawing state points at the fixture's
 * recording, which the next recording frees, so the state has to be filled again after each one.
 */
#include "player/text/engine/TextLineDisplayObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "player/core/util/ScopedLock.h"
#include "player/display/PointHitQuery.h"
#include "player/render/bitmap/BitmapCache.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/text/device/DrawingContext.h"
#include "player/text/device/EDevice.h"
#include "player/text/engine/TextLineDrawingState.h"
#include "player/text/engine/TextLineGlyphWalker.h"
#include "player/text/fontengine/font/FontSource.h"
#include "player/text/glyph/EngineFontFace.h"
#include "player/text/glyph/Glyphfield.h"
#include "tests/StreamBytes.h"
#include "tests/player/display/RenderScene.h"
#include "tests/player/text/InkMeasure.h"
#include "tests/player/text/TextGpuJournal.h"
#include "tests/player/text/engine/EngineLineFixture.h"
#include "vm/gc/SpinLock.h"

namespace coreplayer {
namespace {

using Route = TextLineDisplayObject::OutlineRoute;
using Path = TextLineDisplayObject::DevicePath;

TEST(TextLineRoutes, OutlineGlyphsTakeTheRouteTheirSizeAllows)
{
    // One row of the table: the font size in pixels, the run's vertical scale, and the whole
    // matrix's scale in device units per twip. The last two have to agree, so a y scale of 2 goes
    // with 0.4.
    struct Case {
        const char* name;
        bool advancedRendering;
        int32_t pixels;
        double yScale;
        double matrixScale;
        bool rendering;
        bool gpu;
        Route route;
    };
    // Device units per twip at factor 4 with the line one to one: 0.2.
    const Case cases[] = {
        {"120 px advanced", true, 120, 1, 0.2, false, false, Route::kPlain},
        {"90 px advanced", true, 90, 1, 0.2, false, false, Route::kAdvanced},
        {"100 px, y scale 1", true, 100, 1, 0.2, false, false, Route::kAdvanced},
        {"90 px at y scale 2", true, 90, 2, 0.4, false, false, Route::kPlain},
        {"second attribute in software", true, 12, 1, 0.2, true, false, Route::kPlain},
        {"second attribute on the GPU", true, 12, 1, 0.2, true, true, Route::kAdvanced},
        {"100 px image", false, 100, 1, 0.2, false, false, Route::kImage},
        {"101 px image", false, 101, 1, 0.2, false, false, Route::kPlain},
        {"50 px doubled", false, 50, 2, 0.4, false, false, Route::kImage},
        {"51 px doubled", false, 51, 2, 0.4, false, false, Route::kPlain},
    };
    // What counts is the size on screen. The image route reaches 100 pixels inclusive, so 50
    // doubled still fits while 51 doubled, 102, goes plain. With advanced rendering 100 pixels is
    // still advanced, but 120, or 90 doubled to 180, is plain. The second attribute forces plain
    // outlines at any size in software, yet not on the GPU.
    for (const Case& c : cases) {
        TextLineDisplayObject::OutlineRouteQuery query;
        query.advancedRendering = c.advancedRendering;
        // Sizes are in 1/2048 pixel, as in the recorded lines.
        query.size = c.pixels * 2048;
        query.runYScale = c.yScale;
        query.matrixScale = c.matrixScale;
        query.antialiasFactor = 4;
        query.rendering = c.rendering;
        query.gpu = c.gpu;
        EXPECT_EQ(TextLineDisplayObject::chooseOutlineRoute(query), c.route) << c.name;
    }
}

TEST(TextLineRoutes, DeviceGlyphsGoStraightIntoAPlainSoftwareTarget)
{
    struct Case {
        const char* name;
        TextLineDisplayObject::DevicePathQuery query;
        Path path;
    };
    // Starts from a query that has a target and nothing else set, the one combination here that
    // draws directly, and applies a single departure from it. The rows without a target undo that
    // flag themselves.
    auto with = [](auto set) {
        TextLineDisplayObject::DevicePathQuery q;
        q.hasTarget = true;
        set(q);
        return q;
    };
    using Q = TextLineDisplayObject::DevicePathQuery;
    const Case cases[] = {
        {"software", with([](Q&) {}), Path::kDirect},
        {"gpu", with([](Q& q) { q.gpu = true; }), Path::kCachedSurface},
        {"colour transform", with([](Q& q) { q.colorTransformActive = true; }), Path::kCachedSurface},
        {"clipped", with([](Q& q) { q.clipped = true; }), Path::kCachedSurface},
        {"inside a layer", with([](Q& q) { q.insideLayer = true; }), Path::kCachedSurface},
        {"target refuses", with([](Q& q) { q.targetRefusesDeviceText = true; }), Path::kCachedSurface},
        {"no target", with([](Q& q) { q.hasTarget = false; }), Path::kNone},
        {"no target, gpu", with([](Q& q) { q.hasTarget = false, q.gpu = true; }), Path::kCachedSurface},
    };
    // A missing target means no drawing in software, but with the GPU the cached surface is used
    // all the same.
    for (const Case& c : cases)
        EXPECT_EQ(TextLineDisplayObject::chooseDevicePath(c.query), c.path) << c.name;
}

// A font source that says it is the device's.
class DeviceSource final : public fontengine::FontSource {
public:
    // The kDevice kind makes the walker and the display object treat a font on this source as a
    // device font.
    DeviceSource() : FontSource(nullptr, kDevice) {}
    // No table can be read from this source, so tests may rely on the font's identity but not on
    // its contents.
    const uint8_t* getTableData(int32_t*, int32_t, uint32_t, int64_t*) override { return nullptr; }
    bool hasTable(int32_t*, int32_t, uint32_t) override { return false; }
    int64_t tableLength(int32_t*, int32_t, uint32_t) override { return 0; }
    void releaseTables() override {}
    // The source is a plain member of the test classes, so there is nothing here to free.
    void destroy() override {}
};

class TextLineGlyphWalkerTest : public ::testing::Test {
protected:
    TextLineGlyphWalkerTest() { deviceFont.source = &source; }

    // Writes each batch as one string. "device 12px #2 r0/0: 2@1,0 3@2,0" is the font kind, the
    // size, the low byte of the colour, the run's and the glyphs' rotation, then each glyph with
    // its position in whole pixels. Since only the low colour byte shows, the tests vary that one.
    std::vector<std::string> batches(TextLineGlyphWalker::Mode mode, int32_t lineRotation = 0)
    {
        std::vector<std::string> out;
        TextLineGlyphWalker walker(mode, 4);
        walker.walk(fixture.recording, lineRotation, [&](const GlyphBatch& b, const DeviceGlyphItem* items, int32_t n) {
            std::string text = b.font == &deviceFont ? "device" : "outline";
            text += " " + std::to_string(b.size / 2048) + "px #" + std::to_string(b.color & 0xff) + " r" +
                    std::to_string(b.runRotation) + "/" + std::to_string(b.rotation) + ":";
            for (int32_t i = 0; i < n; ++i)
                text += " " + std::to_string(items[i].glyph) + "@" + std::to_string(items[i].x / 2048) + "," +
                        std::to_string(items[i].y / 2048);
            out.push_back(text);
        });
        return out;
    }

    // The source and the font are declared before the fixture and so outlive it, since the
    // recording it releases on destruction refers to them.
    DeviceSource source;
    fontengine::FontObject deviceFont;
    test::EngineLineFixture fixture;
};

TEST_F(TextLineGlyphWalkerTest, BatchesBreakWhereAttributesChange)
{
    fontengine::FontObject* outline = fixture.embeddedFont("F");
    // Each neighbouring pair differs in at most one way: 1 and 2 in colour, 3 and 4 in font, 4 and
    // 5 in size. Glyphs 2 and 3 are alike and have to share a batch.
    ASSERT_NE(fixture.record({{&deviceFont, 1, 12 * 2048, 2048, 0xFF000001},
                              {&deviceFont, 2, 12 * 2048, 2048, 0xFF000002},
                              {&deviceFont, 3, 12 * 2048, 2048, 0xFF000002},
                              {outline, 4, 12 * 2048, 2048, 0xFF000002},
                              {outline, 5, 20 * 2048, 2048, 0xFF000002}}),
              nullptr);
    EXPECT_EQ(batches(TextLineGlyphWalker::kAllGlyphs),
              (std::vector<std::string>{"device 12px #1 r0/0: 1@0,0", "device 12px #2 r0/0: 2@1,0 3@2,0",
                                        "outline 12px #2 r0/0: 4@3,0", "outline 20px #2 r0/0: 5@4,0"}));
    EXPECT_EQ(batches(TextLineGlyphWalker::kDeviceFontGlyphs),
              (std::vector<std::string>{"device 12px #1 r0/0: 1@0,0", "device 12px #2 r0/0: 2@1,0 3@2,0"}));
    // Glyphs a mode leaves out still move the pen: the first outline glyph stays at 3 although no
    // device glyph is reported.
    EXPECT_EQ(batches(TextLineGlyphWalker::kOutlineFontGlyphs),
              (std::vector<std::string>{"outline 12px #2 r0/0: 4@3,0", "outline 20px #2 r0/0: 5@4,0"}));
}

TEST_F(TextLineGlyphWalkerTest, EmbeddedRunsTurnTheirGlyphsAndPositions)
{
    fontengine::FontObject* outline = fixture.embeddedFont("F");
    // Units 1 and 2 become a run turned once. In a line turned by 3 the turns add up to 4, which
    // is upright again. Positions have y pointing up, so a step down the page is negative, and the
    // last glyph lands at -3 after one pixel of its own line and two of the run.
    ASSERT_NE(fixture.record({{outline, 1}, {outline, 2}, {outline, 3}, {outline, 4}}, 1, 3, 1), nullptr);
    // Down a turned line, the run's start is a pixel down; the run turns
    // back, so its glyphs go along x from there.
    EXPECT_EQ(batches(TextLineGlyphWalker::kAllGlyphs, 3),
              (std::vector<std::string>{"outline 12px #0 r0/3: 1@0,0", "outline 12px #0 r0/0: 2@0,-1 3@1,-1",
                                        "outline 12px #0 r0/3: 4@0,-3"}));
}

TEST_F(TextLineGlyphWalkerTest, LongLinesTakeAnArrayOfTheirOwn)
{
    // All glyphs are alike, so no change of attributes may split them; any second batch would come
    // from the walker's storage.
    std::vector<test::EngineGlyph> glyphs(120, test::EngineGlyph{&deviceFont, 7});
    ASSERT_NE(fixture.record(glyphs), nullptr);
    TextLineGlyphWalker walker(TextLineGlyphWalker::kDeviceFontGlyphs, 120);
    int32_t batchCount = 0, glyphCount = 0;
    walker.walk(fixture.recording, 0, [&](const GlyphBatch&, const DeviceGlyphItem* items, int32_t n) {
        ++batchCount;
        glyphCount += n;
        // With one pixel per glyph the last of 120 sits at 119 * 2048, which also shows that no
        // position was lost on the way.
        EXPECT_EQ(items[n - 1].x, (n - 1) * 2048);
    });
    EXPECT_EQ(batchCount, 1);
    EXPECT_EQ(glyphCount, 120);
}

constexpr uint32_t kGreen = 0xFF00FF00;

// What the text device was asked to draw, and into what.
std::vector<std::string>* g_deviceLog = nullptr;
// Told apart from other surfaces by address. It is set just while paintIntoSurface() runs, so in
// tests that build the line directly every surface is logged as "surface".
const PlatformBitmap* g_target = nullptr;

class RecordingDrawingContext final : public DrawingContext {
public:
    // A missing clip is kept as an empty rectangle. The origin is the device pixel that the
    // surface's top left corner stands for, which drawGlyphRun subtracts from the pen.
    RecordingDrawingContext(CGBitmapSurface* surface, const SRECT* clip, int32_t x, int32_t y)
        : surface(surface), clip(clip ? *clip : SRECT()), originX(x), originY(y)
    {
    }
    CGBitmapSurface* surface;
    SRECT clip;
    int32_t originX;
    int32_t originY;
};

// Takes the place of the platform's text device: beginDraw remembers the context, and drawGlyphRun
// logs the run against that context's surface and marks the pen with one pixel.
class RecordingDevice final : public EDevice {
public:
    RecordingDevice() : EDevice(nullptr) {}
    void beginDraw(DrawingContext* context) override
    {
        // The cast holds because the factory installed in SetUp makes contexts of this one type.
        m_context = static_cast<RecordingDrawingContext*>(context);
        begin();
    }
    void drawGlyphRun(int32_t factor, const GlyphRunTransform& transform, const DeviceGlyphRun& run,
                      int32_t lineRotation, int32_t count, const DeviceGlyphItem*) override
    {
        // Outside a test's lifetime the log pointer is null, and before beginDraw there is no
        // context; either way the run is ignored.
        if (!g_deviceLog || !m_context)
            return;
        const bool target = m_context->surface == g_target;
        // One green pixel at the pen, as a device would leave its glyphs.
        const int32_t x = transform.tx / factor - m_context->originX, y = transform.ty / factor - m_context->originY;
        CGBitmapSurface* surface = m_context->surface;
        // The pen may lie outside a small surface, and the copy below would then write past its
        // bits. Such a run is still logged, just without its pixel.
        if (surface && surface->getBits() && x >= 0 && y >= 0 && x < surface->width() && y < surface->height())
            std::memcpy(surface->getBits() + int64_t(y) * surface->getRowBytes() + x * 4, &kGreen, 4);
        // The entry reads: surface kind, origin, antialiasing factor, low colour byte, glyph
        // count, line rotation and horizontal translation. Tests compare a prefix, so fields
        // should be added at the end.
        g_deviceLog->push_back(std::string(target ? "target" : "surface") + " at " + std::to_string(m_context->originX) +
                               "," + std::to_string(m_context->originY) + " f" + std::to_string(factor) + " #" +
                               std::to_string(run.argb & 0xff) + " x" + std::to_string(count) + " r" +
                               std::to_string(lineRotation) + " tx" + std::to_string(transform.tx));
    }

protected:
    // Plain text calls leave no trace, so an entry in the log can come from drawGlyphRun alone.
    void drawText(const EChar*, int32_t, uint32_t, int32_t, int32_t, int32_t) override {}
    void fillRect(int32_t, int32_t, int32_t, int32_t, uint32_t) override {}
    void drawLine(int32_t, int32_t, int32_t, int32_t, uint32_t) override {}
    double measureText(const EChar*, int32_t, int32_t) override { return 0; }
    void getFontMetrics(int32_t& a, int32_t& d, int32_t& h) override { a = d = h = 0; }

private:
    RecordingDrawingContext* m_context = nullptr;
};

class TextLineDisplayObjectTest : public test::RenderScene {
protected:
    void SetUp() override
    {
        RenderScene::SetUp();
        // The factory lambdas capture nothing, so the devices they make find this test's log
        // through the global pointer.
        g_deviceLog = &deviceLog;
        EDevice::installFactory([](DeviceField*) -> EDevice* { return new RecordingDevice; });
        DrawingContext::installFactory([](CGBitmapSurface* s, const SRECT* clip, int32_t x, int32_t y) -> DrawingContext* {
            return new RecordingDrawingContext(s, clip, x, y);
        });
        deviceFont.source = &source;
    }
    void TearDown() override
    {
        // The factories and pointers are reset because they are global while the log is a member:
        // a device used after this test would otherwise write into a destroyed vector.
        EDevice::installFactory(nullptr);
        DrawingContext::installFactory(nullptr);
        g_deviceLog = nullptr;
        g_target = nullptr;
        RenderScene::TearDown();
    }

    // A line of two device glyphs at (10, 30) pixels of the stage.
    SObject* deviceLine(uint32_t color = 0xFF000009)
    {
        // Both glyphs have the same attributes and so form a single run, which is why tests expect
        // one log entry per drawing. The default colour's low byte, 9, appears in that entry.
        fixture.record({{&deviceFont, 1, 12 * 2048, 2048, color}, {&deviceFont, 2, 12 * 2048, 2048, color}});
        state.engineLine = fixture.recording;
        // The state is filled by hand and has to match the recording: two glyphs, both of the
        // device font.
        state.deviceGlyphCount = 2;
        // Twips in the order left, right, top, bottom: 3 pixels wide, from 12 above the baseline
        // to 4 below it.
        state.inkBounds = SRECT{0, 60, -240, 80};
        return lineNode(200, 600);
    }
    SObject* lineNode(int32_t tx, int32_t ty)
    {
        SObject* node = add(root(), record(SCharacter::kTextObject, 255, SRECT{}, {}), 1, tx, ty);
        // The state is attached by address. Several tests change its bounds after this call and
        // count on the line reading them when it draws or is hit.
        drawing = TextLineDisplayObject::attach(*node, &state);
        node->setMatrixField([&] {
            MATRIX m;
            MATRIX::setTranslation(tx, ty, m, player);
            return m;
        }());
        return node;
    }
    // The scene painted into a surface the text device can draw into.
    void paintIntoSurface()
    {
        HeapBitmapSurface surface(lock, kSide, kSide, kPlatformPremultiplied32, kSurfaceCpuAddressable);
        // A surface without memory or without a lock has no bits to paint into or copy from, so
        // the helper stops before g_target is set.
        ASSERT_TRUE(surface.createContext());
        ASSERT_TRUE(surface.lock(nullptr));
        // From here until the reset at the end, a run drawn into this very surface is logged as
        // "target".
        g_target = &surface;
        root()->collectDirtyRegions(deviceMatrix(), 0);
        context.beginPaint(&surface, nullptr, factor);
        context.resetEdges();
        const SRECT all{0, kSide, 0, kSide};
        context.setClipRects(&all, 1);
        // White, so a pixel that nothing covers reads 0xFFFFFFFF in the copy.
        context.addBackground(0xffffff, false, nullptr, 0);
        RenderTransform transform = RenderTransform::identity(player);
        transform.matrix = deviceMatrix();
        root()->update(context, transform, nullptr, nullptr, false);
        context.paintDirtyBits();
        context.resetEdges();
        context.releaseBackground();
        // Detaches the context from the surface, which is a local and is destroyed when this
        // function returns.
        context.beginPaint(nullptr, nullptr, factor);
        // Copied while the surface is still locked, and row by row because its stride need not be
        // kSide * 4. The tests then index the copy as y * kSide + x.
        painted.assign(size_t(kSide * kSide), 0);
        for (int32_t y = 0; y < kSide; ++y)
            std::memcpy(&painted[size_t(y * kSide)], surface.getBits() + int64_t(y) * surface.getRowBytes(), kSide * 4);
        surface.unlock();
        g_target = nullptr;
    }

    TVgc::SpinLock lock;
    DeviceSource source;
    fontengine::FontObject deviceFont;
    test::EngineLineFixture fixture;
    TextLineDrawingState state;
    TextLineDisplayObject* drawing = nullptr;
    std::vector<std::string> deviceLog;
    std::vector<uint32_t> painted;
};

// What lies below the line is painted before the device draws, and what
// lies above it after.
TEST_F(TextLineDisplayObjectTest, DeviceGlyphsGoStraightIntoTheSoftwareTarget)
{
    // The red square covers pixels 0 to 10 at depth 0, the line is at depth 1, and the blue square
    // covers 20 to 30 at depth 2. With shapes on both sides of it, the device has to draw in the
    // middle of the frame.
    add(root(), rectShape(SRECT{0, 200, 0, 200}, 0xFFFF0000), 0);
    deviceLine();
    add(root(), rectShape(SRECT{400, 600, 400, 600}, 0xFF0000FF), 2);
    paintIntoSurface();
    ASSERT_EQ(deviceLog.size(), 1u);
    EXPECT_EQ(deviceLog[0].substr(0, 11), "target at 0");
    // Only the object itself is counted, which shows that no surface was cached on the way.
    EXPECT_EQ(drawing->memorySize(), TextLineDisplayObject::kObjectBytes);
    // One sample each from the red square, the blue square and the bare background. The last is
    // the pen at (10, 30), where the device left its green pixel.
    EXPECT_EQ(painted[size_t(5 * kSide + 5)], 0xFFFF0000u);
    EXPECT_EQ(painted[size_t(25 * kSide + 25)], 0xFF0000FFu);
    EXPECT_EQ(painted[size_t(35 * kSide + 35)], 0xFFFFFFFFu);
    EXPECT_EQ(painted[size_t(30 * kSide + 10)], kGreen);
}

TEST_F(TextLineDisplayObjectTest, UnderAColourTransformDeviceGlyphsGoThroughTheCachedSurface)
{
    SObject* node = deviceLine();
    ColorTransform red;
    // An active colour transform is one of the conditions that chooseDevicePath answers with the
    // cached surface.
    red.flags = 1;
    red.red.offset = 255;
    node->setColorTransform(red);
    paintIntoSurface();
    ASSERT_EQ(deviceLog.size(), 1u);
    EXPECT_EQ(deviceLog[0].substr(0, 7), "surface");
    // The glyph box in pixels (10..13, 18..34), a pixel wider on each side.
    EXPECT_EQ(drawing->surfaceWidth(), 5);
    // From 18 to 34 is 16 pixels, plus one above and one below; the width is 3 + 2 in the same
    // way.
    EXPECT_EQ(drawing->surfaceHeight(), 18);
    // The pixels take 5 * 18 * 4 = 360 bytes. The fixed sizes of the bitmap, its fill and its
    // edges count towards the object's memory, while the bitmap cache below accounts for the
    // pixels alone.
    EXPECT_EQ(drawing->memorySize(), TextLineDisplayObject::kObjectBytes + 5 * 18 * 4 +
                                         TextLineDisplayObject::kBitmapCoreBytes +
                                         TextLineDisplayObject::kBitmapFillBytes + TextLineDisplayObject::kFillEdgeBytes);
    EXPECT_EQ(player->bitmapCache().bytes(TextLineDisplayObject::kSurfaceCategory), uint32_t(5 * 18 * 4));
}

TEST_F(TextLineDisplayObjectTest, WithTheGpuTheCachedSurfaceIsDrawnAsABitmap)
{
    test::RecordingGpuDrawing gpu;
    player->gpu().drawing = &gpu;
    SObject* node = deviceLine();
    // Twips onto device units at the factor, one to one: 1..99 by 1..19 pixels.
    state.inkBounds = SRECT{20, 1980, 20, 380};
    RenderTransform transform = RenderTransform::identity(player);
    // One twip becomes factor / 20 device units, with no translation, so the ink bounds land on
    // the page unshifted.
    MATRIX::setScaleFixed(factor * MATRIX::kOne / 20, factor * MATRIX::kOne / 20, transform.matrix);
    REdge* edges = nullptr;
    RColor* fills = nullptr;
    // Called without a painting context. On the GPU the line is drawn during this call, so nothing
    // is handed back for the rasterizer and both lists stay null.
    drawing->build(*node, nullptr, transform, false, &gpu, edges, fills);
    EXPECT_EQ(edges, nullptr);
    EXPECT_EQ(fills, nullptr);
    // The bounds of 1 to 99 by 1 to 19 pixels, widened by one on each side, give a rectangle from
    // 0,0 to 100,20.
    EXPECT_EQ(gpu.calls, (std::vector<std::string>{"fill 2", "rect 0,0 100,20"}));
    ASSERT_EQ(deviceLog.size(), 1u);
    EXPECT_EQ(deviceLog[0].substr(0, 16), "surface at 0,0 f");
    // The 8000 is the pixels of that surface, 100 * 20 * 4. The rest is written as numbers, so
    // changing one of the fixed sizes shows up here.
    EXPECT_EQ(drawing->memorySize(), 304u + 8000u + 416u + 152u);
}

TEST_F(TextLineDisplayObjectTest, APurgedSurfaceIsMadeAgainAtTheNextUpdate)
{
    SObject* node = deviceLine();
    ColorTransform half;
    half.flags = 1;
    // Halves the alpha, which makes the transform active and so sends the line through the cached
    // surface.
    half.alpha.multiplier = 128;
    node->setColorTransform(half);
    paintIntoSurface();
    ASSERT_GT(drawing->surfaceWidth(), 0);
    // Drops the surface as a purge would: the width returns to 0 and the memory to the bare
    // object, while the line itself stays attached and can be drawn again.
    drawing->releaseSurface();
    EXPECT_EQ(drawing->surfaceWidth(), 0);
    EXPECT_EQ(drawing->memorySize(), TextLineDisplayObject::kObjectBytes);
    paintIntoSurface();
    EXPECT_GT(drawing->surfaceWidth(), 0);
    // The log is not cleared between the two paintings, so two entries mean that the device drew
    // once for each surface.
    EXPECT_EQ(deviceLog.size(), 2u);
}

// The pointer hits a line anywhere in its box, glyphs or none.
TEST_F(TextLineDisplayObjectTest, APointerHitsTheLinesBox)
{
    SObject* node = deviceLine();
    // At (10, 30) pixels: 20 wide, from 15 above the baseline to 5 below.
    state.logicalBounds = SRECT{0, 400, -300, 100};
    root()->collectDirtyRegions(deviceMatrix(), 0);
    RenderTransform stage = RenderTransform::identity(player);
    stage.matrix = deviceMatrix();
    // Takes whole pixels and scales them to device units, the space the stage transform maps into.
    // The result starts as null and stays so on a miss.
    const auto hitAt = [&](int32_t x, int32_t y) {
        PointHitQuery query;
        query.point = query.stagePoint = SPOINT{x * factor, y * factor};
        SObject* hit = nullptr;
        root()->hitTestPoint(hit, stage, nullptr, query);
        return hit;
    };
    // The box spans 10 to 30 across and 15 to 35 down. The first two points lie just inside
    // opposite corners, the third is past the right edge and the fourth below the bottom.
    EXPECT_EQ(hitAt(29, 20), node);
    EXPECT_EQ(hitAt(11, 34), node);
    EXPECT_EQ(hitAt(31, 20), nullptr);
    EXPECT_EQ(hitAt(20, 36), nullptr);
}

TEST_F(TextLineDisplayObjectTest, TheUpdateIsReportedAsTextToTelemetry)
{
    test::RecordingRegionTelemetry telemetry;
    list->setTelemetry(&telemetry);
    deviceLine();
    paintIntoSurface();
    bool reported = false;
    // rfind with position 0 asks whether the region starts with the name. The trailing space in
    // the prefix keeps a longer name with the same beginning from matching.
    for (const std::string& region : telemetry.regions)
        reported = reported || region.rfind(".rend.update.object.text ", 0) == 0;
    EXPECT_TRUE(reported);
}

// FreeSans as a DefineFont4 record, as a movie embeds it.
class OutlineLineTest : public TextLineDisplayObjectTest {
protected:
    void SetUp() override
    {
        TextLineDisplayObjectTest::SetUp();
        std::ifstream file(TEXT_FREESANS, std::ios::binary);
        fontBytes = vyr::test::streamBytes(file);
        // Skipping in SetUp also keeps the test's body from running, so the tests below may assume
        // that the font is there.
        if (fontBytes.empty())
            GTEST_SKIP() << "needs fonts-freefont-otf";
        font = fixture.embeddedFont("FreeSans");
        auto* record = static_cast<SCharacter*>(font->clientData);
        // The record points into fontBytes and does not own it, so the vector is a member and must
        // not be resized while the font is in use.
        record->data = fontBytes.data();
        record->dataLength = int32_t(fontBytes.size());
        Glyphfield* renderer = Glyphfield::instance(10);
        ASSERT_NE(renderer, nullptr);
        // The face is reached through the glyph renderer's state, so its lock is held from here to
        // the end of SetUp, including the glyph lookup.
        ScopedLock hold(renderer->rendererLock());
        EngineFontFace* face = EngineFontFace::of(*record);
        ASSERT_NE(face, nullptr);
        glyphH = face->glyphForCode('H');
    }

    // The kinds of the fills one H at the size builds, newest first.
    std::vector<int> fillKindsAt(int32_t pixels, bool advanced)
    {
        fixture.record({{font, glyphH, pixels * 2048, 2048, 0xFF102030}});
        // Starting from a fresh state drops counts and flags left by an earlier call in the same
        // test.
        state = TextLineDrawingState();
        state.engineLine = fixture.recording;
        state.outlineGlyphCount = 1;
        state.advancedRendering = advanced;
        // Wide enough for the largest size tried: 200 pixels to the right of the pen and 200 above
        // the baseline.
        state.inkBounds = SRECT{0, 200 * 20, -200 * 20, 0};
        SObject* node = lineNode(0, 0);
        RenderTransform transform = RenderTransform::identity(player);
        MATRIX::setScaleFixed(factor * MATRIX::kOne / 20, factor * MATRIX::kOne / 20, transform.matrix);
        // Moves the pen to (20, 150) pixels, so a 120 pixel H rises from the baseline without
        // leaving the page at the top.
        transform.matrix.tx = 20 * factor;
        transform.matrix.ty = 150 * factor;
        REdge* edges = nullptr;
        RColor* fills = nullptr;
        // Without a GPU the line returns its geometry as edges and fills, and these are what the
        // test looks at.
        drawing->build(*node, &context, transform, false, nullptr, edges, fills);
        std::vector<int> kinds;
        for (RColor* fill = fills; fill; fill = fill->nextInList())
            kinds.push_back(fill->kind());
        EXPECT_NE(edges, nullptr);
        // Both lists now belong to the caller. Edges go back through the edge builder; fills are
        // deleted one at a time, with the next one read before its predecessor is gone.
        EdgeBuilder::freeEdges(*player, edges);
        while (RColor* fill = fills) {
            fills = fill->nextInList();
            delete fill;
        }
        return kinds;
    }

    std::vector<uint8_t> fontBytes;
    fontengine::FontObject* font = nullptr;
    uint32_t glyphH = 0;
};

TEST_F(OutlineLineTest, LargeGlyphsDrawAsOutlinesAndSmallerOnesAsGlyphRuns)
{
    // At 120 pixels the H exceeds what the advanced route takes and becomes an outline with one
    // solid fill. At 90 it stays a glyph run.
    EXPECT_EQ(fillKindsAt(120, true), (std::vector<int>{RColor::kSolid}));
    EXPECT_EQ(fillKindsAt(90, true), (std::vector<int>{RColor::kGlyphsGrey}));
}

// Glyphs drawn in software land where FreeType puts the same glyph of the
// same file, by every route: the run's second attribute keeps them plain
// outlines at any size; otherwise the glyph renderer draws them as
// advanced glyph runs or as the engine's own images.
TEST_F(OutlineLineTest, GlyphsAreWhereFreeTypePutsThemByEveryRoute)
{
    test::FreeTypeFace judge(TEXT_FREESANS);
    ASSERT_TRUE(judge.ready());
    struct Route {
        const char* name;
        uint8_t rendering;
        bool advanced;
        double centreTolerance;
    };
    // The second attribute, 1, is what selects plain outlines. Their centre may be off by a
    // quarter of a pixel, while the glyph renderer's two routes are allowed half a pixel.
    const Route routes[] = {{"plain", 1, false, 0.25}, {"advanced", 0, true, 0.5}, {"image", 0, false, 0.5}};
    for (const Route& route : routes) {
        for (const char32_t code : {U'H', U'g', U'&'}) {
            SCOPED_TRACE(testing::Message() << route.name << " " << char(code));
            // Takes the previous round's line off the stage and clears the pixels, so the ink
            // measured belongs to one glyph.
            root()->setFirstChild(nullptr);
            pixels.assign(kSide * kSide, 0);
            // The index found by FreeType can be recorded directly because both sides read the
            // same font file.
            const uint32_t glyph = judge.glyphOf(code);
            fixture.record({{font, glyph, 24 * 2048, 2048, 0xFF000000, 0, nullptr, route.rendering}});
            state = TextLineDrawingState();
            state.engineLine = fixture.recording;
            state.outlineGlyphCount = 1;
            state.advancedRendering = route.advanced;
            state.inkBounds = SRECT{0, 30 * 20, -30 * 20, 10 * 20};
            // The pen is at pixel (6, 28), the same position that is given to the judge below.
            lineNode(6 * 20, 28 * 20);
            paint();
            test::InkMeasure ink;
            // Black text on white: the ink is 255 minus the low colour byte, so white counts as 0
            // and full coverage as 255.
            for (int32_t y = 0; y < kSide; ++y)
                for (int32_t x = 0; x < kSide; ++x)
                    ink.add(x, y, 255 - int32_t(at(x, y) & 0xff));
            test::expectInkLike(ink, judge.glyphInk(glyph, 24, 6, 28), route.centreTolerance);
        }
    }
}

// On the GPU, glyphs that only plain outlines draw (a turned line, one in a
// clip layer) become glyph meshes kept beside the font, tessellated from
// the font engine's closed outline once however often they are drawn, and
// drawn through each glyph's matrix in the run's colour; an upright line's
// glyphs go to the atlas as glyph images.
TEST_F(OutlineLineTest, OnTheGpuPlainOutlinesAreMeshesKeptBesideTheFont)
{
    test::TextGpuJournal gpu;
    player->gpu().drawing = &gpu;
    struct Case {
        const char* name;
        int32_t lineRotation;
        bool clipLayer;
        bool meshes;
    };
    // The order matters: the turned line is the first to need the mesh, and the clip layer case
    // then has to find it already made.
    const Case cases[] = {{"upright", 0, false, false}, {"turned", 1, false, true}, {"in a clip layer", 0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root()->setFirstChild(nullptr);
        // The same glyph twice in one line, so that sharing within a drawing is tested as well as
        // sharing between drawings.
        fixture.record({{font, glyphH, 24 * 2048, 2048, 0xFF102030}, {font, glyphH, 24 * 2048, 2048, 0xFF102030}});
        state = TextLineDrawingState();
        state.engineLine = fixture.recording;
        state.outlineGlyphCount = 2;
        state.lineRotation = c.lineRotation;
        state.inkBounds = SRECT{0, 60 * 20, -30 * 20, 10 * 20};
        SObject* node = lineNode(0, 0);
        if (c.clipLayer)
            node->setClipDepth(3);
        RenderTransform transform = RenderTransform::identity(player);
        MATRIX::setScaleFixed(factor * MATRIX::kOne / 20, factor * MATRIX::kOne / 20, transform.matrix);
        // Drawn twice from the same recording. Clearing the journal first separates what the
        // second drawing does from the first.
        for (int32_t drawn = 0; drawn < 2; ++drawn) {
            gpu.calls.clear();
            REdge* edges = nullptr;
            RColor* fills = nullptr;
            drawing->build(*node, nullptr, transform, false, &gpu, edges, fills);
            EXPECT_EQ(edges, nullptr);
            EXPECT_EQ(fills, nullptr);
            std::vector<std::string> tessellated, glyphs;
            int32_t quads = 0;
            // Sorts the journal by kind. Glyph calls are cut before " at ", which leaves the mesh
            // and its colour and ignores the position.
            for (const std::string& call : gpu.calls) {
                if (call.rfind("tessellate", 0) == 0)
                    tessellated.push_back(call);
                else if (call.rfind("glyph ", 0) == 0)
                    glyphs.push_back(call.substr(0, call.find(" at ")));
                else if (call.rfind("quad ", 0) == 0)
                    ++quads;
            }
            // The H: one closed outline of twelve lines.
            const bool first = drawn == 0 && c.name == cases[1].name;
            // The names are compared as pointers, which works because c refers into the same
            // array. Just the first drawing of the turned line tessellates; its own second glyph,
            // its second drawing and the clip layer case all use the kept mesh.
            EXPECT_EQ(tessellated, first ? std::vector<std::string>{"tessellate outline of 1 subpaths, 12 segments"}
                                         : std::vector<std::string>{});
            EXPECT_EQ(glyphs, c.meshes ? std::vector<std::string>(2, "glyph 1 ff102030") : std::vector<std::string>{});
            // An upright line draws one quad for each of its two glyphs and no mesh; the other two
            // cases do the reverse.
            EXPECT_EQ(quads, c.meshes ? 0 : 2);
        }
    }
    // The journal is a local, so the player must let go of it before it is destroyed.
    player->gpu().drawing = nullptr;
}

// FreeType's grey ink of a glyph turned by quarter turns (y up, counter-
// clockwise, as the line's codes count), its pen at (penX, penY) pixels.
test::InkMeasure turnedInk(const char* path, uint32_t glyph, int32_t size, int32_t turns, int32_t penX, int32_t penY)
{
    test::InkMeasure out;
    // If the library, the face or the glyph cannot be loaded, the ink comes back empty and the
    // comparison that uses it has nothing to match.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return out;
    if (FT_New_Face(library, path, 0, &face) == 0) {
        // Sizes are in 1/64 point, and at 72 dpi a point is a pixel, so 16 gives a 16 pixel em.
        FT_Set_Char_Size(face, 0, FT_F26Dot6(size * 64), 72, 72);
        // Cosine and sine of the four quarter turns in 16.16 fixed point. One turn has cosine 0
        // and sine 1, which maps (x, y) to (-y, x): counter-clockwise with y up.
        const FT_Fixed c[4] = {0x10000, 0, -0x10000, 0}, s[4] = {0, 0x10000, 0, -0x10000};
        FT_Matrix turn{c[turns & 3], -s[turns & 3], s[turns & 3], c[turns & 3]};
        FT_Set_Transform(face, &turn, nullptr);
        // The transform set above is applied when the glyph is loaded. Hinting would move the
        // outline to the pixel grid, and an embedded bitmap could not be turned, so both are
        // switched off.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0
            && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            // bitmap_top counts upwards from the baseline while page rows go down, hence the
            // subtraction from the pen's row.
            for (uint32_t row = 0; row < bitmap.rows; ++row)
                for (uint32_t column = 0; column < bitmap.width; ++column)
                    out.add(penX + face->glyph->bitmap_left + int32_t(column), penY - face->glyph->bitmap_top + int32_t(row),
                            int32_t(bitmap.buffer[row * bitmap.pitch + column]));
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return out;
}

// A turned line turns its glyphs with it: each of the four rotations, of
// the line or of an embedded run in an unturned line, puts the glyph where
// FreeType turns it.
TEST_F(OutlineLineTest, TurnedGlyphsAreWhereFreeTypeTurnsThem)
{
    const uint32_t glyph = test::FreeTypeFace(TEXT_FREESANS).glyphOf(U'F');
    for (int32_t turns = 0; turns < 4; ++turns) {
        // Each turn is tried once as the line's rotation and once as that of an embedded run, and
        // both have to put the glyph in the same place.
        for (const bool inRun : {false, true}) {
            SCOPED_TRACE(testing::Message() << turns << " quarter turns" << (inRun ? " in a run" : ""));
            root()->setFirstChild(nullptr);
            pixels.assign(kSide * kSide, 0);
            // In a run, an empty glyph before the run's one starts it at the pen.
            if (inRun)
                fixture.record({{font, glyph, 16 * 2048, 0, 0xFF000000, 0, nullptr, 1},
                                {font, glyph, 16 * 2048, 2048, 0xFF000000, 0, nullptr, 1}},
                               1, 2, turns);
            else
                fixture.record({{font, glyph, 16 * 2048, 2048, 0xFF000000, 0, nullptr, 1}});
            state = TextLineDrawingState();
            state.engineLine = fixture.recording;
            // In the run case the glyph before the run is counted too. Its advance is 0, so the
            // run begins exactly at the pen.
            state.outlineGlyphCount = inRun ? 2 : 1;
            // The turn is given in one place only; set on the line and the run together, the two
            // would add up.
            state.lineRotation = inRun ? 0 : turns;
            // Depending on the turn, the ink can lie on any side of the pen, so the bounds reach
            // 20 pixels in all four directions.
            state.inkBounds = SRECT{-20 * 20, 20 * 20, -20 * 20, 20 * 20};
            lineNode(20 * 20, 20 * 20);
            paint();
            test::InkMeasure ink;
            for (int32_t y = 0; y < kSide; ++y)
                for (int32_t x = 0; x < kSide; ++x)
                    ink.add(x, y, 255 - int32_t(at(x, y) & 0xff));
            test::InkMeasure judged = turnedInk(TEXT_FREESANS, glyph, 16, turns, 20, 20);
            if (inRun) {
                // Both glyphs at the pen: the unturned one as well.
                test::InkMeasure both = judged;
                // The glyph outside the run stays upright and overlaps the turned one. What can be
                // compared is the box around both, so each side takes the outermost edge of the
                // two.
                const test::InkMeasure upright = turnedInk(TEXT_FREESANS, glyph, 16, 0, 20, 20);
                both.left = std::min(both.left, upright.left);
                both.right = std::max(both.right, upright.right);
                both.top = std::min(both.top, upright.top);
                both.bottom = std::max(both.bottom, upright.bottom);
                // The edges may be off by one pixel, since antialiasing can leave faint coverage
                // in a neighbouring row or column.
                EXPECT_NEAR(ink.left, both.left, 1);
                EXPECT_NEAR(ink.right, both.right, 1);
                EXPECT_NEAR(ink.top, both.top, 1);
                EXPECT_NEAR(ink.bottom, both.bottom, 1);
            } else {
                // With a single glyph the whole ink can be compared, with the quarter pixel that
                // plain outlines are allowed.
                test::expectInkLike(ink, judged, 0.25);
            }
        }
    }
}

} // namespace
} // namespace coreplayer
