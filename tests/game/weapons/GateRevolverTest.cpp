// The single-action revolver's loading gate on its screen: the gate, the
// offered round, the ejector rod dragged by a finger within its bounds, the
// pushed-out round's flight with its trail and landing, and rapid fire that
// keeps the heap flat.

#include <algorithm>

#include "tests/game/weapons/RevolverFixture.h"

namespace vyr::game::test {
namespace {

using Names = std::vector<std::string>;

class GateRevolverTest : public RevolverFixture {
protected:
    void SetUp() override
    {
        RevolverFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(enterRevolver(kSingleAction));
    }

    void toggleGate() { touchHandler("zl_OpenGate", "touchBegin", 0); }

    // The rod put at x by the finger and the move handled.
    void rodAt(double x)
    {
        setGun("mc_EjectorRod.x", number(x));
        touchHandler("zl_DragChargingHandleMove", "touchMove", 0);
    }

    double home() { return gunNumber("ejectorClosed"); }
    double seat() { return gunNumber("chamberRoundInitialX"); }

    // The gate open on a chamber holding the status, nothing offered.
    void openOn(const char* status)
    {
        setText("activeRoundStatus", status);
        EXPECT_EQ(gunCall("setChamberRoundInvisible"), "undefined");
        toggleGate();
        runSeconds(0.3);
        played();
    }

    // Smoke dots not seen before; each is named as it is counted.
    int newDots()
    {
        int fresh = 0;
        const int children = int(gunNumber("numChildren"));
        for (int index = 0; index < children; ++index) {
            const razuvez::Atom child = callOnValue(value(gunField), "getChildAt", index);
            if (text(child) != "[object bullet_Smoke_Dot]")
                continue;
            EXPECT_TRUE(inCore([&] {
                if (text(read(child, "name")) != "counted") {
                    write(child, "name", string("counted"));
                    ++fresh;
                }
            }));
        }
        return fresh;
    }

    // The gate's chamber made to hold a spent case again and the rod's
    // push handled where it stands.
    void pushAnotherCase()
    {
        setText("activeRoundStatus", "spent");
        EXPECT_EQ(gunCall("setChamberRoundInvisible"), "undefined");
        rodAt(home() - 400);
    }

    void collectAll()
    {
        gc->collect(false, true);
        gc->finishLazySweep();
    }
};

// The gate toggles with its sounds and frames, and the 10 ms poll runs only
// while it is open; an empty chamber is offered a round, which a tap loads.
TEST_F(GateRevolverTest, TheOpenGateOffersARoundThatATapLoads)
{
    toggleGate();
    EXPECT_EQ(gunGet("mc_Gate.currentFrame"), "2");
    EXPECT_EQ(gunGet("boltTimer.running"), "true");
    runSeconds(0.6);
    EXPECT_EQ(gunGet("mc_ChamberRound.visible"), "true");
    EXPECT_EQ(gunNumber("mc_ChamberRound.x"), gunNumber("chamberRoundStagingX"));
    EXPECT_EQ(gunGet("hitbox_ChamberRound.visible"), "true");
    touchHandler("zl_LoadChamberRound", "touchBegin", 0);
    touchHandler("zl_LoadChamberRound", "touchBegin", 0);
    runSeconds(0.3);
    EXPECT_EQ(gunGet("activeRoundStatus"), "loaded");
    EXPECT_EQ(gunGet("mc_ChamberRound.visible"), "false");
    toggleGate();
    EXPECT_EQ(gunGet("mc_Gate.currentFrame"), "1");
    EXPECT_EQ(gunGet("boltTimer.running"), "false");
    EXPECT_EQ(played(), (Names{"SAA_Gate_Open", "SAA_Bullet_Insert", "SAA_Gate_Closed"}));
}

// While an offered round slides away its touch area is gone: a touch then
// makes nothing live of what the chamber holds.
TEST_F(GateRevolverTest, ARoundSlidingAwayTakesNoTouch)
{
    for (const char* held : {"spent", "loaded"}) {
        SCOPED_TRACE(held);
        setText("round02", held);
        openOn("unloaded");
        ASSERT_EQ(gunGet("hitbox_ChamberRound.visible"), "true");
        EXPECT_EQ(gunCall("advanceCurrentRoundCount"), "undefined");
        EXPECT_EQ(gunGet("hitbox_ChamberRound.visible"), "false");
        runSeconds(0.1);
        touchHandler("zl_LoadChamberRound", "touchBegin", 0);
        runSeconds(0.3);
        EXPECT_EQ(gunGet("mc_ChamberRound.visible"), "false") << "the offered round slid away";
        EXPECT_EQ(gunNumber("mc_ChamberRound.x"), gunNumber("chamberRoundHiddenX"));
        EXPECT_EQ(gunGet("activeRoundStatus"), held);
        EXPECT_EQ(gunGet("mc_ChamberRound.currentFrame"), std::string(held) == "spent" ? "2" : "1");
        EXPECT_EQ(played(), Names{});
        toggleGate();
        setGun("currentRound", number(2));
        setGun("currentLoadRound", number(1));
        setText("activeRound", "round01");
        setText("round02", "unloaded");
    }
}

// The finger drags the rod along x only, within 60 points of home with the
// gate closed and 440 with it open; let go, it goes home.
TEST_F(GateRevolverTest, TheRodFollowsTheFingerWithinTheGatesBounds)
{
    const double scale = gunNumber("scaleX");
    const double y = gunNumber("mc_EjectorRod.y");
    const struct {
        bool open;
        double travel;
        double lowest;
        double highest;
    } cases[] = {{false, 300, home() - 60, home() - 60}, {true, 300, home() - 440, home() - 100},
                 {true, 455, home() - 440, home() - 440}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.open ? "open " : "closed ") << c.travel);
        if ((gunGet("gateOpen") == "true") != c.open)
            toggleGate();
        runFrames(1);
        // The finger on the rod's knob, within the touch area over it.
        const StagePoint at = stagePoint("mc_EjectorRod", 0, 0);
        touchBegin(3, at.x, at.y);
        runFrames(1);
        // The first move starts the drag, from where the finger is then.
        touchMove(3, at.x - 1, at.y);
        runFrames(1);
        for (int step = 1; step <= 6; ++step) {
            touchMove(3, at.x - c.travel * scale * step / 6, at.y + step);
            runFrames(1);
        }
        EXPECT_GE(gunNumber("mc_EjectorRod.x"), c.lowest - 0.05);
        EXPECT_LE(gunNumber("mc_EjectorRod.x"), c.highest + 0.05);
        EXPECT_NEAR(gunNumber("mc_EjectorRod.y"), y, 0.05) << "y stays";
        touchEnd(3, at.x - c.travel * scale, at.y);
        runSeconds(0.3);
        EXPECT_EQ(gunNumber("mc_EjectorRod.x"), home());
    }
}

// The round shows under the rod past the dead zone, stays where a push
// leaves it, and past the eject line flies off as a fresh round is offered.
TEST_F(GateRevolverTest, TheRodPushesTheRoundOutAndItFliesOff)
{
    openOn("spent");
    rodAt(home() - 50);
    EXPECT_EQ(gunGet("mc_ChamberRound.visible"), "false") << "within the dead zone";
    rodAt(home() - 160);
    EXPECT_EQ(gunGet("mc_ChamberRound.visible"), "true");
    EXPECT_EQ(gunNumber("mc_ChamberRound.x"), seat() - 100);
    EXPECT_EQ(gunNumber("bulletDeadSpace"), 100);
    rodAt(home() - 20);
    rodAt(home() - 120);
    EXPECT_EQ(gunNumber("mc_ChamberRound.x"), seat() - 100) << "the rod back within the last push moves nothing";
    rodAt(home() - 250);
    EXPECT_EQ(gunNumber("mc_ChamberRound.x"), seat() - 190);
    randomValues({0, 0, 0, 0});
    rodAt(home() - 390);
    EXPECT_EQ(gunGet("activeRoundStatus"), "unloaded");
    EXPECT_EQ(childrenOf("Colt45_Bullet_All"), 2) << "the thrown case and the round at the gate";
    EXPECT_EQ(gunNumber("bulletDeadSpace"), 0);
    EXPECT_EQ(played(), (Names{"SAA_Ejector_Forward", "SAA_Bullet_Eject"})) << "the rod clicked home once";
    int mostDots = 0;
    for (int frame = 0; frame < 60; ++frame) {
        runFrames(1);
        mostDots = std::max(mostDots, childrenOf("bullet_Smoke_Dot"));
        EXPECT_LE(gunNumber("bulletSmokesStage"), 11);
    }
    EXPECT_GT(mostDots, 2) << "a spent case trails smoke";
    EXPECT_EQ(childrenOf("bullet_Smoke_Dot"), 0);
    EXPECT_EQ(childrenOf("Colt45_Bullet_All"), 1);
    EXPECT_EQ(played(), Names{"NineMM_Shell_Bounce_03"});
    EXPECT_EQ(gunGet("mc_ChamberRound.visible"), "true") << "a fresh round is offered";
    EXPECT_EQ(gunGet("mc_ChamberRound.currentFrame"), "1");
}

// A case flies half a second; its trail has twelve dots, each narrower,
// and however many cases fly, no dot starts while more than ten show.
TEST_F(GateRevolverTest, ATrailHasTwelveDotsAndTheStageAtMostElevenAtOnce)
{
    openOn("spent");
    randomValues({0.5});
    const double thrown = clock.nowMs() / 1000.0;
    rodAt(home() - 400);
    int dots = 0;
    double landed = 0;
    for (int frame = 0; frame < 60; ++frame) {
        runFrames(1);
        dots += newDots();
        for (const PlayedSound& sound : sounds.played)
            if (sound.name.rfind("NineMM_Shell_Bounce", 0) == 0)
                landed = sound.seconds - thrown;
    }
    EXPECT_EQ(dots, 12);
    EXPECT_GE(landed, 0.5);
    EXPECT_LT(landed, 0.5 + 2.0 / 60) << "it lands on the frame its flight ends";

    // Three cases thrown at once share the stage's allowance.
    played();
    pushAnotherCase();
    pushAnotherCase();
    pushAnotherCase();
    EXPECT_EQ(childrenOf("Colt45_Bullet_All"), 4) << "three in flight and the round at the gate";
    int most = 0;
    dots = 0;
    for (int frame = 0; frame < 60; ++frame) {
        runFrames(1);
        dots += newDots();
        most = std::max(most, childrenOf("bullet_Smoke_Dot"));
        EXPECT_EQ(gunNumber("bulletSmokesStage"), childrenOf("bullet_Smoke_Dot"));
    }
    EXPECT_EQ(most, 11) << "a dot starts while ten show, none while eleven do";
    EXPECT_LT(dots, 36);
    EXPECT_EQ(gunNumber("bulletSmokesStage"), 0);
}

// The landing sound splits its draw 32, 33 and 34 in 99; a live round
// flies without smoke.
TEST_F(GateRevolverTest, ALiveRoundLandsWithTheBounceItsDrawPicks)
{
    const struct {
        double draw;
        const char* bounce;
    } cases[] = {{1 - 1e-12, "NineMM_Shell_Bounce_01"}, {0.6768, "NineMM_Shell_Bounce_01"},
                 {0.6767, "NineMM_Shell_Bounce_02"},    {0.3435, "NineMM_Shell_Bounce_02"},
                 {0.3434, "NineMM_Shell_Bounce_03"},    {0, "NineMM_Shell_Bounce_03"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.draw);
        openOn("loaded");
        randomValues({0.5, 0.5, 0.5, c.draw});
        rodAt(home() - 400);
        for (int frame = 0; frame < 40; ++frame) {
            runFrames(1);
            EXPECT_EQ(childrenOf("bullet_Smoke_Dot"), 0);
        }
        EXPECT_EQ(played(), (Names{"SAA_Bullet_Eject", c.bounce}));
        toggleGate();
        runSeconds(0.3);
    }
}

// Five shots a second for a minute with smoke on: after a full collection
// the heap is where it was after the first ten seconds.
TEST_F(GateRevolverTest, RapidFireKeepsTheHeapFlat)
{
    setGunFlag("unlimitedAmmo", true);
    setText("round02", "loaded");
    uint64_t settled = 0;
    for (int shot = 0; shot < 300; ++shot) {
        setGun("mc_Hammer.rotation", number(-50));
        setGunFlag("isCocked", true);
        pull();
        runFrames(12);
        if (shot == 50 || shot == 299) {
            runSeconds(8);
            collectAll();
            collectAll();
            if (shot == 50)
                settled = gc->bytesInUse();
        }
    }
    EXPECT_EQ(gunNumber("bulletCount"), -300);
    EXPECT_LE(gc->bytesInUse(), settled + settled / 33) << "within 3 % of the heap after the first shots";
}

} // namespace
} // namespace vyr::game::test
