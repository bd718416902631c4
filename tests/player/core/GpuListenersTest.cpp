// The player's GPU failure flag and the listeners of its GPU resources.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/core/player/GpuListeners.h"
#include "tests/player/core/PlayerFixture.h"

namespace coreplayer::gpu_listeners_test {
namespace {

// Replaces the player's fallback hook with a counter, so the test can tell how often a failure
// report reached it.
class FallingBackPlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    int32_t fallbacks = 0;

protected:
    void gpuFailureFallback() override { ++fallbacks; }
};

class Listener : public GpuListener {
public:
    Listener(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    // Logs first and then may remove itself from the list that is calling it, so the notifying
    // loop has to survive the loss of its current entry and still reach the next one.
    void gpuResourcesGoingAway() override
    {
        m_log.push_back(m_name + " going");
        if (leaves)
            leaves->remove(this);
    }
    void gpuResourcesRestored() override { m_log.push_back(m_name + " back"); }

    GpuListeners* leaves = nullptr;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class GpuListenersTest : public PlayerFixture {
protected:
    // Keeps a second, typed pointer to the same player, through which the test reads the counter.
    CorePlayer* makePlayer() override { return falling = new FallingBackPlayer(globals.get(), gc, nullptr); }

    FallingBackPlayer* falling = nullptr;
};

TEST_F(GpuListenersTest, OnlyTheFirstGpuFailureRunsTheFallback)
{
    EXPECT_FALSE(player->gpu().failed);
    player->reportGpuFailure();
    player->reportGpuFailure();
    EXPECT_TRUE(player->gpu().failed);
    EXPECT_EQ(falling->fallbacks, 1);
}

TEST_F(GpuListenersTest, RegisteredListenersHearTheGpuGoAndComeBack)
{
    std::vector<std::string> log;
    Listener first("first", log);
    Listener second("second", log);
    GpuListeners& listeners = player->gpu().listeners;
    listeners.add(&first);
    listeners.add(&second);
    // Adding a listener twice must leave one entry: "first going" is expected once.
    listeners.add(&first);
    first.leaves = &listeners;
    player->notifyGpuGoingAway();
    player->notifyGpuRestored();
    // The list is empty after this, since first left during the going-away call, so the last
    // notification must add nothing to the log.
    listeners.remove(&second);
    player->notifyGpuRestored();
    const std::vector<std::string> expected = {"first going", "second going", "second back"};
    EXPECT_EQ(log, expected) << "once each; the first left while told";
}

} // namespace
} // namespace coreplayer::gpu_listeners_test
