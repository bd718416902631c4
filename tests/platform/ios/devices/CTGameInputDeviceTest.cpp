// Game controllers as script sees them, on SDL's virtual pads: names and
// ids, the control table's prefix of each profile, values in the table's
// directions delivered once per frame, and samples taken per frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/gamecontroller/GameControllerCenter.h"
#include "host/runloop/VirtualClock.h"
#include "host/runloop/VirtualRunLoop.h"
#include "platform/ios/devices/CTGameInputDevice.h"
#include "tests/host/ScopedEnvironment.h"
#include "tests/host/VirtualPad.h"

namespace vyr {
namespace {

using hosttest::kFaceAndShoulders;
using hosttest::kStandardButtons;
using hosttest::VirtualPad;

// Runs a real controller center on virtual time: nothing is polled until a test advances the loop,
// so a test decides exactly which pad changes fall into which frame.
class CTGameInputDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock and the main loop have to be in place before the center starts. TearDown
        // undoes the steps in reverse, and it also runs when the center fails to start.
        clock.install();
        host::RunLoop::installMain(&loop);
        std::string error;
        ASSERT_TRUE(center.start(&error)) << error;
    }
    void TearDown() override
    {
        center.stop();
        host::RunLoop::installMain(nullptr);
        clock.uninstall();
    }
    // The newest connected controller once the center polled.
    host::GameController& connect()
    {
        // The pad has to exist before this call. Controllers are listed in order of arrival, so
        // the last one belongs to the pad made just before.
        loop.advanceMs(host::GameControllerCenter::kPollIntervalMs);
        EXPECT_FALSE(center.controllers().empty());
        return *center.controllers().back();
    }
    void frame() { loop.advanceMs(host::GameControllerCenter::kPollIntervalMs); }
    // An announced, enabled device of the controller.
    std::unique_ptr<CTGameInputDevice> enabledDevice(host::GameController& controller)
    {
        auto device = std::make_unique<CTGameInputDevice>(controller, nullptr);
        // Announcing comes first, because a device that is not announced ignores setEnabled(true).
        device->setAnnounced(true);
        device->setEnabled(true);
        return device;
    }

    // Declared ahead of the center so that SDL finds the dummy video driver when it starts.
    hosttest::ScopedEnvironment video{"SDL_VIDEODRIVER", "dummy"};
    host::VirtualClock clock;
    host::VirtualRunLoop loop{clock};
    host::GameControllerCenter center;
};

// First in the program: the process's serial starts here.
TEST_F(CTGameInputDeviceTest, TheFirstDeviceOfTheProcessEndsInZeroAndEachNextCountsOn)
{
    VirtualPad first("Pad/One", kStandardButtons, 0);
    CTGameInputDevice one(connect(), nullptr);
    VirtualPad second("Pad", kStandardButtons, 0);
    CTGameInputDevice two(connect(), nullptr);
    EXPECT_EQ(one.name(), "Pad-One");
    EXPECT_EQ(one.id(), "Pad-One_0");
    // The serial counts devices whatever their names: this one ends in 1 although no earlier
    // device was called Pad.
    EXPECT_EQ(two.id(), "Pad_1");
}

TEST(CTGameInputDeviceNameTest, TheVendorsNameIsCutToPrintableBytes)
{
    // An empty name gets the default. A slash becomes a dash and a tab a space. Other characters
    // are cut to their low byte, so U+0141 turns into 0x41, an A, and bytes outside printable
    // ASCII such as 0xE9 and 0x7F become question marks.
    const std::pair<std::u16string, std::string> cases[] = {
        {u"", "MFi Device"},       {u"Acme/Pad", "Acme-Pad"}, {u"Caf\u00e9", "Caf?"},
        {u"A\tB", "A B"},          {u"\u0141", "A"},          {u"~\u007f", "~?"},
    };
    for (const auto& [vendor, name] : cases)
        EXPECT_EQ(CTGameInputDevice::nameOf(vendor), name) << name;
}

TEST_F(CTGameInputDeviceTest, EachProfileOffersAPrefixOfTheControlTable)
{
    struct Case {
        uint32_t buttons;
        uint32_t axes;
        int32_t profile;
        uint32_t controls;
        const char* lastId;
    };
    // The count alone fixes the last control: 17 controls end at index 16, 11 at index 10 and 7 at
    // index 6. An index means the same control in every profile that reaches it.
    const Case cases[] = {
        {kStandardButtons, 0x3F, 2, 17, "Right Trigger"},
        {kStandardButtons, 0, 1, 11, "Right Shoulder"},
        {kFaceAndShoulders, 0, 0, 7, "Button X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        VirtualPad pad("Pad", c.buttons, c.axes);
        CTGameInputDevice device(connect(), nullptr);
        EXPECT_EQ(device.profile(), c.profile);
        ASSERT_EQ(device.numControls(), c.controls);
        EXPECT_EQ(device.getControlAt(int32_t(c.controls) - 1)->id(), c.lastId);
        EXPECT_EQ(device.getControlAt(int32_t(c.controls)), nullptr);
        EXPECT_EQ(device.getControlAt(-1), nullptr);
        // The device lets go before its pad disappears, and the extra frame lets the center drop
        // the controller before the next case connects its own.
        device.detach();
        pad.detach();
        frame();
    }
    struct Control {
        int32_t index;
        const char* id;
        int32_t kind;
        double min;
        double max;
    };
    // Kind 0 covers buttons and triggers from 0 to 1, kind 1 the stick axes from -1 to 1. Kind 2
    // is one direction of the pad, using half an axis: up and left reach down to -1, down and
    // right up to 1.
    const Control controls[] = {
        {0, "Pause Button", 0, 0, 1},           {1, "DirectionPad Up", 2, -1, 0},
        {2, "DirectionPad Down", 2, 0, 1},      {3, "DirectionPad Left", 2, -1, 0},
        {4, "DirectionPad Right", 2, 0, 1},     {5, "Button A", 0, 0, 1},
        {11, "Left Thumbstick X Axis", 1, -1, 1}, {12, "Left Thumbstick Y Axis", 1, -1, 1},
        {14, "Right Thumbstick Y Axis", 1, -1, 1}, {15, "Left Trigger", 0, 0, 1},
    };
    VirtualPad pad("Pad", kStandardButtons, 0x3F);
    CTGameInputDevice device(connect(), nullptr);
    for (const Control& c : controls) {
        const CTGameInputControl& control = *device.getControlAt(c.index);
        EXPECT_EQ(control.id(), c.id);
        EXPECT_EQ(control.kind(), c.kind) << c.id;
        EXPECT_EQ(control.minValue(), c.min) << c.id;
        EXPECT_EQ(control.maxValue(), c.max) << c.id;
    }
}

TEST_F(CTGameInputDeviceTest, AFramesUpdateDeliversOnlyTheChangedControlsOfAnEnabledDevice)
{
    VirtualPad pad("Pad", kStandardButtons, 0x3F);
    host::GameController& controller = connect();
    CTGameInputDevice device(controller, nullptr);
    std::vector<std::string> changes;
    // std::to_string writes six decimals, hence the form of the expected values.
    auto heard = [&changes](CTGameInputControl& control) {
        changes.push_back(control.id() + " " + std::to_string(control.value()));
    };
    SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    frame();
    // Not announced: the device stays disabled and delivers nothing.
    device.setEnabled(true);
    device.update(heard);
    EXPECT_TRUE(changes.empty());
    // The change stays pending while the device is disabled, so the press is still delivered by
    // the first update after enabling.
    EXPECT_TRUE(device.dirty());
    device.setAnnounced(true);
    device.setEnabled(true);
    device.update(heard);
    EXPECT_EQ(changes, std::vector<std::string>{"DirectionPad Up -1.000000"});
    changes.clear();
    // The stick's y from the controller is told the other way round.
    SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTY, -16384);
    SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_START, 1);
    frame();
    device.update(heard);
    // Delivery follows the control table, not the order of the inputs: index 0 comes before index
    // 12. The axis value is -16384 / 32767 = -0.500015. The pad's up direction is still held but
    // has not changed, so it is not told again.
    EXPECT_EQ(changes, (std::vector<std::string>{"Pause Button 1.000000", "Left Thumbstick Y Axis -0.500015"}));
    changes.clear();
    // The update before this one used up the changes, and no new frame has brought others.
    device.update(heard);
    EXPECT_TRUE(changes.empty());
    // Gone, the controller's values reach the device no more.
    device.detach();
    SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_A, 1);
    frame();
    // Index 5 is Button A, whose press came after the detach. Detaching also clears the enabled
    // and announced states.
    EXPECT_FALSE(device.getControlAt(5)->changed());
    EXPECT_FALSE(device.isEnabled());
    EXPECT_FALSE(device.announced());
}

TEST_F(CTGameInputDeviceTest, SamplesAreTakenOncePerFrameWithIntervalZeroAndAnUnknownIdCachesNothing)
{
    VirtualPad pad("Pad", kStandardButtons, 0x3F);
    auto device = enabledDevice(connect());
    // One unknown id refuses the whole request, even though Button A exists.
    EXPECT_FALSE(device->startCachingSamples(4, {"Button A", "Button Q"}));
    EXPECT_FALSE(device->cache().active());
    ASSERT_TRUE(device->startCachingSamples(4, {"Button A", "DirectionPad Left"}));
    // A negative interval is clamped to 0, which takes a sample at each update.
    device->setSampleInterval(-5);
    EXPECT_EQ(device->sampleInterval(), 0u);
    // Button A alternates 0, 1, 0, 1, 0, 1 while left is held from the fourth round on, so each
    // round leaves a distinct trace in the samples.
    for (int32_t i = 0; i < 6; ++i) {
        SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_A, i % 2);
        SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, i >= 3);
        // The poll has to come before the update, which samples the values the poll brought in.
        // The update samples even without a listener.
        frame();
        device->update(nullptr);
    }
    std::vector<double> values;
    auto write = [&values](double value) { values.push_back(value); };
    EXPECT_EQ(device->takeCachedSamples(write), 4u);
    // Room for 4 samples keeps rounds 2 to 5 and drops the two oldest. Each sample holds its
    // values in the order of the requested ids: round 2 gives 0, 0 and round 3 gives 1, -1. Taking
    // them empties the cache.
    EXPECT_EQ(values, (std::vector<double>{0, 0, 1, -1, 0, -1, 1, -1}));
    EXPECT_EQ(device->takeCachedSamples(write), 0u);
    // Not enabled: nothing starts.
    device->setEnabled(false);
    EXPECT_FALSE(device->startCachingSamples(4, {"Button A"}));
}

} // namespace
} // namespace vyr
