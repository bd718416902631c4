/*
 * Checks which areas of the stage a walk over the display tree marks for redrawing. Nodes share
 * one bitmap wrapper record and differ in their translation; a test changes a node, marks it dirty
 * and calls walk(), which returns the regions collected by that pass. Since walk() also marks
 * visible nodes as drawn, the next walk knows which old areas need repainting, so the number and
 * order of walks matter. The last two tests leave the walk aside and check how a display list
 * spreads through a subtree and how render targets count references.
 */
#include <gtest/gtest.h>

#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/display/RenderTarget.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/render/bitmap/BitmapFormat.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "vm/gc/SpinLock.h"

namespace coreplayer {
namespace {

TVgc::SpinLock g_regionTestLock;

class RegionTestSurface : public PlatformBitmap {
public:
    RegionTestSurface(int32_t width, int32_t height) : PlatformBitmap(g_regionTestLock, width, height, 5, 0) {}
    bool isValid() const override { return true; }
};

// The view's 400 by 300 surface clips what the walks report, so no expected edge lies beyond 400
// or below 0.
class RegionTestView : public PlatformView {
public:
    PlatformBitmap* platformBitmap() override { return &surface; }
    RegionTestSurface surface{400, 300};
};

std::vector<SRECT> regionsOf(const RenderTarget* target)
{
    std::vector<SRECT> out;
    for (int32_t i = 0; i < target->dirtyRects().count(); ++i)
        out.push_back(target->dirtyRects().rect(i));
    return out;
}

bool sameRegion(const SRECT& a, const SRECT& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

// Nodes show a bitmap wrapper record, whose bounds are its record's under
// the matrix; the stage matrix is the identity, the factor 1, so device
// units are twips and invalidations widen by 2.
class DirtyRegionsTest : public PlayerFixture {
protected:
    // Attaching the view gives the stage target its surface. The record's two bounds are equal, so
    // it makes no difference which of them a walk reads.
    void SetUp() override
    {
        PlayerFixture::SetUp();
        list = hold(DisplayList::create(player));
        list->attachView(&view);
        record.kind = SCharacter::kBitmapWrapper;
        record.bounds = record.edgeBounds = SRECT{0, 100, 0, 100};
    }
    void TearDown() override
    {
        // The record is a member of the fixture, so the nodes let go of it before the player is
        // torn down.
        for (SObject* node : made)
            node->setCharacter(nullptr);
        PlayerFixture::TearDown();
    }

    // The node becomes the first child and takes its target from the parent, which must therefore
    // be set up already. The dirty mark comes last, when the node is linked into the tree.
    SObject* node(SObject* parent, int32_t tx)
    {
        SObject* made_ = hold(SObject::create(player));
        made.push_back(made_);
        made_->setCharacter(&record);
        MATRIX m;
        MATRIX::setTranslation(tx, 0, m, player);
        made_->setMatrixField(m);
        made_->setFlags(SObject::kVisible);
        made_->setNextSibling(parent->firstChild());
        parent->setFirstChild(made_);
        made_->setParent(parent);
        made_->setRenderTarget(parent->childTarget());
        made_->setDirty(SObject::kChanged);
        return made_;
    }
    // The walk from the root, as the frame pass runs it; what it drew is
    // marked drawn afterwards, as the render update does.
    std::vector<SRECT> walk()
    {
        // Clearing first drops the full invalidation made when the view was attached, as well as
        // the regions of the walk before.
        list->stageTarget()->clearDirty();
        list->rootNode()->collectDirtyRegions(list->stageMatrix(), 0);
        for (SObject* each : made) {
            if (each->hasFlags(SObject::kVisible))
                each->setFlags(SObject::kDrawn);
        }
        return regionsOf(list->stageTarget());
    }
    void moveTo(SObject* target, int32_t tx)
    {
        MATRIX m;
        MATRIX::setTranslation(tx, 0, m, player);
        target->setMatrixField(m);
        target->setDirty(SObject::kChanged);
    }

    RegionTestView view;
    DisplayList* list = nullptr;
    SCharacter record;
    std::vector<SObject*> made;
};

// The shown node's 0..100 widens to -2..102 and is clipped to 0..102. The hidden node adds no
// region, but its bounds are still updated, so they are right if it is shown later.
TEST_F(DirtyRegionsTest, MovingRedrawsOldAndNewBoundsButAnInvisibleObjectNothing)
{
    SObject* shown = node(list->rootNode(), 0);
    SObject* hidden = node(list->rootNode(), 200);
    hidden->clearFlags(SObject::kVisible);
    std::vector<SRECT> first = walk();
    ASSERT_EQ(first.size(), 1u) << "only the visible node's new bounds";
    EXPECT_TRUE(sameRegion(first[0], SRECT{0, 102, 0, 102}));
    EXPECT_TRUE(sameRegion(hidden->bounds(), SRECT{200, 300, 0, 100})) << "bounds follow even when hidden";
    EXPECT_FALSE(shown->flags() & SObject::kChangeMarks);

    moveTo(hidden, 250);
    EXPECT_TRUE(walk().empty());
    EXPECT_EQ(hidden->bounds().xmin, 250);

    moveTo(shown, 300);
    walk();
    // The old area ends at 102 and the new one, 298..402, is clipped to 400. Comparing the overall
    // bounds leaves open how many entries the set uses.
    EXPECT_TRUE(sameRegion(list->stageTarget()->dirtyBounds(), SRECT{0, 400, 0, 102})) << "the old area and the new";
    EXPECT_TRUE(walk().empty()) << "a clean tree is not visited";
}

// The cache's 30 by 20 surface is redrawn from the origin, widened and clipped to 0..32 by 0..22.
// The node itself lies at 200..300, so its own redraw cannot be taken for the cache's.
TEST_F(DirtyRegionsTest, TurningCachingOffRedrawsTheOldCacheAreaOnceAndRebuilds)
{
    SObject* cached = node(list->rootNode(), 200);
    RenderTarget* cache = RenderTarget::create(list, RenderTarget::kCacheAsBitmap);
    cached->setCacheTarget(cache);
    cache->release();
    auto* surface = new RegionTestSurface(30, 20);
    cache->setSurface(surface);
    walk();

    // Clearing the flags alone does not drop the surface. The next walk over the dirty node does
    // that, and it redraws the old area in the same pass.
    cache->setCacheFlags(0);
    cached->setDirty(SObject::kChanged);
    const std::vector<SRECT> turnedOff = walk();
    auto hasCacheArea = [](const std::vector<SRECT>& rects) {
        for (const SRECT& r : rects) {
            if (r.xmin == 0 && r.xmax == 32 && r.ymin == 0 && r.ymax == 22)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(hasCacheArea(turnedOff));
    EXPECT_EQ(cache->surface(), nullptr);
    EXPECT_TRUE(sameRegion(cached->bounds(), SRECT{200, 300, 0, 100}));

    cached->setDirty(SObject::kChanged);
    EXPECT_FALSE(hasCacheArea(walk())) << "once";
    // The walk has already taken the surface off the target, and the test that made it deletes it.
    delete surface;
}

TEST_F(DirtyRegionsTest, ChangedBitmapPixelsRedrawOnlyThemClampedToTheBitmap)
{
    SBitmapCore bitmap;
    ASSERT_TRUE(bitmap.createBits(bmArgb32, 10, 10, nullptr, false, false));
    record.bitmapCore = &bitmap;
    SObject* shown = node(list->rootNode(), 100);
    // The first walk draws the node whole and uses up its change marks, so the later ones can
    // report changed pixels alone.
    walk();

    struct Case {
        SRECT changed;
        SRECT expected;
    };
    // Pixels times 20 moved by 100 twips, widened by 2.
    for (const Case c : {Case{SRECT{8, 15, 2, 4}, SRECT{258, 302, 38, 82}}, Case{SRECT{-5, 1, 0, 1}, SRECT{98, 122, 0, 22}}}) {
        bitmap.addChangedPixels(c.changed);
        shown->setDirty(SObject::kChangeMark27);
        const std::vector<SRECT> rects = walk();
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_TRUE(sameRegion(rects[0], c.expected)) << rects[0].xmin << " " << rects[0].xmax;
        EXPECT_TRUE(bitmap.changedPixels().isEmpty());
        EXPECT_FALSE(shown->flags() & SObject::kChangeMark27);
    }

    // These pixels start at 20 in a bitmap 10 wide, so nothing is left after the cut. The walk
    // then falls back to the node's whole bounds, 100..200 widened to 98..202.
    bitmap.addChangedPixels(SRECT{20, 30, 0, 5});
    shown->setDirty(SObject::kChangeMark27);
    walk();
    EXPECT_TRUE(sameRegion(list->stageTarget()->dirtyBounds(), SRECT{98, 202, 0, 102})) << "outside the bitmap: redrawn as a changed object";
    // The bitmap is a local while the record belongs to the fixture, so the pointer is cleared
    // before the test ends.
    record.bitmapCore = nullptr;
}

// The call is made on the outer node, but the cache target and the thread belong to its child, so
// both must be reached by descending. Passing null has to reach them in the same way.
TEST_F(DirtyRegionsTest, DisplayListFollowsThroughTheSubtree)
{
    SObject* outer = node(list->rootNode(), 0);
    SObject* inner = node(outer, 0);
    RenderTarget* cache = RenderTarget::create(list, RenderTarget::kCacheAsBitmap);
    inner->setCacheTarget(cache);
    cache->release();
    auto* thread = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptThread);
    // Thread and node point at each other, and the node's side is undone at the end of the test.
    thread->setDisplayNode(inner);
    inner->setThread(thread);
    DisplayList* other = hold(DisplayList::create(player));

    outer->setDisplayListDeep(other);
    EXPECT_EQ(cache->displayList(), other);
    EXPECT_EQ(thread->displayList(), other);
    outer->setDisplayListDeep(nullptr);
    EXPECT_EQ(cache->displayList(), nullptr);
    EXPECT_EQ(thread->displayList(), nullptr);
    inner->setThread(nullptr);
}

// A new target starts with one reference. Assigning takes one on the new target and drops the one
// on the old, so a goes 1, 2, 2, 1 while b goes 1, 2, 1. The two releases then give back the
// creator's references.
TEST_F(DirtyRegionsTest, AssigningATargetCountsReferences)
{
    RenderTarget* a = RenderTarget::create(list, 0);
    RenderTarget* b = RenderTarget::create(list, 0);
    RenderTarget* slot = nullptr;
    RenderTarget::assign(slot, a);
    EXPECT_EQ(a->refCount(), 2);
    RenderTarget::assign(slot, a);
    EXPECT_EQ(a->refCount(), 2) << "the same target again changes nothing";
    RenderTarget::assign(slot, b);
    EXPECT_EQ(a->refCount(), 1);
    EXPECT_EQ(b->refCount(), 2);
    RenderTarget::assign(slot, nullptr);
    EXPECT_EQ(b->refCount(), 1);
    a->release();
    b->release();

    // A node without a target makes one when first asked, with no display list, and returns the
    // same one afterwards.
    SObject* lone = hold(SObject::create(player));
    RenderTarget* made_ = lone->getRenderTarget();
    ASSERT_NE(made_, nullptr);
    EXPECT_EQ(made_->displayList(), nullptr);
    EXPECT_EQ(lone->getRenderTarget(), made_) << "made on first use only";
}

} // namespace
} // namespace coreplayer
