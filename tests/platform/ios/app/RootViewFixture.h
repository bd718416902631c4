/*
 * Builds the surroundings the root view tests run in: clock, run loop, notification center,
 * animations, application, device and bundle are installed as the process-wide ones, with
 * recorders in place of the player and the launch state. SetUp prepares what does not depend on
 * the test's settings, the test then changes device or Info.plist, and start() makes the stage
 * view and controller from them. TearDown takes everything down again so thoroughly that table
 * tests call it and SetUp once per row.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/bundle/Bundle.h"
#include "host/foundation/NotificationCenter.h"
#include "host/runloop/VirtualRunLoop.h"
#include "host/uikit/Application.h"
#include "host/uikit/DeviceProfile.h"
#include "host/uikit/ViewAnimations.h"
#include "host/uikit/Window.h"
#include "host/view/HeadlessView.h"
#include "platform/ios/app/ApplicationServices.h"
#include "platform/ios/app/CTAppStageView.h"
#include "platform/ios/app/CTLaunchImageView.h"
#include "platform/ios/app/CTStandaloneView.h"
#include "platform/ios/app/CTStandaloneViewController.h"
#include "platform/ios/app/RootViewPlayer.h"
#include "platform/ios/stage/CTUtilities.h"
#include "platform/ios/system/CTAppDescriptor.h"

namespace vyr {

// The player as the root views see it, answering as a test sets it and
// noting what it was asked.
struct RecordingRootViewPlayer : RootViewPlayer {
    // The answers are read from the fields at the time of the call, so a test can change api, veto
    // or source after start().
    bool hasView() override { return view; }
    int32_t apiVersion() override { return api; }
    void resizeView(int32_t width, int32_t height, bool render) override
    {
        resizes.push_back({width, height, render});
    }
    void invalidateStage() override { ++invalidations; }
    std::optional<uint32_t> backgroundColor() override { return background; }
    std::optional<coreplayer::SRECT> fullScreenSourceRect() override { return source; }
    bool dispatchOrientationChanging(const char* before, const char* after) override
    {
        changing.push_back(std::string(before) + ">" + after);
        // The return value says whether the turn may go on, so a veto turns into false. The event
        // is noted in both cases.
        return !veto;
    }
    void dispatchOrientationChange(const char* before, const char* after) override
    {
        changes.push_back(std::string(before) + ">" + after);
    }
    void reportFullScreen(bool on) override { fullScreens.push_back(on); }

    struct Resize {
        int32_t width;
        int32_t height;
        bool render;
        // Lets the tests compare a whole resize, render flag included, in one expectation.
        bool operator==(const Resize&) const = default;
    };
    bool view = true;
    int32_t api = 32;
    bool veto = false;
    std::optional<uint32_t> background;
    std::optional<coreplayer::SRECT> source;
    std::vector<Resize> resizes;
    int invalidations = 0;
    std::vector<std::string> changing;
    std::vector<std::string> changes;
    std::vector<bool> fullScreens;
};

struct RecordingLaunchState : LaunchStateHost {
    host::Window* window() const override { return keyWindow; }
    int64_t orientationAtLaunchEnd() const override { return launchOrientation; }
    // Writes the field orientationAtLaunchEnd() reads, so an orientation stored by the launch
    // image is what the root view controller is told afterwards.
    void storeLaunchOrientation(int64_t orientation) override { launchOrientation = orientation; }
    void stopListeningForLaunchRotation() override { ++stoppedLaunchRotation; }
    void stageLoaded() override { ++stagesLoaded; }

    host::Window* keyWindow = nullptr;
    int64_t launchOrientation = 1;
    int stoppedLaunchRotation = 0;
    int stagesLoaded = 0;
};

// A phone of system 12 with a 375 x 667 point window on a virtual clock and
// run loop, a bundle of its own, and the root view controller over a stage
// view of the headless window; made by start() once the test set the device
// and the bundle.
class RootViewTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The clock and loop go in first, and the pieces made below are installed in the same
        // breath as they are constructed: emplace returns the object inside the optional, whose
        // address holds until reset().
        clock.install();
        host::RunLoop::installMain(&loop);
        host::NotificationCenter::install(&center.emplace());
        host::ViewAnimations::install(&animations.emplace());
        host::Application::install(&application.emplace(std::vector<std::string>{"vyr"}));
        // These are plain members that outlive a row of a table test, so they are assigned afresh;
        // settings made before SetUp are lost.
        device = host::DeviceProfile{};
        player = RecordingRootViewPlayer{};
        launch = RecordingLaunchState{};
        device.screenWidth = 375;
        device.screenHeight = 667;
        host::DeviceProfile::install(&device);
        // Test name and process id keep tests that run at the same time in separate folders. Rows
        // of one test share the path, so they rely on TearDown having deleted it.
        folder = std::filesystem::temp_directory_path()
                 / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-"
                    + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        window.setFrame({0, 0, 375, 667});
        launch.keyWindow = &window;
        // Twice the window's points, matching the scale of 2.0 that start() gives the stage view:
        // 750 / 2 = 375 and 1334 / 2 = 667.
        headless.resize(750, 1334);
    }

    void TearDown() override
    {
        // The controller goes before the stage, descriptor and application it was given, and while
        // the run loop is still installed to run what it left behind.
        controller.reset();
        // Work the controller left on the loop finds it gone.
        turn();
        stage.reset();
        descriptor.reset();
        defaults.reset();
        // Uninstalled before it is destroyed, as are the device, application, animations and
        // center below, so the global pointer does not outlast its object.
        host::Bundle::install(nullptr);
        bundle.reset();
        std::filesystem::remove_all(folder);
        host::DeviceProfile::install(nullptr);
        host::Application::install(nullptr);
        application.reset();
        host::ViewAnimations::install(nullptr);
        animations.reset();
        host::NotificationCenter::install(nullptr);
        center.reset();
        host::RunLoop::installMain(nullptr);
        clock.uninstall();
        // The device orientation is static in the controller class and would otherwise carry over
        // into the next test.
        CTStandaloneViewController::setDeviceOrientation(0);
    }

    void writeInfo(const std::string& dictEntries)
    {
        std::ofstream(folder / "Info.plist") << "<plist><dict>" << dictEntries << "</dict></plist>";
    }

    void start()
    {
        // Keeps a file the test wrote through writeInfo(); a test that does not care gets a
        // dictionary without entries.
        if (!std::filesystem::exists(folder / "Info.plist"))
            writeInfo("");
        bundle.emplace(folder.string());
        host::Bundle::install(&*bundle);
        // The order follows the dependencies: the defaults are made from the bundle, the
        // descriptor from both, and the controller from the descriptor and the stage view.
        defaults = CTAppDescriptor::makeDefaults(&*bundle);
        descriptor.emplace(&*bundle, *defaults);
        stage.emplace(headless, 2.0);
        controller.emplace(CTStandaloneViewController::Outlets{*application, *descriptor, launch, player, *stage});
        window.addSubview(controller->view());
    }

    // The stage view reports the movie loaded; the stage shows at the run
    // loop's next turn.
    void reveal()
    {
        // Goes through the current center with the stage view as sender, as the tests that post
        // this notification themselves do.
        host::NotificationCenter::current().post(CTAppStageView::kDidLoadNotification, &*stage);
        turn();
    }

    // One turn of the main run loop and the millisecond with it.
    void turn() { loop.advanceMs(1); }

    CTStandaloneView& root() { return *controller->rootView(); }

    host::VirtualClock clock{1000};
    // Declared after the clock it is built on, since members are initialised in order of
    // declaration.
    host::VirtualRunLoop loop{clock};
    std::optional<host::NotificationCenter> center;
    std::optional<host::ViewAnimations> animations;
    std::optional<host::Application> application;
    host::DeviceProfile device;
    host::Window window;
    host::HeadlessView headless;
    std::filesystem::path folder;
    std::optional<host::Bundle> bundle;
    std::unique_ptr<CTAppDescriptor> defaults;
    std::optional<CTAppDescriptor> descriptor;
    RecordingRootViewPlayer player;
    RecordingLaunchState launch;
    std::optional<CTAppStageView> stage;
    std::optional<CTStandaloneViewController> controller;
};

} // namespace vyr
