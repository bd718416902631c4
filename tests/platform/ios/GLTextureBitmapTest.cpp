// Texture bitmaps of a GL display context on Mesa's OpenGL ES 2: texture
// sizes and flags, uploads of the locked rectangle checked by reading the
// texture back, nested locks, context loss, the BGRA upload format and the
// size limit of a lock.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/ios/GLTextureBitmap.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/platform/ios/GLSurfaceFixture.h"
#include "vm/platform/PlatformOutput.h"

namespace vyr::surfacetest {
namespace {

using coreplayer::PlatformBitmap;
using coreplayer::SRECT;

// Checks texture bitmaps by writing known words into a locked rectangle and then looking at the GL
// texture or at the number of GL calls made. A bitmap gets its texture from createGLTexture(),
// maps memory with lock() and sends it to the texture with unlock(), so tests of contents follow
// that order, mostly through filledBitmap(). Limits, engine, teardown and driver answers are set
// on the fixture's objects or a GlApiWrapper before the call they should affect. The last two
// tests need no GL context: one checks the matching of extension names, the other that an
// oversized lock ends the process.
void printToStandardError(const char* text)
{
    std::fputs(text, stderr);
}

// The four bytes all differ, so exchanging any two channels changes the word.
constexpr uint32_t kBackground = 0xff102030;
constexpr uint32_t kPainted = 0x80406080;

class GLTextureBitmapTest : public GLSurfaceTest {
protected:
    // The bitmap has no texture yet; a test calls createGLTexture() itself so that it can check
    // the result.
    std::unique_ptr<GLTextureBitmap> make(int32_t width, int32_t height, uint32_t flags = 0)
    {
        return std::make_unique<GLTextureBitmap>(coreplayer::sharedSurfaceLock(), *display, width, height, flags);
    }

    // The rectangle must lie within the locked area, since pixelAddress() gives null elsewhere. A
    // failed assertion returns from this function only, and the calling test runs on.
    static void fill(PlatformBitmap& bitmap, const SRECT& rect, uint32_t word)
    {
        for (int32_t y = rect.ymin; y < rect.ymax; ++y) {
            // SRECT takes xmin, xmax, ymin, ymax, with the maxima exclusive. Asking for each row's
            // address leaves the row stride to the bitmap, and the address is that of xmin, so x
            // counts from 0 below.
            const SRECT row{rect.xmin, rect.xmax, y, y + 1};
            auto* pixels = reinterpret_cast<uint32_t*>(PlatformBitmap::pixelAddress(bitmap, row, nullptr));
            ASSERT_NE(pixels, nullptr) << "row " << y;
            for (int32_t x = 0; x < rect.xmax - rect.xmin; ++x)
                pixels[x] = word;
        }
    }

    // Every pixel of the bitmap's area in the texture, filled with the
    // background first.
    std::unique_ptr<GLTextureBitmap> filledBitmap(int32_t width, int32_t height)
    {
        auto bitmap = make(width, height);
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
        // has a result.
        EXPECT_TRUE(bitmap->createGLTexture());
        const SRECT whole{0, width, 0, height};
        EXPECT_TRUE(bitmap->lock(&whole));
        fill(*bitmap, whole, kBackground);
        // This unlock uploads the background, so a wrapper that should count only a test's own
        // calls must be made after filledBitmap().
        bitmap->unlock();
        return bitmap;
    }
};

TEST_F(GLTextureBitmapTest, TexturesAreRaisedToMultiplesOf32AndPowersOfTwoWhereTheDriverNeedsThem)
{
    // With multiples of 32, 130 x 70 becomes 160 x 96; with powers of two, 256 x 128. The minimum
    // of 32 holds in both modes, as 1 x 1 shows. Flag 0x40 is expected where the texture is larger
    // than the bitmap, and is absent for 128 x 64, which fits exactly.
    const struct {
        int32_t width, height;
        bool powerOfTwo;
        int32_t textureWidth, textureHeight;
        uint32_t flags;
    } cases[] = {
        {100, 50, false, 128, 64, 0x44},
        {128, 64, false, 128, 64, 0x4},
        {130, 70, false, 160, 96, 0x44},
        {100, 50, true, 128, 64, 0x44},
        {130, 70, true, 256, 128, 0x44},
        {1, 1, true, 32, 32, 0x44},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.powerOfTwo ? " powers of two" : ""));
        platform->powerOfTwo = c.powerOfTwo;
        auto bitmap = make(c.width, c.height);
        ASSERT_TRUE(bitmap->createGLTexture());
        EXPECT_NE(bitmap->texture(), 0u);
        EXPECT_TRUE(bitmap->isValid());
        EXPECT_EQ(bitmap->textureWidth(), c.textureWidth);
        EXPECT_EQ(bitmap->textureHeight(), c.textureHeight);
        EXPECT_EQ(bitmap->textureFlags(nullptr), c.flags);
        EXPECT_EQ(bitmap->contentWidth(), c.width);
        EXPECT_EQ(bitmap->textureFormat(), GLenum(GL_RGBA)) << "the gpu engine uploads RGBA";
    }
}

TEST_F(GLTextureBitmapTest, NoTextureIsMadeBeyondTheLimitOrForAnEmptyBitmap)
{
    platform->maxTexture = 256;
    // 257 is over the limit both as it stands and raised to 288.
    auto wide = make(257, 10);
    EXPECT_FALSE(wide->createGLTexture());
    EXPECT_EQ(wide->texture(), 0u);
    EXPECT_FALSE(wide->isValid());
    auto empty = make(0, 10);
    // Success does not imply a texture: callers must still expect the name 0.
    EXPECT_TRUE(empty->createGLTexture()) << "nothing to make";
    EXPECT_EQ(empty->texture(), 0u);
}

TEST_F(GLTextureBitmapTest, UnlockingUploadsOnlyTheLockedRectangle)
{
    auto bitmap = filledBitmap(32, 32);
    const SRECT rect{5, 15, 10, 20};
    ASSERT_TRUE(bitmap->lock(&rect));
    // 10 pixels of 4 bytes make 40, where a whole row would take 128.
    EXPECT_EQ(bitmap->getRowBytes(), 40) << "rows of the rectangle only";
    EXPECT_EQ(bitmap->getBits(), nullptr) << "pixel (0, 0) is not mapped";
    fill(*bitmap, rect, kPainted);
    {
        host::GlApiWrapper wrapper(*eagl);
        bitmap->unlock();
        EXPECT_EQ(wrapper.calls("glTexSubImage2D"), 1);
    }
    // The whole texture is compared, so an upload at a wrong offset or with a wrong row length
    // shows up outside the rectangle too.
    const std::vector<uint32_t> texels = readTexture(bitmap->texture(), 32, 32);
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            const bool inside = x >= 5 && x < 15 && y >= 10 && y < 20;
            ASSERT_EQ(texels[size_t(y) * 32 + size_t(x)], inside ? kPainted : kBackground) << x << ", " << y;
        }
    }
}

TEST_F(GLTextureBitmapTest, ADiscardingUnlockUploadsNothing)
{
    auto bitmap = filledBitmap(32, 32);
    const SRECT rect{5, 15, 10, 20};
    ASSERT_TRUE(bitmap->lock(&rect));
    fill(*bitmap, rect, kPainted);
    host::GlApiWrapper wrapper(*eagl);
    bitmap->unlock(true);
    EXPECT_EQ(wrapper.calls("glTexSubImage2D"), 0);
    // The index is pixel (5, 10), the first one painted in memory.
    EXPECT_EQ(readTexture(bitmap->texture(), 32, 32)[10 * 32 + 5], kBackground);
}

TEST_F(GLTextureBitmapTest, ANestedLockMustStayInsideTheMappedRectangle)
{
    auto bitmap = filledBitmap(32, 32);
    const SRECT rect{5, 15, 10, 20};
    const SRECT inside{6, 10, 12, 14};
    // Starts at x 0, left of the mapping's x 5, though its rows are inside.
    const SRECT outside{0, 10, 12, 14};
    ASSERT_TRUE(bitmap->lock(&rect));
    EXPECT_TRUE(bitmap->lock(&inside));
    EXPECT_FALSE(bitmap->lock(&outside));
    // Null asks for the whole bitmap, which is more than the mapped rectangle.
    EXPECT_FALSE(bitmap->lock(nullptr));
    // Refused locks are not counted, so exactly two unlocks balance the two that succeeded.
    EXPECT_EQ(bitmap->lockCount(), 2);
    EXPECT_EQ(PlatformBitmap::pixelAddress(*bitmap, outside, nullptr), nullptr) << "no address outside the mapping";
    bitmap->unlock();
    bitmap->unlock();
    EXPECT_EQ(PlatformBitmap::pixelAddress(*bitmap, rect, nullptr), nullptr) << "nothing mapped after the last unlock";
}

TEST_F(GLTextureBitmapTest, AWholeLockMapsPixelZero)
{
    auto bitmap = filledBitmap(16, 8);
    ASSERT_TRUE(bitmap->lock(nullptr));
    ASSERT_NE(bitmap->getBits(), nullptr);
    EXPECT_EQ(bitmap->getBits(), PlatformBitmap::pixelAddress(*bitmap, SRECT{0, 1, 0, 1}, nullptr));
    EXPECT_EQ(bitmap->getRowBytes(), 64);
    bitmap->unlock(true);
}

TEST_F(GLTextureBitmapTest, ALostContextLeavesTheBitmapEmpty)
{
    auto bitmap = filledBitmap(100, 50);
    host::GlApiWrapper wrapper(*eagl);
    display->releaseGL();
    EXPECT_EQ(wrapper.calls("glDeleteTextures"), 1);
    EXPECT_EQ(bitmap->texture(), 0u);
    EXPECT_EQ(bitmap->width(), 0);
    EXPECT_EQ(bitmap->height(), 0);
    EXPECT_EQ(bitmap->textureWidth(), 0);
    EXPECT_FALSE(bitmap->isValid());
    EXPECT_TRUE(bitmap->restore()) << "an empty bitmap makes nothing again";
    EXPECT_EQ(bitmap->texture(), 0u);
    // With its size gone the bitmap has nothing to map, so callers must check the result of lock()
    // after a context loss.
    EXPECT_FALSE(bitmap->lock(nullptr));
}

TEST_F(GLTextureBitmapTest, ThePlayersTeardownDeletesNoTexture)
{
    auto bitmap = filledBitmap(16, 16);
    // Must be set before the bitmap goes, as its destruction is what would delete the texture.
    host.tearingDown = true;
    host::GlApiWrapper wrapper(*eagl);
    bitmap.reset();
    EXPECT_EQ(wrapper.calls("glDeleteTextures"), 0);
}

TEST_F(GLTextureBitmapTest, AGlErrorAfterMakingTheTextureLeavesNone)
{
    host::GlApiWrapper wrapper(*eagl);
    // The error has to be waiting before createGLTexture() runs; the bitmap then deletes the name
    // it generated and reports one failure to the host.
    wrapper.injectError(GL_OUT_OF_MEMORY);
    auto bitmap = make(16, 16);
    EXPECT_FALSE(bitmap->createGLTexture());
    EXPECT_EQ(bitmap->texture(), 0u);
    EXPECT_EQ(wrapper.calls("glDeleteTextures"), 1) << "the name made goes again";
    EXPECT_EQ(host.failures, 1);
}

TEST_F(GLTextureBitmapTest, TheDirectEngineUploadsInTheBgraOrderWhereTheDriverOffersIt)
{
    display->engine = 1;
    host::GlApiWrapper wrapper(*eagl);
    // The name is found last and first in a list, but not as the beginning of a longer name.
    const struct {
        const char* extensions;
        GLenum format;
    } cases[] = {
        {"GL_OES_foo GL_EXT_texture_format_BGRA8888", GL_BGRA_EXT},
        {"GL_APPLE_texture_format_BGRA8888 GL_OES_foo", GL_BGRA_EXT},
        {"GL_EXT_texture_format_BGRA8888x GL_OES_foo", GL_RGBA},
        {"GL_OES_foo", GL_RGBA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extensions);
        wrapper.answerString(GL_EXTENSIONS, c.extensions);
        // A new bitmap for each list: the format must follow the current answer, even on the same
        // display.
        auto bitmap = make(8, 8);
        ASSERT_TRUE(bitmap->createGLTexture());
        EXPECT_EQ(bitmap->textureFormat(), c.format);
    }
}

TEST_F(GLTextureBitmapTest, BgraTexturesOfMesaRoundTripTheStoredWords)
{
    // Set before the bitmap is made, since the engine decides the upload format.
    display->engine = 1;
    auto bitmap = filledBitmap(32, 8);
    if (bitmap->textureFormat() != GL_BGRA_EXT)
        GTEST_SKIP() << "the driver offers no BGRA uploads";
    // Read back as RGBA, the stored words come out with red and blue exchanged.
    const uint32_t texel = readTexture(bitmap->texture(), 32, 8)[0];
    // 0xff102030 becomes 0xff302010: alpha and green stay, 0x10 moves to the low byte and 0x30 up
    // to bits 16 to 23.
    EXPECT_EQ(texel, (kBackground & 0xff00ff00) | (kBackground >> 16 & 0xff) | (kBackground & 0xff) << 16);
}

TEST(GLTextureBitmapExtensionTest, ExtensionsAreWholeEntriesOfTheList)
{
    // The name alone, in the middle and at the end matches; as the start or end of a longer word
    // it does not. A null list counts as empty.
    const struct {
        const char* list;
        bool listed;
    } cases[] = {
        {"GL_X", true},
        {"GL_A GL_X GL_B", true},
        {"GL_A GL_X", true},
        {"GL_XY GL_B", false},
        {"GL_AGL_X", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::hasExtensionToken(c.list, "GL_X"), c.listed) << (c.list ? c.list : "null");
}

TEST(GLTextureBitmapDeathTest, ALockTooLargeFor31BitsStops)
{
    // No GL is needed to map: the context has no platform.
    SurfaceHost host;
    SurfaceDisplayContext display(host, nullptr);
    // At 4 bytes a pixel, 40000 x 40000 wraps to 2105032704 in 32 bits, which would pass a check
    // made after the multiplication. 23171 is the smallest square side over the limit: 23170 gives
    // 2147395600 bytes, still below 2^31.
    const struct {
        int32_t width, height;
    } cases[] = {
        {40000, 40000}, // 6.4e9 bytes, a small product in 32 bits
        {23171, 23171}, // just over 2^31 bytes
        {600000000, 1}, // rows beyond 31 bits
    };
    for (const auto& c : cases) {
        GLTextureBitmap bitmap(coreplayer::sharedSurfaceLock(), display, c.width, c.height, 0);
        // The statement runs in a child process whose standard error is matched against the text.
        // The hook is set inside it, so the message arrives there and the parent's hook stays as
        // it was.
        EXPECT_DEATH(
            {
                razuvez::setPrintHook(printToStandardError);
                bitmap.lock(nullptr);
            },
            "Implementation limit exceeded")
            << c.width << " x " << c.height;
    }
}

} // namespace
} // namespace vyr::surfacetest
