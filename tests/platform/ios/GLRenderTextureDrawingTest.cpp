// Drawing into a bitmap the GPU draws into, on Mesa's OpenGL ES 2: where it
// is bound without the renderer, its copies into the display context's
// scratch texture, fills and scrolls through the renderer, and the screen's
// snapshot.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ios/GLRenderTextureBitmap.h"
#include "player/render/bitmap/GPUTextureSource.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/platform/ios/GLSurfaceFixture.h"

namespace vyr::surfacetest {
namespace {

// Records what the bitmaps ask of the renderer.
class RecordingTextureRenderer : public GLTextureRenderer {
public:
    // A null rectangle does not arrive here: the bitmap turns it into clear(), so the list tells a
    // full fill from a partial one.
    void fillRect(GLRenderTextureBitmap&, const coreplayer::SRECT& rect, uint32_t colour) override
    {
        calls.push_back("fill " + text(rect) + " " + std::to_string(colour));
    }
    void clear(GLRenderTextureBitmap&, uint32_t colour) override { calls.push_back("clear " + std::to_string(colour)); }
    bool drawTexture(GLRenderTextureBitmap&, const coreplayer::SRECT& destination,
                     coreplayer::GPUTextureSource& texture, int32_t translateX, int32_t translateY) override
    {
        // The call is noted before the answer is given, so a draw that is told to fail still
        // leaves its entry. The texture's size shows that the whole bitmap texture is handed over,
        // not just the part being scrolled.
        calls.push_back("draw " + text(destination) + " by " + std::to_string(translateX) + "," +
                        std::to_string(translateY) + " size " + std::to_string(texture.textureWidth()) + "x" +
                        std::to_string(texture.textureHeight()));
        return drawAnswer;
    }

    // Keeps the field order of the SRECT initialisers in these tests, x range before y range:
    // {2,10,1,5} covers columns 2 to 9 and rows 1 to 4. Comparing rectangles as text makes a
    // failure print all four numbers.
    static std::string text(const coreplayer::SRECT& r)
    {
        return "{" + std::to_string(r.xmin) + "," + std::to_string(r.xmax) + "," + std::to_string(r.ymin) + "," +
               std::to_string(r.ymax) + "}";
    }

    std::vector<std::string> calls;
    bool drawAnswer = true;
};

class GLRenderTextureDrawingTest : public GLSurfaceTest {
protected:
    // Checks with EXPECT because gtest's ASSERT macros can only be used in functions returning
    // void. A bitmap whose texture could not be made is still returned, with the test already
    // marked as failed.
    std::unique_ptr<GLRenderTextureBitmap> make(int32_t width, int32_t height)
    {
        auto bitmap = std::make_unique<GLRenderTextureBitmap>(coreplayer::sharedSurfaceLock(), *display, width,
                                                              height, GLTextureBitmap::kRenderTarget);
        EXPECT_TRUE(bitmap->createGLTexture());
        return bitmap;
    }

    // Writes one texel straight into GL, with y counted from GL's first row. The word's bytes are
    // taken in memory order as R, G, B, A, so on a little-endian host 0x04030201 is red 1, green
    // 2, blue 3, alpha 4. The texture stays bound afterwards.
    void putTexel(uint32_t texture, int32_t x, int32_t y, uint32_t word)
    {
        gl().glBindTexture(GL_TEXTURE_2D, texture);
        gl().glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &word);
    }
};

TEST_F(GLRenderTextureDrawingTest, DrawingWithoutTheRendererBindsTheRectangleInGlRows)
{
    const coreplayer::SRECT part{2, 10, 1, 5};
    // The projection is x scale, y scale, x offset, y offset. For the part, 8 columns give 2/8 =
    // 0.25 and 4 rows give -2/4 = -0.5; the offsets then send x 2 to -1, x 10 to 1, y 1 to 1 and y
    // 5 to -1. Its target rows are counted from the other end of the 8: 8-5 = 3 to 8-1 = 7.
    // Without a rectangle the scales come from the context's 64 x 32, not from the bitmap's 16 x
    // 8.
    const struct {
        const char* what;
        const coreplayer::SRECT* rect;
        coreplayer::SRECT target;
        bool partial;
        float projection[4];
    } cases[] = {
        {"a part, rows turned", &part, {2, 10, 3, 7}, true, {0.25f, -0.5f, -1.5f, 1.5f}},
        {"the whole bitmap, the context's projection", nullptr, {0, 16, 0, 8}, false, {2.0f / 64, -2.0f / 32, -1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bitmap = make(16, 8);
        ASSERT_TRUE(bitmap->beginDrawing(3, c.rect));
        EXPECT_EQ(bitmap->sampleKind(), 3);
        EXPECT_EQ(RecordingTextureRenderer::text(display->targetRect()), RecordingTextureRenderer::text(c.target));
        EXPECT_EQ(display->targetRectPartial(), c.partial);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(bitmap->drawProjection()[i], c.projection[i]) << i;
        ASSERT_NE(bitmap->target(), nullptr);
        EXPECT_EQ(bitmap->target()->kind(), GLRenderTextureBitmap::kPlainTarget);
    }
}

TEST_F(GLRenderTextureDrawingTest, TheRendererDrawsByItself)
{
    // With this flag set, beginDrawing succeeds without taking a target, since binding is then the
    // renderer's business.
    display->renderer = true;
    auto bitmap = make(16, 8);
    // Made after the bitmap, so framebuffer binds from creating the texture could not be counted
    // against beginDrawing.
    host::GlApiWrapper wrapper(*eagl);
    EXPECT_TRUE(bitmap->beginDrawing(1, nullptr));
    EXPECT_EQ(bitmap->target(), nullptr);
    EXPECT_EQ(wrapper.calls("glBindFramebuffer"), 0);
}

TEST_F(GLRenderTextureDrawingTest, CopiesToTheScratchTextureAtTheSamePlaceClippedToTheBitmap)
{
    auto bitmap = make(16, 8);
    putTexel(bitmap->texture(), 3, 2, 0x04030201u);
    putTexel(bitmap->texture(), 15, 7, 0x08070605u);
    // The last two fields are the scratch texels expected at (3, 2) and (15, 7), the places of the
    // two marked texels. The first rectangle covers only the first of them; the second is cut to
    // 0..16 by 0..8 and covers both; the third starts at column 20, past the bitmap's 16, so
    // nothing is left to copy and the answer is false.
    const struct {
        const char* what;
        coreplayer::SRECT rect;
        bool copied;
        uint32_t at32;
        uint32_t at157;
    } cases[] = {
        {"inside", {2, 6, 1, 4}, true, 0x04030201u, 0},
        {"past every edge", {-5, 40, -5, 40}, true, 0x04030201u, 0x08070605u},
        {"outside", {20, 30, 0, 8}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The scratch texture belongs to the display and outlives a case. Without this wipe the
        // texels copied by the second case would still be there when the third expects zeros. In
        // the first case there is no texture yet.
        if (display->scratchTexture() != 0) {
            std::vector<uint32_t> zeros(size_t(display->scratchWidth()) * size_t(display->scratchHeight()), 0);
            gl().glBindTexture(GL_TEXTURE_2D, display->scratchTexture());
            gl().glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, display->scratchWidth(), display->scratchHeight(), GL_RGBA,
                                 GL_UNSIGNED_BYTE, zeros.data());
        }
        EXPECT_EQ(bitmap->copyToScratch(c.rect), c.copied);
        ASSERT_NE(display->scratchTexture(), 0u);
        // The scratch texture takes the bitmap's size, not the rectangle's, which is what lets a
        // copy land at the same coordinates it came from.
        EXPECT_EQ(display->scratchWidth(), 16);
        EXPECT_EQ(display->scratchHeight(), 8);
        const std::vector<uint32_t> scratch = readTexture(display->scratchTexture(), 16, 8);
        EXPECT_EQ(scratch[2 * 16 + 3], c.at32);
        EXPECT_EQ(scratch[7 * 16 + 15], c.at157);
    }
}

TEST_F(GLRenderTextureDrawingTest, TheScratchTextureOnlyGrowsAndGoesWithTheContext)
{
    EXPECT_NE(display->ensureScratchTexture(200, 20), 0u);
    const uint32_t first = display->scratchTexture();
    EXPECT_EQ(display->ensureScratchTexture(100, 10), first) << "large enough already";
    // Each dimension grows on its own: 100 fits within the present 200, so the width stays, while
    // the height goes from 20 to 50. The new texture is therefore 200 x 50, not the 100 x 50 asked
    // for.
    EXPECT_NE(display->ensureScratchTexture(100, 50), 0u);
    EXPECT_EQ(display->scratchWidth(), 200);
    EXPECT_EQ(display->scratchHeight(), 50);
    EXPECT_EQ(display->lock().value(), GLDisplayContext::kLockScratchTexture);

    host::GlApiWrapper wrapper(*eagl);
    // The request that follows must exceed the present 200 x 50, or the existing texture would be
    // returned and nothing would run into the error. The failure also loses the old texture, so
    // the name reads 0 afterwards.
    wrapper.injectError(GL_OUT_OF_MEMORY);
    EXPECT_EQ(display->ensureScratchTexture(300, 50), 0u) << "a texture that could not be made is not kept";
    EXPECT_EQ(display->scratchTexture(), 0u);

    // The failure is not lasting: a later request makes a texture again, which gives releaseGL
    // something to delete.
    EXPECT_NE(display->ensureScratchTexture(400, 60), 0u);
    display->releaseGL();
    EXPECT_EQ(display->scratchTexture(), 0u);
    EXPECT_EQ(display->scratchWidth(), 0);
}

TEST_F(GLRenderTextureDrawingTest, FillsGoThroughTheRendererOnly)
{
    auto bitmap = make(16, 8);
    const coreplayer::SRECT rect{1, 2, 3, 4};
    EXPECT_FALSE(bitmap->fillRect(&rect, 0xff00ff00u)) << "nothing filled without a renderer";

    RecordingTextureRenderer renderer;
    display->textureDrawer = &renderer;
    EXPECT_TRUE(bitmap->fillRect(&rect, 7));
    // No rectangle means the whole bitmap and reaches the renderer as a clear.
    EXPECT_TRUE(bitmap->fillRect(nullptr, 9));
    EXPECT_EQ(renderer.calls, (std::vector<std::string>{"fill {1,2,3,4} 7", "clear 9"}));
}

TEST_F(GLRenderTextureDrawingTest, AScrollIsClippedToTheBitmapWhatLeavesItShorteningTheSource)
{
    // The source starts at (0, 0) with the given spans, rows before columns, and the destination
    // is the source moved by dx, dy. Moving 16 columns by 14 would reach 14..30; cutting that to
    // 16 leaves 2 columns, so the source shrinks to 0..2. Moving by -3 cuts the destination's left
    // edge instead, so the source begins at 3. Negative spans run back from 0: a span of -3 is the
    // source -3..0, landing on 1..4.
    const struct {
        const char* what;
        int32_t dx, dy, spanY, spanX;
        coreplayer::SRECT source, destination;
    } cases[] = {
        {"inside", 2, 1, 4, 5, {0, 5, 0, 4}, {2, 7, 1, 5}},
        {"past the right and bottom", 14, 6, 8, 16, {0, 2, 0, 2}, {14, 16, 6, 8}},
        {"past the left and top", -3, -2, 8, 16, {3, 16, 2, 8}, {0, 13, 0, 6}},
        {"negative spans", 4, 4, -2, -3, {-3, 0, -2, 0}, {1, 4, 2, 4}},
        {"all of it away", 20, 0, 8, 16, {0, -4, 0, 8}, {20, 16, 0, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto plan = GLRenderTextureBitmap::planScroll(c.dx, c.dy, c.spanY, c.spanX, 16, 8);
        EXPECT_EQ(RecordingTextureRenderer::text(plan.source), RecordingTextureRenderer::text(c.source));
        EXPECT_EQ(RecordingTextureRenderer::text(plan.destination), RecordingTextureRenderer::text(c.destination));
    }
}

TEST_F(GLRenderTextureDrawingTest, ScrollsDrawTheTextureThroughTheRenderer)
{
    auto bitmap = make(16, 8);
    EXPECT_FALSE(bitmap->scrollContents(1, 1, 8, 16)) << "nothing moved without a renderer";

    RecordingTextureRenderer renderer;
    display->textureDrawer = &renderer;
    EXPECT_TRUE(bitmap->scrollContents(-3, -2, 8, 16));
    // Counts as success although the renderer is not called, so true does not mean that something
    // was drawn.
    EXPECT_TRUE(bitmap->scrollContents(20, 0, 8, 16)) << "everything moved away: nothing to draw";
    renderer.drawAnswer = false;
    EXPECT_FALSE(bitmap->scrollContents(2, 1, 4, 5)) << "a fill the renderer could not prepare moved nothing";
    // Three scrolls leave two entries, as the one that moved everything away asks for no draw. The
    // y translation is dy plus the bitmap's height of 8: -2+8 = 6 and 1+8 = 9. The x translation
    // is dx as it stands.
    EXPECT_EQ(renderer.calls, (std::vector<std::string>{"draw {0,13,0,6} by -3,6 size 16x8",
                                                        "draw {2,7,1,5} by 2,9 size 16x8"}));
}

TEST_F(GLRenderTextureDrawingTest, TheScreenSnapshotIsReadBackWithoutDisturbingTheScreen)
{
    EXPECT_EQ(display->snapshotScreen(), nullptr) << "no screen bitmap yet";

    auto screen = make(16, 8);
    display->screen = screen.get();
    // GL's row 7 is the last of 8 and so the top row of the screen, which is why this texel is
    // looked for at the snapshot's first word.
    putTexel(screen->texture(), 0, 7, 0x04030201u);
    auto snapshot = display->snapshotScreen();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->flags(), coreplayer::kSurfaceCpuAddressable);
    // This snapshot is a copy with pixels of its own, so the screen is unlocked again as soon as
    // it has been taken.
    EXPECT_EQ(screen->lockCount(), 0);
    ASSERT_TRUE(snapshot->lock(nullptr));
    // Of the stored 0x04030201, alpha 4 and green 2 keep their places while red 1 and blue 3
    // change over, giving 0x04010203.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(snapshot->getBits())[0], 0x04010203u)
        << "GL's top row first, red and blue exchanged";
    snapshot->unlock();
    EXPECT_EQ(readTexture(screen->texture(), 16, 8)[7 * 16], 0x04030201u) << "the screen's lock uploads nothing";

    // The direct mode's screen holds its pixels in memory.
    auto memoryScreen =
        display->createPlatformBitmap(16, 8, coreplayer::kPlatformPremultiplied32, coreplayer::kSurfaceCpuAddressable);
    ASSERT_NE(memoryScreen, nullptr);
    display->screen = memoryScreen.get();
    auto view = display->snapshotScreen();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(memoryScreen->lockCount(), 1) << "a view keeps the screen locked";
    ASSERT_TRUE(view->lock(nullptr));
    // The same address proves that the view shares the screen's pixels. That is why its lock has
    // to last until the view itself is destroyed, and unlocking the view is not enough.
    EXPECT_EQ(view->getBits(), memoryScreen->getBits());
    view->unlock();
    view.reset();
    EXPECT_EQ(memoryScreen->lockCount(), 0);
    // The screen bitmaps are locals and die before the fixture's display does, so the display must
    // not keep pointing at one.
    display->screen = nullptr;
}

} // namespace
} // namespace vyr::surfacetest
