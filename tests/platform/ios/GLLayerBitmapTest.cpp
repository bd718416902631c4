// Layer bitmaps on Mesa's OpenGL ES 2: a bitmap the renderer draws into as a
// layer of its stack, through a pooled target limited to its top clip, and
// its guarded size.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ios/GLLayerBitmap.h"
#include "tests/platform/ios/GLSurfaceFixture.h"
#include "tests/player/render/bitmap/GuardedValueProbe.h"

namespace vyr::surfacetest {
namespace {

// Exercises a layer bitmap from creation through attach, bind and finish, then reads its texture
// back to see which texels the drawing reached. The tests fill the clip stack themselves, as
// attach empties it, so clips have to be pushed after attach and before bind. Finishing hands the
// pooled target back to the display.
class GLLayerBitmapTest : public GLSurfaceTest {
protected:
    std::unique_ptr<GLLayerBitmap> make(int32_t width, int32_t height, uint32_t flags = GLTextureBitmap::kRenderTarget)
    {
        auto bitmap = std::make_unique<GLLayerBitmap>(coreplayer::sharedSurfaceLock(), *display, width, height, flags);
        EXPECT_TRUE(bitmap->createGLTexture());
        return bitmap;
    }
    // Opaque red texels of the bitmap's texture, a row of '#' and '.' each,
    // GL's first row first.
    std::vector<std::string> redTexels(const GLLayerBitmap& bitmap)
    {
        // The words are RGBA bytes read as little-endian integers, so opaque red is 0xff0000ff,
        // and texel (x, y) sits at y * width + x.
        const std::vector<uint32_t> words = readTexture(bitmap.texture(), bitmap.width(), bitmap.height());
        std::vector<std::string> rows;
        for (int32_t y = 0; y < bitmap.height(); ++y) {
            rows.emplace_back();
            for (int32_t x = 0; x < bitmap.width(); ++x)
                rows.back() += words[size_t(y * bitmap.width() + x)] == 0xff0000ffu ? '#' : '.';
        }
        return rows;
    }
};

using GLLayerBitmapDeathTest = GLLayerBitmapTest;

TEST_F(GLLayerBitmapTest, AttachingTakesTheSampleKindAndTheWholeBitmap)
{
    const struct {
        uint32_t flags;
        bool clearsDirectly;
    } cases[] = {
        {GLTextureBitmap::kRenderTarget, false},
        {GLTextureBitmap::kRenderTarget | GLLayerBitmap::kClearsDirectly, true},
    };
    for (const auto& c : cases) {
        auto bitmap = make(7, 5, c.flags);
        // A stale clip is left on purpose: attach must drop it and set bounds to the whole 7 x 5
        // bitmap, in the order xmin, xmax, ymin, ymax.
        bitmap->clips.push_back(coreplayer::SRECT{0, 1, 0, 1});
        bitmap->clipKinds.push_back(coreplayer::RenderLayer::kScissorClip);
        ASSERT_TRUE(bitmap->attach(GLRenderTextureBitmap::kPlainTarget));
        EXPECT_EQ(bitmap->sampleKind(), GLRenderTextureBitmap::kPlainTarget);
        EXPECT_TRUE(bitmap->clips.empty());
        EXPECT_EQ((std::vector{bitmap->bounds.xmin, bitmap->bounds.xmax, bitmap->bounds.ymin, bitmap->bounds.ymax}),
                  (std::vector{0, 7, 0, 5}));
        EXPECT_EQ(bitmap->clearsDirectly(), c.clearsDirectly) << c.flags;
    }
}

TEST_F(GLLayerBitmapTest, DrawingReachesTheTextureInsideTheTopClipAndTheTargetGoesBack)
{
    auto bitmap = make(6, 4);
    ASSERT_TRUE(bitmap->attach(GLRenderTextureBitmap::kPlainTarget));
    // The upper ends are exclusive: columns 2 to 4 of rows 1 and 2 turn red although the clear
    // names no area itself.
    bitmap->clips.push_back(coreplayer::SRECT{2, 5, 1, 3});
    bitmap->clipKinds.push_back(coreplayer::RenderLayer::kScissorClip);
    ASSERT_TRUE(bitmap->bind());
    gl().glClearColor(1, 0, 0, 1);
    gl().glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(bitmap->finish());
    EXPECT_EQ(bitmap->target(), nullptr);
    EXPECT_EQ(display->targetPool().size(), 1u);
    EXPECT_EQ(redTexels(*bitmap), (std::vector<std::string>{"......", "..###.", "..###.", "......"}));
}

TEST_F(GLLayerBitmapDeathTest, AnOverwrittenSizeStopsTheProcess)
{
    for (const bool heightOverwritten : {false, true}) {
        // The two sizes differ so that looking up a stored value by its number finds the width or
        // the height, not the other.
        constexpr int32_t kWidth = 0x1235;
        constexpr int32_t kHeight = 0x123;
        GLLayerBitmap bitmap(coreplayer::sharedSurfaceLock(), *display, kWidth, kHeight,
                             GLTextureBitmap::kRenderTarget);
        int32_t* stored = coreplayer::guardedValueIn(bitmap, heightOverwritten ? kHeight : kWidth);
        ASSERT_NE(stored, nullptr);
        const int32_t kept = *stored;
        *stored = 0x7fffff;
        // The death check runs attach in a child process, so the parent lives on with the
        // overwritten value and must put the kept one back before attach can succeed.
        EXPECT_DEATH(bitmap.attach(0), "") << heightOverwritten;
        *stored = kept;
        EXPECT_TRUE(bitmap.attach(0));
    }
}

} // namespace
} // namespace vyr::surfacetest
