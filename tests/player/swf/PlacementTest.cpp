/*
 * Builds small movies from text descriptions and checks the display tree that their placement tags
 * make. The fixture starts each movie on one display list, and the tests then step or seek its
 * timeline, call the placer directly, or ask nodes for bounds, events and perspective. A recording
 * host stands in for the script core: it writes down what it is told and answers with values the
 * test sets, so a test may have to set or replace it before it starts a movie. Coordinates in the
 * descriptions are in pixels when marked px, while nodes store twips, 20 to the pixel. Objects
 * that live on a test's stack are detached from the nodes before the test ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "player/core/util/StringRep16.h"
#include "vm/gc/SystemAlloc.h"
#include "player/display/DisplayList.h"
#include "player/display/PerspectiveProjection.h"
#include "player/display/RenderTarget.h"
#include "player/display/SObject.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/CharacterPlacer.h"
#include "player/swf/ChildRemoval.h"
#include "player/swf/FilterList.h"
#include "player/swf/PlaceInfo.h"
#include "player/swf/TagTestSupport.h"
#include "tests/player/display/RecordingRichEdit.h"
#include "vm/gc/RCObject.h"

namespace coreplayer::test {
namespace {

// Character 1, a square of 40 px or 800 twips on a side. It takes up id 1, so the descriptions
// number their other characters from 2.
const char* const kPlaceSquare = "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 40px 0\n  to 40px 40px\n  to 0 0\nend\n";

// Placement reports go to the journal inherited from the base host, while construction, frame
// script and layout requests go to frameWork, so a test can compare either sequence without the
// other mixed in.
class RecordingPlaceHost : public RecordingTagHost {
public:
    using RecordingTagHost::RecordingTagHost;
    void decodePlacementMetadata(ScriptPlayer*, PlaceInfo& info, const uint8_t*, int32_t length) override
    {
        // Only the length of the bytes is noted, and whether the character was already known when
        // they were handed over.
        journal.push_back("properties " + std::to_string(length) + (info.character ? " of a character" : ""));
    }
    // Each script object's record counts its node's depth and ten times it.
    void scriptListenerCounts(const SObject* node, int32_t& first, int32_t& second) const override
    {
        // The counts are added to what the caller passes in, since one pair of totals is carried
        // over the whole subtree.
        first += node->depth();
        second += 10 * node->depth();
    }
    void videoPlaybackChanged(SObject* node, bool started) override
    {
        // The node is named by its depth, so tests that read the journal give their videos
        // different depths.
        journal.push_back(std::string(started ? "video started " : "video stopped ") + std::to_string(node->depth()));
    }
    void scriptButtonStates(const SObject*, SObject* states[kButtonStateCount]) const override
    {
        // The caller's array is filled in full, with null for each state the test has not set.
        for (int32_t i = 0; i < kButtonStateCount; ++i)
            states[i] = buttonStates[i];
    }
    SObject* buttonStates[kButtonStateCount] = {};
    // The script core's frame lists, each node as its depth ("root" for a
    // movie's root).
    bool queueConstruction(SObject* node) override
    {
        frameWork.push_back("construct " + depthOf(node));
        // The answer tells the placer whether the script core took the node. With the default
        // false, nodes are offered but not kept.
        return takesConstructions;
    }
    void queueFrameScripts(SObject* node) override { frameWork.push_back("frames " + depthOf(node)); }
    bool wantsFrameScripts(const SObject*) const override { return toldOfFrames; }
    static std::string depthOf(const SObject* node)
    {
        // A root is known by its character's id. A node without a character falls through to its
        // depth.
        return node->character() && node->character()->id == SCharacter::kTimelineRootId ? "root" : std::to_string(node->depth());
    }
    void layoutForDeviceScale(SObject* node, RasterContext&, const MATRIX&) override
    {
        frameWork.push_back("layout " + depthOf(node));
    }
    std::vector<std::string> frameWork;
    // Set before the movie starts, because its first frame already offers its nodes.
    bool takesConstructions = false;
    bool toldOfFrames = false;
};

class PlacementTest : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        // The host needs the player that the base SetUp made, so it comes second. Tests with a
        // host of their own replace it before they start a movie.
        host = std::make_unique<RecordingPlaceHost>(player);
        list = hold(DisplayList::create(player));
    }

    // A movie on the test's display list, its first frame built.
    ScriptPlayer* start(const std::string& text, bool script3 = false) { return startOn(list, text, script3); }

    // depth:name@tx,ty[children] for every child, in chain order.
    static std::string tree(const SObject* node)
    {
        // Each child ends with a space, also inside brackets, and a node without a name shows as
        // "-". A sprite "clip" at 10 px, 10 px with an unnamed shape 1 px to the right gives
        // "1:clip@200,200[1:-@20,0 ] ".
        std::string out;
        for (const SObject* child = node->firstChild(); child; child = child->nextSibling()) {
            out += std::to_string(child->depth()) + ":" + nodeName(child) + "@" + std::to_string(child->matrix().tx) + ","
                + std::to_string(child->matrix().ty);
            if (child->firstChild())
                out += "[" + tree(child) + "]";
            out += " ";
        }
        return out;
    }

    // The least a direct placement needs: a character, a depth and an identity matrix. Callers add
    // what their case is about, such as an init object.
    PlaceInfo infoFor(SCharacter* character, int32_t depth)
    {
        PlaceInfo info;
        MATRIX::setIdentity(info.matrix, player);
        info.flags = PlaceInfo::kHasCharacter;
        info.character = character;
        info.depth = depth;
        return info;
    }

    DisplayList* list = nullptr;
    // Levels from 1: a background colour needs a priority above the first 0.
};

TEST_F(PlacementTest, FramesOfNestedSpritesBuildTheTree)
{
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kPlaceSquare
                                + "sprite 2\n  place 1 depth 1 matrix translate 1px 0\n  frame\n"
                                  "  place depth 1 move matrix translate 5px 0\n  frame\nend\n"
                                  "place 2 depth 1 name \"clip\" matrix translate 10px 10px\n"
                                  "place 1 depth 2\nframe\n"
                                  "place depth 1 move matrix translate 20px 10px\nframe\n"
                                  "remove depth 2\nframe\n");
    const SObject* root = movie->displayNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(list->rootNode()->firstChild(), root);
    EXPECT_EQ(movie->currentFrame(), 0);
    // The first frame is complete as soon as the movie has started, with the sprite's own first
    // frame built inside it: 10 px reads as 200 and the nested 1 px as 20.
    EXPECT_EQ(tree(root), "1:clip@200,200[1:-@20,0 ] 2:-@0,0 ");

    movie->advanceFrame(1);
    // Advancing the movie moves the clip but does not step the sprite inside it: the nested shape
    // stays at 20 and not at the 100 of the sprite's second frame.
    EXPECT_EQ(tree(root), "1:clip@400,200[1:-@20,0 ] 2:-@0,0 ");
    movie->advanceFrame(1);
    EXPECT_EQ(movie->currentFrame(), 2);
    EXPECT_EQ(tree(root), "1:clip@400,200[1:-@20,0 ] ");

    // Going back restores what later frames changed: the clip returns to 200 and the shape removed
    // from depth 2 is there again. A goto also leaves the movie stopped.
    movie->gotoFrame(0);
    EXPECT_EQ(movie->currentFrame(), 0);
    EXPECT_EQ(tree(root), "1:clip@200,200[1:-@20,0 ] 2:-@0,0 ") << "replayed from the first frame";
    EXPECT_FALSE(movie->isPlaying());
}

TEST_F(PlacementTest, GoingBackReplaysEarlierFramesAsSeeking)
{
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kPlaceSquare + "place 1 depth 1\nframe\nframe\n"
                                + "place depth 1 move matrix translate 3px 0\nframe\nframe\nframe\nframe\n");
    // Frame numbers count from 0, so 5 is the last of the six frames and the move belongs to frame
    // 2.
    movie->gotoFrame(5);
    EXPECT_EQ(movie->currentFrame(), 5);
    movie->gotoFrame(2);
    EXPECT_EQ(movie->currentFrame(), 2);
    // The seeking mark holds only while earlier frames are replayed. Left set, it would make later
    // frames pass as skipped ones.
    EXPECT_FALSE(movie->flags() & ScriptThread::kSeeking);
    EXPECT_EQ(tree(movie->displayNode()), "1:-@60,0 ");
    // A frame number below the first is taken as the first.
    movie->gotoFrame(-3);
    EXPECT_EQ(movie->currentFrame(), 0);
}

TEST_F(PlacementTest, EndOfTheTagsLoopsOrStops)
{
    // Three steps from frame 0 of two frames go 1, 0, 1 when looping, so the movie is still
    // playing. Without the loop flag it stops at 1. A movie of one frame has nowhere to go and
    // stops even with the flag set.
    struct Case {
        const char* frames;
        bool loop;
        int32_t frameAfter;
        bool playingAfter;
    } cases[] = {
        {"frame\nframe\n", true, 1, true},
        {"frame\nframe\n", false, 1, false},
        {"frame\n", true, 0, false},
    };
    for (const Case& c : cases) {
        ScriptPlayer* movie = start(std::string("movie version 10\n") + c.frames);
        // Movies start with the loop flag on, so the case without looping has to clear it before
        // the first step.
        if (!c.loop)
            movie->setFlags(movie->flags() & ~ScriptThread::kLoop);
        for (int i = 0; i < 3; ++i)
            movie->advanceFrame(1);
        EXPECT_EQ(movie->currentFrame(), c.frameAfter) << c.frames << (c.loop ? " looping" : "");
        EXPECT_EQ(movie->isPlaying(), c.playingAfter) << c.frames << (c.loop ? " looping" : "");
    }
}

TEST_F(PlacementTest, WaitingWhileStoppedRecordsTheFrameAskedFor)
{
    const Bytes bytes = describedMovieBytes(std::string("movie version 10\nframe\n") + kPlaceSquare + "frame\n");
    // The last ten bytes are held back, so the second frame cannot be completed yet.
    ScriptPlayer* movie = arrive(bytes, static_cast<int64_t>(bytes.size()) - 10);
    movie->setDisplayList(list);
    movie->stop();
    EXPECT_EQ(movie->seekToFrame(1, false), TagDispatcher::kWaiting);
    // The frame asked for is remembered while the movie is stopped, so the wait has a goal once
    // more data comes.
    EXPECT_EQ(movie->waitedFrame(), 1);
}

TEST_F(PlacementTest, PlayingMainTimelineAdvancesNoFurtherThanItsLoadedFrames)
{
    const Bytes bytes = describedMovieBytes(std::string("movie version 10\nframe\nframe\n") + kPlaceSquare + "frame\nframe\n");
    ScriptPlayer* movie = arrive(bytes, static_cast<int64_t>(bytes.size()) - 10);
    movie->setDisplayList(list);
    movie->stop();
    // Frame 3 lies past the data that has arrived. The stopped movie waits for exactly that frame,
    // which the later check under play is contrasted with.
    EXPECT_EQ(movie->seekToFrame(3, false), TagDispatcher::kWaiting);
    ASSERT_EQ(movie->waitedFrame(), 3) << "the data ran out while stopped";
    movie->play(false);
    // Ten steps would pass the end of the loaded data by far. A playing timeline limits its goal
    // to the frames it has, which replaces the 3 recorded before.
    movie->advanceFrame(10);
    EXPECT_EQ(movie->waitedFrame(), movie->framesLoaded()) << "the step asked for the last loaded frame, not ten on";
    EXPECT_TRUE(movie->isPlaying()) << "waiting for data does not stop it";
}

TEST_F(PlacementTest, ScriptMoviesNameTheirRootsInTurn)
{
    ScriptPlayer* first = start("movie version 10\nframe\n", true);
    ScriptPlayer* second = start("movie version 10\nframe\n", true);
    // The number goes up with each script movie on the same player, so two movies do not share a
    // root name.
    EXPECT_EQ(nodeName(first->displayNode()), "root1");
    EXPECT_EQ(nodeName(second->displayNode()), "root2");
    EXPECT_TRUE(first->displayNode()->hasFlags(SObject::kMovieRootOfScriptMovie));
    EXPECT_TRUE(first->flags() & ScriptThread::kOwnRoot);
}

TEST_F(PlacementTest, TakenDepthIsRefusedFromVersion6AndGoesInFrontBefore)
{
    for (const int version : {5, 6}) {
        ScriptPlayer* movie = start("movie version " + std::to_string(version) + "\n" + kPlaceSquare + "place 1 depth 3\nframe\n");
        SObject* root = movie->displayNode();
        // The tag already put a shape at depth 3, so this direct placement meets a taken depth.
        SObject* placed = CharacterPlacer::placeCharacter(player, root, infoFor(movie->findCharacter(1), 3));
        if (version >= 6) {
            EXPECT_EQ(placed, nullptr);
        } else {
            ASSERT_NE(placed, nullptr);
            EXPECT_EQ(root->firstChild(), placed) << "in front of the old one";
            // In version 5 both nodes stay in the chain with the same depth, the new one first.
            // Code that looks for a depth there can meet it twice.
            EXPECT_EQ(placed->nextSibling()->depth(), 3);
        }
    }
}

TEST_F(PlacementTest, SpritesGetInstanceNamesAndOlderShapesNone)
{
    ScriptPlayer* movie = start(std::string("movie version 8\n") + kPlaceSquare + "sprite 2\n  frame\nend\n"
                                + "place 2 depth 1\nplace 1 depth 2\nframe\n");
    // An unnamed sprite gets "instance1" because scripts can address it. In a version 8 movie a
    // shape has no such use and stays unnamed.
    EXPECT_EQ(tree(movie->displayNode()), "1:instance1@0,0 2:-@0,0 ");
}

TEST_F(PlacementTest, CacheAndFilterFlagsFollowTheVersion)
{
    // The version that counts is the root movie's, not the loaded movie's, which is 10 in each
    // case. Filters apply throughout. Caching asked for by the placement takes effect from 11, and
    // only from 12 does it survive a move record that does not ask for it.
    struct Case {
        int32_t version;
        uint32_t placed;
        uint32_t moved;
    } cases[] = {
        {10, RenderTarget::kFilters, RenderTarget::kFilters},
        {11, RenderTarget::kFilters | RenderTarget::kCacheAsBitmap, RenderTarget::kFilters},
        {12, RenderTarget::kFilters | RenderTarget::kCacheAsBitmap, RenderTarget::kFilters | RenderTarget::kCacheAsBitmap},
    };
    for (const Case& c : cases) {
        TestRootMovie& root = PlayerFixture::movie;
        // This has to be set before the movie starts, because the first placement reads it.
        root.version = c.version;
        ScriptPlayer* loaded = start(std::string("movie version 10\n") + kPlaceSquare
                                     + "place 1 depth 1 cache 1 filter blur blur_xy 4 4 passes 1\nframe\n"
                                       "place depth 1 move filter glow color #ff0000 blur_xy 2 2 strength 1 passes 1\nframe\n"
                                       "place depth 1 move filter glow color #ff0000 blur_xy 2 2 strength 1 passes 1\nframe\n");
        const SObject* node = loaded->displayNode()->firstChild();
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->aux().cacheTarget, nullptr);
        RenderTarget* cache = node->aux().cacheTarget;
        EXPECT_EQ(cache->cacheFlags(), c.placed) << "version " << c.version;
        ASSERT_EQ(cache->filters().count(), 1);
        EXPECT_EQ(cache->filters().records()[0], FilterList::kBlur);
        EXPECT_TRUE(cache->filtersChanged());
        // The mark is cleared by hand after each check, so that the next one shows what that
        // single frame did.
        cache->clearFiltersChanged();
        loaded->advanceFrame(1);
        EXPECT_EQ(cache->cacheFlags(), c.moved) << "version " << c.version << " after the move";
        ASSERT_EQ(cache->filters().count(), 1);
        EXPECT_EQ(cache->filters().records()[0], FilterList::kGlow) << "the move's list replaces the placed one";
        EXPECT_TRUE(cache->filtersChanged());
        cache->clearFiltersChanged();
        // The third frame repeats the second one's glow, so the lists compare equal and the target
        // is not marked again.
        loaded->advanceFrame(1);
        EXPECT_FALSE(cache->filtersChanged()) << "the same list again changes nothing";
    }
}

TEST_F(PlacementTest, MoveRecordsLeaveScriptControlledObjectsAlone)
{
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kPlaceSquare + "place 1 depth 1\nframe\n"
                                + "place depth 1 move matrix translate 9px 0\nframe\n");
    SObject* node = movie->displayNode()->firstChild();
    node->setFlags(SObject::kScriptControlled);
    movie->advanceFrame(1);
    // The move asks for 9 px, or 180 twips. The flag makes the record pass by, so the node stays
    // where it was placed.
    EXPECT_EQ(node->matrix().tx, 0);
}

TEST_F(PlacementTest, RecordsThatNameNothingPlaceNothing)
{
    // Three ways to name nothing: an id that no character has, a record that neither gives a
    // character nor moves one, and an image record whose character is a shape. Each is skipped,
    // and the movie goes on to its frame without aborting.
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kPlaceSquare
                                + "place 9 depth 1 raw\n"
                                  "place depth 2 flags 0x04 matrix translate 1px 1px raw\n"
                                  "place 1 depth 3 version 3 image\n"
                                  "frame\n");
    EXPECT_EQ(movie->displayNode()->firstChild(), nullptr);
    EXPECT_FALSE(player->life().aborting);
}

// A damaged movie's sprite that places itself, directly or through
// another, would build its first frame inside itself without end.
TEST_F(PlacementTest, SpritesAreNotPlacedInsideAnInstanceOfThemselves)
{
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kPlaceSquare
                                + "sprite 2\n  place 1 depth 1\n  place 2 depth 2\n  frame\nend\n"
                                  "sprite 3\n  place 4 depth 1 raw\n  frame\nend\n"
                                  "sprite 4\n  place 3 depth 1\n  place 1 depth 2\n  frame\nend\n"
                                  "place 2 depth 1 name \"self\"\n"
                                  "place 3 depth 2 name \"pair\"\n"
                                  "frame\n");
    // Sprite 2 keeps its square but not itself. Sprite 3 holds sprite 4, named instance1, whose
    // attempt to place 3 again is dropped while its square at depth 2 stays. Only the repeated
    // sprite is left out, not the rest of its frame.
    EXPECT_EQ(tree(movie->displayNode()), "1:self@0,0[1:-@0,0 ] 2:pair@0,0[1:instance1@0,0[2:-@0,0 ] ] ");
    EXPECT_FALSE(player->life().aborting);
}

TEST_F(PlacementTest, FirstPlaceObjectFormTakesAColourTransformOnlyWhenOneFollowsItsMatrix)
{
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kPlaceSquare
                                + "place 1 depth 1 version 1 matrix translate 1px 0\n"
                                  "place 1 depth 2 version 1 cxform mult 128 256 256 add 10 0 0\n"
                                  "place 9 depth 3 version 1 raw\nframe\n");
    EXPECT_EQ(tree(movie->displayNode()), "1:-@20,0 2:-@0,0 ") << "an unknown character places nothing";
    // The first record ends after its matrix, so its node must hold the identity transform,
    // multiplier 256 and offset 0, and not something read from the bytes of the next tag.
    const SObject* plain = movie->displayNode()->firstChild();
    const ColorTransform& identity = plain->aux().colorTransform;
    EXPECT_EQ(identity.flags, 0);
    EXPECT_EQ(identity.red.multiplier, 256);
    EXPECT_EQ(identity.red.offset, 0);
    const ColorTransform& tinted = plain->nextSibling()->aux().colorTransform;
    EXPECT_EQ(tinted.red.multiplier, 128);
    EXPECT_EQ(tinted.red.offset, 10);
    EXPECT_EQ(tinted.alpha.multiplier, 256) << "the first form has no alpha";
    EXPECT_EQ(tinted.flags, 3);
    EXPECT_FALSE(player->life().aborting);
}

TEST_F(PlacementTest, ImageRecordOfABitmapPlacesAWrapper)
{
    ScriptPlayer* movie = start("movie version 10\nbitmap 4 lossless solid 2 2 #ff0000\nplace 4 depth 1 version 3 image\nframe\n");
    const SObject* node = movie->displayNode()->firstChild();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->kind(), SCharacter::kBitmapWrapper);
    // The wrapper is a character made for this placement. It bears a shared id in place of the
    // bitmap's 4 and points back to the bitmap it shows.
    EXPECT_EQ(node->character()->id, SCharacter::kImageWrapperId);
    EXPECT_EQ(node->character()->wrappedBitmap, movie->findCharacter(4));
    // Since no dictionary entry holds the wrapper, the node is marked as its owner.
    EXPECT_TRUE(node->hasFlags(SObject::kOwnsCharacter));
}

TEST_F(PlacementTest, OlderMovieSkipsTheClassNameAndReadsTheId)
{
    ScriptPlayer* movie = start(std::string("movie version 8\n") + kPlaceSquare + "place 1 depth 1 class \"Hero\"\nframe\n");
    ASSERT_NE(movie->displayNode()->firstChild(), nullptr);
    // The class name is still read past, though a version 8 movie has no use for it. Otherwise the
    // fields after it would be taken from the wrong bytes.
    EXPECT_EQ(movie->displayNode()->firstChild()->character(), movie->findCharacter(1));
}

TEST_F(PlacementTest, PlaceObject4HandsRemainingBytesToTheScriptCore)
{
    start(std::string("movie version 10\n") + kPlaceSquare + "place 1 depth 1 version 4\nplace 1 depth 2 version 4 properties hex:0a0b0c\nframe\n",
          true);
    // There is one entry for two placements: the first record has nothing left after its ordinary
    // fields, so the host is not called for it. By the time of the call the character is already
    // resolved.
    EXPECT_EQ(host->journal, (std::vector<std::string>{"properties 3 of a character"}));
}

TEST_F(PlacementTest, ControlTagsRemoveLabelOrderAndColour)
{
    // The tags run in order within the one frame. Depth 1 is placed and removed before the frame
    // shows, so the removal must leave its neighbour at depth 2 with the tab index given to it.
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kPlaceSquare
                                + "place 1 depth 1\nplace 1 depth 2\ntab_index 2 7\nbackground #102030\nlabel \"intro\"\n"
                                  "remove depth 1 id 1\nframe\n");
    const SObject* only = movie->displayNode()->firstChild();
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(only->depth(), 2);
    EXPECT_EQ(only->nextSibling(), nullptr);
    EXPECT_EQ(only->aux().tabIndex, 7);
    EXPECT_EQ(list->backgroundColor(), 0x102030);
    ASSERT_NE(movie->frameLabel(), nullptr);
    EXPECT_STREQ(movie->frameLabel(), "intro");
}

} // namespace
} // namespace coreplayer::test

#include "player/swf/ActionList.h"

namespace coreplayer::test {
namespace {

TEST_F(PlacementTest, RemovedSpriteTimelineLeavesTheRegistryAndItsActions)
{
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kPlaceSquare + "sprite 2\n  place 1 depth 1\n  frame\nend\n"
                                + "place 2 depth 1\nframe\nremove depth 1\nframe\n");
    ScriptThread* sprite = movie->displayNode()->firstChild()->thread();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(host->player()->timelines().liveCount(), 2u) << "the movie and its sprite";
    ActionList::Queued call;
    call.target = sprite;
    call.context = hold(new (gc, SecurityContext::kAllocFlags) SecurityContext(nullptr, UrlResolution(), 10, false, false, nullptr, nullptr));
    // The call is queued while the sprite is still alive, so the removal in the next frame finds
    // an action that waits for it.
    host->player()->actionLists().frame->queueActions(*host, call);
    movie->advanceFrame(1);
    EXPECT_EQ(movie->displayNode()->firstChild(), nullptr);
    EXPECT_EQ(host->player()->timelines().liveCount(), 1u);
    // The queued action stays in its list but is neutralized: the count is still 1, yet nothing
    // will run on the removed timeline. Code that walks the list has to check for this.
    ASSERT_EQ(host->player()->actionLists().frame->count(), 1);
    EXPECT_TRUE(host->player()->actionLists().frame->head()->neutralized());
}

} // namespace
} // namespace coreplayer::test

#include "player/swf/TimelineScriptObject.h"

namespace coreplayer::test {
namespace {

// The least a timeline needs to have its load step queued: a security context, and no events of
// its own.
class InitOrderObject : public TimelineScriptObject {
public:
    explicit InitOrderObject(SecurityContext* context) : m_context(context) {}
    SecurityContext* securityContext() const override { return m_context; }
    uint32_t handledEvents() const override { return 0; }

private:
    SecurityContext* m_context;
};

class InitOrderHost : public RecordingPlaceHost {
public:
    using RecordingPlaceHost::RecordingPlaceHost;
    // The same object serves each timeline, which works here because the test looks only at the
    // order of the targets.
    TimelineScriptObject* newTimelineScriptObject(ScriptThread&) override { return &object; }
    InitOrderObject object{nullptr};
};

TEST_F(PlacementTest, SpritesQueueTheirLoadStepBeforeTheirChildren)
{
    auto* orderHost = new InitOrderHost(player);
    // The host is replaced before any movie starts, because script objects are asked for as
    // timelines are made. The fixture's pointer owns the new host, and orderHost only keeps its
    // full type.
    host.reset(orderHost);
    orderHost->object = InitOrderObject(hold(new (gc, SecurityContext::kAllocFlags)
                                                 SecurityContext(nullptr, UrlResolution(), 8, false, false, nullptr, nullptr)));
    start(std::string("movie version 8\n") + kPlaceSquare + "sprite 2\n  place 1 depth 1\n  frame\nend\n"
          + "sprite 3\n  place 2 depth 1 name \"inner\"\n  frame\nend\n"
          + "place 3 depth 1 name \"outer\"\nplace 2 depth 2 name \"second\"\nframe\n");
    std::vector<std::string> order;
    for (const ActionBlock* block = host->player()->actionLists().load->head(); block; block = block->next)
        order.push_back(nodeName(block->target->displayNode()));
    // A parent comes before the sprites inside it, and the whole of "outer" comes before its
    // sibling "second", although "inner" and "second" are instances of the same character.
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "second"}));
}

} // namespace
} // namespace coreplayer::test

namespace coreplayer::test {
namespace {

TEST_F(PlacementTest, BitmapPlacementTagPlacesAWrapperOfItsBitmap)
{
    ScriptPlayer* movie = start("movie version 10\nbitmap 4 lossless solid 2 2 #ff0000\nplace_bitmap 4 depth 3 bounds 0 40 0 40\n"
                                "tag 85 hex:0900040000\nframe\n");
    const SObject* node = movie->displayNode()->firstChild();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->depth(), 3);
    EXPECT_EQ(node->kind(), SCharacter::kBitmapWrapper);
    EXPECT_EQ(node->character()->wrappedBitmap, movie->findCharacter(4));
    // The wrapper takes its bounds from the tag and not from the bitmap, which is only 2 by 2
    // pixels.
    EXPECT_EQ(node->character()->bounds.xmax, 40);
    EXPECT_EQ(node->nextSibling(), nullptr) << "an id that is no bitmap places nothing";
}

} // namespace
} // namespace coreplayer::test

#include "player/swf/ClipEvents.h"

namespace coreplayer::test {
namespace {

// Says that it handles key down and nothing else, so whether an event arrives depends on the focus
// alone.
class ClipEventObject : public TimelineScriptObject {
public:
    SecurityContext* securityContext() const override { return context; }
    uint32_t handledEvents() const override { return ClipEvents::kKeyDown; }
    SecurityContext* context = nullptr;
};

TEST_F(PlacementTest, ButtonStyleEventsGoToTheirStateFrames)
{
    for (const int version : {5, 6}) {
        // The labels stand on frames 2 and 3, counted from 0. A press looks for "_down" and a roll
        // over for "_over".
        ScriptPlayer* movie = start("movie version " + std::to_string(version) + "\nframe\nframe\nlabel \"_down\"\nframe\nlabel \"_over\"\nframe\n");
        movie->handleClipEvent(ClipEvents::kPress, 0, false, 0, nullptr);
        // Version 5 sprites do not act as buttons, so the movie stays at frame 0 although the
        // labels are there.
        EXPECT_EQ(movie->currentFrame(), version >= 6 ? 2 : 0) << "version " << version;
        movie->handleClipEvent(ClipEvents::kRollOver, 0, false, 0, nullptr);
        EXPECT_EQ(movie->currentFrame(), version >= 6 ? 3 : 0) << "version " << version;
    }
}

TEST_F(PlacementTest, KeyDownGoesOnlyToTheKeyFocusNode)
{
    ClipEventObject object;
    object.context = hold(new (gc, SecurityContext::kAllocFlags) SecurityContext(nullptr, UrlResolution(), 8, false, false, nullptr, nullptr));
    ScriptPlayer* movie = start("movie version 8\nframe\n");
    movie->setScriptObject(&object);
    // The object handles the event, but the list has no focus node yet, so the movie reports it as
    // not handled and queues nothing.
    EXPECT_FALSE(movie->handleClipEvent(ClipEvents::kKeyDown, 0, false, 0, nullptr));
    list->setFocusNode(movie->displayNode());
    EXPECT_TRUE(movie->handleClipEvent(ClipEvents::kKeyDown, 0, false, 0, nullptr));
    // One entry after two events: only the one sent after the focus was set has been queued.
    EXPECT_EQ(host->player()->actionLists().frame->count(), 1);
    // The object lives on this test's stack while the movie lasts until the fixture is torn down,
    // so the movie must let go of it here.
    movie->setScriptObject(nullptr);
}

// Supplies the event mask of a placement's clip actions. The remaining methods do nothing, since
// the test does not send events.
class MouseInterestClipActions : public ClipActionList {
public:
    bool runEvent(uint32_t, int32_t, int32_t) override { return false; }
    bool isLoadOrUnload(const ActionBlock&) const override { return false; }
    uint32_t eventMask() const override { return mask; }
    uint32_t mask = 0;
};

// Supplies the class side of the question, the events that a sprite's script object handles.
class MouseInterestObject : public TimelineScriptObject {
public:
    SecurityContext* securityContext() const override { return nullptr; }
    uint32_t handledEvents() const override { return handled; }
    uint32_t handled = 0;
};

TEST_F(PlacementTest, SpritesWantMouseEventsWhenTheirPlacementOrClassHandlesMouseOrButtonEvents)
{
    struct Case {
        uint32_t placement;
        uint32_t handled;
        bool script3;
        bool wanted;
    };
    // In these cases placement events such as mouse down, key down and enter frame are not enough,
    // while press is. On the class side a key press counts and construct does not. In a script
    // movie neither side counts, even with roll over on both.
    const Case cases[] = {
        {0, 0, false, false},
        {ClipEvents::kMouseDown | ClipEvents::kKeyDown | ClipEvents::kEnterFrame, 0, false, false},
        {ClipEvents::kPress, 0, false, true},
        {0, ClipEvents::kKeyPress, false, true},
        {0, ClipEvents::kConstruct, false, false},
        {ClipEvents::kRollOver, ClipEvents::kRollOver, true, false},
    };
    for (const Case& c : cases) {
        ScriptPlayer* movie = start(std::string("movie version 8\n") + kPlaceSquare + "sprite 2\n  frame\nend\nplace 2 depth 1\nplace 1 depth 2\nframe\n", c.script3);
        SObject* sprite = movie->displayNode()->firstChild();
        ASSERT_NE(sprite, nullptr);
        ASSERT_NE(sprite->thread(), nullptr);
        MouseInterestClipActions placement;
        placement.mask = c.placement;
        MouseInterestObject object;
        object.handled = c.handled;
        sprite->thread()->setClipActions(&placement);
        sprite->thread()->setScriptObject(&object);
        EXPECT_EQ(sprite->wantsMouseEvents(), c.wanted) << std::hex << c.placement << " " << c.handled << " " << c.script3;
        EXPECT_FALSE(sprite->nextSibling()->wantsMouseEvents()) << "a shape has no timeline";
        // Both locals end with this round while the sprite lives on, so they are taken off before
        // they go out of scope.
        sprite->thread()->setClipActions(nullptr);
        sprite->thread()->setScriptObject(nullptr);
    }
}

// Going back replaces an older button that the earlier frame placed
// elsewhere; the new one takes over the tracked slot.
TEST_F(PlacementTest, AButtonPlacedAgainKeepsItsTrackedSlotAndState)
{
    // The same button stands at two depths, so the test can tell a slot kept by depth from one
    // kept by character.
    const std::string text = std::string("movie version 5\n") + kPlaceSquare
        + "button 3 version 2\n  record 1 depth 1 up\nend\nplace 3 depth 1\nplace 3 depth 2\nframe\n"
          "place depth 1 move matrix translate 1px 0\nframe\n";
    ScriptPlayer* movie = start(text);
    SObject* first = movie->displayNode()->firstChild();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->buttonState(), DisplayList::kButtonUp);
    // Differs from the up state, so the check on the new button shows that the state was carried
    // over and not just set to its start value.
    constexpr int32_t kOverDown = 3;
    list->trackButton(DisplayList::kTrackedB, first, kOverDown);

    // Frame 1 moves the first button by 1 px. Back at frame 0 the button no longer stands where
    // that frame puts it, so it is placed anew.
    movie->gotoFrame(1);
    movie->gotoFrame(0);
    SObject* again = movie->displayNode()->firstChild();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first) << "going back places the button anew";
    EXPECT_EQ(again->buttonState(), kOverDown);
    EXPECT_EQ(list->trackedButton(DisplayList::kTrackedB), again);
    EXPECT_EQ(list->trackedButtonState(DisplayList::kTrackedB), kOverDown);
    EXPECT_EQ(again->nextSibling()->buttonState(), DisplayList::kButtonUp) << "another depth is another button";
    EXPECT_EQ(list->trackedButton(DisplayList::kTrackedA), nullptr);

    // The counter check: the same trip with no tracked slot gives a button in its start state, so
    // the state above came from the tracking and not from the old node.
    list->forgetTrackedButton(DisplayList::kTrackedB);
    movie->gotoFrame(1);
    movie->gotoFrame(0);
    EXPECT_EQ(movie->displayNode()->firstChild()->buttonState(), DisplayList::kButtonUp);
}

TEST_F(PlacementTest, CodedVideoChildrenHearTheirTimelineStartAndStop)
{
    ScriptPlayer* movie = start("movie version 10\nvideo 5 frames 2 width 16 height 16 codec 2\n"
                                "video 6 frames 2 width 16 height 16 codec 0\nplace 5 depth 1\nplace 6 depth 2\nframe\n");
    // Starting the movie may already have told the video something, so the journal is emptied to
    // hold only what follows.
    host->journal.clear();
    movie->stop();
    movie->play(false);
    dispatchAll(*movie);
    EXPECT_EQ(host->journal, (std::vector<std::string>{"video stopped 1", "video started 1", "video stopped 1"}))
        << "the end tag stops it; a video without a codec hears nothing";
}

TEST_F(PlacementTest, ButtonsAndEditTextFromVersion6AndVideoGetATimelineWithoutFrames)
{
    struct Case {
        int32_t version;
        bool ownTimelines;
    };
    for (const Case c : {Case{5, false}, Case{6, true}, Case{10, true}}) {
        ScriptPlayer* movie = start("movie version " + std::to_string(c.version) + "\n" + kPlaceSquare
                                    + "button 3 version 2\n  record 1 depth 1 up\nend\nedit_text 4 bounds 0 100 0 40\n"
                                      "video 5 frames 2 width 16 height 16 codec 2\n"
                                      "place 3 depth 1\nplace 4 depth 2\nplace 5 depth 3\nplace 1 depth 4\nframe\n");
        // One entry per child in depth order: button, edit text, video, shape. A child without a
        // timeline of its own answers thread() with the movie, which is how the loop tells them
        // apart.
        std::vector<bool> own;
        for (const SObject* child = movie->displayNode()->firstChild(); child; child = child->nextSibling()) {
            own.push_back(child->thread() != movie);
            if (child->thread() != movie) {
                EXPECT_EQ(child->thread()->displayNode(), child);
                // These timelines exist so that scripts can address the object. They have no
                // frames, and they belong to the movie that placed them.
                EXPECT_EQ(child->thread()->frameCount(), 0);
                EXPECT_EQ(child->thread()->movie(), movie);
            }
        }
        EXPECT_EQ(own, (std::vector<bool>{c.ownTimelines, c.ownTimelines, true, false})) << "version " << c.version;
        const uint32_t registered = host->player()->timelines().liveCount();
        // Depth 3 is the video, which has its own timeline in each version tested, so the count
        // drops by exactly one in every round.
        ChildRemoval::removeChildAtDepth(movie->displayNode(), 3);
        EXPECT_EQ(host->player()->timelines().liveCount(), registered - 1) << "the video's timeline goes with it";
    }
}

// Notes which events reach a placement's clip actions and keeps the bytes they were made from.
// Returning false reports that nothing ran.
class InstallRecordingClipActions : public ClipActionList {
public:
    bool runEvent(uint32_t event, int32_t, int32_t) override
    {
        events.push_back(event);
        return false;
    }
    bool isLoadOrUnload(const ActionBlock&) const override { return false; }
    uint32_t eventMask() const override { return 0; }
    std::vector<uint32_t> events;
    std::vector<uint8_t> bytes;
};

class InstallRecordingHost : public RecordingPlaceHost {
public:
    using RecordingPlaceHost::RecordingPlaceHost;
    ClipActionList* newClipActionList(ScriptThread&, const uint8_t* data, int32_t length, int32_t) override
    {
        // The host owns the lists and the sprites get plain pointers. Each list is allocated on
        // its own, so the pointers stay good when the vector grows.
        lists.push_back(std::make_unique<InstallRecordingClipActions>());
        lists.back()->bytes.assign(data, data + length);
        return lists.back().get();
    }
    std::vector<std::unique_ptr<InstallRecordingClipActions>> lists;
};

TEST_F(PlacementTest, ClipActionsOfASpriteHearInitializeThenLoadWhenItHasFrames)
{
    struct Case {
        int32_t version;
        const char* frames;
        std::vector<uint32_t> events;
        bool loadSent;
    };
    // A version 6 sprite without a frame hears only initialize, since its load waits for a frame.
    // Version 5 sends load at once, frames or not, and the load mark follows whether the event
    // went out.
    const Case cases[] = {
        {6, "  frame\n", {ClipEvents::kInitialize, ClipEvents::kLoad}, true},
        {6, "", {ClipEvents::kInitialize}, false},
        {5, "", {ClipEvents::kInitialize, ClipEvents::kLoad}, true},
    };
    auto* recording = new InstallRecordingHost(player);
    host.reset(recording);
    for (const Case& c : cases) {
        // The one host collects the lists of all the rounds, so each round checks that it added
        // exactly one.
        const size_t before = recording->lists.size();
        ScriptPlayer* movie = start("movie version " + std::to_string(c.version) + "\nsprite 2\n" + c.frames
                                    + "end\nplace 2 depth 1 clip_actions hex:0000aabb\nframe\n");
        ASSERT_EQ(recording->lists.size(), before + 1) << "version " << c.version;
        // A local name that hides the fixture's display list for the rest of this loop body.
        const InstallRecordingClipActions* list = recording->lists.back().get();
        EXPECT_EQ(list->bytes, (std::vector<uint8_t>{0x00, 0x00, 0xaa, 0xbb}));
        EXPECT_EQ(list->events, c.events) << "version " << c.version;
        const ScriptThread* sprite = movie->displayNode()->firstChild()->thread();
        EXPECT_EQ(sprite->clipActions(), list);
        EXPECT_EQ((sprite->flags() & ScriptThread::kLoadSent) != 0, c.loadSent) << "version " << c.version;
    }
}

// A bare collected object, for tests that only ask whether a node has a script object.
class ListenerCountObject : public TVgc::RCObject {};

TEST_F(PlacementTest, ListenerCountsAddUpOverTheSubtreesScriptObjects)
{
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kPlaceSquare
                                + "sprite 2\n  place 1 depth 3\n  frame\nend\nplace 2 depth 1\nplace 1 depth 2\nframe\n");
    SObject* sprite = movie->displayNode()->firstChild();
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->firstChild(), nullptr);
    // The sprite at depth 1 and its child at depth 3 get objects. The host adds the depth to the
    // first count and ten times the depth to the second, so each sum shows which nodes were
    // visited.
    sprite->setScriptObject(new (gc) ListenerCountObject);
    sprite->firstChild()->setScriptObject(new (gc) ListenerCountObject);
    int32_t first = 0;
    int32_t second = 0;
    movie->displayNode()->countListeners(first, second);
    EXPECT_EQ(first, 1 + 3) << "the shape at depth 2 has no script object";
    EXPECT_EQ(second, 10 + 30);
    sprite->firstChild()->setScriptObject(nullptr);
    sprite->setScriptObject(nullptr);
}

// A button's stage bounds come from its hit-test records alone; its content
// rectangle from their edge bounds, text left out.
TEST_F(PlacementTest, OlderButtonsStageBoundsFollowTheirHitTestRecords)
{
    for (const int32_t buttonVersion : {1, 2}) {
        ScriptPlayer* movie = start(std::string("movie version 8\n") + kPlaceSquare + "edit_text 4 bounds 0 20px 0 40px\n"
                                    + "button 3 version " + std::to_string(buttonVersion) + "\n"
                                    + "  record 1 depth 1 up matrix translate 200px 0\n"
                                      "  record 1 depth 2 hit matrix translate 10px 20px\n"
                                      "  record 4 depth 3 hit matrix translate 0 -5px\n"
                                      "  record 9 depth 4 hit raw\nend\n"
                                      "place 3 depth 1 matrix translate 5px 0\nframe\n");
        const SObject* button = movie->displayNode()->firstChild();
        ASSERT_NE(button, nullptr);
        SRECT out;
        button->computeStageBounds(out, false);
        // Bounds can come out one twip larger on their right and bottom edges when the player's
        // current version is 9 or more.
        const int32_t roundUp = player->currentSwfVersion() >= 9 ? 1 : 0;
        // The button stands at 100. The text record is at 0, -100 and the square's hit record at
        // 200, 400 inside it, so the union runs from 100 to 1100 and from -100 to 1200. The up
        // record at 4000 would show at once if it were counted, and the record with the unknown id
        // 9 adds nothing.
        EXPECT_EQ(out.xmin, 100) << "the text field at the button's x, version " << buttonVersion;
        EXPECT_EQ(out.ymin, -100);
        EXPECT_EQ(out.xmax, 100 + 200 + 800 + roundUp) << "the square's hit record; the up record far right left out";
        EXPECT_EQ(out.ymax, 400 + 800 + roundUp);
        button->computeStageBounds(out, true);
        // The content rectangle is in the character's own space: neither the record's 10 px, 20 px
        // nor the button's 5 px is applied, which leaves the plain 800 by 800 square.
        EXPECT_EQ(out.xmin, 0) << "the square's own edges, text left out";
        EXPECT_EQ(out.xmax, 800);
        EXPECT_EQ(out.ymin, 0);
        EXPECT_EQ(out.ymax, 800);
    }
}

TEST_F(PlacementTest, StageBoundsNeedADisplayListAndACharacterOfAKindThatHasThem)
{
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kPlaceSquare
                                + "sprite 2\n  place 1 depth 1 matrix translate 1px 0\n  frame\nend\n"
                                  "place 2 depth 1 matrix translate 10px 10px\nplace 1 depth 2\nframe\n");
    SObject* sprite = movie->displayNode()->firstChild();
    ASSERT_NE(sprite, nullptr);
    SRECT out;
    sprite->computeStageBounds(out, false);
    SRECT expected;
    // The expected rectangle is computed by the general bounds code, so the check holds whatever
    // matrix the stage has.
    sprite->computeBounds(expected, true, false, false);
    EXPECT_FALSE(out.isEmpty());
    EXPECT_EQ(out.xmin, expected.xmin) << "a sprite's subtree on the stage";
    EXPECT_EQ(out.ymax, expected.ymax);
    sprite->computeStageBounds(out, true);
    // The sprite's 10 px and its child's 1 px add up to 220 twips. Down the page only the sprite's
    // 200 counts.
    EXPECT_EQ(out.xmin, 200 + 20) << "in the parent's space, the child's edges";
    EXPECT_EQ(out.ymin, 200);

    sprite->nextSibling()->computeStageBounds(out, false);
    EXPECT_TRUE(out.isEmpty()) << "a shape has none";
    // Taken off the shared render target for one call and put back right after, since the rest of
    // the tree and the teardown use the same target.
    sprite->getRenderTarget()->setDisplayList(nullptr);
    sprite->computeStageBounds(out, false);
    EXPECT_TRUE(out.isEmpty()) << "no display list";
    sprite->getRenderTarget()->setDisplayList(list);
}

TEST_F(PlacementTest, EditTextStageBoundsAreItsBoxOnTheStage)
{
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kPlaceSquare + "place 1 depth 1\nframe\n");
    SObject* root = movie->displayNode();
    // The node is put together by hand, without a tag, so that it can first be asked for its
    // bounds while it has no text field.
    SCharacter text;
    text.kind = SCharacter::kEditText;
    RecordingRichEdit field(SRECT{0, 400, 20, 220});
    SObject* node = hold(SObject::create(player));
    node->setCharacter(&text);
    // Borrowing the root's target ties the loose node to the display list, without which its stage
    // bounds would be empty for that reason alone.
    node->setRenderTarget(root->childTarget());
    MATRIX moved;
    MATRIX::setTranslation(60, 80, moved, player);
    node->setMatrixField(moved);
    SRECT out;
    for (const bool contentOnly : {false, true}) {
        node->computeStageBounds(out, contentOnly);
        EXPECT_TRUE(out.isEmpty()) << "no field, no box";
    }
    node->setTextField(&field);
    SRECT onStage;
    MATRIX toStage;
    MATRIX own = node->matrix();
    MATRIX stage = list->stageMatrix();
    // The node's own matrix comes first and the stage matrix second. The other order would scale
    // the translation of 60, 80 differently once the stage is not at one to one.
    MATRIX::concat(own, stage, toStage);
    MATRIX::transformRect(toStage, field.box(), onStage);
    // An edit text has no narrower content than its box, so both forms must give the same
    // rectangle, compared with a tolerance of 0.
    for (const bool contentOnly : {false, true}) {
        node->computeStageBounds(out, contentOnly);
        EXPECT_TRUE(SRECT::nearlyEqual(out, onStage, 0)) << "content only " << contentOnly;
    }
    EXPECT_FALSE(out.isEmpty());
    // The field and the character are locals, while the node is held until teardown, so both are
    // taken off before they are destroyed.
    node->setTextField(nullptr);
    node->setCharacter(nullptr);
}

TEST_F(PlacementTest, DefaultPerspectiveLooksAtTheMiddleOfTheMoviesStage)
{
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kPlaceSquare + "place 1 depth 1\nframe\n");
    SObject* loose = hold(SObject::create(player));
    loose->createDefaultPerspective();
    EXPECT_EQ(loose->aux().perspective, nullptr) << "no timeline, no perspective";
    loose->setThread(movie);
    const SRECT& stage = movie->frameRect();
    // The root has a render target and takes its antialias factor. The loose node has a timeline
    // but no target, so it falls back to the default factor.
    struct Case {
        SObject* node;
        int32_t factor;
    } cases[] = {
        {movie->displayNode(), movie->displayNode()->renderTarget()->antialiasFactor()},
        {loose, PerspectiveProjection::kDefaultAntialiasFactor},
    };
    for (const Case& c : cases) {
        c.node->createDefaultPerspective();
        const PerspectiveProjection* projection = c.node->aux().perspective;
        ASSERT_NE(projection, nullptr);
        const int32_t width = stage.xmax - stage.xmin;
        const int32_t height = stage.ymax - stage.ymin;
        // Dividing by 40 halves the twips and turns them into pixels in one step: a stage 11000
        // twips wide, or 550 px, has its centre at 275. The device values are the same, multiplied
        // by the antialias factor.
        EXPECT_FLOAT_EQ(projection->centerX(), width / 40.0f);
        EXPECT_FLOAT_EQ(projection->centerY(), height / 40.0f);
        EXPECT_FLOAT_EQ(projection->deviceCenterX(), c.factor * width / 40.0f);
        EXPECT_EQ(projection->halfWidth(), c.factor * width / 40);
        EXPECT_EQ(projection->halfHeight(), c.factor * height / 40);
        // The angle is in radians and amounts to 55 degrees.
        EXPECT_DOUBLE_EQ(projection->fieldOfView(), 0.9599310885968813);
        const double cot = 1 / std::tan(0.9599310885968813 / 2);
        // The focal length is the half width over the tangent of half the angle, about 1.92 half
        // widths for 55 degrees. The tolerance is relative, a thousandth of the half width,
        // because the stored values are rounded.
        EXPECT_NEAR(projection->focalLength(), cot * projection->halfWidth(), 1e-3 * projection->halfWidth());
        EXPECT_FALSE(projection->computed()) << "its first user computes it again";
        MATRIX pixels;
        c.node->getPixelMatrix(pixels);
        const Matrix4x4& device = projection->deviceMatrix();
        // The first entry scales by the focal length and the ninth shifts by the centre, both
        // through the node's pixel matrix. That way a point's offset shrinks with its depth once
        // it is divided by w.
        EXPECT_NEAR(device.m[0], projection->focalLength() * pixels.fa(), 1e-2);
        EXPECT_NEAR(device.m[8], pixels.tx + projection->deviceCenterX() * pixels.fa(), 1e-2);
        EXPECT_EQ(device.m[10], 1);
        EXPECT_EQ(device.m[11], 1) << "w takes z";
        // With a 1 in the place before and 0 here, w is z alone, so the division by w is a
        // division by depth.
        EXPECT_EQ(device.m[15], 0);
    }
    // The loose node was tied to the movie by hand and is untied again before both are torn down.
    loose->setThread(nullptr);
}

TEST_F(PlacementTest, ScriptButtonsStageBoundsAreTheirHitTestStates)
{
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kPlaceSquare
                                + "button 3 version 2\n  record 1 depth 1 up\nend\n"
                                  "sprite 2\n  place 1 depth 1 matrix translate 2px 0\n  frame\nend\n"
                                  "place 3 depth 1 matrix translate 5px 0\nplace 1 depth 2 matrix translate 1px 1px\n"
                                  "place 2 depth 3 matrix translate 0 3px\nframe\n",
                                true);
    SObject* button = movie->displayNode()->firstChild();
    SObject* shape = button->nextSibling();
    SObject* sprite = shape->nextSibling();
    ASSERT_NE(sprite, nullptr);
    // SetUp made the host as a RecordingPlaceHost and this test has not replaced it, so the cast
    // holds. The host's state slots stand in for the button's script object.
    auto* states = static_cast<RecordingPlaceHost*>(host.get())->buttonStates;
    states[TagDispatchHost::kUpState] = shape;
    SRECT out;
    button->computeStageBounds(out, false);
    EXPECT_TRUE(out.isEmpty()) << "no hit-test state: nothing, whatever the up state";
    button->computeStageBounds(out, true);
    EXPECT_TRUE(out.isEmpty());

    states[TagDispatchHost::kHitTestState] = shape;
    button->computeStageBounds(out, false);
    // The shape's 1 px and the button's 5 px give 120 across. Down the page only the shape's 20
    // counts.
    EXPECT_EQ(out.xmin, 100 + 20) << "the state under its matrix and the button's";
    EXPECT_EQ(out.ymin, 20);
    states[TagDispatchHost::kHitTestState] = sprite;
    button->computeStageBounds(out, false);
    // The sprite stands at 0, 3 px and its child 2 px to the right, so its subtree adds 40 across
    // and 60 down.
    EXPECT_EQ(out.xmin, 100 + 40) << "a sprite state by its subtree";
    EXPECT_EQ(out.ymin, 60);
    states[TagDispatchHost::kDownState] = sprite;
    button->computeStageBounds(out, true);
    // The content rectangle looks at the shown states instead of the hit-test state, and without
    // their matrices. The up state's square therefore gives 0 to 800, and the sprite in the down
    // state adds nothing.
    EXPECT_EQ(out.xmin, 0) << "the up state's own edges; a sprite has none of its own";
    EXPECT_EQ(out.xmax, 800);
    // The slots point at nodes the host does not hold, so they are emptied before the tree goes
    // away.
    for (int32_t i = 0; i < TagDispatchHost::kButtonStateCount; ++i)
        states[i] = nullptr;
}

// New display objects of a script movie are handed to the script core as
// they are placed (a sprite before its first frame places its children),
// its root at each shown frame until its script object is made.
TEST_F(PlacementTest, ScriptMoviesQueueTheirNodesForConstructionAndFrameScripts)
{
    auto* recording = static_cast<RecordingPlaceHost*>(host.get());
    recording->takesConstructions = true;
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kPlaceSquare
                                    + "sprite 2\n  place 1 depth 3\n  frame\nend\nplace 2 depth 1\nplace 1 depth 2\nframe\n"
                                      "frame\nframe\n",
                                true);
    // The sprite at depth 1 is offered before its child at depth 3, then the shape at depth 2. The
    // root comes last, when the frame is shown, and its construction precedes its frame scripts.
    EXPECT_EQ(recording->frameWork,
              (std::vector<std::string>{"construct 1", "construct 3", "construct 2", "construct root", "frames root"}));
    const SObject* root = movie->displayNode();
    EXPECT_TRUE(root->hasFlags(SObject::kKeptByScriptGlue)) << "held until its script object is made";
    EXPECT_TRUE(root->firstChild()->firstChild()->hasFlags(SObject::kKeptByScriptGlue));

    // The entries from the start are dropped, so the comparison below covers the one seek.
    recording->frameWork.clear();
    movie->gotoFrame(2);
    EXPECT_EQ(recording->frameWork, (std::vector<std::string>{"construct root", "frames root"}))
        << "the frame passed while seeking queues nothing";

    recording->frameWork.clear();
    // With a script object the root no longer needs construction, so from here on only the host's
    // toldOfFrames decides whether a shown frame is reported.
    movie->displayNode()->setScriptObject(new (gc) ListenerCountObject);
    movie->gotoFrame(1);
    movie->gotoFrame(2);
    EXPECT_TRUE(recording->frameWork.empty()) << "a script object that does not ask for frames";
    recording->toldOfFrames = true;
    movie->gotoFrame(1);
    EXPECT_EQ(recording->frameWork, (std::vector<std::string>{"frames root"}));
    movie->displayNode()->setScriptObject(nullptr);
    recording->takesConstructions = false;
}

TEST_F(PlacementTest, OlderEngineMoviesAndCoresThatDeclineHoldNothing)
{
    auto* recording = static_cast<RecordingPlaceHost*>(host.get());
    // Started without script3, so this movie belongs to the older engine and the host hears
    // nothing of its nodes.
    start(std::string("movie version 10\n") + kPlaceSquare + "place 1 depth 1\nframe\n");
    EXPECT_TRUE(recording->frameWork.empty());
    ScriptPlayer* script = start(std::string("movie version 10\n") + kPlaceSquare + "place 1 depth 1\nframe\n", true);
    // The nodes are still offered when the host declines, and the frame scripts are queued as
    // well. Only the mark that keeps a node until its script object is made is left out.
    EXPECT_EQ(recording->frameWork, (std::vector<std::string>{"construct 1", "construct root", "frames root"}));
    EXPECT_FALSE(script->displayNode()->firstChild()->hasFlags(SObject::kKeptByScriptGlue)) << "the core did not take it";
}

// Nodes laid out in device pixels (a cacheAsBitmapMatrix) are laid out at
// the next render and again only when the device scale changes.
TEST_F(PlacementTest, ScaleSensitiveNodesAreLaidOutOncePerDeviceScale)
{
    auto* recording = static_cast<RecordingPlaceHost*>(host.get());
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kPlaceSquare + "place 1 depth 1\nplace 1 depth 2\nframe\n");
    SObject* first = movie->displayNode()->firstChild();
    SObject* second = first->nextSibling();
    ASSERT_NE(second, nullptr);
    MATRIX scaled;
    MATRIX::setScaleFloat(scaled, 2, 2);
    // Setting the matrix now does not register the node, because without a script object there is
    // nothing to lay out.
    first->setCacheAsBitmapMatrix(&scaled);
    EXPECT_FALSE(list->isScaleSensitive(first)) << "no script object to lay out";
    first->setScriptObject(new (gc) ListenerCountObject);
    second->setScriptObject(new (gc) ListenerCountObject);
    // A script object alone does not register the node either. That happens when the matrix
    // changes, which is why a different one is set next.
    first->setCacheAsBitmapMatrix(&scaled);
    EXPECT_FALSE(list->isScaleSensitive(first)) << "the same matrix again changes nothing";
    MATRIX other;
    MATRIX::setScaleFloat(other, 3, 3);
    first->setCacheAsBitmapMatrix(&other);
    second->setCacheAsBitmapMatrix(&other);
    ASSERT_TRUE(list->isScaleSensitive(first));

    MATRIX identity;
    MATRIX::setIdentity(identity, player);
    // Each call stands for one render: it clears the record, runs the update and returns a copy of
    // what was laid out.
    auto render = [&] {
        recording->frameWork.clear();
        list->updateScaleSensitive(list->rasterContext(), identity);
        return recording->frameWork;
    };
    EXPECT_EQ(render(), (std::vector<std::string>{"layout 1", "layout 2"}));
    EXPECT_TRUE(render().empty()) << "the same device scale";
    // A frame of 4000 twips shown in a view of 400 changes the stage scale, which makes both nodes
    // due for layout again.
    StageMatrixRequest request;
    request.frame = SRECT{0, 4000, 0, 4000};
    request.view = SRECT{0, 400, 0, 400};
    list->computeStageMatrix(request);
    // The node is still registered at this point. The next update notices that its script object
    // is gone and drops it from the set without laying it out.
    second->setScriptObject(nullptr);
    EXPECT_EQ(render(), (std::vector<std::string>{"layout 1"})) << "a new scale; a node without its script object drops out";
    EXPECT_FALSE(list->isScaleSensitive(second));
    EXPECT_TRUE(render().empty());

    // Taking the matrix away removes the node from the set at once, without waiting for a render.
    first->setCacheAsBitmapMatrix(nullptr);
    EXPECT_FALSE(list->isScaleSensitive(first));
    first->setScriptObject(nullptr);
}

// An id outside the kinds is its byte alone: the placement stands and the
// record after it is read as the next filter.
TEST_F(PlacementTest, AnUnknownFilterIdIsSkippedAndThePlacementStands)
{
    ScriptPlayer* loaded = start(std::string("movie version 10\n") + kPlaceSquare
                                 + "place 1 depth 1 filter raw 9 hex: filter blur blur_xy 4 4 passes 1\nframe\n");
    EXPECT_FALSE(player->life().aborting);
    const SObject* node = loaded->displayNode()->firstChild();
    ASSERT_NE(node, nullptr);
    const RenderTarget* cache = node->aux().cacheTarget;
    ASSERT_NE(cache, nullptr);
    // Both ids are kept in order, the 9 as a record of its own. Had the reader skipped any bytes
    // after the 9, the blur would not have been found.
    ASSERT_EQ(cache->filters().count(), 2);
    EXPECT_EQ(cache->filters().records()[0], 9);
    EXPECT_EQ(cache->filters().records()[1], FilterList::kBlur);
}

TEST_F(PlacementTest, ACacheAsBitmapMatrixMovedOnlyChangesNothingDrawn)
{
    ScriptPlayer* movie = start(std::string("movie version 10\n") + kPlaceSquare + "place 1 depth 1 cache 1\nframe\n");
    SObject* node = movie->displayNode()->firstChild();
    ASSERT_NE(node->aux().cacheTarget, nullptr);
    MATRIX m;
    MATRIX::setScaleFloat(m, 2, 2);
    node->setCacheAsBitmapMatrix(&m);
    EXPECT_TRUE(node->hasFlags(SObject::kChanged));
    // The mark is cleared so that the next call shows its own effect and not that of the first
    // matrix.
    node->clearFlags(SObject::kChanged);
    m.tx = 400;
    node->setCacheAsBitmapMatrix(&m);
    EXPECT_FALSE(node->hasFlags(SObject::kChanged));
    // The translation is stored although nothing is marked for drawing, so later readers see the
    // new value.
    EXPECT_EQ(node->aux().cacheAsBitmapMatrix->tx, 400);
    MATRIX::setScaleFloat(m, 4, 4);
    node->setCacheAsBitmapMatrix(&m);
    EXPECT_TRUE(node->hasFlags(SObject::kChanged)) << "a new scale redraws the cache";
}

// An init object that notes the frame its timeline stood at when it was copied.
class RecordingInitObject : public InitObject {
public:
    bool accessibleNow() const override { return accessible; }
    // The frame is noted and no variable is copied, because the test asks only when the copy
    // happens. A frame of -1 means the timeline has not built its first frame yet.
    void copyVariablesTo(ScriptThread& thread) override { copiedAtFrames.push_back(thread.currentFrame()); }
    bool accessible = true;
    std::vector<int32_t> copiedAtFrames;
};

TEST_F(PlacementTest, AttachedSpritesTakeTheirInitObjectBeforeTheirFirstFrameUpToVersion6)
{
    struct Case {
        int32_t version;
        bool accessible;
        bool copiedAtOnce;
        bool kept;
    };
    // Up to version 6 an accessible object is copied at once and let go. In version 7 it is kept
    // on the thread for later. One that is not accessible in version 6 is neither copied nor kept.
    for (const Case c : {Case{6, true, true, false}, Case{7, true, false, true}, Case{6, false, false, false}}) {
        ScriptPlayer* movie = start("movie version " + std::to_string(c.version) + "\n" + kPlaceSquare
                                    + "sprite 2\n  place 1 depth 1\n  frame\nend\nframe\n");
        RecordingInitObject init;
        init.accessible = c.accessible;
        // The sprite is in the movie's dictionary but no tag places it, so this direct placement
        // at the free depth 5 acts like a script attaching it.
        PlaceInfo info = infoFor(movie->findCharacter(2), 5);
        info.initObject = &init;
        SObject* node = CharacterPlacer::placeCharacter(player, movie->displayNode(), info);
        ASSERT_NE(node, nullptr);
        ScriptThread* thread = node->thread();
        EXPECT_EQ(init.copiedAtFrames, c.copiedAtOnce ? std::vector<int32_t>{-1} : std::vector<int32_t>{})
            << "version " << c.version << ": copied before the first frame was built";
        EXPECT_EQ(thread->initObject(), c.kept ? &init : nullptr);
        EXPECT_EQ(thread->currentFrame(), 0);
        // Version 7 copies here, from the kept object. In the two version 6 cases nothing is kept,
        // so the call must not copy a second time or fail.
        thread->applyInitObject();
        EXPECT_EQ(init.copiedAtFrames.size(), size_t(c.copiedAtOnce || c.kept ? 1 : 0)) << "applied once, then let go";
        // The thread must not point at init any more, since init is a local that ends with this
        // round.
        EXPECT_EQ(thread->initObject(), nullptr);
    }
}

} // namespace
} // namespace coreplayer::test
