// A bitmap cache's surfaces: when the unfiltered and the filter surface are
// made again (larger, mostly unused, another format, exact sizes on the
// GPU), in which format, how they are accounted and purged, how a failure
// to make one lasts until the target is reset, and sizes past what a
// surface can hold refused without wrapping.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "player/display/RenderTarget.h"
#include "player/gpu/GpuDrawing.h"
#include "player/render/bitmap/BitmapCache.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/render/cache/CacheSurfaceHost.h"
#include "player/render/cache/CachedSurfaceItem.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/SurfaceLock.h"

namespace coreplayer {
namespace bitmap_cache_target_test {

constexpr int32_t kCharacterType = 2;

class TestSurfaceHost final : public CacheSurfaceHost {
public:
    std::unique_ptr<PlatformBitmap> createCacheSurface(int32_t width, int32_t height, uint32_t format,
                                                       uint32_t flags) override
    {
        asked.push_back({width, height});
        if (refuse || int64_t(width) * height > kLargestMade)
            return nullptr;
        auto surface = std::make_unique<HeapBitmapSurface>(sharedSurfaceLock(), width, height, format, flags);
        return surface->createContext() ? std::move(surface) : nullptr;
    }
    BitmapCache* bitmapCache() override { return &cache; }
    bool drawsWithGpu() const override { return gpu; }

    static constexpr int64_t kLargestMade = 1 << 20;
    BitmapCache cache;
    bool gpu = false;
    bool refuse = false;
    std::vector<std::pair<int32_t, int32_t>> asked;
};

class BitmapCacheTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = RenderTarget::create(nullptr, 0);
        target = BitmapCacheTarget::create(nullptr, &host, nullptr, false);
    }
    void TearDown() override
    {
        target->release();
        parent->release();
    }
    // The parent drawn into has a surface of this format.
    void giveParentSurface(uint32_t format)
    {
        parentSurface = std::make_unique<HeapBitmapSurface>(sharedSurfaceLock(), 4, 4, format, 0x100);
        ASSERT_TRUE(parentSurface->createContext());
        parent->setSurface(parentSurface.get());
    }
    bool ensure(int32_t width, int32_t height, bool filterSurface = false)
    {
        target->setSurfaceSize(width, height);
        if (filterSurface)
            target->setFilterSize(width, height);
        return target->ensureSurfaces(*parent, kCharacterType, false, true, filterSurface, 0x100, 0x100);
    }
    void setFlags(uint32_t flags)
    {
        BitmapCacheTarget::CacheParameters p;
        p.flags = flags;
        target->setParameters(p);
    }

    TestSurfaceHost host;
    std::unique_ptr<HeapBitmapSurface> parentSurface;
    RenderTarget* parent = nullptr;
    BitmapCacheTarget* target = nullptr;
};

TEST_F(BitmapCacheTargetTest, ASurfaceIsKeptUntilTooSmallOrMostlyUnused)
{
    struct Case {
        const char* name;
        bool gpu;
        int32_t width;
        int32_t height;
        bool replaced;
        int32_t madeWidth;
        int32_t madeHeight;
    };
    const Case cases[] = {
        // 4 x 10000 is not below 3 x 12100.
        {"100 x 100 on 110 x 110 is kept", false, 100, 100, false, 110, 110},
        {"the same size is kept", false, 110, 110, false, 110, 110},
        // 4 x 6400 is below 3 x 12100: made again at the size wanted.
        {"80 x 80 on 110 x 110 is made again", false, 80, 80, true, 80, 80},
        // Surfaces only grow in software.
        {"a wider size grows the width only", false, 120, 100, true, 120, 110},
        {"the GPU takes exact sizes", true, 100, 100, true, 100, 100},
        {"the GPU keeps an exact size", true, 110, 110, false, 110, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->releaseSurfaces(true);
        host.gpu = c.gpu;
        ASSERT_TRUE(ensure(110, 110));
        const PlatformBitmap* first = target->unfilteredSurface();
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(ensure(c.width, c.height));
        const PlatformBitmap* now = target->unfilteredSurface();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now != first, c.replaced);
        EXPECT_EQ(now->width(), c.madeWidth);
        EXPECT_EQ(now->height(), c.madeHeight);
        // The target draws into its surface, all of it to paint.
        EXPECT_EQ(target->surface(), now);
        EXPECT_TRUE(target->tracking());
    }
}

TEST_F(BitmapCacheTargetTest, AnEmptySizeAsksForNoSurface)
{
    for (auto [width, height] : {std::pair{0, 50}, {50, 0}, {-1, -1}}) {
        EXPECT_TRUE(ensure(width, height, true)) << width << " x " << height;
        EXPECT_EQ(target->unfilteredSurface(), nullptr);
        EXPECT_EQ(target->filterSurface(), nullptr);
    }
    EXPECT_TRUE(host.asked.empty());
}

TEST_F(BitmapCacheTargetTest, TheFormatFollowsBackgroundFiltersAndParent)
{
    using Target = BitmapCacheTarget;
    constexpr uint32_t kOpaque = RenderTarget::kCacheAsBitmap | RenderTarget::kOpaqueBackground;
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t parentFormat;
        bool forced;
        bool renderMode2;
        uint32_t format;
    };
    const Case cases[] = {
        {"opaque over a 16-bit parent", kOpaque, kPlatform555, false, false, kPlatform555},
        {"opaque over a 32-bit parent", kOpaque, kPlatformPremultiplied32, false, false, kPlatformOpaque32},
        {"opaque over a parent without a surface", kOpaque, -1, false, false, kPlatformOpaque32},
        {"opaque and filtered", kOpaque | RenderTarget::kFilters, kPlatform555, false, false,
         kPlatformPremultiplied32},
        {"transparent", RenderTarget::kCacheAsBitmap, kPlatform555, false, false, kPlatformPremultiplied32},
        {"opaque, premultiplied forced", kOpaque, kPlatform555, true, false, kPlatformPremultiplied32},
        {"opaque in render mode 2", kOpaque, kPlatform555, false, true, kPlatformPremultiplied32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.parentFormat >= 0)
            giveParentSurface(uint32_t(c.parentFormat));
        else
            parent->releaseSurface();
        BitmapCacheTarget* made = Target::create(nullptr, &host, nullptr, c.renderMode2);
        Target::CacheParameters p;
        p.flags = c.flags;
        made->setParameters(p);
        made->setSurfaceSize(8, 8);
        EXPECT_EQ(made->wantedFormat(*parent, c.forced), c.format);
        ASSERT_TRUE(made->ensureSurfaces(*parent, kCharacterType, c.forced, true, false, 0x100, 0x100));
        EXPECT_EQ(made->unfilteredSurface()->format(), c.format);
        // Another format wanted later makes the surface again.
        EXPECT_EQ(made->needsNewSurface(*parent, !c.forced, false), c.format != kPlatformPremultiplied32 || c.forced);
        made->release();
    }
}

TEST_F(BitmapCacheTargetTest, TheFilterSurfaceIsPremultipliedAndExact)
{
    setFlags(RenderTarget::kCacheAsBitmap | RenderTarget::kOpaqueBackground | RenderTarget::kFilters);
    ASSERT_TRUE(ensure(40, 30, true));
    PlatformBitmap* first = target->filterSurface();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->format(), kPlatformPremultiplied32);
    EXPECT_TRUE(target->state() & BitmapCacheTarget::kFilterSurfaceNew);
    target->setState(BitmapCacheTarget::kFilterSurfaceNew, false);

    // The same size keeps it; a smaller one in either direction makes it again.
    ASSERT_TRUE(ensure(40, 30, true));
    EXPECT_EQ(target->filterSurface(), first);
    EXPECT_FALSE(target->state() & BitmapCacheTarget::kFilterSurfaceNew);
    target->setFilterSize(39, 30);
    EXPECT_TRUE(target->needsNewFilterSurface(false));
    EXPECT_TRUE(target->shrinkSurfaces(*parent, false));
    EXPECT_EQ(target->filterSurface(), nullptr);
    EXPECT_EQ(target->filterAllocatedWidth(), 39);
}

TEST_F(BitmapCacheTargetTest, SurfacesAreAccountedAndPurged)
{
    setFlags(RenderTarget::kCacheAsBitmap | RenderTarget::kFilters);
    ASSERT_TRUE(ensure(16, 8, true));
    EXPECT_EQ(host.cache.bytes(CachedSurfaceItem::kCachedSurface), 16u * 8u * 4u);
    EXPECT_EQ(host.cache.bytes(CachedSurfaceItem::kFilterSurface), 16u * 8u * 4u);

    // Locked surfaces, and a target that is updating, are not purged.
    target->setState(BitmapCacheTarget::kSurfaceLocked | BitmapCacheTarget::kFilterSurfaceLocked, true);
    host.cache.purgeBytes(BitmapCache::kPurgeAll);
    target->setState(BitmapCacheTarget::kSurfaceLocked | BitmapCacheTarget::kFilterSurfaceLocked, false);
    target->setUpdating(true);
    host.cache.purgeBytes(BitmapCache::kPurgeAll);
    target->setUpdating(false);
    EXPECT_NE(target->unfilteredSurface(), nullptr);
    EXPECT_NE(target->filterSurface(), nullptr);
    EXPECT_FALSE(target->evicted());

    // The filter surface alone first: the unfiltered one is held for a 3-D child.
    target->setState(BitmapCacheTarget::kDraws3D, true);
    host.cache.purgeBytes(BitmapCache::kPurgeAll);
    EXPECT_TRUE(target->evicted());
    EXPECT_EQ(target->filterSurface(), nullptr);
    EXPECT_NE(target->unfilteredSurface(), nullptr);
    EXPECT_EQ(host.cache.bytes(CachedSurfaceItem::kFilterSurface), 0u);

    target->setState(BitmapCacheTarget::kDraws3D, false);
    host.cache.purgeBytes(BitmapCache::kPurgeAll);
    EXPECT_EQ(target->unfilteredSurface(), nullptr);
    EXPECT_EQ(target->surface(), nullptr);
    EXPECT_EQ(host.cache.bytes(CachedSurfaceItem::kCachedSurface), 0u);

    // The next update draws again; a release clears the flag.
    ASSERT_TRUE(ensure(16, 8, true));
    EXPECT_TRUE(target->evicted());
    target->releaseSurfaces(false);
    EXPECT_FALSE(target->evicted());
    EXPECT_EQ(host.cache.count(CachedSurfaceItem::kCachedSurface), 0u);
}

TEST_F(BitmapCacheTargetTest, SomeCharacterTypesKeepTheirSurfaces)
{
    for (int32_t type : {4, 9, 14, 2}) {
        target->releaseSurfaces(true);
        target->setSurfaceSize(8, 8);
        ASSERT_TRUE(target->ensureSurfaces(*parent, type, false, true, false, 0x100, 0x100));
        host.cache.purgeBytes(BitmapCache::kPurgeAll);
        EXPECT_EQ(target->unfilteredSurface() != nullptr, type != 2) << type;
    }
}

// A kept picture of the GPU of some size.
class SizedPicture final : public GpuSurface {
public:
    uint64_t byteSize() const override { return bytes; }
    int32_t width() const override { return 10; }
    int32_t height() const override { return 10; }
    SRECT drawnArea() const override { return SRECT{0, 10, 0, 10}; }
    uint32_t generation() const override { return 1; }
    uint64_t bytes = 400;
};

// The GPU's picture is counted as the unfiltered surface is, tracked again
// when its size changes; the purge keeps it while the target updates and
// for the kept character types, and otherwise drops it, evicting the
// target.
TEST_F(BitmapCacheTargetTest, TheGpusPictureIsAccountedAndPurgedAsTheSurfaceIs)
{
    struct Case {
        int32_t type;
        bool updating;
        bool purged;
    } const cases[] = {{2, false, true}, {2, true, false}, {4, false, false}, {9, false, false}, {14, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "type " << k.type << (k.updating ? ", updating" : ""));
        target->releaseSurfaces(true);
        auto* picture = new SizedPicture();
        target->gpuSurface() = picture;
        target->accountGpuSurface(k.type);
        EXPECT_EQ(host.cache.bytes(CachedSurfaceItem::kCachedSurface), 400u);
        picture->bytes = 800;
        target->accountGpuSurface(k.type);
        EXPECT_EQ(host.cache.bytes(CachedSurfaceItem::kCachedSurface), 800u);
        EXPECT_EQ(host.cache.count(CachedSurfaceItem::kCachedSurface), 1u);
        target->setUpdating(k.updating);
        host.cache.purgeBytes(BitmapCache::kPurgeAll);
        target->setUpdating(false);
        EXPECT_EQ(target->gpuSurface() == nullptr, k.purged);
        EXPECT_EQ(target->evicted(), k.purged);
        EXPECT_EQ(host.cache.bytes(CachedSurfaceItem::kCachedSurface), k.purged ? 0u : 800u);
    }
    target->releaseSurfaces(true);
    EXPECT_EQ(host.cache.count(CachedSurfaceItem::kCachedSurface), 0u) << "the picture goes with its item";
}

// A surface that may stop reporting its size, as one whose pixels went.
class SizelessSurface final : public HeapBitmapSurface {
public:
    using HeapBitmapSurface::HeapBitmapSurface;
    int64_t byteSize() const override { return sizeless ? 0 : HeapBitmapSurface::byteSize(); }
    bool sizeless = false;
};

// The item keeps the size the surface had when it was made, so that what
// the cache added it takes away again.
TEST(CachedSurfaceItemTest, ASurfaceWithoutASizeReportsTheOneItWasMadeWith)
{
    BitmapCache cache;
    BitmapCacheTarget* target = BitmapCacheTarget::create(nullptr, nullptr, nullptr, false);
    SizelessSurface surface(sharedSurfaceLock(), 10, 5, kPlatformPremultiplied32, 0x100);
    ASSERT_TRUE(surface.createContext());
    auto* item = new CachedSurfaceItem(&cache, CachedSurfaceItem::kCachedSurface, *target, surface, 2);
    surface.setAccountingItem(item);
    item->track();
    EXPECT_EQ(cache.bytes(CachedSurfaceItem::kCachedSurface), 200u);
    surface.sizeless = true;
    EXPECT_EQ(item->byteSize(), 200u);
    surface.setAccountingItem(nullptr);
    EXPECT_EQ(cache.bytes(CachedSurfaceItem::kCachedSurface), 0u);
    EXPECT_EQ(cache.count(CachedSurfaceItem::kCachedSurface), 0u);
    target->release();
}

TEST_F(BitmapCacheTargetTest, AFailureToMakeASurfaceLastsUntilAReset)
{
    host.refuse = true;
    EXPECT_FALSE(ensure(20, 20));
    EXPECT_TRUE(target->state() & BitmapCacheTarget::kCreationFailed);
    host.refuse = false;
    for (int32_t frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(ensure(20, 20));
        target->releaseSurfaces(false);
    }
    EXPECT_EQ(host.asked.size(), 1u);
    EXPECT_TRUE(target->state() & BitmapCacheTarget::kCreationFailed);

    target->releaseSurfaces(true);
    EXPECT_FALSE(target->state() & BitmapCacheTarget::kCreationFailed);
    EXPECT_EQ(target->surfaceWidth(), BitmapCacheTarget::kUnset);
    EXPECT_EQ(target->allocatedWidth(), BitmapCacheTarget::kUnset);
    EXPECT_TRUE(ensure(20, 20));
    EXPECT_NE(target->unfilteredSurface(), nullptr);
}

// Sizes are compared and limited in 64 bits: a surface whose bytes cannot
// be held is refused before the view is asked, and the three-quarter rule
// holds at sizes whose areas do not fit 32 bits.
TEST_F(BitmapCacheTargetTest, LargeSizesAreRefusedAndComparedWithoutWrapping)
{
    EXPECT_FALSE(ensure(50000, 50000));
    EXPECT_TRUE(host.asked.empty());
    EXPECT_TRUE(target->state() & BitmapCacheTarget::kCreationFailed);
    EXPECT_EQ(target->allocatedWidth(), 50000);

    // 4 x 30000 x 20000 is below 3 x 50000 x 50000: the allocation is
    // forgotten and the view asked for the size wanted.
    target->setState(BitmapCacheTarget::kCreationFailed, false);
    EXPECT_FALSE(ensure(30000, 20000));
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0], std::make_pair(30000, 20000));

    // A row past 2^31 bytes, one pixel high.
    target->releaseSurfaces(true);
    EXPECT_FALSE(ensure(0x20000000, 1));
    EXPECT_EQ(host.asked.size(), 1u);
}

} // namespace bitmap_cache_target_test
} // namespace coreplayer
