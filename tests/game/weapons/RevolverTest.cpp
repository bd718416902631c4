// The cap-and-ball and the single-action revolver side by side: each on its
// own screen of the game's movie, driven through its handlers with events
// made for them. The hammer, the trigger, the cylinder and the shot's
// effects behave alike; what differs is in the table of kinds.

#include <cmath>

#include "tests/game/weapons/RevolverFixture.h"

namespace vyr::game::test {
namespace {

using Names = std::vector<std::string>;

class RevolverTest : public RevolverFixture, public testing::WithParamInterface<const RevolverGun*> {
protected:
    void SetUp() override
    {
        RevolverFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(enterRevolver(*GetParam()));
    }

    bool capAndBall() const { return GetParam()->capAndBall; }

    // The gate's chamber for a firing chamber: one behind it on the
    // single-action, two on the cap-and-ball, chamber 6 after chamber 1.
    double loadingFor(double firingChamber) const
    {
        return std::fmod(firingChamber - (capAndBall() ? 3 : 2) + 6, 6) + 1;
    }

    // The chamber under the hammer holds what is given, the hammer at full
    // cock.
    void arm(const char* round, const char* ball = "jammed")
    {
        setGun(GetParam()->firingField, number(3));
        setText("round03", round);
        if (capAndBall())
            setText("ball03", ball);
        setGun("mc_Hammer.rotation", number(-50));
        setGunFlag("isCocked", true);
    }

    std::string triggerBack() const { return capAndBall() ? "ColtNavy_Trigger" : "SAA_Trigger_Back"; }
    std::string dryFire() const { return capAndBall() ? "ColtNavy_DryFire" : "SAA_Dry_Fire"; }
};

TEST_P(RevolverTest, TheSetUpGivesTheKindsValues)
{
    const struct {
        const char* field;
        std::string capAndBallValue;
        std::string singleActionValue;
    } fields[] = {
        {"gateOpen", "true", "false"},          {"currentLoadRound", "6", "1"},
        {"updateInterval", "100", "10"},        {"boltTimer.delay", "100", "10"},
        {"boltTimer.running", "false", "false"}, {"activeRound", "round06", "round01"},
        {"activeRoundStatus", "unloaded", "unloaded"}, {"round01", "unloaded", "unloaded"},
        {"round06", "unloaded", "unloaded"},    {"ball03", "unprimed", "undefined"},
        {"maxHammerRotation", "-50", "-50"},    {"halfCockMax", "-40", "-40"},
        {"halfCockMin", "-15", "-15"},          {"halfCockRotation", "-25", "-25"},
        {"hammerInitialFinger", "null", "null"}, {"cylinderInitialSpeed", "0.001", "0.001"},
        {"maxDelayValue", "0.01", "0.01"},      {"cockingSpeed", "0.2", "0.2"},
        {"bulletCount", "0", "0"},              {"ejectSFXArray", "[object NineMM_Shell_Bounce_01],[object "
                                                                  "NineMM_Shell_Bounce_02],[object NineMM_Shell_Bounce_03]",
                                                 "[object NineMM_Shell_Bounce_01],[object "
                                                 "NineMM_Shell_Bounce_02],[object NineMM_Shell_Bounce_03]"},
        {"fireSound", "[object ColtNavy_Fire]", "[object SAA_Fire]"},
        {"triggerForwardSound", "[object SAA_Trigger_Forward]", "[object SAA_Trigger_Forward]"},
    };
    for (const auto& f : fields)
        EXPECT_EQ(gunGet(f.field), capAndBall() ? f.capAndBallValue : f.singleActionValue) << f.field;
    EXPECT_EQ(firing(), 2);
}

// The release angle alone decides where the hammer settles, and the click
// of that notch plays only when armed.
TEST_P(RevolverTest, TheHammerSettlesByItsReleaseAngle)
{
    const struct {
        double release;
        double settled;
        const char* cocked;
        const char* halfCocked;
        const char* click;
    } cases[] = {
        {-15, 0, "false", "false", "DeCock"},       {-15.5, -25, "false", "true", "Half_Cock"},
        {-39.5, -25, "false", "true", "Half_Cock"}, {-40, -50, "true", "false", "Full_Cock"},
        {3, 0, "false", "false", "DeCock"},         {-60, -50, "true", "false", "Full_Cock"},
    };
    for (const auto& c : cases) {
        for (const bool armed : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.release << (armed ? " armed" : ""));
            setGunFlag("canPlayHammerSound", armed);
            settleAt(c.release);
            EXPECT_EQ(gunNumber("mc_Hammer.rotation"), c.settled);
            EXPECT_EQ(gunGet("isCocked"), c.cocked);
            EXPECT_EQ(gunGet("isHalfCocked"), c.halfCocked);
            EXPECT_EQ(played(), armed ? Names{own(c.click)} : Names{});
        }
    }
}

// Half a degree a point: each notch clicks once as the finger passes it,
// and the cylinder turns once in the stroke, at half cock.
TEST_P(RevolverTest, DrawingTheHammerClicksEachNotchOnceAndTurnsTheCylinderOnce)
{
    touchHandler("zl_HammerBegin", "touchBegin", 0);
    touchHandler("zl_HammerMove", "touchMove", -20);
    EXPECT_EQ(gunNumber("mc_Hammer.rotation"), -10);
    for (double x = -21; x >= -100; --x)
        touchHandler("zl_HammerMove", "touchMove", x);
    EXPECT_EQ(played(), (Names{own("Half_Cock"), own("Full_Cock")}));
    touchHandler("zl_HammerEnd", "touchEnd", -100);
    runSeconds(0.4);
    EXPECT_EQ(played(), (Names{own("Cylinder_Advance")})) << "the release plays nothing more";
    EXPECT_EQ(firing(), 3);
    EXPECT_EQ(gunNumber("currentLoadRound"), GetParam()->secondLoad);
    EXPECT_EQ(gunGet("isCocked"), "true");

    // Let down to half cock and drawn again: no second turn in the stroke.
    settleAt(-30);
    dragHammer(-60);
    runSeconds(0.4);
    EXPECT_EQ(firing(), 3);
    EXPECT_EQ(gunNumber("mc_Hammer.rotation"), -50);

    // A finger that carries the hammer past full cock leaves it there for
    // the rest of the drag; the release settles it at full cock.
    settleAt(0);
    touchHandler("zl_HammerBegin", "touchBegin", 0);
    touchHandler("zl_HammerMove", "touchMove", -130);
    touchHandler("zl_HammerMove", "touchMove", -10);
    EXPECT_EQ(gunNumber("mc_Hammer.rotation"), -65);
    touchHandler("zl_HammerEnd", "touchEnd", -10);
    runSeconds(0.4);
    EXPECT_EQ(gunNumber("mc_Hammer.rotation"), -50);
    EXPECT_EQ(firing(), 4) << "a stroke from rest turns it again";
}

// The hammer falls only from full cock, and what the chamber under it
// holds decides the shot.
TEST_P(RevolverTest, TheTriggerFiresWhatTheChamberUnderTheHammerHolds)
{
    struct Case {
        const char* round;
        const char* ball;
        bool unlimited;
        Names shot;
        const char* roundAfter;
        const char* ballAfter;
    };
    // The embers rest on their last frame until a cap fires.
    const auto embersPlay = [&](const Case& c) { return capAndBall() && std::string(c.round) == "loaded"; };
    const std::vector<Case> cases =
        capAndBall() ? std::vector<Case>{
                           {"loaded", "jammed", false, {"ColtNavy_Cap_Fire", "ColtNavy_Fire"}, "unloaded", "unprimed"},
                           {"loaded", "loaded", false, {"ColtNavy_Cap_Fire"}, "unloaded", "loaded"},
                           {"loaded", "primed", false, {"ColtNavy_Cap_Fire"}, "unloaded", "primed"},
                           {"unloaded", "jammed", false, {}, "unloaded", "jammed"},
                       }
                     : std::vector<Case>{
                           {"loaded", "", false, {"SAA_Fire"}, "spent", ""},
                           {"loaded", "", true, {"SAA_Fire"}, "loaded", ""},
                           {"spent", "", false, {}, "spent", ""},
                           {"unloaded", "", false, {}, "unloaded", ""},
                       };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.round << " " << c.ball << (c.unlimited ? " unlimited" : ""));
        arm(c.round, c.ball);
        setGunFlag("unlimitedAmmo", c.unlimited);
        pull();
        Names expected{triggerBack(), dryFire()};
        expected.insert(expected.end(), c.shot.begin(), c.shot.end());
        expected.push_back("SAA_Trigger_Forward");
        EXPECT_EQ(played(), expected);
        EXPECT_EQ(gunGet("round03"), c.roundAfter);
        if (capAndBall())
            EXPECT_EQ(gunGet("ball03"), c.ballAfter);
        EXPECT_EQ(gunGet("isCocked"), "false");
        if (capAndBall())
            EXPECT_EQ(gunGet("mc_Ambers.currentFrame"), embersPlay(c) ? "1" : "25");
        runSeconds(2);
        if (capAndBall())
            EXPECT_EQ(gunGet("mc_Ambers.currentFrame"), "25");
    }
    // At rest or half cock the trigger only moves and clicks.
    for (const double angle : {0.0, -25.0}) {
        arm("loaded");
        setGunFlag("isCocked", false);
        settleAt(angle);
        pull();
        EXPECT_EQ(played(), (Names{triggerBack(), "SAA_Trigger_Forward"}));
        EXPECT_EQ(gunGet("round03"), "loaded");
    }
}

// At half cock every 15 points of a downward swipe turn one chamber; a
// flick that leaves 30 points or more below spins it freely for 36 steps.
TEST_P(RevolverTest, SwipesTurnTheCylinderAndAFlickSpinsIt)
{
    const struct {
        std::vector<double> moves;
        int chambers;
    } swipes[] = {{{14}, 0}, {{15}, 1}, {{45}, 1}, {{15, 30, 45}, 3}, {{-20}, 0}};
    double expected = 2;
    for (const auto& s : swipes) {
        SCOPED_TRACE(testing::Message() << s.moves.size() << " moves to " << s.moves.back());
        setGunFlag("isHalfCocked", true);
        touchY("zl_CylinderTouchBegin", "touchBegin", 0);
        for (double y : s.moves)
            touchY("zl_CylinderTouchMove", "touchMove", y);
        runSeconds(0.6);
        expected = std::fmod(expected - 1 + s.chambers, 6) + 1;
        EXPECT_EQ(firing(), expected);
        EXPECT_EQ(gunNumber("currentLoadRound"), loadingFor(expected));
        EXPECT_EQ(played().size(), size_t(s.chambers)) << "a click per chamber";
    }
    // The bookkeeping of overlapping chains comes out whole.
    EXPECT_EQ(gunGet("activeRound"), std::string("round0") + char('0' + int(gunNumber("currentLoadRound"))));

    // At rest, at full cock or with automatic reloading nothing turns.
    for (const auto& [halfCocked, autoReload] : {std::pair{false, false}, std::pair{true, true}}) {
        setGunFlag("isHalfCocked", halfCocked);
        setGunFlag("autoReload", autoReload);
        touchY("zl_CylinderTouchBegin", "touchBegin", 0);
        touchY("zl_CylinderTouchMove", "touchMove", 30);
        touchY("zl_CylinderTouchRollOut", "touchRollOut", 60);
        runSeconds(1);
        EXPECT_EQ(firing(), expected);
    }
    setGunFlag("autoReload", false);
    setGunFlag("isHalfCocked", true);
    touchY("zl_CylinderTouchBegin", "touchBegin", 0);
    touchY("zl_CylinderTouchRollOut", "touchRollOut", 29);
    runSeconds(1);
    EXPECT_EQ(firing(), expected) << "29 points do not spin it";

    // 36 steps through five frames a chamber: seven chambers, no click, and
    // the side view left on its second frame.
    touchY("zl_CylinderTouchBegin", "touchBegin", 0);
    touchY("zl_CylinderTouchRollOut", "touchRollOut", 30);
    runSeconds(1.5);
    EXPECT_EQ(firing(), std::fmod(expected - 1 + 7, 6) + 1);
    EXPECT_EQ(gunNumber(std::string(GetParam()->cylinder) + ".currentFrame"), 2);
    EXPECT_EQ(played(), Names{});
}

// Both ends of the draws: Math.random answers 0, then just below 1.
TEST_P(RevolverTest, AShotKicksBurstsAndSmokesFromTheDraws)
{
    const double top = 1 - 1e-12;
    const double burstX = GetParam()->smokeBurstX;
    const struct {
        double draw;
        double burstX;
        double burstAlpha;
        double fireAlpha;
        double scaleYSign;
    } shots[] = {{0, burstX + 200, 1, 1, 1}, {top, burstX + 200 - 200 * top, 1 - 0.5 * top, 1 - 0.65 * top, -1}};
    const double restX = gunNumber("stageGunX");
    const double restWidth = number(std::string(GetParam()->field) + ".width");
    for (const auto& s : shots) {
        SCOPED_TRACE(s.draw);
        randomValues({s.draw});
        takeTraces();
        arm("loaded");
        touchHandler("zl_TriggerBegin", "touchBegin", 0);
        const razuvez::Atom burst = callOnValue(value(gunField), "getChildAt", 0);
        EXPECT_EQ(text(burst), "[object muzzleSmoke_PuffRight]");
        EXPECT_NEAR(core->convertToNumber(read(burst, "x")), s.burstX, 1e-9);
        EXPECT_NEAR(core->convertToNumber(read(burst, "y")), -271, 1e-9);
        EXPECT_NEAR(core->convertToNumber(read(burst, "alpha")), s.burstAlpha, 1.0 / 256);
        EXPECT_GT(core->convertToNumber(read(burst, "scaleY")) * s.scaleYSign, 0);
        EXPECT_NEAR(gunNumber("mc_FireBurst.alpha"), s.fireAlpha, 1.0 / 256);
        const int top = int(gunNumber("numChildren")) - 1;
        const razuvez::Atom smoke = callOnValue(value(gunField), "getChildAt", top);
        EXPECT_EQ(text(smoke), "[object m4_SmokeEffect]");
        EXPECT_NEAR(core->convertToNumber(read(smoke, "x")), GetParam()->chamberSmokeX, 1e-9);
        EXPECT_NEAR(core->convertToNumber(read(smoke, "y")), GetParam()->chamberSmokeY, 1e-9);
        runFrames(4);
        EXPECT_NEAR(number(std::string(GetParam()->field) + ".x"), restX - gunNumber("recoilDistance"), 0.05)
            << "the kick is over in 0.06 s, to the twentieth of a pixel a position keeps";
        EXPECT_NEAR(gunNumber("recoilDistance"), restWidth / 20, 1e-9);
        EXPECT_NEAR(number(std::string(GetParam()->field) + ".rotation"), -7, 0.01);
        runSeconds(0.7);
        EXPECT_EQ(gunGet("mc_BarrelSmoke.visible"), "false") << "not before 1.06 s";
        EXPECT_EQ(childrenOf("muzzleSmoke_PuffRight") + childrenOf("m4_SmokeEffect"), 0);
        runSeconds(0.5);
        EXPECT_EQ(gunGet("mc_BarrelSmoke.visible"), "true") << "the barrel smokes from 1.06 s";
        const std::string traces = takeTraces();
        EXPECT_NE(traces.find("trying to make zephyl"), std::string::npos) << traces;
        EXPECT_NE(traces.find("trying to kill zephyl"), std::string::npos) << traces;
        runSeconds(6);
        EXPECT_EQ(gunGet("mc_BarrelSmoke.visible"), "false") << "and stops by 7.06 s";
    }
    EXPECT_EQ(gunNumber("bulletCount"), capAndBall() ? 0 : -2);

    // Without smoke: kick, torch and fire only; without the torch, no call.
    setGunFlag("simulateSmokeEffects", false);
    setGunFlag("enableCameraZephyl", false);
    takeTraces();
    arm("loaded");
    touchHandler("zl_TriggerBegin", "touchBegin", 0);
    EXPECT_EQ(childrenOf("muzzleSmoke_PuffRight") + childrenOf("m4_SmokeEffect"), 0);
    EXPECT_EQ(gunGet("mc_FireBurst.visible"), "true");
    runSeconds(1.3);
    EXPECT_EQ(gunGet("mc_BarrelSmoke.visible"), "false");
    EXPECT_EQ(takeTraces().find("zephyl"), std::string::npos);
}

// Leaving removes every listener the first frame added and stops the bolt
// timer, which would otherwise tick on unheard.
TEST_P(RevolverTest, LeavingStopsTheBoltTimer)
{
    EXPECT_EQ(callOn(gunField + ".boltTimer", "start"), "undefined");
    EXPECT_EQ(gunGet("boltTimer.running"), "true");
    EXPECT_EQ(gunCall("killAllEventMonitors"), "undefined");
    EXPECT_EQ(gunGet("boltTimer.running"), "false");
    for (const char* dispatcher : {"boltTimer", "mc_hitbox_Hammer", "mc_hitbox_Trigger", "hitbox_Cylinder"})
        EXPECT_EQ(callOn(gunField + "." + dispatcher, "hasEventListener",
                         {string(std::string(dispatcher) == "boltTimer" ? "timer" : "touchBegin")}),
                  "false")
            << dispatcher;
}

INSTANTIATE_TEST_SUITE_P(Revolvers, RevolverTest, testing::Values(&kCapAndBall, &kSingleAction),
                         [](const testing::TestParamInfo<const RevolverGun*>& info) {
                             return std::string(info.param->capAndBall ? "CapAndBall" : "SingleAction");
                         });

} // namespace
} // namespace vyr::game::test
