// A display list built by a movie's timeline as pointer input sees it: what
// lies under a stage point, the recheck of a resting pointer after a frame,
// and the keyboard focus a deactivation keeps.

#include <gtest/gtest.h>

#include <string>

#include "TagTestSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PointerInput.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/display/StageSettings.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TimelineScriptObject.h"
#include "tests/player/display/NodeLookup.h"

namespace coreplayer::test {
namespace {

// A 20 px square; "outer" at 100 px holds "inner", a sprite of the square;
// a bare square at 0, 100 px; "top" at 110 px above "outer"; "masked" at
// 200 px under a clip layer of the square; "hidden" at 300 px is made
// invisible by the test.
constexpr const char* kTargets = "movie version 10\n"
                                 "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 20px 0\n  to 20px 20px\n"
                                 "  to 0 20px\n  to 0 0\nend\n"
                                 "sprite 3\n  place 1 depth 1\n  frame\nend\n"
                                 "sprite 4\n  place 3 depth 1 name \"inner\"\n  frame\nend\n"
                                 "place 4 depth 1 name \"outer\" matrix translate 100px 0\n"
                                 "place 1 depth 2 matrix translate 0 100px\n"
                                 "place 3 depth 3 name \"top\" matrix translate 110px 0\n"
                                 "place 3 depth 4 name \"masked\" matrix translate 200px 0\n"
                                 "place 1 depth 5 clip_depth 6 matrix translate 200px 0\n"
                                 "place 3 depth 7 name \"hidden\" matrix translate 300px 0\n"
                                 "frame\n";

class PointerView : public PlatformView {
public:
    PlatformBitmap* platformBitmap() override { return nullptr; }
    int32_t lastPointerState() const override { return state; }
    bool underPointer() const override { return over; }
    void updatePointerPosition() override { ++positionUpdates; }
    bool windowShown() const override { return shown; }

    int32_t state = PointerDisplayList::kPointerDown;
    bool over = true;
    bool shown = true;
    int32_t positionUpdates = 0;
};

class DisplayListPointerTest : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        list = hold(DisplayList::create(player));
        movie = startOn(list, kTargets, true);
        root = movie->displayNode();
        ASSERT_NE(root, nullptr);
    }

    DisplayList* list = nullptr;
    ScriptPlayer* movie = nullptr;
    SObject* root = nullptr;
};

// Under the identity stage matrix the view's pixels are the root's twips.
TEST_F(DisplayListPointerTest, TheTargetIsTheDeepestSpriteWhoseDrawingLiesUnderThePointTheTopmostWinning)
{
    SObject* outer = childNamed(root, "outer");
    ASSERT_NE(outer, nullptr);
    SObject* hidden = childNamed(root, "hidden");
    ASSERT_NE(hidden, nullptr);
    hidden->clearFlags(SObject::kVisible);
    struct Case {
        const char* name;
        int32_t x, y;
        const SObject* target;
    };
    const Case cases[] = {
        {"inside inner", 2000 + 100, 100, childNamed(outer, "inner")},
        {"where top covers inner", 2000 + 300, 100, childNamed(root, "top")},
        {"a bare shape of the movie: its root", 100, 2000 + 100, root},
        {"beside the square's edge", 2000 + 300, 420, nullptr},
        {"a clip layer is no target; what it clips is", 4000 + 100, 100, childNamed(root, "masked")},
        {"a hidden sprite", 6000 + 100, 100, nullptr},
        {"nothing there", 9000, 9000, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list->hitTest(c.x, c.y), static_cast<const DisplayNode*>(c.target)) << c.name;
    EXPECT_EQ(list->stage(), list->rootNode());
}

// The pointer's positions are the view's pixels: the stage's matrix (here
// showing a 200 x 150 px frame at twice its size, 50 px down, at an
// anti-aliasing factor of 4) lies between them and the drawing.
TEST_F(DisplayListPointerTest, ThePointersPixelsReachTheDrawingThroughTheStageTransform)
{
    SObject* inner = childNamed(childNamed(root, "outer"), "inner");
    ASSERT_NE(inner, nullptr);
    StageMatrixRequest request;
    request.frame = SRECT{0, 4000, 0, 3000};
    request.view = SRECT{0, 400, 0, 400};
    request.shift = 2;
    list->computeStageMatrix(request);
    EXPECT_EQ(list->hitTest((2000 + 100) / 10, 100 / 10 + 50), inner);
    EXPECT_EQ(list->hitTest((2000 + 300) / 10, 1000 / 10 + 50), nullptr) << "well beside the square";
    EXPECT_EQ(list->hitTest(2000 + 100, 100), nullptr) << "the root's twips are no pixels";
}

// A touch that misses every drawing still finds the small object whose
// drawing passes nearest within 40 view pixels of it: at 128 px across,
// 1 px below the squares (2 view pixels, 8 device units at F = 4), "top"'s
// corner is nearer than "inner"'s; 21 px below, nothing is near.
TEST_F(DisplayListPointerTest, ANearMissFindsTheSmallObjectBesideThePoint)
{
    SObject* top = childNamed(root, "top");
    ASSERT_NE(top, nullptr);
    StageMatrixRequest request;
    request.frame = SRECT{0, 4000, 0, 3000};
    request.view = SRECT{0, 400, 0, 400};
    request.shift = 2;
    list->computeStageMatrix(request);
    EXPECT_EQ(list->hitTest(2 * 128, 2 * 21 + 50), top);
    EXPECT_EQ(list->hitTest(2 * 128, 2 * 41 + 50), nullptr);
}

// The script's mouse switches: a sprite whose children are switched off is
// a target only as a whole, one switched off itself leaves its children
// targets and passes its own drawing to what lies below, and the stage's
// children switch turns every target off.
TEST_F(DisplayListPointerTest, TheMouseSwitchesDecideWhichNestedSpriteIsTheTarget)
{
    SObject* outer = childNamed(root, "outer");
    ASSERT_NE(outer, nullptr);
    SObject* inner = childNamed(outer, "inner");
    ASSERT_NE(inner, nullptr);
    struct Case {
        const char* name;
        bool outerSelf, outerChildren, innerSelf, stageChildren;
        const SObject* target;
    };
    const Case cases[] = {
        {"all on", true, true, true, true, inner},
        {"outer's children off", true, false, true, true, outer},
        {"inner off", true, true, false, true, outer},
        {"outer off, its children on", false, true, true, true, inner},
        {"outer and its children off", false, false, true, true, root},
        {"the stage's children off", true, true, true, false, nullptr},
    };
    for (const Case& c : cases) {
        outer->setMouseEnabled(c.outerSelf);
        outer->setMouseChildren(c.outerChildren);
        inner->setMouseEnabled(c.innerSelf);
        list->rootNode()->setMouseChildren(c.stageChildren);
        EXPECT_EQ(list->hitTest(2000 + 100, 100), static_cast<const DisplayNode*>(c.target)) << c.name;
    }
}

// A small object nearly hit (within 20 device units) stands in for the
// large object that was hit, when it lies inside it: a finger meant it.
TEST_F(TagFixture, ASmallObjectNearlyHitInsideALargeHitOneIsTheTarget)
{
    DisplayList* list = hold(DisplayList::create(player));
    ScriptPlayer* movie = startOn(list,
                                  "movie version 10\n"
                                  "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 200px 0\n  to 200px 200px\n"
                                  "  to 0 200px\n  to 0 0\nend\n"
                                  "shape 2\n  fill solid #00ff00\n  move 0 0\n  fill0 1\n  to 2px 0\n  to 2px 2px\n"
                                  "  to 0 2px\n  to 0 0\nend\n"
                                  "sprite 3\n  place 1 depth 1\n  frame\nend\n"
                                  "sprite 4\n  place 2 depth 1\n  frame\nend\n"
                                  "place 3 depth 1 name \"big\"\n"
                                  "place 4 depth 2 name \"small\" matrix translate 50px 50px\n"
                                  "frame\n",
                                  true);
    SObject* big = childNamed(movie->displayNode(), "big");
    SObject* small = childNamed(movie->displayNode(), "small");
    ASSERT_TRUE(big && small);
    struct Case {
        const char* name;
        int32_t x, y;
        const SObject* target;
    };
    // The small square's corner is at 1040, 1040 twips (device units here).
    const Case cases[] = {
        {"7 units off its corner", 1045, 1045, small},
        {"21 units off its corner", 1055, 1055, big},
        {"inside it", 1020, 1020, small},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list->hitTest(c.x, c.y), static_cast<const DisplayNode*>(c.target)) << c.name;
}

// An older movie whose sprites hear the mouse: clip layers cut the search,
// and after the search the clip layers themselves are tried by their
// fills, the later winning, including a clip layer right after another
// one's bracket.
class ClipLayerTargetTest : public TagFixture {
protected:
    class MouseHearing : public TimelineScriptObject {
    public:
        SecurityContext* securityContext() const override { return nullptr; }
        uint32_t handledEvents() const override { return SObject::kMouseAndButtonEvents; }
    };
    class MouseHearingHost : public RecordingTagHost {
    public:
        using RecordingTagHost::RecordingTagHost;
        TimelineScriptObject* newTimelineScriptObject(ScriptThread&) override { return &object; }
        MouseHearing object;
    };

    void SetUp() override
    {
        TagFixture::SetUp();
        host = std::make_unique<MouseHearingHost>(player);
        list = hold(DisplayList::create(player));
        // "first" clips "clipped" (a 40 px square) to 20 px; "second" opens
        // the next bracket at 100 px.
        movie = startOn(list,
                        "movie version 10\n"
                        "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 20px 0\n  to 20px 20px\n"
                        "  to 0 20px\n  to 0 0\nend\n"
                        "shape 2\n  fill solid #00ff00\n  move 0 0\n  fill0 1\n  to 40px 0\n  to 40px 20px\n"
                        "  to 0 20px\n  to 0 0\nend\n"
                        "sprite 3\n  place 1 depth 1\n  frame\nend\n"
                        "sprite 4\n  place 2 depth 1\n  frame\nend\n"
                        "place 3 depth 1 name \"first\" clip_depth 2\n"
                        "place 4 depth 2 name \"clipped\"\n"
                        "place 3 depth 3 name \"second\" clip_depth 4 matrix translate 100px 0\n"
                        "frame\n",
                        false);
    }

    DisplayList* list = nullptr;
    ScriptPlayer* movie = nullptr;
};

TEST_F(ClipLayerTargetTest, ClipLayersCutTheSearchAndAreTriedThemselvesAfterIt)
{
    SObject* root = movie->displayNode();
    struct Case {
        const char* name;
        int32_t x, y;
        const char* target;
    };
    const Case cases[] = {
        {"inside the first clip: the clip layer over what it clips", 200, 200, "first"},
        {"clipped away by the first", 600, 200, nullptr},
        {"the clip layer after the first bracket", 2200, 200, "second"},
        {"nothing there", 1500, 200, nullptr},
    };
    for (const Case& c : cases) {
        const SObject* expected = c.target ? childNamed(root, c.target) : nullptr;
        ASSERT_TRUE(!c.target || expected) << c.target;
        EXPECT_EQ(list->hitTest(c.x, c.y), static_cast<const DisplayNode*>(expected)) << c.name;
    }
}

// While "top" is dragged, what lies under the pointer with "top" passed
// over is its drop target, kept after the drag ends.
TEST_F(DisplayListPointerTest, ADraggedSpritesDropTargetIsWhatLiesUnderThePointerBesideIt)
{
    SObject* top = childNamed(root, "top");
    SObject* inner = childNamed(childNamed(root, "outer"), "inner");
    ASSERT_TRUE(top && inner);
    PointerInput& input = player->pointerInput();
    const auto moveTo = [&](int32_t x, int32_t y) {
        input.dispatchMouseEvent(*list, PointerInput::kMove, x, y, 0, nullptr);
        input.updateDrag(x, y);
    };
    moveTo(2000 + 300, 100);
    input.startDrag(top, true, false, 0, 0, 0, 0);
    moveTo(2000 + 300, 100);
    EXPECT_EQ(input.dropTarget(), inner) << "top itself, under the pointer, is passed over";
    moveTo(9000, 9000);
    EXPECT_EQ(input.dropTarget(), nullptr);
    moveTo(2000 + 100, 100);
    input.stopDrag();
    EXPECT_EQ(input.dragTarget(), nullptr);
    EXPECT_EQ(input.dropTarget(), inner);
    inner->destroy();
    EXPECT_EQ(input.dropTarget(), nullptr) << "a drop target that goes is forgotten";
}

// Every list is one of the player's pointer lists; after a frame, one whose
// view has a pointer resting over it takes the pointer's position anew.
TEST_F(DisplayListPointerTest, AFrameRechecksTheRestingPointerOfAListWithAView)
{
    struct Case {
        const char* name;
        bool view;
        int32_t state;
        bool over;
        bool shown;
        bool rechecked;
    };
    const Case cases[] = {
        {"a finger resting down", true, PointerDisplayList::kPointerDown, true, true, true},
        {"no view", false, PointerDisplayList::kPointerDown, true, true, false},
        {"a view that saw no pointer", true, PointerDisplayList::kNoPointer, true, true, false},
        {"the pointer elsewhere", true, PointerDisplayList::kPointerDown, false, true, false},
        {"a hidden window", true, PointerDisplayList::kPointerDown, true, false, false},
    };
    player->frameTimer().setMovieFrameInterval(1000.0 / 60);
    player->frameTimer().movieRunning = true;
    PointerView view;
    for (const Case& c : cases) {
        view.state = c.state;
        view.over = c.over;
        view.shown = c.shown;
        view.positionUpdates = 0;
        list->attachView(c.view ? &view : nullptr);
        player->frameClock().start(player->getTimer());
        player->doPlay(true);
        EXPECT_EQ(view.positionUpdates, c.rechecked ? 1 : 0) << c.name;
    }
    list->attachView(nullptr);
}

// Deactivation keeps the highlighted object and its rectangle for the next
// keyboard navigation and clears the focus; a kept object that goes is
// forgotten.
TEST_F(DisplayListPointerTest, DeactivationKeepsTheHighlightToRestoreAndClearsTheFocus)
{
    SObject* top = childNamed(root, "top");
    ASSERT_NE(top, nullptr);
    const SRECT rect{2200, 2600, 0, 400};
    list->setFocusNode(top);
    list->showFocusRect(top, rect);
    player->setMainDisplayList(list);
    player->setHasMainDisplayList(true);
    player->setActive(true);
    EXPECT_EQ(list->focusNode(), top) << "activation keeps the focus";
    player->setActive(false);
    EXPECT_EQ(list->focusNode(), nullptr);
    EXPECT_EQ(list->focusRectNode(), nullptr);
    EXPECT_TRUE(list->focusRect().isEmpty());
    EXPECT_EQ(list->focusToRestore(), top);
    EXPECT_TRUE(SRECT::nearlyEqual(list->focusRectToRestore(), rect, 0));
    top->destroy();
    EXPECT_EQ(list->focusToRestore(), nullptr);
    player->setMainDisplayList(nullptr);
    player->setHasMainDisplayList(false);
}

} // namespace
} // namespace coreplayer::test
