#include "RecordingPlayer.h"
#include "SpanJournal.h"

#include "player/core/gameinput/GameInput.h"
#include "player/core/net/NetworkHandlerList.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/AsyncTaskClient.h"
#include "player/core/player/IntervalMgr.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/core/player/RenderedView.h"
#include "player/display/DisplayList.h"

#include <algorithm>
#include <functional>

namespace coreplayer {
namespace {

constexpr double kSixtyFps = 1000.0 / 60;

// Game controllers that count the frames' ticks and their own going.
class CountedGameInput : public GameInput {
public:
    CountedGameInput(int32_t* ticks, bool* deleted) : m_ticks(ticks), m_deleted(deleted) {}
    ~CountedGameInput() override { *m_deleted = true; }
    int32_t numDevices() const override { return 0; }
    GameInputDevice* gameInputDeviceAt(int32_t) const override { return nullptr; }
    void tick() override { ++*m_ticks; }

private:
    int32_t* m_ticks;
    bool* m_deleted;
};

class CountedGameInputFactory : public ComponentFactory {
public:
    CountedGameInputFactory(int32_t* ticks, bool* deleted) : m_ticks(ticks), m_deleted(deleted) {}
    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
    GameInput* createGameInput(CorePlayer&) override { return new CountedGameInput(m_ticks, m_deleted); }

private:
    int32_t* m_ticks;
    bool* m_deleted;
};

class FrameTickTest : public RecordingPlayerFixture {
protected:
    void SetUp() override
    {
        RecordingPlayerFixture::SetUp();
        player->frameTimer().setMovieFrameInterval(kSixtyFps);
        player->frameTimer().movieRunning = true;
        origin = player->getTimer();
        player->frameClock().start(origin);
        task = newTask(player, "load");
    }

    int32_t framesAdvanced() { return player->frameClock().advanceCount(); }

    int32_t origin = 0;
    JournalTask* task = nullptr;
};

TEST_F(FrameTickTest, PacedTicksFollowTheFrameClock)
{
    struct Step {
        const char* name;
        uint64_t advanceMs;
        int32_t frames;
        double next;
    };
    const Step steps[] = {
        {"the first tick runs the start frame", 0, 1, kSixtyFps},
        {"before the next frame time", 10, 1, kSixtyFps},
        {"at the rounded frame time", 7, 2, 2 * kSixtyFps},
        {"a late tick advances one frame", 26, 3, 3 * kSixtyFps},
        {"the next tick catches up", 7, 4, 4 * kSixtyFps},
        {"then the clock paces again", 1, 4, 4 * kSixtyFps},
        {"three intervals late realigns", 100, 5, 151 + (kSixtyFps - 1.0)},
        {"and does not catch up", 1, 5, 151 + (kSixtyFps - 1.0)},
    };
    for (const Step& s : steps) {
        clock.advanceMs(s.advanceMs);
        player->doPlay(true);
        EXPECT_EQ(framesAdvanced(), s.frames) << s.name;
        EXPECT_NEAR(player->frameClock().nextFrameTime() - origin, s.next, 1e-9) << s.name;
    }
    EXPECT_EQ(player->frameClock().skipCount(), 0);
    EXPECT_EQ(player->life().doPlayDepth, 0);
}

TEST_F(FrameTickTest, EveryAdvancedFrameTicksTheGameControllersOnceTheyAreMade)
{
    int32_t ticks = 0;
    bool deleted = false;
    player->setComponentFactory(new CountedGameInputFactory(&ticks, &deleted));
    player->doPlay(true);
    EXPECT_EQ(ticks, 0) << "nothing asked for them yet";
    ASSERT_NE(player->gameInput(), nullptr);
    for (int32_t frame = 0; frame < 3; ++frame) {
        clock.advanceMs(17);
        player->doPlay(true);
    }
    EXPECT_EQ(framesAdvanced(), 4);
    EXPECT_EQ(ticks, 3);
    clock.advanceMs(5);
    player->doPlay(true);
    EXPECT_EQ(ticks, 3) << "no frame was due";
    player->teardown();
    EXPECT_TRUE(deleted);
}

TEST_F(FrameTickTest, ATickIsTimedAfterItsQuitCheck)
{
    SpanJournal telemetry;
    gc->setTelemetry(&telemetry);
    player->doPlay(true);
    // The timelines' step and the URL work inside the tick's span.
    EXPECT_EQ(telemetry.spans,
              (std::vector<std::string>{".swftags", ".network.dourlrequests", ".network.processurls", ".exit kind 1"}));
    telemetry.active = false;
    player->doPlay(true);
    EXPECT_EQ(telemetry.spans.size(), 4u) << "an inactive session hears nothing";
    telemetry.active = true;
    player->setAborting(true);
    player->doPlay(true);
    EXPECT_EQ(telemetry.spans.size(), 4u) << "a tick that quits is not timed";
    EXPECT_EQ(telemetry.openSpans(), 0);
    gc->setTelemetry(nullptr);
}

TEST_F(FrameTickTest, AdaptiveRenderIntervalSkipsRendersBetweenFrames)
{
    globals->adaptRate.enabled = true;
    player->renderPacer().start(origin, origin);
    player->renderPacer().setAdaptiveRenderInterval(30);
    struct Step {
        uint64_t advanceMs;
        int32_t lastRender;
        int32_t skips;
    };
    // The session starts with a render at the origin: the first tick is within the interval.
    const Step steps[] = {{0, 0, 1}, {17, 0, 2}, {16, 33, 2}, {17, 33, 3}, {17, 67, 3}};
    for (const Step& s : steps) {
        clock.advanceMs(s.advanceMs);
        player->doPlay(true);
        EXPECT_EQ(player->renderPacer().lastRenderTime() - origin, s.lastRender) << s.advanceMs;
        EXPECT_EQ(player->frameClock().skipCount(), s.skips) << s.advanceMs;
    }
    EXPECT_EQ(framesAdvanced(), 5);
}

TEST_F(FrameTickTest, WithoutTheAdaptiveRateEveryTickRenders)
{
    player->renderPacer().start(origin, origin);
    player->renderPacer().setAdaptiveRenderInterval(30);
    for (int i = 0; i < 4; ++i) {
        clock.advanceMs(17);
        player->doPlay(true);
        EXPECT_EQ(player->renderPacer().lastRenderTime(), player->getTimer()) << i;
    }
    EXPECT_EQ(player->frameClock().skipCount(), 0);
}

TEST_F(FrameTickTest, AutomaticQualityAdaptsOnlyWhenOn)
{
    struct Case {
        bool on;
        int32_t quality;
        int32_t after;
    };
    // Ticks that take no time are fast: low rises to medium, high stays.
    const Case cases[] = {{false, 0, 0}, {true, 0, 1}, {true, 2, 2}};
    for (const Case& c : cases) {
        player->renderQuality().autoQualityOn = c.on;
        player->renderQuality().quality = c.quality;
        for (int i = 0; i < 5; ++i) {
            clock.advanceMs(17);
            player->doPlay(true);
        }
        EXPECT_EQ(player->renderQuality().quality, c.after) << c.on << " " << c.quality;
    }
}

TEST_F(FrameTickTest, WithoutPacingEveryTickAdvancesAFrame)
{
    for (int i = 0; i < 3; ++i)
        player->doPlay(false);
    EXPECT_EQ(framesAdvanced(), 3);
}

TEST_F(FrameTickTest, QueuedWorkRunsBeforeTheMovieButNoFrame)
{
    player->frameTimer().movieRunning = false;
    task->post(newMessage("early"));
    player->doPlay(true);
    EXPECT_THAT(journal, ::testing::ElementsAre("deliver early", "discard early"));
    EXPECT_EQ(framesAdvanced(), 0);
}

TEST_F(FrameTickTest, PausedTickDoesNoWork)
{
    player->frameTimer().paused = true;
    task->post(newMessage("held"));
    player->doPlay(true);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(framesAdvanced(), 0);
}

TEST_F(FrameTickTest, QueuedWorkStopsPastAThirdOfTheFrameInterval)
{
    struct Case {
        double interval;
        size_t delivered;
    };
    // Each message takes 3 ms; the drain stops once the budget is exceeded.
    const Case cases[] = {{kSixtyFps, 2}, {1000.0 / 30, 4}};
    for (const Case& c : cases) {
        player->frameTimer().setMovieFrameInterval(c.interval);
        for (int i = 0; i < 5; ++i)
            task->post(newMessage("m", 3));
        journal.clear();
        player->doPlay(true);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "deliver m"), static_cast<long>(c.delivered))
            << c.interval;
        player->serviceAsync(1000);
    }
}

TEST_F(FrameTickTest, BackgroundGateStopsWorkOnlyForTheSurfaceThatStops)
{
    struct Case {
        bool active;
        int32_t apiVersion;
        bool runsInBackground;
        int32_t surfaceKind;
        bool works;
    };
    const Case cases[] = {
        {false, 31, true, 1, false}, {false, 31, false, 0, true}, {false, 31, false, 2, true},
        {false, 31, false, -1, true}, {false, 32, true, 1, true}, {false, 32, false, 1, false},
        {true, 31, false, 1, true},
    };
    for (const Case& c : cases) {
        player->active = c.active;
        player->versions().apiVersion = c.apiVersion;
        player->runsInBackground = c.runsInBackground;
        player->surfaceKind = c.surfaceKind;
        const int32_t before = framesAdvanced();
        clock.advanceMs(17);
        player->doPlay(true);
        EXPECT_EQ(framesAdvanced() > before, c.works)
            << c.active << " " << c.apiVersion << " " << c.runsInBackground << " " << c.surfaceKind;
    }
}

// A task whose client's stream has buffered data; each delivery is journalled.
class FrameTickStreamTask : public PlayerAsyncTask, AsyncTaskClient, ClientStream {
public:
    FrameTickStreamTask(PlayerAsyncTaskList& list, CorePlayer* owner, Journal& journal)
        : PlayerAsyncTask(list, owner), journal(journal)
    {
    }
    AsyncTaskClient* client() override { return this; }
    ClientStream* stream() override { return this; }
    void close() override {}
    void abort(int32_t) override {}
    void deliverBuffered() override { journal.push_back("stream data"); }
    bool mayStayOpen() override { return false; }
    bool ownsPlatformObject(uint64_t) const override { return false; }

    Journal& journal;
};

TEST_F(FrameTickTest, ModalSectionStopsFrameWorkAndStreamData)
{
    new FrameTickStreamTask(globals->asyncTasks(), player, journal);
    player->beginModal();
    clock.advanceMs(17);
    player->doPlay(true);
    player->deliverStreamData();
    EXPECT_EQ(framesAdvanced(), 0);
    EXPECT_TRUE(journal.empty());
    player->endModal();
    player->deliverStreamData();
    EXPECT_THAT(journal, ::testing::ElementsAre("stream data")) << "served on a later call";
}

TEST_F(FrameTickTest, TimePacingBetweenFramesRunsOnlyTheFastTimers)
{
    player->frameTimer().setMovieFrameInterval(1000.0 / 30);
    player->frameClock().start(player->getTimer());
    player->doPlay(true);
    const int32_t frames = framesAdvanced();
    EXPECT_EQ(player->intervals().generation(), 1) << "the start frame dispatched the timers";
    clock.advanceMs(17);
    player->doPlay(true);
    EXPECT_EQ(framesAdvanced(), frames) << "no frame is due";
    EXPECT_EQ(player->intervals().generation(), 1) << "no fast timer: the between-frames dispatch did nothing";
}

// A view of the render step that notes its frames and the mode changes it
// hears by name; it may take another view off the player while it renders.
class NamedRenderedView : public RenderedView {
public:
    NamedRenderedView(CorePlayer& player, const char* name, DisplayList* list, std::vector<std::string>& frames)
        : m_player(player), m_name(name), m_list(list), m_frames(frames)
    {
    }
    DisplayList* displayList() const override { return m_list; }
    bool shown() const override { return !hidden; }
    bool render() override
    {
        m_frames.push_back(m_name);
        if (takesOff)
            m_player.display().removeRenderedView(takesOff);
        return true;
    }
    void renderModeChanged() override { m_frames.push_back(std::string(m_name) + " hears the mode"); }
    void processDudud3ARequests() override {}
    void announceStageVideoAvailability() override {}
    RenderedView* takesOff = nullptr;
    bool hidden = false;

private:
    CorePlayer& m_player;
    const char* m_name;
    DisplayList* m_list;
    std::vector<std::string>& m_frames;
};

TEST_F(FrameTickTest, TheRenderStepRendersTheViewsOfEachDisplayListNewestListFirst)
{
    DisplayList* older = DisplayList::create(player);
    DisplayList* newer = DisplayList::create(player);
    player->displayLists().add(older);
    player->displayLists().add(newer);
    std::vector<std::string> frames;
    NamedRenderedView a(*player, "a", older, frames);
    NamedRenderedView b(*player, "b", newer, frames);
    NamedRenderedView c(*player, "c", newer, frames);
    NamedRenderedView none(*player, "showing no list", nullptr, frames);
    for (RenderedView* view : std::initializer_list<RenderedView*>{&a, &b, &c, &none, &a})
        player->display().addRenderedView(view);

    struct Step {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> frames;
    };
    const Step steps[] = {
        {"each view once, by its list", [] {}, {"b", "c", "a"}},
        {"a view taken off by another's frame", [&] { b.takesOff = &c; }, {"b", "a"}},
        {"a view taken off before",
         [&] {
             b.takesOff = nullptr;
             player->display().addRenderedView(&c);
             player->display().removeRenderedView(&a);
         },
         {"b", "c"}},
        {"a view whose window is hidden", [&] { c.hidden = true; }, {"b"}},
        {"a render held by a clock that went back", [&] { player->renderPacer().start(player->getTimer() + 100, 0); },
         {}},
    };
    for (const Step& s : steps) {
        s.change();
        frames.clear();
        player->doPlay(false);
        EXPECT_EQ(frames, s.frames) << s.name;
    }
    for (RenderedView* view : std::initializer_list<RenderedView*>{&a, &b, &c, &none})
        player->display().removeRenderedView(view);
    player->displayLists().remove(newer);
    player->displayLists().remove(older);
}

TEST_F(FrameTickTest, ARenderModeChangeReachesEachViewThePlayerDraws)
{
    std::vector<std::string> heard;
    NamedRenderedView a(*player, "a", nullptr, heard);
    NamedRenderedView b(*player, "b", nullptr, heard);
    player->setRenderMode(CorePlayer::kRenderCpu);
    player->display().addRenderedView(&a);
    player->display().addRenderedView(&b);
    struct Step {
        const char* name;
        int32_t mode;
        std::vector<std::string> heard;
    };
    const Step steps[] = {
        {"the same mode", CorePlayer::kRenderCpu, {}},
        {"another mode", CorePlayer::kRenderDirect, {"a hears the mode", "b hears the mode"}},
        {"that mode again", CorePlayer::kRenderDirect, {}},
    };
    for (const Step& s : steps) {
        heard.clear();
        player->setRenderMode(s.mode);
        EXPECT_EQ(heard, s.heard) << s.name;
        EXPECT_EQ(player->renderMode(), s.mode) << s.name;
    }
    player->display().removeRenderedView(&a);
    heard.clear();
    player->setRenderMode(CorePlayer::kRenderGpu);
    EXPECT_EQ(heard, std::vector<std::string>{"b hears the mode"}) << "a view taken off hears nothing";
    player->display().removeRenderedView(&b);
}

// Answers as the test says; counts its polls.
class TickNetworkHandler : public NetworkHandler {
public:
    bool poll() override
    {
        ++polls;
        return worked;
    }
    void notifyFirst() override {}
    void notifySecond() override {}

    bool worked = false;
    int32_t polls = 0;
};

TEST_F(FrameTickTest, NetworkHandlersArePolledEveryTickAndTheirWorkWantsAFrame)
{
    TickNetworkHandler handler;
    player->networkHandlers().add(&handler);
    const struct {
        const char* name;
        bool worked;
        int32_t frames;
    } steps[] = {
        {"the first tick runs the start frame", false, 1},
        {"between frames nothing is due", false, 1},
        {"work done brings the frame forward", true, 2},
    };
    for (const auto& s : steps) {
        clock.advanceMs(1);
        handler.worked = s.worked;
        player->doPlay(true);
        EXPECT_EQ(framesAdvanced(), s.frames) << s.name;
    }
    EXPECT_EQ(handler.polls, 3);
    player->networkHandlers().remove(&handler);
}

} // namespace
} // namespace coreplayer
