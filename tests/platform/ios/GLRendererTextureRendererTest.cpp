// The gpu render mode's renderer filling and scrolling the bitmaps it draws
// into, on Mesa's OpenGL ES 2: pixels read back from the bitmaps' textures.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ios/GLLayerBitmap.h"
#include "platform/ios/GLRendererTextureRenderer.h"
#include "player/gpu/renderer/GLRenderer.h"
#include "tests/platform/ios/GLSurfaceFixture.h"

namespace vyr::surfacetest {
namespace {

// Colours are handed to the renderer as alpha, red, green, blue from the high byte down. Texels
// read back have red in the low byte, so the stored red has the same number as kBlue and the
// stored blue the same as kRed; comparing against the wrong pair would swap the two colours
// unnoticed.
constexpr uint32_t kRed = 0xffff0000u;
constexpr uint32_t kBlue = 0xff0000ffu;
// As GL stores them, red first.
constexpr uint32_t kStoredRed = 0xff0000ffu;
constexpr uint32_t kStoredBlue = 0xffff0000u;

class GLRendererTextureRendererTest : public GLSurfaceTest {
protected:
    void SetUp() override
    {
        GLSurfaceTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here too. When no context could be made, display is still null and must
        // not be dereferenced.
        if (IsSkipped() || HasFatalFailure())
            return;
        renderer = std::make_unique<coreplayer::GLRenderer>(*display);
        ASSERT_TRUE(renderer->initialize());
        drawer = std::make_unique<GLRendererTextureRenderer>(*renderer);
        // The flag stops beginDrawing from binding a target of its own, and the pointer sends
        // fillRect and scrollContents to the renderer. Both are set last, once the renderer has
        // been initialised.
        display->renderer = true;
        display->textureDrawer = drawer.get();
    }
    // gtest runs this after a skipped SetUp as well, hence the test for display. The order follows
    // the references: the display drops its pointer to the drawer, the drawer goes before the
    // renderer it refers to, and the renderer before the display and the current context, which
    // the base class takes down.
    void TearDown() override
    {
        if (display)
            display->textureDrawer = nullptr;
        drawer.reset();
        renderer.reset();
        GLSurfaceTest::TearDown();
    }

    // Drawn into through its texture alone, which a scroll must not read
    // while drawing into it.
    std::unique_ptr<GLRenderTextureBitmap> makePlain(int32_t width, int32_t height)
    {
        auto bitmap = std::make_unique<GLRenderTextureBitmap>(
            coreplayer::sharedSurfaceLock(), *display, width, height,
            GLTextureBitmap::kRenderTarget | GLTextureBitmap::kNoCpuPixels);
        EXPECT_TRUE(bitmap->createGLTexture());
        return bitmap;
    }
    // Returned as the base type, so that the tests can use either kind of bitmap alike and reach
    // the layer through renderLayer().
    std::unique_ptr<GLRenderTextureBitmap> makeLayer(int32_t width, int32_t height)
    {
        auto bitmap = std::make_unique<GLLayerBitmap>(coreplayer::sharedSurfaceLock(), *display, width, height,
                                                      GLTextureBitmap::kRenderTarget | GLTextureBitmap::kNoCpuPixels);
        EXPECT_TRUE(bitmap->createGLTexture());
        return bitmap;
    }

    // The bitmap's texels, a row of 'r' (red), 'b' (blue) and '.' each, GL's
    // first row first.
    std::vector<std::string> texels(const GLRenderTextureBitmap& bitmap)
    {
        const std::vector<uint32_t> words = readTexture(bitmap.texture(), bitmap.width(), bitmap.height());
        std::vector<std::string> rows;
        for (int32_t y = 0; y < bitmap.height(); ++y) {
            rows.emplace_back();
            for (int32_t x = 0; x < bitmap.width(); ++x) {
                const uint32_t word = words[size_t(y * bitmap.width() + x)];
                // Any other word shows as '.', so a blended or wrongly converted colour does not
                // pass for red or blue.
                rows.back() += word == kStoredRed ? 'r' : word == kStoredBlue ? 'b' : '.';
            }
        }
        return rows;
    }

    std::unique_ptr<coreplayer::GLRenderer> renderer;
    std::unique_ptr<GLRendererTextureRenderer> drawer;
};

TEST_F(GLRendererTextureRendererTest, FillsReachTheBitmapsTextureRowsAsTheTargetStoresThem)
{
    // Columns 1 to 3 of row 0. With rows bottom-up in a bitmap 3 high, row 0 is GL's row 3-1-0 =
    // 2, the last string; with GL's own order it is the first.
    const coreplayer::SRECT rect{1, 4, 0, 1};
    const struct {
        const char* what;
        bool layer;
        bool flipY;
        std::vector<std::string> rows;
    } cases[] = {
        {"rows bottom-up: the top row is GL's last", false, true, {"bbbbb", "bbbbb", "brrrb"}},
        {"rows as GL's", false, false, {"brrrb", "bbbbb", "bbbbb"}},
        {"a layer bitmap, rows bottom-up", true, true, {"bbbbb", "bbbbb", "brrrb"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for each case before its bitmap is filled, since the renderer is shared by the cases
        // and keeps the previous setting.
        renderer->setFlipY(c.flipY);
        auto bitmap = c.layer ? makeLayer(5, 3) : makePlain(5, 3);
        ASSERT_TRUE(bitmap->fillRect(nullptr, kBlue));
        ASSERT_TRUE(bitmap->fillRect(&rect, kRed));
        EXPECT_EQ(texels(*bitmap), c.rows);
        EXPECT_EQ(renderer->layers().layerCount(), 0u) << "the bitmap's layer is popped again";
        EXPECT_EQ(bitmap->target(), nullptr) << "its target went back to the pool";
        EXPECT_EQ(display->lock().value(), coreplayer::GLRenderer::kLockFrame) << "drawn under the GPU lock";
    }
}

TEST_F(GLRendererTextureRendererTest, ScrollsMoveTheContentsWithinTheBitmap)
{
    // The red pixel starts at the top left, GL's row 3. Moved right 2 and down 1 it comes to
    // column 2 of row 1, which is GL's row 4-1-1 = 2, while the original stays because nothing is
    // drawn over it. Moved up or left it leaves the bitmap, and the blue neighbour from row 1 or
    // column 1 covers its old place. A move by 20 changes nothing.
    const struct {
        const char* what;
        int32_t dx, dy;
        std::vector<std::string> rows;
    } cases[] = {
        // The bitmap's top row is GL's last: (0, 0) is the last row's first
        // texel, and what the scroll uncovers keeps its pixels.
        {"right 2, down 1", 2, 1, {"bbbbbb", "bbbbbb", "bbrbbb", "rbbbbb"}},
        {"up 1: the red pixel leaves", 0, -1, {"bbbbbb", "bbbbbb", "bbbbbb", "bbbbbb"}},
        {"left 1: the red pixel leaves", -1, 0, {"bbbbbb", "bbbbbb", "bbbbbb", "bbbbbb"}},
        {"everything off the bitmap", 20, 0, {"bbbbbb", "bbbbbb", "bbbbbb", "rbbbbb"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bitmap = makePlain(6, 4);
        const coreplayer::SRECT corner{0, 1, 0, 1};
        ASSERT_TRUE(bitmap->fillRect(nullptr, kBlue));
        ASSERT_TRUE(bitmap->fillRect(&corner, kRed));
        // The spans are rows first, then columns: 4 and 6 cover the whole bitmap.
        ASSERT_TRUE(bitmap->scrollContents(c.dx, c.dy, 4, 6));
        EXPECT_EQ(texels(*bitmap), c.rows);
        EXPECT_EQ(renderer->layers().layerCount(), 0u);
    }
}

TEST_F(GLRendererTextureRendererTest, ABitmapTheRendererIsDrawingIntoIsFilledWhereItStands)
{
    auto bitmap = makeLayer(5, 3);
    coreplayer::RenderLayer& layer = *bitmap->renderLayer();
    coreplayer::LayerStateMachine& layers = renderer->layers();
    // Attaching a target and pushing the layer puts the bitmap in the state it has in the middle
    // of a frame. The fill has to notice that it is already the current layer and leave both the
    // target and the layer stack as they were.
    ASSERT_TRUE(layer.attach(GLRenderTextureBitmap::kPlainTarget));
    ASSERT_TRUE(layers.pushLayer(layer));
    const coreplayer::SRECT rect{1, 4, 1, 3};
    ASSERT_TRUE(bitmap->fillRect(&rect, kRed));
    EXPECT_EQ(layers.layerCount(), 1u) << "not pushed a second time";
    EXPECT_EQ(layers.currentLayer(), &layer);
    EXPECT_NE(bitmap->target(), nullptr) << "still drawn through the frame's target";
    // The layer is finished while it is still on the stack and popped afterwards; the texels are
    // read once both are done.
    layer.finish();
    layers.popLayer();
    // Rows 1 and 2 from the top are GL's rows 1 and 0, so the filled strings come first. The
    // bitmap was not cleared beforehand, and the rest shows as '.'.
    EXPECT_EQ(texels(*bitmap), (std::vector<std::string>{".rrr.", ".rrr.", "....."}));
}

TEST_F(GLRendererTextureRendererTest, ClipsScaleToTheDrawableOnlyOnTheScreensLayer)
{
    // The drawable is 64 x 32; clips arrive with rows top-down and reach GL
    // bottom-up.
    const coreplayer::SRECT clip{2, 4, 0, 2};
    // The box is x, y, width, height from the bottom. In a bitmap 4 high, rows 0 to 2 start at 4-2
    // = 2, giving {2, 2, 2, 2}. On the 32 x 16 screen everything doubles: x 4, width 4, height 4,
    // and y is 32-4 = 28 in the drawable's 32 rows. Scaling the first case as well would put its
    // clip in the wrong place.
    const struct {
        const char* what;
        uint32_t flags;
        int32_t width, height;
        std::vector<GLint> scissorBox;
    } cases[] = {
        {"a bitmap smaller than the drawable: its own pixels", GLTextureBitmap::kRenderTarget | GLTextureBitmap::kNoCpuPixels,
         6, 4, {2, 2, 2, 2}},
        {"the screen at half the drawable's size: scaled by 2",
         GLTextureBitmap::kRenderTarget | GLLayerBitmap::kClearsDirectly, 32, 16, {4, 28, 4, 4}},
    };
    coreplayer::LayerStateMachine& layers = renderer->layers();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bitmap = std::make_unique<GLLayerBitmap>(coreplayer::sharedSurfaceLock(), *display, c.width, c.height,
                                                      c.flags);
        ASSERT_TRUE(bitmap->createGLTexture());
        ASSERT_TRUE(bitmap->attach(GLRenderTextureBitmap::kPlainTarget));
        ASSERT_TRUE(layers.pushLayer(*bitmap));
        layers.pushClip(clip);
        std::vector<GLint> box(4);
        gl().glGetIntegerv(GL_SCISSOR_BOX, box.data());
        EXPECT_EQ(box, c.scissorBox);
        // Undone in the reverse order of setting up, so the next case starts with an empty stack
        // of clips and layers.
        layers.popClip();
        bitmap->finish();
        layers.popLayer();
    }
}

TEST_F(GLRendererTextureRendererTest, AClipOnABitmapSmallerThanTheDrawableLandsWhereAsked)
{
    auto bitmap = makeLayer(6, 4);
    coreplayer::LayerStateMachine& layers = renderer->layers();
    ASSERT_TRUE(bitmap->renderLayer()->attach(GLRenderTextureBitmap::kPlainTarget));
    ASSERT_TRUE(layers.pushLayer(*bitmap->renderLayer()));
    layers.clear(kBlue, nullptr);
    const coreplayer::SRECT clip{2, 4, 0, 2};
    layers.pushClip(clip);
    layers.clear(kRed, nullptr);
    // Pending clears are carried out while the clip is still pushed, because the red one is meant
    // to be limited by it.
    layers.performPendingClears();
    layers.popClip();
    bitmap->renderLayer()->finish();
    layers.popLayer();
    // Rows 0 and 1 from the top are GL's rows 3 and 2 in a bitmap 4 high, so red stands in columns
    // 2 and 3 of the last two strings.
    EXPECT_EQ(texels(*bitmap), (std::vector<std::string>{"bbbbbb", "bbbbbb", "bbrrbb", "bbrrbb"}));
}

} // namespace
} // namespace vyr::surfacetest
