// The player's side of a debugger stop: when a safe point hands the player
// to the debugger's gate, when it passes at once, and how a stop is
// cleared and a break held.

#include "../PlayerFixture.h"

#include <string>
#include <vector>

#include "ScriptedGate.h"
#include "player/core/player/DeferredAction.h"
#include "player/core/player/PlayerMovieContext.h"
#include "player/core/player/PlayerRegistries.h"
#include "player/core/player/PlayerSeams.h"

namespace coreplayer {
namespace {

// Puts a scripted gate in the player's debugger seam, drives the safe-point, stop and break calls,
// and reads the gate's journal and the replies to see whether the player was held. A gate lives on
// the test's stack while the player keeps a bare pointer to it, so teardown takes the pointer out,
// along with the stop request and the globals flag, before the fixture's own teardown. The last
// test queues deferred actions that call back into the safe point.
class DebuggerSafePointTest : public PlayerFixture {
protected:
    void TearDown() override
    {
        player->seams().debuggerGate = nullptr;
        player->seams().debuggerStopRequested = false;
        player->movieContext().buildingLegacyGlobals = false;
        PlayerFixture::TearDown();
    }
};

TEST_F(DebuggerSafePointTest, ASafePointWaitsOnlyWhenTheDebuggerMayStopThePlayer)
{
    struct Case {
        const char* what;
        bool connected;
        bool stop;
        bool active;
        bool gateMode;
        bool gateThread;
        bool ownCall;
        bool buildingGlobals;
        bool waits;
    };
    // The player waits when a session is connected or a stop is asked for, the gate runs, and none
    // of the four other flags is set. The last five rows set both connected and stop, so the one
    // remaining flag that differs decides each of them.
    const Case cases[] = {
        {"neither connected nor asked", false, false, true, false, false, false, false, false},
        {"a connected session", true, false, true, false, false, false, false, true},
        {"a stop asked for", false, true, true, false, false, false, false, true},
        {"a gate that does not run", true, true, false, false, false, false, false, false},
        {"gate mode holds the player itself", true, true, true, true, false, false, false, false},
        {"the gate's own thread", true, true, true, false, true, false, false, false},
        {"the debugger's own call", true, true, true, false, false, true, false, false},
        {"the older globals being built", true, true, true, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        ScriptedGate gate;
        gate.connected = c.connected;
        gate.running = c.active;
        gate.inGateMode = c.gateMode;
        gate.gateThread = c.gateThread;
        gate.ownCall = c.ownCall;
        player->seams().debuggerGate = &gate;
        player->seams().debuggerStopRequested = c.stop;
        player->movieContext().buildingLegacyGlobals = c.buildingGlobals;
        const int32_t reply = player->debuggerSafePoint(1);
        // Each row polls the gate once; a wait adds an entry carrying the safe point's argument,
        // here 1, and the gate's answer 77 comes back instead of 0.
        const std::vector<std::string> expected =
            c.waits ? std::vector<std::string>{"poll", "wait 1"} : std::vector<std::string>{"poll"};
        EXPECT_EQ(gate.journal, expected) << c.what;
        EXPECT_EQ(reply, c.waits ? 77 : 0) << c.what;
        // The gate ends with this pass of the loop, so the pointer to it must go first.
        player->seams().debuggerGate = nullptr;
    }
}

TEST_F(DebuggerSafePointTest, WithoutADebuggerTheSafePointPassesAndAStopWaitsForOne)
{
    player->requestDebuggerStop();
    EXPECT_EQ(player->debuggerSafePoint(0), 0);
    EXPECT_TRUE(player->seams().debuggerStopRequested) << "kept for the session that comes";
    EXPECT_EQ(player->enterDebuggerBreak(), 0) << "no gate holds the player";
}

TEST_F(DebuggerSafePointTest, ClearingAStopLetsGoInGateModeAndABreakIsHeldUntilReleased)
{
    ScriptedGate gate;
    player->seams().debuggerGate = &gate;
    player->requestDebuggerStop();
    player->clearDebuggerStop(true);
    EXPECT_FALSE(player->seams().debuggerStopRequested);
    EXPECT_TRUE(gate.journal.empty()) << "outside gate mode the gate is not told";
    gate.inGateMode = true;
    player->clearDebuggerStop(true);
    // In gate mode true lets the player go and false holds it, so the two calls leave two entries
    // in that order.
    player->clearDebuggerStop(false);
    EXPECT_EQ(gate.journal, (std::vector<std::string>{"let go", "hold"}));

    gate.journal.clear();
    EXPECT_EQ(player->enterDebuggerBreak(), DebuggerGate::kQuit);
    EXPECT_EQ(gate.journal, (std::vector<std::string>{"held"}));
    gate.running = false;
    gate.journal.clear();
    EXPECT_EQ(player->enterDebuggerBreak(), 0);
    EXPECT_TRUE(gate.journal.empty()) << "a gate that does not run holds nothing";
}


// Work a deferred action does may reach a safe point of its own; the
// actions still waiting run once, in order, from the outer pass.
TEST_F(DebuggerSafePointTest, ADeferredActionThatReachesASafePointRunsEveryActionOnce)
{
    class Action : public DeferredAction {
    public:
        Action(CorePlayer& player, std::vector<std::string>& ran, const char* name)
            : DeferredAction(kCall), m_player(player), m_ran(ran), m_name(name)
        {
        }
        void run() override
        {
            // The name is noted before the nested safe point, so if the nested and the outer pass
            // both ran the waiting actions, the list would show b and c twice.
            m_ran.push_back(m_name);
            m_player.debuggerSafePoint(CorePlayer::kSafePointAfterOlderEngineCall);
        }

    private:
        CorePlayer& m_player;
        std::vector<std::string>& m_ran;
        const char* m_name;
    };
    ScriptedGate gate;
    gate.connected = true;
    gate.reply = DebuggerGate::kContinue;
    player->seams().debuggerGate = &gate;
    // The actions keep a reference to this list, so it has to outlive them; the safe point below
    // empties the queue before the list goes.
    std::vector<std::string> ran;
    for (const char* name : {"a", "b", "c"})
        player->queueDeferredAction(new Action(*player, ran, name));
    EXPECT_EQ(player->debuggerSafePoint(0), DebuggerGate::kContinue);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(player->registries().deferredActions.count(), 0);
}

} // namespace
} // namespace coreplayer
