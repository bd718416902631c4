/*
 * Drives the root view controller through interface turns and the showing of the stage, on the
 * virtual run loop and the recorders of RootViewTest. A test sets the device and Info.plist, calls
 * start() to build the controller and reveal() to post the load notification and let the stage
 * show; the answers about an orientation differ before and after that point. Turns come from
 * script through setOrientation, whose animation ends as the loop's clock advances, or from the
 * system through willRotate and didRotate or a transition coordinator. Results are read from the
 * controller, the events the player recorded and the committed animations.
 */
#include <gtest/gtest.h>

#include "tests/platform/ios/app/RootViewFixture.h"

namespace vyr {
namespace {

using Controller = CTStandaloneViewController;

// ---- Policy ---------------------------------------------------------------------------------

TEST_F(RootViewTest, TheSupportedOrientationsFollowTheAspectRatioAutoOrientingAndTheOrientationShown)
{
    // The mask holds the bit 1 << orientation: 2 and 4 for the portrait pair, 8 and 16 for the
    // landscape pair. Aspect 1 gives 2 + 4 = 6, aspect 2 gives 8 + 16 = 24, aspect 3 gives 30, and
    // 0 or 4 give nothing. A loaded stage that does not auto-orient keeps the orientation it
    // shows, so 3 yields 8; an unset 0 falls back to 8 for aspect 2 and to 2 for aspect 3. On a
    // pad before the load, aspects 1 and 2 keep both their orientations even without
    // auto-orienting, while aspect 3 narrows to the one shown.
    const struct {
        bool pad;
        bool loaded;
        int32_t aspect;
        bool autoOrients;
        int64_t orientation;
        uint32_t mask;
    } rows[] = {
        {false, true, 3, true, 1, 30},  {false, true, 3, false, 1, 2},  {false, true, 3, false, 3, 8},
        {false, true, 3, false, 0, 2},  {false, true, 2, true, 3, 24},  {false, true, 2, false, 4, 16},
        {false, true, 2, false, 0, 8},  {false, true, 1, true, 1, 6},   {false, true, 1, false, 2, 4},
        {false, true, 0, true, 1, 0},   {false, false, 2, false, 0, 8}, {false, false, 1, false, 1, 2},
        {true, false, 3, true, 1, 30},  {true, false, 3, false, 3, 8},  {true, false, 2, false, 3, 24},
        {true, false, 1, false, 1, 6},  {true, false, 4, true, 1, 0},   {true, true, 2, false, 3, 8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "pad " << row.pad << " loaded " << row.loaded << " aspect "
                                          << row.aspect << " auto " << row.autoOrients << " orientation "
                                          << row.orientation);
        // The framework has already run SetUp before the first row and runs TearDown after the
        // last, so a row first clears the state it finds. The device is changed after SetUp, which
        // assigns a fresh profile, and before start(), which builds the controller.
        TearDown();
        SetUp();
        device.model = row.pad ? "iPad" : "iPhone";
        start();
        if (row.loaded)
            reveal();
        ASSERT_EQ(controller->isStageLoaded(), row.loaded);
        controller->setAspectRatio(row.aspect);
        controller->setAutoOrients(row.autoOrients);
        // Assigned as a field and not through setOrientation, which would start an animated turn
        // on a loaded stage.
        controller->setOrientationField(row.orientation);
        EXPECT_EQ(controller->supportedInterfaceOrientations(), row.mask);
    }
}

TEST_F(RootViewTest, BelowSystemEightNoOrientationIsSupportedWhileTheControllerTurnsTheStatusBar)
{
    device.systemVersion = "7.1";
    start();
    controller->setAspectRatio(3);
    controller->setAutoOrients(true);
    reveal();
    // The observer is a lambda without captures that receives one context pointer, so the
    // controller to ask and the list to fill travel together.
    struct Seen {
        Controller* controller;
        std::vector<uint32_t> masks;
    } seen{&*controller, {}};
    // The mask is asked for from inside the notification, while the bar is about to turn; once
    // setOrientation has returned it is 30 again.
    center->addObserver(
        host::Application::kWillChangeStatusBarOrientation,
        [](void* context, const void*) {
            auto* noted = static_cast<Seen*>(context);
            noted->masks.push_back(noted->controller->supportedInterfaceOrientations());
        },
        &seen);
    controller->setOrientation(3);
    // One element of value 0, not an empty list: the bar announced a single turn, and nothing was
    // supported during it.
    EXPECT_EQ(seen.masks, std::vector<uint32_t>{0});
    EXPECT_EQ(application->statusBarOrientation(), 3);
    EXPECT_EQ(controller->supportedInterfaceOrientations(), 30u) << "and all again once the bar turned";
}

TEST_F(RootViewTest, TheStageTurnsWithTheSystemBeforeItLoadsAndAfterwardsOnlyWhenItAutoOrients)
{
    start();
    // Auto-orienting is off from the start, so the first true below can come only from the stage
    // not being loaded.
    controller->setAutoOrients(false);
    EXPECT_TRUE(controller->shouldAutorotate());
    reveal();
    EXPECT_FALSE(controller->shouldAutorotate());
    controller->setAutoOrients(true);
    EXPECT_TRUE(controller->shouldAutorotate());
}

TEST_F(RootViewTest, OldContentOnAnOldSystemTurnsFreelyAndOtherwiseTheAspectRatioDecides)
{
    // Turns are free when the content's version is 20 and the system is 7.1; raising either, to 25
    // or to 12.0, brings the aspect ratio back. Aspect 1 then takes 1 and refuses 3 and 4, aspect
    // 2 takes 3 and refuses 1 and 2, and aspects 3 and 0 let their rows through.
    const struct {
        int32_t api;
        const char* system;
        int32_t aspect;
        int64_t to;
        bool allowed;
    } rows[] = {
        {20, "7.1", 1, 3, true},  {20, "7.1", 2, 1, true},  {20, "12.0", 1, 3, false}, {25, "7.1", 1, 4, false},
        {25, "7.1", 1, 1, true},  {25, "12.0", 2, 1, false}, {25, "12.0", 2, 2, false}, {25, "12.0", 2, 3, true},
        {25, "12.0", 3, 2, true}, {25, "12.0", 0, 4, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "api " << row.api << " system " << row.system << " aspect "
                                          << row.aspect << " to " << row.to);
        TearDown();
        SetUp();
        device.systemVersion = row.system;
        start();
        player.api = row.api;
        controller->setAspectRatio(row.aspect);
        EXPECT_EQ(controller->shouldAutorotateAsPerAspectRatio(row.to), row.allowed);
    }
}

TEST_F(RootViewTest, ScriptVetoesASystemRotationThroughOrientationChangingUpToVersion23)
{
    // At version 23 script is asked with one event and its answer decides. At 24 no event goes
    // out, so the veto that is set has no effect and the turn is allowed.
    const struct {
        int32_t api;
        bool veto;
        bool allowed;
        size_t events;
    } rows[] = {{23, true, false, 1}, {23, false, true, 1}, {24, true, true, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "api " << row.api << " veto " << row.veto);
        TearDown();
        SetUp();
        start();
        controller->setAspectRatio(3);
        controller->setAutoOrients(true);
        reveal();
        player.api = row.api;
        player.veto = row.veto;
        EXPECT_EQ(controller->shouldAutorotateToInterfaceOrientation(3), row.allowed);
        EXPECT_EQ(player.changing.size(), row.events);
        // 0 is what the stage view holds while no turn has reached it, so a refused turn leaves it
        // there.
        EXPECT_EQ(stage->currentOrientation(), row.allowed ? 3 : 0) << "the stage view hears an allowed turn";
        // The question before did not turn the controller: 1 is still shown, so this one is
        // answered without a further event and the count stays as it was.
        EXPECT_TRUE(controller->shouldAutorotateToInterfaceOrientation(1)) << "the orientation shown asks nothing";
        EXPECT_EQ(player.changing.size(), row.events);
    }
}

TEST_F(RootViewTest, BeforeTheStageLoadsThePackagedOrientationDecidesWhichTurnsAreAllowed)
{
    // With the packaged orientation, a phone that does not auto-orient takes 3 for aspect 2 and 1
    // for aspect 1, and refuses 3 for aspect 3. Auto-orienting or a pad also opens 4 for aspect 2.
    // Without the Info.plist key even 1 is refused, unless the stage auto-orients; then a turn to
    // 3 passes although the aspect is 1.
    const struct {
        bool defaultOrientation;
        bool pad;
        bool autoOrients;
        int32_t aspect;
        int64_t to;
        bool allowed;
    } rows[] = {
        {true, false, false, 2, 3, true},  {true, false, false, 2, 4, false}, {true, false, false, 1, 2, false},
        {true, false, true, 2, 4, true},   {true, true, false, 2, 4, true},   {true, false, false, 2, 1, false},
        {true, false, false, 1, 1, true},  {true, false, false, 3, 3, false}, {true, false, false, 1, 0, false},
        {false, false, false, 1, 1, false}, {false, false, true, 1, 3, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "default " << row.defaultOrientation << " pad " << row.pad << " auto "
                                          << row.autoOrients << " aspect " << row.aspect << " to " << row.to);
        TearDown();
        SetUp();
        device.model = row.pad ? "iPad" : "iPhone";
        // Has to come before start(), which keeps an Info.plist it finds and otherwise writes one
        // without entries.
        writeInfo(row.defaultOrientation
                      ? "<key>UIInterfaceOrientation</key><string>UIInterfaceOrientationPortrait</string>"
                      : "");
        start();
        controller->setAspectRatio(row.aspect);
        controller->setAutoOrients(row.autoOrients);
        EXPECT_EQ(controller->shouldAutorotateToInterfaceOrientation(row.to), row.allowed);
    }
}

// ---- Script's rotation ----------------------------------------------------------------------

TEST_F(RootViewTest, AScriptRotationToTheOrientationShownOrToZeroOnlyRecordsThePendingOne)
{
    start();
    reveal();
    ASSERT_EQ(controller->orientation(), 1);
    // 1 is already shown and 0 names no orientation, so there is nothing to animate, yet both are
    // stored as pending.
    for (const int64_t orientation : {int64_t{1}, int64_t{0}}) {
        controller->setOrientation(orientation);
        EXPECT_EQ(controller->pendingOrientation(), orientation);
        EXPECT_FALSE(controller->isReorienting());
    }
    EXPECT_TRUE(animations->committed().empty());
}

TEST_F(RootViewTest, AScriptRotationAnimatesTheRootViewAndTellsScriptOnceItStopped)
{
    start();
    reveal();
    int didRotate = 0;
    center->addObserver(
        CTUtilities::kViewDidRotateNotification, [](void* count, const void*) { ++*static_cast<int*>(count); },
        &didRotate);
    controller->setOrientation(3);
    EXPECT_TRUE(controller->isReorienting());
    ASSERT_EQ(animations->committed().size(), 1u);
    EXPECT_EQ(animations->committed()[0].name, Controller::kRotationAnimation);
    EXPECT_DOUBLE_EQ(animations->committed()[0].duration, 0.3);
    EXPECT_EQ(animations->committed()[0].curve, host::ViewAnimations::kEaseIn);
    // The millisecond of this turn counts towards the 300 of the animation: 1 + 298 leaves it at
    // 299, and the 2 that follow carry it past the end.
    turn();
    EXPECT_EQ(root().bounds(), (host::ViewRect{0, 0, 667, 375})) << "the bounds are the turned ones at once";
    loop.advanceMs(298);
    EXPECT_TRUE(player.changes.empty()) << "the animation is still under way";
    loop.advanceMs(2);
    EXPECT_FALSE(controller->isReorienting());
    EXPECT_EQ(controller->orientation(), 3);
    EXPECT_EQ(stage->currentOrientation(), 3);
    EXPECT_EQ(player.changes, (std::vector<std::string>{"default>rotatedRight"}));
    EXPECT_EQ(didRotate, 1);
    // The turn resizes the player without asking for a render, whereas the resize at the stage's
    // load asks for one.
    EXPECT_EQ(player.resizes.back(), (RecordingRootViewPlayer::Resize{667, 375, false}));
    EXPECT_TRUE(application->statusBarHidden()) << "the status bar stays hidden while the turned stage shows";
}

TEST_F(RootViewTest, ARotationAskedForBeforeTheStageLoadsRunsWhenItIsRevealed)
{
    start();
    // No stage is loaded yet, so the request is kept as pending and no animation is committed
    // until reveal() lets it run.
    controller->setOrientation(4);
    EXPECT_EQ(controller->pendingOrientation(), 4);
    EXPECT_TRUE(animations->committed().empty());
    reveal();
    EXPECT_TRUE(controller->isReorienting());
    ASSERT_EQ(animations->committed().size(), 1u);
    loop.advanceMs(400);
    EXPECT_EQ(controller->orientation(), 4);
    EXPECT_EQ(player.changes, (std::vector<std::string>{"default>rotatedLeft"}));
    EXPECT_EQ(launch.stagesLoaded, 1) << "the delegate hears of the stage once";
}

TEST_F(RootViewTest, AFullScreenChangeDuringARotationIsAppliedOnceAfterIt)
{
    // Covers both kinds of turn and both directions of the change: script's turn leaves full
    // screen, the system's enters it. A hidden status bar stands for full screen.
    const struct {
        const char* rotation;
        bool fullScreenBefore;
        bool asked;
    } rows[] = {{"script", true, false}, {"system", false, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rotation);
        TearDown();
        SetUp();
        start();
        reveal();
        application->setStatusBarHidden(row.fullScreenBefore);
        const bool script = std::string(row.rotation) == "script";
        if (script)
            controller->setOrientation(2);
        else
            controller->willRotateToInterfaceOrientation(3, 0.3);
        ASSERT_TRUE(controller->isReorienting());
        // Two equal requests during the turn must end in a single report to the player.
        controller->setFullScreen(row.asked);
        controller->setFullScreen(row.asked);
        EXPECT_EQ(application->statusBarHidden(), row.fullScreenBefore) << "nothing changes while the stage turns";
        EXPECT_TRUE(player.fullScreens.empty());
        // A half turn from 1 to 2 takes 0.6 s, twice a quarter turn, so the clock must pass 600
        // ms. The system's turn does not end by the clock but when didRotate is called.
        if (script)
            loop.advanceMs(700);
        else
            controller->didRotateFromInterfaceOrientation(1);
        EXPECT_FALSE(controller->isReorienting());
        EXPECT_EQ(player.fullScreens, (std::vector<bool>{row.asked}));
        EXPECT_EQ(application->statusBarHidden(), row.asked);
    }
}

TEST_F(RootViewTest, FromSystemSevenTheQuarterTurnIsAPureRotation)
{
    start();
    reveal();
    controller->setOrientation(3);
    ASSERT_NE(controller->context(), nullptr);
    // A quarter turn has cosine 0 and sine 1, which gives 0, 1, -1, 0. The translation must be 0
    // too. The comparison needs a tolerance because the cosine computed for a quarter turn is not
    // exactly 0.
    const host::AffineTransform& turned = controller->context()->newTransform();
    const double expected[] = {0, 1, -1, 0, 0, 0};
    const double got[] = {turned.a, turned.b, turned.c, turned.d, turned.tx, turned.ty};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-12) << "component " << i;
}

TEST_F(RootViewTest, AControllerOrWindowGoingMidRotationEndsItAndItsStopNeverComes)
{
    start();
    reveal();
    controller->setOrientation(3);
    ASSERT_TRUE(controller->isReorienting());
    ASSERT_EQ(animations->runningCount(), 1);
    // Ends the turn with the clock standing still: the animation is withdrawn, and the controller
    // still arrives at the new orientation.
    controller->endPendingRotation();
    EXPECT_FALSE(controller->isReorienting());
    EXPECT_EQ(animations->runningCount(), 0);
    EXPECT_EQ(controller->orientation(), 3);
    // With aspect 2 and no auto-orienting, the loaded stage supports just what it shows, 1 << 3 =
    // 8.
    controller->setAspectRatio(2);
    EXPECT_EQ(controller->supportedInterfaceOrientations(), 8u) << "the mask is the turned stage's";
    EXPECT_TRUE(controller->shouldAutorotate() == controller->autoOrients());

    controller->setOrientation(1);
    ASSERT_EQ(animations->runningCount(), 1);
    // The controller is destroyed during a second turn. The loop then runs well past the
    // animation's 300 ms, where a stop still registered would call into an object that is gone.
    controller.reset();
    EXPECT_EQ(animations->runningCount(), 0) << "a controller that went hears no stop";
    loop.advanceMs(1000);
}

// ---- Stage reveal ---------------------------------------------------------------------------

TEST_F(RootViewTest, TheStageShowsAtTheNextTurnAfterItsLoadAndTheDeviceIsFollowedFromThen)
{
    start();
    root().setHidden(true);
    // Posted directly, because reveal() would also run the loop. This leaves the state between
    // load and showing open to checks: the player already has its size, but the stage does not
    // count as loaded yet.
    host::NotificationCenter::current().post(CTAppStageView::kDidLoadNotification, &*stage);
    EXPECT_TRUE(controller->isStageLoadCodeReady());
    EXPECT_FALSE(controller->isStageLoaded());
    EXPECT_EQ(player.resizes.back(), (RecordingRootViewPlayer::Resize{375, 667, true}));
    turn();
    EXPECT_TRUE(controller->isStageLoaded());
    EXPECT_FALSE(root().hidden());
    EXPECT_TRUE(controller->listeningForRotation());
    // Changing the profile is not enough; the controller takes the new orientation over when the
    // notification arrives.
    device.deviceOrientation = host::DeviceProfile::kLandscapeRight;
    center->post(Controller::kDeviceOrientationNotification, nullptr);
    EXPECT_EQ(Controller::deviceOrientation(), 4);
}

TEST_F(RootViewTest, AStageLoadedDuringASystemRotationShowsOnceTheRotationEnded)
{
    start();
    controller->willRotateToInterfaceOrientation(3, 0.3);
    host::NotificationCenter::current().post(CTAppStageView::kDidLoadNotification, &*stage);
    // The loop gets its turn while the system's rotation is still open, and the stage must hold
    // back.
    turn();
    EXPECT_FALSE(controller->isStageLoaded());
    controller->didRotateFromInterfaceOrientation(1);
    // Two turns leave room for a showing that is put on the loop by work run in the first one.
    turn();
    turn();
    EXPECT_TRUE(controller->isStageLoaded());
    EXPECT_EQ(launch.stagesLoaded, 1);
}

TEST_F(RootViewTest, TheLaunchImageTurnsWithTheInterfaceBeforeTheStageLoads)
{
    // Give the orientations 1, 3, 2 and 4 the angles 0, 90, 180 and 270. The code follows from the
    // angle still to go: 90 gives 2, 180 gives 1, 270 gives 3 and no turn gives 0. From 3 to 1 is
    // 0 - 90, the same as 270, so 3; from 4 to 3 is 90 - 270, the same as 180, so 1. A target of 0
    // gives 0.
    const struct {
        bool pad;
        int64_t to;
        int64_t current;
        int32_t code;
    } rows[] = {
        {false, 4, 1, 3}, {false, 3, 1, 2}, {false, 2, 1, 1}, {false, 1, 1, 0}, {false, 4, 3, 1}, {true, 1, 1, 0},
        {true, 4, 1, 3},  {true, 3, 1, 2},  {true, 2, 1, 1},  {true, 4, 2, 2},  {true, 3, 2, 3},  {true, 1, 2, 1},
        {true, 1, 4, 2},  {true, 2, 4, 3},  {true, 3, 4, 1},  {true, 1, 3, 3},  {true, 2, 3, 2},  {true, 4, 3, 1},
        {true, 0, 3, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Controller::launchImageRotation(row.pad, row.to, row.current), row.code)
            << "pad " << row.pad << " to " << row.to << " from " << row.current;

    start();
    // Stored with rotation 0, so the 2 found below comes from the turn from 1 to 3.
    controller->storeImageView(std::make_unique<CTLaunchImageView>(host::ViewRect{0, 0, 375, 667},
                                                                   LaunchImage{"Default.png", 0}));
    controller->willRotateToInterfaceOrientation(3, 0.3);
    EXPECT_EQ(controller->defaultImageView()->image()->rotation, 2);
    // The switch belongs to the shared ViewAnimations, so it has to be on again by the time the
    // stage shows.
    EXPECT_FALSE(animations->animationsEnabled());
    EXPECT_EQ(player.changing, (std::vector<std::string>{"default>rotatedRight"}));
    controller->didRotateFromInterfaceOrientation(1);
    reveal();
    EXPECT_TRUE(animations->animationsEnabled());
    EXPECT_EQ(controller->defaultImageView(), nullptr) << "forgotten once the stage shows";
}

TEST_F(RootViewTest, TheSystemsSizeTransitionTurnsTheStageOnlyWhenItAutoOrients)
{
    // Keeps both callbacks instead of running them, so the test can look at the controller between
    // the start of the transition and its end.
    struct Coordinator : TransitionCoordinator {
        double transitionDuration() const override { return 0.4; }
        void animateAlongside(std::function<void()> with, std::function<void()> done) override
        {
            alongside = std::move(with);
            completion = std::move(done);
        }
        std::function<void()> alongside;
        std::function<void()> completion;
    };
    start();
    reveal();
    Coordinator coordinator;
    controller->viewWillTransitionToSize(coordinator);
    EXPECT_FALSE(coordinator.completion) << "a stage that does not auto-orient stays";
    controller->setAutoOrients(true);
    // The transition takes its target from the device's orientation, here 3; no device
    // notification is posted for it.
    device.deviceOrientation = host::DeviceProfile::kLandscapeLeft;
    controller->viewWillTransitionToSize(coordinator);
    EXPECT_TRUE(controller->isReorienting());
    coordinator.alongside();
    coordinator.completion();
    EXPECT_FALSE(controller->isReorienting());
    EXPECT_EQ(controller->orientation(), 3);
    EXPECT_EQ(player.changes, (std::vector<std::string>{"default>rotatedRight"}));
}

} // namespace
} // namespace vyr
