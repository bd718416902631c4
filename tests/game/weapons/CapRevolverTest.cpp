// The cap-and-ball revolver's own parts on its screen: the front view of the
// cylinder and its side caps and balls, loading at the gate at half cock,
// and the loading lever that rams the chamber behind the gate.

#include <sstream>

#include "tests/game/weapons/RevolverFixture.h"

namespace vyr::game::test {
namespace {

using Names = std::vector<std::string>;

class CapRevolverTest : public RevolverFixture {
protected:
    void SetUp() override
    {
        RevolverFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(enterRevolver(kCapAndBall));
    }

    // The alphas of the six side caps (or balls), in chamber order.
    std::string alphas(const char* holder)
    {
        std::ostringstream shown;
        for (int chamber = 1; chamber <= 6; ++chamber)
            shown << (chamber > 1 ? " " : "") << gunGet(std::string("mc_Crane.") + holder + ".mc_Bullet_0" +
                                                         char('0' + chamber) + ".alpha");
        return shown.str();
    }

    bool sideShows(const char* holder, int chamber)
    {
        return gunGet(std::string("mc_Crane.") + holder + ".mc_Bullet_0" + char('0' + chamber) + ".visible") == "true";
    }

    // The hammer drawn to half cock by the finger (which turns the cylinder
    // once) and settled there, the gate's poll run.
    void drawToHalfCock()
    {
        dragHammer(-50);
        runSeconds(0.8);
    }

    void tapItem(const char* handler) { touchHandler(handler, "touchBegin", 0); }

    void moveLever(double x) { touchHandler("zl_PushRod_TouchMove", "touchMove", x); }
};

// The sector the front view's rotation falls in sets each chamber's side
// cap and ball alpha; at a sector's edge the higher sector applies.
TEST_F(CapRevolverTest, TheFrontViewsSectorSetsTheSideAlphas)
{
    const struct {
        double rotation;
        const char* caps;
        const char* balls;
    } cases[] = {
        {0, "1 0.5 0 0 0.5 1", "1 0 0 0 0.5 1"},     {60, "1 1 0.5 0 0 0.5", "1 1 0 0 0 0.5"},
        {120, "0.5 1 1 0.5 0 0", "0.5 1 1 0 0 0"},   {180, "0 0.5 1 1 0.5 0", "0 0.5 1 1 0 0"},
        {-60, "0.5 0 0 0.5 1 1", "0 0 0 0.5 1 1"},   {-120, "0 0 0.5 1 1 0.5", "0 0 0.5 1 1 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        setGun("mc_Cylinder_Front_All.rotation", number(c.rotation));
        EXPECT_EQ(gunCall("hideCapsBasedOnRotation"), "undefined");
        EXPECT_EQ(alphas("mc_Bullets"), c.caps);
        EXPECT_EQ(alphas("mc_Balls"), c.balls);
    }
    // Each of an advance's five steps turns the front view 12 degrees.
    setGun("mc_Cylinder_Front_All.rotation", number(0));
    setGunFlag("isHalfCocked", true);
    touchY("zl_CylinderTouchBegin", "touchBegin", 0);
    touchY("zl_CylinderTouchMove", "touchMove", 15);
    runSeconds(0.5);
    EXPECT_EQ(gunNumber("mc_Cylinder_Front_All.rotation"), 60);
    EXPECT_EQ(alphas("mc_Bullets"), "1 1 0.5 0 0 0.5");
    EXPECT_EQ(firing(), 3);
    EXPECT_EQ(gunGet("currentLoadRound"), "1");
    EXPECT_EQ(gunGet("activeRound"), "round01");
}

// At half cock the gate offers the cap and the powder; the powder taken,
// the ball comes once the powder has gone; each tap charges the chamber at
// the gate, and the side view shows what went in.
TEST_F(CapRevolverTest, TheGateOffersWhatTheChamberNeedsAtHalfCock)
{
    drawToHalfCock();
    EXPECT_EQ(played(), (Names{"ColtNavy_Half_Cock", "ColtNavy_Cylinder_Advance"}));
    EXPECT_EQ(gunGet("mc_Hammer.rotation"), "-25");
    EXPECT_EQ(gunGet("boltTimer.running"), "true");
    EXPECT_EQ(gunGet("activeRound"), "round01");
    EXPECT_EQ(gunGet("mc_ChamberRound.visible"), "true");
    EXPECT_EQ(gunNumber("mc_ChamberRound.x"), gunNumber("chamberRoundStagingX"));
    EXPECT_EQ(gunGet("mc_PanPrimer.visible"), "true");
    EXPECT_EQ(gunGet("mc_BallRound.visible"), "false");

    tapItem("zl_LoadChamberBall");
    EXPECT_EQ(gunGet("activeBallStatus"), "unprimed") << "no ball goes in before the powder";
    tapItem("zl_PrimePan_Begin");
    tapItem("zl_PrimePan_Begin");
    EXPECT_EQ(played(), Names{"Flintlock_PrimePan"}) << "the powder pours once";
    EXPECT_EQ(gunGet("activeBallStatus"), "primed");
    bool poured = false;
    for (int frame = 0; frame < 30; ++frame) {
        runFrames(1);
        poured = poured || gunNumber("mc_PanPrimer.x") == 824;
    }
    EXPECT_TRUE(poured) << "the powder pours at x 824";
    EXPECT_EQ(gunGet("mc_BallRound.visible"), "false") << "not while the powder shows";
    runSeconds(0.6);
    EXPECT_EQ(gunGet("mc_BallRound.visible"), "true");
    tapItem("zl_LoadChamberBall");
    tapItem("zl_LoadChamberRound");
    tapItem("zl_LoadChamberRound");
    EXPECT_EQ(played(), (Names{"ColtNavy_Ball", "ColtNavy_Cap"})) << "each goes in once";
    runSeconds(0.4);
    EXPECT_EQ(gunGet("activeBallStatus"), "loaded");
    EXPECT_EQ(gunGet("activeRoundStatus"), "loaded");
    EXPECT_TRUE(sideShows("mc_Bullets", 1));
    EXPECT_TRUE(sideShows("mc_Balls", 1));
    EXPECT_EQ(gunGet("mc_ChamberRound.visible"), "false");

    // Away from half cock the poll offers nothing.
    setGun("mc_Hammer.rotation", number(-24.5));
    setText("activeRoundStatus", "unloaded");
    runSeconds(0.3);
    EXPECT_EQ(gunGet("mc_ChamberRound.visible"), "false");
}

// An item tapped as the cylinder turns goes into the chamber it was offered
// to, and a ball sliding away from a chamber that needs none is not taken.
TEST_F(CapRevolverTest, AnItemGoesOnlyIntoTheChamberThatTookIt)
{
    drawToHalfCock();
    tapItem("zl_LoadChamberRound");
    touchY("zl_CylinderTouchBegin", "touchBegin", 0);
    touchY("zl_CylinderTouchMove", "touchMove", 15);
    runSeconds(0.5);
    EXPECT_TRUE(sideShows("mc_Bullets", 1)) << "the cap shows on the chamber it went into";
    EXPECT_FALSE(sideShows("mc_Bullets", 2));
    EXPECT_EQ(gunGet("round01"), "loaded");
    EXPECT_EQ(gunGet("activeRound"), "round02");

    // Chamber 2 primed: its ball is offered; turning on to an empty chamber
    // slides the ball away, and a tap during the slide charges nothing.
    tapItem("zl_PrimePan_Begin");
    runSeconds(1.2);
    ASSERT_EQ(gunGet("mc_BallRound.visible"), "true");
    touchY("zl_CylinderTouchMove", "touchMove", 30);
    runSeconds(0.15);
    tapItem("zl_LoadChamberBall");
    runSeconds(0.5);
    EXPECT_EQ(gunGet("activeRound"), "round03");
    EXPECT_EQ(gunGet("activeBallStatus"), "unprimed");
    EXPECT_EQ(gunGet("ball02"), "primed");
    EXPECT_FALSE(sideShows("mc_Balls", 2));
    EXPECT_FALSE(sideShows("mc_Balls", 3));

    // Chamber 3 primed and its ball tapped just before the cylinder turns
    // on: the ball shows on chamber 3.
    tapItem("zl_PrimePan_Begin");
    runSeconds(1.2);
    ASSERT_EQ(gunGet("mc_BallRound.visible"), "true");
    tapItem("zl_LoadChamberBall");
    touchY("zl_CylinderTouchMove", "touchMove", 45);
    runSeconds(0.5);
    EXPECT_EQ(gunGet("activeRound"), "round04");
    EXPECT_EQ(gunGet("ball03"), "loaded");
    EXPECT_TRUE(sideShows("mc_Balls", 3));
    EXPECT_FALSE(sideShows("mc_Balls", 4));
}

// Three degrees a point, moving left pushes it down; past 50 it rams the
// chamber behind the gate, once; each end sounds once a sweep.
TEST_F(CapRevolverTest, TheLeverRamsTheChamberBehindTheGate)
{
    const double rammerHome = gunNumber("mc_PushRod.x");
    setText("ball05", "loaded");
    setText("ball04", "primed");
    setGun("currentLoadRound", number(6));
    touchHandler("zl_PushRod_TouchBegin", "touchBegin", 0);
    moveLever(-10);
    EXPECT_EQ(gunNumber("mc_EjectorRod.rotation"), 30);
    EXPECT_EQ(gunNumber("mc_PushRod.x"), rammerHome - 60);
    EXPECT_EQ(gunGet("ball05"), "loaded");
    for (double x = -11; x >= -40; --x)
        moveLever(x);
    EXPECT_EQ(gunNumber("mc_EjectorRod.rotation"), 100);
    EXPECT_EQ(gunGet("ball05"), "jammed");
    EXPECT_EQ(gunGet("ball04"), "primed");
    for (double x = -40; x <= 1; ++x)
        moveLever(x);
    EXPECT_EQ(gunNumber("mc_EjectorRod.rotation"), 0);
    EXPECT_EQ(played(), (Names{"ColtNavy_Ramrod_Down", "ColtNavy_Ramrod_Up"}));
    touchHandler("zl_PushRod_TouchEnd", "touchEnd", 0);

    // The gate's chamber 1 rams chamber 6.
    setText("ball06", "loaded");
    setGun("currentLoadRound", number(1));
    touchHandler("zl_PushRod_TouchBegin", "touchBegin", 0);
    moveLever(-20);
    touchHandler("zl_PushRod_TouchEnd", "touchEnd", -20);
    EXPECT_EQ(gunGet("ball06"), "jammed");
    runSeconds(0.2);
    EXPECT_EQ(gunNumber("mc_EjectorRod.rotation"), 100) << "let go past half way it settles down";

    // Down, it blocks the cylinder and throws a drawn hammer back.
    setGunFlag("isHalfCocked", true);
    touchY("zl_CylinderTouchBegin", "touchBegin", 0);
    touchY("zl_CylinderTouchMove", "touchMove", 15);
    runSeconds(0.3);
    EXPECT_EQ(firing(), 2);
    setGunFlag("isHalfCocked", false);
    dragHammer(-60, false);
    runSeconds(0.2);
    EXPECT_EQ(gunNumber("mc_Hammer.rotation"), 0);
    EXPECT_EQ(firing(), 2);
}

} // namespace
} // namespace vyr::game::test
