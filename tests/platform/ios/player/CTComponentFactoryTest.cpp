/*
 * Checks the parts a player gets from its component factory: network monitor, drag manager, native
 * windows, worker factories and microphones. The fixture gives a fresh factory to the player
 * before each test body, which then works through the player or calls the factory directly.
 * Reachability is replaced by a source that writes to a global journal, so a test can count the
 * calls and fire the notice by hand. That source and the render mode outlive a test and are put
 * back in TearDown.
 */
#include "platform/ios/player/CTComponentFactory.h"

#include <gtest/gtest.h>

#include <memory>

#include "WindowTestSupport.h"
#include "tests/host/ScopedEnvironment.h"
#include "host/reachability/NetworkReachability.h"
#include "platform/ios/player/CTPlayerConfiguration.h"
#include "platform/ios/player/CTWindow.h"
#include "player/core/player/DisplayContext.h"
#include "player/core/player/DragManager.h"
#include "player/view/View.h"
#include "player/view/ViewClient.h"

namespace vyr {
namespace {

class CTComponentFactoryTest : public windowtest::WindowFixture {
protected:
    // Does nothing when called; the window test just compares its address with the window's
    // closeCallback().
    static void windowClosedForFactory(coreplayer::Window*) {}

    void SetUp() override
    {
        WindowFixture::SetUp();
        factory = new CTComponentFactory();
        player->setComponentFactory(factory);
    }

    // The reachability source and the render mode are the process's: the
    // next test starts from the defaults, however this one ended.
    void TearDown() override
    {
        WindowFixture::TearDown();
        host::NetworkReachability::installSource(nullptr);
        // An empty string takes the override back rather than naming a mode, so the descriptor's
        // render mode counts again.
        CTPlayerConfiguration::overrideRenderMode("");
    }

    // The player owns it.
    CTComponentFactory* factory = nullptr;
    // Built without a player or a second argument, which is enough where a test just checks that
    // the window keeps this view's address. The worker test needs a display context and builds its
    // own view with the player.
    coreplayer::View view{nullptr, nullptr};
};

// What the injected reachability source was asked: each watch's schedules
// and unschedules, and the callback it was given.
struct ReachabilityJournal {
    int made = 0;
    // Schedules on another loop are not counted, so a watch put on the wrong loop shows as 0 here,
    // not as 1.
    int scheduledOnMain = 0;
    int unscheduled = 0;
    host::NetworkReachability::Callback callback = nullptr;
    void* context = nullptr;
};
// Global because the installed source is a plain function without arguments, which has no way to
// reach a journal held by the test. The counts stay until a test clears them.
ReachabilityJournal g_reachability;

class InjectedReachability : public host::NetworkReachability {
public:
    bool schedule(host::RunLoop& loop, Callback callback, void* context) override
    {
        // Loops are compared by address: it must be the very object that RunLoop::main() returns.
        g_reachability.scheduledOnMain += &loop == &host::RunLoop::main() ? 1 : 0;
        g_reachability.callback = callback;
        g_reachability.context = context;
        return true;
    }
    void unschedule() override { ++g_reachability.unscheduled; }
};

std::unique_ptr<host::NetworkReachability> injectedReachability()
{
    ++g_reachability.made;
    return std::make_unique<InjectedReachability>();
}

// The player's network monitor is the factory's reachability watch: made
// and scheduled on the main loop once however often started, and
// unscheduled when the player goes; its notices go to the player's handler,
// which, with no script core, tells nobody.
TEST_F(CTComponentFactoryTest, TheNetworkMonitorWatchesReachabilityOnTheMainLoopOnce)
{
    // Cleared before the source is installed and the monitor started, so counts from an earlier
    // run in the same process cannot add to these.
    g_reachability = {};
    host::NetworkReachability::installSource(&injectedReachability);
    player->startNetworkMonitor();
    player->startNetworkMonitor();
    EXPECT_NE(player->networkDetector(), nullptr);
    EXPECT_EQ(g_reachability.made, 1);
    EXPECT_EQ(g_reachability.scheduledOnMain, 1);
    ASSERT_NE(g_reachability.callback, nullptr);
    // Fires the notice by hand with the context given at scheduling. No expectation follows, since
    // the point is that the handler returns normally without a script core.
    g_reachability.callback(g_reachability.context);
    // Torn down inside the body so that the unscheduling can still be checked; the fixture's
    // TearDown would come too late for that.
    player->teardown();
    EXPECT_EQ(player->networkDetector(), nullptr);
    EXPECT_EQ(g_reachability.unscheduled, 1);
}

TEST_F(CTComponentFactoryTest, ThePlayersDragManagerSupportsNoDragAndNoDropAction)
{
    coreplayer::DragManager* manager = player->dragManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->draggingSupported());
    // Copy and move are both allowed and copy is chosen before the drop is accepted, so the
    // kDragActionNone read afterwards cannot come from an empty set of allowed actions.
    manager->setAllowedActions(coreplayer::kDragActionCopy | coreplayer::kDragActionMove);
    manager->setDropAction(coreplayer::kDragActionCopy);
    int target = 0;
    manager->acceptDragDrop(&target);
    EXPECT_EQ(manager->dropAction(), coreplayer::kDragActionNone);
    EXPECT_FALSE(manager->isDragging());
}

TEST_F(CTComponentFactoryTest, NativeWindowsAreStageWindowsGivenTheInstalledCloseCallback)
{
    factory->setWindowClosedCallback(&CTComponentFactoryTest::windowClosedForFactory);
    // The callback alone is not enough: until setWindowHost is called the factory returns null
    // instead of a window.
    EXPECT_EQ(factory->makeNativeWindow(*player, &view), nullptr) << "no application around the windows yet";
    factory->setWindowHost(&*host);
    coreplayer::Window* window = factory->makeNativeWindow(*player, &view);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->view(), &view);
    EXPECT_EQ(window->closeCallback(), &CTComponentFactoryTest::windowClosedForFactory);
    EXPECT_EQ(window->player(), player);
}

TEST_F(CTComponentFactoryTest, AWorkersFactoryDrawsInMemoryOnlyWhenTheRenderModeAsItStoodIsNotGpu)
{
    struct Case {
        const char* renderMode;
        bool draws;
    };
    const Case cases[] = {{"cpu", true}, {"auto", true}, {"gpu", false}, {"direct", false}};
    for (const Case& c : cases) {
        CTPlayerConfiguration::overrideRenderMode(c.renderMode);
        // Created while the row's mode is in force, then the mode is flipped to its opposite. In
        // the "cpu" row the mode is "gpu" by the time a context is requested, so a factory that
        // read the mode late would return null where a context is expected.
        std::unique_ptr<coreplayer::ComponentFactory> workerFactory(factory->createWorkerFactory());
        // A later change of the mode is not the worker's.
        CTPlayerConfiguration::overrideRenderMode(c.draws ? "gpu" : "cpu");
        ASSERT_NE(workerFactory, nullptr);
        coreplayer::View workerView{player, nullptr};
        coreplayer::Window* window = workerFactory->makeNativeWindow(*player, &workerView);
        ASSERT_NE(window, nullptr) << c.renderMode;
        window->open(coreplayer::WindowOptions{});
        std::unique_ptr<coreplayer::DisplayContext> context = workerView.client().createDisplayContext(
            0, 0, coreplayer::SRECT{0, 16, 0, 16}, coreplayer::SRECT{0, 16, 0, 16});
        // For "gpu" and "direct" a null context is the expected result, so the surface format is
        // compared just where a context exists.
        EXPECT_EQ(context != nullptr, c.draws) << c.renderMode;
        if (context)
            EXPECT_EQ(context->surface()->format(), uint32_t(CTPlayerConfiguration::pixelFormat()));
    }
}

} // namespace
} // namespace vyr

namespace vyr {
namespace {

// The phone has one microphone, which records through SDL's capture device.
TEST_F(CTComponentFactoryTest, ThePhonesOneMicrophoneRecordsThroughSdlsCaptureDevice)
{
    coreplayer::MicrophoneManager* devices = factory->microphoneManager();
    ASSERT_NE(devices, nullptr);
    EXPECT_EQ(factory->microphoneManager(), devices) << "made once";
    EXPECT_EQ(devices->count(), 1);
    EXPECT_EQ(devices->defaultIndex(), 0);
    EXPECT_EQ(devices->nameOf(0), "iOSMicrophone");

    // SDL's dummy driver lets the capture device open on a machine without a microphone. It has to
    // be chosen before the input is opened, and the scoped object limits the setting to this test.
    hosttest::ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    coreplayer::MicrophonePlatformIOS platform;
    // With one device, index 1 is already out of range and yields null, while 0 yields an input.
    EXPECT_EQ(platform.createInput(1), nullptr);
    std::unique_ptr<coreplayer::PlatformMicrophone> input = platform.createInput(0);
    ASSERT_NE(input, nullptr);
    coreplayer::MicrophoneInputFormat format;
    format.sampleRateHz = 16000;
    // 320 samples at 16000 Hz make packets of 20 ms.
    format.samplesPerPacket = 320;
    EXPECT_TRUE(input->open(format));
    input->close();
}

} // namespace
} // namespace vyr
