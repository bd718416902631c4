/*
 * Checks what unloading a level, removing a display list and changing list-wide settings do to a
 * player that holds two movies. The fixture starts a root movie and a level 2 movie on separate
 * display lists and links them into the player's chain. Tests then hang dispatchers, timers and a
 * stream connection on the movies, call the player, and look at what is left. Teardown unhooks all
 * of this from the player before the base fixture goes.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "player/core/player/IntervalTimer.h"
#include "player/core/player/ScriptEventReceiver.h"
#include "player/core/player/StreamVisits.h"
#include "player/display/DisplayList.h"
#include "player/display/DisplayListManager.h"
#include "player/display/SObject.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/TagTestSupport.h"

namespace coreplayer::test {
namespace {

using ::testing::ElementsAre;

constexpr const char* kLevelMovie = "movie version 10\n"
                                    "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill1 1\n  to 20 0\n  to 20 20\n  to 0 0\nend\n"
                                    "place 1 depth 1\nframe\n";

// Claims a listener for every broadcast type and ignores what is dispatched. What matters here is
// owningMovie(), which ties each registry entry to one of the two movies.
class MovieDispatcher : public ScriptEventReceiver {
public:
    explicit MovieDispatcher(PlayerMovie* movie) : movie(movie) {}
    bool hasListener(BroadcastType) const override { return true; }
    void dispatchBroadcast(const BroadcastEvent&) override {}
    PlayerMovie* owningMovie() const override { return movie; }
    PlayerMovie* movie;
};

// Reports no streams, so streamAt() has no valid index and aborts if it is called. Each movie
// passed to movieUnloaded() is kept in order, so a second notice or one for the wrong movie would
// show.
class RecordingConnection : public StreamConnection {
public:
    int32_t streamCount() const override { return 0; }
    MediaStream& streamAt(int32_t) override { std::abort(); }
    void movieUnloaded(PlayerMovie* movie) override { told.push_back(movie); }
    std::vector<PlayerMovie*> told;
};

// A timer whose only role is to have an owner; firing does nothing.
class MovieTimer : public IntervalTimer {
public:
    MovieTimer(CorePlayer& player, const PlayerMovie* owner) : IntervalTimer(player, 100, true, owner) {}
    void fire() override {}
};

// Two movies on the player's display lists: the root movie and one loaded
// into level 2, each on the player's chain of loaded movies.
class MovieUnloadTest : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        for (DisplayList*& list : lists) {
            list = hold(DisplayList::create(player));
            player->displayLists().add(list);
        }
        root = startOn(lists[0], kLevelMovie, false);
        loaded = startOn(lists[1], kLevelMovie, false);
        // The level number is set by hand and is independent of the array index: lists[1] holds
        // the movie of level 2. unloadLevel(2) has to find it by this number.
        loaded->scriptSide().level = 2;
        // The chain runs from the root to the loaded movie, and the player is given its head.
        // Without this link the player could not reach the loaded movie from the root.
        root->scriptSide().nextMovie = &loaded->scriptSide();
        player->setMovies(&root->scriptSide());
    }
    // The player is cut loose from the fixture's objects first, while it still exists. The
    // connection is a member of the fixture and the dispatchers are locals of a test body, so the
    // player must not keep pointers to them. The removals run after every test, also where a test
    // added no connection or has already removed a list.
    void TearDown() override
    {
        player->setMovies(nullptr);
        player->setMainDisplayList(nullptr);
        player->removeStreamConnection(&connection);
        player->broadcasts().clear();
        for (DisplayList* list : lists)
            player->displayLists().remove(list);
        TagFixture::TearDown();
    }

    // Looks only at the direct children of the list's root node, where the movies' own nodes sit,
    // and not at the shapes inside them.
    static std::vector<int32_t> levelDepths(DisplayList* list)
    {
        std::vector<int32_t> depths;
        for (SObject* node = list->rootNode()->firstChild(); node; node = node->nextSibling())
            depths.push_back(node->depth());
        return depths;
    }

    DisplayList* lists[2] = {};
    ScriptPlayer* root = nullptr;
    ScriptPlayer* loaded = nullptr;
    RecordingConnection connection;
};

TEST_F(MovieUnloadTest, UnloadingALevelTakesItsMovieOffTheDisplayListsTimersBroadcastsAndConnections)
{
    // Fetched before the unload, since the node is examined afterwards to see that it was
    // destroyed.
    SObject* loadedNode = loaded->displayNode();
    ASSERT_NE(loadedNode, nullptr);
    ASSERT_THAT(levelDepths(lists[0]), ElementsAre(1));
    ASSERT_THAT(levelDepths(lists[1]), ElementsAre(2));
    MovieDispatcher rootDispatcher(&root->scriptSide());
    MovieDispatcher loadedDispatcher(&loaded->scriptSide());
    BroadcastRegistry& enterFrame = player->broadcasts().registry(BroadcastType::EnterFrame);
    // The loaded movie's dispatcher is handed in on both sides of the root's. Removing just the
    // first match would not do: the root's entry alone must remain.
    enterFrame.add(&loadedDispatcher);
    enterFrame.add(&rootDispatcher);
    enterFrame.add(&loadedDispatcher);
    player->broadcasts().registry(BroadcastType::Activate).add(&loadedDispatcher);
    player->intervals().add(new MovieTimer(*player, &root->scriptSide()));
    player->intervals().add(new MovieTimer(*player, &loaded->scriptSide()));
    player->addStreamConnection(&connection);

    player->unloadLevel(2);

    EXPECT_THAT(levelDepths(lists[0]), ElementsAre(1)) << "the root movie stays";
    EXPECT_TRUE(levelDepths(lists[1]).empty());
    EXPECT_TRUE(loadedNode->destroyed());
    EXPECT_EQ(enterFrame.count(), 1);
    EXPECT_TRUE(enterFrame.contains(&rootDispatcher));
    EXPECT_EQ(player->broadcasts().registry(BroadcastType::Activate).count(), 0);
    EXPECT_EQ(player->intervals().count(), 1);
    // Told exactly once, and only about the movie that was unloaded.
    EXPECT_THAT(connection.told, ElementsAre(&loaded->scriptSide()));
    EXPECT_FALSE(loaded->headerParsed()) << "unloaded";
    // The loaded movie was last in the chain, so taking it out leaves the root with no next movie.
    EXPECT_EQ(root->scriptSide().nextMovie, nullptr) << "off the chain";
    EXPECT_TRUE(root->headerParsed());
}

TEST_F(MovieUnloadTest, ALevelWithoutAMovieLeavesEverythingAsItWas)
{
    // The chain holds no movie with level 5, so depths and links must stay as SetUp left them.
    player->unloadLevel(5);
    EXPECT_THAT(levelDepths(lists[0]), ElementsAre(1));
    EXPECT_THAT(levelDepths(lists[1]), ElementsAre(2));
    EXPECT_EQ(root->scriptSide().nextMovie, &loaded->scriptSide());
}

TEST_F(MovieUnloadTest, ARemovedDisplayListLeavesThePlayerAndItsActiveSlotWithItsNodesDestroyed)
{
    SObject* node = loaded->displayNode();
    // The list is made the active one first, so that its removal has a slot to clear.
    player->display().activeDisplayList = lists[1];
    player->removeDisplayList(lists[1]);
    EXPECT_EQ(player->display().activeDisplayList, nullptr);
    EXPECT_TRUE(node->destroyed());
    EXPECT_EQ(lists[1]->rootNode()->firstChild(), nullptr);
    // The iterator must give the first list and then null, which shows that the removed list is
    // gone and the other one is still there.
    DisplayListIterator remaining(player->displayLists(), false);
    EXPECT_EQ(remaining.next(), lists[0]);
    EXPECT_EQ(remaining.next(), nullptr);

    player->display().activeDisplayList = lists[0];
    DisplayList* other = hold(DisplayList::create(player));
    player->displayLists().add(other);
    player->removeDisplayList(other);
    EXPECT_EQ(player->display().activeDisplayList, lists[0]) << "another list's removal leaves the slot";
}

TEST_F(MovieUnloadTest, RedrawRegionSettingsReachEveryDisplayList)
{
    // The color and the switch are set by separate calls, and both must reach each list, not just
    // a main one; no main display list is set here.
    player->setDisplayListValue(0xff00ff00);
    player->setDisplayListRefresh(true);
    EXPECT_TRUE(player->display().refreshDisplayLists);
    for (DisplayList* list : lists) {
        EXPECT_EQ(list->redrawRegionColor(), 0xff00ff00u);
        EXPECT_TRUE(list->showsRedrawRegions());
    }
    player->setDisplayListRefresh(false);
    EXPECT_FALSE(player->display().refreshDisplayLists);
    for (DisplayList* list : lists)
        EXPECT_FALSE(list->showsRedrawRegions());
}

TEST_F(MovieUnloadTest, TheRootSecurityContextIsTheMainDisplayListsRootMovies)
{
    EXPECT_EQ(player->rootSecurityContext(), nullptr) << "no main display list";
    player->setMainDisplayList(lists[0]);
    EXPECT_EQ(player->rootSecurityContext(), nullptr) << "no root movie";
    auto* context =
        hold(new (gc, SecurityContext::kAllocFlags) SecurityContext(nullptr, UrlResolution(), 10, true, false, nullptr, nullptr));
    // Starting the movie on the list does not make it the list's root movie. The answer stays null
    // until setRootMovie() is called, even though the movie already has its context.
    root->setSecurityContext(context);
    lists[0]->setRootMovie(root);
    EXPECT_EQ(player->rootSecurityContext(), context);
}

} // namespace
} // namespace coreplayer::test
