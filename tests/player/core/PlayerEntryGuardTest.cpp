/*
 * Runs bodies through the entry guard and checks its outcomes: the body runs under the player's
 * collector, is refused once teardown is requested, or is cut short when the heap aborts. A
 * refused entry destroys the player, so tests either forget the pointer or set keepOnDestroy to
 * look at it afterwards. The later tests follow teardown through a journal that movies, tasks and
 * the drag manager write to, which turns the order of steps into a list to compare.
 */
#include "RecordingPlayer.h"

#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {
namespace {

using ::testing::ElementsAre;

class PlayerEntryGuardTest : public RecordingPlayerFixture {};

TEST_F(PlayerEntryGuardTest, BodyRunsWithThePlayersCollectorCurrent)
{
    TVgc::GC* seen = nullptr;
    auto body = [&] { seen = TVgc::GC::currentCollector(); };
    EXPECT_TRUE(PlayerEntryGuard::run(*player, body));
    EXPECT_EQ(seen, gc);
}

TEST_F(PlayerEntryGuardTest, EntryAfterTeardownRequestDestroysThePlayerAndRunsNoBody)
{
    bool destroyed = false;
    player->destroyedFlag = &destroyed;
    player->life().teardownRequested = true;
    bool ran = false;
    auto body = [&] { ran = true; };
    EXPECT_FALSE(PlayerEntryGuard::run(*player, body));
    // The guard has already destroyed the player, so the fixture must drop its pointer before its
    // own teardown.
    forget(player);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(destroyed);
}

// Runs in a child process: the aborted heap is never given back. The
// fixture's own entry frame would take the abort's jump, so the child leaves
// it first, as a platform entry starts outside the heap.
TEST_F(PlayerEntryGuardTest, AbortInsideAnEntryUnwindsToItsGuardAndTheNextEntryDestroysThePlayer)
{
    // The child reports through stderr, which the exit check matches, and leaves by _Exit so that
    // no destructor runs on the aborted heap. Of the six digits the first five are expected true;
    // the last is 0 because a teardown that is done is no longer pending.
    EXPECT_EXIT(
        {
            heap->holdDestruction();
            scope.reset();
            frame.reset();
            player->keepOnDestroy = true;
            bool after = false;
            auto aborting = [&] {
                // The abort jumps out to the guard, so the next line would run only if the call
                // came back.
                TVgc::GCHeap::abortOutOfMemory();
                after = true;
            };
            const bool abortedEntryReturned = !PlayerEntryGuard::run(*player, aborting) && !after;
            const bool pendingAfterAbort = player->isTeardownPending();
            bool ran = false;
            auto body = [&] { ran = true; };
            const bool nextEntryRefused = !PlayerEntryGuard::run(*player, body) && !ran;
            const bool destroyed = journal.back() == "destroy" && player->life().tornDown;
            const bool stillAborting = heap->status() == TVgc::kMemoryAbort;
            const bool pendingAfterTeardown = player->isTeardownPending();
            std::fprintf(stderr, "%d%d%d%d%d%d\n", abortedEntryReturned, pendingAfterAbort, nextEntryRefused, destroyed,
                         stillAborting, pendingAfterTeardown);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "111110\n");
}

// In a child process, as above.
TEST_F(PlayerEntryGuardTest, AnAbortInsideAnEntryPutsTheCoresCallStackBack)
{
    EXPECT_EXIT(
        {
            PlayerVmCore* core = new PlayerVmCore(player, false);
            player->setVmCore(core);
            heap->holdDestruction();
            scope.reset();
            frame.reset();
            player->keepOnDestroy = true;
            auto aborting = [&] {
                // The address is never followed. It only has to be non-null, so that a null top
                // afterwards shows the guard restored it for a body that could not.
                core->setCallStackTop(reinterpret_cast<razuvez::CallStackEntry*>(uintptr_t(0x1000)));
                TVgc::GCHeap::abortOutOfMemory();
            };
            PlayerEntryGuard::run(*player, aborting);
            std::fprintf(stderr, "%d\n", core->callStackTop() == nullptr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "1\n");
}

// Sets up one of each thing that teardown has to let go: a drag manager, a running task and a root
// movie. The fixture owns the root, and the player gets a bare pointer to it.
class TeardownTest : public RecordingPlayerFixture {
protected:
    void SetUp() override
    {
        RecordingPlayerFixture::SetUp();
        player->setComponentFactory(new JournalFactory(journal, *globals));
        ASSERT_NE(player->dragManager(), nullptr);
        newTask(player, "transfer");
        root = std::make_unique<JournalMovie>(journal, "root");
        player->setMovies(root.get());
        player->setMovieHost(&host);
    }

    std::unique_ptr<JournalMovie> root;
    JournalMovieHost host{journal};
};

TEST_F(TeardownTest, StepsRunInOrder)
{
    // The flag is set by hand because teardown is called directly. The wake hold is taken before
    // the journal is cleared, so the "idle 0" at the end comes from teardown dropping that hold.
    player->life().tearingDown = true;
    player->keepAwake(true);
    journal.clear();
    player->teardown();
    EXPECT_THAT(journal, ElementsAre("drag manager deleted, unregistered", "cancel transfer", "delete transfer",
                                     "unload root", "release root", "idle 0"));
    EXPECT_EQ(player->holds().keepAwakeCount, 0);
    EXPECT_EQ(player->movies(), nullptr);
}

TEST_F(TeardownTest, DeletingAPlayerThePlatformNeverToreDownTearsItDownFirst)
{
    // Neither the flag nor a wake hold is set here, so the list is the same as above without "idle
    // 0".
    journal.clear();
    delete player;
    forget(player);
    // The teardown counts as one: no fresh root is made that nothing would
    // release.
    EXPECT_THAT(journal, ElementsAre("drag manager deleted, unregistered", "cancel transfer", "delete transfer",
                                     "unload root", "release root"));
}

TEST_F(TeardownTest, UnloadAllMoviesLeavesNoRootWhileTearingDownAndAFreshOneOtherwise)
{
    struct Case {
        bool tearingDown;
        std::vector<std::string> journal;
        bool freshRoot;
    };
    // The level linked after the root goes before it, and movies already waiting for deletion go
    // last. In the live case the fresh root is attached between the two.
    const Case cases[] = {
        {true, {"unload level1", "release level1", "unload root", "release root", "unload old", "release old"}, false},
        {false,
         {"unload level1", "release level1", "unload root", "release root", "attach fresh root", "unload old",
          "release old"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tearingDown ? "tearing down" : "live");
        JournalMovie rootMovie(journal, "root");
        JournalMovie level1(journal, "level1");
        JournalMovie old(journal, "old");
        rootMovie.nextMovie = &level1;
        player->setMovies(&rootMovie);
        player->addMovieToDelete(&old);
        player->setCursorHidden(true);
        player->life().tearingDown = c.tearingDown;
        journal.clear();
        player->unloadAllMovies();
        EXPECT_EQ(journal, c.journal);
        EXPECT_EQ(player->movies() != nullptr, c.freshRoot);
        EXPECT_EQ(player->moviesToDelete(), nullptr);
        EXPECT_FALSE(player->cursorHidden());
    }
    player->life().tearingDown = false;
    // The loop's movies are gone and the live case left a fresh root in place, so the list is
    // emptied before the fixture tears the player down.
    player->setMovies(nullptr);
}

} // namespace
} // namespace coreplayer
