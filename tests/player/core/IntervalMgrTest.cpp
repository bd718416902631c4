/*
 * Drives the interval manager with a hand-moved clock and checks which timers fire, in what order,
 * and when they are deleted. The timers write each firing, cancellation, restart and destruction
 * to a shared journal, and the tests compare that journal with an expected sequence. Time reaches
 * the manager in two steps: advance the clock, then call a dispatch directly or through the
 * player's play loop. Clearing the journal just before the dispatch keeps the set-up out of the
 * comparison.
 */
#include "RecordingPlayer.h"

#include <cmath>
#include <functional>
#include <limits>

#include "player/core/player/DeferredAction.h"
#include "player/core/player/IntervalMgr.h"
#include "player/core/player/IntervalTimer.h"

namespace coreplayer {
namespace {

constexpr double kTimerSixtyFps = 1000.0 / 60;
constexpr double kTimerThirtyFps = 1000.0 / 30;

// A timer that writes its name to the journal when it fires and may act then.
class JournalTimer : public IntervalTimer {
public:
    JournalTimer(CorePlayer& player, Journal& journal, std::string name, double interval, bool repeat = true,
                 const PlayerMovie* owner = nullptr)
        : IntervalTimer(player, interval, repeat, owner), journal(journal), name(std::move(name))
    {
    }
    ~JournalTimer() override { journal.push_back("gone " + name); }
    // A one-shot timer marks itself done before its callback runs, so the callback already sees
    // the final state and the updated count. The journal line comes before whatever the callback
    // writes.
    void fire() override
    {
        ++fired;
        journal.push_back("fire " + name);
        if (!repeats())
            setDone();
        if (onFire)
            onFire();
    }
    void cancel() override { journal.push_back("cancel " + name); }
    void restart() override { journal.push_back("restart " + name); }

    Journal& journal;
    std::string name;
    int32_t fired = 0;
    std::function<void()> onFire;
};

class IntervalMgrTest : public RecordingPlayerFixture {
protected:
    void SetUp() override
    {
        RecordingPlayerFixture::SetUp();
        useFrameInterval(kTimerThirtyFps);
    }

    // Sets the interval first and then starts the frame clock at the player's present time, so
    // frames are counted from the moment of the call.
    void useFrameInterval(double interval)
    {
        player->frameTimer().setMovieFrameInterval(interval);
        player->frameTimer().movieRunning = true;
        player->frameClock().start(player->getTimer());
    }

    // Hands a heap timer to the manager, which deletes it. The returned pointer is only borrowed:
    // after a dispatch that ends a one-shot timer, or after a removal, it must not be used.
    JournalTimer* addTimer(const std::string& name, double interval, bool repeat = true,
                           const PlayerMovie* owner = nullptr)
    {
        auto* timer = new JournalTimer(*player, journal, name, interval, repeat, owner);
        EXPECT_NE(intervals().add(timer), 0);
        return timer;
    }

    IntervalMgr& intervals() { return player->intervals(); }
    int32_t fires(const std::string& name) { return static_cast<int32_t>(std::count(journal.begin(), journal.end(), "fire " + name)); }
};

TEST_F(IntervalMgrTest, TickPatternMarksTheGridTicksATimerFiresOn)
{
    struct Case {
        double interval;
        const char* pattern;
    };
    // The patterns fit a grid of 1000/60 ms ticks. An interval of 50 ms is three ticks, so every
    // third mark is set; 1000/30 ms is two ticks, so every second one is. Intervals of one tick or
    // less mark every tick, and 1000 ms is sixty ticks, beyond the 32 that the pattern covers.
    const Case cases[] = {
        {10, "11111111111111111111111111111111"},
        {0, "11111111111111111111111111111111"},
        {kTimerSixtyFps, "11111111111111111111111111111111"},
        {50, "00100100100100100100100100100100"},
        {kTimerThirtyFps, "01010101010101010101010101010101"},
        {1000, "00000000000000000000000000000000"},
    };
    for (const Case& c : cases) {
        JournalTimer timer(*player, journal, "t", c.interval);
        std::string pattern;
        for (int32_t i = 0; i < IntervalTimer::kPatternLength; ++i)
            pattern += timer.patternAt(i) ? '1' : '0';
        EXPECT_EQ(pattern, c.pattern) << c.interval;
    }
}

TEST_F(IntervalMgrTest, IdsStartAtOneAndAreNeverReused)
{
    addTimer("a", 100);
    auto* b = addTimer("b", 100);
    EXPECT_EQ(intervals().find(2), b);
    intervals().clear(2);
    EXPECT_EQ(intervals().find(2), b) << "a cleared timer waits for the purge";
    intervals().dispatchFrame();
    EXPECT_EQ(intervals().find(2), nullptr);
    // Number 2 is free by now, yet the new timer gets 3. A stale id held by a script can therefore
    // not reach a newer timer.
    EXPECT_EQ(intervals().add(new JournalTimer(*player, journal, "c", 100)), 3);
    EXPECT_EQ(intervals().count(), 2);
}

TEST_F(IntervalMgrTest, FrameDispatchFiresDueTimersOnceInIdOrder)
{
    addTimer("slow", 100);
    addTimer("fast", 10);
    addTimer("once", 20, false);
    struct Step {
        uint64_t advanceMs;
        Journal fired;
    };
    // The clock reads 5, 10, 20 and 220 ms after these steps. At 20 both "fast" and "once" are
    // due, and the one-shot is deleted after the firing. At 220 "fast" has missed many points but
    // fires once, and "slow" goes first because its id is lower.
    const Step steps[] = {
        {5, {}},
        {5, {"fire fast"}},
        {10, {"fire fast", "fire once", "gone once"}},
        {200, {"fire slow", "fire fast"}},
    };
    for (const Step& s : steps) {
        clock.advanceMs(s.advanceMs);
        journal.clear();
        intervals().dispatchFrame();
        EXPECT_EQ(journal, s.fired) << s.advanceMs;
    }
}

TEST_F(IntervalMgrTest, FastTimerFiresBetweenFramesAtMostOncePerDispatch)
{
    auto* fast = addTimer("fast", 10);
    auto* slow = addTimer("slow", 50);
    EXPECT_EQ(intervals().fastCount(), 1);
    int32_t betweenFrames = 0;
    int32_t withFrames = 0;
    for (int i = 0; i < 60; ++i) {
        // The steps run 17, 16, 17 ms, which is exactly 50 ms for each three rounds and 1000 ms
        // for all sixty. That gives the 50 ms timer its 20 firings without rounding drift.
        clock.advanceMs(i % 3 == 1 ? 16 : 17);
        const int32_t framesBefore = player->frameClock().advanceCount();
        const int32_t before = fast->fired;
        player->doPlay(true);
        const int32_t fired = fast->fired - before;
        EXPECT_LE(fired, 1) << i;
        // A moved advance count means that this call played a frame, so a firing in it is put down
        // to the frame and otherwise to the gap between frames.
        if (player->frameClock().advanceCount() > framesBefore)
            withFrames += fired;
        else
            betweenFrames += fired;
    }
    EXPECT_GT(betweenFrames, 20);
    EXPECT_GT(withFrames, 20);
    EXPECT_EQ(slow->fired, 20) << "a slow timer fires only with frames, every 50 ms";
}

TEST_F(IntervalMgrTest, TimerMadeDuringADispatchWaitsFromVersionThirteen)
{
    struct Case {
        int32_t version;
        double interval;
        int32_t firedAtOnce;
    };
    // From version 13 on, a new timer waits even with a zero interval. Before that, a zero
    // interval is due at once and fires in the same dispatch, while one of 10 ms is not yet due.
    const Case cases[] = {{13, 0, 0}, {12, 0, 1}, {12, 10, 0}, {9, 0, 1}};
    for (const Case& c : cases) {
        rootInfo.version = c.version;
        auto* maker = addTimer("maker", 0, false);
        JournalTimer* made = nullptr;
        maker->onFire = [&] { made = addTimer("made", c.interval); };
        clock.advanceMs(20);
        intervals().dispatchFrame();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->fired, c.firedAtOnce) << c.version << " " << c.interval;
        clock.advanceMs(20);
        const int32_t before = made->fired;
        intervals().dispatchFrame();
        EXPECT_EQ(made->fired, before + 1) << "the next dispatch fires it";
        // The timers made in this round repeat, so they are removed before the next version is
        // tried.
        intervals().removeAll();
    }
}

TEST_F(IntervalMgrTest, ACallbackCannotNestADispatch)
{
    auto* timer = addTimer("nesting", 10);
    // Both calls must return without firing anything while the outer dispatch is running; a nested
    // firing would raise the count above 1.
    timer->onFire = [&] {
        intervals().dispatchFrame();
        intervals().dispatchFast();
    };
    clock.advanceMs(20);
    intervals().dispatchFrame();
    EXPECT_EQ(timer->fired, 1);
}

TEST_F(IntervalMgrTest, UnloadedMovieTakesItsTimers)
{
    JournalMovie first(journal, "first");
    JournalMovie second(journal, "second");
    addTimer("a", 10, true, &first);
    addTimer("b", 10, true, &second);
    addTimer("c", 10, true, &first);
    journal.clear();
    intervals().removeMovieTimers(&first);
    // The removal takes two passes: each timer of the movie is cancelled before the first one is
    // deleted. The timer of the other movie stays.
    EXPECT_THAT(journal, ::testing::ElementsAre("cancel a", "cancel c", "gone a", "gone c"));
    EXPECT_EQ(intervals().count(), 1);
}

TEST_F(IntervalMgrTest, RemovalDuringADispatchWaitsForItsEnd)
{
    JournalMovie movie(journal, "movie");
    auto* a = addTimer("a", 10, true, &movie);
    addTimer("b", 10, true, &movie);
    // The callback belongs to timer a, which is still executing, so deleting it here would destroy
    // the function being run. Timer b is due as well, but it is cancelled before its turn and
    // never fires.
    a->onFire = [&] { intervals().removeMovieTimers(&movie); };
    clock.advanceMs(20);
    journal.clear();
    intervals().dispatchFrame();
    EXPECT_THAT(journal, ::testing::ElementsAre("fire a", "cancel a", "cancel b", "gone a", "gone b"));
    EXPECT_EQ(intervals().count(), 0);
}

TEST_F(IntervalMgrTest, ScheduleStaysFiniteForZeroIntervalsAndRates)
{
    struct Case {
        double frameInterval;
        double interval;
        bool limit;
    };
    // An infinite frame interval is what a frame rate of zero yields. Together with zero intervals
    // it could turn the schedule into infinity or NaN, after which comparisons with the clock
    // would no longer make sense.
    const double infinite = std::numeric_limits<double>::infinity();
    const Case cases[] = {{kTimerThirtyFps, 0, false}, {kTimerThirtyFps, 0, true}, {infinite, 0, false},
                          {infinite, 0, true}, {infinite, 40, true}, {0, 0, true}};
    for (const Case& c : cases) {
        useFrameInterval(c.frameInterval);
        player->setFastTimerLimit(c.limit);
        auto* timer = addTimer("t", c.interval);
        for (int i = 0; i < 4; ++i) {
            clock.advanceMs(i == 2 ? 1000 : 17);
            intervals().dispatchFrame();
            intervals().dispatchFast();
            EXPECT_TRUE(std::isfinite(timer->baseTime())) << c.frameInterval << " " << c.interval << " " << i;
            EXPECT_TRUE(std::isfinite(timer->nextFireTime())) << c.frameInterval << " " << c.interval << " " << i;
        }
        EXPECT_GE(timer->fired, 2) << c.frameInterval << " " << c.interval;
        intervals().removeAll();
        intervals().dispatchFrame();
    }
}

TEST_F(IntervalMgrTest, ALateTimerResynchronisesInsteadOfCatchingUp)
{
    auto* timer = addTimer("t", 100);
    clock.advanceMs(1050);
    intervals().dispatchFrame();
    EXPECT_EQ(timer->fired, 1);
    // The points at 100 to 1000 ms have passed at 1050, yet the timer fires once. Its base moves
    // to the next point of the old grid, 1100, which is 50 ms ahead, and the next firing is at
    // 1200, 150 ms ahead.
    EXPECT_NEAR(timer->baseTime() - player->getTimer(), 50, 1e-9) << "the schedule point keeps the phase";
    EXPECT_NEAR(timer->nextFireTime() - player->getTimer(), 150, 1e-9);
    clock.advanceMs(10);
    intervals().dispatchFrame();
    EXPECT_EQ(timer->fired, 1);
}

TEST_F(IntervalMgrTest, QuitWaitsForTheTimersThenIsSentOnce)
{
    auto* timer = addTimer("aborter", 10);
    timer->onFire = [&] {
        player->setAborting(true);
        // Inside a dispatch the request is refused, so the callback runs to its end. The host
        // hears of the quit once the timers are through, and the timer is deleted after that.
        EXPECT_FALSE(player->checkQuitRequested());
        journal.push_back("still running");
    };
    clock.advanceMs(20);
    journal.clear();
    intervals().dispatchFrame();
    EXPECT_THAT(journal, ::testing::ElementsAre("fire aborter", "still running", "host VXCommand:quit", "gone aborter"));
    EXPECT_TRUE(player->checkQuitRequested());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "host VXCommand:quit"), 1);
}

TEST_F(IntervalMgrTest, DeferredCompletionsRunInOrderOrAreDropped)
{
    struct Case {
        bool session;
        const char* expected[3];
    };
    const Case cases[] = {{true, {"restart a", "restart c", nullptr}}, {false, {nullptr, nullptr, nullptr}}};
    for (const Case& c : cases) {
        auto* a = addTimer("a", 100);
        auto* b = addTimer("b", 100);
        auto* c2 = addTimer("c", 100);
        player->queueDeferredAction(new TimerCompletionAction(*a));
        player->queueDeferredAction(new TimerCompletionAction(*b));
        player->queueDeferredAction(new TimerCompletionAction(*c2));
        // In the first round this is timer b, whose completion is already queued. The dispatch
        // purges it, and its queued action must then do nothing while those of a and c still run
        // in order.
        intervals().clear(2);
        intervals().dispatchFrame();
        journal.clear();
        // With false the queue is emptied without running anything, so no restart is logged
        // although the count also falls to zero.
        player->runDeferredActions(c.session);
        Journal expected;
        for (const char* line : c.expected) {
            if (line)
                expected.push_back(line);
        }
        EXPECT_EQ(journal, expected) << c.session;
        EXPECT_EQ(player->registries().deferredActions.count(), 0);
        intervals().removeAll();
    }
}

} // namespace
} // namespace coreplayer
