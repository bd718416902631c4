/*
 * Checks the device's framebuffers: how many samples they get, which depth and stencil storage
 * they settle on, which texture may hold the colour output, and how pixels are read back into a
 * bitmap. Most tests configure and clear first and then question the back buffer. To reach the
 * fallbacks, a wrapper makes GL refuse sample counts or formats, or report an error, and it has to
 * exist before the call that should meet the refusal. Readbacks need their rectangle and point set
 * on the device before read().
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "player/gpu/device3dgl/Context3DFramebufferGL.h"
#include "player/gpu/device3dgl/Context3DTexture2DGL.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/player/gpu/device3dgl/DeviceGLFixture.h"

namespace coreplayer {
namespace {

using testing3d::DeviceGLFixture;

class GLFramebufferTest : public DeviceGLFixture {
protected:
    Context3DFramebufferGL* backBuffer() { return device->backBuffer(); }
    Context3DTexture2DGL* target(int32_t width, int32_t height)
    {
        return hold(static_cast<Context3DTexture2DGL*>(device->createTexture(width, height, device3d::kBgra, true, 0)));
    }
    // A bitmap's pixels: rows top-down, 32-bit words, zero.
    struct Bitmap {
        int32_t width;
        int32_t height;
        std::vector<uint8_t> bytes;
        // The 64 extra bytes lie past the last row and start as zero, so a copy that runs a little
        // too far shows up there instead of damaging other memory.
        Bitmap(int32_t w, int32_t h) : width(w), height(h), bytes(size_t(w) * size_t(h) * 4 + 64, 0) {}
        uint32_t at(int32_t x, int32_t y) const
        {
            uint32_t word;
            // Copied with memcpy because the bytes are not an array of words. On a little-endian
            // machine, blue, green, red, alpha in memory read as 0xAARRGGBB.
            std::memcpy(&word, bytes.data() + (size_t(y) * size_t(width) + size_t(x)) * 4, 4);
            return word;
        }
    };
    // The read as the surface's drawToBitmap does it: rows turned upright.
    bool read(Bitmap& bitmap)
    {
        // readPixels is called on the framebuffer itself and not through the device, so the scope
        // is opened here and lasts until the function returns.
        GLContextScope scope = device->openResourceScope();
        const bool done = backBuffer()->readPixels(bitmap.bytes.data(), bitmap.width, bitmap.height,
                                                   bitmap.width * 4, true);
        // Turns over all rows of the bitmap, not just the copied ones, so at(x, y) counts y from
        // the top of the whole bitmap. It also runs after a failed read; the result is kept in
        // done.
        testing3d::MesaDudud3ASurface::flipRows(bitmap.bytes.data(), bitmap.height, bitmap.width * 4);
        return done;
    }
};

TEST_F(GLFramebufferTest, TheViewsFramebufferTakesTwoOrFourSamples)
{
    // Indexed by the antialias setting: 0 gives a single sample, 1 gives two, and 2 to 4 all give
    // four. The surface itself is still handed the setting unchanged.
    const int32_t samples[] = {1, 2, 4, 4, 4};
    for (int32_t antiAlias = 0; antiAlias <= 4; ++antiAlias) {
        SCOPED_TRACE(antiAlias);
        configure(32, 32, antiAlias);
        ASSERT_TRUE(clear(0, 0, 0, 1));
        EXPECT_TRUE(backBuffer()->usesSurface());
        EXPECT_EQ(surface->antiAlias, antiAlias);
        EXPECT_EQ(backBuffer()->multisampled(), antiAlias != 0);
        EXPECT_EQ(backBuffer()->samples(), samples[antiAlias]);
    }
}

TEST_F(GLFramebufferTest, AnOwnFramebufferHalvesItsSamplesUntilTheGpuTakesThem)
{
    // Without a framebuffer from the view, the device has to allocate its own, and that is where
    // sample counts can be refused.
    surface->ownFramebuffer = false;
    host::GlApiWrapper wrapper(*context);
    // Setting 2 asks for 4 samples. With 4 refused, the next try is half of that, 2, which is
    // accepted.
    wrapper.refuseSamples(4);
    configure(64, 32, 2);
    ASSERT_TRUE(clear(0, 0, 0, 1));
    EXPECT_FALSE(backBuffer()->usesSurface());
    EXPECT_TRUE(backBuffer()->multisampled());
    EXPECT_EQ(backBuffer()->samples(), 2);
    // Raised to multiples of 32 when the view has no framebuffer of its own.
    wrapper.refuseSamples(2);
    configure(40, 40, 2);
    ASSERT_TRUE(clear(0, 0, 0, 1));
    EXPECT_FALSE(backBuffer()->multisampled()) << "below 2 samples: none";
    // The storage is raised from 40 to 64, the next multiple of 32, but width() still reports the
    // size that was asked for.
    EXPECT_EQ(backBuffer()->width(), 40);
}

TEST_F(GLFramebufferTest, ATargetOf2048By16IsNeverMultisampled)
{
    configure(32, 32);
    // Both targets are 16 high and ask for the same antialiasing, so only the width can make the
    // difference.
    for (const auto& [width, height, multisampled] : {std::tuple{2048, 16, false}, std::tuple{64, 16, true}}) {
        SCOPED_TRACE(width);
        Context3DTexture2DGL* wide = target(width, height);
        ASSERT_TRUE(device->setRenderTarget(wide, false, 0, 2, 0));
        ASSERT_TRUE(clear(0, 0, 0, 1));
        // Looked up after the clear and while the texture is still the target, because
        // currentFramebuffer() follows the render target.
        auto* framebuffer = static_cast<Context3DFramebufferGL*>(device->cachedFramebuffer(device->currentFramebuffer()));
        ASSERT_NE(framebuffer, nullptr);
        EXPECT_EQ(framebuffer->multisampled(), multisampled);
        ASSERT_TRUE(device->setRenderTarget(nullptr, false, 0, 0, 0));
    }
}

TEST_F(GLFramebufferTest, DepthAndStencilFallBackToSeparateBuffersAndToDepthAlone)
{
    surface->ownFramebuffer = false;
    // This Mesa completes no framebuffer of separate depth and stencil
    // buffers, so each fallback ends with depth alone.
    struct Case {
        const char* name;
        std::vector<GLenum> refused;
        // The formats in the order they are requested, refused ones included; the comparison below
        // is sensitive to that order.
        std::vector<GLenum> asked;
        bool stencil;
        bool packed;
    };
    // In the 16-bit case the packed format and 24-bit depth are refused, 16-bit depth is taken,
    // and stencil is then asked for by itself. The last case requests the same formats as the
    // second but loses its stencil earlier, when the storage itself is refused.
    const Case cases[] = {
        {"packed", {}, {GL_DEPTH24_STENCIL8}, true, true},
        {"separate 24-bit depth", {GL_DEPTH24_STENCIL8}, {GL_DEPTH24_STENCIL8, GL_DEPTH_COMPONENT24, GL_STENCIL_INDEX8},
         false, false},
        {"16-bit depth",
         {GL_DEPTH24_STENCIL8, GL_DEPTH_COMPONENT24},
         {GL_DEPTH24_STENCIL8, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT16, GL_STENCIL_INDEX8},
         false,
         false},
        {"no stencil storage",
         {GL_DEPTH24_STENCIL8, GL_STENCIL_INDEX8},
         {GL_DEPTH24_STENCIL8, GL_DEPTH_COMPONENT24, GL_STENCIL_INDEX8},
         false,
         false},
    };
    // Sizes run 64, 96, 128, 160, so no case can pass on storage left from the one before.
    int32_t side = 32;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new wrapper for each case, so refusals and recorded formats do not carry over.
        host::GlApiWrapper wrapper(*context);
        for (GLenum format : c.refused)
            wrapper.refuseFormat(format);
        side += 32;
        configure(side, side, 0, true);
        ASSERT_TRUE(clear(0, 0, 0, 1));
        EXPECT_EQ(wrapper.storageFormats(), c.asked);
        EXPECT_TRUE(backBuffer()->hasDepth());
        EXPECT_EQ(backBuffer()->hasStencil(), c.stencil);
        EXPECT_EQ(backBuffer()->hasDepthStencil(), c.packed);
    }
}

TEST_F(GLFramebufferTest, OutputZeroTakesOneTextureAtATime)
{
    configure(32, 32);
    // Owned by this pointer and not by the held list, so it is gone before TearDown destroys the
    // device.
    std::unique_ptr<DeviceFramebuffer> made = device->createFramebuffer(false);
    auto* framebuffer = static_cast<Context3DFramebufferGL*>(made.get());
    GLContextScope scope = device->openResourceScope();
    ASSERT_TRUE(framebuffer->configure({16, 16, 0, 0, device3d::kBgra, 1}, false));
    Context3DTexture2DGL* first = target(16, 16);
    Context3DTexture2DGL* second = target(16, 16);
    EXPECT_TRUE(framebuffer->attachColor(first, 0, 0));
    EXPECT_FALSE(framebuffer->attachColor(second, 0, 0));
    // Detaching has to name the texture that is attached. Naming another one fails and leaves the
    // first in place, as the next line shows.
    EXPECT_FALSE(framebuffer->detachColor(second, 0, 0));
    EXPECT_TRUE(framebuffer->detachColor(first, 0, 0));
    EXPECT_TRUE(framebuffer->attachColor(second, 0, 0));
    EXPECT_TRUE(framebuffer->detachColor(second, 0, 0));
}

TEST_F(GLFramebufferTest, AReadbackRefusedInBgraComesOutRightThroughRgba)
{
    configure(32, 32);
    // All three colour channels differ, so swapped red and blue would show: 0.5 becomes 0x80,
    // giving 0xffff8000, where a swap would give 0xff0080ff.
    ASSERT_TRUE(clear(1.0f, 0.5f, 0.0f, 1.0f));
    device->setReadbackRect(0, 0, 32, 32);
    device->setReadbackPoint(0, 0);
    Bitmap plain(32, 32);
    ASSERT_TRUE(read(plain));
    Bitmap fallback(32, 32);
    {
        host::GlApiWrapper wrapper(*context);
        // The error makes the first glReadPixels count as failed, so a second one follows in the
        // other format, hence the two calls.
        wrapper.injectError(GL_INVALID_OPERATION);
        ASSERT_TRUE(read(fallback));
        EXPECT_EQ(wrapper.calls("glReadPixels"), 2);
    }
    // Bytes blue, green, red, alpha.
    EXPECT_EQ(plain.at(0, 0), 0xffff8000u);
    EXPECT_EQ(fallback.at(0, 0), 0xffff8000u);
    EXPECT_EQ(fallback.bytes, plain.bytes);
}

TEST_F(GLFramebufferTest, AReadbackCopiesWhereTheBackBufferTheRectangleAndTheBitmapMeet)
{
    configure(32, 32);
    ASSERT_TRUE(clear(0, 0, 1, 1));
    const uint32_t blue = 0xff0000ffu;
    {
        // A rectangle larger than the back buffer copies the back buffer.
        device->setReadbackRect(0, 0, 100, 100);
        // The 100 by 100 rectangle shrinks to the 32 by 32 back buffer, so column 32 and row 32 of
        // the bitmap stay zero.
        device->setReadbackPoint(0, 0);
        Bitmap bitmap(64, 64);
        ASSERT_TRUE(read(bitmap));
        EXPECT_EQ(bitmap.at(0, 0), blue);
        EXPECT_EQ(bitmap.at(31, 31), blue);
        EXPECT_EQ(bitmap.at(32, 0), 0u);
        EXPECT_EQ(bitmap.at(0, 32), 0u);
    }
    {
        // A point near the right edge shortens the copy.
        device->setReadbackRect(0, 0, 32, 32);
        // From column 60 only 4 of the 32 columns fit into 64. All 32 rows fit and land in rows 4
        // to 35.
        device->setReadbackPoint(60, 4);
        Bitmap bitmap(64, 64);
        ASSERT_TRUE(read(bitmap));
        EXPECT_EQ(bitmap.at(59, 4), 0u);
        EXPECT_EQ(bitmap.at(60, 4), blue);
        EXPECT_EQ(bitmap.at(63, 35), blue);
        // An uncut row would run 28 pixels over the edge and fill columns 0 to 27 of a
        // neighbouring row.
        EXPECT_EQ(bitmap.at(0, 5), 0u) << "nothing ran into the next row";
        EXPECT_EQ(bitmap.at(60, 36), 0u);
    }
    {
        // The whole rectangle to a point right of 0 stops at the bitmap's
        // edge instead of running on into the next row, or past the last.
        device->setReadbackRect(0, 0, 0, 0);
        // An empty rectangle stands for the whole back buffer. From column 40 of 48, 8 columns are
        // left, 40 to 47, in all 32 rows.
        device->setReadbackPoint(40, 0);
        Bitmap bitmap(48, 32);
        ASSERT_TRUE(read(bitmap));
        EXPECT_EQ(bitmap.at(40, 0), blue);
        EXPECT_EQ(bitmap.at(47, 31), blue);
        EXPECT_EQ(bitmap.at(0, 1), 0u);
        EXPECT_EQ(bitmap.at(39, 31), 0u);
        // Walks the 64 spare bytes from offset 6144, which is 48 * 32 * 4. The flip is given only
        // the 32 real rows.
        for (size_t i = size_t(48) * 32 * 4; i < bitmap.bytes.size(); ++i)
            ASSERT_EQ(bitmap.bytes[i], 0) << "past the bitmap";
    }
}

} // namespace
} // namespace coreplayer
