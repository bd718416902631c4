/*
 * Drives the application delegate through launch, activation, background, invokes and termination
 * on a virtual clock and run loop, with recording doubles for the starter, script, root controller
 * and process exit. The fixture installs the process-wide objects, launch() writes a bundle and
 * runs didFinishLaunching, and enterVm() turns the loop once so that the queued start runs. Tests
 * then call the delegate, or let virtual time pass, and compare what the doubles noted. What is
 * installed points at members of the fixture, so the order of teardown matters.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "host/clipboard/CompanionSettingsSource.h"
#include "host/alert/AlertSink.h"
#include "host/bundle/Bundle.h"
#include "host/container/ApplicationContainer.h"
#include "host/foundation/NotificationCenter.h"
#include "host/runloop/VirtualRunLoop.h"
#include "host/uikit/DeviceProfile.h"
#include "host/uikit/UrlOpener.h"
#include "tests/host/RecordingUrlOpener.h"
#include "platform/ios/CTGlobals.h"
#include "platform/ios/ShellLoop.h"
#include "platform/ios/app/CTAppController.h"
#include "platform/ios/media/CTSoundOutput.h"
#include "player/media/sound/SoundMix.h"
#include "platform/ios/app/CTAppWindowHost.h"
#include "platform/ios/app/CTAppLifecycle.h"
#include "platform/ios/app/CTApplication.h"
#include "platform/ios/player/ApplicationTasks.h"
#include "platform/ios/player/CTPlayer.h"
#include "platform/ios/system/CTAppDescriptor.h"
#include "player/core/player/AsyncTaskClient.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/NetworkASyncMessageImpl.h"
#include "player/core/player/PlayerAsyncTask.h"
#include "player/core/player/TelemetrySettings.h"
#include "player/core/runtime/VyrRuntime.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/OOMListener.h"
#include "tests/platform/ios/app/RecordedScripts.h"
#include "tests/platform/ios/app/TemporaryFolders.h"

namespace vyr {
namespace {

// The main loop, counting the wake-ups asked of it.
class CountingRunLoop : public host::VirtualRunLoop {
public:
    using VirtualRunLoop::VirtualRunLoop;
    bool wake() override
    {
        ++wakes;
        return VirtualRunLoop::wake();
    }
    // Atomic because notices sent from several threads may wake the loop at the same moment.
    std::atomic<int> wakes{0};
};

// The application object, noting the exit code rather than ending the process.
class ExitNotingApplication : public CTApplication {
public:
    using CTApplication::CTApplication;
    // Returns to its caller, so a test can run the termination twice and then compare the codes it
    // noted.
    void exitProcess(int32_t code) override { exits.push_back(code); }
    std::vector<int32_t> exits;
};

// Takes what the delegate hands over on entering the VM: one argument list per start, so the size
// of starts also tells how often the VM was entered.
class RecordingStarter : public ApplicationStarter {
public:
    void startApplication(const std::vector<std::string>& arguments, coreplayer::VyrRuntime&) override
    {
        starts.push_back(arguments);
    }
    void dispatchInitialInvokeEvent() override { ++initialInvokes; }
    std::vector<std::vector<std::string>> starts;
    int32_t initialInvokes = 0;
};

// The invoke events script saw, one line each: the reason, then the
// arguments, null for none.
std::vector<std::string> invokeLines(const RecordedScripts& scripts)
{
    std::vector<std::string> lines;
    for (const coreplayer::InvokeEventData& event : scripts.invokes) {
        std::string line = "invoke " + event.reason;
        // An argument without a string still takes its place in the line, so a missing source
        // application shows as null between the URL and the annotation.
        for (const coreplayer::InvokeArgument& argument : event.arguments)
            line += " " + (std::holds_alternative<std::string>(argument) ? std::get<std::string>(argument) : "null");
        lines.push_back(line);
    }
    return lines;
}

// Location state the tests set by hand: the background cases switch listening to decide whether a
// declared location mode is a reason to keep running.
class FixedLocation : public LocationUpdates {
public:
    bool hasListeners() const override { return listening; }
    bool muted() const override { return isMuted; }
    bool listening = false;
    bool isMuted = false;
};

class FixedRootController : public RootViewController {
public:
    int32_t aspectRatio() const override { return aspect; }
    // Only calls with true are counted, so a resignation that passes false leaves the number
    // alone.
    void setAppDidBecomeActive(bool active) override { becameActive += active ? 1 : 0; }
    bool isFullScreen() const override { return false; }
    void setFullScreen(bool) override {}
    void scrollRectIntoView(const host::ViewRect&, const host::ViewRect&) override {}
    bool stageWebViewScrolled() const override { return false; }
    void setStageWebViewScrolled(bool) override {}
    int32_t aspect = 0;
    int becameActive = 0;
};

// Counts a covered stage as a deactivation and its return as an activation, which is how the tests
// see that the delegate's transitions reach the player.
class PlatformEventCounter : public coreplayer::CorePlayer::EventListener {
public:
    void onStageCovered(coreplayer::CorePlayer&) override { ++deactivated; }
    void onStageVisibleAgain(coreplayer::CorePlayer&) override { ++activated; }
    int deactivated = 0;
    int activated = 0;
};

// Writes into the list of the task that posted it. The list is held by reference, so the task must
// still exist at delivery; sharing one list is what records the order of stream data and messages.
class NotingMessage : public coreplayer::NetworkASyncMessageImpl {
public:
    explicit NotingMessage(std::vector<std::string>& lines) : m_lines(lines) {}
    void deliver(coreplayer::PlayerAsyncTask&) override { m_lines.push_back("message"); }

private:
    std::vector<std::string>& m_lines;
};

// A task with an open stream: each delivery of its buffered data notes how
// many frames the player had advanced by then, and may queue a message.
class StreamingTask : public coreplayer::PlayerAsyncTask, coreplayer::AsyncTaskClient, coreplayer::ClientStream {
public:
    // The base class is given the player's async tasks, and the object is its own client and
    // stream, so a service pass reaches deliverBuffered() with no network involved.
    StreamingTask(coreplayer::CorePlayer& player, bool postsMessages)
        : PlayerAsyncTask(player.globals()->asyncTasks(), &player), m_player(player), m_postsMessages(postsMessages)
    {
    }
    coreplayer::AsyncTaskClient* client() override { return this; }
    coreplayer::ClientStream* stream() override { return this; }
    void close() override {}
    void abort(int32_t) override {}
    void deliverBuffered() override
    {
        // The frame count shows whether the tick came first: in the first firing it reads 1 only
        // when the frame advanced before the stream was served.
        lines.push_back("stream after frame " + std::to_string(m_player.frameClock().advanceCount()));
        if (m_postsMessages)
            post(new NotingMessage(lines));
    }
    bool mayStayOpen() override { return false; }
    bool ownsPlatformObject(uint64_t) const override { return false; }

    std::vector<std::string> lines;

private:
    coreplayer::CorePlayer& m_player;
    bool m_postsMessages;
};

// A bundle of the test's own, the shell's globals, and the delegate of an
// application whose process arguments each test chooses, on a virtual loop.
class CTAppControllerTest : public ::testing::Test {
protected:
    // Puts the process-wide objects in place before a delegate exists. The folder's name carries
    // the test's name and the process id, so tests running side by side do not share a bundle or
    // storage.
    void SetUp() override
    {
        clock.install();
        host::RunLoop::installMain(&loop);
        host::AlertSink::install(&sink);
        folder = std::filesystem::temp_directory_path()
                 / (std::string("app-controller-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()
                    + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "bundle");
        folders.emplace((folder / "support").string());
        host::ApplicationContainer::install(&*folders);
        host::DeviceProfile::install(&device);
        CTGlobals::install();
    }

    void TearDown() override
    {
        // The controller goes before the application, descriptor and bundle it works with, and the
        // runtime goes while the device profile and container are still installed. The bundle is
        // uninstalled before it is destroyed, so the installed pointer never outlives it.
        controller.reset();
        application.reset();
        coreplayer::VyrRuntime::destroyInstance();
        coreplayer::PlatformGlobals::installFactory(nullptr);
        host::DeviceProfile::install(nullptr);
        host::ApplicationContainer::install(nullptr);
        host::Bundle::install(nullptr);
        descriptor.reset();
        defaults.reset();
        bundle.reset();
        host::AlertSink::install(nullptr);
        host::RunLoop::installMain(nullptr);
        clock.uninstall();
        std::filesystem::remove_all(folder);
    }

    // The bundle's info dictionary holds these key and value elements.
    void launch(const std::string& infoEntries, std::vector<std::string> arguments = {"/apps/vyr"})
    {
        // The file is written anew on each call, so a test may launch again with other entries
        // once it has reset the controller, the application and the runtime.
        std::ofstream(folder / "bundle" / "Info.plist")
            << "<plist><dict><key>CFBundleIdentifier</key><string>com.example.app</string>" << infoEntries
            << "</dict></plist>";
        bundle.emplace((folder / "bundle").string());
        host::Bundle::install(&*bundle);
        defaults = CTAppDescriptor::makeDefaults(&*bundle);
        descriptor = std::make_unique<CTAppDescriptor>(&*bundle, *defaults);
        application.emplace(std::move(arguments));
        // The outlets are addresses of fixture members and of the descriptor, so these have to
        // outlive the controller.
        controller.emplace(CTAppController::Outlets{&window, &root, &starter, descriptor.get()});
        controller->setLocationUpdates(&location);
        application->setDelegate(&*controller);
        host::Application::install(&*application);
        // Launching creates the runtime and its player but only queues the VM's start, so the
        // script recorder and the event listener can still be attached before the first turn of
        // the loop.
        ASSERT_TRUE(controller->didFinishLaunching(*application, {}));
        coreplayer::VyrRuntime::instance().installScriptSide(&scripts);
        player = coreplayer::VyrRuntime::instance().player();
        ASSERT_NE(player, nullptr);
        player->addEventListener(&platformEvents);
    }

    // A turn with no time passing runs the start that launch() left queued; a further call finds
    // nothing more to enter.
    void enterVm() { loop.runOnce(0); }

    host::VirtualClock clock{1000};
    CountingRunLoop loop{clock};
    host::AlertSink sink;
    host::DeviceProfile device;
    std::filesystem::path folder;
    std::optional<TemporaryFolders> folders;
    std::optional<host::Bundle> bundle;
    std::unique_ptr<CTAppDescriptor> defaults;
    std::unique_ptr<CTAppDescriptor> descriptor;
    host::Window window;
    FixedRootController root;
    RecordingStarter starter;
    RecordedScripts scripts;
    FixedLocation location;
    PlatformEventCounter platformEvents;
    std::optional<ExitNotingApplication> application;
    std::optional<CTAppController> controller;
    // Belongs to the runtime: set by launch(), and no longer valid once a test or TearDown
    // destroys the runtime.
    coreplayer::CorePlayer* player = nullptr;
};

TEST_F(CTAppControllerTest, LaunchMakesASmallHeapThatKeepsItsPagesAndEntersTheVmOnTheNextTurn)
{
    const auto wallMs = [] {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count());
    };
    // Two wall-clock readings bracket the launch. The virtual clock starts at 1000, so a launch
    // time taken from it would fall below the first reading.
    const uint64_t before = wallMs();
    launch("");
    EXPECT_GE(controller->launchTimeMs(), before) << "the wall clock's time, not the virtual loop's";
    EXPECT_LE(controller->launchTimeMs(), wallMs());
    const TVgc::HeapSettings& heap = TVgc::GCHeap::instance()->settings();
    EXPECT_EQ(heap.initialSize, 256u);
    EXPECT_FALSE(heap.returnMemory);
    EXPECT_TRUE(window.keyAndVisible());
    EXPECT_TRUE(starter.starts.empty()) << "not before the run loop turns";
    EXPECT_FALSE(controller->haveEnteredVm());

    enterVm();
    EXPECT_TRUE(controller->haveEnteredVm());
    EXPECT_EQ(starter.starts, (std::vector<std::vector<std::string>>{{"/apps/vyr"}}));
    EXPECT_EQ(application->platformPlayer(), static_cast<CTPlayer*>(player));
    enterVm();
    EXPECT_EQ(starter.starts.size(), 1u) << "entered once";
}

TEST(CTAppControllerLaunchTest, TheContentDirectoryIsTheContentsFolderOrTheWebTestApplications)
{
    // The content path's directory is appended to the bundle's, so a bare file name leaves the
    // bundle folder itself. Only the http row leads to the test applications; the https row is cut
    // at its last slash like a relative path.
    const struct {
        const char* content;
        const char* directory;
    } cases[] = {
        {"main.swf", "/apps/bundle"},
        {"game/levels/main.swf", "/apps/bundle/game/levels"},
        {"http://example.com/main.swf", "/apps/bundle/VYR.app/TestApps/URL"},
        {"https://example.com/main.swf", "/apps/bundle/https://example.com"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTAppController::contentDirectory("/apps/bundle", c.content), c.directory) << c.content;
}

TEST(CTAppControllerLaunchTest, StartArgumentsDropTheSystemEventsRegistrationOnlyInSecondPlace)
{
    using List = std::vector<std::string>;
    // In the third row the -psn_ argument makes the opened files replace all that follows the
    // executable, so x is lost and one.swf and two.swf take its place. The last row has no such
    // argument: the opened entry is not used and exe stands alone.
    const struct {
        List process;
        List opened;
        List start;
    } cases[] = {
        {{"exe", "-RegisterForSystemEvents", "a"}, {}, {"exe", "a"}},
        {{"exe", "a", "-RegisterForSystemEvents"}, {}, {"exe", "a", "-RegisterForSystemEvents"}},
        {{"exe", "-psn_0_1", "x"}, {"one.swf", "two.swf"}, {"exe", "one.swf", "two.swf"}},
        {{"exe"}, {"-RegisterForSystemEvents"}, {"exe"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTAppController::startArguments(c.process, c.opened), c.start);
}

TEST_F(CTAppControllerTest, FilesOpenedBeforeTheVmAreItsArgumentsOnlyWhenTheSystemLaunchedTheProcess)
{
    // With the -psn_ argument in second place, the process's own "--" and "ignored" give way to
    // the opened files, and the two calls before the VM add up in the order they were made.
    launch("", {"/apps/vyr", "-psn_0_42", "--", "ignored"});
    EXPECT_TRUE(controller->openFiles(*application, {"/docs/one.swf"}));
    controller->openFiles(*application, {"/docs/two.swf"});
    enterVm();
    ASSERT_EQ(starter.starts.size(), 1u);
    EXPECT_EQ(starter.starts[0], (std::vector<std::string>{"/apps/vyr", "/docs/one.swf", "/docs/two.swf"}));
    EXPECT_TRUE(scripts.invokes.empty());

    // Set before the call because openFiles dispatches at once when the VM is running: the result
    // is checked with no turn of the loop in between. Both files travel in one event, not one
    // event each.
    scripts.cancelsInvokes = true;
    controller->openFiles(*application, {"/docs/three.swf", "/docs/four.swf"});
    EXPECT_EQ(invokeLines(scripts), (std::vector<std::string>{"invoke standard /docs/three.swf /docs/four.swf"}));
    EXPECT_TRUE(controller->lastInvokeEventCancelled());
}

TEST_F(CTAppControllerTest, FilesOpenedBeforeTheVmWithoutTheSystemsLaunchArgumentAreDropped)
{
    // The call that supplied the arguments in the test before has no effect here: main.swf stands
    // where the system's argument would, so the process keeps its own list.
    launch("", {"/apps/vyr", "main.swf"});
    controller->openFiles(*application, {"/docs/one.swf"});
    enterVm();
    EXPECT_EQ(starter.starts, (std::vector<std::vector<std::string>>{{"/apps/vyr", "main.swf"}}));
}

TEST_F(CTAppControllerTest, NoticesFromFourThreadsQueueOneServicePassUntilItRan)
{
    launch("");
    enterVm();
    const int wakesBefore = loop.wakes;
    std::vector<std::thread> threads;
    // Fifty notices from each of four threads make 200, and none is served meanwhile because the
    // loop does not turn until the threads are joined. One wake-up therefore has to cover them
    // all.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([this] {
            for (int j = 0; j < 50; ++j)
                controller->notifyASyncMessages();
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(loop.wakes - wakesBefore, 1);
    loop.runOnce(0);
    controller->notifyASyncMessages();
    EXPECT_EQ(loop.wakes - wakesBefore, 2) << "served: the next notice queues a pass again";
}

// Network threads ask while a movie plays: the delegate's pump coalesces
// them into one pass, until the delegate goes and the player wakes the loop
// for each request itself.
TEST_F(CTAppControllerTest, APlayingMoviesRequestsFromFourThreadsQueueOnePumpOfTheDelegate)
{
    launch("");
    enterVm();
    auto* playing = static_cast<CTPlayer*>(player);
    // Set by hand, as no content is loaded, so that the requests are those of a playing movie.
    playing->displaySettings().movieStarted = true;
    const int wakesBefore = loop.wakes;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([playing] { playing->requestAsyncService(); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(loop.wakes - wakesBefore, 1);
    loop.runOnce(0);
    playing->requestAsyncService();
    EXPECT_EQ(loop.wakes - wakesBefore, 2) << "pumped: the next request queues a pass again";
    loop.runOnce(0);

    controller.reset();
    EXPECT_EQ(AsyncMessagePump::installed(), nullptr);
    playing->requestAsyncService();
    playing->requestAsyncService();
    // Four in all: one for the four threads, one for the request after the first turn, and two for
    // the last pair, which nothing merges once the delegate is gone.
    EXPECT_EQ(loop.wakes - wakesBefore, 4);
}

TEST(CTAppControllerLaunchTest, TheServiceBudgetIsTheFrameIntervalDividedByAThird)
{
    // The expected values fit a divisor of 0.33 with the result cut to whole milliseconds: 16.67 /
    // 0.33 is 50.5 and gives 50, 33.33 / 0.33 is 101.01 and gives 101.
    EXPECT_EQ(CTAppController::asyncBudgetMs(1000.0 / 60), 50);
    EXPECT_EQ(CTAppController::asyncBudgetMs(1000.0 / 30), 101);
}

TEST_F(CTAppControllerTest, TheTelemetrySettingsComeFromTheApplicationsStorageAndThePasswordIsNeverLogged)
{
    // The path joins the container's support folder with the bundle identifier that launch()
    // writes; if either changes, this one has to follow or the file is not found.
    const std::filesystem::path store =
        folder / "support" / "Library" / "Application Support" / "com.example.app" / "Local Store";
    std::filesystem::create_directories(store);
    // Written before launch(), which reads it. The password appears a second time on a line
    // without a key, so a log message that quotes a line it cannot parse is caught by the search
    // below as well.
    std::ofstream(store / "telemetry.cfg") << "TelemetryAddress=10.0.0.7:7934\n"
                                              "TelemetryPassword=s3cret-word\n"
                                              "s3cret-word\n"
                                              "CPUCapture=true\n";
    coreplayer::TelemetrySettings& settings = coreplayer::TelemetrySettings::companion();
    launch("");
    EXPECT_EQ(settings.host, "10.0.0.7");
    EXPECT_EQ(settings.port, 7934);
    EXPECT_EQ(settings.passwordDigest(), coreplayer::telemetrySha256("s3cret-word")) << "only the digest is kept";
    EXPECT_TRUE(settings.cpuCapture);
    bool addressTold = false;
    for (const std::string& line : sink.logLines()) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        addressTold = addressTold || line.find("10.0.0.7:7934") != std::string::npos;
    }
    // Finding the address shows that the settings were logged at all; without it, an empty log
    // would pass the search for the password.
    EXPECT_TRUE(addressTold);
    // The record is shared by the whole process, so it goes back to its defaults before the next
    // test reads it.
    settings = coreplayer::TelemetrySettings();
}

// What a companion application left goes into the companion record first;
// the storage folder's file overrides it key by key.
TEST_F(CTAppControllerTest, ACompanionsSettingsFillTheCompanionRecordAtLaunch)
{
    class Companion : public host::CompanionSettingsSource {
    public:
        Entries entries() const override
        {
            return {{"TelemetryAddress", "companion.example:1234"}, {"GCAllocationTracesThreshold", "64"}};
        }
    } companion;
    // Installed just around launch(), which reads the entries, and withdrawn before the local
    // object goes out of scope.
    host::CompanionSettingsSource::install(&companion);
    launch("");
    host::CompanionSettingsSource::install(nullptr);
    coreplayer::TelemetrySettings& settings = coreplayer::TelemetrySettings::companion();
    EXPECT_EQ(settings.host, "companion.example");
    EXPECT_EQ(settings.port, 1234);
    EXPECT_EQ(settings.gcAllocationTracesThreshold, 64) << "all keys work from a companion";
    settings = coreplayer::TelemetrySettings();
}

// Each firing runs alone on the loop: the message the stream queued is
// served by the same firing, not by a later turn of the loop.
TEST_F(CTAppControllerTest, EachFiringOfThePlayerTimerTicksThenDeliversStreamDataThenServesMessages)
{
    launch("");
    enterVm();
    // No movie is loaded, so the state of a playing one is set by hand. The frame interval equals
    // the timer's 20 ms below, so each firing advances one frame.
    player->frameTimer().setMovieFrameInterval(20);
    player->frameTimer().movieRunning = true;
    player->displaySettings().movieStarted = true;
    player->frameClock().start(player->getTimer());
    // The stage view's display link out of the way: the player timer alone ticks.
    controller->windowHost()->appStageView().stopAnimation();
    auto* task = new StreamingTask(*player, true);
    controller->startPlayerTimer(20);
    // One turn of 20 ms is one firing: the count goes to 1, the stream notes it and posts a
    // message, and the message is delivered before the turn ends. The second turn repeats this
    // with 2.
    loop.runOnce(20);
    EXPECT_EQ(task->lines, (std::vector<std::string>{"stream after frame 1", "message"}));
    loop.runOnce(20);
    EXPECT_EQ(task->lines,
              (std::vector<std::string>{"stream after frame 1", "message", "stream after frame 2", "message"}));
    controller->stopPlayerTimer();
}

TEST_F(CTAppControllerTest, ThePlayerTimerRunsOnceHoweverOftenStartedAndNotAfterItsStopOrItsDelegate)
{
    launch("");
    enterVm();
    auto* task = new StreamingTask(*player, false);
    // Stopped before the timers are counted, so that the display link affects neither the baseline
    // nor the number of deliveries.
    controller->windowHost()->appStageView().stopAnimation();
    const int32_t timersBefore = loop.timerCount();
    controller->stopPlayerTimer();
    EXPECT_EQ(loop.timerCount(), timersBefore) << "stopping none does nothing";

    controller->startPlayerTimer(50);
    // The second start replaces the first timer. In 100 ms the 20 ms interval fires 5 times; the
    // 50 ms one alone would fire twice, and both together 7 times.
    controller->startPlayerTimer(20);
    EXPECT_EQ(loop.timerCount(), timersBefore + 1);
    loop.advanceMs(100);
    EXPECT_EQ(task->lines.size(), 5u) << "at the second start's interval";

    controller->stopPlayerTimer();
    loop.advanceMs(100);
    EXPECT_EQ(task->lines.size(), 5u);
    EXPECT_EQ(loop.timerCount(), timersBefore);

    // The delegate is destroyed with its timer running and has to take the timer with it, or the
    // next firing would call into a destroyed object.
    controller->startPlayerTimer(20);
    controller.reset();
    EXPECT_EQ(loop.timerCount(), timersBefore);
}

TEST_F(CTAppControllerTest, ASecondResignationDoesNothingAndActivationUndoesTheFirst)
{
    launch("");
    enterVm();
    // Three calls make one deactivation: the second resignation and the entry into the background
    // both find a resignation already under way.
    controller->willResignActive(*application);
    controller->willResignActive(*application);
    controller->didEnterBackground(*application);
    EXPECT_EQ(platformEvents.deactivated, 1);
    EXPECT_TRUE(controller->inResignation());
    controller->didBecomeActive(*application);
    controller->didBecomeActive(*application);
    EXPECT_EQ(platformEvents.activated, 1);
    EXPECT_FALSE(controller->inResignation());
    EXPECT_EQ(root.becameActive, 1);
}

TEST_F(CTAppControllerTest, AResignationRendersTheStageUnlessThePlayerWaitsForItsDebugger)
{
    launch("");
    enterVm();
    auto* target = static_cast<CTPlayer*>(player);
    const struct {
        bool waiting;
        bool renders;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        // Time moves on first, because a render is recognised by a changed last render time; one
        // made at the same virtual millisecond as the previous render would go unseen.
        clock.advanceMs(100);
        const int32_t before = target->renderPacer().lastRenderTime();
        target->setWaitingForDebugger(c.waiting);
        controller->willResignActive(*application);
        EXPECT_EQ(target->renderPacer().lastRenderTime() != before, c.renders) << c.waiting;
        EXPECT_EQ(platformEvents.deactivated, 1) << "told either way";
        controller->didBecomeActive(*application);
        // Back to zero, so that the next row again expects exactly one deactivation.
        platformEvents.deactivated = 0;
    }
    target->setWaitingForDebugger(false);
}

// One situation and its outcome: info, sound, locationListened and executeInBackground are set up
// before the player goes to the background, while paused and task are what must hold afterwards.
struct BackgroundCase {
    const char* name;
    const char* info;
    bool sound;
    bool locationListened;
    bool executeInBackground;
    bool paused;
    bool task;
};

class CTAppControllerBackgroundTest : public CTAppControllerTest, public ::testing::WithParamInterface<BackgroundCase> {
};

// Each row compares results that belong together: a paused frame timer goes with script's suspend
// step, and a running task with a count of 1 at the application. Becoming active must then leave
// no pause and no task, whichever row it was.
TEST_P(CTAppControllerBackgroundTest, TheBackgroundKeepsThePlayerRunningOnlyForItsReasons)
{
    const BackgroundCase& c = GetParam();
    launch(c.info);
    enterVm();
    if (c.sound)
        player->soundActive(true);
    location.listening = c.locationListened;
    player->setExecuteInBackground(c.executeInBackground);
    // Drops the steps noted while launching and entering, so the comparison sees only what the
    // background caused.
    scripts.steps.clear();
    controller->didEnterBackground(*application);
    EXPECT_EQ(player->frameTimer().paused, c.paused);
    EXPECT_EQ(scripts.steps, c.paused ? std::vector<std::string>{"suspend"} : std::vector<std::string>{});
    EXPECT_EQ(controller->isBackgroundTaskRunning(), c.task);
    EXPECT_EQ(application->backgroundTaskCount(), c.task ? 1 : 0);

    controller->didBecomeActive(*application);
    EXPECT_FALSE(player->frameTimer().paused) << "activation resumes what the background paused";
    EXPECT_EQ(application->backgroundTaskCount(), 0);
}

// Declares both modes, location first. Without a sound, the outcome depends on whether anyone
// listens for locations, as the second and third rows of the suite show.
constexpr const char* kLocationThenAudio =
    "<key>UIBackgroundModes</key><array><string>location</string><string>audio</string></array>";

// The five flags of a row are sound, location listened, background execution, then the expected
// pause and task. The first row has both a sound and a listener yet pauses, since neither counts
// without a declared mode. The last declares no mode either but keeps running, because background
// execution takes a task.
INSTANTIATE_TEST_SUITE_P(
    Reasons, CTAppControllerBackgroundTest,
    ::testing::Values(
        BackgroundCase{"NoModeSuspendsEvenWithASound", "", true, true, false, true, false},
        BackgroundCase{"LocationHeardWithoutSoundKeepsRunning", kLocationThenAudio, false, true, false, false, false},
        BackgroundCase{"LocationUnheardWithoutSoundSuspends", kLocationThenAudio, false, false, false, true, false},
        BackgroundCase{"AudioWithASoundKeepsRunningWithoutATask",
                       "<key>UIBackgroundModes</key><array><string>audio</string></array>", true, false, false, false,
                       false},
        BackgroundCase{"ExitOnSuspendNeitherSuspendsNorPauses", "<key>UIApplicationExitsOnSuspend</key><true/>", false,
                       false, false, false, false},
        BackgroundCase{"BackgroundExecutionTakesATask", "", false, false, true, false, true}),
    [](const ::testing::TestParamInfo<BackgroundCase>& info) { return std::string(info.param.name); });

TEST_F(CTAppControllerTest, ResigningWithBackgroundAudioKeepsExtraSoundBuffersUntilActiveAgain)
{
    // Extra buffers need the audio mode and a playing sound together; each of the two rows that
    // expect none lacks one of them.
    const struct {
        const char* name;
        const char* info;
        bool sound;
        bool keeps;
    } cases[] = {
        {"audio mode, a sound playing", kLocationThenAudio, true, true},
        {"audio mode, no sound", kLocationThenAudio, false, false},
        {"no mode, a sound playing", "", true, false},
    };
    for (const auto& c : cases) {
        launch(c.info);
        enterVm();
        // Makes the output up front, since these cases only mark a sound as active and play none;
        // the check after the runtime's end then has something to see disappear.
        coreplayer::SoundMix::ensureAudioOutput();
        if (c.sound)
            player->soundActive(true);
        controller->willResignActive(*application);
        EXPECT_EQ(CTSoundOutput::keepsExtraBuffers(), c.keeps) << c.name;
        controller->didBecomeActive(*application);
        EXPECT_FALSE(CTSoundOutput::keepsExtraBuffers()) << c.name;
        if (c.sound)
            player->soundActive(false);
        // Taken down here in TearDown's order, because launch() for the next row needs a fresh
        // application, controller and runtime.
        controller.reset();
        application.reset();
        coreplayer::VyrRuntime::destroyInstance();
        EXPECT_EQ(CTSoundOutput::processOutput(), nullptr) << c.name << ": the mixer ends with the last player";
    }
}

TEST_F(CTAppControllerTest, AnExpiredBackgroundTaskSuspendsAndPausesThePlayer)
{
    launch("");
    enterVm();
    // With this set, entering the background takes a task instead of suspending, so the player
    // runs on. The suspension and the pause are only put off: they come when the task expires.
    player->setExecuteInBackground(true);
    controller->didEnterBackground(*application);
    EXPECT_FALSE(player->frameTimer().paused);
    application->expireBackgroundTasks();
    EXPECT_TRUE(player->frameTimer().paused);
    EXPECT_EQ(scripts.steps, (std::vector<std::string>{"suspend"}));
    EXPECT_FALSE(controller->isBackgroundTaskRunning());
    EXPECT_EQ(application->backgroundTaskCount(), 0);
}

TEST_F(CTAppControllerTest, ScriptClearingBackgroundExecutionEndsTheRunningBackgroundTask)
{
    launch("");
    enterVm();
    player->setExecuteInBackground(true);
    controller->didEnterBackground(*application);
    ASSERT_TRUE(controller->isBackgroundTaskRunning());
    player->setExecuteInBackground(true);
    EXPECT_TRUE(controller->isBackgroundTaskRunning()) << "setting it again changes nothing";
    EXPECT_FALSE(player->frameTimer().paused);

    // Clearing the flag in the background does at once what entering without it would have done:
    // the task ends, script is suspended and the frame timer pauses. A second clearing finds no
    // task, so the list of steps stays at one.
    player->setExecuteInBackground(false);
    EXPECT_FALSE(player->executeInBackground());
    EXPECT_FALSE(controller->isBackgroundTaskRunning());
    EXPECT_EQ(application->backgroundTaskCount(), 0);
    EXPECT_TRUE(player->frameTimer().paused);
    EXPECT_EQ(scripts.steps, (std::vector<std::string>{"suspend"}));
    player->setExecuteInBackground(false);
    EXPECT_EQ(scripts.steps.size(), 1u) << "no task, nothing to end";
}

TEST_F(CTAppControllerTest, ThePlayersInitialInvokeGoesToTheStarterWhileTheDelegateLives)
{
    launch("");
    enterVm();
    player->dispatchInitialInvokeEvent();
    EXPECT_EQ(starter.initialInvokes, 1);
    // The delegate is itself the installed ApplicationTasks and withdraws when destroyed. The
    // player's later call then reaches no starter, and the count stays at 1.
    EXPECT_EQ(ApplicationTasks::installed(), &*controller);
    controller.reset();
    EXPECT_EQ(ApplicationTasks::installed(), nullptr);
    player->dispatchInitialInvokeEvent();
    EXPECT_EQ(starter.initialInvokes, 1);
}

TEST_F(CTAppControllerTest, TheApplicationsSwfLimitDecidesTheLocalStoreAndWhetherUrlsOpenAsWritten)
{
    launch("");
    RecordingUrlOpener opener;
    host::UrlOpener::install(&opener);
    // Hides the fixture's device profile of the same name: in this test device is the player.
    auto& device = static_cast<CTPlayer&>(*player);
    // The border lies between 14 and 15. At 14 there is no local store, and the brackets and the
    // hash are percent-encoded as %5B, %5D and %23; at 15 and at 38 the store is supported and the
    // URL goes out unchanged.
    const struct {
        int32_t limit;
        bool localStore;
        const char* opened;
    } cases[] = {
        {14, false, "https://example.org/a%5B1%5D%23top"},
        {15, true, "https://example.org/a[1]#top"},
        {38, true, "https://example.org/a[1]#top"},
    };
    for (const auto& c : cases) {
        coreplayer::VyrRuntime::instance().setMaxSwfVersion(c.limit);
        EXPECT_EQ(device.swfVersionLimit(), c.limit);
        EXPECT_EQ(device.supportsEncryptedLocalStore(), c.localStore) << c.limit;
        opener.opened.clear();
        EXPECT_TRUE(device.openUrlInBrowser("https://example.org/a[1]#top", nullptr, nullptr)) << c.limit;
        EXPECT_EQ(opener.opened, std::vector<std::string>{c.opened}) << c.limit;
    }
    // Withdrawn while the local opener still exists, so no pointer to it stays installed.
    host::UrlOpener::install(nullptr);
}

TEST_F(CTAppControllerTest, TerminationRunsTheExitSequenceOnceAndEndsWithTheScriptsCode)
{
    launch("");
    enterVm();
    controller->setExitCode(7);
    controller->willTerminate(*application);
    EXPECT_TRUE(controller->inSystemInitiatedExitSequence());
    // The first call has already destroyed the runtime, so the second must get by without it. One
    // set of steps and a single 7 in exits show that it repeated nothing.
    EXPECT_FALSE(coreplayer::VyrRuntime::exists());
    controller->willTerminate(*application);
    EXPECT_EQ(scripts.steps, (std::vector<std::string>{"autoExit false", "close window", "exiting, not cancelable"}));
    EXPECT_EQ(application->exits, std::vector<int32_t>{7});
}

// A cancelled exit leaves the loop running; a decided one ends it as a
// closed window does, and the termination after it ends the process with the
// exit's code without running script's exit work again.
TEST_F(CTAppControllerTest, TheRuntimesExitEndsTheLoopAndTheProcessUnlessCancelled)
{
    launch("");
    enterVm();
    ShellLoop shellLoop(*static_cast<CTPlayer*>(player), loop);
    ShellOptions options;
    // One second of virtual time bounds each run: a loop that nothing ends stops with Time, so the
    // two outcomes can be told apart.
    options.seconds = 1;
    controller->setExitCode(7);
    controller->setInSystemInitiatedExitSequence(true);
    coreplayer::VyrRuntime::instance().cancelSystemExit();
    EXPECT_FALSE(controller->inSystemInitiatedExitSequence());
    EXPECT_EQ(shellLoop.run(options), ShellLoop::Stop::Time);

    controller->setInSystemInitiatedExitSequence(true);
    // The code given here replaces the 7 set earlier, which is why the termination below ends with
    // 0. The steps stay empty because that termination skips script's exit work.
    coreplayer::VyrRuntime::instance().exitApplication(0);
    EXPECT_FALSE(controller->inSystemInitiatedExitSequence());
    EXPECT_EQ(shellLoop.run(options), ShellLoop::Stop::Terminated);
    controller->willTerminate(*application);
    EXPECT_EQ(application->exits, std::vector<int32_t>{0});
    EXPECT_TRUE(scripts.steps.empty());
}

TEST_F(CTAppControllerTest, AUrlOpenedBeforeTheVmWaitsForTheFirstInvokeAndLaterOnesAreInvokes)
{
    launch("");
    // With no VM to take an invoke, the URL, its source and its annotation are kept in the
    // descriptor, and script sees no event yet.
    controller->openURL(*application, "vyr://first", "com.example.opener", "<plist><string>a</string></plist>");
    EXPECT_TRUE(scripts.invokes.empty());
    EXPECT_EQ(descriptor->urlToOpen(), "vyr://first");
    EXPECT_EQ(descriptor->sourceApp(), "com.example.opener");
    EXPECT_EQ(descriptor->annotation(), "<plist><string>a</string></plist>");
    enterVm();

    // The player's API version picks the form: at 24 the URL alone goes out as a standard invoke,
    // at 25 as openUrl with source and annotation, null for the missing source. The activity named
    // other is ignored, so four calls leave three lines.
    player->versions().apiVersion = 24;
    controller->openURL(*application, "vyr://old", "com.example.opener", std::nullopt);
    player->versions().apiVersion = 25;
    controller->openURL(*application, "vyr://new", std::nullopt, "<plist/>");
    controller->continueUserActivity(*application, {host::UserActivity::kBrowsingWeb, "https://example.com/page"});
    controller->continueUserActivity(*application, {"other", "https://example.com/ignored"});
    EXPECT_EQ(invokeLines(scripts), (std::vector<std::string>{"invoke standard vyr://old",
                                                       "invoke openUrl vyr://new null <plist/>",
                                                       "invoke openUrl https://example.com/page"}));
}

TEST_F(CTAppControllerTest, SupportedOrientationsAddThePackagedTheStatusBarsAndTheRootControllersMasks)
{
    // The masks are sums of orientation bits: 6 is both portrait ones (2 + 4), 24 both landscape
    // ones (8 + 16), 30 all four. The first row joins a portrait package with a landscape status
    // bar: 6 | 24 = 30. Without a window only the package counts, so the sixth row stays at 24
    // under a portrait status bar. On 7.1 the answer is 30 even when everything is portrait.
    const struct {
        const char* version;
        const char* aspect;
        host::DeviceProfile::Orientation statusBar;
        int32_t rootAspect;
        bool hasWindow;
        uint32_t mask;
    } cases[] = {
        {"12.0", "portrait", host::DeviceProfile::kLandscapeLeft, 1, true, 30},
        {"12.0", "portrait", host::DeviceProfile::kPortrait, 0, true, 6},
        {"12.0", "landscape", host::DeviceProfile::kLandscapeRight, 2, true, 24},
        {"12.0", "landscape", host::DeviceProfile::kUnknown, 0, true, 30},
        {"12.0", "portrait", host::DeviceProfile::kPortrait, 3, true, 30},
        {"12.0", "landscape", host::DeviceProfile::kPortrait, 1, false, 24},
        {"12.0", "any", host::DeviceProfile::kPortrait, 1, false, 30},
        {"7.1", "portrait", host::DeviceProfile::kPortrait, 1, true, 30},
    };
    launch("");
    for (const auto& c : cases) {
        // Each row writes its own dictionary and installs a bundle made from it, then puts the
        // fixture's bundle back before the local one is destroyed.
        std::ofstream(folder / "bundle" / "Info.plist")
            << "<plist><dict><key>CTAspectRatio</key><string>" << c.aspect << "</string></dict></plist>";
        host::Bundle aspectBundle((folder / "bundle").string());
        host::Bundle::install(&aspectBundle);
        device.systemVersion = c.version;
        device.statusBarOrientation = c.statusBar;
        root.aspect = c.rootAspect;
        EXPECT_EQ(controller->supportedInterfaceOrientations(*application, c.hasWindow), c.mask)
            << c.version << " " << c.aspect << " " << c.statusBar << " " << c.rootAspect;
        host::Bundle::install(&*bundle);
    }
}

// Asked to free what it can, as the heap's users are on a memory warning.
class FreeRequestCounter : public TVgc::OOMListener {
public:
    // Only a change from 0 to 0 counts: nothing changes in it, which sets the plain request to
    // free memory apart from a real change of the heap's status.
    void memoryStatusChange(uint32_t from, uint32_t to) override { requests += from == 0 && to == 0 ? 1 : 0; }
    int requests = 0;
};

TEST_F(CTAppControllerTest, AMemoryWarningIsLoggedAndTheHeapsUsersAreAskedToFreeWhatTheyCan)
{
    launch("");
    enterVm();
    FreeRequestCounter counter;
    TVgc::GCHeap::instance()->addOOMListener(&counter);
    controller->didReceiveMemoryWarning(*application);
    // The heap was given the address of a local object, so the listener is removed before the
    // object goes out of scope.
    TVgc::GCHeap::instance()->removeOOMListener(&counter);
    EXPECT_GE(counter.requests, 1);
    const std::vector<std::string> lines = sink.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Application received a memory warning from the system."),
              lines.end());
}

// The notice lives as long as its post: what it carries is copied.
TEST_F(CTAppControllerTest, TheWindowsEventsReachTheDelegateAndItsCloseEndsTheLoop)
{
    launch("");
    enterVm();
    CTAppLifecycle lifecycle;
    lifecycle.resignActive();
    EXPECT_EQ(platformEvents.deactivated, 1);
    lifecycle.enterBackground();
    EXPECT_TRUE(player->frameTimer().paused);
    // Coming to the foreground already counts as an activation and ends the pause, so the resign
    // and activate pair after it brings the count to 2.
    lifecycle.enterForeground();
    EXPECT_FALSE(player->frameTimer().paused);
    EXPECT_EQ(platformEvents.activated, 1);
    lifecycle.resignActive();
    lifecycle.becomeActive();
    EXPECT_EQ(platformEvents.activated, 2);

    // The resize reports 1334 by 750, but the window takes the size the device profile gives, 667
    // by 375, half of it each way. The profile therefore has to be set before the event.
    device.screenWidth = 667;
    device.screenHeight = 375;
    lifecycle.screenResized(1334, 750);
    EXPECT_EQ(window.frame(), (host::Window::Rect{0, 0, 667, 375}));

    // Terminating only marks the loop to end: the next run returns Terminated well within its one
    // second, and no exit code is noted.
    lifecycle.terminate();
    ShellOptions options;
    options.seconds = 1;
    EXPECT_EQ(ShellLoop(*static_cast<CTPlayer*>(player), loop).run(options), ShellLoop::Stop::Terminated);
    EXPECT_TRUE(application->exits.empty()) << "the loop's owner runs the termination";
}

// The context is the address of the test's own notice, which the assignment fills. The pointers
// inside are copied as they are, so the test can compare them with the addresses of the controller
// and the notification.
void noteNotice(void* context, const void* object)
{
    *static_cast<host::LocalNotificationNotice*>(context) = *static_cast<const host::LocalNotificationNotice*>(object);
}

TEST_F(CTAppControllerTest, ALocalNotificationIsPassedOnUnderItsName)
{
    launch("");
    host::LocalNotificationNotice heard;
    const int32_t observer =
        host::NotificationCenter::current().addObserver("application:didReceiveLocalNotification:", noteNotice, &heard);
    const host::LocalNotification notification{"Time to play", {{"level", "3"}}};
    // There was no enterVm() before this call: a notification is passed on even before the VM has
    // started.
    controller->didReceiveLocalNotification(*application, notification);
    host::NotificationCenter::current().removeObserver(observer);
    EXPECT_EQ(heard.sender, &*controller);
    EXPECT_EQ(heard.notification, &notification);
}

} // namespace
} // namespace vyr
