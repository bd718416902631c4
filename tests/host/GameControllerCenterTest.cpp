// Game controllers over SDL's game controller API, driven by virtual
// joysticks: controllers coming and going as notices at a turn of the main
// run loop, their profiles, and their elements' values.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/gamecontroller/GameControllerCenter.h"
#include "host/runloop/VirtualClock.h"
#include "host/runloop/VirtualRunLoop.h"
#include "tests/host/ScopedEnvironment.h"
#include "tests/host/VirtualPad.h"

namespace host {
namespace {

using hosttest::ScopedEnvironment;
using Profile = GameController::Profile;
using hosttest::kFaceAndShoulders;
using hosttest::kStandardButtons;
using hosttest::VirtualPad;

// Runs a center on a virtual clock and loop, so that nothing happens until a test calls turn() or
// drives the loop itself. Member order matters: the environment is set before the center is built,
// and the loop holds on to the clock declared above it.
class GameControllerCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock and the main loop must be in place before the center starts, since its timer
        // and its notices run on them.
        clock.install();
        RunLoop::installMain(&loop);
        std::string error;
        ASSERT_TRUE(center.start(&error)) << error;
        // The observer writes to the fixture's members, so the center is stopped in TearDown
        // before they go.
        center.setObserver([this](GameController* controller, bool connected) {
            notices.push_back((connected ? "connected " : "disconnected ") + controller->vendorName());
            if (connected)
                last = controller;
        });
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the center lets go of its loop before that loop
        // and its clock are uninstalled.
        center.stop();
        RunLoop::installMain(nullptr);
        clock.uninstall();
    }
    // One poll of the center's timer and the notices it posted.
    void turn() { loop.advanceMs(GameControllerCenter::kPollIntervalMs); }

    ScopedEnvironment video{"SDL_VIDEODRIVER", "dummy"};
    VirtualClock clock;
    VirtualRunLoop loop{clock};
    GameControllerCenter center;
    std::vector<std::string> notices;
    // Not owned, and left as it was on a disconnect, so it is meant to be read while the pad is
    // still attached.
    GameController* last = nullptr;
};

TEST_F(GameControllerCenterTest, APadIsToldConnectedWithItsProfileAndDisconnectedWhenItGoes)
{
    struct Case {
        const char* name;
        uint32_t buttons;
        uint32_t axes;
        Profile profile;
    };
    // The first two pads have the same buttons and differ in their axes, which alone turn the
    // standard profile into the extended one. The third has another set of buttons and no axes.
    const Case cases[] = {
        {"Standard Pad", kStandardButtons, 0, Profile::kStandard},
        {"Extended Pad", kStandardButtons, 0x3F, Profile::kExtended},
        {"Remote/Small", kFaceAndShoulders, 0, Profile::kMicro},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One center serves all the cases, so each starts with an empty list and must end with its
        // pad gone; a pad left behind would make the controller count 2.
        notices.clear();
        VirtualPad pad(c.name, c.buttons, c.axes);
        turn();
        ASSERT_EQ(notices, std::vector<std::string>{std::string("connected ") + c.name});
        EXPECT_EQ(last->profile(), c.profile);
        EXPECT_EQ(center.controllers().size(), 1u);
        // A second poll with the same pad attached must not tell it connected again.
        turn();
        EXPECT_EQ(notices.size(), 1u);
        pad.detach();
        turn();
        EXPECT_EQ(notices.back(), std::string("disconnected ") + c.name);
        EXPECT_TRUE(center.controllers().empty());
    }
}

TEST_F(GameControllerCenterTest, NoticesWaitForTheLoopsTurnAndAStoppedCenterSendsNone)
{
    VirtualPad pad("Pad", kStandardButtons, 0);
    // Polling by hand finds the pad but calls no observer; the notice is queued until the loop
    // runs, even with no time passing.
    center.poll();
    EXPECT_TRUE(notices.empty());
    loop.runOnce(0);
    EXPECT_EQ(notices, std::vector<std::string>{"connected Pad"});
    pad.detach();
    center.poll();
    // The poll has already seen the pad go, so this stop comes between finding the change and
    // telling it. The queued notice must be dropped, leaving the list at its one entry.
    center.stop();
    loop.runOnce(0);
    EXPECT_EQ(notices, std::vector<std::string>{"connected Pad"});
}

TEST_F(GameControllerCenterTest, ChangedValuesReachTheirHandlersInTheFrameworksDirections)
{
    VirtualPad pad("Pad", kStandardButtons, 0x3F);
    turn();
    ASSERT_NE(last, nullptr);
    std::vector<std::string> heard;
    for (auto element : {GameController::kPause, GameController::kDpadUp, GameController::kLeftThumbstickY,
                         GameController::kRightThumbstickX}) {
        // The element is captured by value because the loop variable changes, and the list by
        // reference because it is read after the turn.
        last->setValueChangedHandler(element, [&heard, element](float value) {
            heard.push_back(std::to_string(element) + " " + std::to_string(value));
        });
    }
    SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_START, 1);
    // SDL counts a stick's Y axis downwards and the framework upwards, so the sign turns: 16384 /
    // 32767 = 0.500015 is heard as -0.500015. X keeps its sign, and -32768 is heard as -1.000000,
    // not the -1.000031 that the same division would give.
    SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTY, 16384);
    SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
    turn();
    // Handlers are called in the order of the element numbers, not of the changes: pause (0) comes
    // before the d-pad (1) though its button was pressed second.
    EXPECT_EQ(heard, (std::vector<std::string>{"0 1.000000", "1 1.000000", "12 -0.500015", "13 -1.000000"}));
    heard.clear();
    // With nothing changed since the last poll, no handler is called again.
    turn();
    EXPECT_TRUE(heard.empty());
    // A release of pause tells nothing; the d-pad's does.
    SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, 0);
    SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_START, 0);
    turn();
    EXPECT_EQ(heard, std::vector<std::string>{"1 0.000000"});
}

} // namespace
} // namespace host
