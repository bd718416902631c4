// The camera torch the main timeline keeps for the weapons: the camera
// extension over the fake torch, its failures caught and traced.

#include <string>
#include <vector>

#include "game/extensions/camera/CameraTorch.h"
#include "tests/game/GameFixture.h"

namespace vyr::game::test {
namespace {

using camera::CameraTorch;

// Script methods of the main timeline are called or stage events dispatched, and the outcome is
// read from the fake torch's log and state and from the traces. The fake is one shared instance
// that outlives a step, so the tests reset it between steps and compare the log exactly. Failures
// chosen on the fake make its calls fail, and the game is expected to catch them and trace their
// message.
class MainTimelineTorchTest : public GameFixture {
protected:
    // The game on its loading frame, the launch's camera calls forgotten.
    void startLoading(const CameraTorch::Failures& failures = {})
    {
        // Set before the start so that the launch meets the failures too, and again after the
        // reset below so that they hold for the test's own calls. Emptying the traces last lets a
        // test compare them exactly.
        CameraTorch::instance().setFailures(failures);
        ASSERT_NO_FATAL_FAILURE(startGame());
        runFrames(2);
        CameraTorch::instance().reset();
        CameraTorch::instance().setFailures(failures);
        takeTraces();
    }

    std::vector<std::string> log() { return CameraTorch::instance().log(); }

    void stageEvent(const char* type)
    {
        // An event made from its type alone isn't cancelable, so the dispatch answers true
        // whatever the listeners do.
        EXPECT_EQ(callOn("stage", "dispatchEvent", {construct("zephyl.events::Event", {string(type)})}), "true");
    }
};

TEST_F(MainTimelineTorchTest, TheLaunchAsksForTheTorchAndLetsTheCameraGo)
{
    // Only a missing torch turns the support flag to false. A camera that fails to open leaves it
    // true and is merely traced, the error's message following the game's own text with no space
    // between. The flag is set to true before each case, so the false of the second can't carry
    // over into the third.
    const struct {
        const char* name;
        CameraTorch::Failures failures;
        const char* supported;
        const char* traces;
    } cases[] = {
        {"a torch", {}, "true", "It seems to be working\n"},
        {"no torch", {.noTorch = true}, "false", "It seems to be working\n"},
        {"no camera", {.initialiseFails = true}, "true", "camera did not initializeThe camera cannot be opened.\n"},
    };
    ASSERT_NO_FATAL_FAILURE(startLoading());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraTorch::instance().reset();
        CameraTorch::instance().setFailures(c.failures);
        set("cameraZephylIsSupported", razuvez::trueAtom);
        EXPECT_EQ(call("initializeCamera"), "undefined");
        EXPECT_EQ(get("cameraZephylIsSupported"), c.supported);
        EXPECT_EQ(takeTraces(), c.traces);
        EXPECT_FALSE(CameraTorch::instance().opened()) << "the camera is not held after the question";
    }
}

TEST_F(MainTimelineTorchTest, AnUnreachableExtensionIsCaughtAndTraced)
{
    // startLoading isn't used here because it throws away the launch's traces, which are what this
    // test compares.
    ASSERT_NO_FATAL_FAILURE(startGame(false));
    runFrames(2);
    // This player's errors carry their id alone as their message.
    EXPECT_EQ(takeTraces(), "when initial load rotate180 = 0\nwhen initial load rotate180Data = undefined\n"
                            "selecting default rotation = 1\n"
                            "stage should be Rotated Right home button to the right\n"
                            "camera did not initializeError #1065\n");
    EXPECT_EQ(get("cameraZephylIsSupported"), "true");
}

TEST_F(MainTimelineTorchTest, TheTorchFollowsTheShotsOnlyWhileTheCameraIsNeeded)
{
    ASSERT_NO_FATAL_FAILURE(startLoading());
    EXPECT_EQ(call("turnOnZephyl"), "undefined");
    EXPECT_EQ(call("turnOffZephyl"), "undefined");
    EXPECT_TRUE(log().empty()) << "the camera is not needed";
    EXPECT_EQ(takeTraces(), "");

    // Opens the camera, the log's "initialise". Both torch calls then work on that open camera, so
    // the log below holds no second one.
    EXPECT_EQ(call("zl_makeZephylCall"), "undefined");
    set("cameraAccessNeeded", razuvez::trueAtom);
    EXPECT_EQ(call("turnOnZephyl"), "undefined");
    EXPECT_TRUE(CameraTorch::instance().lit());
    EXPECT_EQ(call("turnOffZephyl"), "undefined");
    EXPECT_FALSE(CameraTorch::instance().lit());
    EXPECT_EQ(takeTraces(), "trying to make zephyl\ntrying to kill zephyl\n");
    EXPECT_EQ(log(), (std::vector<std::string>{"initialise", "setZephylMode torch", "setZephylMode off"}));

    EXPECT_EQ(call("zl_killZephylCall"), "undefined");
    EXPECT_EQ(call("turnOnZephyl"), "undefined");
    // The camera was closed just before, so switching on fails. "trying to make zephyl" is absent,
    // so that line is traced only after the torch call has succeeded.
    EXPECT_EQ(takeTraces(), "ERROR: The camera is not open.\n") << "the failure alone";
}

TEST_F(MainTimelineTorchTest, TheBackgroundReleasesTheCameraAndTheForegroundReopensIt)
{
    ASSERT_NO_FATAL_FAILURE(startLoading({.releaseFails = true}));
    stageEvent("deactivate");
    // The camera hasn't been opened since the reset in startLoading, yet the release is still
    // tried and its failure caught.
    EXPECT_EQ(log(), (std::vector<std::string>{"release"})) << "released whether or not it is open";
    EXPECT_EQ(takeTraces(), "ERROR: The camera cannot be released.\n");

    // Empties the log, so that the next check sees only what "activate" does while
    // cameraAccessNeeded is still false.
    CameraTorch::instance().reset();
    stageEvent("activate");
    EXPECT_TRUE(log().empty()) << "the camera was not in use";
    EXPECT_NE(takeTraces().find("when initial load rotate180 = "), std::string::npos) << "the rotation again";

    set("cameraAccessNeeded", razuvez::trueAtom);
    stageEvent("activate");
    EXPECT_EQ(log(), (std::vector<std::string>{"initialise"}));
}

} // namespace
} // namespace vyr::game::test
