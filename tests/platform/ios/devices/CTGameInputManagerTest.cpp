// The player's game controllers across frames: a connected controller is
// announced at the next tick, a gone one removed at the tick after its
// notice, and notices never change the lists while a tick walks them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/gamecontroller/GameControllerCenter.h"
#include "host/runloop/VirtualClock.h"
#include "host/runloop/VirtualRunLoop.h"
#include "platform/ios/devices/CTGameInputManager.h"
#include "tests/host/ScopedEnvironment.h"
#include "tests/host/VirtualPad.h"

namespace vyr {
namespace {

using hosttest::kStandardButtons;
using hosttest::VirtualPad;

// Writes each call of the manager down as one line of text, so a test can compare both what was
// told and in which order.
class NotedAnnouncer : public coreplayer::GameInputAnnouncer {
public:
    void deviceAdded(coreplayer::GameInputDevice& device) override { notes.push_back("added " + device.name()); }
    void deviceDetached(coreplayer::GameInputDevice& device) override { notes.push_back("detached " + device.name()); }
    void deviceRemoved(coreplayer::GameInputDevice& device) override { notes.push_back("removed " + device.name()); }
    void controlChanged(coreplayer::GameInputControl& control) override
    {
        notes.push_back(control.id() + " " + std::to_string(control.value()));
        // Lets a test act from inside the manager's tick, while it is still walking its devices.
        if (duringChange)
            duringChange();
    }

    std::vector<std::string> notes;
    std::function<void()> duringChange;
};

class CTGameInputManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.install();
        host::RunLoop::installMain(&loop);
        std::string error;
        ASSERT_TRUE(center.start(&error)) << error;
        // The manager is built only once the center runs, which is why it is held in an optional.
        manager.emplace(center);
        manager->setAnnouncer(&announcer);
    }
    void TearDown() override
    {
        // The manager goes before the center it was built on stops, and before the announcer it
        // points to is destroyed.
        manager.reset();
        center.stop();
        host::RunLoop::installMain(nullptr);
        clock.uninstall();
    }
    // The center's poll and its notices, then the frame's tick.
    void frame()
    {
        // The order matters: the tick works on what the poll and its notices have just brought in.
        loop.advanceMs(host::GameControllerCenter::kPollIntervalMs);
        manager->tick();
    }

    hosttest::ScopedEnvironment video{"SDL_VIDEODRIVER", "dummy"};
    host::VirtualClock clock;
    host::VirtualRunLoop loop{clock};
    host::GameControllerCenter center;
    std::optional<CTGameInputManager> manager;
    NotedAnnouncer announcer;
};

TEST_F(CTGameInputManagerTest, AControllerIsAnnouncedAtTheNextTickAndRemovedAtTheTickAfterItWent)
{
    VirtualPad pad("Pad", kStandardButtons, 0);
    loop.advanceMs(host::GameControllerCenter::kPollIntervalMs);
    // The notice alone makes the controller count as connected; the device list is filled by the
    // tick, together with the announcement.
    EXPECT_EQ(manager->connectedCount(), 1u);
    EXPECT_EQ(manager->numDevices(), 0);
    manager->tick();
    EXPECT_EQ(announcer.notes, std::vector<std::string>{"added Pad"});
    ASSERT_EQ(manager->numDevices(), 1);
    CTGameInputDevice* device = manager->getDeviceAt(0);
    EXPECT_TRUE(device->announced());
    EXPECT_EQ(manager->getDeviceAt(1), nullptr);
    EXPECT_EQ(manager->getDeviceAt(-1), nullptr);
    pad.detach();
    loop.advanceMs(host::GameControllerCenter::kPollIntervalMs);
    // Detached, still listed until the tick.
    EXPECT_EQ(manager->numDevices(), 1);
    // The pointer is still good here because the device stays listed. The tick below removes it,
    // and the test does not touch it afterwards.
    EXPECT_FALSE(device->announced());
    EXPECT_EQ(announcer.notes, (std::vector<std::string>{"added Pad", "detached Pad"}));
    manager->tick();
    EXPECT_EQ(announcer.notes, (std::vector<std::string>{"added Pad", "detached Pad", "removed Pad"}));
    EXPECT_EQ(manager->numDevices(), 0);
}

TEST_F(CTGameInputManagerTest, AControllerGoneBeforeItsAnnouncementIsNeverAnnounced)
{
    VirtualPad pad("Pad", kStandardButtons, 0);
    loop.advanceMs(host::GameControllerCenter::kPollIntervalMs);
    pad.detach();
    // The poll in this frame reports the loss before the tick could announce the controller, so
    // not even a detached or removed note appears.
    frame();
    EXPECT_TRUE(announcer.notes.empty());
    EXPECT_EQ(manager->numDevices(), 0);
}

TEST_F(CTGameInputManagerTest, AControllerGoingWhileATickDeliversChangesWaitsForTheLoopsTurn)
{
    VirtualPad first("First", kStandardButtons, 0);
    VirtualPad second("Second", kStandardButtons, 0);
    frame();
    // Enabling has to wait until the frame above has listed and announced both devices; before
    // that it would have no effect.
    for (int32_t i = 0; i < manager->numDevices(); ++i)
        manager->getDeviceAt(i)->setEnabled(true);
    SDL_JoystickSetVirtualButton(first.joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(second.joystick, SDL_CONTROLLER_BUTTON_A, 1);
    // Brings both presses into the devices without a tick, so two changes are waiting when the
    // walk starts.
    loop.advanceMs(host::GameControllerCenter::kPollIntervalMs);
    announcer.notes.clear();
    // The first device's change takes the second controller away and lets
    // the center look: the tick's walk goes on over the same lists.
    announcer.duringChange = [&] {
        announcer.duringChange = nullptr;
        second.detach();
        center.poll();
    };
    manager->tick();
    // The second device still delivers its press, which it received before its pad went. No
    // detached note is among the two, so the poll inside the tick did not pass its notice on at
    // once.
    EXPECT_EQ(announcer.notes, (std::vector<std::string>{"Button A 1.000000", "Button A 1.000000"}));
    EXPECT_EQ(manager->numDevices(), 2);
    // Advancing the loop hands over the waiting notice, and the tick after it removes the device.
    frame();
    EXPECT_EQ(announcer.notes.back(), "removed Second");
    EXPECT_EQ(manager->numDevices(), 1);
}

} // namespace
} // namespace vyr
