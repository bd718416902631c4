// The direct mode's back buffer on Mesa's OpenGL ES 2: its memory comes
// with the texture, a lock maps the rectangle's rows packed from the
// buffer's start, the last unlock uploads them, and both are timed.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/ios/GLBackBufferBitmap.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/platform/ios/GLSurfaceFixture.h"
#include "vm/gc/TelemetryTarget.h"
#include "vm/platform/PlatformOutput.h"

namespace vyr::surfacetest {
namespace {

using coreplayer::PlatformBitmap;
using coreplayer::SRECT;

// Reports itself active and keeps the span names in the order they arrive, so a test can compare
// them as one list. The clock counts its own readings, 1, 2, 3 and so on, so two readings differ
// without depending on real time.
class SpanRecorder : public TVgc::TelemetryTarget {
public:
    bool isActive() const override { return true; }
    uint64_t clock() override { return ++ticks; }
    void reportSpan(const char* name, uint64_t, uint8_t, uint64_t) override { names.push_back(name); }

    uint64_t ticks = 0;
    std::vector<std::string> names;
};

class GLBackBufferBitmapTest : public GLSurfaceTest {
protected:
    void SetUp() override
    {
        GLSurfaceTest::SetUp();
        // The base set-up can end without a display. The bitmap then stays null, and resetting it
        // in TearDown does nothing.
        if (!display)
            return;
        display->engine = 1;
        host.telemetryTarget = &spans;
        bitmap = std::make_unique<GLBackBufferBitmap>(coreplayer::sharedSurfaceLock(), *display, 40, 30);
    }
    void TearDown() override
    {
        // The bitmap was built on *display, so it goes before the base takes its fixture down.
        bitmap.reset();
        GLSurfaceTest::TearDown();
    }

    // Writes word into every pixel of the rectangle through the lock.
    bool paint(const SRECT& rect, uint32_t word)
    {
        if (!bitmap->lock(&rect))
            return false;
        int32_t rowBytes = 0;
        uint8_t* first = PlatformBitmap::pixelAddress(*bitmap, rect, &rowBytes);
        // The null test sits in the loop condition rather than in an early return, so the unlock
        // below still pairs with the lock when no address came back.
        for (int32_t y = 0; first && y < rect.ymax - rect.ymin; ++y) {
            // rowBytes counts bytes, so the offset is added to the byte pointer before the cast to
            // 32-bit pixels.
            auto* row = reinterpret_cast<uint32_t*>(first + int64_t(y) * rowBytes);
            for (int32_t x = 0; x < rect.xmax - rect.xmin; ++x)
                row[x] = word;
        }
        bitmap->unlock();
        return first != nullptr;
    }

    // The texture as read back, red and blue put back where the BGRA upload
    // took them from.
    uint32_t texel(int32_t x, int32_t y) const
    {
        // The 40 x 30 bitmap is read back from a 64 x 32 texture, so a row is 64 words: pixel (3,
        // 20) is word 20 * 64 + 3 = 1283.
        uint32_t word = readTexture(bitmap->texture(), 64, 32)[size_t(y) * 64 + size_t(x)];
        // 0xff336699 uploaded as BGRA reads back as 0xff996633. Alpha and green stay, 0x99 moves
        // down to the low byte and 0x33 up to the third, which gives 0xff336699 again.
        if (bitmap->textureFormat() == GL_BGRA_EXT)
            word = (word & 0xff00ff00) | (word >> 16 & 0xff) | (word & 0xff) << 16;
        return word;
    }

    SpanRecorder spans;
    std::unique_ptr<GLBackBufferBitmap> bitmap;
};

TEST_F(GLBackBufferBitmapTest, TheMemoryComesWithTheTexture)
{
    EXPECT_FALSE(bitmap->hasBackBuffer());
    EXPECT_FALSE(bitmap->lock(nullptr)) << "nothing to map before the texture is made";
    ASSERT_TRUE(bitmap->createGLTexture());
    EXPECT_TRUE(bitmap->hasBackBuffer());
    EXPECT_EQ(bitmap->byteSize(), 40 * 4 * 30);
    EXPECT_EQ(bitmap->flags(), GLBackBufferBitmap::kBackBufferFlags);
    EXPECT_TRUE(bitmap->isGpuComposited());
}

TEST_F(GLBackBufferBitmapTest, TheLastUnlockUploadsTheLockedRectangleBetweenTimedSpans)
{
    ASSERT_TRUE(bitmap->createGLTexture());
    ASSERT_TRUE(paint(SRECT{0, 40, 0, 30}, 0xff000000));
    spans.names.clear();
    // The edges run xmin, xmax, ymin, ymax, with each maximum outside: columns 3 to 8 and rows 20
    // to 24, hence 6 * 4 = 24 bytes a row.
    const SRECT rect{3, 9, 20, 25};
    ASSERT_TRUE(bitmap->lock(&rect));
    EXPECT_EQ(bitmap->getRowBytes(), 6 * 4) << "the rectangle's rows, packed";
    const SRECT inner{4, 5, 21, 22};
    EXPECT_TRUE(bitmap->lock(&inner)) << "a nested lock maps nothing";
    bitmap->unlock();
    bitmap->unlock();
    EXPECT_EQ(spans.names, (std::vector<std::string>{".rend.gl.lock", ".rend.gl.unlock"}));

    ASSERT_TRUE(paint(rect, 0xff336699));
    // The first two texels are the rectangle's opposite corners. The next three lie one pixel past
    // its left, right and bottom edges and keep the black painted earlier, so an upload to a wrong
    // offset or size shows.
    EXPECT_EQ(texel(3, 20), 0xff336699u);
    EXPECT_EQ(texel(8, 24), 0xff336699u);
    EXPECT_EQ(texel(2, 20), 0xff000000u);
    EXPECT_EQ(texel(9, 24), 0xff000000u);
    EXPECT_EQ(texel(3, 25), 0xff000000u);
}

TEST_F(GLBackBufferBitmapTest, ADiscardingUnlockUploadsNothing)
{
    ASSERT_TRUE(bitmap->createGLTexture());
    const SRECT rect{0, 10, 0, 10};
    ASSERT_TRUE(bitmap->lock(&rect));
    // Wrapped after the lock, so the count covers the unlock alone.
    host::GlApiWrapper wrapper(*eagl);
    bitmap->unlock(true);
    EXPECT_EQ(wrapper.calls("glTexSubImage2D"), 0);
}

TEST_F(GLBackBufferBitmapTest, ALostContextTakesTheMemoryWithTheTexture)
{
    ASSERT_TRUE(bitmap->createGLTexture());
    const SRECT rect{0, 10, 0, 10};
    ASSERT_TRUE(bitmap->lock(&rect));
    bitmap->unlock(true);
    display->releaseGL();
    EXPECT_FALSE(bitmap->hasBackBuffer());
    EXPECT_EQ(bitmap->width(), 0);
    EXPECT_EQ(bitmap->byteSize(), 0);
    // The restore succeeds without bringing the memory back: the lock after it still finds nothing
    // to map.
    EXPECT_TRUE(bitmap->restore());
    EXPECT_FALSE(bitmap->lock(nullptr));
}

TEST(GLBackBufferBitmapDeathTest, ABufferBeyond31BitsStops)
{
    // The gpu engine's renderer carries an uploaded texture's pixels: no GL
    // is needed to size one.
    SurfaceHost host;
    auto platform = std::make_unique<SurfacePlatform>(nullptr);
    // A limit of 1048576 lets 40000 a side pass as a texture size, leaving the byte count as what
    // stops it: 40000 * 4 * 40000 is 6400000000, above 2147483647.
    platform->maxTexture = 1 << 20;
    SurfaceDisplayContext display(host, std::move(platform));
    display.renderer = true;
    GLBackBufferBitmap bitmap(coreplayer::sharedSurfaceLock(), display, 40000, 40000);
    // The statement runs in a child process and its stderr is matched against the text, so the
    // print hook has to send the message there.
    EXPECT_DEATH(
        {
            razuvez::setPrintHook([](const char* text) { std::fputs(text, stderr); });
            bitmap.createGLTexture();
        },
        "Implementation limit exceeded");
}

} // namespace
} // namespace vyr::surfacetest
