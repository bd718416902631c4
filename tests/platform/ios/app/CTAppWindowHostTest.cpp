/*
 * Runs an app launch without a device and checks how its parts hand the stage to one another. A
 * bundle written to a temporary folder is launched through the delegate; the next loop turn enters
 * the VM, where the script side asks the player's factory for the initial window, and opening that
 * window puts the stage's controller at the root. A posted did-load notification then reveals the
 * stage. Tests stop at one of these points and turn, pause, close or tear down from there. Much of
 * the state is process-wide, so SetUp installs it and TearDown has to take it out again.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/alert/AlertSink.h"
#include "host/bundle/Bundle.h"
#include "host/container/ApplicationContainer.h"
#include "host/runloop/VirtualRunLoop.h"
#include "host/uikit/DeviceProfile.h"
#include "host/uikit/Window.h"
#include "host/view/HeadlessView.h"
#include "platform/ios/CTGlobals.h"
#include "platform/ios/CTStageView.h"
#include "platform/ios/app/CTAppController.h"
#include "platform/ios/app/CTAppWindowHost.h"
#include "platform/ios/app/CTDefaultImageViewController.h"
#include "platform/ios/app/CTLaunchScreenController.h"
#include "platform/ios/app/CTStandaloneView.h"
#include "platform/ios/app/CTStandaloneViewController.h"
#include "platform/ios/app/CTApplication.h"
#include "platform/ios/app/CTLaunchSequence.h"
#include "platform/ios/player/CTPlayer.h"
#include "platform/ios/player/CTWindow.h"
#include "platform/ios/system/CTAppDescriptor.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/runtime/ApplicationScriptSide.h"
#include "player/core/runtime/VyrRuntime.h"
#include "player/display/DisplayList.h"
#include "player/view/View.h"
#include "tests/platform/ios/app/RecordedScripts.h"
#include "tests/platform/ios/app/TemporaryFolders.h"

namespace vyr {
namespace {

// The demo bundle's descriptor.
constexpr const char* kDemoDescriptor = R"(<?xml version="1.0" encoding="utf-8"?>
<application xmlns="http://ns.kelvane.com/vyr/application/2.7">
  <id>com.example.vyr.demo</id>
  <filename>VyrDemo</filename>
  <versionNumber>1.0.0</versionNumber>
  <initialWindow>
    <content>scripted.swf</content>
    <title>Vyr demo</title>
    <visible>true</visible>
  </initialWindow>
</application>
)";

// The script side as the native window's class will be: the initial window
// is made through the player's factory on the player's view, and opened.
class FactoryWindowScripts : public RecordedScripts {
public:
    explicit FactoryWindowScripts(CTPlayer& player) : m_player(player) {}

    WindowId createNativeWindow(const coreplayer::WindowInitOptions&, const std::string&) override
    {
        // The factory can refuse: it gives null once the window host has gone with the delegate,
        // and the 0 returned then reports that no window was made.
        window = m_player.componentFactory()->makeNativeWindow(m_player, m_player.view());
        if (!window)
            return 0;
        // Opening is what rearranges the application's window and puts the stage's controller at
        // the root, so tests that use standaloneController need this call to have run.
        window->open({});
        return 1;
    }
    // The pointer is never cleared, so the answer stays true even after a test closes the window.
    bool anyNativeWindowOpen() override { return window != nullptr; }

    coreplayer::Window* window = nullptr;

private:
    CTPlayer& m_player;
};

// The delegate launching the demo bundle's descriptor through the launch
// sequence on a virtual loop, headless.
class CTAppWindowHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.install();
        host::RunLoop::installMain(&loop);
        host::AlertSink::install(&sink);
        // Test name and process id keep the folders of tests run in parallel processes apart. A
        // repeat within one process, as in the test that walks through launch rows, relies on
        // TearDown having removed the folder.
        folder = std::filesystem::temp_directory_path()
                 / ("app-window-host-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())
                    + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "bundle" / "META-INF" / "VYR");
        // The files are on disk before the bundle is built over the folder, and the bundle is
        // there before the descriptors, which take a pointer to it.
        writeInfo("");
        std::ofstream(folder / "bundle" / host::Bundle::kDescriptorFile) << kDemoDescriptor;
        folders.emplace((folder / "support").string());
        host::ApplicationContainer::install(&*folders);
        host::DeviceProfile::install(&device);
        bundle.emplace((folder / "bundle").string());
        host::Bundle::install(&*bundle);
        CTGlobals::install();
        defaults = CTAppDescriptor::makeDefaults(&*bundle);
        descriptor = std::make_unique<CTAppDescriptor>(&*bundle, *defaults);
        launchSequence.emplace(*descriptor, *bundle);
        application.emplace(std::vector<std::string>{"/apps/vyr"});
        controller.emplace(CTAppController::Outlets{&window, nullptr, &*launchSequence, descriptor.get()});
        application->setDelegate(&*controller);
        host::Application::install(&*application);
    }

    void TearDown() override
    {
        // stageView is set only by showMainDisplayList, and the player pointer is read only while
        // the runtime exists, so a test that never used that helper stops at the first condition.
        // The list lets go of its view and window, and the player of the list, before stageView is
        // destroyed.
        if (stageView && coreplayer::VyrRuntime::exists() && player->mainDisplayList()) {
            player->mainDisplayList()->attachView(nullptr);
            player->mainDisplayList()->setWindow(nullptr);
            player->setMainDisplayList(nullptr);
        }
        stageView.reset();
        controller.reset();
        application.reset();
        launchSequence.reset();
        // The globals' factory, device, container and bundle are withdrawn only after the runtime
        // has gone, so that its destruction still finds them installed.
        coreplayer::VyrRuntime::destroyInstance();
        coreplayer::PlatformGlobals::installFactory(nullptr);
        // The headless view is shared by the whole process, and the test that destroys the
        // delegate leaves it full screen. Without this line the next test would start that way.
        host::HeadlessView::current().setFullScreen(false);
        host::DeviceProfile::install(nullptr);
        host::ApplicationContainer::install(nullptr);
        host::Bundle::install(nullptr);
        // The descriptor was built on the defaults, and both on the bundle, so they go in the
        // opposite order.
        descriptor.reset();
        defaults.reset();
        bundle.reset();
        host::AlertSink::install(nullptr);
        host::RunLoop::installMain(nullptr);
        clock.uninstall();
        std::filesystem::remove_all(folder);
    }

    // The stream truncates the file, so a call replaces the earlier plist as a whole: entries must
    // hold everything wanted beyond the bundle identifier.
    void writeInfo(const std::string& entries)
    {
        std::ofstream(folder / "bundle" / "Info.plist")
            << "<plist><dict><key>CFBundleIdentifier</key><string>com.example.vyr.demo</string>" << entries
            << "</dict></plist>";
    }
    // A compiled launch storyboard "Launch" in the bundle, named or not.
    void writeStoryboard(const std::string& entries)
    {
        std::filesystem::create_directories(folder / "bundle" / "Launch.storyboardc");
        std::ofstream(folder / "bundle" / "Launch.storyboardc" / "Info.plist")
            << "<plist><dict><key>UIStoryboardDesignatedEntryPointIdentifier</key><string>Entry</string>"
               "</dict></plist>";
        writeInfo("<key>UILaunchStoryboardName</key><string>Launch</string>" + entries);
        // The bundle is built again now that the new files exist. emplace reuses the optional's
        // own storage, so the pointers already handed to Bundle::install, the descriptors and the
        // launch sequence still point at the live bundle.
        bundle.emplace((folder / "bundle").string());
    }

    // The launch, then the VM entered on the loop's next turn.
    void launchAndEnterVm()
    {
        ASSERT_TRUE(controller->didFinishLaunching(*application, {}));
        player = static_cast<CTPlayer*>(coreplayer::VyrRuntime::instance().player());
        ASSERT_NE(player, nullptr);
        // The script side has to go in between the launch and the loop's turn: that turn enters
        // the VM, which calls createNativeWindow, and a later installation would miss the initial
        // window.
        scripts.emplace(*player);
        coreplayer::VyrRuntime::instance().installScriptSide(&*scripts);
        loop.runOnce(0);
        ASSERT_TRUE(controller->haveEnteredVm());
    }

    // The stage view reports the movie loaded; the stage shows two turns
    // later.
    void revealStage()
    {
        // The notification is sent in the view's name, with the view as its object, because no
        // movie plays here to bring the view to its first tick.
        host::NotificationCenter::current().post(CTAppStageView::kDidLoadNotification,
                                                 &controller->windowHost()->appStageView());
        loop.runOnce(0);
        loop.runOnce(0);
        ASSERT_TRUE(controller->standaloneController()->isStageLoaded());
    }

    // The stage window shows the main display list through a stage view of
    // the shell, 64 by 32 pixels.
    void showMainDisplayList()
    {
        // Unequal sides make a quarter turn visible as swapped width and height. launchAndEnterVm
        // has to run first, since the list below needs both the player and the window that the
        // script side made.
        ASSERT_TRUE(host::HeadlessView::current().resize(64, 32));
        stageView.emplace(host::HeadlessView::current(), stageLock);
        // No movie was loaded: the list stands in for the main movie's,
        // shown by the initial window.
        coreplayer::DisplayList* list = coreplayer::DisplayList::create(player);
        list->setWindow(scripts->window);
        list->attachView(&*stageView);
        player->setMainDisplayList(list);
    }

    // Members are destroyed in reverse order of declaration, so the loop goes before the clock it
    // was built on, and stageView before the stageLock it was given.
    host::VirtualClock clock{1000};
    host::VirtualRunLoop loop{clock};
    host::AlertSink sink;
    host::DeviceProfile device;
    std::filesystem::path folder;
    std::optional<TemporaryFolders> folders;
    std::optional<host::Bundle> bundle;
    std::unique_ptr<CTAppDescriptor> defaults;
    std::unique_ptr<CTAppDescriptor> descriptor;
    std::optional<CTLaunchSequence> launchSequence;
    host::Window window;
    std::optional<CTApplication> application;
    std::optional<CTAppController> controller;
    CTPlayer* player = nullptr;
    std::optional<FactoryWindowScripts> scripts;
    TVgc::SpinLock stageLock;
    std::optional<CTStageView> stageView;
};

TEST_F(CTAppWindowHostTest, TheLaunchsInitialWindowIsAStageWindowOfTheApplicationOnThePlayersView)
{
    launchAndEnterVm();
    ASSERT_NE(controller->windowHost(), nullptr);
    ASSERT_NE(player->view(), nullptr) << "the player has its stage view before the VM is entered";
    ASSERT_NE(scripts->window, nullptr) << "the factory makes stage windows only with the application installed";
    auto* stageWindow = static_cast<CTWindow*>(scripts->window);
    EXPECT_FALSE(stageWindow->closing());
    EXPECT_EQ(stageWindow->view(), player->view());
    EXPECT_EQ(&controller->windowHost()->player(), player);
    EXPECT_EQ(controller->windowHost()->launchTime(), controller->launchTimeMs());
    EXPECT_EQ(controller->windowHost()->glesKind(), player->glApiKind());
    EXPECT_TRUE(window.keyAndVisible());

    controller->setInSystemInitiatedExitSequence(true);
    EXPECT_TRUE(controller->windowHost()->inSystemInitiatedExitSequence()) << "the delegate's exit flag";

    EXPECT_TRUE(controller->windowHost()->fullScreenSourceRect().isEmpty()) << "none after the main movie's load";
    // The rectangle is set long after the host was made, so reading 480, the second field, back
    // through the host shows that it asks the player each time and keeps no copy.
    player->displaySettings().fullScreenSourceRect = coreplayer::SRECT{0, 480, 0, 320};
    EXPECT_EQ(controller->windowHost()->fullScreenSourceRect().xmax, 480) << "the player's";
}

TEST_F(CTAppWindowHostTest, AForcedPauseTakesTheOpenedWindowsStageOutOfFullScreen)
{
    launchAndEnterVm();
    host::HeadlessView& stage = host::HeadlessView::current();
    ASSERT_NE(controller->standaloneController(), nullptr);
    // The stage has to be in full screen first, or the forced pause would have nothing to undo and
    // the checks after it would hold by themselves.
    controller->standaloneController()->setFullScreen(true);
    EXPECT_TRUE(stage.isFullScreen()) << "the stage window follows the root view controller";
    ASSERT_NE(player->view(), nullptr);
    ASSERT_TRUE(player->view()->isFullScreen()) << "the window's view client answers from the stage";

    static_cast<CTGlobals*>(player->globals())->stateListener().forcePause(*player);
    EXPECT_FALSE(application->statusBarHidden());
    EXPECT_FALSE(stage.isFullScreen());
    EXPECT_TRUE(player->holds().forcedPause);
}

TEST_F(CTAppWindowHostTest, TheFactoryAndTheListenerLetTheHostGoWithTheDelegate)
{
    launchAndEnterVm();
    // Destroying the controller takes its window host along while the runtime and player live on.
    // The rest asks the former users of the host, one by one, whether they still hold on to it.
    // TearDown's own reset then finds the optional empty and does nothing.
    controller.reset();
    auto& core = static_cast<CTPlayer&>(*coreplayer::VyrRuntime::instance().player());
    EXPECT_EQ(core.componentFactory()->makeNativeWindow(core, core.view()), nullptr)
        << "no stage window asks a host that is gone";
    // The same forced pause ends full screen in the test above; that it stays on here shows the
    // listener has lost its way to the stage view.
    host::HeadlessView::current().setFullScreen(true);
    static_cast<CTGlobals*>(core.globals())->stateListener().forcePause(core);
    EXPECT_TRUE(host::HeadlessView::current().isFullScreen()) << "the listener no longer has the stage view";
    EXPECT_EQ(core.stageView(), nullptr) << "nor the player";
    EXPECT_FALSE(core.view()->client().softKeyboardSupported()) << "the view's client needs no stage view";
}

TEST_F(CTAppWindowHostTest, TheStageViewDrivesTheRuntimesPlayerWhateverItWasGivenAndMakesNone)
{
    ASSERT_TRUE(controller->didFinishLaunching(*application, {}));
    player = static_cast<CTPlayer*>(coreplayer::VyrRuntime::instance().player());
    CTAppStageView& view = controller->windowHost()->appStageView();
    // Null does not mean "no player" here: with a runtime the view falls back to the runtime's
    // player, whereas without one, in CTAppStageViewTest, the tick is skipped.
    view.setPlayer(nullptr);
    EXPECT_EQ(view.player(), player) << "before the VM is entered, the runtime's player";
    const uint64_t ticks = player->displayLinkTicks();
    loop.advanceMs(100);
    EXPECT_GT(player->displayLinkTicks(), ticks);
    EXPECT_EQ(coreplayer::VyrRuntime::instance().player(), player) << "no second player";
    view.unloadMovie();
    EXPECT_EQ(view.player(), player) << "the runtime's player still, the given one forgotten";
}

TEST_F(CTAppWindowHostTest, TheLaunchImagesControllerIsTheWindowsRootUnlessALaunchStoryboardStandsInFromSystemEight)
{
    // The storyboard wins only when three things hold: it is in the bundle, the app does not
    // require full screen, and the system is 8 or later. Each of the first three rows breaks one
    // of them, and the last keeps them all.
    const struct {
        const char* what;
        bool storyboard;
        const char* info;
        const char* system;
        bool imageRoot;
    } rows[] = {
        {"no storyboard", false, "", "12.0", true},
        {"full screen required", true, "<key>UIRequiresFullScreen</key><true/>", "12.0", true},
        {"storyboard before system 8", true, "", "7.1", true},
        {"storyboard", true, "", "12.0", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The framework has already run SetUp once and will run TearDown at the end, so a row
        // tears down first and sets up second, which keeps the calls paired.
        TearDown();
        SetUp();
        if (row.storyboard)
            writeStoryboard(row.info);
        device.systemVersion = row.system;
        device.statusBarOrientation = host::DeviceProfile::kLandscapeRight;
        ASSERT_TRUE(controller->didFinishLaunching(*application, {}));
        EXPECT_TRUE(window.keyAndVisible());
        CTDefaultImageViewController* image = controller->defaultImageViewController();
        if (row.imageRoot) {
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(window.rootViewController(), image);
            // The image controller ends the launch at 1 although the status bar lies landscape
            // right; the storyboard row keeps the status bar's own orientation, 4.
            EXPECT_EQ(controller->orientationAtLaunchEnd(), 1);
        } else {
            EXPECT_EQ(image, nullptr);
            ASSERT_NE(window.rootViewController(), nullptr);
            EXPECT_EQ(static_cast<CTLaunchScreenController*>(window.rootViewController())->identifier(), "Entry");
            EXPECT_EQ(controller->orientationAtLaunchEnd(), 4) << "the status bar's orientation at launch";
        }
    }
}

TEST_F(CTAppWindowHostTest, OpeningTheWindowPutsTheLaunchViewUnderTheHiddenStageAndTheStagesControllerAtTheRoot)
{
    // The launch is spelled out instead of left to launchAndEnterVm, because the image controller
    // and its view have to be noted before the loop's next turn opens the window and moves that
    // view away.
    ASSERT_TRUE(controller->didFinishLaunching(*application, {}));
    CTDefaultImageViewController* image = controller->defaultImageViewController();
    ASSERT_NE(image, nullptr);
    const host::UIView* launchView = image->view();
    ASSERT_NE(launchView, nullptr);
    player = static_cast<CTPlayer*>(coreplayer::VyrRuntime::instance().player());
    scripts.emplace(*player);
    coreplayer::VyrRuntime::instance().installScriptSide(&*scripts);
    loop.runOnce(0);
    CTStandaloneViewController* stage = controller->standaloneController();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(window.rootViewController(), stage);
    ASSERT_EQ(window.subviews().size(), 2u);
    EXPECT_EQ(window.subviews()[0], launchView) << "the launch view lies under the stage";
    EXPECT_EQ(window.subviews()[1], stage->view());
    EXPECT_TRUE(stage->view()->hidden()) << "until the stage loads";
    EXPECT_EQ(static_cast<const host::UIView*>(stage->defaultImageView()), launchView);
    EXPECT_EQ(image->defaultImageView(), nullptr) << "the launch controller gave its view away";
    EXPECT_EQ(&stage->rootView()->stageView(), &controller->windowHost()->appStageView());
    EXPECT_TRUE(player->view()->client().softKeyboardSupported()) << "the view client came in between";

    // The image pointer is last used above: the reveal makes the delegate drop that controller,
    // while its view lives on among the window's subviews.
    host::NotificationCenter::current().post(CTAppStageView::kDidLoadNotification,
                                             &controller->windowHost()->appStageView());
    loop.runOnce(0);
    loop.runOnce(0);
    EXPECT_TRUE(stage->isStageLoaded());
    EXPECT_FALSE(stage->view()->hidden());
    EXPECT_EQ(controller->defaultImageViewController(), nullptr) << "the launch controller goes once the stage shows";
    EXPECT_EQ(window.subviews().size(), 2u) << "from system 8 the launch view stays under the stage";
}

// Script's turn of the stage goes through the root view controller: once
// its animation ends the root view's bounds lie on their side, and the
// stage window showing the main display list turns with them, its stage
// view told the new orientation.
TEST_F(CTAppWindowHostTest, AStageTurnedForScriptTurnsTheWindowShowingItThroughTheRootViewController)
{
    launchAndEnterVm();
    revealStage();
    showMainDisplayList();
    CTStandaloneViewController* stage = controller->standaloneController();
    host::HeadlessView& stageWindow = host::HeadlessView::current();
    ASSERT_TRUE(player->view()->turnsStage()) << "the stage view lies in the root view";
    // The player's view hands the turn to the root controller, which at first only starts an
    // animation. The sizes change when that ends, within the virtual second advanced below: 64 by
    // 32 becomes 32 by 64.
    player->view()->setOrientation(3);
    EXPECT_TRUE(stage->isReorienting());
    EXPECT_EQ(stageWindow.width(), 64) << "nothing turns before the rotation is laid out";
    loop.advanceMs(1000);
    EXPECT_FALSE(stage->isReorienting());
    EXPECT_EQ(stage->orientation(), 3);
    EXPECT_EQ(stageWindow.width(), 32);
    EXPECT_EQ(stageWindow.height(), 64);
    EXPECT_EQ(stageView->stageOrientation(), 3);

    player->view()->setOrientation(1);
    loop.advanceMs(1000);
    EXPECT_EQ(stage->orientation(), 1);
    EXPECT_EQ(stageWindow.width(), 64) << "and back";
    EXPECT_EQ(stageWindow.height(), 32);
    EXPECT_EQ(stageView->stageOrientation(), 1);
}

// A window closed while the stage turns ends the rotation: the stop of an
// animation that never comes leaves no controller turning, with no
// orientation supported, for ever.
TEST_F(CTAppWindowHostTest, ClosingTheStageWindowEndsTheRotationUnderWay)
{
    launchAndEnterVm();
    revealStage();
    CTStandaloneViewController* stage = controller->standaloneController();
    player->view()->setOrientation(3);
    ASSERT_TRUE(stage->isReorienting());
    auto* stageWindow = static_cast<CTWindow*>(scripts->window);
    // Closing has to finish the rotation itself and at once, since the next checks run before the
    // loop moves. The animation's own stop still comes during the 1000 ms advanced later and must
    // find nothing left to do.
    stageWindow->closeNow();
    EXPECT_FALSE(stage->isReorienting());
    EXPECT_EQ(stage->orientation(), 3) << "the rotation asked for is taken as done";
    EXPECT_NE(stage->supportedInterfaceOrientations(), 0u);
    loop.advanceMs(1000);
    EXPECT_FALSE(stage->isReorienting()) << "the animation's late stop changes nothing";
}

// A window after the first gets a view of its own over its own display
// list, made once; opening and closing it leave the stage and the rotation
// under way alone.
TEST_F(CTAppWindowHostTest, ALaterWindowShowsItsOwnListAndLeavesTheStageAlone)
{
    launchAndEnterVm();
    revealStage();
    coreplayer::DisplayList* list = coreplayer::DisplayList::create(player);
    // The list is added to the player before windowView is asked for its view; asking with a null
    // list gives null and makes nothing.
    player->displayLists().add(list);
    coreplayer::View* view = player->windowView(list);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view, player->view());
    EXPECT_EQ(view->displayList(), list);
    EXPECT_EQ(player->windowView(list), view) << "made once";
    EXPECT_EQ(player->windowView(nullptr), nullptr);

    const coreplayer::ViewClient* stageClient = &player->view()->client();
    auto* later = static_cast<CTWindow*>(player->componentFactory()->makeNativeWindow(*player, view));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(list->window(), later);
    later->open({});
    EXPECT_EQ(&player->view()->client(), stageClient) << "the stage keeps its view client";

    CTStandaloneViewController* stage = controller->standaloneController();
    // With the stage's rotation started first, the next close is the counterpart of the test
    // above: the same closeNow, on a window that is not the stage's, must not end it.
    player->view()->setOrientation(3);
    ASSERT_TRUE(stage->isReorienting());
    later->closeNow();
    EXPECT_TRUE(later->closed());
    EXPECT_TRUE(stage->isReorienting()) << "only the stage's window ends the stage's rotation";
    player->removeDisplayList(list);
}

// A later window outliving its view, once its list left the player or the
// player was torn down, closes without reaching for the view.
TEST_F(CTAppWindowHostTest, ALaterWindowClosesAfterItsViewWent)
{
    launchAndEnterVm();
    revealStage();
    // The teardown round comes last because it ends the player, which both rounds need for making
    // a list and a window.
    for (const bool teardown : {false, true}) {
        SCOPED_TRACE(teardown ? "after the teardown" : "after its list was removed");
        coreplayer::DisplayList* list = coreplayer::DisplayList::create(player);
        player->displayLists().add(list);
        auto* later =
            static_cast<CTWindow*>(player->componentFactory()->makeNativeWindow(*player, player->windowView(list)));
        ASSERT_NE(later, nullptr);
        later->open({});
        if (teardown)
            player->teardown();
        else
            player->removeDisplayList(list);
        // Either way the window must have been told that its view is gone; a pointer left behind
        // would have closeNow reach for a destroyed view.
        EXPECT_EQ(later->view(), nullptr);
        later->closeNow();
        EXPECT_TRUE(later->closed());
    }
}

} // namespace
} // namespace vyr
