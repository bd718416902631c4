#include <gtest/gtest.h>

#include <cstdint>

#include "platform/host/view/HeadlessView.h"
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
        ASSERT_FALSE(coreplayer::VyrRuntime::exists());
        view.emplace(host::HeadlessView::current(), 1.0);
        view->setPlayer(player);
    }
    void TearDown() override
    {
        view.reset();
        CTPlayerTest::TearDown();
    }

    std::optional<CTAppStageView> view;
};

TEST_F(CTAppStageViewTest, TheDisplayLinkRunsFromTheViewsMakingAtSixtyHertzWhateverTheCoreAsks)
{
    EXPECT_EQ(view->animation().clock(), Clock::kDisplayLink);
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
    player->setMovieFrameInterval(1000.0 / 30);
    player->setMovieRunning(true);
    loop.advanceMs(100);
    EXPECT_EQ(player->frameClock().advanceCount(), 0) << "no tick before the movie starts";
    player->setMovieStarted(true);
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
    ASSERT_TRUE(player->loadMovie("app:/main.swf"));
    loop.advanceMs(100);
    EXPECT_EQ(task->deliveries, 10) << "the network timer alone before the movie starts";
    player->setMovieStarted(true);
    task->deliveries = 0;
    loop.advanceMs(100);
    EXPECT_EQ(task->deliveries, 16) << "10 by the network timer, 6 after the display link's ticks";
    player->unloadMovie();
    view.reset();
    loop.advanceMs(100);
    EXPECT_EQ(task->deliveries, 16);
}

TEST_F(CTAppStageViewTest, DisplayLinkTicksRunOnlyOncePlayingAndTellTheStageViewDidLoadOnce)
{
    player->attachStageView(&*view);
    player->setMovieFrameInterval(1000.0 / 30);
    player->setMovieRunning(true);
    loop.advanceMs(100);
    EXPECT_EQ(player->displayLinkTicks(), 6u);
    EXPECT_EQ(player->frameClock().advanceCount(), 0) << "no tick before the movie plays";
    EXPECT_FALSE(view->loaded());
    player->setMovieStarted(true);
    player->frameClock().start(player->getTimer());
    loop.advanceMs(100);
    EXPECT_TRUE(view->loaded()) << "after the first tick with a stage view";
    EXPECT_EQ(player->timerGlue()->doPlayInvocations(), 5) << "six ticks, the first starting the statistics";
    EXPECT_EQ(player->timerGlue()->doPlayIntervalSum(), 83.0);
    player->detachStageView();
}

} // namespace
} // namespace vyr
