// Bitmaps the GPU draws into, on Mesa's OpenGL ES 2: their textures, the
// pooled targets they draw through, reading them back and keeping a bitmap
// core in step.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ios/GLRenderTextureBitmap.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/platform/ios/GLSurfaceFixture.h"

namespace vyr::surfacetest {
namespace {

// Checks bitmaps that draw through targets borrowed from the display's pool: what reaches the
// texture, how pixels come back to the CPU and what survives a lost context. A bitmap takes a
// target when it is bound and returns it on release or when the context goes, so the counts of
// targets made reveal reuse. Texels are placed in GL's rows, bottom first, whereas read-back gives
// the top row first.
class GLRenderTextureBitmapTest : public GLSurfaceTest {
protected:
    std::unique_ptr<GLRenderTextureBitmap> make(int32_t width, int32_t height,
                                                uint32_t flags = GLTextureBitmap::kRenderTarget)
    {
        auto bitmap =
            std::make_unique<GLRenderTextureBitmap>(coreplayer::sharedSurfaceLock(), *display, width, height, flags);
        EXPECT_TRUE(bitmap->createGLTexture());
        return bitmap;
    }

    // Writes the RGBA bytes into the texture at (x, y) of GL's rows.
    void putTexel(uint32_t texture, int32_t x, int32_t y, std::vector<uint8_t> rgba)
    {
        // Leaves the texture bound. The coordinates are GL's, so y 0 is the bottom row of the
        // picture.
        gl().glBindTexture(GL_TEXTURE_2D, texture);
        gl().glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
};

TEST_F(GLRenderTextureBitmapTest, ReadingBackTurnsGlRowsTopDownAndExchangesRedAndBlue)
{
    auto bitmap = make(8, 4);
    putTexel(bitmap->texture(), 0, 0, {1, 2, 3, 4});
    putTexel(bitmap->texture(), 7, 3, {5, 6, 7, 8});
    std::vector<uint8_t> dst(8 * 4 * 4);
    ASSERT_TRUE(bitmap->readPixels(dst.data(), 8 * 4, 0, 0, 8, 4));
    // GL's row 0 lands in the last of the 4 rows, at byte 3 * 8 * 4 = 96, and its bytes 1, 2, 3, 4
    // arrive as 3, 2, 1, 4.
    const size_t lastRow = 3 * 8 * 4;
    EXPECT_EQ(std::vector<uint8_t>(dst.begin() + lastRow, dst.begin() + lastRow + 4),
              (std::vector<uint8_t>{3, 2, 1, 4}));
    // Texel (7, 3) is in GL's top row, so it becomes the eighth pixel of the first row, bytes 28
    // to 31. Two opposite corners tell a vertical flip from a horizontal one.
    EXPECT_EQ(std::vector<uint8_t>(dst.begin() + 7 * 4, dst.begin() + 8 * 4), (std::vector<uint8_t>{7, 6, 5, 8}));
}

TEST_F(GLRenderTextureBitmapTest, ABitmapThatIsNoTargetReadsNothing)
{
    auto bitmap = make(8, 4, GLTextureBitmap::kTextureIsSource);
    std::vector<uint8_t> dst(8 * 4 * 4, 0xee);
    // Wrapped only now, so the count covers the read-back alone: it has to be refused before GL is
    // asked for pixels.
    host::GlApiWrapper wrapper(*eagl);
    EXPECT_FALSE(bitmap->readPixels(dst.data(), 8 * 4, 0, 0, 8, 4));
    EXPECT_EQ(wrapper.calls("glReadPixels"), 0);
    EXPECT_EQ(bitmap->samplingTexture(), bitmap->texture()) << "the texture is sampled as itself";
}

TEST_F(GLRenderTextureBitmapTest, TargetsComeFromThePoolAndGoBackToIt)
{
    auto first = make(16, 16);
    EXPECT_NE(first->samplingTexture(), 0u);
    // A render target is sampled through a second texture, unlike the source-only bitmap in the
    // test above.
    EXPECT_NE(first->samplingTexture(), first->texture());
    ASSERT_TRUE(first->bindAsTarget(nullptr, GLRenderTextureBitmap::kPlainTarget));
    EXPECT_EQ(display->targetsMade, 1);
    first->releaseTarget(nullptr);
    EXPECT_EQ(first->target(), nullptr);

    auto second = make(64, 32);
    ASSERT_TRUE(second->bindAsTarget(nullptr, GLRenderTextureBitmap::kPlainTarget));
    EXPECT_EQ(display->targetsMade, 1) << "kind 1 takes the pooled one whatever its size";
    // The pooled target was 16 x 16 for the first bitmap and has been refitted to the new owner's
    // size.
    EXPECT_EQ(second->target()->width(), 64);
    EXPECT_EQ(second->target()->height(), 32);

    display->releaseGL();
    EXPECT_EQ(second->target(), nullptr) << "a lost context gives the target back";
    EXPECT_EQ(second->samplingTexture(), 0u);
    EXPECT_EQ(second->width(), 0);
    ASSERT_EQ(display->targetPool().size(), 1u);
    // The reference is to the surface itself, not to its place in the pool, so it can still be
    // asked after the third bitmap has taken that surface out.
    const auto& pooled = static_cast<const coreplayer::GLRenderSurface&>(*display->targetPool().at(0));
    EXPECT_EQ(pooled.framebufferCount(), 0) << "the pooled target's framebuffer went with the context";

    auto third = make(8, 8);
    ASSERT_TRUE(third->bindAsTarget(nullptr, GLRenderTextureBitmap::kPlainTarget)) << "built again";
    // The surface object outlived the loss and only its framebuffer is rebuilt: the number made
    // stays 1 while its framebuffer count goes from 0 to 1.
    EXPECT_EQ(display->targetsMade, 1);
    EXPECT_EQ(pooled.framebufferCount(), 1);
}

// A script's bitmap may outlive the view's display context: the context's
// end lets go of the bitmap's texture, target and sampling texture, and the
// bitmap's own end then asks the context nothing.
TEST_F(GLRenderTextureBitmapTest, ABitmapThatOutlivesItsDisplayContextGoesWithoutIt)
{
    auto bitmap = make(16, 16);
    ASSERT_TRUE(bitmap->bindAsTarget(nullptr, GLRenderTextureBitmap::kPlainTarget));
    // The context must end first, with the target still bound to the bitmap; releasing the bitmap
    // earlier would leave this path untested.
    display.reset();
    EXPECT_EQ(bitmap->target(), nullptr);
    EXPECT_EQ(bitmap->texture(), 0u);
    EXPECT_EQ(bitmap->samplingTexture(), 0u);
    bitmap.reset();
}

TEST_F(GLRenderTextureBitmapTest, DrawingThroughAPooledTargetReachesTheTexture)
{
    for (const int32_t kind : {0, GLRenderTextureBitmap::kPlainTarget}) {
        SCOPED_TRACE(kind);
        auto bitmap = make(16, 8);
        ASSERT_TRUE(bitmap->bindAsTarget(nullptr, kind));
        // The whole bitmap is cleared to transparent first, so that the texels outside the area
        // have a known value of 0 later.
        gl().glClearColor(0, 0, 0, 0);
        gl().glClear(GL_COLOR_BUFFER_BIT);
        const coreplayer::SRECT area{2, 6, 1, 3};
        ASSERT_TRUE(bitmap->bindAsTarget(&area, kind));
        // glClear ignores the viewport, so only the scissor confines the clear below to columns 2
        // to 5 of rows 1 and 2.
        EXPECT_TRUE(display->scissorEnabled()) << "drawing is kept to the viewport";
        gl().glClearColor(0, 0, 1, 1);
        gl().glClear(GL_COLOR_BUFFER_BIT);
        bitmap->releaseTarget(&area);
        EXPECT_EQ(bitmap->target(), nullptr);

        const std::vector<uint32_t> texels = readTexture(bitmap->texture(), 16, 8);
        const struct {
            int32_t x, y;
            uint32_t word;
        } probes[] = {{2, 1, 0xffff0000u}, {5, 2, 0xffff0000u}, {6, 2, 0}, {1, 1, 0}, {2, 3, 0}};
        for (const auto& p : probes)
            EXPECT_EQ(texels[size_t(p.y * 16 + p.x)], p.word) << p.x << ", " << p.y;
    }
    // One target for each of the two kinds: binding twice within a pass makes no second one, and
    // the target returned by the first pass does not serve the second.
    EXPECT_EQ(display->targetsMade, 2) << "a pooled target serves only its own kind";
}

TEST_F(GLRenderTextureBitmapTest, ACoreIsReadAgainOnlyAfterAWholeRedraw)
{
    auto bitmap = make(8, 4);
    putTexel(bitmap->texture(), 0, 3, {10, 20, 30, 40});
    coreplayer::SBitmapCore core;
    host::GlApiWrapper wrapper(*eagl);
    // The steps share one core and one bitmap, so their order matters: the second expects no read
    // only because the first has filled the core.
    const struct {
        const char* what;
        bool redraw;
        int32_t reads;
    } steps[] = {
        {"a core without pixels gets them", false, 1},
        {"nothing was redrawn", false, 0},
        {"the contents were replaced", true, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.redraw)
            bitmap->setNeedsFullRedraw(true);
        wrapper.resetCalls();
        ASSERT_TRUE(bitmap->syncToBitmapCore(core));
        EXPECT_EQ(wrapper.calls("glReadPixels"), step.reads);
        // Syncing uses up the redraw mark, otherwise every later sync would read the texture
        // again.
        EXPECT_FALSE(bitmap->needsFullRedraw());
    }
    ASSERT_NE(core.pixels(), nullptr);
    EXPECT_EQ(core.width(), 8);
    // Bytes 10, 20, 30, 40 are 0a, 14, 1e, 28 in hex; with alpha on top and red next, they make
    // the word 0x280a141e.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(core.pixels())[0], 0x280a141eu) << "GL's top row is the core's first";
}

} // namespace
} // namespace vyr::surfacetest
