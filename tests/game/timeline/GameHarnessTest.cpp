// What the game tests drive the game with and read back: the device's back
// key through the shell's input, whether the device has an accelerometer,
// Math.random's draws, the sounds started and the store's keys.
// Script's own trace is the listener that shows what arrived. (Fingers on
// the stage are shown on the coach gun's parts, in the weapon tests.)

#include <string>

#include "tests/game/GameFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

class GameHarnessTest : public GameFixture {
protected:
    // Script's trace listens to the object's events of the type, ahead of
    // the game's own listeners, which stop the keys they handle.
    void traceEvents(Atom target, const char* type)
    {
        EXPECT_EQ(invoke(target, "addEventListener",
                         {string(type), definitionOf("trace"), razuvez::falseAtom, razuvez::intAtom(1)}),
                  "undefined");
    }

    static bool holds(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }
};

TEST_F(GameHarnessTest, TheDevicesKeysReachTheApplicationObject)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    runFrames(2);
    // On a weapon's screen the key goes to the weapon menu's listener.
    EXPECT_EQ(call("gotoAndStop", {string("weapon01")}), "undefined");
    const Atom application = propertyOf(definitionOf("zephyl.desktop::NativeApplication"), "nativeApplication");
    traceEvents(application, "keyDown");
    traceEvents(application, "keyUp");
    takeTraces();
    const struct {
        const char* key;
        const char* code;
    } keys[] = {{"Back", "keyCode=16777238"}, {"Menu", "keyCode=16777234"}, {"Search", "keyCode=16777247"}};
    for (const auto& c : keys) {
        SCOPED_TRACE(c.key);
        key(true, c.key);
        key(false, c.key);
        runFrames(1);
        const std::string traces = takeTraces();
        EXPECT_TRUE(holds(traces, "type=\"keyDown\"") && holds(traces, "type=\"keyUp\"")) << traces;
        EXPECT_TRUE(holds(traces, c.code)) << traces;
    }
}

TEST_F(GameHarnessTest, TheAccelerometerIsSupportedAsTheTestSays)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    const Atom sensors = definitionOf("zephyl.sensors::Accelerometer");
    EXPECT_EQ(text(propertyOf(sensors, "isSupported")), "true");
    setAccelerometerSupported(false);
    EXPECT_EQ(text(propertyOf(sensors, "isSupported")), "false");
    setAccelerometerSupported(true);
    EXPECT_EQ(text(propertyOf(sensors, "isSupported")), "true");
}

TEST_F(GameHarnessTest, MathRandomAnswersTheSequenceOverAgain)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    randomValues({0, 0.25, 0.999});
    const Atom math = definitionOf("Math");
    for (const char* expected : {"0", "0.25", "0.999", "0", "0.25"})
        EXPECT_EQ(invoke(math, "random"), expected);
}

TEST_F(GameHarnessTest, SoundsAreRecordedByClassAndTime)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    runFrames(60);
    const double started = double(clock.nowMs()) / 1000;
    EXPECT_EQ(call("playMusic"), "undefined");
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].name, "homeMusicTheme");
    EXPECT_DOUBLE_EQ(sounds.played[0].seconds, started);
    EXPECT_EQ(sounds.take(), std::vector<std::string>{"homeMusicTheme"});
    EXPECT_TRUE(sounds.played.empty());
}

TEST_F(GameHarnessTest, SeededKeysAreInTheStoreAndItsFile)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    seedStore({{"autoReloadCoachGunData", razuvez::intAtom(1)}, {"gunXCoachGunData", razuvez::intAtom(300)}});
    EXPECT_EQ(get("mySharedObject.data.autoReloadCoachGunData"), "1");
    EXPECT_EQ(get("mySharedObject.data.gunXCoachGunData"), "300");
    bool written = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "storage"))
        written = written || entry.path().filename().string().find("trelbowCuriova") != std::string::npos;
    EXPECT_TRUE(written) << "no store file under " << (folder / "storage");
}

} // namespace
} // namespace vyr::game::test
