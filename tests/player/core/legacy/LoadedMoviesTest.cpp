// The player's session around its movies: automatic instance names, the
// modal sections that stop the script clock and give the frame timer back,
// and the protected flush of the local shared objects.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "player/core/legacy/SharedObjectList.h"
#include "player/display/SObject.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "tests/player/core/RecordingPlayer.h"

namespace coreplayer {
namespace {

// Logs each flush mode, and 0 for destroyAll, in place of doing any work. The mode is logged
// before body runs, so a body that throws still leaves its entry.
class RecordingSharedObjects : public SharedObjectList {
public:
    void flush(FlushMode mode) override
    {
        modes.push_back(mode);
        // Calling an empty std::function throws, so the hook is optional.
        if (body)
            body();
    }
    void destroyAll() override { modes.push_back(0); }
    void dropUnreachable() override {}

    std::vector<int32_t> modes;
    std::function<void()> body;
};

class LoadedMoviesTest : public PlayerVmCoreFixture {
protected:
    CorePlayer* makePlayer() override
    {
        globals->timerFlag = true;
        return new RecordingPlayer(globals.get(), gc, journal, nullptr);
    }
    void TearDown() override
    {
        // The list is a member of this fixture, not of the player, so the player lets go of it
        // before its own teardown.
        player->setSharedObjects(nullptr);
        PlayerVmCoreFixture::TearDown();
    }

    Journal journal;
    RecordingSharedObjects sharedObjects;
};

TEST_F(LoadedMoviesTest, UnnamedPlacementsAreNamedInstanceOneTwoThree)
{
    // Each node is destroyed before the next is made, yet the numbers go on rising: a freed name
    // is not handed out again.
    for (const char* expected : {"instance1", "instance2", "instance3"}) {
        SObject* node = SObject::create(player);
        player->nameInstance(node);
        EXPECT_EQ(node->name(), player->internAtom(expected));
        EXPECT_TRUE(node->hasFlags(SObject::kGeneratedName));
        node->destroy();
    }
}

TEST_F(LoadedMoviesTest, TheLastModalEndGivesTheFrameTimerBackAtTheMoviesRate)
{
    const struct {
        double frameIntervalMs;
        const char* restarted;
    } cases[] = {
        {40, "start timer 40"},
        // A movie without a rate plays at ten frames a second.
        {0, "start timer 100"},
    };
    // Sections nest, so two begins need two ends. The journal is still empty after the first end,
    // which means that both "stop timer" and the restart are written by the outer one. An interval
    // of 0 restarts at 1000 / 10 = 100 ms.
    for (const auto& c : cases) {
        player->frameTimer().setMovieFrameInterval(c.frameIntervalMs);
        journal.clear();
        player->beginModal();
        player->beginModal();
        player->endModal();
        EXPECT_TRUE(journal.empty()) << "an inner section's end restarts nothing";
        player->endModal();
        EXPECT_EQ(journal, (Journal{"stop timer", c.restarted}));
        EXPECT_FALSE(core->scriptTimeoutClock().isPaused());
    }
}

TEST_F(LoadedMoviesTest, SharedObjectsFlushWholeAndTheirScriptErrorsStayInside)
{
    player->setSharedObjects(&sharedObjects);
    player->flushSharedObjectsProtected();
    EXPECT_EQ(sharedObjects.modes, (std::vector<int32_t>{SharedObjectList::kFlushAll}));

    // The second flush throws from inside the list. Two logged modes and no raised error show that
    // the flush was reached and its error was held back.
    sharedObjects.body = [this] { toplevel->throwError(1000); };
    const RaisedError error = raised([this] { player->flushSharedObjectsProtected(); });
    EXPECT_FALSE(error.raised) << error.text;
    EXPECT_EQ(sharedObjects.modes.size(), 2u);
}

} // namespace
} // namespace coreplayer
