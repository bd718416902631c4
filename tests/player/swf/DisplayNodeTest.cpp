// Display nodes placed by a movie's timeline as the frame loop reaches them:
// target paths, dragging in their parents' space through the stage's
// transform, the queue order of the frame's script work, and nodes that go
// leaving no state behind.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TagTestSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PointerInput.h"
#include "player/core/player/QueuedActions.h"
#include "player/display/DisplayList.h"
#include "player/display/StageSettings.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/GCWeakRef.h"

namespace coreplayer::test {
namespace {

// A sprite "a" scaled 2 and moved 100 px right, holding a sprite "b" moved
// 10 px down, and an unnamed sprite behind "a".
constexpr const char* kNested = "movie version 8\n"
                                "sprite 2\n  frame\nend\n"
                                "sprite 3\n  place 2 depth 1 name \"b\" matrix translate 0 10px\n  frame\nend\n"
                                "place 3 depth 1 name \"a\" matrix scale 2 2 translate 100px 0\n"
                                "place 2 depth 2\nframe\n";

class Timeline : public PathTimeline {
public:
    Timeline(DisplayNode* node, int32_t level) : m_node(node), m_level(level) {}
    DisplayNode* displayObject() const override { return m_node; }
    int32_t level() const override { return m_level; }
    Cache& pathCache() override { return m_cache; }

private:
    DisplayNode* m_node;
    int32_t m_level;
    Cache m_cache;
};

class DisplayNodeTest : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        list = hold(DisplayList::create(player));
        movie = startOn(list, kNested, false);
        root = movie->displayNode();
        ASSERT_NE(root, nullptr);
        a = root->firstChild();
        ASSERT_NE(a, nullptr);
        b = a->firstChild();
        ASSERT_NE(b, nullptr);
    }

    std::string path(DisplayNode* node, char separator)
    {
        Timeline timeline(node, 0);
        std::string out;
        player->buildTargetPath(out, &timeline, separator, 1);
        return out;
    }

    DisplayList* list = nullptr;
    ScriptPlayer* movie = nullptr;
    SObject* root = nullptr;
    SObject* a = nullptr;
    SObject* b = nullptr;
};

TEST_F(DisplayNodeTest, ATimelinesNodesAnswerTargetPathsFromTheirLevel)
{
    EXPECT_EQ(root->level(), 1);
    EXPECT_TRUE(root->isMovieRoot());
    EXPECT_FALSE(a->isMovieRoot());
    EXPECT_TRUE(b->onStage());
    EXPECT_EQ(b->parent(), a);
    EXPECT_EQ(path(b, '.'), "_level1.a.b");
    EXPECT_EQ(path(b, '/'), "_level1/a/b");
    EXPECT_EQ(path(root, '.'), "_level1");

    std::string name;
    SObject* unnamed = a->nextSibling();
    ASSERT_NE(unnamed, nullptr);
    ASSERT_TRUE(unnamed->instanceName(name));
    EXPECT_EQ(name.rfind("instance", 0), 0u) << name;
    EXPECT_TRUE(unnamed->instanceNameGenerated());
    EXPECT_FALSE(a->instanceNameGenerated());
    unnamed->setName(player->internAtom("named"));
    EXPECT_FALSE(unnamed->instanceNameGenerated()) << "a name given later is no longer the player's";
}

TEST_F(DisplayNodeTest, ChildrenAreInTheListsOrderAndFollowItsChanges)
{
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->childAt(0), a);
    EXPECT_EQ(root->childAt(1), a->nextSibling());
    EXPECT_EQ(root->childAt(2), nullptr);
    EXPECT_EQ(root->childAt(-1), nullptr);
    SObject* second = a->nextSibling();
    a->setNextSibling(nullptr);
    root->noteChildRemoved(second);
    EXPECT_EQ(root->childCount(), 1) << "the kept list drops the child";
    EXPECT_EQ(root->childAt(1), nullptr);
    a->setNextSibling(second);
    root->markChildListStale();
    EXPECT_EQ(root->childCount(), 2);
}

// Stage twips reach b's parent "a" through its scale and offset: x' = (x - 2000) / 2.
TEST_F(DisplayNodeTest, PointsMoveBetweenTheStageAndTheParentsSpace)
{
    double x = 2000 + 2 * 300;
    double y = 2 * 140;
    b->parentFromStage(x, y);
    EXPECT_DOUBLE_EQ(x, 300);
    EXPECT_DOUBLE_EQ(y, 140);
    b->stageFromParent(x, y);
    EXPECT_DOUBLE_EQ(x, 2600);
    EXPECT_DOUBLE_EQ(y, 280);
}

// A bounded drag of b keeps its translation, in a's space, within the
// bounds in twips however far the pointer goes; the node is redrawn.
TEST_F(DisplayNodeTest, ABoundedDragKeepsARealNodeWithinItsBoundsInItsParentsSpace)
{
    PointerInput& input = player->pointerInput();
    input.startDrag(b, true, true, 10, 20, 100, 200);
    struct Case {
        int32_t x, y, tx, ty;
    };
    const Case cases[] = {
        {2000 + 2 * 1000, 2 * 1000, 1000, 1000},
        {0, -5000, 200, 400},
        {90000, 90000, 2000, 4000},
    };
    for (const Case& c : cases) {
        for (SObject* node : {a, root})
            node->clearFlags(SObject::kDescendantChanged);
        input.updateDrag(c.x, c.y);
        int32_t tx = 0;
        int32_t ty = 0;
        b->translation(tx, ty);
        EXPECT_EQ(tx, c.tx) << c.x;
        EXPECT_EQ(ty, c.ty) << c.y;
        EXPECT_TRUE(b->hasFlags(SObject::kChanged | SObject::kScriptControlled));
        EXPECT_TRUE(root->hasFlags(SObject::kDescendantChanged)) << "the change reaches the root";
    }
    input.stopDrag();
}

// The pointer's positions are the view's pixels: a drag takes them back
// through the stage's scale mode, alignment and anti-aliasing factor, then
// through "a" (scale 2, 100 px right). The stage shows a 200 x 150 px frame;
// s is the stage's pixels per twip and t its offset in pixels.
TEST_F(DisplayNodeTest, ADragUnderAScaledOffsetStageFollowsThePointerInItsParentsSpace)
{
    struct Case {
        const char* name;
        uint32_t flags;
        SRECT view;
        int32_t shift;
        double sx, sy, tx, ty;
    };
    const Case cases[] = {
        {"show all, letterboxed", StageSettings::kShowAll, SRECT{0, 400, 0, 400}, 0, 0.1, 0.1, 0, 50},
        {"show all at factor 4", StageSettings::kShowAll, SRECT{0, 400, 0, 400}, 2, 0.1, 0.1, 0, 50},
        {"exact fit", StageSettings::kExactFit, SRECT{0, 800, 0, 300}, 0, 0.2, 0.1, 0, 0},
        {"no scale, top left of an offset view", StageSettings::kNoScale | StageSettings::kAlignLeft
             | StageSettings::kAlignTop, SRECT{30, 430, 20, 420}, 0, 0.05, 0.05, 30, 20},
    };
    PointerInput& input = player->pointerInput();
    const auto position = [&] {
        int32_t x = 0;
        int32_t y = 0;
        b->translation(x, y);
        return std::pair{x, y};
    };
    for (const Case& c : cases) {
        StageMatrixRequest request;
        request.frame = SRECT{0, 4000, 0, 3000};
        request.view = c.view;
        request.shift = c.shift;
        request.flags = c.flags;
        list->computeStageMatrix(request);

        input.dispatchMouseEvent(*list, PointerInput::kMove, 120, 90, 0, nullptr);
        input.startDrag(b, false, false, 0, 0, 0, 0);
        const auto [x0, y0] = position();
        input.updateDrag(120 + 10, 90 + 6);
        const auto [x1, y1] = position();
        EXPECT_NEAR(x1 - x0, 10 / c.sx / 2, 1) << c.name;
        EXPECT_NEAR(y1 - y0, 6 / c.sy / 2, 1) << c.name;
        input.updateDrag(120, 90);
        EXPECT_EQ(position(), std::pair(x0, y0)) << c.name << ": back where it started";
        input.stopDrag();

        input.startDrag(b, true, false, 0, 0, 0, 0);
        input.updateDrag(300, 200);
        const auto [cx, cy] = position();
        EXPECT_NEAR(cx, ((300 - c.tx) / c.sx - 2000) / 2, 1) << c.name << ": centred on the pointer";
        EXPECT_NEAR(cy, (200 - c.ty) / c.sy / 2, 1) << c.name << ": centred on the pointer";
        input.stopDrag();
    }
}

// A list that finds one node under every point.
class OneNodeList : public PointerDisplayList {
public:
    explicit OneNodeList(DisplayNode* stageNode) : m_stage(stageNode) {}
    DisplayNode* stage() override { return m_stage; }
    DisplayNode* hitTest(int32_t, int32_t) override { return node; }
    DisplayNode* hitTestExcluding(int32_t, int32_t, const DisplayNode*) override { return nullptr; }
    bool pointerRefreshable() const override { return false; }
    int32_t lastPointerState() const override { return kNoPointer; }
    bool underPointer() const override { return false; }
    void updatePointerPosition() override {}

    DisplayNode* node = nullptr;

private:
    DisplayNode* m_stage;
};

// Pointer state holds its nodes weakly: a node it alone names is freed by
// the collector, and the state then names nothing (the sanitizer sees any
// later read of the freed node).
TEST_F(DisplayNodeTest, PointerStateKeepsNoNodeAlive)
{
    PointerInput& input = player->pointerInput();
    OneNodeList pointerList(root);
    GestureEventData gesture;
    gesture.type = "gestureZoom";
    gesture.phase = 1;
    struct Case {
        const char* name;
        std::function<void(SObject*)> take;
    };
    const Case cases[] = {
        {"under the pointer", [&](SObject*) { input.dispatchMouseEvent(pointerList, PointerInput::kMove, 5, 5, 0, nullptr); }},
        {"pressed and clicked", [&](SObject*) {
             input.dispatchMouseEvent(pointerList, PointerInput::kLeftDown, 5, 5, 1, nullptr);
             input.dispatchMouseEvent(pointerList, PointerInput::kLeftUp, 5, 5, -1, nullptr);
             input.dispatchMouseEvent(pointerList, PointerInput::kRightDown, 5, 5, 1, nullptr);
         }},
        {"a gesture's target", [&](SObject*) { input.dispatchGestureEvent(pointerList, gesture, nullptr); }},
        {"dragged", [&](SObject* node) { input.startDrag(node, false, false, 0, 0, 0, 0); }},
    };
    for (const Case& c : cases) {
        SObject* node = SObject::create(player);
        TVgc::GCWeakRef* watch = hold(gc->weakRefFor(node));
        pointerList.node = node;
        c.take(node);
        pointerList.node = nullptr;
        node = nullptr;
        collectNow();
        EXPECT_EQ(watch->peek(), nullptr) << c.name << ": the node was freed";
        EXPECT_EQ(input.dragTarget(), nullptr) << c.name;
        input.dispatchMouseEvent(pointerList, PointerInput::kMove, 9, 9, 0, nullptr);
        input.dispatchMouseEvent(pointerList, PointerInput::kLeftUp, 9, 9, -1, nullptr);
        input.dispatchGestureEvent(pointerList, gesture, nullptr);
        input.updateDrag(9, 9);
        input.clear();
    }
}

TEST_F(DisplayNodeTest, ANodeThatIsDestroyedLeavesTheQueuesAndThePointerState)
{
    QueuedActions& queue = player->queuedActions();
    queue.queueConstruction(a);
    queue.queueConstruction(b);
    queue.queueFrameScript(b);
    player->pointerInput().startDrag(b, false, false, 0, 0, 0, 0);
    b->destroy();
    EXPECT_EQ(queue.pendingConstructions(), 1);
    EXPECT_EQ(queue.pendingFrameScripts(), 0);
    queue.clear();
}

// Nothing holds a node or a list that only the player's queues and pointer
// lists name: the collector frees them, and its sweep takes them out first.
TEST_F(DisplayNodeTest, NodesAndListsTheCollectorFreesLeaveThePlayerAtTheirSweep)
{
    QueuedActions& queue = player->queuedActions();
    queue.queueConstruction(SObject::create(player));
    queue.queueConstruction(a);
    DisplayList::create(player);
    collectNow();
    EXPECT_EQ(queue.pendingConstructions(), 1) << "the placed node stays";
    player->frameTimer().setMovieFrameInterval(1000.0 / 60);
    player->frameTimer().movieRunning = true;
    player->frameClock().start(player->getTimer());
    player->doPlay(true);
    queue.clear();
}

} // namespace
} // namespace coreplayer::test
