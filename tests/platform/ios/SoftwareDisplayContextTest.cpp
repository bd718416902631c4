// The software render mode's present on Mesa's OpenGL ES 1.1: texture sizes
// and the frame the layer's sink receives, rows uploaded at each last unlock
// (read back from the texture), resizing, and failures of GL calls.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/eagl/EaglContext.h"
#include "platform/ios/SoftwareDisplayContext.h"

namespace vyr {
namespace {

using coreplayer::HeapBitmapSurface;
using coreplayer::SRECT;

// Shared by the displays of the tests here, and static so that it outlives each of them.
TVgc::SpinLock g_presentLock;

// Keeps a copy of the last frame, so a test can look at the pixels after the callback has
// returned. The counter tells a present that showed nothing from one that showed the same picture
// again.
class FrameRecorder : public host::EaglFrameSink {
public:
    void frameReady(const uint32_t* pixels, int32_t width, int32_t height) override
    {
        // The frame comes as width times height words without gaps between rows. The factors are
        // widened first so that the product is not computed in 32 bits.
        frame.assign(pixels, pixels + size_t(width) * size_t(height));
        frameWidth = width;
        frameHeight = height;
        ++frames;
    }

    std::vector<uint32_t> frame;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    int frames = 0;
};

// Has no bitmap of its own to offer, so the pixels in these tests come from the display's screen
// bitmap alone.
class StageViewDouble : public coreplayer::PlatformView {
public:
    coreplayer::PlatformBitmap* platformBitmap() override { return nullptr; }
};

// The tests skip, saying why, only when EGL cannot make a context at all.
#define REQUIRE_GL(context)                                                                                        \
    host::GraphicsError context##Error;                                                                            \
    std::shared_ptr<host::EaglContext> context =                                                                   \
        host::EaglContext::create(host::EaglContext::Api::kGles1, &context##Error);                              \
    if (!context)                                                                                                  \
        GTEST_SKIP() << "EGL cannot make an OpenGL ES 1 context (Mesa's EGL and GLES libraries): "              \
                     << context##Error.call << " " << context##Error.text();

// The member order matters: the display is built from the layer and the view and is destroyed
// before them, and the recorder outlives the layer that reports to it.
struct PresentRig {
    PresentRig(std::shared_ptr<host::EaglContext> eagl, int32_t width, int32_t height,
               uint32_t format = coreplayer::kPlatformPremultiplied32)
        : layer(width, height)
        , display(g_presentLock, std::move(eagl), layer, view, width, height, format)
    {
        // Connected before a test can present, so the recorder's count starts with the first
        // frame.
        layer.setFrameSink(&recorder);
    }

    FrameRecorder recorder;
    StageViewDouble view;
    host::EaglLayer layer;
    SoftwareDisplayContext display;
};

uint32_t& screenPixel(HeapBitmapSurface& screen, int32_t x, int32_t y)
{
    // Steps by the surface's own row size, which may be larger than four bytes times the width.
    // The row offset is computed in 64 bits so that a tall bitmap does not overflow it.
    return *reinterpret_cast<uint32_t*>(screen.getBits() + int64_t(y) * screen.getRowBytes() + x * 4);
}

// Writes every pixel of the screen bitmap inside one lock of the rectangle
// (whole bitmap without one); the unlock uploads the lock's rows.
template <typename Pattern>
void paintScreen(HeapBitmapSurface& screen, const SRECT* lockRect, Pattern pattern, bool discard = false)
{
    // A failed lock leaves just this helper, not the test that called it; the test goes on with
    // the bitmap unpainted.
    ASSERT_TRUE(screen.lock(lockRect));
    for (int32_t y = 0; y < screen.height(); ++y)
        for (int32_t x = 0; x < screen.width(); ++x)
            screenPixel(screen, x, y) = pattern(x, y);
    screen.unlock(discard);
}

// Gives each position below 4096 by 4096 its own colour, so a flipped, shifted or swapped picture
// cannot pass. For x 119 and y 109 the word is ff06d077: 06d is the row and 077 the column. Full
// alpha keeps the colour the same when premultiplied.
uint32_t opaqueXY(int32_t x, int32_t y)
{
    return 0xff000000u | uint32_t(y & 0xfff) << 12 | uint32_t(x & 0xfff);
}

// The texture's texels, row 0 first, as 0xAARRGGBB words.
std::vector<uint32_t> readTexture(host::EaglContext& eagl, const SoftwareDisplayContext& display)
{
    const host::GlApi& gl = eagl.gl();
    host::GraphicsError error;
    EXPECT_TRUE(host::EaglContext::setCurrent(&eagl, &error));
    // OpenGL ES 1.1 cannot read a texture directly, so the texture is attached to a framebuffer of
    // its own and read from there.
    GLuint framebuffer = 0;
    gl.glGenFramebuffersOES(1, &framebuffer);
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    gl.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, display.textureName(),
                                 0);
    EXPECT_EQ(gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES), GLenum(GL_FRAMEBUFFER_COMPLETE_OES));
    const int32_t width = display.textureWidth();
    const int32_t height = display.textureHeight();
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    EXPECT_TRUE(host::checkGl(gl, "glReadPixels", &error)) << error.text();
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    gl.glDeleteFramebuffersOES(1, &framebuffer);
    std::vector<uint32_t> texels(size_t(width) * size_t(height));
    for (size_t i = 0; i < texels.size(); ++i) {
        const uint8_t* p = &bytes[i * 4];
        // GL delivers red, green, blue, alpha as bytes; the screen bitmap's words have alpha on
        // top. The bytes 06 d0 77 ff become ff06d077.
        texels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return texels;
}

TEST(SoftwareDisplayContext, PresentShowsTheScreenBitmapFirstRowAtTheTop)
{
    // Declares eagl in the test's own scope and leaves the test when there is no context, so it
    // has to stand directly in the test body, ahead of the first use.
    REQUIRE_GL(eagl);
    // Each side of the texture is the next power of two that holds the screen: 100 becomes 128, 50
    // becomes 64, and 1 stays as it is.
    const struct {
        int32_t width, height, textureWidth, textureHeight;
    } cases[] = {
        // v = 768 / 1024 = 0.75: the texture's lower quarter is never shown.
        {1024, 768, 1024, 1024},
        {1, 1, 1, 1},
        {100, 50, 128, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        PresentRig rig(eagl, c.width, c.height);
        ASSERT_TRUE(rig.display.isReady()) << rig.display.lastError().call << " " << rig.display.lastError().text();
        EXPECT_EQ(rig.display.textureWidth(), c.textureWidth);
        EXPECT_EQ(rig.display.textureHeight(), c.textureHeight);
        EXPECT_TRUE(rig.layer.isOpaque());
        ASSERT_TRUE(rig.display.createScreenContext());
        HeapBitmapSurface& screen = *rig.display.screenBitmap();
        EXPECT_EQ(screen.flags(), 0x4900u);
        paintScreen(screen, nullptr, opaqueXY);

        ASSERT_TRUE(rig.display.present()) << rig.display.lastError().call;
        ASSERT_EQ(rig.recorder.frames, 1);
        ASSERT_EQ(rig.recorder.frameWidth, c.width);
        ASSERT_EQ(rig.recorder.frameHeight, c.height);
        // Wrong pixels are counted and told once; a check per pixel could print 786432 failures
        // for the largest case.
        int wrong = 0;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                wrong += rig.recorder.frame[size_t(y) * size_t(c.width) + size_t(x)] != opaqueXY(x, y);
        EXPECT_EQ(wrong, 0) << "first pixel shown " << std::hex << rig.recorder.frame[0];
    }
}

TEST(SoftwareDisplayContext, TheLastUnlockUploadsTheLockedRowsWholeUnlessDiscarded)
{
    REQUIRE_GL(eagl);
    PresentRig rig(eagl, 64, 32);
    ASSERT_TRUE(rig.display.isReady());
    ASSERT_TRUE(rig.display.createScreenContext());
    HeapBitmapSurface& screen = *rig.display.screenBitmap();
    // Fills the whole texture with one colour first, so that rows left alone by the later locks
    // can be told apart.
    paintScreen(screen, nullptr, [](int32_t, int32_t) { return 0xff0000ffu; });

    // Every pixel changes; rows 10 to 19 alone were locked.
    const SRECT rows{0, 64, 10, 20};
    // The rectangle reads left, right, top, bottom, with right and bottom not included. The whole
    // bitmap turns green, but the texture may change in rows 10 to 19 only.
    paintScreen(screen, &rows, [](int32_t, int32_t) { return 0xff00ff00u; });
    // A lock of a few columns still uploads its rows whole.
    const SRECT columns{5, 9, 0, 2};
    // Columns 5 to 8 of rows 0 and 1 are locked. The texture has to take both rows across all 64
    // columns, as the bitmap now holds them.
    paintScreen(screen, &columns, opaqueXY);
    // A discarding unlock uploads nothing.
    paintScreen(screen, nullptr, [](int32_t, int32_t) { return 0xffff0000u; }, true);

    // Nothing was presented before this, so what is found in the texture was put there by the
    // unlocks.
    const std::vector<uint32_t> texels = readTexture(*eagl, rig.display);
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            // Rows 2 to 9 and 20 to 31 keep the first colour, although the bitmap was painted over
            // three times since.
            const uint32_t expected = y < 2 ? opaqueXY(x, y) : y >= 10 && y < 20 ? 0xff00ff00u : 0xff0000ffu;
            ASSERT_EQ(texels[size_t(y) * 64 + size_t(x)], expected) << "texel " << x << "," << y;
        }
    }
}

TEST(SoftwareDisplayContext, ResizeReplacesTheBitmapAndTheDrawable)
{
    REQUIRE_GL(eagl);
    PresentRig rig(eagl, 64, 32);
    ASSERT_TRUE(rig.display.createScreenContext());
    paintScreen(*rig.display.screenBitmap(), nullptr, opaqueXY);
    ASSERT_TRUE(rig.display.present());

    // The layer is resized first because the drawable takes its size from the layer, not from the
    // numbers given to the display.
    rig.layer.setSize(20, 10);
    ASSERT_TRUE(rig.display.resize(20, 10)) << rig.display.lastError().call;
    // Fetched again after the resize, because the earlier bitmap has been replaced. No new
    // createScreenContext call is needed.
    HeapBitmapSurface& screen = *rig.display.screenBitmap();
    EXPECT_EQ(screen.width(), 20);
    EXPECT_EQ(screen.format(), uint32_t(coreplayer::kPlatformPremultiplied32));
    EXPECT_EQ(rig.display.textureWidth(), 32);
    EXPECT_EQ(rig.display.textureHeight(), 16);
    // The offset of 100 lies beyond the old 64 by 32 picture, so a pixel left over from the first
    // frame cannot match.
    paintScreen(screen, nullptr, [](int32_t x, int32_t y) { return opaqueXY(x + 100, y + 100); });
    ASSERT_TRUE(rig.display.present());
    ASSERT_EQ(rig.recorder.frameWidth, 20);
    ASSERT_EQ(rig.recorder.frameHeight, 10);
    EXPECT_EQ(rig.recorder.frame[0], opaqueXY(100, 100));
    // The last pixel of the last row, index 199 of 200, shows that the frame is complete and not
    // cut or shifted.
    EXPECT_EQ(rig.recorder.frame[9 * 20 + 19], opaqueXY(119, 109));
}

TEST(SoftwareDisplayContext, FailingCallsReachTheCaller)
{
    REQUIRE_GL(eagl);
    PresentRig rig(eagl, 16, 16);
    ASSERT_TRUE(rig.display.isReady());

    // A texture wider than GL takes.
    EXPECT_FALSE(rig.display.resize(40000, 1));
    EXPECT_STREQ(rig.display.lastError().call, "glTexImage2D");
    EXPECT_STREQ(rig.display.lastError().text(), "GL_INVALID_VALUE");
    // A failed resize leaves the display not ready until a later one succeeds.
    EXPECT_FALSE(rig.display.isReady());
    // Painting goes on; the upload and the present say that nothing shows.
    paintScreen(*rig.display.screenBitmap(), nullptr, opaqueXY);
    // The painting above went well, yet the present has to fail, and the sink must not receive an
    // old or empty frame.
    EXPECT_FALSE(rig.display.present());
    EXPECT_EQ(rig.recorder.frames, 0);

    // A drawable larger than a renderbuffer can be.
    rig.layer.setSize(40000, 1);
    // The display's own size is fine this time; the oversized layer makes the drawable's storage
    // fail, so the error names another call.
    EXPECT_FALSE(rig.display.resize(16, 16));
    EXPECT_STREQ(rig.display.lastError().call, "glRenderbufferStorageOES");
    EXPECT_EQ(rig.display.lastError().code, uint32_t(GL_INVALID_VALUE));

    rig.layer.setSize(16, 16);
    // With both sizes good again the same display recovers, and the first frame the recorder sees
    // is the one painted now.
    ASSERT_TRUE(rig.display.resize(16, 16));
    paintScreen(*rig.display.screenBitmap(), nullptr, opaqueXY);
    EXPECT_TRUE(rig.display.present());
    EXPECT_EQ(rig.recorder.frames, 1);
}

TEST(SoftwareDisplayContext, SixteenBitRowsAreNotReadAsThirtyTwoBit)
{
    REQUIRE_GL(eagl);
    // A row of 16 pixels takes 32 bytes at 16 bits each; read as 32-bit pixels it would take 64
    // and run past the row.
    PresentRig rig(eagl, 16, 16, coreplayer::kPlatform555);
    ASSERT_TRUE(rig.display.createScreenContext());
    HeapBitmapSurface& screen = *rig.display.screenBitmap();
    ASSERT_TRUE(screen.lock(nullptr));
    // The upload is tried and turned down here, but unlock returns nothing to check, so the next
    // present reports it.
    screen.unlock();
    EXPECT_FALSE(rig.display.present());
    // A code of 0 shows that the display refused the format itself and that GL reported no error.
    EXPECT_EQ(rig.display.lastError().code, 0u);
    // Told once: the next frame has no failed upload.
    EXPECT_TRUE(rig.display.present());
}

TEST(SoftwareDisplayContext, PlatformBitmapsNeedCpuPixels)
{
    REQUIRE_GL(eagl);
    PresentRig rig(eagl, 8, 8);
    // The size makes no difference: without the CPU flag even a single pixel is refused, and with
    // it the largest side here works. The pair of 40000 sides below would need 6.4 billion bytes,
    // more than 32 bits can count, and must give null instead of a block that is too small.
    for (int32_t side : {1, 64, 4096}) {
        SCOPED_TRACE(side);
        EXPECT_EQ(rig.display.createPlatformBitmap(side, side, coreplayer::kPlatformPremultiplied32, 0x4800), nullptr);
        std::unique_ptr<coreplayer::PlatformBitmap> bitmap = rig.display.createPlatformBitmap(
            side, side, coreplayer::kPlatformPremultiplied32, coreplayer::kSurfaceCpuAddressable);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_TRUE(bitmap->isValid());
    }
    // Past the pixel block limit.
    EXPECT_EQ(rig.display.createPlatformBitmap(40000, 40000, coreplayer::kPlatformPremultiplied32,
                                               coreplayer::kSurfaceCpuAddressable),
              nullptr);
}

} // namespace
} // namespace vyr
