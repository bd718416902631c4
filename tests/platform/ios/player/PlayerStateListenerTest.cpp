/*
 * Sends lifecycle events to a player and checks what its state listener does: log lines, holds,
 * the frame timer's flags, frames drawn and leaving full screen. Tests send event numbers through
 * the player and then compare the logs gathered since the last look. Background and forced pause
 * can overlap; the player pauses at the first and resumes when the last has ended. Being covered
 * is separate: it stops the movies and may slow the clock, but does not pause.
 */
#include "platform/ios/player/PlayerStateListener.h"

#include <gmock/gmock.h>

#include "CTPlayerFixture.h"
#include "WindowTestSupport.h"
#include "platform/ios/player/CTViewClient.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/view/View.h"

namespace vyr {
namespace {

using ::testing::ElementsAre;

// Platform event types of the lifecycle, as the application sends them.
enum LifecycleEvent : int32_t {
    kToBackground = 5,
    kToForeground = 6,
    kCovered = 7,
    kVisibleAgain = 8,
    kForcedPause = 10,
    kForcedPauseEnds = 11,
    kPauseRequest = 12,
    kResumeRequest = 13,
};

class PlayerStateListenerTest : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The listener is a member of the fixture, so it outlives the player, which the base
        // TearDown deletes.
        player->addEventListener(&listener);
        // Starts as running, so that a transition clearing the flag can be seen, and so can the
        // one that sets it again.
        player->frameTimer().movieRunning = true;
    }

    // A resume request with data goes to the listeners; without, the core
    // answers it alone.
    void send(int32_t type)
    {
        const int32_t data[2] = {0, 0};
        player->onPlatformEvent(type, type == kResumeRequest ? data : nullptr);
    }

    // Empties the kept logs as it returns them, so each expectation sees just the lines written
    // since the previous call.
    std::vector<std::string> takeLogs() { return std::exchange(player->logs, {}); }

    PlayerStateListener listener;
};

TEST_F(PlayerStateListenerTest, AForcedPauseOutlastsTheBackgroundUntilItEnds)
{
    send(kToBackground);
    EXPECT_THAT(takeLogs(), ElementsAre("2 Player in background [Unknown]\r\n", "2 Player paused [Unknown]\r\n"));
    EXPECT_TRUE(player->frameTimer().paused);
    EXPECT_FALSE(player->frameTimer().movieRunning);

    send(kForcedPause);
    EXPECT_THAT(takeLogs(), ElementsAre("2 Player forced to pause [Unknown]\r\n")) << "paused once";
    send(kToForeground);
    EXPECT_THAT(takeLogs(), ElementsAre("2 Player in foreground [Unknown]\r\n"));
    EXPECT_TRUE(player->frameTimer().paused) << "still forced";
    EXPECT_FALSE(player->frameTimer().movieRunning);

    // The background hold has already ended, so this is the last hold to go and the player resumes
    // here.
    send(kForcedPauseEnds);
    EXPECT_THAT(takeLogs(), ElementsAre("2 Player forced to resume [Unknown]\r\n", "2 Player resumed [Unknown]\r\n"));
    EXPECT_FALSE(player->frameTimer().paused);
    EXPECT_TRUE(player->frameTimer().movieRunning);
    EXPECT_FALSE(player->holds().inBackground || player->holds().forcedPause);
}

TEST_F(PlayerStateListenerTest, EachTransitionLogsOnlyWhenItChangesSomething)
{
    struct Step {
        int32_t event;
        std::vector<std::string> logs;
    };
    // The first four steps end states that never began, so they log nothing. The pause request
    // sent in the background is dropped and not remembered: the next foreground event resumes the
    // player at once. Sent in the foreground, the same request does pause, until the resume
    // request.
    const Step steps[] = {
        {kToForeground, {}},
        {kForcedPauseEnds, {}},
        {kVisibleAgain, {}},
        {kResumeRequest, {}},
        {kToBackground, {"2 Player in background [Unknown]\r\n", "2 Player paused [Unknown]\r\n"}},
        {kToBackground, {}},
        {kPauseRequest, {}},
        {kToForeground, {"2 Player in foreground [Unknown]\r\n", "2 Player resumed [Unknown]\r\n"}},
        {kPauseRequest, {"2 Player kEventPlayerPause event [Unknown]\r\n", "2 Player paused [Unknown]\r\n"}},
        {kResumeRequest,
         {"2 Player kEventPlayerResume event [Unknown] non selective \r\n", "2 Player resumed [Unknown]\r\n"}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        send(steps[i].event);
        EXPECT_EQ(takeLogs(), steps[i].logs) << "step " << i;
    }
}

TEST_F(PlayerStateListenerTest, ACoveredStageStopsItsMoviesOnceAndSlowsTheClockWithoutSound)
{
    struct Case {
        bool soundPlays;
        bool backgroundRefresh;
        bool throttled;
    };
    // Playing sound keeps a covered player's clock at full speed, unless background refresh is on:
    // sound alone leaves it unthrottled, sound with refresh throttles it.
    const Case cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.soundPlays << c.backgroundRefresh);
        if (c.soundPlays)
            player->soundActive(true);
        // Event 3 turns the background refresh on and event 4 turns it off.
        player->onPlatformEvent(c.backgroundRefresh ? 3 : 4, nullptr);
        send(kCovered);
        // The second event must change nothing, which the single log line below shows.
        send(kCovered);
        EXPECT_THAT(takeLogs(), ElementsAre("2 Player offscreen [Unknown]\r\n"));
        EXPECT_TRUE(player->holds().offscreen);
        EXPECT_EQ(player->frameTimer().throttled, c.throttled);
        EXPECT_FALSE(player->frameTimer().movieRunning);
        EXPECT_FALSE(player->frameTimer().paused) << "covered alone does not pause";

        send(kVisibleAgain);
        EXPECT_THAT(takeLogs(), ElementsAre("2 Player back onscreen [Unknown]\r\n"));
        EXPECT_FALSE(player->holds().offscreen);
        EXPECT_FALSE(player->frameTimer().throttled);
        EXPECT_TRUE(player->frameTimer().movieRunning);
        // The rounds share one player, so sound and throttling are put back before the next case.
        if (c.soundPlays)
            player->soundActive(false);
        player->unthrottle();
    }
}

TEST_F(PlayerStateListenerTest, AForcedPauseLeavesFullScreenEvenWhenAlreadyForced)
{
    coreplayer::View view(player, nullptr);
    // The view client is built over the host's stage, so when the listener takes the view out of
    // full screen, the stage's flag shows it.
    view.setViewClient(std::make_unique<CTViewClient>(&view, *host, host->stage, host->descriptor()));
    listener.setStageView(&view);
    // No event ends the forced pause between the rounds, so the second one finds the player
    // already forced and must still leave full screen.
    for (int i = 0; i < 2; ++i) {
        host->stage.fullScreen = true;
        send(kForcedPause);
        EXPECT_FALSE(host->stage.fullScreen) << "pause " << i;
    }
    EXPECT_TRUE(player->holds().forcedPause);
    // The view is a local and goes before the listener does, so the listener has to drop its
    // pointer first.
    listener.setStageView(nullptr);
}

// A stage that cannot take a frame now: each frame drawn asks it once.
struct FrameCountingView : coreplayer::PlatformView {
    coreplayer::PlatformBitmap* platformBitmap() override { return nullptr; }
    bool canDrawNow() const override
    {
        ++frames;
        return false;
    }
    mutable int frames = 0;
};

TEST_F(PlayerStateListenerTest, EveryPausingTransitionDrawsTheStageOnce)
{
    FrameCountingView stage;
    coreplayer::DisplayList* list = coreplayer::DisplayList::create(player);
    list->attachView(&stage);
    player->setMainDisplayList(list);
    struct Step {
        int32_t event;
        int frames;
    };
    // A forced pause draws a frame even though the background has already paused the player, since
    // it is a new transition. Repeated events draw none, nor do those that resume, and covering
    // draws none because it does not pause.
    const Step steps[] = {
        {kToBackground, 1},    {kToBackground, 0}, {kForcedPause, 1},   {kForcedPause, 0},
        {kForcedPauseEnds, 0}, {kToForeground, 0}, {kPauseRequest, 1},  {kPauseRequest, 0},
        {kResumeRequest, 0},   {kCovered, 0},      {kVisibleAgain, 0},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const int before = stage.frames;
        send(steps[i].event);
        EXPECT_EQ(stage.frames - before, steps[i].frames) << "step " << i;
    }
    // The stage is a local, while the player lives until TearDown, so both links are cut here.
    player->setMainDisplayList(nullptr);
    list->attachView(nullptr);
}

// The shell's globals give every player they make the state listener.
TEST_F(CTPlayerTest, ThePlayersOfTheGlobalsHearTheLifecycle)
{
    player->onPlatformEvent(kToBackground, nullptr);
    EXPECT_TRUE(player->holds().inBackground);
    EXPECT_TRUE(player->frameTimer().paused);
    player->onPlatformEvent(kToForeground, nullptr);
    EXPECT_FALSE(player->holds().inBackground);
}

} // namespace
} // namespace vyr
