/*
 * Checks the small set of changed rectangles that a render target keeps between paints. Most tests
 * take a target from tracking(), invalidate rectangles on it and read the set back, which covers
 * widening, clipping, merging and the conversion to pixels. The consolidation tests fill a
 * DirtyRects set directly and compare pixel coverage before and after. They accept extra coverage
 * but no lost pixel, since a lost one would stay stale on screen.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "player/display/DirtyRects.h"
#include "player/display/RenderTarget.h"
#include "player/render/surface/PlatformBitmap.h"
#include "vm/gc/SpinLock.h"

namespace coreplayer {
namespace {

TVgc::SpinLock g_dirtyTestLock;

class DirtyTestSurface : public PlatformBitmap {
public:
    // The 5 is the pixel format that a target reports once it has this surface.
    DirtyTestSurface(int32_t width, int32_t height) : PlatformBitmap(g_dirtyTestLock, width, height, 5, 0) {}
    bool isValid() const override { return true; }
};

// Entries keep the set's own order, and the tests that compare whole lists depend on it.
std::vector<SRECT> rectsOf(const DirtyRects& set)
{
    std::vector<SRECT> out;
    for (int32_t i = 0; i < set.count(); ++i)
        out.push_back(set.rect(i));
    return out;
}

bool sameRect(const SRECT& a, const SRECT& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

MATCHER_P4(IsRect, xmin, xmax, ymin, ymax, "")
{
    return sameRect(arg, SRECT{xmin, xmax, ymin, ymax});
}

// A tracking target on a 2000-pixel surface, its first full invalidation
// cleared.
class DirtyRectsTest : public ::testing::Test {
protected:
    // Setting a surface marks all of it dirty, so the clearing has to come after it. TearDown
    // releases the targets gathered here.
    RenderTarget* tracking(int32_t factor)
    {
        RenderTarget* target = RenderTarget::create(nullptr, 0);
        target->setAntialiasFactor(factor);
        target->setSurface(&surface);
        target->clearDirty();
        targets.push_back(target);
        return target;
    }
    void TearDown() override
    {
        for (RenderTarget* target : targets)
            target->release();
    }

    DirtyTestSurface surface{2000, 2000};
    std::vector<RenderTarget*> targets;
};

// At factor 2 the border is 2 * 2 = 4 units on each side: 10 becomes 6 and 20 becomes 24.
TEST_F(DirtyRectsTest, WideningAddsTheAntialiasedBorderOfTwoF)
{
    RenderTarget* target = tracking(2);
    target->invalidateRect(SRECT{10, 20, 10, 20}, true);
    EXPECT_THAT(rectsOf(target->dirtyRects()), ::testing::ElementsAre(IsRect(6, 24, 6, 24)));
    EXPECT_THAT(target->dirtyBounds(), IsRect(6, 24, 6, 24));
}

TEST_F(DirtyRectsTest, RectanglesAreClippedToTheSurface)
{
    RenderTarget* target = tracking(1);
    target->invalidateRect(SRECT{2500, 2600, 0, 10}, false);
    EXPECT_EQ(target->dirtyRects().count(), 0) << "outside the surface";
    target->invalidateRect(SRECT{-50, 50, 1990, 2100}, false);
    EXPECT_THAT(rectsOf(target->dirtyRects()), ::testing::ElementsAre(IsRect(0, 50, 1990, 2000)));
}

// Two separate reasons to ignore a rectangle: the first target has no surface, the second has one
// but draws offscreen. The first is not in the fixture's list and so is released by hand.
TEST_F(DirtyRectsTest, TargetWithoutTrackingOrDrawingOffscreenIgnoresInvalidation)
{
    RenderTarget* fresh = RenderTarget::create(nullptr, 0);
    fresh->setSurface(nullptr);
    fresh->invalidateRect(SRECT{0, 10, 0, 10}, false);
    EXPECT_EQ(fresh->dirtyRects().count(), 0) << "no surface, no tracking";
    EXPECT_THAT(fresh->clipRect(), IsRect(0, 2000, 0, 2000));
    fresh->release();

    RenderTarget* target = tracking(1);
    target->setOffscreenDraw(true);
    target->invalidateRect(SRECT{0, 10, 0, 10}, false);
    EXPECT_EQ(target->dirtyRects().count(), 0);
}

TEST_F(DirtyRectsTest, SurfaceSetsTheClipInDeviceUnitsAndIsRedrawnWhole)
{
    // This local hides the fixture's larger surface. Its 100 by 50 pixels become 200 by 100 units
    // at factor 2, and the default side of 2000 pixels becomes 4000.
    DirtyTestSurface surface(100, 50);
    RenderTarget* target = RenderTarget::create(nullptr, 0);
    targets.push_back(target);
    target->setAntialiasFactor(2);
    EXPECT_THAT(target->clipRect(), IsRect(0, 4000, 0, 4000)) << "the default side without a surface";
    target->setSurface(&surface);
    EXPECT_THAT(target->clipRect(), IsRect(0, 200, 0, 100));
    EXPECT_EQ(target->pixelFormat(), 5);
    EXPECT_THAT(rectsOf(target->dirtyRects()), ::testing::ElementsAre(IsRect(0, 200, 0, 100)));
}

// The union covers 15 * 10 = 150 units while the two rectangles add up to 200, so the merge does
// not wait for the set to fill up.
TEST_F(DirtyRectsTest, OverlapSavingAreaMergesAtOnce)
{
    RenderTarget* target = tracking(1);
    target->invalidateRect(SRECT{0, 10, 0, 10}, false);
    target->invalidateRect(SRECT{5, 15, 0, 10}, false);
    EXPECT_THAT(rectsOf(target->dirtyRects()), ::testing::ElementsAre(IsRect(0, 15, 0, 10)));
}

TEST_F(DirtyRectsTest, FourthRectangleForcesTheLeastWastefulMerge)
{
    struct Case {
        const char* what;
        std::vector<SRECT> added;
        std::vector<SRECT> left;
    };
    const Case cases[] = {
        {"the closest pair",
         {{0, 10, 0, 10}, {500, 510, 0, 10}, {12, 22, 0, 10}, {1000, 1010, 1000, 1010}},
         {{0, 22, 0, 10}, {500, 510, 0, 10}, {1000, 1010, 1000, 1010}}},
        {"the earlier pair on a tie",
         {{0, 10, 0, 10}, {20, 30, 0, 10}, {100, 110, 0, 10}, {120, 130, 0, 10}},
         {{0, 30, 0, 10}, {100, 110, 0, 10}, {120, 130, 0, 10}}},
    };
    for (const Case& c : cases) {
        // A new target for each case, so no rectangle is carried over from the one before.
        RenderTarget* target = tracking(1);
        for (const SRECT& r : c.added)
            target->invalidateRect(r, false);
        const std::vector<SRECT> left = rectsOf(target->dirtyRects());
        // The sizes must agree before the entries are compared by index.
        ASSERT_EQ(left.size(), c.left.size()) << c.what;
        for (size_t i = 0; i < left.size(); ++i)
            EXPECT_TRUE(sameRect(left[i], c.left[i])) << c.what << ", entry " << i;
    }
}

TEST_F(DirtyRectsTest, PaintRectanglesComeInPixelsRoundedOutwards)
{
    RenderTarget* target = tracking(4);
    target->invalidateRect(SRECT{1, 7, 9, 10}, false);
    SRECT out[DirtyRects::kCapacity];
    ASSERT_EQ(target->paintRects(out), 1);
    EXPECT_THAT(out[0], IsRect(0, 2, 2, 3));
    target->clearDirty();
    EXPECT_EQ(target->dirtyRects().count(), 0);
    EXPECT_TRUE(target->dirtyBounds().isEmpty());
}

// Which of a grid's pixels the rectangles cover.
std::vector<bool> coverage(const std::vector<SRECT>& rects, int32_t side, int32_t offset)
{
    // The grid runs from -offset up to but not including side - offset on both axes, and what lies
    // outside is cut off. With side 200 and offset 60, pixel (0, 0) is entry 60 * 200 + 60 =
    // 12060.
    std::vector<bool> covered(size_t(side * side), false);
    for (const SRECT& r : rects)
        for (int32_t y = std::max(r.ymin, -offset); y < std::min(r.ymax, side - offset); ++y)
            for (int32_t x = std::max(r.xmin, -offset); x < std::min(r.xmax, side - offset); ++x)
                covered[size_t((y + offset) * side + x + offset)] = true;
    return covered;
}

// The two rectangles form a cross, with areas of 1000 and 2000 inside a common box of 10000. The
// result must still be two entries, now without overlap.
TEST_F(DirtyRectsTest, ConsolidationCutsAnOverlappingPairIntoBands)
{
    DirtyRects set;
    set.append(SRECT{0, 100, 0, 10});
    set.append(SRECT{40, 60, -50, 50});
    set.consolidate();
    ASSERT_EQ(set.count(), 2);
    EXPECT_FALSE(DirtyRects::overlapsStrictly(set.rect(0), set.rect(1)));
    const std::vector<bool> before = coverage({{0, 100, 0, 10}, {40, 60, -50, 50}}, 200, 60);
    const std::vector<bool> after = coverage(rectsOf(set), 200, 60);
    for (size_t p = 0; p < before.size(); ++p)
        ASSERT_TRUE(!before[p] || after[p]) << "pixel " << p;
}

TEST_F(DirtyRectsTest, ConsolidationCoversEveryPixelOfRandomSets)
{
    // A fixed seed repeats the same sets on each run, so the round number in a failure message is
    // enough to find the case again.
    std::mt19937 random(25);
    std::uniform_int_distribution<int32_t> coordinate(0, 60);
    std::uniform_int_distribution<int32_t> howMany(1, 4);
    for (int round = 0; round < 500; ++round) {
        DirtyRects set;
        std::vector<SRECT> input;
        for (int32_t n = howMany(random); n > 0; --n) {
            int32_t x0 = coordinate(random), x1 = coordinate(random), y0 = coordinate(random), y1 = coordinate(random);
            // Adding one to the upper edges keeps a rectangle from being empty when both
            // coordinates are equal. The largest edge is then 61, inside the grid of 64.
            const SRECT r{std::min(x0, x1), std::max(x0, x1) + 1, std::min(y0, y1), std::max(y0, y1) + 1};
            input.push_back(r);
            set.append(r);
        }
        set.consolidate();
        const std::vector<bool> before = coverage(input, 64, 0);
        const std::vector<bool> after = coverage(rectsOf(set), 64, 0);
        for (size_t p = 0; p < before.size(); ++p)
            ASSERT_TRUE(!before[p] || after[p]) << "round " << round << ", pixel " << p;
        // Freedom from overlap is checked just for a pair that stays a pair; larger sets are held
        // to coverage alone.
        if (input.size() == 2 && set.count() == 2) {
            EXPECT_FALSE(DirtyRects::overlapsStrictly(set.rect(0), set.rect(1))) << "round " << round;
        }
    }
}

} // namespace
} // namespace coreplayer
