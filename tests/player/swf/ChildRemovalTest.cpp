/*
 * Takes children off the display tree, moves them between containers, swaps their depths and
 * rewinds timelines, then checks the child chain and what the script side and the debugger were
 * told. A test writes a movie as text and starts it on the fixture's one display list; it then
 * calls ChildRemoval directly or moves the playhead, and reads the result back as short strings.
 * The host hands out a script side that only records, so the order of events can be compared as a
 * list. Script objects given to nodes are remembered by the fixture and taken off again before the
 * base class tears down. The later tests cover the rebuild behind a rewind, including one
 * abandoned by a long jump.
 */
#include <gtest/gtest.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "player/core/util/StringRep16.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ActionList.h"
#include "player/swf/ChildRemoval.h"
#include "player/swf/ClipEvents.h"
#include "player/swf/DisplayScriptSide.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/TagTestSupport.h"
#include "player/swf/TimelineRebuild.h"
#include "player/swf/TimelineScriptObject.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/RCObject.h"
#include "vm/gc/SystemAlloc.h"
#include "tests/player/display/NodeLookup.h"

namespace coreplayer::test {
namespace {

// Three edges are enough here, as the tests need only something to place and do not look at what
// is drawn.
const char* const kRemovalSquare = "shape 1\n  fill solid #00ff00\n  move 0 0\n  fill0 1\n  to 20px 0\n  to 20px 20px\n  to 0 0\nend\n";

// depth:name of each child in chain order.
std::string childrenOf(const SObject* node)
{
    // Each entry ends with a space and a nameless node prints as "-", so a nameless child at depth
    // 2 reads "2:- ". The order is that of the chain, which need not be the order of the depths.
    std::string out;
    for (const SObject* child = node->firstChild(); child; child = child->nextSibling())
        out += std::to_string(child->depth()) + ":" + nodeName(child) + " ";
    return out;
}

// Names of the kept child list's entries, read without a rebuild; "stale"
// when the list would be rebuilt on next use.
std::string listedChildrenOf(const SObject* node)
{
    // Asking for the list through getChildList could rebuild it and hide a patch that was left
    // out, so an invalid list is reported and not refreshed.
    if (!node->childListValid())
        return "stale";
    std::string out;
    for (uint64_t i = 0; i < node->childListCount(); ++i)
        out += nodeName(node->childListEntry(i)) + " ";
    return out;
}

// Handles the Unload event and nothing else, which is the reason an older sprite has to outlive
// its removal until the handler has run.
class UnloadHandlerObject : public TimelineScriptObject {
public:
    SecurityContext* securityContext() const override { return context; }
    uint32_t handledEvents() const override { return ClipEvents::kUnload; }
    SecurityContext* context = nullptr;
};

// Has no behaviour of its own; a node only has to have some script object for the tests that
// follow events.
class RemovalScriptObject : public TVgc::RCObject {};

// Records what the script side is told; a node in `referenced` is held by
// script code.
class RecordingScriptSide : public DisplayScriptSide {
public:
    void dispatchDisplayEvent(SObject* node, int32_t event) override
    {
        journal.push_back(std::to_string(event) + " " + nodeName(node));
        // Plays a script handler that removes the same node again while the first removal is still
        // sending its event. The flag is cleared before the nested call, because that call sends
        // the same event and would otherwise recurse without end. The entry is written first, so
        // the outer event stands before all the nested ones.
        if (event == kRemoved && reenter) {
            reenter = false;
            ChildRemoval::removeDisplayObject(node, true);
        }
    }
    // The error is only written down and the call returns, so the code that raised it carries on.
    // Tests see in the journal what it does afterwards.
    void raiseError(int32_t id) override { journal.push_back("error " + std::to_string(id)); }
    void detachFromParent(SObject* node) override { journal.push_back("detach " + nodeName(node)); }
    // Kept apart from the journal, so that tests comparing the whole journal need not list the
    // names given up.
    void unbindNameFromParent(SObject* node) override { unbound += nodeName(node) + " "; }
    // A node listed in referenced counts as held by script and may not be released. Nodes are
    // compared by address.
    bool scriptObjectReleasable(const SObject* node) const override
    {
        for (const SObject* held : referenced) {
            if (held == node)
                return false;
        }
        return true;
    }
    bool displayObjectListsEmpty() const override { return true; }
    void removeSubtreeFromLists(SObject* node) override { journal.push_back("unlisted " + nodeName(node)); }
    SObject* focusedNode() const override { return nullptr; }
    void clearFocus() override {}
    bool focusMustGo(const SObject*) const override { return true; }
    bool isShape(const SObject*) const override { return false; }

    std::vector<std::string> journal;
    // The names given up, in order.
    std::string unbound;
    std::vector<const SObject*> referenced;
    bool reenter = false;
};

// Joins the three listeners of a removal: the script side, the debugger and the script object for
// new timelines. Its fields are the switches the tests turn.
class RemovalHost : public RecordingTagHost {
public:
    using RecordingTagHost::RecordingTagHost;
    DisplayScriptSide* displayScriptSide() override { return &side; }
    // Null unless a test sets it, so by default the host offers new timelines no script object.
    TimelineScriptObject* newTimelineScriptObject(ScriptThread&) override { return timelineObject; }
    // The debugger counts as connected throughout, so an empty list of notices means that none was
    // due and not that nobody listened.
    bool debuggerConnected() const override { return true; }
    void debuggerObjectRemoved(SObject* node) override { removedNotices.push_back(nodeName(node)); }
    bool debuggerHoldsPlayer() const override { return holdsPlayer; }

    RecordingScriptSide side;
    std::vector<std::string> removedNotices;
    TimelineScriptObject* timelineObject = nullptr;
    bool holdsPlayer = false;
};

class ChildRemovalTest : public TagFixture {
protected:
    void SetUp() override
    {
        // The base class goes first because the host, the list and the security context are all
        // made from its player and heap.
        TagFixture::SetUp();
        auto* made = new RemovalHost(player);
        host.reset(made);
        removalHost = made;
        list = hold(DisplayList::create(player));
        // The handler is a member of the fixture and not a heap object, so the context it points
        // to is held by the fixture.
        unloadHandler.context =
            hold(new (gc, SecurityContext::kAllocFlags) SecurityContext(nullptr, UrlResolution(), 8, false, false, nullptr, nullptr));
    }

    ScriptPlayer* start(const std::string& text, bool script3 = false) { return startOn(list, text, script3); }
    // Gives the node a script object and keeps hold of the node itself, since tests go on reading
    // it after it has left the tree.
    void holdScriptObject(SObject* node)
    {
        node->setScriptObject(new (gc) RemovalScriptObject);
        scripted.push_back(hold(node));
    }
    void TearDown() override
    {
        // The script objects come off while the nodes and the heap still exist, hence before the
        // base class tears down.
        for (SObject* node : scripted)
            node->setScriptObject(nullptr);
        TagFixture::TearDown();
    }

    RemovalHost* removalHost = nullptr;
    DisplayList* list = nullptr;
    UnloadHandlerObject unloadHandler;
    std::vector<SObject*> scripted;
};

TEST_F(ChildRemovalTest, OlderSpriteWithAnUnloadHandlerParksUntilItRan)
{
    // Only the first round has an Unload handler. The second shows the same removal without one:
    // the clip is destroyed at once and the debugger hears of it.
    for (const bool handler : {true, false}) {
        ScriptPlayer* movie = start(std::string("movie version 8\n") + kRemovalSquare
                                    + "sprite 2\n  place 1 depth 1\n  frame\nend\n"
                                      "place 2 depth 3 name \"clip\"\nframe\nremove depth 3\nframe\n");
        SObject* root = movie->displayNode();
        // Held because the test reads the clip after the removal, which in the second round
        // destroys it.
        SObject* clip = hold(root->firstChild());
        ScriptThread* timeline = clip->thread();
        if (handler)
            timeline->setScriptObject(&unloadHandler);
        movie->advanceFrame(1);
        if (!handler) {
            EXPECT_EQ(childrenOf(root), "");
            EXPECT_TRUE(clip->destroyed());
            EXPECT_EQ(removalHost->removedNotices, std::vector<std::string>{"clip"}) << "the debugger hears of a sprite";
            continue;
        }
        EXPECT_TRUE(removalHost->removedNotices.empty()) << "a parked sprite has not gone";
        // Depth 3 becomes -3 - 1 = -4. The parked clip no longer occupies the depth it was placed
        // at, and it stays in the chain until its handler has run.
        EXPECT_EQ(childrenOf(root), "-4:clip ") << "parked at -depth-1";
        EXPECT_FALSE(clip->destroyed());
        EXPECT_EQ(clip->firstChild(), nullptr) << "its shape went";
        // This flag marks the unload as begun, so that asking for the removal again cannot start
        // it a second time.
        EXPECT_TRUE(timeline->flags() & ScriptThread::kUnloadStarted);
        EXPECT_TRUE(host->unloadPending());
        ASSERT_NE(host->player()->actionLists().frame->head(), nullptr);
        EXPECT_EQ(host->player()->actionLists().frame->head()->target, timeline) << "the Unload handler stays queued";

        // The removal is asked for twice more, by the old depth and through a link. Both calls
        // return false and the chain stays as it was.
        EXPECT_FALSE(ChildRemoval::removeChildAtDepth(root, 3));
        EXPECT_FALSE(ChildRemoval::unlinkChild(ChildLink{root, nullptr, nullptr}, list)) << "a second removal does nothing";
        EXPECT_EQ(childrenOf(root), "-4:clip ");
        // The second round shares the host, so the handler object, the queued block and the
        // pending mark are all undone here.
        timeline->setScriptObject(nullptr);
        host->player()->actionLists().frame->clear();
        host->setUnloadPending(false);
    }
}

TEST_F(ChildRemovalTest, RemovingAContainerKeepsUnloadingSpritesAndLaterSiblingSprites)
{
    ScriptPlayer* movie = start(std::string("movie version 8\n") + kRemovalSquare + "sprite 2\n  place 1 depth 1\n  frame\nend\n"
                                + "sprite 4\n  place 1 depth 1 name \"s1\"\n  place 2 depth 2 name \"a\"\n  place 1 depth 3 name \"s3\"\n"
                                  "  place 2 depth 4 name \"b\"\n  place 1 depth 5 name \"s5\"\n  frame\nend\n"
                                  "place 4 depth 1 name \"box\"\nframe\n");
    SObject* box = movie->displayNode()->firstChild();
    ASSERT_EQ(childrenOf(box), "1:s1 2:a 3:s3 4:b 5:s5 ");
    SObject* a = childNamed(box, "a");
    SObject* b = childNamed(box, "b");
    // Only the sprite a gets a handler. The shapes s1, s3 and s5 have no timeline to unload and go
    // at once, wherever they stand.
    a->thread()->setScriptObject(&unloadHandler);

    // The result is true because children remain. Unlike a clip removed by itself, a and b keep
    // their depths 2 and 4 and are not moved to negative ones.
    EXPECT_TRUE(box->removeChildrenWithUnload());
    EXPECT_EQ(childrenOf(box), "2:a 4:b ");
    EXPECT_TRUE(a->thread()->flags() & ScriptThread::kUnloadStarted);
    // The sprite b has no handler of its own. It is kept, and its unload started, because it comes
    // after a; both are entered among the player's unloading timelines.
    EXPECT_TRUE(b->thread()->flags() & ScriptThread::kUnloadStarted) << "kept for the earlier sibling";
    EXPECT_TRUE(host->player()->unloadingTimelines().contains(a->thread()));
    EXPECT_TRUE(host->player()->unloadingTimelines().contains(b->thread()));
    EXPECT_EQ(removalHost->removedNotices, std::vector<std::string>()) << "shapes are not the debugger's";
    a->thread()->setScriptObject(nullptr);
}

TEST_F(ChildRemovalTest, ScriptSpriteStillReferencedStaysAliveDetached)
{
    for (const bool referenced : {true, false}) {
        removalHost->side.journal.clear();
        ScriptPlayer* movie = start(std::string("movie version 10\n") + kRemovalSquare + "sprite 2\n  place 1 depth 1\n  frame\nend\n"
                                    + "place 2 depth 3 name \"clip\"\nframe\nremove depth 3\nframe\n", true);
        SObject* clip = movie->displayNode()->firstChild();
        // The clip gets its script object before the frame that removes it, so that the removal
        // has a script side to tell.
        holdScriptObject(clip);
        if (referenced)
            removalHost->side.referenced.push_back(clip);
        movie->advanceFrame(1);
        EXPECT_EQ(childrenOf(movie->displayNode()), "");
        // The expected order is the removed event, then the event for leaving the stage, then the
        // detaching from the parent. Only these first three entries are compared, and both rounds
        // have to begin with them.
        const std::vector<std::string> told{"93 clip", "94 clip", "detach clip"};
        EXPECT_TRUE(std::equal(told.begin(), told.end(), removalHost->side.journal.begin())) << removalHost->side.journal[0];
        // The one difference between the rounds: a clip that script still holds leaves the tree
        // whole, and one that nobody holds is destroyed.
        EXPECT_EQ(clip->destroyed(), !referenced);
        if (referenced) {
            EXPECT_TRUE(clip->hasFlags(SObject::kDetached));
            EXPECT_EQ(clip->parent(), nullptr);
            EXPECT_NE(clip->firstChild(), nullptr) << "its subtree stays with it";
        }
        removalHost->side.referenced.clear();
    }
}

TEST_F(ChildRemovalTest, ScriptRemovalReenteredRaises2094AndGoesOn)
{
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kRemovalSquare + "place 1 depth 1 name \"a\"\nplace 1 depth 2 name \"b\"\nframe\n", true);
    SObject* root = movie->displayNode();
    SObject* a = childNamed(root, "a");
    holdScriptObject(a);
    // Put into a slot as a pressed button, so the test can also see that removal empties the slot.
    list->trackButton(DisplayList::kTrackedA, a, 3);
    removalHost->side.reenter = true;

    ChildRemoval::removeDisplayObject(a, true);
    // The outer call sends 93, and its handler calls the removal again. The nested call raises
    // 2094, goes on, sends 93 and 94 and completes the removal. When the outer call resumes there
    // is nothing left to do, so there is one 94 and not two.
    EXPECT_EQ(removalHost->side.journal, (std::vector<std::string>{"93 a", "error 2094", "93 a", "94 a"}))
        << "the outer call finds the node off the stage and gone from its parent";
    EXPECT_EQ(childrenOf(root), "2:b ");
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_TRUE(a->hasFlags(SObject::kDetached | SObject::kScriptControlled));
    // The mark that a removal is under way must not outlast it, as the node may be added and
    // removed again later.
    EXPECT_FALSE(a->hasFlags(SObject::kBeingRemoved));
    // Off the tree the node no longer has the depth the timeline gave it, but the one for nodes
    // inserted by script. It is detached and not destroyed, although nothing in referenced holds
    // it.
    EXPECT_EQ(a->depth(), SObject::kInsertedByScriptDepth);
    EXPECT_FALSE(a->destroyed());
    EXPECT_EQ(list->trackedButton(DisplayList::kTrackedA), nullptr);
}

TEST_F(ChildRemovalTest, AddingIntoItsOwnChildRaises2150AndChangesNothing)
{
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kRemovalSquare
                                    + "sprite 2\n  place 1 depth 1 name \"inner\"\n  frame\nend\nplace 2 depth 1 name \"box\"\nframe\n",
                                true);
    SObject* root = movie->displayNode();
    SObject* box = root->firstChild();
    holdScriptObject(box);
    const std::string before = childrenOf(root) + "/" + childrenOf(box);
    // First the box is added to its own child, then to itself. Either would close a loop in the
    // tree, and a walk along the parents or children would not end.
    ChildRemoval::addChildAt(box, box->firstChild(), 0, true);
    ChildRemoval::addChildAt(box, box, 0, true);
    // Two errors and no events: the check comes before the node is taken from its old parent, so a
    // refused call leaves no trace.
    EXPECT_EQ(removalHost->side.journal, (std::vector<std::string>{"error 2150", "error 2150"}));
    EXPECT_EQ(childrenOf(root) + "/" + childrenOf(box), before);

    // With the box off the root the loop would be just as real, so the check has to follow the
    // parents of the new container and not depend on being on the stage.
    ChildRemoval::removeDisplayObject(box, false);
    removalHost->side.journal.clear();
    ChildRemoval::addChildAt(box, box->firstChild(), 0, true);
    EXPECT_EQ(removalHost->side.journal, std::vector<std::string>{"error 2150"}) << "a detached node too";
    EXPECT_EQ(box->firstChild()->firstChild(), nullptr);
}

TEST_F(ChildRemovalTest, AddingAtAnIndexMovesTheNodeWithItsEvents)
{
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kRemovalSquare
                                    + "sprite 2\n  place 1 depth 1 name \"x\"\n  place 1 depth 2 name \"y\"\n  frame\nend\n"
                                      "place 2 depth 1 name \"box\"\nplace 1 depth 2 name \"a\"\nframe\n",
                                true);
    SObject* root = movie->displayNode();
    SObject* box = childNamed(root, "box");
    SObject* a = childNamed(root, "a");
    holdScriptObject(a);
    uint64_t count = 0;
    // Makes the box keep a child list. Without one there would be nothing to patch, and the check
    // below would read "stale".
    box->getChildList(count);
    // Index 1 counts children, not depths, so a goes between x at 0 and y at 1. It gets the script
    // depth -61440 there, which leaves the chain no longer sorted by depth.
    ChildRemoval::addChildAt(a, box, 1, true);
    EXPECT_EQ(childrenOf(root), "1:box ");
    EXPECT_EQ(childrenOf(box), "1:x -61440:a 2:y ");
    EXPECT_EQ(a->parent(), box);
    EXPECT_TRUE(a->hasFlags(SObject::kScriptControlled | SObject::kCacheRedraw | SObject::kChanged));
    EXPECT_EQ(listedChildrenOf(box), "x a y ") << "the kept list takes the child in its place";
    // The events of leaving, 93 and 94, come before the events of arriving, 7 and 8: the node is
    // fully out of the root before it enters the box.
    EXPECT_EQ(removalHost->side.journal, (std::vector<std::string>{"93 a", "94 a", "7 a", "8 a"}));

    // Without a the box has two children, so the highest index in range is 2. Index 3 is accepted
    // and means the end.
    ChildRemoval::addChildAt(a, box, 3, false);
    EXPECT_EQ(childrenOf(box), "1:x 2:y -61440:a ") << "past the last child: at the end";
}

// A child moved into a 3-D container, or a 3-D child moved into a flat
// container inside one, gives every node between the 3-D ones a 3-D target.
TEST_F(ChildRemovalTest, AddedChildrenGiveTheNodesBetweenThreeDNodesTargets)
{
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kRemovalSquare
                                    + "sprite 3\n  place 1 depth 1 name \"x\"\n  frame\nend\n"
                                      "sprite 4\n  place 3 depth 1 name \"inner\"\n  frame\nend\n"
                                      "place 4 depth 1 name \"box\"\nplace 3 depth 2 name \"deep\"\n"
                                      "place 3 depth 3 name \"card\"\nframe\n",
                                true);
    SObject* root = movie->displayNode();
    SObject* box = childNamed(root, "box");
    SObject* inner = childNamed(box, "inner");
    SObject* deep = childNamed(root, "deep");
    SObject* card = childNamed(root, "card");
    ASSERT_TRUE(box && inner && deep && card);
    // The box is a 3-D node with flat content, deep is flat with a 3-D child, and card is itself
    // 3-D. Before the moves no flat node has 3-D nodes both above and below it, so neither deep
    // nor inner has a target.
    box->ensure3DTransform();
    childNamed(deep, "x")->ensure3DTransform();
    card->ensure3DTransform();
    EXPECT_FALSE(deep->has3DTarget());
    EXPECT_FALSE(inner->has3DTarget());

    // Now deep has the box above it and its own child below. The node inner is under the box too
    // but has only a flat child, so it stays without a target.
    ChildRemoval::addChildAt(deep, box, 0, false);
    EXPECT_TRUE(deep->has3DTarget()) << "between the box and its own 3-D child";
    EXPECT_FALSE(inner->has3DTarget());
    // Here the container has to be given the target and not the moved node: the arrival of card
    // puts a 3-D node below inner.
    ChildRemoval::addChildAt(card, inner, 0, false);
    EXPECT_TRUE(inner->has3DTarget()) << "between the box and the card";
}

// Moves within a container, moves between containers and removals patch
// the kept child lists, which then read as a rebuild from the chain would.
TEST_F(ChildRemovalTest, KeptChildListsFollowMovesAndRemovals)
{
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kRemovalSquare
                                    + "sprite 2\n  place 1 depth 1 name \"p\"\n  place 1 depth 2 name \"q\"\n"
                                      "  place 1 depth 3 name \"r\"\n  place 1 depth 4 name \"s\"\n  frame\nend\n"
                                      "sprite 3\n  place 1 depth 1 name \"t\"\n  frame\nend\n"
                                      "place 2 depth 1 name \"box\"\nplace 3 depth 2 name \"other\"\nframe\n",
                                true);
    SObject* root = movie->displayNode();
    SObject* box = childNamed(root, "box");
    SObject* other = childNamed(root, "other");
    // Both containers build their lists before the first step, and each step afterwards must patch
    // them; a list dropped instead would read "stale" and fail.
    for (SObject* container : {box, other}) {
        uint64_t count = 0;
        container->getChildList(count);
        for (SObject* child = container->firstChild(); child; child = child->nextSibling())
            holdScriptObject(child);
    }
    struct Step {
        const char* name;
        const char* into; // "box", "other", or null for a removal
        uint64_t index;
        const char* box;
        const char* other;
    };
    // The index counts places after the node has been taken out. Moving s to 2 in "s p q r" first
    // leaves "p q r" and then gives "p q s r"; moving p to 3 in "p q s r" leaves "q s r" and puts
    // p at the end. The steps build on one another.
    for (const Step& step : {Step{"s", "box", 0, "s p q r ", "t "}, Step{"s", "box", 2, "p q s r ", "t "},
                             Step{"p", "box", 3, "q s r p ", "t "}, Step{"q", "other", 0, "s r p ", "q t "},
                             Step{"t", "box", 1, "s t r p ", "q "}, Step{"r", nullptr, 0, "s t p ", "q "},
                             Step{"s", "other", 1, "t p ", "q s "}}) {
        // The node may be in either container by now. Names are unique across both, and r, which
        // step six removes, is not used after it.
        SObject* node = childNamed(box, step.name) ? childNamed(box, step.name) : childNamed(other, step.name);
        ASSERT_NE(node, nullptr) << step.name;
        if (step.into)
            ChildRemoval::addChildAt(node, std::string(step.into) == "box" ? box : other, step.index, true);
        else
            ChildRemoval::removeDisplayObject(node, true);
        const std::string where = std::string(step.name) + " to " + (step.into ? step.into : "nowhere");
        EXPECT_EQ(listedChildrenOf(box), step.box) << where;
        EXPECT_EQ(listedChildrenOf(other), step.other) << where;
        // The texts above show that the lists are as expected, this that they agree with the chain
        // itself, from which a rebuild would start.
        for (SObject* container : {box, other}) {
            std::string chain;
            for (SObject* child = container->firstChild(); child; child = child->nextSibling())
                chain += nodeName(child) + " ";
            EXPECT_EQ(listedChildrenOf(container), chain) << where;
        }
    }
}

TEST_F(ChildRemovalTest, SwapDepthsTradesPlacesOrMovesToAnEmptyDepth)
{
    struct Case {
        int32_t from;
        int32_t to;
        std::string after;
    };
    // Two occupied depths trade places in either order. An empty target takes the node, which
    // moves along the chain if needed, as from 5 to 12 behind b and c. An empty source, 6, changes
    // nothing.
    for (const Case& c : {Case{5, 7, "5:b 7:a 9:c "}, Case{7, 5, "5:b 7:a 9:c "}, Case{5, 6, "6:a 7:b 9:c "},
                          Case{5, 12, "7:b 9:c 12:a "}, Case{6, 7, "5:a 7:b 9:c "}}) {
        ScriptPlayer* movie = start(std::string("movie version 8\n") + kRemovalSquare
                                    + "place 1 depth 5 name \"a\"\nplace 1 depth 7 name \"b\"\nplace 1 depth 9 name \"c\"\nframe\n");
        SObject* root = movie->displayNode();
        ChildRemoval::swapDepths(root, c.from, root, c.to);
        EXPECT_EQ(childrenOf(root), c.after) << c.from << " to " << c.to;
        EXPECT_TRUE(root->hasFlags(SObject::kChildListStale));
    }
}

TEST_F(ChildRemovalTest, RewindKeepsAlikePlacementsAndRemovesWhatTheEarlierFrameLacks)
{
    ScriptPlayer* movie = start(std::string("movie version 8\n") + kRemovalSquare
                                + "button 3 version 2\n  record 1 depth 1 up\nend\n"
                                  "place 3 depth 1 name \"button\"\nplace 1 depth 2\nplace 1 depth 3\nframe\n"
                                  "place 1 depth 4\nplace depth 3 move matrix translate 3px 0\nframe\n");
    SObject* root = movie->displayNode();
    SObject* button = root->firstChild();
    SObject* still = button->nextSibling();
    SObject* moved = still->nextSibling();
    constexpr int32_t kOverDown = 3;
    // The pressed state is put on the node and in the slot together, as tracking would do. The
    // rewind has to keep both.
    button->setButtonStateField(kOverDown);
    list->trackButton(DisplayList::kTrackedB, button, kOverDown);

    movie->gotoFrame(1);
    ASSERT_EQ(childrenOf(root), "1:button 2:- 3:- 4:- ");
    // Moves the child the second frame placed at depth 4 up to 16384, into the range that belongs
    // to script. From there on the rewind may not remove it, although the first frame lacks it.
    ChildRemoval::swapDepths(root, 4, root, SObject::kFirstScriptDepth);
    SObject* inserted = hold(SObject::create(player));
    // Index 4 is behind all four children, so the rewind also meets a script child after the last
    // one the timeline placed.
    ChildRemoval::addChildAt(inserted, root, 4, false);
    movie->gotoFrame(0);
    EXPECT_EQ(childrenOf(root), "1:button 2:- 3:- 16384:- -61440:- ")
        << "script depths stay, also after the last timeline child; the timeline's depth 4 went";
    EXPECT_EQ(root->firstChild(), button);
    EXPECT_EQ(button->buttonState(), kOverDown) << "its pressed state too";
    EXPECT_EQ(list->trackedButton(DisplayList::kTrackedB), button);
    EXPECT_EQ(button->nextSibling(), still) << "placed alike";
    // The second frame moved this child by 3px, so its placement differs from that of the first
    // frame. It is replaced by a new node with tx 0, while its neighbour, placed alike in both, is
    // the same object as before.
    EXPECT_NE(still->nextSibling(), moved) << "placed elsewhere before: the earlier frame's object";
    EXPECT_EQ(still->nextSibling()->matrix().tx, 0);
    // The rewind is over when gotoFrame returns, so the list may neither say that it is finishing
    // one nor point to one.
    EXPECT_FALSE(list->finishingRebuild());
    EXPECT_EQ(list->pendingRebuild(), nullptr);
}

// A child the timeline takes off, by a remove record or a rewind, gives up
// its name. Rewound, a script movie brings back the earlier frame's clip
// where a later frame put a clip of another symbol; an older movie's sprite
// stays, whatever it shows.
TEST_F(ChildRemovalTest, TimelineRemovalsGiveUpTheirNamesAndARewoundScriptMovieBringsBackItsEarlierClip)
{
    // Both movies give up "first" at the remove record on the way forward. Only the script movie
    // also gives up "second" on the way back, where it exchanges the clip for one of the earlier
    // symbol.
    const struct {
        bool script3;
        const char* rewound;
        const char* unbound;
    } cases[] = {
        {true, "1:first ", "first second "},
        {false, "1:second ", "first "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script3 ? "script movie" : "older movie");
        removalHost->side.unbound.clear();
        ScriptPlayer* movie = start(std::string("movie version 10\n") + kRemovalSquare
                                        + "sprite 2\n  place 1 depth 1\n  frame\nend\n"
                                          "sprite 3\n  place 1 depth 1\n  frame\nend\n"
                                          "place 2 depth 1 name \"first\"\nframe\n"
                                          "remove depth 1\nplace 3 depth 1 name \"second\"\nframe\n",
                                    c.script3);
        // Run forward first, so that the second frame's remove record takes "first" off before the
        // rewind begins.
        movie->gotoFrame(1);
        ASSERT_EQ(childrenOf(movie->displayNode()), "1:second ");
        movie->gotoFrame(0);
        EXPECT_EQ(childrenOf(movie->displayNode()), c.rewound);
        EXPECT_EQ(removalHost->side.unbound, c.unbound);
    }
}

// Two rewinds nest on the stack, then the heap's abort runs: the entry
// frame's undo list, then the long jump past both.
[[noreturn]] __attribute__((noinline)) void abortInsideNestedRewinds(TVgc::HeapEntryFrame& frame, DisplayList* list,
                                                                     SObject* outerNode, SObject* innerNode)
{
    // The two rebuilds live on this function's stack, and both the list and the entry frame point
    // to them. The function is kept from being inlined so that its stack really is abandoned by
    // the jump.
    TimelineRebuild outer(list, outerNode);
    TimelineRebuild inner(list, innerNode);
    EXPECT_EQ(list->pendingRebuild(), &inner);
    EXPECT_TRUE(frame.isTracked(&outer));
    EXPECT_TRUE(frame.isTracked(&inner));
    // The long jump runs no destructors, so the frame's undo list has to take both rebuilds off
    // the display list first. Without it the list would go on pointing into dead stack.
    frame.unwindAll();
    std::longjmp(frame.jmpbuf(), 1);
}

TEST_F(ChildRemovalTest, AbortJumpingPastRewindsLeavesTheListNamingNone)
{
    ScriptPlayer* movie = start(std::string("movie version 8\n") + kRemovalSquare + "sprite 2\n  place 1 depth 1\n  frame\nend\n"
                                + "place 2 depth 1\nframe\n");
    SObject* root = movie->displayNode();
    SObject* sprite = root->firstChild();
    ASSERT_NE(sprite, nullptr);
    // Volatile, because setjmp returns twice here and an ordinary local could be kept in a
    // register across the jump.
    volatile bool jumped = false;
    // The first return is 0 and goes into the abort; the second, after the jump, is 1 and takes
    // the other branch.
    if (setjmp(frame->jmpbuf()) == 0)
        abortInsideNestedRewinds(*frame, list, root, sprite);
    else
        jumped = true;
    ASSERT_TRUE(jumped);
    EXPECT_EQ(list->pendingRebuild(), nullptr) << "no pointer into the abandoned stack";
    EXPECT_FALSE(TimelineRebuild::isPending(root));
    {
        // A new rebuild must still register and finish after the abort. The inner scope ends it
        // before the last check.
        TimelineRebuild later(list, root);
        EXPECT_EQ(list->pendingRebuild(), &later);
        later.finish();
    }
    EXPECT_EQ(list->pendingRebuild(), nullptr);
}

// Handles no events. It serves to have new sprites queued on the load list, whose order the test
// reads.
class LoadQueueObject : public TimelineScriptObject {
public:
    SecurityContext* securityContext() const override { return context; }
    uint32_t handledEvents() const override { return 0; }
    SecurityContext* context = nullptr;
};

TEST_F(ChildRemovalTest, NewObjectsOfARewindInitialiseAtTheMergeParentsFirst)
{
    // A local object handed to the host by address, so the pointer in the host is cleared again
    // before the test returns.
    LoadQueueObject loads;
    loads.context = unloadHandler.context;
    removalHost->timelineObject = &loads;
    ScriptPlayer* movie = start(std::string("movie version 8\n") + kRemovalSquare + "sprite 2\n  place 1 depth 1\n  frame\nend\n"
                                + "sprite 4\n  place 2 depth 1 name \"inner\"\n  frame\nend\n"
                                  "place 4 depth 1 name \"outer\"\nplace 2 depth 2 name \"kept\"\nframe\nremove depth 1\nframe\n");
    SObject* kept = childNamed(movie->displayNode(), "kept");
    movie->gotoFrame(1);
    // Drops the blocks queued while the movie first ran, so that what is counted below comes from
    // the rewind alone.
    host->player()->actionLists().load->clear();
    movie->gotoFrame(0);
    // The rewind replays the placing of both outer and kept, but kept is still there and is merged
    // with its replayed copy. That leaves outer and the inner sprite within it: 2 and not 3.
    ASSERT_EQ(host->player()->actionLists().load->count(), 2) << "nothing queued for the replayed copy of the kept sprite";
    std::vector<std::string> order;
    // A block names a script thread, so the clip's name is reached through that thread's display
    // node.
    for (const ActionBlock* block = host->player()->actionLists().load->head(); block; block = block->next)
        order.push_back(nodeName(block->target->displayNode()));
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner"})) << "the kept sprite is not initialised again";
    EXPECT_EQ(childNamed(movie->displayNode(), "kept"), kept);
    host->player()->actionLists().load->clear();
    removalHost->timelineObject = nullptr;
}

TEST_F(ChildRemovalTest, DirtyWalkWaitsForTheDebuggerAndMarksChangesForTelemetry)
{
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kRemovalSquare + "place 1 depth 1 name \"a\"\nframe\n");
    // The walk starts at the list's root node, so the movie is made its root to have a included.
    list->setRootMovie(movie);
    SObject* a = childNamed(movie->displayNode(), "a");
    removalHost->telemetry = true;
    // While the debugger holds the player the walk must leave the change marks alone, or the
    // change would be lost for the walk after it.
    removalHost->holdsPlayer = true;
    list->rootNode()->collectDirtyRegions(list->stageMatrix(), 0);
    EXPECT_TRUE(a->hasFlags(SObject::kChanged)) << "a stopped player's walk waits";
    removalHost->holdsPlayer = false;
    list->rootNode()->collectDirtyRegions(list->stageMatrix(), 0);
    // A walk that runs uses up kChanged and leaves kChangedThisFrame in its place.
    EXPECT_TRUE(a->hasFlags(SObject::kChangedThisFrame));
    EXPECT_FALSE(a->hasFlags(SObject::kChanged));
    // Nothing changed since the last walk, so the mark for this frame has to go, also when the
    // walk is told that the nodes are hidden from above.
    list->rootNode()->collectDirtyRegions(list->stageMatrix(), SObject::kHiddenAbove);
    EXPECT_FALSE(a->hasFlags(SObject::kChangedThisFrame)) << "unchanged when walked again";
}

TEST_F(ChildRemovalTest, PlacementsAreEqualOnlyWhenExactlyAlike)
{
    MATRIX fixed;
    MATRIX::setTranslation(40, 20, fixed, nullptr);
    fixed.form = MATRIX::kFixed;
    MATRIX floating = fixed;
    // The same translation in floating form. Equality is about the placement and not how the
    // matrix stores it, so this pair is expected to be equal.
    MATRIX::toFloat(floating);
    MATRIX shifted = fixed;
    // One unit of difference, 41 against 40, is enough to make placements differ; there is no
    // tolerance.
    shifted.tx += 1;
    ColorTransform plain;
    ColorTransform tinted;
    tinted.red.offset = 1;
    tinted.flags = 2;
    // The matrices and transforms are held by reference, so each case names the locals above,
    // which outlive the loop. The first colour transform is plain in all five.
    struct Case {
        const MATRIX& m1;
        const MATRIX& m2;
        const ColorTransform& ct2;
        bool equal;
    };
    for (const Case& c : {Case{fixed, fixed, plain, true}, Case{fixed, floating, plain, true}, Case{floating, floating, plain, true},
                          Case{fixed, shifted, plain, false}, Case{fixed, fixed, tinted, false}})
        EXPECT_EQ(TimelineRebuild::placementsEqual(c.m1, c.m2, plain, c.ct2), c.equal);
}

} // namespace
} // namespace coreplayer::test
