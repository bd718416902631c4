// The player raising events on script objects: nothing is made while
// nobody on the flow listens, a listener's error is reported and the
// others still run, the frame loop's broadcasts reach the target alone, and
// timers and throttling carry their own event classes.

#include <string>
#include <vector>

#include "api/display/DisplayObjectObject.h"
#include "api/events/EventDispatcherObject.h"
#include "api/events/EventRaising.h"
#include "api/events/ThrottleEventObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerBroadcasts.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/swf/ChildRemoval.h"
#include "tests/api/EventTestSupport.h"

namespace coreplayer::api {
namespace {

class EventRaisingApiTest : public EventApiFixture {
protected:
    EventDispatcherObject* dispatcherOf(const SObject* node) { return EventDispatcherObject::fromObject(objectOf(node)); }
    razuvez::String* type(const char* text) { return core->internCString(text); }

    std::string console;

    // As showTree, with a third frame that places a sprite "d" beside a.
    void showTreeThenPlaceD()
    {
        loadTreeMovie("place 3 depth 2 name \"d\"\nframe\n");
        for (int32_t frame : {1, 2}) {
            if (frame == 2) {
                root = movie->displayNode();
                ASSERT_NE(root, nullptr);
                names[objectOf(root)] = "root";
                add(atomOf(root), "added", listener("added"));
                add(atomOf(root), "addedToStage", listener("addedToStage"), true);
            }
            const RaisedError seek = raised([&] { movie->seekToFrame(frame, false); });
            ASSERT_FALSE(seek.raised) << seek.text;
            const RaisedError made = raised([&] { player->queuedActions().executeQueuedActions(); });
            ASSERT_FALSE(made.raised) << made.text;
        }
    }

    // A Sprite made by the movie's code: its node is on no display list.
    SObject* newSprite(const char* name)
    {
        CodeContextScope scope(core, core->movieScriptEnv(&movie->scriptSide())->codeContext());
        razuvez::VmObject* spriteClass = toplevel->apiClass(classes::zephyl_display_Sprite);
        razuvez::Atom argv[1] = {spriteClass->toAtom()};
        razuvez::VmObject* made = hold(razuvez::atomObject(spriteClass->construct(0, argv)));
        names[made] = name;
        return static_cast<DisplayObjectObject*>(made)->displayNode();
    }

    // What a stage invalidation brings at the next render.
    void invalidateAndRender()
    {
        const RaisedError error = raised([&] {
            player->broadcasts().invalidate(nullptr);
            player->broadcasts().broadcastRender();
        });
        EXPECT_FALSE(error.raised) << error.text;
    }

    void captureConsole() { core->setConsoleStream(new (gc) razuvez::StringConsole(&console)); }
    void TearDown() override
    {
        core->setConsoleStream(nullptr);
        EventApiFixture::TearDown();
    }
};

// A constructor that fails shows whether the event was made: a raise with
// nobody listening never calls it, one with a listener reports its error.
TEST_F(EventRaisingApiTest, AnEventIsMadeOnlyWhenSomeoneOnTheFlowListens)
{
    showTree();
    captureConsole();
    // MouseEvent's constructor takes no more than 14 arguments.
    const std::vector<razuvez::Atom> tooMany(20, razuvez::nullObjectAtom);
    auto raiseFailing = [&] {
        return EventRaising::raise(dispatcherOf(c), classes::zephyl_events_MouseEvent, type("ping"), true, false,
                                   {tooMany[0], tooMany[1], tooMany[2], tooMany[3], tooMany[4], tooMany[5],
                                    tooMany[6], tooMany[7], tooMany[8], tooMany[9], tooMany[10], tooMany[11],
                                    tooMany[12], tooMany[13], tooMany[14], tooMany[15], tooMany[16]});
    };
    EXPECT_FALSE(raiseFailing());
    EXPECT_EQ(console, "") << "nothing listens: nothing made";
    add(atomOf(a), "ping", listener("A"), true);
    EXPECT_FALSE(raiseFailing());
    EXPECT_NE(console.find("Error #1063"), std::string::npos) << console;
    EXPECT_TRUE(journal.empty());
}

TEST_F(EventRaisingApiTest, ASimpleEventTravelsTheFlowAndAnswersWhetherItsDefaultWasPrevented)
{
    showTree();
    add(atomOf(a), "ping", listener("A", [](EventObject* e) { EventObject::preventDefault(e, nullptr); }), true);
    add(atomOf(c), "ping", listener("C"));
    add(atomOf(root), "ping", listener("R"));
    EXPECT_TRUE(EventRaising::dispatchSimpleEvent(dispatcherOf(c), type("ping"), true, true));
    EXPECT_EQ(journal, (std::vector<std::string>{"A:1@a", "C:2@c", "R:3@root"}));
    journal.clear();
    EXPECT_FALSE(EventRaising::dispatchSimpleEvent(dispatcherOf(c), type("ping"), false, false))
        << "not cancelable: the default stays";
    EXPECT_EQ(journal, (std::vector<std::string>{"A:1@a", "C:2@c"}));
    journal.clear();
    player->setAborting(true);
    EXPECT_FALSE(EventRaising::dispatchSimpleEvent(dispatcherOf(c), type("ping"), true, true));
    player->setAborting(false);
    EXPECT_TRUE(journal.empty()) << "an aborting player takes no events";
}

TEST_F(EventRaisingApiTest, AListenersErrorIsReportedAndTheNextListenerRuns)
{
    showTree();
    captureConsole();
    add(atomOf(c), "ping", listener("first", [&](EventObject*) { toplevel->throwError(2094); }), false, 1);
    add(atomOf(c), "ping", listener("second"));
    add(atomOf(b), "ping", listener("B"));
    EXPECT_FALSE(EventRaising::dispatchSimpleEvent(dispatcherOf(c), type("ping"), true, false));
    EXPECT_EQ(journal, (std::vector<std::string>{"first:2@c", "second:2@c", "B:3@b"}));
    EXPECT_NE(console.find("Error #2094"), std::string::npos) << console;
}

TEST_F(EventRaisingApiTest, ASubtreeHearsTheEventObjectByObjectDepthFirst)
{
    showTree();
    for (auto [node, label] : {std::pair{root, "R"}, {a, "A"}, {b, "B"}, {c, "C"}})
        add(atomOf(node), "ping", listener(label));
    EventRaising::dispatchSimpleEventToSubtree(dispatcherOf(a), type("ping"), false, false, a);
    EXPECT_EQ(journal, (std::vector<std::string>{"A:2@a", "B:2@b", "C:2@c"}));
}

// The frame loop's broadcasts: at the target, never to ancestors, whatever
// phase a listener asked for.
TEST_F(EventRaisingApiTest, EnterFrameFromTheFrameLoopReachesTheListenerAtItsTarget)
{
    // A third frame, so that the frame's step keeps the tree.
    loadTreeMovie("frame\n");
    showLoadedTree();
    add(atomOf(c), "enterFrame", listener("C"));
    add(atomOf(b), "enterFrame", listener("B capture"), true);
    player->frameTimer().setMovieFrameInterval(1000.0 / 60);
    player->frameTimer().movieRunning = true;
    player->frameClock().start(player->getTimer());
    clock.advanceMs(17);
    const RaisedError error = raised([&] { player->doPlay(true); });
    EXPECT_FALSE(error.raised) << error.text;
    EXPECT_EQ(journal, (std::vector<std::string>{"C:2@c"}));
}

// The timeline's child hears that it joined its parent and the stage when
// its script object is made; "added" bubbles, "addedToStage" does not.
TEST_F(EventRaisingApiTest, AChildPlacedByTheTimelineIsAddedAndAddedToTheStage)
{
    showTreeThenPlaceD();
    SObject* d = childNamed(root, "d");
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->getScriptObject(), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"added:3@root", "addedToStage:1@root"}));
}

// A render listener taken while off the stage waits for the subtree to
// join it: then it hears the render of an invalidated stage, a child's
// before its parent's; one removed meanwhile never joins.
TEST_F(EventRaisingApiTest, RenderListenersTakenOffTheStageJoinWithTheirSubtree)
{
    showTree();
    SObject* outer = newSprite("outer");
    SObject* inner = newSprite("inner");
    SObject* dropped = newSprite("dropped");
    ASSERT_TRUE(outer && inner && dropped);
    ChildRemoval::addChildAt(inner, outer, 0, true);
    ChildRemoval::addChildAt(dropped, outer, 1, true);
    add(atomOf(outer), "render", listener("O"));
    add(atomOf(inner), "render", listener("I"));
    const razuvez::Atom gone = listener("D");
    add(atomOf(dropped), "render", gone);
    remove(atomOf(dropped), "render", gone);
    invalidateAndRender();
    EXPECT_TRUE(journal.empty()) << "off the stage: nothing hears render";
    EXPECT_EQ(player->broadcasts().renderListenerCount(), 0);

    ChildRemoval::addChildAt(outer, a, 0, true);
    EXPECT_EQ(player->broadcasts().renderListenerCount(), 2);
    invalidateAndRender();
    EXPECT_EQ(journal, (std::vector<std::string>{"I:2@inner", "O:2@outer"}));
    journal.clear();
    invalidateAndRender();
    EXPECT_EQ(journal, (std::vector<std::string>{"I:2@inner", "O:2@outer"})) << "registered once, heard every time";
}

// A chain of sprites as deep as content may make one: the walks of a
// subtree take no machine stack per level.
class DeepChainTest : public EventRaisingApiTest {
protected:
    // Each sprite under the one before, off every display list: nothing
    // asks a flow. The deepest is last.
    std::vector<SObject*> chain(int32_t depth)
    {
        std::vector<SObject*> nodes{newSprite("top")};
        for (int32_t level = 1; level < depth; ++level)
            nodes.push_back(newSprite(level + 1 == depth ? "deepest" : ""));
        join(nodes, 0, nodes.size());
        return nodes;
    }

    // Hangs each of nodes[from, to) under the one before it. A child added
    // walks the ancestors of its new parent (no container goes into its own
    // subtree) and its own subtree: joined as halves, each join walks only
    // the two pieces it joins, where one sprite at a time under the last
    // would walk the whole chain above it each time.
    void join(const std::vector<SObject*>& nodes, size_t from, size_t to)
    {
        if (to - from < 2)
            return;
        const size_t middle = from + (to - from) / 2;
        join(nodes, from, middle);
        join(nodes, middle, to);
        ChildRemoval::addChildAt(nodes[middle], nodes[middle - 1], 0, false);
    }
};

TEST_F(DeepChainTest, RenderListenersDeepInASubtreeJoinItsDisplayList)
{
    showTree();
    const std::vector<SObject*> nodes = chain(50000);
    add(atomOf(nodes.back()), "render", listener("R"));
    SObject* top = nodes.front();
    ChildRemoval::addChildAt(top, a, 0, false);
    EXPECT_EQ(player->broadcasts().renderListenerCount(), 0);
    EventDispatcherObject::flushPendingRenderRegistrations(top);
    EXPECT_EQ(player->broadcasts().renderListenerCount(), 1);
}

// Each object of the subtree asks its whole flow whether anyone listens, so
// the walk costs the square of the depth: a shallower chain shows it.
TEST_F(DeepChainTest, EveryObjectOfADeepSubtreeHearsItsEvent)
{
    showTree();
    const std::vector<SObject*> nodes = chain(2000);
    add(atomOf(nodes.back()), "ping", listener("P"));
    add(atomOf(nodes.front()), "ping", listener("T"));
    EventRaising::dispatchSimpleEventToSubtree(dispatcherOf(nodes.front()), type("ping"), false, false, nodes.front());
    EXPECT_EQ(journal, (std::vector<std::string>{"T:2@top", "P:2@deepest"}));
}

TEST_F(EventRaisingApiTest, AThrottleBroadcastCarriesItsStateAndRate)
{
    showTree();
    std::string seen;
    add(atomOf(c), "throttle", listener("T", [&](EventObject* e) {
            auto* event = static_cast<ThrottleEventObject*>(e);
            seen = text(get(event->toAtom(), "state")) + " " + text(get(event->toAtom(), "targetFrameRate")) + " "
                   + text(get(event->toAtom(), "bubbles"));
        }));
    BroadcastEvent throttle{BroadcastType::Throttle};
    throttle.throttleState = "throttle";
    throttle.targetFrameRate = 4;
    c->scriptObject()->dispatchBroadcast(throttle);
    EXPECT_EQ(journal, (std::vector<std::string>{"T:2@c"}));
    EXPECT_EQ(seen, "throttle 4 false");
}

TEST_F(EventRaisingApiTest, ATimerEventForgetsTheUpdateScriptAskedForAfterItsDispatch)
{
    showTree();
    bool askedDuring = false;
    add(atomOf(c), "timer", listener("T", [&](EventObject* e) {
            call(e->toAtom(), "updateAfterEvent", {});
            askedDuring = player->updateAfterEventRequested();
        }));
    EXPECT_FALSE(EventRaising::dispatchTimerEvent(dispatcherOf(c), type("timer"), false, false));
    EXPECT_EQ(journal, (std::vector<std::string>{"T:2@c"}));
    EXPECT_TRUE(askedDuring);
    EXPECT_FALSE(player->updateAfterEventRequested());
}

} // namespace
} // namespace coreplayer::api
