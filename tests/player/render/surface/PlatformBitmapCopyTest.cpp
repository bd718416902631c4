// Pixel copies between 32-bit surfaces: clipping, format conversion,
// blending or replacing, alpha masks, and copies within one surface.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "player/geom/ColorTransform.h"
#include "player/render/bitmap/CpuCount.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/render/surface/SurfaceLock.h"
#include "tests/player/render/raster/InstalledWorkerPool.h"

namespace coreplayer {
namespace {

// A heap surface locked for the test's life, every pixel set to fill.
class CopySurface {
public:
    CopySurface(int32_t width, int32_t height, uint32_t format, uint32_t fill)
        : surface(std::make_unique<HeapBitmapSurface>(sharedSurfaceLock(), width, height, format, 0x100))
    {
        EXPECT_TRUE(surface->createContext());
        EXPECT_TRUE(surface->lock(nullptr));
        PlatformBitmap::fillRect(surface.get(), SRECT{0, width, 0, height}, fill);
    }
    ~CopySurface() { surface->unlock(false); }

    uint32_t& at(int32_t x, int32_t y)
    {
        return reinterpret_cast<uint32_t*>(surface->getBits() + int64_t(y) * surface->getRowBytes())[x];
    }
    std::vector<uint32_t> row(int32_t y)
    {
        std::vector<uint32_t> out;
        for (int32_t x = 0; x < surface->width(); ++x)
            out.push_back(at(x, y));
        return out;
    }

    std::unique_ptr<HeapBitmapSurface> surface;
};

void copyAt(CopySurface& from, CopySurface& to, const SRECT& rect, SPOINT point, bool replace,
            SRECT* changed = nullptr)
{
    PlatformBitmap::copyPixels(*from.surface, *to.surface, rect, point, nullptr, nullptr, replace, changed);
}

TEST(PlatformBitmapCopyTest, ASourcePartlyLeftOfZeroMovesTheDestinationStartRight)
{
    CopySurface from(4, 1, kPlatformOpaque32, 0);
    for (int32_t x = 0; x < 4; ++x)
        from.at(x, 0) = 0xff000001 + uint32_t(x);
    CopySurface to(6, 1, kPlatformOpaque32, 0xff000000);
    SRECT changed{};
    copyAt(from, to, SRECT{-2, 3, 0, 1}, SPOINT{0, 0}, false, &changed);
    EXPECT_EQ(to.row(0), (std::vector<uint32_t>{0xff000000, 0xff000000, 0xff000001, 0xff000002, 0xff000003,
                                                0xff000000}));
    EXPECT_EQ((std::vector<int32_t>{changed.xmin, changed.xmax, changed.ymin, changed.ymax}),
              (std::vector<int32_t>{2, 5, 0, 1}));
}

TEST(PlatformBitmapCopyTest, FormatsConvertAndPremultipliedPixelsBlendUnlessReplaced)
{
    struct Case {
        uint32_t sourceFormat;
        uint32_t destinationFormat;
        bool replace;
        uint32_t source;
        uint32_t destination;
        uint32_t result;
    };
    const Case cases[] = {
        // Opaque sources carry no meaningful alpha.
        {kPlatformOpaque32, kPlatformPremultiplied32, false, 0x00123456, 0x00000000, 0xff123456},
        {kPlatformOpaque32, kPlatformOpaque32, false, 0xff123456, 0xff000000, 0xff123456},
        // Half red over white: the white keeps 128 / 256 of each channel.
        {kPlatformPremultiplied32, kPlatformOpaque32, false, 0x80800000, 0xffffffff, 0xffff7f7f},
        {kPlatformPremultiplied32, kPlatformPremultiplied32, false, 0x00000000, 0xff00ff00, 0xff00ff00},
        {kPlatformPremultiplied32, kPlatformPremultiplied32, true, 0x00000000, 0xff00ff00, 0x00000000},
        {kPlatformPremultiplied32, kPlatformPremultiplied32, true, 0x80400000, 0xff00ff00, 0x80400000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sourceFormat << " to " << c.destinationFormat << std::hex << " "
                                          << c.source << (c.replace ? " replacing" : ""));
        CopySurface from(2, 2, c.sourceFormat, c.source);
        CopySurface to(2, 2, c.destinationFormat, c.destination);
        copyAt(from, to, SRECT{0, 2, 0, 2}, SPOINT{0, 0}, c.replace);
        EXPECT_EQ(to.at(1, 1), c.result);
    }
}

TEST(PlatformBitmapCopyTest, AMaskScalesEachPixelByItsAlpha)
{
    CopySurface from(3, 1, kPlatformOpaque32, 0xffff0000);
    CopySurface mask(4, 1, kPlatformPremultiplied32, 0);
    mask.at(1, 0) = 0xff000000;
    mask.at(2, 0) = 0x80000000;
    mask.at(3, 0) = 0x00ffffff;
    CopySurface to(3, 1, kPlatformPremultiplied32, 0);
    const SPOINT maskPoint{1, 0};
    PlatformBitmap::copyPixels(*from.surface, *to.surface, SRECT{0, 3, 0, 1}, SPOINT{0, 0}, mask.surface.get(),
                               &maskPoint, true, nullptr);
    EXPECT_EQ(to.row(0), (std::vector<uint32_t>{0xffff0000, 0x7f7f0000, 0x00000000}));
}

TEST(PlatformBitmapCopyTest, AMaskSmallerThanTheSourceShortensTheCopy)
{
    CopySurface from(4, 1, kPlatformOpaque32, 0xff0000ff);
    CopySurface mask(2, 1, kPlatformPremultiplied32, 0xff000000);
    CopySurface to(4, 1, kPlatformOpaque32, 0xff000000);
    const SPOINT maskPoint{0, 0};
    SRECT changed{};
    PlatformBitmap::copyPixels(*from.surface, *to.surface, SRECT{0, 4, 0, 1}, SPOINT{0, 0}, mask.surface.get(),
                               &maskPoint, false, &changed);
    EXPECT_EQ(to.row(0), (std::vector<uint32_t>{0xff0000ff, 0xff0000ff, 0xff000000, 0xff000000}));
}

// Rows and columns read front to back would copy what the copy itself just
// wrote when the content moves down or right.
TEST(PlatformBitmapCopyTest, ACopyWithinOneSurfaceReadsEachPixelBeforeOverwritingIt)
{
    CopySurface both(4, 4, kPlatformOpaque32, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            both.at(x, y) = 0xff000000 | uint32_t(y * 4 + x);
    copyAt(both, both, SRECT{0, 3, 0, 3}, SPOINT{1, 1}, false);
    for (int32_t y = 1; y < 4; ++y)
        for (int32_t x = 1; x < 4; ++x)
            EXPECT_EQ(both.at(x, y), 0xff000000 | uint32_t((y - 1) * 4 + x - 1)) << x << "," << y;
    copyAt(both, both, SRECT{1, 4, 1, 4}, SPOINT{0, 0}, false);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(both.at(x, y), 0xff000000 | uint32_t(y * 4 + x)) << "back, " << x << "," << y;
}

// Large work is cut into row bands for background workers: every row is
// done exactly once, the last band up to the bottom.
TEST(PlatformBitmapCopyTest, BandedWorkCoversEveryRowOnce)
{
    InstalledWorkerPool pool(3);
    overrideCpuCount(4);
    CopySurface from(301, 299, kPlatformOpaque32, 0);
    for (int32_t y = 0; y < 299; ++y)
        for (int32_t x = 0; x < 301; ++x)
            from.at(x, y) = uint32_t(y) << 12 | uint32_t(x);
    CopySurface to(320, 320, kPlatformPremultiplied32, 0x11111111);
    copyAt(from, to, SRECT{0, 301, 0, 299}, SPOINT{5, 7}, false);
    int32_t wrong = 0;
    for (int32_t y = 0; y < 320; ++y)
        for (int32_t x = 0; x < 320; ++x) {
            const bool inside = x >= 5 && x < 306 && y >= 7 && y < 306;
            const uint32_t expected = inside ? 0xff000000 | uint32_t(y - 7) << 12 | uint32_t(x - 5) : 0x11111111;
            wrong += to.at(x, y) != expected;
        }
    EXPECT_EQ(wrong, 0);

    CopySurface faded(300, 300, kPlatformPremultiplied32, 0xff808080);
    ColorTransform half;
    half.flags = 1;
    half.alpha.multiplier = 128;
    PlatformBitmap::colorTransform(faded.surface.get(), SRECT{0, 300, 1, 300}, half);
    wrong = 0;
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 300; ++x)
            wrong += faded.at(x, y) != (y == 0 ? 0xff808080 : 0x7f404040);
    EXPECT_EQ(wrong, 0);
    overrideCpuCount(0);
}

TEST(PlatformBitmapCopyTest, SixteenBitSurfacesAreNotCopied)
{
    CopySurface from(2, 2, kPlatformOpaque32, 0xffffffff);
    HeapBitmapSurface to(sharedSurfaceLock(), 2, 2, kPlatform555, 0x100);
    ASSERT_TRUE(to.createContext());
    SRECT changed{0, 0, 0, 0};
    PlatformBitmap::copyPixels(*from.surface, to, SRECT{0, 2, 0, 2}, SPOINT{0, 0}, nullptr, nullptr, true, &changed);
    EXPECT_EQ(changed.xmax, 0);
}

} // namespace
} // namespace coreplayer
