// The coach gun on its own screen worked by the device's motion: a motion
// file's readings reach the gun's accelerometer listeners through the
// shell's accelerometer source and the gun's sensor objects, as the program
// feeds them from --motion.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "host/motion/MotionProvider.h"
#include "host/motion/MotionScript.h"
#include "platform/ios/ScriptedMotion.h"
#include "tests/game/weapons/CoachGunFixture.h"

namespace vyr::game::test {
namespace {

class CoachGunMotionTest : public CoachGunFixture {
protected:
    // The weapon screen of the coach gun, entered from the loading frame
    // with an empty store.
    void SetUp() override
    {
        CoachGunFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(startGame());
        runFrames(2);
        EXPECT_EQ(call("gotoAndStop", {string("weapon06")}), "undefined");
        runFrames(1);
        takeTraces();
        sounds.played.clear();
    }

    void TearDown() override
    {
        motion.reset();
        CoachGunFixture::TearDown();
    }

    // The motion file's readings from now on, on the loop's clock.
    void playMotion()
    {
        std::string error;
        std::unique_ptr<host::MotionScript> script = host::MotionScript::load(GAME_JERK_MOTION, &error);
        ASSERT_TRUE(script) << error;
        motion.emplace(std::move(script), host::MotionProvider::current(), loop);
        ASSERT_TRUE(motion->start());
    }

    std::optional<ScriptedMotion> motion;
};

TEST_F(CoachGunMotionTest, AJerkClosesTheOpenGunAndTheClosedGunListensTooSlowlyToHearTheNext)
{
    EXPECT_EQ(gunGet("useAccelerometer"), "true") << "the option's default";
    EXPECT_EQ(gunGet("accelUpdateInterval"), "100000");
    tap(1, "mc_hitbox_Lever");
    runSeconds(0.5);
    EXPECT_EQ(gunGet("barrelOpen"), "true");
    EXPECT_EQ(gunGet("accelUpdateInterval"), "25");
    EXPECT_EQ(gunGet("accelUpdateInterval2"), "50");
    sounds.played.clear();
    const double start = now();
    ASSERT_NO_FATAL_FAILURE(playMotion());
    runSeconds(0.5);
    // The still device lying on its side, on the landscape stage's axes.
    for (const char* reading : {"lastXAcceleration", "currentXAcceleration"})
        EXPECT_EQ(gunGet(reading), "0") << reading;
    for (const char* reading : {"lastYAcceleration", "currentYAcceleration"})
        EXPECT_EQ(gunGet(reading), "1") << reading;
    EXPECT_EQ(gunGet("barrelOpen"), "true");
    runSeconds(0.3);
    EXPECT_EQ(gunGet("barrelOpen"), "false") << "closed by the jerk";
    expectTimes(timesOf("CoachGun_Barrel_Close", start), {0.6}, "the barrels swing shut");
    runSeconds(2);
    EXPECT_EQ(motion->delivered(), 130u) << "the whole file";
    EXPECT_EQ(gunGet("accelUpdateInterval"), "100000");
    EXPECT_EQ(gunGet("barrelOpen"), "false") << "the second jerk goes unheard";
    EXPECT_EQ(timesOf("CoachGun_Barrel_Lever_Open", start).size(), 0u);
}

} // namespace
} // namespace vyr::game::test
