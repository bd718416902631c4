// Platform surfaces: lock rectangles and nesting, flush on the last unlock,
// clearing rectangles, windows onto another surface, and describing a
// surface into a bitmap core.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/bitmap/BitmapCache.h"
#include "player/geom/ColorTransform.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/render/surface/PlatformBitmapItem.h"

namespace coreplayer {
namespace {

// Every test surface is built on this lock, which must live longer than they do.
TVgc::SpinLock g_surfaceTestLock;

// A surface over heap pixels that counts its maps and flushes; it may map
// only the locked rectangle, as GL surfaces do.
class HeapTestSurface : public PlatformBitmap {
public:
    // memory has one 32-bit word a pixel for every format, more than 1-5-5-5 needs. All words
    // start as 0x11111111, so an untouched pixel can be told from a cleared one.
    HeapTestSurface(int32_t width, int32_t height, uint32_t format, bool mapsOnlyLocked = false)
        : PlatformBitmap(g_surfaceTestLock, width, height, format, 0)
        , memory(size_t(width * height), 0x11111111)
        , m_mapsOnlyLocked(mapsOnlyLocked)
    {
    }

    bool isValid() const override { return true; }
    // The base class calls this when the first lock is taken. The row length depends on the
    // format, and with mapFails set the null address makes the result false, as for a surface that
    // cannot be mapped.
    bool mapBits() override
    {
        ++maps;
        const int32_t bytesPerPixel = platformBitsPerPixel(format()) / 8;
        setPixels(mapFails ? nullptr : reinterpret_cast<uint8_t*>(memory.data()), width() * bytesPerPixel);
        return pixelsAddress() != nullptr;
    }
    // Only records the call; the pixels already are in memory. lastDiscard keeps the argument of
    // the latest flush.
    void flushBits(bool discard) override
    {
        ++flushes;
        lastDiscard = discard;
    }

    // Reads memory directly and without a lock, so checking pixels changes none of the counts. It
    // indexes 32-bit words, so for 1-5-5-5 it only shows whether a word has changed.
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

// The limits come in the order of SRECT's own members, both for x and then both for y.
void expectRect(const SRECT& r, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax)
{
    EXPECT_EQ(r.xmin, xmin);
    EXPECT_EQ(r.xmax, xmax);
    EXPECT_EQ(r.ymin, ymin);
    EXPECT_EQ(r.ymax, ymax);
}

TEST(PlatformBitmapTest, LockClampsItsRectangleAndRefusesEmptyOnes)
{
    // mapped is read only when locks is true, so refused cases leave it empty.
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
            // A refused lock leaves the count at 0, so no unlock is owed for it.
            EXPECT_EQ(surface.lockCount(), 0);
        }
    }
    HeapTestSurface whole(4, 3, kPlatform555);
    ASSERT_TRUE(whole.lock(nullptr));
    expectRect(whole.lockRect(), 0, 4, 0, 3);
    // Four 1-5-5-5 pixels of two bytes make 8 bytes a row, and three rows make 24.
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
    // The second rectangle does not even touch the first, but this surface maps all its pixels, so
    // the nested lock succeeds without a new map and lockRect stays as it was.
    ASSERT_TRUE(surface.lock(&second));
    expectRect(surface.lockRect(), 0, 2, 0, 2);
    EXPECT_EQ(surface.maps, 1);
    surface.unlock();
    // One lock is still held, so the address must stay valid and nothing may be flushed yet.
    EXPECT_NE(surface.getBits(), nullptr);
    EXPECT_EQ(surface.flushes, 0);
    // The discard argument of the unlock that brings the count to 0 is the one handed to
    // flushBits.
    surface.unlock(true);
    EXPECT_EQ(surface.flushes, 1);
    EXPECT_TRUE(surface.lastDiscard);
    EXPECT_EQ(surface.getBits(), nullptr);

    surface.unlock();
    EXPECT_EQ(surface.lockCount(), 0) << "an unpaired unlock is ignored";
    EXPECT_EQ(surface.flushes, 1);
    ASSERT_TRUE(surface.lock(nullptr));
    // The address was dropped with the last unlock, so a new lock has to map again.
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
    // Columns 4 and 5 of this rectangle were never mapped. A null rectangle stands for the whole
    // surface and is refused for the same reason.
    EXPECT_FALSE(surface.lock(&outside));
    EXPECT_FALSE(surface.lock(nullptr));
    // The two refused locks were not counted, so exactly two unlocks follow.
    EXPECT_EQ(surface.lockCount(), 2);
    surface.unlock();
    surface.unlock();
}

TEST(PlatformBitmapTest, FailedMapLeavesTheSurfaceUnlocked)
{
    HeapTestSurface surface(2, 2, kPlatformOpaque32);
    surface.mapFails = true;
    // The count must go back to 0 after the failed map, or the caller would owe an unlock for a
    // lock it never got.
    EXPECT_FALSE(surface.lock(nullptr));
    EXPECT_EQ(surface.lockCount(), 0);
}

TEST(PlatformBitmapTest, ClearRectZeroesOnlyTheClampedRectangle)
{
    HeapTestSurface surface(4, 4, kPlatformPremultiplied32);
    // Clamped to the 4 x 4 surface this is columns 2 and 3 of rows 0 and 1.
    surface.clearRect(SRECT{2, 9, -1, 2});
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(surface.at(x, y), x >= 2 && y < 2 ? 0u : 0x11111111u) << x << "," << y;
    }
    // clearRect takes a lock of its own and gives it back, which is what causes the one flush.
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
        // Four columns and two rows, starting at pixel (2, 1), which holds 1 x 10 + 2 = 12.
        const SRECT rect{2, 6, 1, 3};
        PlatformBitmapView view(parent, &rect);
        EXPECT_EQ(view.width(), 4);
        EXPECT_EQ(view.height(), 2);
        EXPECT_EQ(view.format(), uint32_t(kPlatformPremultiplied32));
        EXPECT_EQ(view.flags(), uint32_t(kSurfaceCpuAddressable));
        // The view locks its parent on construction and keeps that lock for its whole life; the
        // inner scope ends it, so that the release and the flush can be checked below.
        EXPECT_EQ(parent.lockCount(), 1);
        EXPECT_FALSE(view.supportsDeviceText());
        ASSERT_TRUE(view.lock(nullptr));
        uint32_t first;
        // Copies the word out of the byte address instead of reading it through a cast pointer.
        std::memcpy(&first, view.getBits(), sizeof first);
        EXPECT_EQ(first, 12u) << "pixel (2, 1) of the parent";
        // Rows are still the parent's, ten pixels of four bytes, although the view is only four
        // pixels wide. Stepping by the view's width would land in the wrong row.
        EXPECT_EQ(view.getRowBytes(), 40);
        view.unlock();
    }
    EXPECT_EQ(parent.lockCount(), 0);
    EXPECT_EQ(parent.flushes, 1);
}

TEST(PlatformBitmapTest, SurfacesDescribeThemselvesIntoPlatformBackedCores)
{
    HeapTestSurface wide(3, 2, kPlatformPremultiplied32);
    // Word 1 is pixel (1, 0), with alpha 0x80 and red 0x40.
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
    // The core took its lock when it was set up, and this call must not drop it, since the core
    // reads straight from the surface's pixels.
    core.unlockBits();
    EXPECT_EQ(core.lockCount(), 1) << "a platform-backed core stays locked";

    HeapTestSurface narrow(2, 2, kPlatform555);
    SBitmapCore sixteen;
    sixteen.initFromPlatformBitmap(&narrow, 2, 2);
    EXPECT_EQ(sixteen.format(), uint32_t(bmRgb555));
    EXPECT_FALSE(sixteen.hasAlpha());

    SBitmapCore empty;
    // Without a surface the core still gets a format and a reader, so reading pixels has a defined
    // path.
    empty.initFromPlatformBitmap(nullptr, 0, 5);
    EXPECT_EQ(empty.format(), uint32_t(bmArgb32));
    EXPECT_EQ(empty.pixelReader(), &SBitmapCore::readPixelBlack);
}

TEST(PlatformBitmapTest, TrackedSurfacesCountTheirBytesUntilDestroyed)
{
    // The cache is declared outside the inner scope because the surface takes itself out of it
    // when destroyed.
    BitmapCache cache;
    {
        HeapTestSurface surface(8, 4, kPlatformPremultiplied32);
        // The test surface reports its row length in mapBits, so it is locked once before it is
        // tracked. 8 pixels x 4 bytes x 4 rows are the 128 bytes expected below.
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

TEST(PlatformBitmapTest, FillRectWritesTheClippedRectangleOfThirtyTwoBitSurfacesOnly)
{
    struct Case {
        uint32_t format;
        SRECT rect;
        uint32_t colour;
        SRECT filled; // empty: nothing changes
    };
    // Colour 0 is a fill like any other and must overwrite. The rectangle that starts at column 8
    // lies past the last column, 7, and writes nothing.
    const Case cases[] = {
        {kPlatformPremultiplied32, {1, 3, 2, 4}, 0x80800000, {1, 3, 2, 4}},
        {kPlatformOpaque32, {-5, 1, 7, 20}, 0xff00ff00, {0, 1, 7, 8}},
        {kPlatformOpaque32, {2, 4, 0, 8}, 0, {2, 4, 0, 8}},
        {kPlatformPremultiplied32, {8, 12, 0, 8}, 0xffffffff, {}},
        {kPlatform555, {0, 8, 0, 8}, 0xffffffff, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format << " colour " << std::hex << c.colour);
        HeapTestSurface surface(8, 8, c.format);
        PlatformBitmap::fillRect(&surface, c.rect, c.colour);
        EXPECT_EQ(surface.lockCount(), 0);
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                // An empty filled rectangle makes every pixel count as outside, so the whole
                // surface must keep its start value.
                const bool inside = !c.filled.isEmpty() && x >= c.filled.xmin && x < c.filled.xmax
                                    && y >= c.filled.ymin && y < c.filled.ymax;
                ASSERT_EQ(surface.at(x, y), inside ? c.colour : 0x11111111u) << x << "," << y;
            }
        }
    }
    // Passes if it returns: a null surface is ignored.
    PlatformBitmap::fillRect(nullptr, {0, 1, 0, 1}, 1);
}

TEST(PlatformBitmapTest, ScrollMovesOverlappingRowsAndColumnsWithoutSmearing)
{
    struct Case {
        int32_t dx;
        int32_t dy;
    };
    // The shifts cover all four directions, two diagonals and no move at all. Shifts of 10 and 11
    // carry everything off the 10 x 10 surface, so nothing is copied.
    const Case cases[] = {{0, 5}, {0, -3}, {2, 0}, {-3, 1}, {4, -4}, {0, 10}, {11, 0}, {0, 0}};
    constexpr int32_t kSide = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scroll " << c.dx << "," << c.dy);
        HeapTestSurface surface(kSide, kSide, kPlatformOpaque32);
        for (int32_t i = 0; i < kSide * kSide; ++i)
            surface.memory[size_t(i)] = uint32_t(i);
        // The expected values come from this copy, because scrolling overwrites the surface in
        // place.
        const std::vector<uint32_t> before = surface.memory;
        PlatformBitmap::scroll(&surface, c.dx, c.dy, kSide, kSide);
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                const int32_t sx = x - c.dx;
                const int32_t sy = y - c.dy;
                const bool moved = sx >= 0 && sx < kSide && sy >= 0 && sy < kSide;
                // Pixels with no source inside the surface keep what they had; they are not
                // cleared. With a shift of (2, 0), (5, 0) holds the old 3 and (1, 0) still holds
                // 1.
                ASSERT_EQ(surface.at(x, y), moved ? before[size_t(sy * kSide + sx)] : before[size_t(y * kSide + x)])
                    << x << "," << y;
            }
        }
    }
}

TEST(PlatformBitmapTest, PixelAddressFollowsTheFormatAndRefusesOffsetsPastThirtyTwoBits)
{
    HeapTestSurface wide(8, 8, kPlatformOpaque32);
    HeapTestSurface narrow(8, 8, kPlatform555);
    int32_t rowBytes = 0;
    // Without a lock there is no address to count from, so the answer is null.
    EXPECT_EQ(PlatformBitmap::pixelAddress(wide, {3, 4, 2, 3}, &rowBytes), nullptr);
    ASSERT_TRUE(wide.lock(nullptr));
    ASSERT_TRUE(narrow.lock(nullptr));
    // Only the rectangle's upper left corner counts: two rows of 32 bytes and three pixels of four
    // make 76. The 1-5-5-5 surface has half of each, 38.
    EXPECT_EQ(PlatformBitmap::pixelAddress(wide, {3, 4, 2, 3}, &rowBytes), wide.getBits() + 2 * 32 + 3 * 4);
    EXPECT_EQ(rowBytes, 32);
    EXPECT_EQ(PlatformBitmap::pixelAddress(narrow, {3, 4, 2, 3}, nullptr), narrow.getBits() + 2 * 16 + 3 * 2);
    // Row 0x4000000 times 32 bytes is 2^31, one more than a signed 32-bit offset can hold.
    EXPECT_EQ(PlatformBitmap::pixelAddress(wide, {0, 1, 0x4000000, 0x4000001}, nullptr), nullptr);
    narrow.unlock();
    wide.unlock();
}

TEST(PlatformBitmapTest, ClipCopyRectsShiftsBothRectanglesByWhatEachSideClips)
{
    struct Case {
        SRECT source;
        SPOINT point;
        bool answer;
        SRECT sourceOut;
        SRECT destinationOut;
    };
    // Source 10 x 10, destination 6 x 6.
    const Case cases[] = {
        {{-3, 4, 0, 2}, {1, 1}, true, {0, 2, 0, 2}, {4, 6, 1, 3}},
        {{4, -3, 2, 0}, {1, 1}, true, {0, 2, 0, 2}, {4, 6, 1, 3}},
        {{0, 10, 0, 10}, {-2, 3}, true, {2, 8, 0, 3}, {0, 6, 3, 6}},
        {{0, 4, 0, 4}, {6, 0}, false, {}, {}},
        {{10, 12, 0, 4}, {0, 0}, false, {}, {}},
        {{0, 4, 0, 4}, {INT32_MAX - 1, 0}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "source " << c.source.xmin << ".." << c.source.xmax << " at "
                                          << c.point.x << "," << c.point.y);
        SRECT source;
        SRECT destination;
        ASSERT_EQ(clipCopyRects(10, 10, 6, 6, c.source, c.point, source, destination), c.answer);
        // After a false answer the two output rectangles are not looked at.
        if (!c.answer)
            continue;
        EXPECT_EQ(std::vector<int32_t>({source.xmin, source.xmax, source.ymin, source.ymax}),
                  std::vector<int32_t>({c.sourceOut.xmin, c.sourceOut.xmax, c.sourceOut.ymin, c.sourceOut.ymax}));
        EXPECT_EQ(std::vector<int32_t>({destination.xmin, destination.xmax, destination.ymin, destination.ymax}),
                  std::vector<int32_t>({c.destinationOut.xmin, c.destinationOut.xmax, c.destinationOut.ymin,
                                        c.destinationOut.ymax}));
    }
}

// Builds a transform from its alpha and red pairs, each a multiplier, where 256 means unchanged,
// and an offset. Green and blue keep their defaults.
ColorTransform surfaceTestTransform(ColorTransform::Pair alpha, ColorTransform::Pair red)
{
    ColorTransform t;
    t.flags = 3;
    t.alpha = alpha;
    t.red = red;
    return t;
}

TEST(PlatformBitmapTest, ColorTransformChangesOnlyTheRectangleOfTheSurface)
{
    struct Case {
        const char* name;
        uint32_t format;
        ColorTransform transform;
        uint32_t pixel;
        uint32_t expected;
    };
    // The same values as in the first case with only flags cleared, so the differing results come
    // from flags alone.
    ColorTransform noFlags = surfaceTestTransform({128, 0}, {256, 0});
    noFlags.flags = 0;
    const Case cases[] = {
        {"alpha halves every channel", kPlatformPremultiplied32, surfaceTestTransform({128, 0}, {256, 0}), 0x80402010,
         0x40201008},
        {"alpha above 256 clamps to no change", kPlatformPremultiplied32, surfaceTestTransform({300, 0}, {256, 0}),
         0x80402010, 0x80402010},
        {"negative alpha clears", kPlatformPremultiplied32, surfaceTestTransform({-20, 0}, {256, 0}), 0x80402010, 0},
        {"no flags leave the pixels", kPlatformPremultiplied32, noFlags, 0x80402010, 0x80402010},
        {"opaque red offset saturates", kPlatformOpaque32, surfaceTestTransform({256, 0}, {256, 255}), 0xff402010,
         0xffff2010},
        {"transparent pixels stay transparent", kPlatformPremultiplied32, surfaceTestTransform({256, 0}, {256, 255}),
         0, 0},
        // Red saturates at the pixel's alpha; green and blue lose a unit on their way
        // through straight colour.
        {"premultiplied red offset", kPlatformPremultiplied32, surfaceTestTransform({256, 0}, {256, 255}), 0x80402010,
         0x80801f0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeapTestSurface surface(4, 4, c.format);
        std::fill(surface.memory.begin(), surface.memory.end(), c.pixel);
        // The rectangle reaches past the right edge and is clamped to columns 1 to 3 of row 2;
        // every other pixel must keep its value.
        PlatformBitmap::colorTransform(&surface, {1, 9, 2, 3}, c.transform);
        EXPECT_EQ(surface.lockCount(), 0);
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 4; ++x)
                ASSERT_EQ(surface.at(x, y), x >= 1 && y == 2 ? c.expected : c.pixel) << std::hex << x << "," << y;
        }
    }
}

} // namespace
} // namespace coreplayer
