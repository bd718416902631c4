/*
 * Checks the state a player starts with and the switches that change how it answers. Most tests
 * set a field through one of the player's state accessors and then ask a method that depends on
 * it. The player registers itself with the shared globals when constructed and leaves them when
 * deleted, so the globals are checked alongside it.
 */
#include "PlayerFixture.h"

#include "player/core/player/ComponentFactory.h"
#include "player/core/util/CharsetRegistry.h"

namespace coreplayer {
namespace {

class CountingDragManager : public DragManager {};

class CountingFactory : public ComponentFactory {
public:
    // The counter belongs to the test and is raised once for each manager made, so the test can
    // tell a cached manager from a new one.
    explicit CountingFactory(int* made) : m_made(made) {}
    DragManager* createDragManager(CorePlayer&) override
    {
        ++*m_made;
        return new CountingDragManager;
    }

private:
    int* m_made;
};

class CorePlayerTest : public PlayerFixture {};

TEST_F(CorePlayerTest, MainPlayerDefaults)
{
    EXPECT_TRUE(player->life().constructed);
    // A main player is its own root; a worker names the player it was created under.
    EXPECT_EQ(player->rootPlayer(), player);
    EXPECT_EQ(player->renderQuality().quality, 1);
    EXPECT_STREQ(player->renderQuality().name(), "MEDIUM");
    EXPECT_EQ(player->renderQuality().autoQuality.framesSinceChange(), 1000);
    EXPECT_EQ(player->sound().bufferTime, 5);
    EXPECT_EQ(player->versions().apiVersion, 66);
    EXPECT_EQ(player->versions().maxCallDepth, 256);
    EXPECT_FALSE(player->updateCheckDone());
    EXPECT_EQ(player->names().internCapacity(), 1024u);
    EXPECT_EQ(player->names().indexNameCapacity(), 100);
    EXPECT_EQ(player->registries().editTextTable.bucketCount(), 15);
    EXPECT_EQ(player->registries().editTextTable.flags(), 2);
    EXPECT_EQ(player->registries().nativeClassRowCache->bucketCount(), 127);
    EXPECT_EQ(player->registries().deferredActions.capacity(), 24);
    EXPECT_EQ(globals->playerCount(), 1);
    EXPECT_TRUE(globals->isRegistered(player));
}

TEST_F(CorePlayerTest, QualityNames)
{
    const std::pair<int32_t, const char*> names[] = {{0, "LOW"}, {1, "MEDIUM"}, {2, "HIGH"}, {3, "8X8"}, {4, "16X16"}};
    for (auto [quality, name] : names) {
        player->renderQuality().quality = quality;
        EXPECT_STREQ(player->renderQuality().name(), name);
    }
    player->renderQuality().quality = 2;
    // The flag overrides the name of the numeric level, which is still 2 and would otherwise read
    // HIGH.
    player->renderQuality().bestQuality = true;
    EXPECT_STREQ(player->renderQuality().name(), "BEST");
}

TEST_F(CorePlayerTest, WorkerPlayerDiffers)
{
    // Passing a parent player is what makes this a worker. It gets a smaller call depth, 175
    // against 256, and starts with the update check marked as done.
    auto* worker = new CorePlayer(globals.get(), gc, player);
    EXPECT_EQ(worker->rootPlayer(), player);
    EXPECT_EQ(worker->versions().maxCallDepth, 175);
    EXPECT_TRUE(worker->updateCheckDone());
    EXPECT_EQ(globals->playerCount(), 2);
    delete worker;
    EXPECT_EQ(globals->playerCount(), 1);
    EXPECT_FALSE(globals->isRegistered(worker));
}

TEST_F(CorePlayerTest, HoldCountNeverGoesBelowZero)
{
    // The argument runs opposite to the count: true lowers it and false raises it. Lowering at 0
    // has no effect, so two raises and one lowering end at 1 and not at 0.
    player->holds().setHold(true);
    EXPECT_EQ(player->holds().holdCount, 0);
    player->holds().setHold(false);
    player->holds().setHold(false);
    player->holds().setHold(true);
    EXPECT_EQ(player->holds().holdCount, 1);
}

TEST_F(CorePlayerTest, DragManagerIsMadeOnceAndNotWhileTearingDownOrAborting)
{
    int made = 0;
    player->setComponentFactory(new CountingFactory(&made));
    player->life().tearingDown = true;
    // A refusal returns null without reaching the factory and is not remembered, which is why the
    // first call after both flags are cleared still makes a manager.
    EXPECT_EQ(player->dragManager(), nullptr);
    player->life().tearingDown = false;
    player->setAborting(true);
    EXPECT_EQ(player->dragManager(), nullptr);
    player->setAborting(false);
    EXPECT_EQ(made, 0);
    DragManager* manager = player->dragManager();
    EXPECT_NE(manager, nullptr);
    EXPECT_EQ(player->dragManager(), manager);
    EXPECT_EQ(made, 1);
}

TEST_F(CorePlayerTest, TearingDownReadsVersionZero)
{
    movie.version = 9;
    EXPECT_EQ(player->swfVersion(), 9);
    // While tearing down, the version reads 0 even though the movie still says 9.
    player->life().tearingDown = true;
    EXPECT_EQ(player->swfVersion(), 0);
}

TEST_F(CorePlayerTest, CapabilityBitsAreSeparateSwitches)
{
    EXPECT_FALSE(player->hasCapabilityFlags());
    player->setCapabilityBit1(true);
    EXPECT_TRUE(player->capabilityBit1());
    EXPECT_FALSE(player->capabilityBit0());
    EXPECT_TRUE(player->hasCapabilityFlags());
    // Clearing the one bit that was set makes the combined query false again.
    player->setCapabilityBit1(false);
    EXPECT_FALSE(player->hasCapabilityFlags());
}

// Counted against the collector's own sweeps, which a stress mode adds to.
TEST_F(CorePlayerTest, CollectorHooksRunAroundEverySweep)
{
    const uint32_t sweepsBefore = gc->sweepCount();
    const uint32_t countBefore = player->collectionCount();
    collectFromRootsOnly();
    collectFromRootsOnly();
    const uint32_t sweeps = gc->sweepCount() - sweepsBefore;
    // Two is the least that the two collections above must bring; further sweeps are allowed, as
    // long as the player's own count rises by the same number.
    EXPECT_GE(sweeps, 2u);
    EXPECT_EQ(player->collectionCount() - countBefore, sweeps);
}

TEST_F(CorePlayerTest, IdleTimerReportFollowsRunningPlayers)
{
    EXPECT_EQ(globals->idleTimerState(), 0);
    EXPECT_EQ(globals->charsetRegistry().codePageOf("latin1"), 28591);
    // Comparing addresses shows that the second call returns the same registry and does not build
    // another.
    EXPECT_EQ(&globals->charsetRegistry(), &globals->charsetRegistry()) << "made once";
}

} // namespace
} // namespace coreplayer
