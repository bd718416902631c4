/*
 * Checks how the app's stage view turns time into player ticks. Tests move a virtual loop forward
 * by a fixed number of milliseconds, then compare counters on the player, its frame clock or a
 * stream task with what the view's clocks should have produced in that span. The display link
 * ticks from the view's construction, the network timer joins once a movie is loaded, and frames
 * advance only after the movie has started. Time is virtual, so the counts are exact.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "host/foundation/NotificationCenter.h"
#include "host/view/HeadlessView.h"
#include "platform/ios/app/CTAppStageView.h"
#include "platform/ios/player/CTPlayerFixture.h"
#include "platform/ios/player/CountingStreamTask.h"
#include "player/core/player/AsyncTaskClient.h"
#include "player/core/player/PlayerAsyncTask.h"
#include "player/core/runtime/VyrRuntime.h"

namespace vyr {
namespace {

using Clock = CTStageAnimation::Clock;

// A loader whose load makes no movie.
struct NoMovieLoader : CTPlayer::MovieLoader {
    // Reporting success without loading anything is enough for the view's loadMovie to succeed,
    // and so for its network timer to start.
    bool loadMovie(const char*) override { return true; }
    void closeMovie() override {}
};

// The stage view over the headless window, driving the fixture's player
// (no runtime exists here) from the virtual loop.
class CTAppStageViewTest : public CTPlayerTest {
protected:
    void SetUp() override
    {
        CTPlayerTest::SetUp();
        // With a runtime in place the view would answer with the runtime's player whatever
        // setPlayer gave it, and the cases without a player could not be reached.
        ASSERT_FALSE(coreplayer::VyrRuntime::exists());
        view.emplace(host::HeadlessView::current(), 1.0);
        view->setPlayer(player);
    }
    void TearDown() override
    {
        // The view goes first: its destruction takes its timers off the loop while the player they
        // tick still exists.
        view.reset();
        CTPlayerTest::TearDown();
    }

    std::optional<CTAppStageView> view;
};

TEST_F(CTAppStageViewTest, TheDisplayLinkRunsFromTheViewsMakingAtSixtyHertzWhateverTheCoreAsks)
{
    EXPECT_EQ(view->animation().clock(), Clock::kDisplayLink);
    // Ticks come every 1000 / 60 = 16.67 ms, so the tenth falls at 166.7 ms and 167 is the
    // smallest whole wait that holds ten.
    loop.advanceMs(167);
    EXPECT_EQ(player->displayLinkTicks(), 10u);
    player->stopFrameTimer();
    EXPECT_TRUE(player->startFrameTimer(100)) << "the core's timer slots leave the view's clock alone";
    loop.advanceMs(167);
    EXPECT_EQ(player->displayLinkTicks(), 20u);
    view.reset();
    EXPECT_EQ(loop.timerCount(), 0) << "the view's going stops its clock";
}

TEST_F(CTAppStageViewTest, ResigningSlowsTheClockAndActivationBringsTheDisplayLinkBack)
{
    ASSERT_TRUE(view->restartAnimation(true));
    EXPECT_EQ(view->animation().clock(), Clock::kSlowTimer);
    // The slow timer gives 4 ticks in 1000 ms, one per 250 ms; the later 167 ms at 60 Hz add ten
    // and make 14.
    loop.advanceMs(1000);
    EXPECT_EQ(player->displayLinkTicks(), 4u);
    ASSERT_TRUE(view->restartAnimation(false));
    EXPECT_EQ(view->animation().clock(), Clock::kDisplayLink);
    loop.advanceMs(167);
    EXPECT_EQ(player->displayLinkTicks(), 14u);
}

TEST_F(CTAppStageViewTest, WithoutAPlayerTheTickIsSkipped)
{
    view->setPlayer(nullptr);
    loop.advanceMs(167);
    EXPECT_EQ(player->displayLinkTicks(), 0u);
}

TEST_F(CTAppStageViewTest, DisplayLinkTicksThePlayerOnceTheMovieStarted)
{
    player->frameTimer().setMovieFrameInterval(1000.0 / 30);
    player->frameTimer().movieRunning = true;
    loop.advanceMs(100);
    EXPECT_EQ(player->frameClock().advanceCount(), 0) << "no tick before the movie starts";
    player->displaySettings().movieStarted = true;
    // The start frame is counted too, hence 31 below. At a 33.3 ms frame interval on 16.67 ms
    // ticks, every second tick advances a frame, so 60 ticks give 30 more.
    player->frameClock().start(player->getTimer());
    const uint64_t before = player->displayLinkTicks();
    loop.advanceMs(1000);
    EXPECT_EQ(player->displayLinkTicks() - before, 60u);
    EXPECT_EQ(player->frameClock().advanceCount(), 31) << "the start frame and 30 a second on a 60 Hz link";
    EXPECT_EQ(player->frameClock().skipCount(), 0);
}

TEST_F(CTAppStageViewTest, StreamDataIsDeliveredEveryTenMillisecondsOnceLoadedAndAfterEachTick)
{
    auto* task = new CountingStreamTask(globals->asyncTasks(), player);
    loop.advanceMs(100);
    EXPECT_EQ(task->deliveries, 0) << "no network timer before a load, no tick before the movie starts";
    NoMovieLoader loader;
    player->setMovieLoader(&loader);
    ASSERT_TRUE(view->loadMovie("app:/main.swf"));
    loop.advanceMs(100);
    EXPECT_EQ(task->deliveries, 10) << "the network timer alone before the movie starts";
    player->displaySettings().movieStarted = true;
    // The count restarts at zero so that the 10 deliveries made before the start stay out of the
    // 16 expected next.
    task->deliveries = 0;
    loop.advanceMs(100);
    EXPECT_EQ(task->deliveries, 16) << "10 by the network timer, 6 after the display link's ticks";
    view->unloadMovie();
    EXPECT_EQ(view->player(), nullptr) << "the view forgets the player";
    const uint64_t ticks = player->displayLinkTicks();
    loop.advanceMs(100);
    EXPECT_EQ(task->deliveries, 16) << "the timers stopped, and the display link's ticks reach no player";
    EXPECT_EQ(player->displayLinkTicks(), ticks);
}

TEST_F(CTAppStageViewTest, PauseAndResumeReachThePlayerAndWithoutOneNothingDoes)
{
    // Pausing twice and resuming once must leave the player running: pause is a state here, not a
    // count.
    const struct {
        void (CTAppStageView::*call)();
        bool paused;
    } steps[] = {{&CTAppStageView::pause, true}, {&CTAppStageView::pause, true}, {&CTAppStageView::resume, false}};
    for (const auto& step : steps) {
        ((*view).*step.call)();
        EXPECT_EQ(player->frameTimer().paused, step.paused);
    }
    view->setPlayer(nullptr);
    view->pause();
    // The last resume left this false, so a pause that still reached the player would show as
    // true.
    EXPECT_FALSE(player->frameTimer().paused);
    EXPECT_FALSE(view->loadMovie("app:/main.swf"));
}

TEST_F(CTAppStageViewTest, DisplayLinkTicksRunOnlyOncePlayingAndTellTheStageViewDidLoadOnce)
{
    struct Posted {
        int32_t count = 0;
        const void* object = nullptr;
    } posted;
    host::NotificationCenter& center = host::NotificationCenter::current();
    const int32_t observer = center.addObserver(
        CTAppStageView::kDidLoadNotification,
        [](void* context, const void* object) {
            auto* seen = static_cast<Posted*>(context);
            ++seen->count;
            seen->object = object;
        },
        &posted);
    player->attachStageView(&*view);
    player->frameTimer().setMovieFrameInterval(1000.0 / 30);
    player->frameTimer().movieRunning = true;
    loop.advanceMs(100);
    EXPECT_EQ(player->displayLinkTicks(), 6u);
    EXPECT_EQ(player->frameClock().advanceCount(), 0) << "no tick before the movie plays";
    EXPECT_FALSE(view->loaded());
    player->displaySettings().movieStarted = true;
    player->frameClock().start(player->getTimer());
    loop.advanceMs(100);
    EXPECT_TRUE(view->loaded()) << "after the first tick with a stage view";
    EXPECT_EQ(posted.count, 1);
    EXPECT_EQ(posted.object, &*view);
    EXPECT_EQ(player->timerGlue()->doPlayInvocations(), 5) << "six ticks, the first starting the statistics";
    // Six ticks have five gaps between them, 5 x 16.67 = 83.3 ms, expected here as a whole 83.
    EXPECT_EQ(player->timerGlue()->doPlayIntervalSum(), 83.0);
    loop.advanceMs(100);
    EXPECT_EQ(posted.count, 1) << "once";
    // The observer's context is the local posted, so it has to be removed before the test returns.
    // The checks above are EXPECTs, which let a failing test still reach this line.
    center.removeObserver(observer);
    // The player must let go of the view before TearDown destroys it.
    player->detachStageView();
}

} // namespace
} // namespace vyr
