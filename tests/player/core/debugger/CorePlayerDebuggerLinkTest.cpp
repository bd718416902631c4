// A real player's debugger session: a core in debugger mode opens it, a
// movie's permission makes it connect to the test's debugger, and the
// player's safe points and ticks serve that debugger.

#include "DebuggerSessionFixture.h"

#include "player/core/debugger/CorePlayerDebuggerLink.h"
#include "player/core/player/DebuggerGate.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/vm/PlayerVmDebugger.h"
#include "tests/player/core/PlayerFixture.h"

namespace coreplayer::debugger_test {
namespace {

class CorePlayerDebuggerLinkTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        clock.install();
        movie.version = 10;
        core = new PlayerVmCore(player, true);
        player->setVmCore(core);
        DebuggerSettings settings;
        settings.localHostOnly = true;
        settings.doNotShow = true;
        player->writeDebuggerSettings(settings);
        link = player->openDebuggerSession();
        ASSERT_NE(link, nullptr);
    }

    void TearDown() override
    {
        player->setVmCore(nullptr);
        delete core;
        clock.uninstall();
        PlayerFixture::TearDown();
    }

    // The movie's permission makes the session connect to the test's
    // debugger; the opening after the isolate's prefix.
    std::vector<Frame> grantAndOpen()
    {
        link->session().agent()->setConnectPortForTesting(client.listen());
        link->grantDebugging(kStoredHash, "file:///movies/real.swf", 10);
        EXPECT_TRUE(link->session().isConnected());
        EXPECT_TRUE(client.acceptPlayer());
        std::vector<Frame> frames;
        while (std::optional<Frame> frame = client.next()) {
            if (frame->type == 62)
                continue;
            frames.push_back(*frame);
            if (frame->type == 15)
                break;
        }
        return frames;
    }

    // Hands the answer to the challenge to the player at its safe point.
    void answerAtSafePoint(const std::vector<Frame>& opening)
    {
        const std::string answer =
            DebuggerChallenge::answerFor(kStoredHash, DebuggerSessionRig::optionOf(opening, "auth_nonce"));
        ASSERT_TRUE(client.send(28, Payload().text("auth").text(answer).bytes()));
        ASSERT_TRUE(link->session().eventQueue().waitForEvent(5000));
        EXPECT_EQ(player->debuggerSafePoint(0), DebuggerGate::kContinue);
        const std::optional<Frame> reply = client.next();
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->type, 32u);
        EXPECT_EQ(reply->payload, Payload().text("auth").text("true").bytes());
    }

    host::VirtualClock clock{1000};
    PlayerVmCore* core = nullptr;
    CorePlayerDebuggerLink* link = nullptr;
    DebuggerTestClient client;
};

TEST_F(CorePlayerDebuggerLinkTest, AMovieThatGrantsDebuggingOpensTheSessionWithTheMoviesVersionAndAChallenge)
{
    EXPECT_EQ(player->seams().debuggerGate, link);
    EXPECT_TRUE(link->active());
    const std::vector<Frame> opening = grantAndOpen();
    ASSERT_GE(opening.size(), 4u);
    EXPECT_EQ(opening.front().type, 26u);
    EXPECT_EQ(opening.front().payload, Payload().u32(10).u8(8).bytes());
    EXPECT_EQ(DebuggerSessionRig::optionOf(opening, "movie"), "file:///movies/real.swf");
    EXPECT_EQ(DebuggerSessionRig::optionOf(opening, "auth_salt"), "salty");
    EXPECT_EQ(DebuggerSessionRig::optionOf(opening, "password"), "<none>");
    EXPECT_EQ(opening.back().type, 15u);
    // The next method entry stops, so that the debugger sets its
    // breakpoints first; the script VM's debugger acts for the session.
    EXPECT_TRUE(player->seams().debuggerStopRequested);
    EXPECT_TRUE(core->vmDebugger()->enabled());
}

TEST_F(CorePlayerDebuggerLinkTest, TheSafePointHandsThePlayerToTheGateThreadWhichServesTheDebugger)
{
    answerAtSafePoint(grantAndOpen());
    // The player's own script settings answer the debugger's options.
    player->setScriptTimeoutMs(20000);
    ASSERT_TRUE(client.send(27, Payload().text("script_timeout").bytes()));
    ASSERT_TRUE(link->session().eventQueue().waitForEvent(5000));
    EXPECT_EQ(player->debuggerSafePoint(0), DebuggerGate::kContinue);
    std::optional<Frame> reply = client.next();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->payload, Payload().text("script_timeout").text(std::to_string(player->effectiveScriptTimeoutMs())).bytes());
    EXPECT_FALSE(link->markedStopped());
    EXPECT_FALSE(player->seams().debuggerHalted);
}

// After a frame that sent messages the tick waits for the debugger's
// "processed"; a frame that sent none does not.
TEST_F(CorePlayerDebuggerLinkTest, AfterAFrameWithMessagesTheTickHoldsUntilTheDebuggerProcessedThem)
{
    answerAtSafePoint(grantAndOpen());
    link->afterFrame();
    std::optional<Frame> processed = client.next();
    ASSERT_TRUE(processed.has_value());
    EXPECT_EQ(processed->type, 25u);
    EXPECT_TRUE(link->holdsTick());
    EXPECT_TRUE(link->holdsTick());
    ASSERT_TRUE(client.send(23));
    ASSERT_TRUE(link->session().eventQueue().waitForEvent(5000));
    EXPECT_FALSE(link->holdsTick());
    link->afterFrame();
    EXPECT_FALSE(client.next(100).has_value());
    EXPECT_FALSE(link->holdsTick());
}

// The debugger that leaves lets the player go on by itself.
TEST_F(CorePlayerDebuggerLinkTest, ADebuggerThatLeavesEndsTheSessionAndClearsTheStop)
{
    answerAtSafePoint(grantAndOpen());
    client.close();
    ASSERT_TRUE(link->session().eventQueue().waitForEvent(5000));
    EXPECT_FALSE(link->holdsTick());
    EXPECT_FALSE(link->session().isConnected());
    EXPECT_FALSE(player->seams().debuggerStopRequested);
    EXPECT_EQ(player->debuggerSafePoint(0), 0);
}

// While the debugger holds the player, calls made on any thread but the
// gate's (which serves the debugger) wait for the player to go on.
TEST_F(CorePlayerDebuggerLinkTest, WhileTheDebuggerHoldsThePlayerOtherThreadsCallsWait)
{
    ASSERT_TRUE(link->active());
    EXPECT_FALSE(link->holdsCallsOfThisThread()) << "not held";
    link->markStopped(true);
    EXPECT_TRUE(link->holdsCallsOfThisThread());
    EXPECT_TRUE(player->seams().debuggerHalted);
    link->markStopped(false);
    EXPECT_FALSE(link->holdsCallsOfThisThread());
}

TEST_F(CorePlayerDebuggerLinkTest, ChangingTheCoreClosesTheSessionAndLetsGoOfTheSafePoints)
{
    player->setVmCore(nullptr);
    EXPECT_EQ(player->debuggerSession(), nullptr);
    EXPECT_EQ(player->seams().debuggerGate, nullptr);
    player->setVmCore(core);
}

} // namespace
} // namespace coreplayer::debugger_test
