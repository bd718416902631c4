/*
 * Exercises what a DisplayList keeps and what it passes to its view, its stage target and the
 * input state. Most tests attach a small view with public fields, change the list or its node
 * tree, then read back the stage target's dirty rectangles or the list's own collections.
 * Attaching a view marks all of it dirty, so tests that look for a later change clear the stage
 * target first.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "host/ime/ImeState.h"
#include "player/core/PlayerFixture.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/display/RenderTarget.h"
#include "player/display/SObject.h"
#include "player/render/surface/PlatformBitmap.h"
#include "vm/gc/SpinLock.h"

namespace coreplayer {
namespace {

TVgc::SpinLock g_listTestLock;

class ListTestSurface : public PlatformBitmap {
public:
    ListTestSurface(int32_t width, int32_t height) : PlatformBitmap(g_listTestLock, width, height, 5, 0) {}
    bool isValid() const override { return true; }
};

class ListTestView : public PlatformView {
public:
    PlatformBitmap* platformBitmap() override { return &surface; }
    GpuRenderer* gpuRenderer() override { return renderer; }
    bool visibleRect(SRECT& out) const override
    {
        out = visible;
        return !visible.isEmpty();
    }
    int32_t presentMode() const override { return mode; }
    bool hasVideoOverlay() const override { return overlay; }

    // The size that a full redraw must cover: 400 and 300 are the xmax and ymax expected once the
    // view is attached.
    ListTestSurface surface{400, 300};
    GpuRenderer* renderer = nullptr;
    SRECT visible;
    int32_t mode = kPartialPresent;
    bool overlay = false;
};

class DisplayListTest : public PlayerFixture {
protected:
    DisplayList* newList() { return hold(DisplayList::create(player)); }
    // Puts a new visible node in front of the parent's other children, so the chain runs from the
    // last one added to the first. The old first child must be read as the sibling before the
    // parent's link is overwritten.
    SObject* child(SObject* parent, const SRECT& bounds)
    {
        SObject* node = hold(SObject::create(player));
        node->setBoundsField(bounds);
        node->setFlags(SObject::kVisible);
        node->setNextSibling(parent->firstChild());
        parent->setFirstChild(node);
        node->setParent(parent);
        return node;
    }
};

TEST_F(DisplayListTest, NewListHasAVisibleRootOnItsStageTarget)
{
    DisplayList* list = newList();
    SObject* root = list->rootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->hasFlags(SObject::kVisible));
    EXPECT_EQ(root->scaleX(), 100.0);
    EXPECT_EQ(root->scaleY(), 100.0);
    EXPECT_EQ(root->renderTarget(), list->stageTarget());
    EXPECT_EQ(list->stageTarget()->displayList(), list);
    EXPECT_EQ(root->kind(), -1) << "no stage character yet";
    EXPECT_EQ(list->stageMatrix().form, MATRIX::kFixed);
    EXPECT_EQ(list->stageMatrix().a, MATRIX::kOne);
    EXPECT_EQ(list->stageMatrix().d, MATRIX::kOne);
    EXPECT_EQ(list->backgroundColor(), -1);
    EXPECT_EQ(list->backgroundColorShown(), -1);
}

TEST_F(DisplayListTest, ResettingTheMouseStateForgetsTheButtonsItTracked)
{
    DisplayList* list = newList();
    SObject* a = child(list->rootNode(), SRECT{0, 20, 0, 20});
    SObject* b = child(list->rootNode(), SRECT{0, 20, 0, 20});
    list->trackButton(DisplayList::kTrackedA, a, 3);
    list->trackButton(DisplayList::kTrackedB, b, 2);
    list->resetMouseState();
    EXPECT_EQ(list->trackedButton(DisplayList::kTrackedA), nullptr);
    EXPECT_EQ(list->trackedButton(DisplayList::kTrackedB), nullptr);
    EXPECT_EQ(list->trackedButtonState(DisplayList::kTrackedA), DisplayList::kButtonUp);
}

TEST_F(DisplayListTest, AnInputMethodClientReachesTheStateOnlyWhereTheListHasOne)
{
    DisplayList* list = newList();
    SObject* client = hold(SObject::create(player));
    // The list has no state yet, so this client is not kept for later: the state below ends with
    // two changes, the attach and the detach that follow it.
    list->attachImeClient(client);
    host::ImeState state;
    list->setImeState(&state);
    list->attachImeClient(client);
    EXPECT_EQ(state.client(), client);
    list->attachImeClient(nullptr);
    EXPECT_EQ(state.client(), nullptr);
    EXPECT_EQ(state.clientChanges().size(), 2u);
}

TEST_F(DisplayListTest, BackgroundColourFollowsPriority)
{
    ListTestView view;
    DisplayList* list = newList();
    list->attachView(&view);
    struct Step {
        int32_t color;
        int32_t priority;
        int32_t shown;
        int32_t priorityAfter;
        bool invalidates;
    };
    // The rows run in order on one list, each starting from the colour and priority the row before
    // left. A priority must be higher than the kept one to win: 5 replaces 0, but a second 5 loses
    // to the first. A priority of -1 sets the colour regardless and leaves the kept priority at 5.
    // The last row raises the priority to 7 with the colour already shown, so nothing needs
    // redrawing.
    const Step steps[] = {
        {0x0000ff, 0, 0x0000ff, 0, true},
        {0x00ff00, 0, 0x0000ff, 0, false},
        {0x112233, 5, 0x112233, 5, true},
        {0x445566, 2, 0x112233, 5, false},
        {0x445566, 5, 0x112233, 5, false},
        {0x778899, -1, 0x778899, 5, true},
        {0x778899, -1, 0x778899, 5, false},
        {0x778899, 7, 0x778899, 7, false},
    };
    for (const Step& s : steps) {
        list->stageTarget()->clearDirty();
        list->setBackgroundColor(s.color, s.priority);
        EXPECT_EQ(list->backgroundColor(), s.shown) << std::hex << s.color << " at " << std::dec << s.priority;
        EXPECT_EQ(list->backgroundPriority(), s.priorityAfter);
        EXPECT_EQ(list->stageTarget()->dirtyRects().count() > 0, s.invalidates) << std::hex << s.color;
    }
}

TEST_F(DisplayListTest, AntialiasFactorComesFromTheListThenTheMainList)
{
    EXPECT_EQ(DisplayList::getAntialiasFactor(nullptr, nullptr), 2);
    EXPECT_EQ(DisplayList::getAntialiasFactor(nullptr, player), 2) << "a player without a main list";
    DisplayList* list = newList();
    list->stageTarget()->setAntialiasFactor(4);
    player->setMainDisplayList(list);
    EXPECT_EQ(DisplayList::getAntialiasFactor(nullptr, player), 4);
    EXPECT_EQ(DisplayList::getAntialiasFactor(list, nullptr), 4);
    player->setMainDisplayList(nullptr);
}

TEST_F(DisplayListTest, SoftwareOnlyPlayerHasNoGpuRenderer)
{
    ListTestView view;
    // There is no renderer object behind this pointer. It is the view's own address, cast so that
    // the getter's result can be compared with it.
    view.renderer = reinterpret_cast<GpuRenderer*>(&view);
    DisplayList* list = newList();
    EXPECT_EQ(list->getGPURenderer(), nullptr) << "no view";
    list->attachView(&view);
    player->setRenderMode(CorePlayer::kRenderGpu);
    EXPECT_EQ(list->getGPURenderer(), view.renderer);
    player->setRenderMode(CorePlayer::kRenderCpu);
    EXPECT_EQ(list->getGPURenderer(), nullptr);
}

TEST_F(DisplayListTest, AttachingAViewRedrawsItAllAndNoViewRecordsNothing)
{
    DisplayList* list = newList();
    list->attachView(nullptr);
    list->invalidateRegion(SRECT{0, 10, 0, 10});
    EXPECT_EQ(list->stageTarget()->dirtyRects().count(), 0);
    EXPECT_EQ(list->stageTarget()->clipRect().xmax, 2000);

    ListTestView view;
    list->attachView(&view);
    ASSERT_EQ(list->stageTarget()->dirtyRects().count(), 1);
    EXPECT_EQ(list->stageTarget()->dirtyRects().rect(0).xmax, 400);
    EXPECT_EQ(list->stageTarget()->dirtyRects().rect(0).ymax, 300);
}

TEST_F(DisplayListTest, PresentedRectanglesAreClippedToTheVisibleRectAndConsolidated)
{
    ListTestView view;
    view.visible = SRECT{0, 100, 0, 100};
    DisplayList* list = newList();
    list->attachView(&view);
    // Attaching marked the whole view; left in place, that would hide the small region under test.
    list->stageTarget()->clearDirty();
    list->invalidateRegion(SRECT{50, 60, 50, 60});
    list->addPresentRect(SRECT{200, 300, 0, 10});
    SRECT out[4];
    ASSERT_EQ(list->computeDirtyRects(out), 1) << "the rectangle outside the visible one is dropped";
    // SRECT lists xmin, xmax, ymin, ymax. The region from 50 to 60 comes out as 48 to 62, two
    // units wider on each side.
    EXPECT_EQ(out[0].xmin, 48);
    EXPECT_EQ(out[0].xmax, 62);
    EXPECT_EQ(list->stageTarget()->dirtyRects().count(), 1) << "the stage keeps its own";
    list->clearPresentRects();
    EXPECT_EQ(list->presentRects().count(), 0);
}

TEST_F(DisplayListTest, ChangedBoundsAreMergedWidenedAndCapped)
{
    ListTestView view;
    DisplayList* list = newList();
    list->attachView(&view);
    SObject* root = list->rootNode();
    // The first and third boxes lie one unit apart in x, 0 to 10 and 11 to 20, and share their y
    // range, so they become 0 to 20 and, widened by one, -1 to 21. The slot freed by the merge
    // stays in the count but is empty, which is why three entries are still reported.
    child(root, SRECT{0, 10, 0, 10});
    child(root, SRECT{100, 110, 100, 110});
    child(root, SRECT{11, 20, 0, 10});
    list->collectChangedBounds();
    ASSERT_EQ(list->changedBounds().count(), 3);
    EXPECT_EQ(list->changedBounds().at(0).xmin, -1) << "widened by F";
    EXPECT_EQ(list->changedBounds().at(0).xmax, 21) << "touching bounds merged";
    EXPECT_TRUE(list->changedBounds().at(2).isEmpty());

    // Lays boxes of 5 by 5 units out in rows of 16, with gaps of 15 in x and 10 in y so that they
    // do not merge with each other. Box 17, for example, spans 50 to 55 in x and 45 to 50 in y.
    for (int i = 0; i < DisplayList::kMaxChangedBounds; ++i)
        child(root, SRECT{i % 16 * 20 + 30, i % 16 * 20 + 35, i / 16 * 15 + 30, i / 16 * 15 + 35});
    list->collectChangedBounds();
    EXPECT_EQ(list->changedBounds().count(), 0) << "more than 256 areas tell the view nothing";

    view.mode = 0;
    list->collectChangedBounds();
    EXPECT_EQ(list->changedBounds().count(), 0);
}

TEST_F(DisplayListTest, RectListGrowsByDoublingFromSixteen)
{
    RectList list;
    const int32_t expected[] = {16, 16, 32, 32, 64};
    const int32_t counts[] = {1, 16, 17, 32, 33};
    int32_t added = 0;
    // The list keeps growing from one count to the next. The capacity changes on the append that
    // no longer fits: 16 entries fit in 16, the 17th makes it 32 and the 33rd makes it 64.
    for (size_t i = 0; i < std::size(counts); ++i) {
        while (added < counts[i])
            list.append(SRECT{added, added + 1, 0, 1}), ++added;
        EXPECT_EQ(list.capacity(), expected[i]) << counts[i] << " entries";
    }
    EXPECT_EQ(list.at(32).xmin, 32);
    // Clearing gives up the storage too, so the capacity falls to 0 and not back to 16.
    list.clear();
    EXPECT_EQ(list.capacity(), 0);
}

} // namespace
} // namespace coreplayer
