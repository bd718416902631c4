// Bringing a cache up to date and compositing it: the filter chain through
// a surface of its own between two filters, the content's colour applied
// after the filters, the copy of a surface into its parent at its place,
// and when a copy can serve.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/display/RenderTarget.h"
#include "player/render/bitmap/BitmapCache.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/render/cache/CacheSurfaceHost.h"
#include "player/render/cache/CacheValidationHost.h"
#include "player/render/filters/BitmapFilter.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/surface/SurfaceLock.h"
#include "tests/player/render/raster/InstalledWorkerPool.h"
#include "tests/player/render/raster/shader/ShaderProgramAssembler.h"

namespace coreplayer {
namespace cache_update_test {

using Target = BitmapCacheTarget;

class Hosts;

// A surface that tells its host when it goes.
class CountedSurface final : public HeapBitmapSurface {
public:
    CountedSurface(int32_t& live, int32_t width, int32_t height, uint32_t format, uint32_t flags)
        : HeapBitmapSurface(sharedSurfaceLock(), width, height, format, flags), m_live(live)
    {
        ++m_live;
    }
    ~CountedSurface() override { --m_live; }

private:
    int32_t& m_live;
};

class Hosts final : public CacheSurfaceHost, public CacheValidationHost {
public:
    std::unique_ptr<PlatformBitmap> createCacheSurface(int32_t width, int32_t height, uint32_t format,
                                                       uint32_t flags) override
    {
        made.push_back(flags);
        auto surface = std::make_unique<CountedSurface>(live, width, height, format, flags | 0x100);
        return surface->createContext() ? std::move(surface) : nullptr;
    }
    BitmapCache* bitmapCache() override { return &cache; }
    bool drawsWithGpu() const override { return false; }
    bool bitmapSizeAllowed(int32_t width, int32_t height) override { return width >= 0 && height >= 0; }
    int32_t swfVersion() override { return 10; }
    void sendWarning(int32_t, const char*, const char*) override {}

    BitmapCache cache;
    int32_t live = 0;
    std::vector<uint32_t> made;
};

uint32_t pixelAt(PlatformBitmap& surface, int32_t x, int32_t y)
{
    EXPECT_TRUE(surface.lock(nullptr));
    const uint32_t pixel = *reinterpret_cast<uint32_t*>(surface.mappedAddress(x, y));
    surface.unlock(false);
    return pixel;
}

FilterRecord swapRedAndBlue()
{
    FilterRecord p;
    p.kind = FilterRecord::kColorMatrix;
    p.colorMatrix = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    return p;
}

FilterRecord boxOfNine()
{
    FilterRecord p;
    p.kind = FilterRecord::kConvolution;
    p.matrixX = p.matrixY = 3;
    p.matrix.assign(9, 1.0f);
    p.divisor = 9.0f;
    return p;
}

// A shader filter of the extensions whose program copies the source pixel
// under each pixel, red and blue exchanged.
FilterRecord swappingShader(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    shaderasm::Assembler a(10);
    a.inputX(0, 0).inputY(1, 0).sample(2, 1, 0, 1);
    a.op(kShaderMov, 6, 4).op(kShaderMov, 7, 3).op(kShaderMov, 8, 2).op(kShaderMov, 9, 5);
    a.store(6).advance();
    FilterRecord p;
    p.kind = FilterRecord::kShader;
    p.program = ShaderProgram::make(a.bytes());
    p.leftExtension = left;
    p.rightExtension = right;
    p.topExtension = top;
    p.bottomExtension = bottom;
    return p;
}

class CacheUpdateTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        parent = RenderTarget::create(nullptr, 0);
        target = Target::create(nullptr, &hosts, nullptr, false);
    }
    void TearDown() override
    {
        target->release();
        parent->release();
        PlayerFixture::TearDown();
    }
    // The object at (tx, ty) pixels, 8 x 8, at factor 1, validated and
    // given its surfaces, the unfiltered one filled with colour.
    void cacheAt(int32_t tx, int32_t ty, uint32_t flags, uint32_t colour, const ColorTransform& transform = {},
                 int32_t side = 8)
    {
        cacheAt(*target, tx, ty, flags, colour, transform, side);
    }
    void cacheAt(Target& cached, int32_t tx, int32_t ty, uint32_t flags, uint32_t colour,
                 const ColorTransform& transform = {}, int32_t side = 8)
    {
        Target* target = &cached;
        Target::CacheParameters p;
        p.flags = flags;
        target->setParameters(p);
        Target::RenderRecord record;
        record.matrix.tx = tx;
        record.matrix.ty = ty;
        record.transform = transform;
        SRECT bounds{tx, tx + side, ty, ty + side};
        target->computeCacheBounds(record, bounds, 1, 10, 1.0, 1.0);
        Target::Validation v{hosts, *parent};
        target->validate(v, record);
        ASSERT_TRUE(target->ensureSurfaces(*parent, 2, false, true, target->filtered(), 0x4101, 0x2101));
        PlatformBitmap::fillRect(target->unfilteredSurface(), SRECT{0, side, 0, side}, colour);
    }

    Hosts hosts;
    RenderTarget* parent = nullptr;
    Target* target = nullptr;
};

TEST_F(CacheUpdateTest, TwoFiltersPassThroughASurfaceDeletedAfter)
{
    target->filterList().append(BitmapFilter::create(swapRedAndBlue()));
    target->filterList().append(BitmapFilter::create(boxOfNine()));
    cacheAt(0, 0, RenderTarget::kCacheAsBitmap | RenderTarget::kFilters, 0xffff0000);
    ASSERT_NE(target->filterSurface(), nullptr);
    // The 3 x 3 box reaches a pixel each way.
    EXPECT_EQ(target->filterWidth(), 10);
    const size_t surfacesBefore = hosts.made.size();
    const int32_t liveBefore = hosts.live;

    ASSERT_TRUE(target->applyFilters(*player, 1.0, 1.0));
    ASSERT_EQ(hosts.made.size(), surfacesBefore + 1);
    EXPECT_EQ(hosts.made.back(), 0x2100u);
    EXPECT_EQ(hosts.live, liveBefore);

    PlatformBitmap& out = *target->filterSurface();
    // Blue where the red object lay, and in the ring the box grows it by:
    // the clamped sums repeat the blue edge.
    for (const auto [x, y] : {std::pair{5, 5}, {1, 1}, {8, 8}, {0, 0}, {9, 4}})
        EXPECT_EQ(pixelAt(out, x, y), 0xff0000ffu) << x << ", " << y;
}

// Every kind of filter first in a list of two, a blur after it, over a
// cached object large enough to be cut into bands: the chain's surface is
// the same pixel for pixel whether one worker or four draw the bands, and
// the filters changed the object.
class FilterChainTest : public CacheUpdateTest {
protected:
    static constexpr int32_t kSide = 80;

    void TearDown() override
    {
        if (map)
            map->removeBinding(nullptr);
        CacheUpdateTest::TearDown();
    }

    // The chain's output for the object: a square and a half-transparent
    // band on transparency.
    std::vector<uint32_t> chained(const FilterRecord& first, int32_t workers)
    {
        InstalledWorkerPool pool(workers);
        target->release();
        target = Target::create(nullptr, &hosts, nullptr, false);
        FilterRecord blur;
        blur.kind = FilterRecord::kBlur;
        blur.blurX = blur.blurY = 3.0;
        target->filterList().append(BitmapFilter::create(first));
        target->filterList().append(BitmapFilter::create(blur));
        cacheAt(0, 0, RenderTarget::kCacheAsBitmap | RenderTarget::kFilters, 0, {}, kSide);
        PlatformBitmap::fillRect(target->unfilteredSurface(), SRECT{20, 60, 16, 56}, 0xffc04020);
        PlatformBitmap::fillRect(target->unfilteredSurface(), SRECT{8, 72, 62, 70}, 0x80402010);
        EXPECT_TRUE(target->applyFilters(*player, 1.0, 1.0));
        std::vector<uint32_t> out;
        PlatformBitmap* surface = target->filterSurface();
        if (!surface)
            return out;
        EXPECT_TRUE(surface->lock(nullptr));
        for (int32_t y = 0; y < surface->height(); ++y)
            for (int32_t x = 0; x < surface->width(); ++x)
                out.push_back(*reinterpret_cast<uint32_t*>(surface->mappedAddress(x, y)));
        surface->unlock(false);
        return out;
    }

    BitmapDataCore* map = nullptr;
};

TEST_F(FilterChainTest, EveryKindDrawsAlikeOnOneAndFourWorkers)
{
    map = new BitmapDataCore(*player, kSide, kSide, false, 0xff40c0a0, true);
    std::vector<FilterRecord> kinds(9);
    kinds[0].kind = FilterRecord::kDropShadow;
    kinds[0].color = 0xff000000;
    kinds[0].distance = 5.0;
    kinds[0].angle = 0.785398163;
    kinds[1].kind = FilterRecord::kBlur;
    kinds[1].quality = 3;
    kinds[2].kind = FilterRecord::kGlow;
    kinds[2].color = 0xffff0000;
    kinds[2].inner = true;
    kinds[3].kind = FilterRecord::kBevel;
    kinds[3].highlightColor = 0xffffffff;
    kinds[3].color = 0xff000000;
    kinds[3].distance = 4.0;
    kinds[3].angle = 0.785398163;
    kinds[3].twoSided = true;
    kinds[3].inner = true;
    for (int32_t i : {4, 7}) {
        kinds[size_t(i)].kind = i == 4 ? FilterRecord::kGradientGlow : FilterRecord::kGradientBevel;
        kinds[size_t(i)].twoSided = i == 7;
        kinds[size_t(i)].distance = 4.0;
        kinds[size_t(i)].gradientCount = 3;
        kinds[size_t(i)].gradientRatios = {0, 128, 255};
        kinds[size_t(i)].gradientColors = {0xff000000, 0x00000000, 0xffffff00};
    }
    kinds[5].kind = FilterRecord::kConvolution;
    kinds[5].matrixX = kinds[5].matrixY = 3;
    kinds[5].matrix = {0, -1, 0, -1, 5, -1, 0, -1, 0};
    kinds[6] = swapRedAndBlue();
    kinds[8].kind = FilterRecord::kDisplacementMap;
    kinds[8].map = map;
    kinds[8].componentX = FilterRecord::kRed;
    kinds[8].componentY = FilterRecord::kGreen;
    kinds[8].scaleX = kinds[8].scaleY = 12.0f;
    kinds[8].mode = FilterRecord::kClamp;
    kinds.push_back(swappingShader(6, 2, 4, 0));
    for (const FilterRecord& first : kinds) {
        SCOPED_TRACE(first.kind);
        const std::vector<uint32_t> alone = chained(first, 1);
        const std::vector<uint32_t> shared = chained(first, 4);
        ASSERT_FALSE(alone.empty());
        EXPECT_EQ(alone, shared);
        EXPECT_TRUE(std::any_of(alone.begin(), alone.end(), [](uint32_t p) { return p != 0 && p != 0xffc04020; }));
    }
}

// The chain's surfaces grow by the extensions the program draws, and a
// shader filter without a program fails the chain.
TEST_F(CacheUpdateTest, AShaderFilterDrawsOverItsExtensionsInTheChain)
{
    target->filterList().append(BitmapFilter::create(swappingShader(3, 0, 2, 0)));
    target->filterList().append(BitmapFilter::create(swapRedAndBlue()));
    cacheAt(0, 0, RenderTarget::kCacheAsBitmap | RenderTarget::kFilters, 0xffff0000);
    EXPECT_EQ(target->filterWidth(), 11);
    EXPECT_EQ(target->filterHeight(), 10);
    ASSERT_TRUE(target->applyFilters(*player, 1.0, 1.0));
    PlatformBitmap& out = *target->filterSurface();
    // Swapped twice where the object lies, transparent in the extensions.
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 11; ++x)
            ASSERT_EQ(pixelAt(out, x, y), x >= 3 && y >= 2 ? 0xffff0000u : 0u) << x << ", " << y;

    target->filterList().head()->parameters().program.reset();
    EXPECT_FALSE(target->applyFilters(*player, 1.0, 1.0));
}

TEST_F(CacheUpdateTest, TheContentsColourIsAppliedAfterTheFilters)
{
    ColorTransform noRed;
    noRed.flags = 1;
    noRed.red.multiplier = 0;
    target->filterList().append(BitmapFilter::create(swapRedAndBlue()));
    cacheAt(0, 0, RenderTarget::kCacheAsBitmap | RenderTarget::kFilters, 0xffff0080, noRed);
    ASSERT_TRUE(target->applyFilters(*player, 1.0, 1.0));
    // Swapped to 0xff8000ff by the filter, then its red taken away.
    EXPECT_EQ(pixelAt(*target->filterSurface(), 3, 3), 0xff0000ffu);
}

TEST_F(CacheUpdateTest, ASurfaceIsCopiedToItsPlaceWithinTheClip)
{
    cacheAt(8, 4, RenderTarget::kCacheAsBitmap, 0xff00ff00);
    HeapBitmapSurface stage(sharedSurfaceLock(), 32, 32, kPlatformPremultiplied32, 0x100);
    ASSERT_TRUE(stage.createContext());
    PlatformBitmap::fillRect(&stage, SRECT{0, 32, 0, 32}, 0xff000000);

    EXPECT_TRUE(target->compositeByCopy(stage, SRECT{0, 32, 0, 10}, 1));
    EXPECT_EQ(pixelAt(stage, 8, 4), 0xff00ff00u);
    EXPECT_EQ(pixelAt(stage, 15, 9), 0xff00ff00u);
    EXPECT_EQ(pixelAt(stage, 15, 10), 0xff000000u);
    EXPECT_EQ(pixelAt(stage, 7, 4), 0xff000000u);
    EXPECT_EQ(pixelAt(stage, 16, 4), 0xff000000u);
    // Nothing of it in the clip: done, nothing drawn.
    EXPECT_TRUE(target->compositeByCopy(stage, SRECT{20, 32, 20, 32}, 1));
    EXPECT_EQ(pixelAt(stage, 20, 20), 0xff000000u);
}

TEST_F(CacheUpdateTest, ACopyServesOnlyTheTransformTheSurfaceWasDrawnWith)
{
    cacheAt(8, 4, RenderTarget::kCacheAsBitmap, 0xff00ff00);
    HeapBitmapSurface stage(sharedSurfaceLock(), 32, 32, kPlatformPremultiplied32, 0x100);
    HeapBitmapSurface stage16(sharedSurfaceLock(), 32, 32, kPlatform555, 0x100);
    ASSERT_TRUE(stage.createContext());
    ASSERT_TRUE(stage16.createContext());
    Target::RenderRecord moved;
    moved.matrix.tx = 12;
    Target::RenderRecord turned;
    MATRIX::setRotation(turned.matrix, 1.0f);
    Target::RenderRecord tinted;
    tinted.transform.flags = 1;
    tinted.transform.red.multiplier = 128;
    struct Case {
        const char* name;
        PlatformBitmap* destination;
        const Target::RenderRecord* record;
        bool clipped;
        bool layered;
        bool copies;
    };
    const Case cases[] = {
        {"moved by whole pixels", &stage, &moved, false, false, true},
        {"turned by a degree", &stage, &turned, false, false, false},
        {"under a colour transform", &stage, &tinted, false, false, false},
        {"under a clip or mask", &stage, &moved, true, false, false},
        {"in a layer", &stage, &moved, false, true, false},
        {"transparent over 16 bits", &stage16, &moved, false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(target->canCompositeByCopy(*c.destination, *c.record, c.clipped, c.layered, 1), c.copies) << c.name;
}

// A mask's cache multiplies the surface by its alpha where the two overlap
// in the parent's pixels and clears the rest of it: the 8 x 8 mask of alpha
// 128 over the whole 8 x 8 surface, over a corner, touching it, far off. The
// mask's place against the surface is what a redraw is decided on.
TEST_F(CacheUpdateTest, ACachedMaskMultipliesWhereItOverlapsAndClearsTheRest)
{
    struct Case {
        const char* name;
        int32_t x, y;
    } const cases[] = {{"over it", 0, 0}, {"over a corner", 4, 6}, {"touching it", 8, 0}, {"far off", 40, -30}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        cacheAt(0, 0, RenderTarget::kCacheAsBitmap, 0xff204080);
        Target* mask = Target::create(nullptr, &hosts, nullptr, false);
        cacheAt(*mask, k.x, k.y, RenderTarget::kCacheAsBitmap, 0x80000000);
        ASSERT_TRUE(target->masksByPixels());
        ASSERT_TRUE(mask->masksByPixels());
        EXPECT_TRUE(target->noteCachedMask(mask)) << "masking starts";
        EXPECT_FALSE(target->noteCachedMask(mask)) << "nothing moved";
        target->applyCachedMask(*mask);
        PlatformBitmap& out = *target->unfilteredSurface();
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                const bool under = x >= k.x && x < k.x + 8 && y >= k.y && y < k.y + 8;
                // Each channel times 128 / 256.
                ASSERT_EQ(pixelAt(out, x, y), under ? 0x7f102040u : 0u) << x << ", " << y;
            }
        }
        cacheAt(*mask, k.x + 1, k.y, RenderTarget::kCacheAsBitmap, 0x80000000);
        EXPECT_TRUE(target->noteCachedMask(mask)) << "the mask moved";
        EXPECT_TRUE(target->noteCachedMask(nullptr)) << "masking stops";
        mask->release();
    }
}

} // namespace cache_update_test
} // namespace coreplayer
