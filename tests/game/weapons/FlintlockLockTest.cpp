// What the flintlock has and the blunderbuss has not: the frizzen over the
// pan, the flask that primes it, and the touch areas of hammer and frizzen
// taking turns at the front. Fingers go on the stage through the shell's
// input where the hand matters; the thresholds are driven through the
// handlers.

#include <functional>

#include "tests/game/weapons/MuzzleLoaderFixture.h"

namespace vyr::game::test {
namespace {

using Names = std::vector<std::string>;

class FlintlockLockTest : public MuzzleLoaderFixture {
protected:
    void SetUp() override
    {
        MuzzleLoaderFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(enterScreen(kFlintlockGun));
    }

    void holdHammerAt(double angle)
    {
        setGun("mc_Hammer.rotation", number(angle));
        touchHandler("zl_HammerBegin", "touchBegin", 0);
        touchHandler("zl_HammerMove", "touchMove", 0);
    }

    bool frizzenInFront() { return indexOf("mc_hitbox_Frizzen") > indexOf("mc_hitbox_Hammer"); }

    void frizzenSwipe(double travel)
    {
        touchHandler("zl_FrizzenBegin", "touchBegin", 100);
        touchHandler("zl_FrizzenMove", "touchMove", 100 + travel);
        touchHandler("zl_FrizzenEnd", "touchEnd", 100 + travel);
    }
};

// Behind half cock the frizzen's touch area comes to the front and the
// flask is offered over the open pan; forward of it the hammer's comes back
// and the flask leaves.
TEST_F(FlintlockLockTest, TheHammerDrawnBehindHalfCockOffersTheFlaskAndFrontsTheFrizzen)
{
    holdHammerAt(-40);
    EXPECT_TRUE(frizzenInFront());
    EXPECT_EQ(gunGet("panPrimerVisible"), "true");
    runSeconds(0.3);
    EXPECT_DOUBLE_EQ(gunNumber("mc_PanPrimer.y"), gunNumber("panPrimerStaging"));
    EXPECT_NEAR(gunNumber("mc_PanPrimer.alpha"), 0.5, 1.0 / 256);
    EXPECT_EQ(gunGet("mc_PanPrimer.visible"), "true");
    holdHammerAt(-35);
    EXPECT_FALSE(frizzenInFront());
    EXPECT_EQ(gunGet("panPrimerVisible"), "false");
    runSeconds(0.5);
    EXPECT_DOUBLE_EQ(gunNumber("mc_PanPrimer.y"), gunNumber("panPrimerHidden"));
    EXPECT_EQ(gunGet("mc_PanPrimer.visible"), "false");
}

TEST_F(FlintlockLockTest, ATapOnTheFlaskPrimesThePanAndTheFlaskLeaves)
{
    holdHammerAt(-50);
    runSeconds(0.3);
    const double start = now();
    touchHandler("zl_PrimePan_Begin", "touchBegin", 0);
    EXPECT_EQ(gunGet("panPrimed"), "true");
    runSeconds(0.25);
    EXPECT_DOUBLE_EQ(gunNumber("mc_PanPrimer.y"), -214);
    EXPECT_DOUBLE_EQ(gunNumber("mc_PanPrimer.alpha"), 1);
    runSeconds(0.5);
    EXPECT_EQ(gunGet("mc_PanPrimer.visible"), "false");
    touchHandler("zl_PrimePan_Begin", "touchBegin", 0);
    expectTimes(timesOf("Flintlock_PrimePan", start), {0}, "primed once");
    // Primed, the pan offers the flask no more.
    holdHammerAt(-50);
    EXPECT_EQ(gunGet("panPrimerVisible"), "false");
}

// The frizzen shuts at a swipe of 10 or more towards smaller x, with the
// hammer behind -10; it opens at more than 10 the other way.
TEST_F(FlintlockLockTest, TheFrizzenShutsAtTenTowardsSmallerXWithTheHammerDrawn)
{
    const struct {
        double hammer;
        double travel;
        bool shut;
        Names sounds;
    } swipes[] = {
        {-50, -9, false, {}},
        {-50, -10, true, {"Flintlock_FrizenClose"}},
        {-10, -30, false, {}},
        {-11, -30, true, {"Flintlock_FrizenClose"}},
        {-50, 10, false, {}},
    };
    for (const auto& s : swipes) {
        SCOPED_TRACE(testing::Message() << s.hammer << " by " << s.travel);
        setGun("mc_Hammer.rotation", number(s.hammer));
        frizzenSwipe(s.travel);
        runSeconds(0.2);
        EXPECT_EQ(gunGet("frizzenClosed"), s.shut ? "true" : "false");
        EXPECT_DOUBLE_EQ(gunNumber("mc_Frizzen.rotation"), s.shut ? -90 : 0);
        EXPECT_EQ(sounds.take(), s.sounds);
        frizzenSwipe(20);
        runSeconds(0.2);
        EXPECT_EQ(gunGet("frizzenClosed"), "false");
        EXPECT_EQ(sounds.take(), s.shut ? Names{"Flintlock_FrizenOpen"} : Names{});
    }
    // Moves of one swipe past the threshold sound the frizzen once.
    setGun("mc_Hammer.rotation", number(-50));
    touchHandler("zl_FrizzenBegin", "touchBegin", 100);
    for (double x = 90; x >= 60; x -= 10)
        touchHandler("zl_FrizzenMove", "touchMove", x);
    runSeconds(0.2);
    EXPECT_EQ(sounds.take(), Names{"Flintlock_FrizenClose"});
}

// Shut, the frizzen sends a shown flask away and keeps it away, and a tap
// on it does nothing; a hammer brought ahead of -25 throws it open.
TEST_F(FlintlockLockTest, AShutFrizzenKeepsTheFlaskAwayUntilTheHammerThrowsItOpen)
{
    holdHammerAt(-50);
    runSeconds(0.3);
    frizzenSwipe(-20);
    EXPECT_EQ(gunGet("panPrimerVisible"), "false");
    touchHandler("zl_PrimePan_Begin", "touchBegin", 0);
    EXPECT_EQ(gunGet("panPrimed"), "false");
    holdHammerAt(-50);
    EXPECT_EQ(gunGet("panPrimerVisible"), "false");
    runSeconds(0.6);
    sounds.take();
    holdHammerAt(-26);
    EXPECT_EQ(gunGet("frizzenClosed"), "true");
    holdHammerAt(-25);
    EXPECT_EQ(gunGet("frizzenClosed"), "false");
    runSeconds(0.2);
    EXPECT_EQ(sounds.take(), Names{"Flintlock_FrizenOpen"});
    // A finger that slides onto the frizzen opens it from a reference of 0
    // and offers no flask.
    holdHammerAt(-50);
    frizzenSwipe(-20);
    touchHandler("zl_HammerEnd", "touchEnd", 0);
    runSeconds(0.3);
    touchHandler("zl_FrizzenMove", "touchMove", 10);
    EXPECT_EQ(gunGet("frizzenClosed"), "true");
    touchHandler("zl_FrizzenMove", "touchMove", 10.5);
    EXPECT_EQ(gunGet("frizzenClosed"), "false");
    EXPECT_EQ(gunGet("panPrimerVisible"), "false");
}

// The flask comes in 0.3 s, pours in 0.25 s and leaves in 0.5 s; the
// frizzen shuts and is thrown open in 0.1 s.
TEST_F(FlintlockLockTest, TheFlaskAndTheFrizzenTakeTheirTimes)
{
    const struct {
        const char* what;
        std::function<void()> start;
        const char* path;
        std::vector<double> stops;
        std::vector<double> times;
    } motions[] = {
        {"the flask is offered", [&] { holdHammerAt(-40); }, "mc_PanPrimer.y", {gunNumber("panPrimerStaging")}, {0.3}},
        {"it pours and leaves", [&] { touchHandler("zl_PrimePan_Begin", "touchBegin", 0); }, "mc_PanPrimer.y",
         {-214, gunNumber("panPrimerHidden")}, {0.25, 0.75}},
        {"the frizzen shuts", [&] { frizzenSwipe(-20); }, "mc_Frizzen.rotation", {-90}, {0.1}},
        {"the hammer throws it open", [&] { holdHammerAt(-25); }, "mc_Frizzen.rotation", {0}, {0.1}},
    };
    for (const auto& m : motions) {
        SCOPED_TRACE(m.what);
        m.start();
        const Motion motion = follow(gunField + "." + m.path, m.stops, m.times.back() + 0.2, 0.05);
        EXPECT_LT(motion.started, 2.5 / 60) << "it moves at once";
        expectTimes(motion.reached, m.times, m.path);
    }
}

// A tap on the flask ends a ramrod swipe's reference: the rest of the
// swipe measures from 0.
TEST_F(FlintlockLockTest, ATapOnTheFlaskRestartsARodSwipeFromZero)
{
    touchHandler("zl_RamRodBegin", "touchBegin", 100);
    touchHandler("zl_PrimePan_Begin", "touchBegin", 0);
    EXPECT_EQ(gunGet("ramrodInitialFinger"), "null");
    touchHandler("zl_RamRodMove", "touchMove", 10.5);
    EXPECT_EQ(sounds.take(), (Names{"Flintlock_PrimePan", "Flintlock_Rod_Out"}));
}

// Fingers on the stage: the hammer drawn to half cock, the flask tapped,
// the frizzen swiped shut, the hammer to full cock; then the trigger lets
// the hammer fall onto the frizzen.
TEST_F(FlintlockLockTest, FingersOnTheStageWorkTheLock)
{
    const StagePoint hammer = centreOf("mc_hitbox_Hammer");
    const StagePoint halfway = stageMove("mc_hitbox_Hammer", -50, 0);
    touchBegin(1, hammer.x, hammer.y);
    runFrames(1);
    for (int step = 1; step <= 10; ++step) {
        touchMove(1, hammer.x + halfway.x * step / 10, hammer.y + halfway.y * step / 10);
        runFrames(1);
    }
    touchEnd(1, hammer.x + halfway.x, hammer.y + halfway.y);
    runSeconds(0.4);
    EXPECT_EQ(gunGet("isHalfCocked"), "true");
    EXPECT_DOUBLE_EQ(gunNumber("mc_Hammer.rotation"), -50);
    tap(2, "mc_PanPrimer");
    EXPECT_EQ(gunGet("panPrimed"), "true");
    runSeconds(0.8);
    const StagePoint shut = stageMove("mc_hitbox_Frizzen", -30, 0);
    swipe(3, "mc_hitbox_Frizzen", shut.x, shut.y);
    runSeconds(0.2);
    EXPECT_EQ(gunGet("frizzenClosed"), "true");
    setGun("mc_Hammer.rotation", number(-95));
    setGunFlag("isCocked", true);
    sounds.take();
    tap(4, "mc_hitbox_Trigger");
    runSeconds(0.3);
    // The lifted finger ends the touch and rolls out: both release the trigger.
    EXPECT_EQ(sounds.take(), (Names{"Flintlock_Trigger", "Flintlock_DryFire", "Flintlock_FrizenOpen",
                                    "SAA_Trigger_Forward", "SAA_Trigger_Forward"}));
    EXPECT_EQ(gunGet("panPrimed"), "false") << "the priming burnt";
}

} // namespace
} // namespace vyr::game::test
