// Validation of a bitmap cache: surface sizes and origins from the cache
// bounds, where the filter surface lies, which moves and colour changes
// keep the drawn surface and its phase (through a purge too), a scroll
// served by moving pixels, and an object too large to cache drawn without
// one, the debugger told once.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "player/display/RenderTarget.h"
#include "player/render/bitmap/BitmapCache.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/render/cache/CacheSurfaceHost.h"
#include "player/render/cache/CacheValidationHost.h"
#include "player/render/filters/BitmapFilter.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/SurfaceLock.h"

namespace coreplayer {
namespace cache_validation_test {

using Target = BitmapCacheTarget;

class Hosts final : public CacheSurfaceHost, public CacheValidationHost {
public:
    std::unique_ptr<PlatformBitmap> createCacheSurface(int32_t width, int32_t height, uint32_t format,
                                                       uint32_t flags) override
    {
        auto surface = std::make_unique<HeapBitmapSurface>(sharedSurfaceLock(), width, height, format, flags);
        return surface->createContext() ? std::move(surface) : nullptr;
    }
    BitmapCache* bitmapCache() override { return &cache; }
    bool drawsWithGpu() const override { return false; }

    // The side limit of SWF 9 content.
    bool bitmapSizeAllowed(int32_t width, int32_t height) override
    {
        return width >= 0 && height >= 0 && width <= 2880 && height <= 2880;
    }
    int32_t swfVersion() override { return version; }
    void sendWarning(int32_t id, const char* width, const char* height) override
    {
        warnings.push_back(std::to_string(id) + " " + width + " " + height);
    }

    BitmapCache cache;
    int32_t version = 10;
    std::vector<std::string> warnings;
};

class CacheValidationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parentSurface = std::make_unique<HeapBitmapSurface>(sharedSurfaceLock(), 64, 64, kPlatformPremultiplied32, 0x100);
        ASSERT_TRUE(parentSurface->createContext());
        parent = RenderTarget::create(nullptr, 0);
        parent->setSurface(parentSurface.get());
        target = Target::create(nullptr, &hosts, nullptr, false);
        setFlags(RenderTarget::kCacheAsBitmap);
    }
    void TearDown() override
    {
        target->release();
        parent->release();
    }
    void setFlags(uint32_t flags, int32_t scrollX = 0, int32_t scrollWidth = 0, int32_t scrollHeight = 0)
    {
        Target::CacheParameters p;
        p.flags = flags;
        p.scrollX = scrollX;
        p.scrollWidth = scrollWidth;
        p.scrollHeight = scrollHeight;
        target->setParameters(p);
    }
    // One frame: the object at (tx, ty) sub-pixels with its bounds relative
    // to its origin, measured and validated; the surfaces made as the
    // update would make them.
    bool frame(int32_t tx, int32_t ty, const SRECT& own, const ColorTransform& transform = {})
    {
        Target::RenderRecord record;
        record.matrix.tx = tx;
        record.matrix.ty = ty;
        record.transform = transform;
        SRECT bounds{own.xmin + tx, own.xmax + tx, own.ymin + ty, own.ymax + ty};
        target->computeCacheBounds(record, bounds, factor, hosts.version, 1.0, 1.0);
        Target::Validation v{hosts, *parent};
        v.factor = factor;
        v.moved = true;
        v.scrollsByMoving = scrollsByMoving;
        v.contentPixels = contentPixels;
        const bool redraw = target->validate(v, record);
        if (target->cacheActive())
            EXPECT_TRUE(target->ensureSurfaces(*parent, 2, false, true, target->filtered(), 0x100, 0x100));
        return redraw;
    }
    // One frame of an object with a cache matrix: drawn into its surface
    // with content (twips to sub-pixels), placed by placed; local is its
    // own bounds, twips.
    bool cachedFrame(const MATRIX& placed, const MATRIX& content, const SRECT& local,
                     const ColorTransform& transform = {})
    {
        target->setHasCacheMatrix(true);
        const Target::RenderRecord cached{content, transform};
        SRECT bounds;
        MATRIX::transformRect(content, local, bounds);
        target->computeCacheBounds(cached, bounds, factor, hosts.version, 1.0, 1.0);
        Target::RenderRecord record{placed, transform};
        Target::Validation v{hosts, *parent};
        v.factor = factor;
        v.moved = true;
        const bool redraw = target->validate(v, record);
        if (target->cacheActive())
            EXPECT_TRUE(target->ensureSurfaces(*parent, 2, false, true, target->filtered(), 0x100, 0x100));
        return redraw;
    }
    // What the surface must paint, in pixels.
    std::vector<SRECT> surfaceRects()
    {
        SRECT rects[8];
        const int32_t n = target->paintRects(rects);
        return std::vector<SRECT>(rects, rects + n);
    }
    void painted()
    {
        target->clearDirty();
        parent->clearDirty();
    }

    Hosts hosts;
    std::unique_ptr<HeapBitmapSurface> parentSurface;
    RenderTarget* parent = nullptr;
    Target* target = nullptr;
    int32_t factor = 4;
    bool scrollsByMoving = true;
    SRECT contentPixels;
};

TEST_F(CacheValidationTest, SizesAndOriginsAreWholePixels)
{
    struct Case {
        const char* name;
        int32_t factor;
        int32_t version;
        int32_t tx;
        int32_t width;
        int32_t surfaceWidth;
        int32_t originX;
    };
    const Case cases[] = {
        {"41 sub-pixels at factor 4 are 11 pixels", 4, 10, 0, 41, 11, 0},
        {"a translation of 13 puts the origin at 12", 4, 10, 13, 41, 11, 12},
        {"SWF 8 reaches one pixel further", 4, 8, 0, 41, 12, 0},
        {"factor 1", 1, 10, 13, 41, 41, 13},
        {"factor 16", 16, 10, 37, 100, 7, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        factor = c.factor;
        hosts.version = c.version;
        target->releaseSurfaces(true);
        EXPECT_TRUE(frame(c.tx, 0, SRECT{0, c.width, 0, 20}));
        EXPECT_EQ(target->surfaceWidth(), c.surfaceWidth);
        EXPECT_EQ(target->origin().x, c.originX);
        EXPECT_EQ(target->deviceBounds().xmin, c.originX);
        EXPECT_EQ(target->deviceBounds().xmax, c.originX + c.surfaceWidth * c.factor);
        // The record now draws into the surface: the origin's pixel at 0,
        // the sub-pixel phase kept.
        EXPECT_EQ(target->drawMatrix().tx, -c.originX);
    }
}

TEST_F(CacheValidationTest, TheFilterSurfaceLiesWhereTheFilterReaches)
{
    // A drop shadow 4 pixels to the left with blurs of 4: the probe grows
    // to (-6, 100, -2, 102).
    FilterRecord shadow;
    shadow.kind = FilterRecord::kDropShadow;
    shadow.distance = 4.0;
    shadow.angle = M_PI;
    target->filterList().append(BitmapFilter::create(shadow));
    setFlags(RenderTarget::kCacheAsBitmap | RenderTarget::kFilters);
    EXPECT_TRUE(frame(40, 40, SRECT{0, 80, 0, 40}));
    EXPECT_EQ(target->origin().x, 40);
    EXPECT_EQ(target->filterOffset().x, 40 - 6 * 4);
    EXPECT_EQ(target->filterOffset().y, 40 - 2 * 4);
    EXPECT_EQ(target->cachedDeviceBounds().xmin, 40 - 6 * 4);
    // 20 pixels and the shadow's reach of 6 left, 2 up and down.
    EXPECT_EQ(target->surfaceWidth(), 20);
    EXPECT_EQ(target->filterWidth(), 26);
    EXPECT_EQ(target->filterHeight(), 14);
    ASSERT_NE(target->filterSurface(), nullptr);
    EXPECT_EQ(target->filterSurface()->width(), 26);
}

TEST_F(CacheValidationTest, OnlyMovesByTheObjectsTranslationKeepTheSurface)
{
    const SRECT own{0, 40, 0, 40};
    EXPECT_TRUE(frame(8, 8, own));
    painted();

    // Three whole pixels: the surface is composited elsewhere, its parent
    // painted, nothing drawn again.
    EXPECT_FALSE(frame(20, 8, own));
    EXPECT_TRUE(surfaceRects().empty());
    EXPECT_FALSE(parent->dirtyBounds().isEmpty());
    EXPECT_EQ(target->deviceBounds().xmin, 20);
    painted();

    // The content moved within the object by three pixels while the object
    // moved one: another picture.
    EXPECT_TRUE(frame(24, 8, SRECT{12, 52, 0, 40}));
    EXPECT_FALSE(surfaceRects().empty());
    painted();

    // A new size draws again.
    EXPECT_TRUE(frame(24, 8, SRECT{12, 60, 0, 40}));
}

// A move of a sub-pixel keeps the surface and the phase it was drawn at;
// a surface purged then is drawn again at that phase, not the new one, so
// that what shows does not shift; a change that draws it again anyway takes
// the new phase and clears the evicted mark.
TEST_F(CacheValidationTest, APurgedSurfaceIsDrawnAgainAtThePhaseItHad)
{
    const SRECT own{0, 40, 0, 40};
    const auto shiftAt = [this](int32_t tx) {
        MATRIX placed;
        placed.tx = tx;
        placed.ty = 8;
        return target->keptPhaseShift(placed).x;
    };
    EXPECT_TRUE(frame(9, 8, own));
    EXPECT_EQ(shiftAt(9), 0);
    painted();
    EXPECT_FALSE(frame(10, 8, own));
    EXPECT_EQ(shiftAt(10), -1) << "composited at the phase it was drawn at";
    painted();

    hosts.cache.purgeBytes(BitmapCache::kPurgeAll);
    ASSERT_TRUE(target->evicted());
    EXPECT_EQ(target->unfilteredSurface(), nullptr);
    EXPECT_FALSE(frame(10, 8, own));
    EXPECT_FALSE(surfaceRects().empty()) << "the new surface is drawn whole";
    EXPECT_EQ(shiftAt(10), -1) << "at the phase it had before the purge";
    EXPECT_TRUE(target->evicted());
    painted();

    ColorTransform red;
    red.red.multiplier = 128;
    EXPECT_TRUE(frame(10, 8, own, red));
    EXPECT_EQ(shiftAt(10), 0) << "drawn again for its own sake at the new phase";
    EXPECT_FALSE(target->evicted());
}

// Twips to sub-pixels at factor 4, scaled by k and moved by (tx, ty)
// sub-pixels, turned by degrees.
MATRIX placement(double k, double degrees, int32_t tx, int32_t ty)
{
    MATRIX m;
    const double r = degrees * M_PI / 180.0;
    MATRIX::setFromDoubles(m, tx, ty, 0.2 * k * std::cos(r), 0.2 * k * std::sin(r), -0.2 * k * std::sin(r),
                           0.2 * k * std::cos(r));
    return m;
}

// A cache matrix draws the surface in its own space: the cache bounds are
// the content's grown by 2 pixels, not snapped, the surface matrix takes
// the surface back through the content matrix to the placement, and its
// translation is the origin.
TEST_F(CacheValidationTest, ACacheMatrixPlacesTheSurfaceThroughTheSurfaceMatrix)
{
    // 10 x 5 pixels at factor 4, drawn at the cache matrix's identity.
    const SRECT local{0, 200, 0, 100};
    EXPECT_TRUE(cachedFrame(placement(1, 0, 100, 61), placement(1, 0, 0, 0), local));
    EXPECT_EQ(target->cacheBounds().xmin, -8);
    EXPECT_EQ(target->cacheBounds().xmax, 48);
    EXPECT_EQ(target->surfaceWidth(), 14);
    EXPECT_EQ(target->surfaceHeight(), 9);
    EXPECT_EQ(target->contentMatrix().tx, 8);
    // Back through the content, then placed: moved by the placement less
    // the margin, the phase of the placement kept.
    EXPECT_EQ(target->surfaceMatrix().tx, 92);
    EXPECT_EQ(target->surfaceMatrix().ty, 53);
    EXPECT_EQ(target->origin().x, 92);
    EXPECT_EQ(target->deviceBounds().xmin, 92);
    EXPECT_EQ(target->deviceBounds().xmax, 92 + 14 * 4);
    EXPECT_EQ(target->deviceBounds().ymin, 53);
}

// Placed anew, moved by any amount, turned or scaled, the surface is kept
// and composited elsewhere, its parent painted; a new cache matrix, a new
// colour or new bounds draw it again; alpha alone is left to the
// composite.
TEST_F(CacheValidationTest, WithACacheMatrixOnlyWhatIsDrawnInItsSpaceDrawsAgain)
{
    const SRECT local{0, 200, 0, 100};
    const MATRIX content = placement(1, 0, 0, 0);
    ColorTransform red;
    red.flags = 1;
    red.red.multiplier = 128;
    ColorTransform faded;
    faded.flags = 1;
    faded.alpha.multiplier = 100;
    struct Case {
        const char* name;
        MATRIX placed;
        MATRIX content;
        SRECT local;
        ColorTransform transform;
        bool redraws;
    };
    const Case cases[] = {
        {"moved by 13 sub-pixels", placement(1, 0, 33, 19), content, local, {}, false},
        {"turned by 30 degrees", placement(1, 30, 20, 12), content, local, {}, false},
        {"scaled by 2", placement(2, 0, 20, 12), content, local, {}, false},
        {"faded", placement(1, 0, 20, 12), content, local, faded, false},
        {"another cache matrix", placement(1, 0, 20, 12), placement(2, 0, 0, 0), local, {}, true},
        {"its red halved", placement(1, 0, 20, 12), content, local, red, true},
        {"larger", placement(1, 0, 20, 12), content, SRECT{0, 260, 0, 100}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->releaseSurfaces(true);
        ASSERT_TRUE(cachedFrame(placement(1, 0, 20, 12), content, local));
        painted();
        EXPECT_EQ(cachedFrame(c.placed, c.content, c.local, c.transform), c.redraws);
        EXPECT_EQ(surfaceRects().empty(), !c.redraws);
        if (!c.redraws)
            EXPECT_FALSE(parent->dirtyBounds().isEmpty()) << "the parent shows the surface's new place";
        painted();
    }
}

TEST_F(CacheValidationTest, AlphaIsLeftToTheCompositeAndColourIsDrawn)
{
    const SRECT own{0, 40, 0, 40};
    ColorTransform alpha;
    alpha.flags = 1;
    alpha.alpha.multiplier = 128;
    EXPECT_TRUE(frame(0, 0, own, alpha));
    painted();

    alpha.alpha.multiplier = 64;
    EXPECT_FALSE(frame(0, 0, own, alpha));
    EXPECT_EQ(target->surfaceTransform().alpha.multiplier, 64);
    EXPECT_EQ(target->contentTransform().alpha.multiplier, 256);
    EXPECT_TRUE(surfaceRects().empty());
    // The parent shows the new alpha.
    EXPECT_FALSE(parent->dirtyBounds().isEmpty());

    ColorTransform red = alpha;
    red.red.multiplier = 128;
    EXPECT_TRUE(frame(0, 0, own, red));
    EXPECT_EQ(target->contentTransform().red.multiplier, 128);
    EXPECT_EQ(target->surfaceTransform().alpha.multiplier, 256);
}

TEST_F(CacheValidationTest, AScrollMovesThePixelsAndDrawsTheUncoveredStrip)
{
    // 100 x 50 pixels of a clip scrolled by 10 pixels to the right.
    const uint32_t scrolled = RenderTarget::kCacheAsBitmap | RenderTarget::kScrollRect;
    setFlags(scrolled, 0, 400, 200);
    EXPECT_TRUE(frame(0, 0, SRECT{0, 800, 0, 800}));
    EXPECT_EQ(target->surfaceWidth(), 100);
    painted();

    setFlags(scrolled, 40, 400, 200);
    EXPECT_FALSE(frame(0, 0, SRECT{0, 800, 0, 800}));
    EXPECT_EQ(target->pendingScroll().x, -10);
    EXPECT_EQ(target->pendingScroll().y, 0);
    const std::vector<SRECT> strip = surfaceRects();
    ASSERT_EQ(strip.size(), 1u);
    EXPECT_EQ(strip[0].xmin, 90);
    EXPECT_EQ(strip[0].xmax, 100);
    EXPECT_EQ(strip[0].ymin, 0);
    EXPECT_EQ(strip[0].ymax, 50);
    // The content is drawn shifted by the scroll origin.
    EXPECT_EQ(target->drawMatrix().tx, -40);
    // The update moves what the surface holds before drawing the strip.
    PlatformBitmap& surface = *target->unfilteredSurface();
    PlatformBitmap::fillRect(&surface, SRECT{0, 100, 0, 50}, 0);
    PlatformBitmap::fillRect(&surface, SRECT{60, 61, 0, 50}, 0xffffffff);
    target->applyPendingScroll();
    EXPECT_EQ(target->pendingScroll().x, 0);
    ASSERT_TRUE(surface.lock(nullptr));
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(surface.mappedAddress(50, 20)), 0xffffffffu);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(surface.mappedAddress(60, 20)), 0u);
    surface.unlock(false);
    painted();

    // An object with drawings of its own draws again.
    scrollsByMoving = false;
    setFlags(scrolled, 80, 400, 200);
    EXPECT_TRUE(frame(0, 0, SRECT{0, 800, 0, 800}));
}

TEST_F(CacheValidationTest, AFilteredObjectTooLargeIsDrawnUncachedAndWarnedOnce)
{
    hosts.version = 9;
    factor = 1;
    FilterRecord blur;
    blur.kind = FilterRecord::kBlur;
    blur.blurX = blur.blurY = 2.0;
    target->filterList().append(BitmapFilter::create(blur));
    setFlags(RenderTarget::kCacheAsBitmap | RenderTarget::kFilters);

    EXPECT_TRUE(frame(0, 0, SRECT{0, 2000, 0, 100}));
    EXPECT_TRUE(target->cacheActive());
    EXPECT_TRUE(frame(0, 0, SRECT{0, 2881, 0, 100}));
    EXPECT_FALSE(target->cacheActive());
    EXPECT_EQ(target->unfilteredSurface(), nullptr);
    EXPECT_EQ(target->filterSurface(), nullptr);
    ASSERT_EQ(hosts.warnings.size(), 1u);
    EXPECT_EQ(hosts.warnings[0], "99 " + std::to_string(target->filterWidth()) + " " +
                                     std::to_string(target->filterHeight()));
    EXPECT_TRUE(frame(0, 0, SRECT{0, 2881, 0, 100}));
    EXPECT_EQ(hosts.warnings.size(), 1u);

    // Cached again, the warning may come again.
    EXPECT_TRUE(frame(0, 0, SRECT{0, 2000, 0, 100}));
    EXPECT_TRUE(target->cacheActive());
    EXPECT_TRUE(frame(0, 0, SRECT{0, 2881, 0, 100}));
    EXPECT_EQ(hosts.warnings.size(), 2u);
}

TEST_F(CacheValidationTest, AThreeDObjectTooLargeIsWarnedOnceWithItsOwnWarning)
{
    hosts.version = 9;
    factor = 1;
    setFlags(RenderTarget::k3D);
    EXPECT_TRUE(frame(0, 0, SRECT{0, 2000, 0, 100}));
    EXPECT_TRUE(target->cacheActive());
    EXPECT_TRUE(hosts.warnings.empty());
    EXPECT_TRUE(frame(0, 0, SRECT{0, 2881, 0, 100}));
    EXPECT_FALSE(target->cacheActive());
    ASSERT_EQ(hosts.warnings.size(), 1u);
    EXPECT_EQ(hosts.warnings[0], "98 2881 100");
    EXPECT_TRUE(frame(0, 0, SRECT{0, 2881, 0, 100}));
    EXPECT_EQ(hosts.warnings.size(), 1u);
}

TEST_F(CacheValidationTest, AnObjectOffScreenIsNotCached)
{
    contentPixels = SRECT{0, 100, 0, 100};
    EXPECT_TRUE(frame(0, 0, SRECT{0, 40, 0, 40}));
    EXPECT_TRUE(target->cacheActive());
    EXPECT_TRUE(frame(4 * 120, 0, SRECT{0, 40, 0, 40}));
    EXPECT_FALSE(target->cacheActive());
    EXPECT_TRUE(frame(-4 * 20, 0, SRECT{0, 40, 0, 40}));
    EXPECT_FALSE(target->cacheActive());
}

} // namespace cache_validation_test
} // namespace coreplayer
