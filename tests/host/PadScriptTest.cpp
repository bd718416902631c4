// Pad files: what a line may say, and pads of SDL's virtual driver that
// come, press their buttons and go when their time has come, as the game
// controller center sees them.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/gamecontroller/GameControllerCenter.h"
#include "host/gamecontroller/PadScript.h"
#include "host/runloop/VirtualClock.h"
#include "host/runloop/VirtualRunLoop.h"
#include "tests/host/ScopedEnvironment.h"

namespace host {
namespace {

// A refused row must give the whole message: the number of the offending line, counted from 1, the
// reason, and the line itself as written.
TEST(PadScriptTest, EachLineIsOneTimedActionOnTheOnePadOrTheFileIsRefused)
{
    // An empty error marks a text that must parse, the empty text among them. In the last row the
    // time falls from 20 to 10 and is refused, while the second row has two actions at 10, so
    // equal times are in order.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", ""},
        {"# a press\n\n0 attach Pad One\n10 down a\n10 up a\n20 down dpup\n30 detach\n40 attach Again\n", ""},
        {"0 attach\n", "line 1: a pad needs a name: 0 attach"},
        {"0 down a\n", "line 1: no pad is attached: 0 down a"},
        {"0 attach A\n5 detach\n6 detach\n", "line 3: no pad is attached: 6 detach"},
        {"0 attach A\n5 attach B\n", "line 2: a pad is attached already: 5 attach B"},
        {"0 attach A\n5 down trigger\n", "line 2: no such button: 5 down trigger"},
        {"0 attach A\n5 down a b\n", "line 2: not an action: 5 down a b"},
        {"0 attach A\n5 press a\n", "line 2: not an action: 5 press a"},
        {"0 attach A\n5 detach now\n", "line 2: not an action: 5 detach now"},
        {"5ms attach A\n", "line 1: not an action: 5ms attach A"},
        {"-5 attach A\n", "line 1: not an action: -5 attach A"},
        {"20 attach A\n10 down a\n", "line 2: time goes back: 10 down a"},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::unique_ptr<PadScript> script = PadScript::parse(c.text, &error);
        EXPECT_EQ(error, c.error) << c.text;
        // The script is null exactly when a message is expected, so a caller may test either one.
        EXPECT_EQ(script == nullptr, c.error[0] != '\0') << c.text;
    }
}

TEST(PadScriptTest, APadComesPressesAndGoesWhenItsActionsAreDue)
{
    // Set before the center starts, because SDL picks its video driver from the environment when
    // it is initialised.
    hosttest::ScopedEnvironment video{"SDL_VIDEODRIVER", "dummy"};
    VirtualClock clock;
    VirtualRunLoop loop{clock};
    // The clock and the main loop are in place before the center starts, and the test moves the
    // center on by advancing this loop.
    clock.install();
    RunLoop::installMain(&loop);
    GameControllerCenter center;
    std::string error;
    ASSERT_TRUE(center.start(&error)) << error;
    std::vector<std::string> heard;
    center.setObserver([&](GameController* controller, bool connected) {
        heard.push_back((connected ? "connected " : "disconnected ") + controller->vendorName());
        // The button handler is attached when the pad connects, so the press at 20 finds it
        // listening.
        if (connected)
            controller->setValueChangedHandler(GameController::kButtonA, [&heard](float value) {
                heard.push_back("A " + std::to_string(int(value)));
            });
    });
    std::unique_ptr<PadScript> script = PadScript::parse("10 attach Scripted\n20 down a\n30 up a\n40 detach\n", &error);
    ASSERT_NE(script, nullptr) << error;
    // Both ran and heard are totals since the start. At 25 the action of 20 has run and that of 30
    // has not, so two have run.
    const struct {
        uint64_t nowMs;
        size_t ran;
        std::vector<std::string> heard;
    } steps[] = {
        {5, 0, {}},
        {10, 1, {"connected Scripted"}},
        {25, 2, {"connected Scripted", "A 1"}},
        {30, 3, {"connected Scripted", "A 1", "A 0"}},
        {40, 4, {"connected Scripted", "A 1", "A 0", "disconnected Scripted"}},
    };
    for (const auto& s : steps) {
        // The script takes its time from the argument, not from the virtual clock. It acts on the
        // pad first; the loop then moves on one poll interval, in which the center notices the
        // change.
        EXPECT_TRUE(script->deliverDue(s.nowMs, &error)) << error;
        loop.advanceMs(GameControllerCenter::kPollIntervalMs);
        EXPECT_EQ(script->nextIndex(), s.ran) << s.nowMs;
        EXPECT_EQ(heard, s.heard) << s.nowMs;
    }
    EXPECT_TRUE(script->finished());
    // Taken down in reverse order: the center stops while its loop and clock are still installed.
    center.stop();
    RunLoop::installMain(nullptr);
    clock.uninstall();
}

} // namespace
} // namespace host
