/*
 * Follows an SObject through its life: the auxiliary record it shares with other new nodes until a
 * setting differs, the marks a change sends up the tree and to the display list, its links to
 * masks, timelines, characters and script objects, and the teardown that undoes them. Trees are
 * built by adopt, which sets the links directly. Some tests give nodes or movies pointers to
 * objects on the stack and must take these back before the objects go out of scope.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/display/DisplayList.h"
#include "player/display/GraphicsCommandList.h"
#include "player/display/RenderTarget.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ChildRemoval.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/RCObject.h"
#include "tests/player/swf/TestMovieRoot.h"

namespace coreplayer {
namespace {

class DisplayTestCounted : public TVgc::RCObject {};

class DisplayObjectTest : public PlayerFixture {
protected:
    SObject* node() { return hold(SObject::create(player)); }
    ScriptPlayer* movie() { return hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player)); }
    ScriptThread* sprite(ScriptPlayer* owner)
    {
        ScriptThread* thread = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptThread);
        thread->attachToMovie(owner);
        return thread;
    }

    // parent's first child, with the parent link.
    static void adopt(SObject* parent, SObject* child)
    {
        child->setNextSibling(parent->firstChild());
        parent->setFirstChild(child);
        child->setParent(parent);
    }
};

TEST_F(DisplayObjectTest, NewNodesShareTheDefaultRecordUntilOneWritesADifferentValue)
{
    SObject* a = node();
    SObject* b = node();
    EXPECT_EQ(a->auxWord(), b->auxWord());
    EXPECT_EQ(a->auxWord() & 1, 1u);
    EXPECT_EQ(a->kind(), -1);
    EXPECT_EQ(a->name().bits, ScriptAtom::kUndefined);
    EXPECT_TRUE(a->bounds().isEmpty());

    // Writing a default value must be recognised as no change; otherwise each node touched by such
    // a write would get a record of its own. All the writes go to the same node, so one that made
    // a record would also fail the rows after it.
    const std::pair<std::string, std::function<void(SObject*)>> defaultWrites[] = {
        {"tab index -1", [](SObject* n) { n->setTabIndex(-1); }},
        {"blend mode normal", [](SObject* n) { n->setBlendModeCode(1); }},
        {"clip depth 0", [](SObject* n) { n->setClipDepth(0); }},
        {"morph ratio 0", [](SObject* n) { n->setMorphRatio(0); }},
        {"identity colour transform", [](SObject* n) { n->setColorTransform(ColorTransform()); }},
        {"empty scale-9 grid", [](SObject* n) { n->setScale9Grid(SRECT()); }},
        {"focus rectangle not set", [](SObject* n) { n->setFocusRectSetting(-1); }},
        {"no cache matrix", [](SObject* n) { n->setCacheAsBitmapMatrix(nullptr); }},
        {"no mask", [](SObject* n) { n->setMask(nullptr); }},
    };
    for (const auto& [what, write] : defaultWrites) {
        write(a);
        EXPECT_FALSE(a->ownsAuxiliaryRecord()) << what;
    }

    // The first value that differs gives the node its own record, filled with the defaults apart
    // from that value. The other node still reads -1 from the shared one.
    a->setTabIndex(3);
    EXPECT_TRUE(a->ownsAuxiliaryRecord());
    EXPECT_EQ(a->aux().tabIndex, 3);
    EXPECT_EQ(a->aux().blendMode, 1) << "a new record holds the defaults";
    EXPECT_FALSE(b->ownsAuxiliaryRecord());
    EXPECT_EQ(b->aux().tabIndex, -1);
}

TEST_F(DisplayObjectTest, DrawingIsMadeOnceOnDemandAndReplacingItTakesTheNewOne)
{
    SObject* n = node();
    EXPECT_EQ(n->graphics(), nullptr);
    EXPECT_FALSE(n->ownsAuxiliaryRecord()) << "asking does not make a record";
    GraphicsCommandList* made = n->ensureGraphics();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->recordCount(), 0);
    EXPECT_EQ(n->ensureGraphics(), made);
    EXPECT_EQ(n->graphics(), made);
    EXPECT_EQ(node()->graphics(), nullptr) << "the shared record stays without a drawing";

    // The test does not delete this list: setGraphics hands it over to the node.
    auto* replacement = new GraphicsCommandList(n->getSwfVersion());
    n->clearFlags(SObject::kChanged);
    n->setGraphics(replacement);
    EXPECT_EQ(n->graphics(), replacement);
    EXPECT_TRUE(n->hasFlags(SObject::kChanged)) << "a replaced drawing is a change";
    n->setGraphics(nullptr);
    EXPECT_EQ(n->graphics(), nullptr);
}

TEST_F(DisplayObjectTest, FocusRectangleSettingKeepsTwoBits)
{
    SObject* n = node();
    EXPECT_EQ(n->focusRectSetting(), -1);
    // Three answers have to fit: -1 for not set, 0 and 1. The steps go from 1 to 0 to -1, so bits
    // left over from the value before would show.
    n->setFocusRectSetting(1);
    EXPECT_EQ(n->focusRectSetting(), 1);
    n->setFocusRectSetting(0);
    EXPECT_EQ(n->focusRectSetting(), 0);
    n->setFocusRectSetting(-1);
    EXPECT_EQ(n->focusRectSetting(), -1);
}

TEST_F(DisplayObjectTest, ScriptBooleansReadTheirFallbackUntilStoredAndKeepApart)
{
    using Bool = SObject::ScriptBool;
    SObject* n = node();
    // Each boolean has three states: none, false and true. Where a read must prove that something
    // is stored, it passes the fallback opposite to the stored value.
    EXPECT_TRUE(n->getScriptBoolProperty(Bool::kTabChildren, true));
    EXPECT_FALSE(n->getScriptBoolProperty(Bool::kTabEnabled, false));
    n->setScriptBoolProperty(Bool::kTabEnabled, false);
    EXPECT_TRUE(n->ownsAuxiliaryRecord()) << "a stored false is not the same as none";
    EXPECT_FALSE(n->getScriptBoolProperty(Bool::kTabEnabled, true));
    n->setScriptBoolProperty(Bool::kEnabled, true);
    EXPECT_TRUE(n->getScriptBoolProperty(Bool::kEnabled, false));
    EXPECT_FALSE(n->getScriptBoolProperty(Bool::kTabEnabled, true));
    // Not stored on this node, so the fallback comes back even though the node now has its own
    // record with two other booleans in it.
    EXPECT_TRUE(n->getScriptBoolProperty(Bool::kUseHandCursor, true));
    EXPECT_FALSE(node()->getScriptBoolProperty(Bool::kEnabled, false)) << "the shared record stays untouched";
}

TEST_F(DisplayObjectTest, DirtyMarksClimbToTheFirstAncestorAlreadyMarked)
{
    SObject* top = node();
    SObject* marked = node();
    SObject* middle = node();
    SObject* leaf = node();
    adopt(top, marked);
    adopt(marked, middle);
    adopt(middle, leaf);
    // setFlags marks this node alone, so top stays unmarked. A walk that went on past this node
    // would mark top and fail the last check.
    marked->setFlags(SObject::kDescendantChanged);

    leaf->setDirty(SObject::kChanged);
    EXPECT_TRUE(leaf->hasFlags(SObject::kChanged));
    EXPECT_FALSE(leaf->hasFlags(SObject::kDescendantChanged)) << "the start node gets no descendant mark";
    EXPECT_TRUE(middle->hasFlags(SObject::kDescendantChanged));
    EXPECT_FALSE(middle->hasFlags(SObject::kChanged));
    EXPECT_FALSE(top->hasFlags(SObject::kDescendantChanged)) << "the walk stops at the marked ancestor";
}

TEST_F(DisplayObjectTest, DirtyNodeAsksItsDisplayListToRender)
{
    DisplayList* list = hold(DisplayList::create(player));
    RenderTarget* stage = list->stageTarget();
    stage->setRedraw(false);
    SObject* n = node();
    n->setRenderTarget(stage);
    n->setDirty(SObject::kChanged);
    EXPECT_TRUE(stage->needsRedraw());
    EXPECT_TRUE(list->needsCalc());
    n->destroy();
}

TEST_F(DisplayObjectTest, ChangedMaskMarksTheMaskedNodeOnlyWhenItIsBitmapCached)
{
    // Either cache flag is enough. A cache target without them, the round with 0, must not pass
    // the mask's change on.
    for (const uint32_t cacheFlags : {0u, uint32_t(RenderTarget::kCacheAsBitmap), uint32_t(RenderTarget::kFilters)}) {
        SObject* mask = node();
        SObject* masked = node();
        masked->setMask(mask);
        // Setting the mask may itself mark the masked node, so the marks are cleared and the last
        // check sees what the mask passed on.
        masked->clearFlags(SObject::kChanged | SObject::kMaskRelationChanged);
        EXPECT_TRUE(mask->hasFlags(SObject::kIsMask));
        EXPECT_EQ(masked->mask(), mask);
        RenderTarget* cache = RenderTarget::create(nullptr, cacheFlags);
        masked->setCacheTarget(cache);
        // Gives up the reference from create; the node holds the cache target from here on.
        cache->release();

        mask->setDirty(SObject::kChanged);
        EXPECT_EQ(masked->hasFlags(SObject::kChanged), cacheFlags != 0) << "cache flags " << cacheFlags;
        masked->destroy();
    }
}

TEST_F(DisplayObjectTest, DestroyingTwiceDoesNothingTheSecondTime)
{
    SObject* n = node();
    n->setTabIndex(2);
    n->setName(ScriptAtom::fromInt(7));
    n->destroy();
    EXPECT_TRUE(n->destroyed());
    const uint32_t flags = n->flags();
    const uintptr_t aux = n->auxWord();
    n->destroy();
    EXPECT_EQ(n->flags(), flags);
    EXPECT_EQ(n->auxWord(), aux);
}

TEST_F(DisplayObjectTest, TeardownLeavesADetachedNodeOnTheSharedRecord)
{
    SObject* shared = node();
    SObject* parent = node();
    SObject* n = node();
    adopt(parent, n);
    n->setTabIndex(4);
    n->setName(ScriptAtom::fromInt(1));
    SCharacter* owned = SCharacter::createRuntimeRecord(nullptr, SCharacter::kImageWrapperId, SCharacter::kBitmapWrapper,
                                                        SCharacter::kRuntimeTagCode);
    n->setCharacter(owned);
    // The flag makes teardown free the record. Nodes whose character lives on the stack, as in the
    // child list test, must not carry it.
    n->setFlags(SObject::kOwnsCharacter);
    EXPECT_EQ(n->kind(), SCharacter::kBitmapWrapper);

    n->destroy();
    EXPECT_EQ(n->character(), nullptr) << "the owned record is freed (the leak check sees it)";
    EXPECT_EQ(n->kind(), -1);
    EXPECT_EQ(n->auxWord(), shared->auxWord());
    EXPECT_EQ(n->parent(), nullptr);
    EXPECT_EQ(n->nextSibling(), nullptr);
    EXPECT_TRUE(n->hasFlags(SObject::kDetached));
    EXPECT_EQ(n->name().bits, ScriptAtom::kUndefined);
}

TEST_F(DisplayObjectTest, TeardownClearsTheMaskPartnerAndMarksItWhenAttached)
{
    for (const bool attached : {true, false}) {
        SObject* mask = node();
        SObject* masked = node();
        masked->setMask(mask);
        masked->clearFlags(SObject::kChanged | SObject::kMaskRelationChanged);
        // Both rounds must clear the link, or the masked node would point to a destroyed mask. The
        // change mark depends on the node: an attached one now looks different without its mask
        // and is marked, a detached one is left unmarked.
        if (!attached)
            masked->setFlags(SObject::kDetached);
        mask->destroy();
        EXPECT_EQ(masked->mask(), nullptr);
        EXPECT_FALSE(masked->hasFlags(SObject::kIsMask));
        EXPECT_EQ(masked->hasFlags(SObject::kChanged), attached) << (attached ? "attached" : "detached");
        EXPECT_EQ(mask->mask(), nullptr);
    }
}

TEST_F(DisplayObjectTest, TeardownEndsASpriteTimelineAndOnlyDetachesAMovie)
{
    ScriptPlayer* owner = movie();
    ScriptThread* timeline = sprite(owner);
    SObject* clip = node();
    clip->setThread(timeline);
    timeline->setDisplayNode(clip);
    clip->destroy();
    EXPECT_TRUE(timeline->timelineDestroyed());
    EXPECT_EQ(timeline->displayNode(), nullptr);
    EXPECT_EQ(clip->thread(), nullptr);

    SObject* root = node();
    // Here the movie itself serves as the node's thread. Teardown cuts the link from the movie to
    // the node but must not end the movie's timeline.
    root->setThread(owner);
    owner->setDisplayNode(root);
    root->destroy();
    EXPECT_FALSE(owner->timelineDestroyed());
    EXPECT_EQ(owner->displayNode(), nullptr);
}

TEST_F(DisplayObjectTest, VersionComesFromTheTimelinesMovie)
{
    SObject* n = node();
    // The answer depends on how far the chain reaches: 38 without a timeline, 0 for a timeline
    // without a movie, and the root's own version, 10, when the chain is complete.
    EXPECT_EQ(n->getSwfVersion(), 38) << "no timeline";
    ScriptThread* orphan = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptThread);
    n->setThread(orphan);
    EXPECT_EQ(n->getSwfVersion(), 0) << "a timeline without a movie";
    ScriptPlayer* owner = movie();
    test::TestMovieRoot root(10);
    owner->setRootObject(&root);
    n->setThread(owner);
    EXPECT_EQ(n->getSwfVersion(), 10);
    EXPECT_FALSE(n->hasFlags(SObject::kThreadRunsScriptVm));
    owner->setRunsScript3(true);
    // kThreadRunsScriptVm is a flag on the node, not on the movie, so the thread is set again
    // after the switch to bring the flag up to date.
    n->setThread(owner);
    EXPECT_TRUE(n->hasFlags(SObject::kThreadRunsScriptVm));
    n->setThread(nullptr);
    owner->setRootObject(nullptr);
}

TEST_F(DisplayObjectTest, CollectedWeakScriptObjectReadsAsNone)
{
    SObject* n = node();
    SObject* child = node();
    adopt(n, child);
    auto* strong = new (gc) DisplayTestCounted;
    n->setScriptObject(strong);
    EXPECT_EQ(n->getScriptObject(), strong);

    // Only the node's weak reference leads to this object, so the collection takes it. The getter
    // must then answer null and not a dead pointer.
    child->setWeakScriptObject(new (gc) DisplayTestCounted);
    EXPECT_NE(child->getScriptObject(), nullptr);
    collectNow();
    EXPECT_EQ(child->getScriptObject(), nullptr);
    EXPECT_EQ(n->getScriptObject(), strong) << "a counted object is kept by its node";
    uint64_t count = 0;
    SObject* const* list = n->getChildList(count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(list[0], child);
    n->setScriptObject(nullptr);
}

TEST_F(DisplayObjectTest, ChildListLeavesOutHiddenVideoAboveVersion12)
{
    // 12 and 13 are the two sides of the limit: with 12 the hidden video is listed, with 13 it is
    // left out, although it stays in the sibling chain in both.
    for (const int32_t version : {12, 13}) {
        ScriptPlayer* owner = movie();
        test::TestMovieRoot root(version);
        owner->setRootObject(&root);
        SObject* container = node();
        container->setThread(owner);
        SCharacter video;
        video.kind = SCharacter::kVideo;
        video.video.videoFlags = SCharacter::kVideoHiddenFromChildList;
        SCharacter shape;
        SObject* videoChild = node();
        videoChild->setCharacter(&video);
        SObject* shapeChild = node();
        shapeChild->setCharacter(&shape);
        // adopt puts each child in front, so the chain is the shape and then the video, and
        // list[0] is the shape for both versions.
        adopt(container, videoChild);
        adopt(container, shapeChild);

        container->markChildListStale();
        EXPECT_TRUE(container->hasFlags(SObject::kChildListStale));
        uint64_t count = 0;
        SObject* const* list = container->getChildList(count);
        EXPECT_FALSE(container->hasFlags(SObject::kChildListStale));
        ASSERT_EQ(count, version > 12 ? 1u : 2u) << "version " << version;
        EXPECT_EQ(list[0], shapeChild);
        EXPECT_EQ(container->childListCount(), count);

        // Moves and removals patch the kept list as a rebuild would read,
        // an unlisted video in the chain between listed neighbours included.
        const auto kept = [container] {
            // Reads the list as it stands, without getChildList, which would rebuild a stale one.
            // A list that is no longer valid gives an empty result.
            std::vector<const SObject*> entries;
            for (uint64_t i = 0; container->childListValid() && i < container->childListCount(); ++i)
                entries.push_back(container->childListEntry(i));
            return entries;
        };
        const auto rebuilt = [container] {
            container->markChildListStale();
            uint64_t rebuiltCount = 0;
            SObject* const* entries = container->getChildList(rebuiltCount);
            return std::vector<const SObject*>(entries, entries + rebuiltCount);
        };
        ChildRemoval::addChildAt(videoChild, container, 0, false);
        // Taken before rebuilt() runs, because that replaces the kept list with a fresh one.
        std::vector<const SObject*> before = kept();
        EXPECT_EQ(before, rebuilt()) << "version " << version;
        // Leaves the video as the only child: version 12 lists it, version 13 has an empty list
        // with a child still in the chain.
        ChildRemoval::removeDisplayObject(shapeChild, false);
        before = kept();
        EXPECT_EQ(container->firstChild(), videoChild);
        EXPECT_EQ(videoChild->nextSibling(), nullptr);
        EXPECT_EQ(before, rebuilt()) << "version " << version;
        // The characters and the root are locals of this round; the nodes and the movie are held
        // by the fixture and must let go of them first.
        container->setThread(nullptr);
        owner->setRootObject(nullptr);
        videoChild->setCharacter(nullptr);
        shapeChild->setCharacter(nullptr);
    }
}

TEST_F(DisplayObjectTest, GrowingChildListKeepsEveryChildInChainOrder)
{
    SObject* container = node();
    SObject* children[9];
    for (SObject*& child : children) {
        child = node();
        adopt(container, child);
    }
    uint64_t count = 0;
    SObject* const* list = container->getChildList(count);
    ASSERT_EQ(count, 9u);
    // Each child went in front of the ones before, so list[0] is children[8] and list[8] is
    // children[0].
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(list[i], children[8 - i]);
}

} // namespace
} // namespace coreplayer
