// Platform surfaces: lock rectangles and nesting, flush on the last unlock,
// clearing rectangles, windows onto another surface, and describing a
// surface into a bitmap core.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/bitmap/BitmapCache.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/render/surface/PlatformBitmapItem.h"

namespace coreplayer {
namespace {

TVgc::SpinLock g_surfaceTestLock;

// A surface over heap pixels that counts its maps and flushes; it may map
// only the locked rectangle, as GL surfaces do.
class HeapTestSurface : public PlatformBitmap {
public:
    HeapTestSurface(int32_t width, int32_t height, uint32_t format, bool mapsOnlyLocked = false)
        : PlatformBitmap(g_surfaceTestLock, width, height, format, 0)
        , memory(size_t(width * height), 0x11111111)
        , m_mapsOnlyLocked(mapsOnlyLocked)
    {
    }

    bool isValid() const override { return true; }
    bool mapBits() override
    {
        ++maps;
        const int32_t bytesPerPixel = platformBitsPerPixel(format()) / 8;
        setPixels(mapFails ? nullptr : reinterpret_cast<uint8_t*>(memory.data()), width() * bytesPerPixel);
        return pixelsAddress() != nullptr;
    }
    void flushBits(bool discard) override
    {
        ++flushes;
        lastDiscard = discard;
    }

    uint32_t at(int32_t x, int32_t y) const { return memory[size_t(y * width() + x)]; }

    std::vector<uint32_t> memory;
    int maps = 0;
    int flushes = 0;
    bool lastDiscard = false;
    bool mapFails = false;

protected:
    bool mapsOnlyLockedRect() const override { return m_mapsOnlyLocked; }

private:
    bool m_mapsOnlyLocked;
};

void expectRect(const SRECT& r, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax)
{
    EXPECT_EQ(r.xmin, xmin);
    EXPECT_EQ(r.xmax, xmax);
    EXPECT_EQ(r.ymin, ymin);
    EXPECT_EQ(r.ymax, ymax);
}

TEST(PlatformBitmapTest, LockClampsItsRectangleAndRefusesEmptyOnes)
{
    struct Case {
        const char* what;
        SRECT rect;
        bool locks;
        SRECT mapped;
    } const cases[] = {
        {"beyond every edge", {-5, 10, -5, 10}, true, {0, 4, 0, 4}},
        {"inside", {1, 3, 2, 4}, true, {1, 3, 2, 4}},
        {"no width", {3, 3, 0, 4}, false, {}},
        {"wholly outside", {6, 9, 0, 4}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeapTestSurface surface(4, 4, kPlatformPremultiplied32);
        EXPECT_EQ(surface.lock(&c.rect), c.locks);
        if (c.locks) {
            expectRect(surface.lockRect(), c.mapped.xmin, c.mapped.xmax, c.mapped.ymin, c.mapped.ymax);
            EXPECT_EQ(surface.lockCount(), 1);
            surface.unlock();
        } else {
            EXPECT_EQ(surface.lockCount(), 0);
        }
    }
    HeapTestSurface whole(4, 3, kPlatform555);
    ASSERT_TRUE(whole.lock(nullptr));
    expectRect(whole.lockRect(), 0, 4, 0, 3);
    EXPECT_EQ(whole.getRowBytes(), 8);
    EXPECT_EQ(whole.byteSize(), 24);
    whole.unlock();
}

TEST(PlatformBitmapTest, NestedLocksKeepTheFirstRectangleAndFlushAtTheLastUnlock)
{
    HeapTestSurface surface(8, 8, kPlatformOpaque32);
    EXPECT_EQ(surface.getBits(), nullptr);
    const SRECT first{0, 2, 0, 2};
    const SRECT second{4, 8, 4, 8};
    ASSERT_TRUE(surface.lock(&first));
    ASSERT_TRUE(surface.lock(&second));
    expectRect(surface.lockRect(), 0, 2, 0, 2);
    EXPECT_EQ(surface.maps, 1);
    surface.unlock();
    EXPECT_NE(surface.getBits(), nullptr);
    EXPECT_EQ(surface.flushes, 0);
    surface.unlock(true);
    EXPECT_EQ(surface.flushes, 1);
    EXPECT_TRUE(surface.lastDiscard);
    EXPECT_EQ(surface.getBits(), nullptr);

    surface.unlock();
    EXPECT_EQ(surface.lockCount(), 0) << "an unpaired unlock is ignored";
    EXPECT_EQ(surface.flushes, 1);
    ASSERT_TRUE(surface.lock(nullptr));
    EXPECT_EQ(surface.maps, 2);
    surface.unlock();
}

TEST(PlatformBitmapTest, KindsMappingOnlyTheLockedRectangleRefuseNestedLocksOutsideIt)
{
    HeapTestSurface surface(8, 8, kPlatformOpaque32, true);
    const SRECT first{0, 4, 0, 4};
    const SRECT inside{1, 3, 1, 3};
    const SRECT outside{2, 6, 0, 4};
    ASSERT_TRUE(surface.lock(&first));
    EXPECT_TRUE(surface.lock(&inside));
    EXPECT_FALSE(surface.lock(&outside));
    EXPECT_FALSE(surface.lock(nullptr));
    EXPECT_EQ(surface.lockCount(), 2);
    surface.unlock();
    surface.unlock();
}

TEST(PlatformBitmapTest, FailedMapLeavesTheSurfaceUnlocked)
{
    HeapTestSurface surface(2, 2, kPlatformOpaque32);
    surface.mapFails = true;
    EXPECT_FALSE(surface.lock(nullptr));
    EXPECT_EQ(surface.lockCount(), 0);
}

TEST(PlatformBitmapTest, ClearRectZeroesOnlyTheClampedRectangle)
{
    HeapTestSurface surface(4, 4, kPlatformPremultiplied32);
    surface.clearRect(SRECT{2, 9, -1, 2});
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(surface.at(x, y), x >= 2 && y < 2 ? 0u : 0x11111111u) << x << "," << y;
    }
    EXPECT_EQ(surface.lockCount(), 0);
    EXPECT_EQ(surface.flushes, 1);

    HeapTestSurface unknown(2, 2, 7);
    unknown.clearRect(SRECT{0, 2, 0, 2});
    EXPECT_EQ(unknown.at(0, 0), 0x11111111u) << "a format without a pixel size clears nothing";
}

TEST(PlatformBitmapTest, AViewShowsARectangleOfItsParent)
{
    HeapTestSurface parent(10, 10, kPlatformPremultiplied32);
    for (int32_t i = 0; i < 100; ++i)
        parent.memory[size_t(i)] = uint32_t(i);
    {
        const SRECT rect{2, 6, 1, 3};
        PlatformBitmapView view(parent, &rect);
        EXPECT_EQ(view.width(), 4);
        EXPECT_EQ(view.height(), 2);
        EXPECT_EQ(view.format(), uint32_t(kPlatformPremultiplied32));
        EXPECT_EQ(view.flags(), uint32_t(kSurfaceCpuAddressable));
        EXPECT_EQ(parent.lockCount(), 1);
        EXPECT_FALSE(view.supportsDeviceText());
        ASSERT_TRUE(view.lock(nullptr));
        uint32_t first;
        std::memcpy(&first, view.getBits(), sizeof first);
        EXPECT_EQ(first, 12u) << "pixel (2, 1) of the parent";
        EXPECT_EQ(view.getRowBytes(), 40);
        view.unlock();
    }
    EXPECT_EQ(parent.lockCount(), 0);
    EXPECT_EQ(parent.flushes, 1);
}

TEST(PlatformBitmapTest, SurfacesDescribeThemselvesIntoPlatformBackedCores)
{
    HeapTestSurface wide(3, 2, kPlatformPremultiplied32);
    wide.memory[1] = 0x80402010;
    SBitmapCore core;
    core.initFromPlatformBitmap(&wide, 3, 2);
    EXPECT_TRUE(core.platformBacked());
    EXPECT_TRUE(core.hasBits());
    EXPECT_TRUE(core.hasAlpha());
    EXPECT_EQ(core.format(), uint32_t(bmArgb32));
    EXPECT_EQ(core.rowBytes(), 12);
    EXPECT_EQ(core.lockCount(), 1);
    WidePixel pixel;
    core.readPixel(1, 0, pixel);
    EXPECT_EQ(pixel.red, 0x40);
    EXPECT_EQ(pixel.alpha, 0x80);
    core.unlockBits();
    EXPECT_EQ(core.lockCount(), 1) << "a platform-backed core stays locked";

    HeapTestSurface narrow(2, 2, kPlatform555);
    SBitmapCore sixteen;
    sixteen.initFromPlatformBitmap(&narrow, 2, 2);
    EXPECT_EQ(sixteen.format(), uint32_t(bmRgb555));
    EXPECT_FALSE(sixteen.hasAlpha());

    SBitmapCore empty;
    empty.initFromPlatformBitmap(nullptr, 0, 5);
    EXPECT_EQ(empty.format(), uint32_t(bmArgb32));
    EXPECT_EQ(empty.pixelReader(), &SBitmapCore::readPixelBlack);
}

TEST(PlatformBitmapTest, TrackedSurfacesCountTheirBytesUntilDestroyed)
{
    BitmapCache cache;
    {
        HeapTestSurface surface(8, 4, kPlatformPremultiplied32);
        ASSERT_TRUE(surface.lock(nullptr));
        surface.unlock();
        trackPlatformBitmap(cache, surface, 3);
        EXPECT_EQ(cache.bytes(3), 128u);
        EXPECT_EQ(cache.count(3), 1u);
        EXPECT_EQ(cache.purgeOlderThan(BitmapCache::kPurgeAll), 0u) << "surfaces are never purged";
    }
    EXPECT_EQ(cache.bytes(0), 0u);
    EXPECT_EQ(cache.head(), nullptr);
}

} // namespace
} // namespace coreplayer
