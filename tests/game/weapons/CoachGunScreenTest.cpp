// The coach gun on its own screen, entered by its frame with the option menu
// built around it.

#include "tests/game/weapons/CoachGunFixture.h"

namespace vyr::game::test {
namespace {

class CoachGunScreenTest : public CoachGunFixture {
protected:
    void SetUp() override
    {
        CoachGunFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(startGame());
        runFrames(2);
        set("delayFunctionActive", razuvez::falseAtom);
        EXPECT_EQ(call("gotoAndStop", {string("weapon06")}), "undefined");
        // The gun tweened to its layout and its resting x taken.
        runSeconds(0.3);
        takeTraces();
        sounds.played.clear();
    }

    void collectAll()
    {
        gc->collect(false, true);
        gc->finishLazySweep();
    }
};

// Only the gear's, the timer's and the main timeline's listeners hold the
// menu, and only weak ones the gun's parts: a swipe still cocks a hammer.
TEST_F(CoachGunScreenTest, AFingerStillCocksAHammerAfterAFullCollection)
{
    collectAll();
    collectAll();
    swipe(1, "mc_hitbox_Hammer", -30, 0);
    runSeconds(0.4);
    EXPECT_EQ(sounds.take(), std::vector<std::string>{"CoachGun_Cock"});
    EXPECT_EQ(gunGet("mc_Hammer.rotation"), "-45");
}

} // namespace
} // namespace vyr::game::test
