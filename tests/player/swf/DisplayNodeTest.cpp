// Display nodes placed by a movie's timeline as the frame loop reaches them:
// target paths, dragging in their parents' space, the queue order of the
// frame's script work, and nodes that go leaving no state behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TagTestSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PointerInput.h"
#include "player/core/player/QueuedActions.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"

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
    root->noteChildRemoved();
    EXPECT_EQ(root->childCount(), 1) << "a stale list is rebuilt";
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
    player->setMovieFrameInterval(1000.0 / 60);
    player->setMovieRunning(true);
    player->frameClock().start(player->getTimer());
    player->doPlay(true);
    queue.clear();
}

} // namespace
} // namespace coreplayer::test
