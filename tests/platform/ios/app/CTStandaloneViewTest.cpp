/*
 * Checks the views under the root view controller: layout and background of the root view,
 * scrolling of the stage for an edited field, the player adapter without a runtime, and the launch
 * image. The root view tests change bounds or player answers and read back frames, colours and
 * recorded resizes. Scrolls are animations on the virtual loop, so a test advances the clock to
 * end them. LaunchImageTest adds the launch image controller, which shares the launch state with
 * the root view controller.
 */
#include <gtest/gtest.h>

#include "platform/ios/app/CTDefaultImageViewController.h"
#include "platform/ios/app/CTRuntimeRootViewPlayer.h"
#include "player/core/runtime/VyrRuntime.h"
#include "platform/ios/app/CTStageViewController.h"
#include "tests/platform/ios/app/RootViewFixture.h"

namespace vyr {
namespace {

using Rect = host::ViewRect;

TEST_F(RootViewTest, ABoundsChangeKeepsThePlayersViewAndLayoutInStepAndPaintsTheMoviesBackground)
{
    start();
    player.background = 0xff336699;
    // The player takes whole points and the fraction is cut off: 667.6 becomes 667, where rounding
    // would give 668.
    root().setBounds({0, 0, 667.6, 375});
    EXPECT_EQ(player.resizes.back(), (RecordingRootViewPlayer::Resize{667, 375, false}));
    root().syncBackgroundColor();
    // The player's colour is packed as alpha, red, green, blue, one byte apiece, while the view
    // takes fractions of 1; red 0x33 is 51 / 255 = 0.2.
    const host::UIView::Color painted{0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 1};
    EXPECT_EQ(root().backgroundColor(), painted);
    EXPECT_EQ(window.backgroundColor(), painted) << "the window behind the root view too";

    player.background.reset();
    // Setting a known colour first makes a repaint visible: if willReorient painted without a
    // colour from the player, this one would be lost.
    root().setBackgroundColor(CTStandaloneView::kStartColor);
    root().willReorient();
    EXPECT_EQ(root().backgroundColor(), CTStandaloneView::kStartColor) << "no display list, no colour";
}

TEST_F(RootViewTest, AMoviePlayersViewKeepsItsSizeAndSitsOnTheBottomEdge)
{
    start();
    host::UIView moviePlayer(Rect{0, 0, 375, 667}, "UIView");
    moviePlayer.setAutoresizingMask(host::UIView::kFlexibleWidthAndHeight);
    root().addSubview(&moviePlayer);
    ASSERT_EQ(root().findNativeMoviePlayerTopLevelView(), &moviePlayer);
    // The root is 20 points shorter than the turned screen. The movie view's sides 375 and 667
    // change places but keep their lengths, and its bottom meets the root's: 355 - 375 = -20. Its
    // autoresizing mask must come out of the layout unchanged.
    root().setBounds({0, 0, 667, 355});
    EXPECT_EQ(moviePlayer.frame(), (Rect{0, -20, 667, 375}));
    EXPECT_EQ(moviePlayer.autoresizingMask(), host::UIView::kFlexibleWidthAndHeight);
    root().setBounds({0, 0, 375, 667});
    EXPECT_EQ(moviePlayer.frame(), (Rect{0, 0, 375, 667}));
    moviePlayer.removeFromSuperview();
    EXPECT_EQ(root().findNativeMoviePlayerTopLevelView(), nullptr) << "the stage view alone is no movie player";
}

TEST_F(RootViewTest, AFullScreenSourceRectangleIsLetterboxedInTheKeyWindow)
{
    // The source reads as x from 0 to 400 and y from 0 to 300. Fitting 400 to the window's 375
    // scales by 0.9375, so the height is 281.25, cut to 281, and the top is (667 - 281) / 2 = 193.
    // For 300 x 1000 the height limits: the scale 0.667 gives a width of 200 and a left edge of
    // 87.5. Outside full screen the source is ignored and the root fills the window.
    const struct {
        coreplayer::SRECT source;
        bool fullScreen;
        Rect frame;
    } rows[] = {
        {{0, 400, 0, 300}, true, {0, 193, 375, 281}},
        {{0, 300, 0, 1000}, true, {87.5, 0, 200, 667}},
        {{0, 400, 0, 300}, false, {0, 0, 375, 667}},
    };
    for (const auto& row : rows) {
        TearDown();
        SetUp();
        start();
        player.source = row.source;
        application->setStatusBarHidden(row.fullScreen);
        stage->updateFullScreenRect();
        EXPECT_EQ(root().frame(), row.frame);
        EXPECT_TRUE(player.resizes.back().render);
    }
}

TEST_F(RootViewTest, ScrollingShowsTheEditedRectangleCentredInTheVisibleOneWithinTheStage)
{
    // A field lying inside the visible height of 300 moves nothing, even when it ends exactly at
    // 300. Otherwise its centre goes to the visible centre: 510 - 150 = 360. The result stays
    // between 0 and 667 - 300 = 367, which caps the field at 650 (660 - 150 = 510) and keeps the
    // one at -50 at 0. The field at 290 sticks out by 10 points and so moves by 300 - 150 = 150.
    const struct {
        Rect field;
        double offset;
    } rows[] = {
        {{0, 100, 200, 20}, 0},   {{0, 280, 200, 20}, 0},   {{0, 500, 200, 20}, 360},
        {{0, 650, 200, 20}, 367}, {{0, -50, 200, 20}, 0},   {{0, 290, 200, 20}, 150},
    };
    const Rect visible{0, 0, 375, 300};
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(CTStageViewController::scrollOffset(row.field, visible, 667), row.offset)
            << "field at " << row.field.y;

    start();
    controller->scrollRectIntoView({0, 500, 200, 20}, visible);
    // The transform holds its final value as soon as the move starts; the clock matters for when
    // the move counts as stopped.
    EXPECT_DOUBLE_EQ(stage->transform().ty, -360);
    ASSERT_EQ(animations->committed().size(), 1u);
    EXPECT_EQ(animations->committed()[0].name, CTStageViewController::kScrollAnimation);
    EXPECT_DOUBLE_EQ(animations->committed()[0].duration, 0.25);
    loop.advanceMs(250);
    controller->scrollRectIntoView({0, 100, 200, 20}, visible);
    EXPECT_DOUBLE_EQ(stage->transform().ty, 0) << "inside the visible rectangle the stage goes back";
}

TEST_F(RootViewTest, ASecondScrollRequestWaitsForTheFirstMoveToStop)
{
    start();
    host::UIView video(Rect{0, 0, 10, 10});
    root().stageViewController().setVideoView(&video);
    const Rect visible{0, 0, 375, 300};
    controller->scrollRectIntoView({0, 500, 200, 20}, visible);
    // Comes while the first move is running, so its offset, 410 - 150 = 260, is stored and the
    // stage stays at -360.
    controller->scrollRectIntoView({0, 400, 200, 20}, visible);
    EXPECT_DOUBLE_EQ(stage->transform().ty, -360) << "the second is only pending";
    EXPECT_DOUBLE_EQ(video.transform().ty, -360) << "the video view moves with the stage";
    EXPECT_DOUBLE_EQ(root().stageViewController().pendingTransform().ty, -260);
    loop.advanceMs(249);
    EXPECT_TRUE(root().stageViewController().isTextFieldTransforming());
    // Millisecond 250 stops the first move, and the pending one starts in the same step, so the
    // transform is already the second's. Its own 250 ms follow.
    loop.advanceMs(1);
    EXPECT_DOUBLE_EQ(stage->transform().ty, -260);
    loop.advanceMs(250);
    EXPECT_FALSE(root().stageViewController().isTextFieldTransforming());
    EXPECT_EQ(animations->committed().size(), 2u) << "a move already made ends at once";

    controller->setStageWebViewScrolled(true);
    controller->scrollRectIntoView({0, 100, 200, 20}, visible);
    EXPECT_DOUBLE_EQ(stage->transform().ty, -260) << "a web view that scrolls itself keeps the stage";
}

TEST_F(RootViewTest, WithoutARuntimeTheRootViewsReachNoPlayerAndScriptVetoesNothing)
{
    // The adapter's answers below depend on no runtime existing, so an instance left by another
    // test would void them.
    ASSERT_FALSE(coreplayer::VyrRuntime::exists());
    CTRuntimeRootViewPlayer runtime;
    EXPECT_FALSE(runtime.hasView());
    EXPECT_EQ(runtime.apiVersion(), 0);
    EXPECT_EQ(runtime.backgroundColor(), std::nullopt);
    EXPECT_EQ(runtime.fullScreenSourceRect(), std::nullopt);
    // True means that nobody objected, so a turn is not blocked when there is no script to ask.
    EXPECT_TRUE(runtime.dispatchOrientationChanging("default", "rotatedRight"));
    runtime.resizeView(375, 667, true);
    runtime.invalidateStage();
    runtime.dispatchOrientationChange("default", "rotatedRight");
    runtime.reportFullScreen(true);
    EXPECT_FALSE(coreplayer::VyrRuntime::exists()) << "asking makes no runtime";
}

// ---- Launch image --------------------------------------------------------------------------

class LaunchImageTest : public RootViewTest {
public:
    // The launch image is made after start(), since it needs the application and the descriptor
    // built from the test's bundle.
    void startImage()
    {
        start();
        image.emplace(*application, *descriptor, launch);
    }
    std::optional<CTDefaultImageViewController> image;
    void TearDown() override
    {
        // The image controller was built from objects the base TearDown destroys, so it has to go
        // first.
        image.reset();
        RootViewTest::TearDown();
    }
};

TEST_F(LaunchImageTest, TheLaunchViewShowsTheCurrentImageAndStoresTheLaunchOrientation)
{
    // Without the key nothing is stored and the 7 set beforehand remains, a number no interface
    // orientation has. The landscape row yields 3.
    const struct {
        const char* info;
        int64_t orientation;
    } rows[] = {
        {"", 7},
        {"<key>UIInterfaceOrientation</key><string>UIInterfaceOrientationPortrait</string>", 1},
        {"<key>UIInterfaceOrientation</key><string>UIInterfaceOrientationLandscapeRight</string>"
         "<key>CTAspectRatio</key><string>landscape</string>",
         3},
    };
    for (const auto& row : rows) {
        TearDown();
        SetUp();
        launch.launchOrientation = 7;
        writeInfo(row.info);
        // Written before startImage() so the bundle has an image to find. TearDown deletes the
        // folder, so the file is needed again for the next row.
        std::ofstream(folder / "Default.png") << "png";
        startImage();
        ASSERT_NE(image->view(), nullptr);
        EXPECT_EQ(image->defaultImageView()->image(), descriptor->currentLaunchImage());
        EXPECT_EQ(image->defaultImageView()->frame(), (Rect{0, 0, 375, 667}));
        EXPECT_EQ(launch.launchOrientation, row.orientation);
        EXPECT_TRUE(image->listeningForRotation());
    }
}

TEST_F(LaunchImageTest, OnlyTheFirstTurnToAPortraitOrLandscapeOrientationChangesTheImage)
{
    startImage();
    image->view();
    // Face up, face down and unknown tell nothing about portrait or landscape, so they neither
    // change the stored orientation nor use up the single turn.
    for (const int32_t faceUpOrDown : {5, 6, 0}) {
        device.deviceOrientation = static_cast<host::DeviceProfile::Orientation>(faceUpOrDown);
        center->post(CTStandaloneViewController::kDeviceOrientationNotification, nullptr);
    }
    EXPECT_TRUE(image->listeningForRotation());
    EXPECT_EQ(launch.launchOrientation, 1);
    device.deviceOrientation = host::DeviceProfile::kLandscapeLeft;
    center->post(CTStandaloneViewController::kDeviceOrientationNotification, nullptr);
    EXPECT_EQ(launch.launchOrientation, 3);
    EXPECT_EQ(application->statusBarOrientation(), 3);
    EXPECT_FALSE(image->listeningForRotation());
    device.deviceOrientation = host::DeviceProfile::kPortraitUpsideDown;
    center->post(CTStandaloneViewController::kDeviceOrientationNotification, nullptr);
    EXPECT_EQ(launch.launchOrientation, 3) << "a second turn changes nothing";
}

TEST_F(LaunchImageTest, TheStageLoadingRemovesTheImageAndTheWindowMayTakeItOver)
{
    startImage();
    window.addSubview(image->view());
    // The two are the root view added by start() and the launch view.
    ASSERT_EQ(window.subviews().size(), 2u);
    std::unique_ptr<CTLaunchImageView> taken = image->detachImageView();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->superview(), nullptr);
    EXPECT_EQ(image->defaultImageView(), nullptr);
    window.insertSubview(taken.get(), 0);
    controller->storeImageView(std::move(taken));
    image->stageLoaded();
    EXPECT_TRUE(image->hasLaunchCompleted());
    reveal();
    EXPECT_EQ(window.subviews().size(), 2u) << "from system 8 the launch view stays where the window put it";

    TearDown();
    SetUp();
    // The second half repeats the hand-over on an older system, in a fresh state because the
    // version must be set before the controllers are made.
    device.systemVersion = "7.1";
    startImage();
    window.insertSubview(image->view(), 0);
    controller->storeImageView(image->detachImageView());
    // Detaching leaves a single subview here. The stored image view makes it two again, and the
    // showing of the stage brings it back to one.
    ASSERT_EQ(window.subviews().size(), 1u);
    window.insertSubview(controller->defaultImageView(), 0);
    reveal();
    EXPECT_EQ(window.subviews().size(), 1u) << "below system 8 it goes with the stage's showing";
    EXPECT_EQ(controller->defaultImageView(), nullptr);
}

} // namespace
} // namespace vyr
