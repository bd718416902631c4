#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Eventually.h"
#include "LoopbackHttpServer.h"
#include "host/uikit/Application.h"
#include "platform/ios/LogFilesTestSupport.h"
#include "platform/ios/MovieStage.h"
#include "platform/ios/StageTestSupport.h"
#include "platform/ios/player/CTPlayerFixture.h"
#include "platform/ios/player/CountingStreamTask.h"
#include "platform/ios/player/UncompiledScriptAlert.h"
#include "player/core/player/PointerInput.h"
#include "player/display/DisplayList.h"
#include "player/view/NullViewClient.h"
#include "player/view/View.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "player/core/player/AsyncTaskClient.h"
#include "player/core/player/NetworkASyncMessageImpl.h"
#include "player/core/player/PlayerAsyncTask.h"
#include "player/core/player/SettingsFiles.h"
#include "player/core/net/URLRequest.h"
#include "player/net/loader/NetworkLoader.h"
#include "player/net/loader/UrlStreamSecurity.h"
#include "player/net/security/SecurityContextTable.h"

namespace vyr {
namespace {

class CountedMessage : public coreplayer::NetworkASyncMessageImpl {
public:
    explicit CountedMessage(int& deliveries) : m_deliveries(deliveries) {}
    void deliver(coreplayer::PlayerAsyncTask&) override { ++m_deliveries; }

private:
    int& m_deliveries;
};

// A loader whose load makes no movie.
struct EmptyLoader : CTPlayer::MovieLoader {
    bool loadMovie(const char*) override { return true; }
    void closeMovie() override { ++closed; }
    int closed = 0;
};

// A stage view of a size that records what the player tells it.
struct RecordingStageView : PlayerStageView {
    Size boundsSize() const override { return bounds; }
    void setContentSize(int32_t width, int32_t height) override { contentSizes.push_back({width, height}); }
    void didLoad() override { ++didLoads; }
    Size bounds{320, 480};
    std::vector<std::pair<int32_t, int32_t>> contentSizes;
    int didLoads = 0;
};

TEST_F(CTPlayerTest, PostedMessagesArriveThroughOneRunLoopWakeUp)
{
    auto* task = new coreplayer::PlayerAsyncTask(globals->asyncTasks(), player);
    int deliveries = 0;
    task->post(new CountedMessage(deliveries));
    task->post(new CountedMessage(deliveries));
    EXPECT_TRUE(loop.wakePending());
    EXPECT_EQ(deliveries, 0);
    loop.advanceMs(0);
    EXPECT_EQ(deliveries, 2);
    EXPECT_FALSE(loop.wakePending());
}

TEST_F(CTPlayerTest, WakeUpBudgetDividesTheFrameIntervalOnceTheMovieStarted)
{
    EXPECT_EQ(player->wakeBudgetMs(), 3600000);
    player->displaySettings().movieStarted = true;
    player->frameTimer().setMovieFrameInterval(33.3);
    EXPECT_EQ(player->wakeBudgetMs(), 100);
}

TEST_F(CTPlayerTest, AlertsAndLogLinesReachTheirStandIns)
{
    player->showAlert("Download Error", "File downloads not supported.");
    player->logLine("Player paused [Game.swf]\r\n");
    ASSERT_EQ(sink.alerts().size(), 1u);
    EXPECT_EQ(sink.alerts()[0].title, "Download Error");
    EXPECT_EQ(sink.alerts()[0].message, "File downloads not supported.");
    EXPECT_EQ(sink.alerts()[0].buttons, (std::vector<std::string>{" Cancel ? ", " OK ? "})) << "blanks and all";
    EXPECT_EQ(sink.logLines(), std::vector<std::string>{"Player paused [Game.swf]\r\n"});
}

TEST_F(CTPlayerTest, PauseResumeAndMetricsLinesLandInTheLogFilesTheMaskTurnsOn)
{
    TemporaryDocuments documents;
    coreplayer::settings::applyAdministratorText(*globals, "EnableFileLogging=5");
    player->pause();
    player->resume();
    player->pause();
    player->writeSessionMetrics();
    EXPECT_EQ(documents.logText("playerlifeevents.txt"),
              "Player paused [Unknown]\r\nPlayer resumed [Unknown]\r\nPlayer paused [Unknown]\r\n");
    const std::string stats = documents.logText("playerstats.txt");
    EXPECT_TRUE(stats.starts_with("ver=")) << stats;
    EXPECT_TRUE(stats.ends_with(",url=\"\"\r\n")) << stats;

    coreplayer::settings::applyAdministratorText(*globals, "EnableFileLogging=1");
    player->resume();
    EXPECT_EQ(documents.logText("playerlifeevents.txt"),
              "Player paused [Unknown]\r\nPlayer resumed [Unknown]\r\nPlayer paused [Unknown]\r\n");
}

TEST_F(CTPlayerTest, TheDevicesMetricsLinesComeAtTheSessionsEndAndEveryTenSeconds)
{
    TemporaryDocuments documents;
    coreplayer::settings::applyAdministratorText(*globals, "EnableFileLogging=1");
    const struct {
        int32_t reason;
        bool written;
    } cases[] = {{coreplayer::CorePlayer::kMetricsSessionEnd, true}, {coreplayer::CorePlayer::kMetricsPeriodic, true},
                 {0, false}, {3, false}};
    size_t lines = 0;
    for (const auto& c : cases) {
        player->writeMetrics(c.reason);
        const std::string stats = documents.logText("playerstats.txt");
        const auto count = static_cast<size_t>(std::count(stats.begin(), stats.end(), '\n'));
        EXPECT_EQ(count, lines + (c.written ? 1 : 0)) << c.reason;
        lines = count;
    }
}

TEST_F(CTPlayerTest, DescriptorAndSettingsOfTheBundleDecideRenderModeAndBackgroundRunning)
{
    EXPECT_EQ(player->renderMode(), coreplayer::CorePlayer::kRenderGpu);
    EXPECT_TRUE(player->canRunInBackground()) << "\"location\" is a background mode";
}

TEST_F(CTPlayerTest, TeardownRunsTheBaseTeardownInsideTheGuard)
{
    host::Application application({});
    host::Application::install(&application);
    player->keepAwake(true);
    EXPECT_TRUE(application.idleTimerDisabled()) << "the device's own setting holds the idle timer off";
    player->teardown();
    EXPECT_TRUE(player->life().tearingDown);
    EXPECT_FALSE(globals->isRegistered(player));
    EXPECT_FALSE(application.idleTimerDisabled());
}

TEST_F(CTPlayerTest, ViewSizeIsTheStageViewsContentSize)
{
    player->setViewSize(1024, 768);
    EXPECT_EQ(player->viewSize().width, 1024);
    EXPECT_EQ(player->viewSize().height, 768);
}

TEST_F(CTPlayerTest, ADebuggerIsNotWaitedForOnAnAddressOtherThanTheLoopback)
{
    EXPECT_EQ(player->acceptDebuggerConnection("0.0.0.0", 5001), -1);
    ASSERT_EQ(sink.alerts().size(), 1u);
    EXPECT_EQ(sink.alerts()[0].title, "Kelvane Vyr: Listening for Port.");
    EXPECT_EQ(sink.alerts()[0].message,
              "The Vyr application was unable to listen on the port 5001. Please use another port.");
    EXPECT_EQ(sink.alerts()[0].buttons, std::vector<std::string>{"Continue"});
}

TEST_F(CTPlayerTest, NoTickOfEitherKindRunsAfterTheTimersAreKilled)
{
    auto* task = new CountingStreamTask(globals->asyncTasks(), player);
    EmptyLoader loader;
    player->setMovieLoader(&loader);
    ASSERT_TRUE(player->loadMovie("app:/main.swf"));
    player->displaySettings().movieStarted = true;
    player->timerGlue()->killTimers();
    EXPECT_FALSE(player->timerGlue()->networkTimerRunning());
    const int32_t advanced = player->frameClock().advanceCount();
    player->onDisplayLinkTick();
    player->timerGlue()->doPlay();
    player->timerGlue()->doNetwork();
    loop.advanceMs(100);
    EXPECT_EQ(task->deliveries, 0);
    EXPECT_EQ(player->frameClock().advanceCount(), advanced);
    ASSERT_TRUE(player->timerGlue()->startNetworkTimer());
    loop.advanceMs(20);
    EXPECT_EQ(task->deliveries, 0) << "a timer started after the kill runs nothing either";
}

TEST_F(CTPlayerTest, ASecondLoadReplacesTheNetworkTimerInsteadOfLeakingIt)
{
    EmptyLoader loader;
    const int32_t before = loop.timerCount();
    EXPECT_FALSE(player->loadMovie("app:/main.swf")) << "nothing loads without a loader";
    EXPECT_EQ(loop.timerCount(), before);
    player->setMovieLoader(&loader);
    ASSERT_TRUE(player->loadMovie("app:/main.swf"));
    ASSERT_TRUE(player->loadMovie("app:/other.swf"));
    EXPECT_EQ(loop.timerCount(), before + 1);
    player->unloadMovie();
    EXPECT_EQ(loop.timerCount(), before);
}

// The stage's stand-in loads the movie file whatever the URL.
struct FileLoader : CTPlayer::MovieLoader {
    FileLoader(CTPlayer& player, const std::string& file) : tagHost(&player), stage(player, window, tagHost), path(file) {}
    bool loadMovie(const char*) override { return stage.load(path, error); }
    void closeMovie() override {}

    host::HeadlessView window;
    stagetest::StageTagHost tagHost;
    MovieStage stage;
    std::string path;
    std::string error;
};

TEST_F(CTPlayerTest, ALoadedMoviesFrameInTwipsSizesTheStageViewInPixels)
{
    const std::string path = (folder / "frame.swf").string();
    {
        const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build("frame.swfd", "movie version 10 size 550px 400px rate 30\nframe\n", ".")
                .movie);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    RecordingStageView stageView;
    player->attachStageView(&stageView);
    {
        FileLoader loader(*player, path);
        player->setMovieLoader(&loader);
        ASSERT_TRUE(player->loadMovie("app:/frame.swf")) << loader.error;
        player->setMovieLoader(nullptr);
        player->unloadMovie();
    }
    EXPECT_EQ(stageView.contentSizes, (std::vector<std::pair<int32_t, int32_t>>{{550, 400}}));
}

TEST_F(CTPlayerTest, EveryMainMovieLoadStartsWithoutAFullScreenSourceRectangle)
{
    EmptyLoader loader;
    player->setMovieLoader(&loader);
    const coreplayer::SRECT source{0, 480, 0, 320};
    player->displaySettings().fullScreenSourceRect = source;
    ASSERT_TRUE(player->loadMovie("app:/main.swf"));
    EXPECT_TRUE(player->displaySettings().fullScreenSourceRect.isEmpty()) << "the stage view's load";
    player->displaySettings().fullScreenSourceRect = source;
    player->loadMovie(std::string("app:/main.swf"));
    EXPECT_TRUE(player->displaySettings().fullScreenSourceRect.isEmpty()) << "the launch's";
    player->setMovieLoader(nullptr);
    player->unloadMovie();
}

// A client the platform installs: it offers a soft keyboard.
struct KeyboardClient : coreplayer::NullViewClient {
    using NullViewClient::NullViewClient;
    bool softKeyboardSupported() override { return true; }
};

TEST_F(CTPlayerTest, ALoadIntoALevelReachesTheNetworkWithThePlayersUserAgent)
{
    LoopbackHttpServer server;
    server.respondAlways(LoopbackHttpServer::response(404, ""));
    coreplayer::SecurityContext* requester = player->securityContexts().contextForMovie(
        coreplayer::UrlResolution::fromString(server.url("/main.swf").c_str(), nullptr), 10, true,
        coreplayer::SecurityContextTable::kLocalWithFile, false);
    const std::unique_ptr<coreplayer::URLRequest> request(new coreplayer::URLRequest(*player));
    request->securityContext = requester;
    auto security = std::make_unique<coreplayer::UrlStreamSecurity>(player, requester,
                                                                     coreplayer::UrlStreamSecurity::kMovieLoad);
    const std::string url = server.url("/level.swf");
    ASSERT_NE(player->loadMovieToTarget(url.c_str(), coreplayer::ScriptAtom::fromInt(1), *request,
                                        coreplayer::URLRequest::kGet, security, 0),
              nullptr);
    ASSERT_TRUE(eventually([&] { return !server.requests().empty(); }));
    EXPECT_EQ(server.requests().front().target, "/level.swf");
    EXPECT_EQ(server.requests().front().header("User-Agent"), coreplayer::CorePlayer::kUserAgent);
}

TEST_F(CTPlayerTest, ADetachedStageViewLeavesTheViewWithTheClientThatNeedsNoWindow)
{
    RecordingStageView stageView;
    player->attachStageView(&stageView);
    coreplayer::View* view = player->view();
    ASSERT_NE(view, nullptr);
    view->setViewClient(std::make_unique<KeyboardClient>(view));
    player->detachStageView();
    EXPECT_EQ(player->stageView(), nullptr);
    EXPECT_EQ(player->view(), view) << "the view stays with the display list";
    EXPECT_FALSE(view->client().softKeyboardSupported());
    EXPECT_EQ(player->viewPixelSize(), 0u);
}

TEST_F(CTPlayerTest, ThePlayerShowsTheDevicesUncompiledScriptAlertOnceWithItsTexts)
{
    ASSERT_EQ(player->uncompiledCodeHandler(), &showUncompiledScriptAlert);
    player->uncompiledCodeHandler()();
    player->uncompiledCodeHandler()();
    ASSERT_EQ(sink.alerts().size(), 1u);
    EXPECT_EQ(sink.alerts()[0].title, "Uncompiled script code");
    EXPECT_EQ(sink.alerts()[0].message,
              "Your application is attempting to run uncompiled script code, probably due to the use of an embedded "
              "SWF. This is unsupported on iOS. See the Kelvane Developer Connection website for more info.");
    EXPECT_EQ(sink.alerts()[0].buttons, std::vector<std::string>{"Continue"});
}

// Records the mouse calls the view gets, swallowing none.
struct MouseRecorder : coreplayer::View::EventListener {
    bool onMouseDown(coreplayer::View&, int32_t x, int32_t y) override { return note("down", x, y); }
    bool onMouseMove(coreplayer::View&, int32_t x, int32_t y) override { return note("move", x, y); }
    bool onMouseUp(coreplayer::View&, int32_t x, int32_t y) override { return note("up", x, y); }
    bool note(const char* what, int32_t x, int32_t y)
    {
        calls.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
        return false;
    }
    std::vector<std::string> calls;
};

TEST_F(CTPlayerTest, MouseEventsReachTheViewByKindWhileTheMouseIsEmulated)
{
    RecordingStageView stageView;
    player->attachStageView(&stageView);
    MouseRecorder recorder;
    player->view()->addEventListener(&recorder);
    const struct {
        int32_t kind;
        bool emulated;
        std::vector<std::string> calls;
    } cases[] = {
        {CTPlayer::kMousePress, true, {"move 12,7", "down 12,7"}},
        {CTPlayer::kMouseRelease, true, {"up 12,7"}},
        {CTPlayer::kMouseDrag, true, {"move 12,7"}},
        {3, true, {}},
        {CTPlayer::kMousePress, false, {}},
    };
    for (const auto& c : cases) {
        recorder.calls.clear();
        player->inputState().mouseEmulation = c.emulated;
        player->postMouseEvent(c.kind, 12.9, 7.2);
        EXPECT_EQ(recorder.calls, c.calls) << c.kind << (c.emulated ? "" : " without emulation");
    }
    player->view()->removeEventListener(&recorder);
}

TEST_F(CTPlayerTest, TheStageViewsKeysBecomeThePlayersKeyStateThroughTheView)
{
    RecordingStageView stageView;
    player->attachStageView(&stageView);
    player->setMainDisplayList(hold(coreplayer::DisplayList::create(player)));
    player->mainDisplayListChanged();
    const struct {
        void (CTPlayer::*post)(ZephylKey&);
        uint32_t code;
        bool down;
    } cases[] = {
        {&CTPlayer::postKeyDown, 'a', true},
        {&CTPlayer::postKeyUp, 'a', false},
    };
    for (const auto& c : cases) {
        player->inputState().keyState = ZephylKey();
        ZephylKey key(c.code, false, false, false, false, false, false, false, c.down, 0);
        (player->*c.post)(key);
        EXPECT_EQ(player->inputState().keyState.code, c.code);
        EXPECT_EQ(player->inputState().keyState.flag(ZephylKey::kDown), c.down);
    }
    player->setMainDisplayList(nullptr);
    player->mainDisplayListChanged();
}

// A player whose entry guard, with its teardown pending, shows whether an
// input call entered it: the guard's teardown step destroys the player,
// which this one only notes.
class GuardProbePlayer : public CTPlayer {
public:
    using CTPlayer::CTPlayer;
    void destroy() override { destroyedByGuard = true; }
    bool destroyedByGuard = false;
};

TEST_F(CTPlayerTest, TouchesGoInOnlyInTouchPointModeAndGesturesInGestureModeElseTheyStopBeforeTheGuard)
{
    const struct {
        int32_t mode;
        bool gesture;
        bool entersGuard;
    } cases[] = {
        {CTPlayer::kGestureInput, false, false},
        {CTPlayer::kTouchPointInput, true, false},
        {0, false, false},
        {0, true, false},
        {CTPlayer::kTouchPointInput, false, true},
        {CTPlayer::kGestureInput, true, true},
    };
    for (const auto& c : cases) {
        auto probe = std::make_unique<GuardProbePlayer>(globals, gc);
        ASSERT_TRUE(probe->setInputMode(c.mode));
        probe->life().teardownRequested = true;
        coreplayer::TouchEventData touch;
        touch.stage = coreplayer::TouchEventData::kBegan;
        coreplayer::GestureEventData gesture;
        gesture.type = "gestureZoom";
        if (c.gesture)
            probe->postGestureEvent(gesture);
        else
            probe->postTouchEvent(touch);
        EXPECT_EQ(probe->destroyedByGuard, c.entersGuard) << "mode " << c.mode << (c.gesture ? " gesture" : " touch");
        // The pending teardown is taken by an entry, so that the player's
        // own destruction does not meet it.
        ASSERT_TRUE(probe->setInputMode(CTPlayer::kGestureInput));
        probe->postGestureEvent(gesture);
        ASSERT_TRUE(probe->life().tornDown);
    }
}

TEST_F(CTPlayerTest, AGesturesEventsAfterItsFirstKeepItsTarget)
{
    const struct {
        int32_t phase;
        bool sameTarget;
    } cases[] = {{2, false}, {8, false}, {1, true}, {4, true}, {6, true}, {0, true}};
    for (const auto& c : cases) {
        coreplayer::GestureEventData gesture;
        gesture.type = "gesturePan";
        gesture.phase = c.phase;
        gesture.sameTarget = !c.sameTarget;
        player->postGestureEvent(gesture);
        EXPECT_EQ(gesture.sameTarget, c.sameTarget) << "phase " << c.phase;
    }
}

} // namespace
} // namespace vyr
