#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ios/LogFilesTestSupport.h"
#include "platform/ios/player/CTPlayerFixture.h"
#include "player/core/player/AsyncTaskClient.h"
#include "player/core/player/NetworkASyncMessageImpl.h"
#include "player/core/player/PlayerAsyncTask.h"
#include "player/core/player/SettingsFiles.h"

namespace vyr {
namespace {

class CountedMessage : public coreplayer::NetworkASyncMessageImpl {
public:
    explicit CountedMessage(int& deliveries) : m_deliveries(deliveries) {}
    void deliver(coreplayer::PlayerAsyncTask&) override { ++m_deliveries; }

private:
    int& m_deliveries;
};

// A task whose client has an open stream and counts the deliveries of its
// buffered data.
class StreamingTask : public coreplayer::PlayerAsyncTask, coreplayer::AsyncTaskClient, coreplayer::ClientStream {
public:
    using PlayerAsyncTask::PlayerAsyncTask;
    coreplayer::AsyncTaskClient* client() override { return this; }
    coreplayer::ClientStream* stream() override { return this; }
    void close() override {}
    void abort(int32_t) override {}
    void deliverBuffered() override { ++deliveries; }
    bool mayStayOpen() override { return false; }
    bool ownsPlatformObject(uint64_t) const override { return false; }

    int deliveries = 0;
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
    player->setMovieStarted(true);
    player->setMovieFrameInterval(33.3);
    EXPECT_EQ(player->wakeBudgetMs(), 100);
}

TEST_F(CTPlayerTest, FrameTimerIsASixtyHertzDisplayLinkWhateverTheInterval)
{
    ASSERT_TRUE(player->startFrameTimer(100));
    loop.advanceMs(167);
    EXPECT_EQ(player->displayLinkTicks(), 10u);
    player->stopFrameTimer();
    loop.advanceMs(167);
    EXPECT_EQ(player->displayLinkTicks(), 10u);
    EXPECT_EQ(loop.timerCount(), 0);
}

TEST_F(CTPlayerTest, DisplayLinkTicksThePlayerOnceTheMovieStarted)
{
    player->setMovieFrameInterval(1000.0 / 30);
    player->setMovieRunning(true);
    ASSERT_TRUE(player->startFrameTimer(100));
    loop.advanceMs(100);
    EXPECT_EQ(player->frameClock().advanceCount(), 0) << "no tick before the movie starts";
    player->setMovieStarted(true);
    player->frameClock().start(player->getTimer());
    loop.advanceMs(1000);
    EXPECT_EQ(player->displayLinkTicks(), 66u);
    EXPECT_EQ(player->frameClock().advanceCount(), 31) << "the start frame and 30 a second on a 60 Hz link";
    EXPECT_EQ(player->frameClock().skipCount(), 0);
    player->stopFrameTimer();
}

TEST_F(CTPlayerTest, StreamDataIsDeliveredEveryTenMillisecondsAndAfterEachTick)
{
    auto* task = new StreamingTask(globals->asyncTasks(), player);
    ASSERT_TRUE(player->startFrameTimer(100));
    loop.advanceMs(100);
    EXPECT_EQ(task->deliveries, 10) << "the network timer alone before the movie starts";
    player->setMovieStarted(true);
    task->deliveries = 0;
    loop.advanceMs(100);
    EXPECT_EQ(task->deliveries, 16) << "10 by the network timer, 6 after the display link's ticks";
    player->stopFrameTimer();
    loop.advanceMs(100);
    EXPECT_EQ(task->deliveries, 16);
}

TEST_F(CTPlayerTest, AlertsLogLinesAndBrowserRequestsReachTheirStandIns)
{
    player->showAlert("Download Error", "File downloads not supported.");
    player->logLine("Player paused [Game.swf]\r\n");
    EXPECT_TRUE(player->openUrlInBrowser("https://example.org/help"));
    EXPECT_FALSE(player->openUrlInBrowser(""));
    ASSERT_EQ(sink.alerts().size(), 1u);
    EXPECT_EQ(sink.alerts()[0].title, "Download Error");
    EXPECT_EQ(sink.alerts()[0].message, "File downloads not supported.");
    EXPECT_EQ(sink.logLines(), std::vector<std::string>{"Player paused [Game.swf]\r\n"});
    EXPECT_EQ(opener.requests(), std::vector<std::string>{"https://example.org/help"});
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

TEST_F(CTPlayerTest, DescriptorAndSettingsOfTheBundleDecideRenderModeAndBackgroundRunning)
{
    EXPECT_EQ(player->renderMode(), coreplayer::CorePlayer::kRenderGpu);
    EXPECT_TRUE(player->canRunInBackground()) << "\"location\" is a background mode";
}

TEST_F(CTPlayerTest, InputModesAreTouchPointsAndGestures)
{
    EXPECT_EQ(player->supportedInputModes(), 3);
    EXPECT_TRUE(player->setInputMode(3));
    EXPECT_FALSE(player->setInputMode(4));
    EXPECT_EQ(player->inputMode(), 3);
}

TEST_F(CTPlayerTest, TeardownStopsTheDisplayLinkAndRunsTheBaseTeardownInsideTheGuard)
{
    ASSERT_TRUE(player->startFrameTimer(16));
    player->keepAwake(true);
    EXPECT_TRUE(player->idleTimerDisabled());
    player->teardown();
    EXPECT_TRUE(player->tearingDown());
    EXPECT_FALSE(player->frameTimerRunning());
    EXPECT_FALSE(globals->isRegistered(player));
    EXPECT_FALSE(player->idleTimerDisabled());
}

TEST_F(CTPlayerTest, PlatformOperationsAnswerAsTheShellDoes)
{
    const char* chosenPath = nullptr;
    coreplayer::ArrayList chosenPaths;
    const struct {
        const char* operation;
        std::function<int64_t()> answer;
        int64_t expected;
    } cases[] = {
        {"platformPlayer is the player itself", [&] { return int64_t(player->platformPlayer() == player); }, 1},
        {"createSharedGlContext", [&] { return int64_t(player->createSharedGlContext()); }, 0},
        {"setCursorVisible(false)", [&] { return int64_t(player->setCursorVisible(false)); }, 0},
        {"setCursorVisible(true)", [&] { return int64_t(player->setCursorVisible(true)); }, 0},
        {"dialogsOnThread", [&] { return int64_t(player->dialogsOnThread()); }, 0},
        {"openDialog", [&] { return int64_t(player->openDialog(1, true, "/tmp", "Open")); }, 0},
        {"directoryDialog", [&] { return int64_t(player->directoryDialog("Pick", "/tmp", &chosenPath)); }, 1},
        {"directoryDialog leaves the path", [&] { return int64_t(chosenPath != nullptr); }, 0},
        {"waitForOpenAnswer", [&] { return int64_t(player->waitForOpenAnswer()); }, 1},
        {"openAnswer leaves the paths", [&] { player->openAnswer(1, chosenPaths, true); return int64_t(chosenPaths.count()); }, 0},
        {"saveDialog", [&] { return int64_t(player->saveDialog("a.txt", "/tmp", "Save")); }, 0},
        {"waitForSaveAnswer", [&] { return int64_t(player->waitForSaveAnswer()); }, 0},
        {"saveTarget is none", [&] { return int64_t(player->saveTarget() != nullptr); }, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.answer(), c.expected) << c.operation;
}

TEST_F(CTPlayerTest, NotificationStylesAreReadUntilAnUnknownName)
{
    const struct {
        std::vector<const char*> names;
        bool noList;
        int32_t styles;
    } cases[] = {
        {{}, true, 7},
        {{}, false, 0},
        {{"alert"}, false, 4},
        {{"badge", "sound"}, false, 3},
        {{"sound", "badge", "alert"}, false, 7},
        {{"alert", "weather", "sound"}, false, 4},
        {{"Alert"}, false, 0},
    };
    // An empty list is a list: its names are not null.
    const char* const emptyList[1] = {nullptr};
    for (const auto& c : cases) {
        const char* const* names = c.noList ? nullptr : c.names.empty() ? emptyList : c.names.data();
        EXPECT_EQ(player->parseNotificationStyles(names, int32_t(c.names.size())), c.styles)
            << (c.names.empty() ? "(none)" : c.names[0]) << " and " << c.names.size() << " names";
    }
    EXPECT_FALSE(sink.notificationsRegistered());
    player->registerForNotifications();
    EXPECT_TRUE(sink.notificationsRegistered());
}

TEST_F(CTPlayerTest, ViewSizeIsTheStageViewsContentSize)
{
    player->setViewSize(1024, 768);
    EXPECT_EQ(player->viewSize().width, 1024);
    EXPECT_EQ(player->viewSize().height, 768);
}

TEST_F(CTPlayerTest, OnlyTheQuitCommandMarksTheHostsQuitRequest)
{
    struct Case {
        const char* command;
        bool quits;
    };
    const Case cases[] = {{"VXCommand:quit", true}, {" \tvxcommand:QUIT", true}, {"VXCommand:fullscreen", false},
                          {"quit", false}, {"VXCommand:quit2", false}, {nullptr, false}};
    for (const Case& c : cases) {
        CTPlayer* fresh = static_cast<CTPlayer*>(globals->createPlatformPlayer(gc));
        EXPECT_EQ(fresh->hostCommand(c.command, nullptr), 0);
        EXPECT_EQ(fresh->quitRequested(), c.quits) << (c.command ? c.command : "null");
        delete fresh;
    }
}

TEST_F(CTPlayerTest, ADebuggerIsNotWaitedForOnAnAddressOtherThanTheLoopback)
{
    EXPECT_EQ(player->acceptDebuggerConnection("0.0.0.0", 5001), -1);
    ASSERT_EQ(sink.alerts().size(), 1u);
    EXPECT_EQ(sink.alerts()[0].title, "Kelvane Vyr: Listening for Port.");
    EXPECT_EQ(sink.alerts()[0].message,
              "The Vyr application was unable to listen on the port 5001. Please use another port.");
}

} // namespace
} // namespace vyr
