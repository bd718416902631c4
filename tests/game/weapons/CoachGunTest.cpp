// The coach gun's set-up, hammers, triggers and shot: fingers on its touch
// areas through the shell's input, the handlers' thresholds with events made
// for them, what shows on the stage, what is played and what the torch is
// told.

#include <algorithm>

#include "tests/game/weapons/CoachGunFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// Works a freshly placed gun either by fingers on its touch areas or by calling its handlers with
// made events, then reads the outcome back as field text, played sounds and traces. A shot is made
// from the same steps wherever one is needed: a full shell in its seat, isCocked set, and
// pullTrigger called with a made touch. Loops that load through seatShells end each round with
// resetRound01, so that the next shot doesn't meet the shell just spent. Sounds and traces are
// taken between steps, so that each check sees just what its own step caused.
class CoachGunTest : public CoachGunFixture {
protected:
    void SetUp() override
    {
        CoachGunFixture::SetUp();
        // A failed ASSERT inside placeGun returns from that helper alone. The macro makes SetUp
        // stop as well, and googletest then skips the test body instead of running it on a gun
        // that isn't there.
        ASSERT_NO_FATAL_FAILURE(placeGun());
    }

    // The extreme x and rotation of the placed gun over the next frames.
    std::pair<double, double> recoilExtremes(double seconds, double sign)
    {
        // Starting from the present reading means that a gun which never moves gives back its
        // resting values. The peak is sampled once a frame, 60 to the second, so 0.1 s looks at
        // six frames.
        double x = gunNumber("x");
        double rotation = gunNumber("rotation");
        for (int64_t frame = 0; frame < int64_t(seconds * 60); ++frame) {
            runFrames(1);
            // With sign 1 the recoil goes towards smaller x and negative rotation, so the extreme
            // is the minimum; the flipped gun recoils the other way and needs the maximum.
            x = sign > 0 ? std::min(x, gunNumber("x")) : std::max(x, gunNumber("x"));
            rotation = sign > 0 ? std::min(rotation, gunNumber("rotation")) : std::max(rotation, gunNumber("rotation"));
        }
        return {x, rotation};
    }

    size_t countTraces(const std::string& traces, const std::string& line)
    {
        size_t count = 0;
        // The search goes on one character past each match, and it finds the text anywhere, not
        // just as a whole line.
        for (size_t at = traces.find(line); at != std::string::npos; at = traces.find(line, at + 1))
            ++count;
        return count;
    }
};

TEST_F(CoachGunTest, TheSetUpLeavesTheGunClosedEmptyAndQuiet)
{
    // Values are compared as the text the gun's runtime gives them, so an unset field reads "null"
    // and an object reads by its class name.
    const struct {
        const char* field;
        std::string value;
    } fields[] = {
        {"isCocked", "false"}, {"isCockedRear", "false"}, {"barrelOpen", "false"}, {"barrelIsAnimating", "false"},
        {"round01IsLoaded", "false"}, {"round02IsLoaded", "false"}, {"spentRound", "true"},
        {"autoReload", "false"}, {"useAccelerometer", "true"}, {"unlimitedAmmo", "false"},
        {"simulateSmokeEffects", "true"}, {"enableCameraZephyl", "true"}, {"tweenInRoundsSpeed", "0.3"},
        {"tweenOutRoundsSpeed", "0.3"}, {"bulletStagingAlpha", "0.5"}, {"smokeScaleY", "1"},
        {"bulletSmokesStage", "0"}, {"barrelSmokeFPS", "0.05"}, {"accelUpdateInterval", "100000"},
        {"accelUpdateInterval2", "100000"}, {"stageGunRotation", "0"}, {"stageGunX", "328"},
        {"initialBarrelFingerLocationX", "null"}, {"ejectSFXArray.length", "3"},
        {"mc_FireBurst.alpha", "0"}, {"mc_BarrelSmoke.visible", "false"}, {"mc_Frame.mouseEnabled", "false"},
        {"mc_Lever.currentFrameLabel", "closed"}, {"main_Accelerometer", "[object Accelerometer]"},
        {"constants_Accelerometer", "[object Accelerometer]"},
    };
    for (const auto& c : fields)
        EXPECT_EQ(gunGet(c.field), c.value) << c.field;
    // The shells' three places lie on one line towards smaller x: the seat, the waiting place 250
    // before it and the hidden place 600 before it.
    EXPECT_DOUBLE_EQ(gunNumber("chamberRoundStagingX"), gunNumber("chamberRoundInitialX") - 250);
    EXPECT_DOUBLE_EQ(gunNumber("chamberRoundHiddenX"), gunNumber("chamberRoundInitialX") - 600);
    // Both shells stand on their full frame although the gun is empty. Being invisible and at the
    // hidden x is what marks them as not loaded.
    for (const char* shell : {"mc_Barrels.mc_Bullet_01", "mc_Barrels.mc_Bullet_02"}) {
        EXPECT_EQ(gunGet(std::string(shell) + ".visible"), "false") << shell;
        EXPECT_EQ(gunGet(std::string(shell) + ".currentFrameLabel"), "pistol1911_Full") << shell;
        EXPECT_DOUBLE_EQ(gunNumber(std::string(shell) + ".x"), gunNumber("chamberRoundHiddenX")) << shell;
    }
    EXPECT_EQ(get("stage_CoachGun.parent"), "[object MainTimeline]");
}

TEST_F(CoachGunTest, EachHammerSwipeCocksOrLowersOneHammerFrontFirst)
{
    // The rows are one sequence on one gun, and each starts from the hammers the row before left.
    // The third and sixth swipes find no hammer left to move, so they expect silence; changing the
    // order changes the expected angles.
    const struct {
        double dx;
        const char* sound;  // null: nothing happens
        const char* front;
        const char* rear;
    } swipes[] = {
        {-30, "CoachGun_Cock", "-45", "0"},    {-30, "CoachGun_Cock", "-45", "-45"}, {-30, nullptr, "-45", "-45"},
        {30, "CoachGun_DeCock", "0", "-45"},   {30, "CoachGun_DeCock", "0", "0"},    {30, nullptr, "0", "0"},
    };
    int32_t id = 1;
    for (const auto& s : swipes) {
        SCOPED_TRACE(testing::Message() << "swipe " << id << " by " << s.dx);
        swipe(id++, "mc_hitbox_Hammer", s.dx, 0);
        // Longer than either hammer motion, 0.25 s to cock and 0.35 s to lower, so the rotations
        // are read at rest.
        runSeconds(0.4);
        const std::vector<std::string> played = sounds.take();
        if (s.sound)
            EXPECT_EQ(played, std::vector<std::string>{s.sound});
        else
            EXPECT_TRUE(played.empty());
        EXPECT_EQ(gunGet("mc_Hammer.rotation"), s.front);
        EXPECT_EQ(gunGet("mc_Hammer_Rear.rotation"), s.rear);
    }
}

TEST_F(CoachGunTest, HammerSwipesActAtMoreThanTenAndOncePerTouch)
{
    // Moves are measured from a touch at x 100: a move to 90 is exactly ten and does nothing,
    // while 89.5 cocks. The moves to the right show that passing the threshold that way never
    // cocks a lowered hammer.
    const struct {
        double move;
        bool cocks;
    } moves[] = {{-10, false}, {-10.5, true}, {10, false}, {10.5, false}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.move);
        // Both flags are cleared for each row, since the hammer cocked by the -10.5 row would
        // otherwise make the rows after it read "true".
        setGunFlag("isCocked", false);
        setGunFlag("isCockedRear", false);
        EXPECT_EQ(gunCall("zl_RegisterInitialHammerTouch", {touchEvent("touchBegin", 100, 0)}), "undefined");
        EXPECT_EQ(gunCall("zl_FingerMovesUpOrDownHammer", {touchEvent("touchMove", 100 + m.move, 0)}), "undefined");
        EXPECT_EQ(gunGet("isCocked"), m.cocks ? "true" : "false");
    }
    // A cock ends what the touch can do: dragging on along it, further
    // left towards the rear hammer or back right over the cocked one, does
    // nothing more.
    setGunFlag("isCocked", false);
    setGunFlag("isCockedRear", false);
    EXPECT_EQ(gunCall("zl_RegisterInitialHammerTouch", {touchEvent("touchBegin", 100, 0)}), "undefined");
    // The first move, 11 to the left, cocks the front hammer. The other two are 40 to the left and
    // 50 to the right of the start, both well past ten, so only the limit of one action per touch
    // can hold them back.
    for (double x : {89.0, 60.0, 150.0}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(gunCall("zl_FingerMovesUpOrDownHammer", {touchEvent("touchMove", x, 0)}), "undefined");
        EXPECT_EQ(gunGet("isCocked") + " " + gunGet("isCockedRear"), "true false");
    }
}

TEST_F(CoachGunTest, ATriggerWhoseHammerIsDownClicksAndClicksBack)
{
    // No hammer has been cocked here, so a pull can give the trigger's own click and nothing from
    // a falling hammer. The two triggers turn by different angles, 15 and 10.
    const struct {
        const char* area;
        const char* trigger;
        const char* pulled;
        const char* release;
    } triggers[] = {{"mc_hitbox_Trigger", "mc_Trigger", "15", "releaseTrigger"},
                    {"mc_hitbox_Trigger_Rear", "mc_Trigger_Rear", "10", "releaseTriggerRear"}};
    int32_t id = 1;
    for (const auto& t : triggers) {
        SCOPED_TRACE(t.area);
        const StagePoint trigger = centreOf(t.area);
        touchBegin(id, trigger.x, trigger.y);
        runSeconds(0.2);
        EXPECT_EQ(sounds.take(), std::vector<std::string>{"CoachGun_Trigger_Press"});
        EXPECT_EQ(gunGet(std::string(t.trigger) + ".rotation"), t.pulled);
        touchEnd(id++, trigger.x, trigger.y);
        runSeconds(0.3);
        // The end and the roll-out that follows it both reach the release.
        const std::vector<std::string> released = sounds.take();
        // How many release clicks come is left open, but there must be at least one: all_of is
        // true for an empty list, so without this line a silent release would pass.
        ASSERT_FALSE(released.empty());
        EXPECT_TRUE(std::all_of(released.begin(), released.end(),
                                [](const std::string& name) { return name == "CoachGun_Trigger_Release"; }));
        EXPECT_EQ(gunGet(std::string(t.trigger) + ".rotation"), "0");
        // Let go before it turned past a degree: no click back.
        EXPECT_EQ(gunCall(t.release, {touchEvent("touchEnd", 0, 0)}), "undefined");
        EXPECT_TRUE(sounds.take().empty());
    }
}

TEST_F(CoachGunTest, AFallingHammerFiresOnlyASeatedUnfiredShellInClosedBarrels)
{
    // Each row changes one condition of the first. The open flag and the barrels' angle are set
    // apart from each other, which shows that either one alone prevents the shot: the flag at
    // angle 0, or an angle of 1 with the flag off.
    const struct {
        const char* name;
        bool open;
        const char* frame;
        double offset;  // from the seat
        double barrels;
        bool unlimited;
        bool fires;
        const char* after;
    } cases[] = {
        {"seated", false, "pistol1911_Full", 0, 0, false, true, "pistol1911_Spent"},
        {"within 3 of the seat", false, "pistol1911_Full", -3, 0, false, true, "pistol1911_Spent"},
        {"further out", false, "pistol1911_Full", -3.5, 0, false, false, "pistol1911_Full"},
        {"spent", false, "pistol1911_Spent", 0, 0, false, false, "pistol1911_Spent"},
        {"barrels open", true, "pistol1911_Full", 0, 0, false, false, "pistol1911_Full"},
        {"barrels at 0.9", false, "pistol1911_Full", 0, 0.9, false, true, "pistol1911_Spent"},
        {"barrels at 1", false, "pistol1911_Full", 0, 1, false, false, "pistol1911_Full"},
        {"unlimited", false, "pistol1911_Full", 0, 0, true, true, "pistol1911_Full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setGunFlag("isCocked", true);
        setGunFlag("barrelOpen", c.open);
        setGunFlag("unlimitedAmmo", c.unlimited);
        setGun("mc_Barrels.rotation", number(c.barrels));
        // The shell's frame label is its state, full or spent. Frame and x are set directly, so
        // that a spent or badly seated shell can be tried without firing first.
        EXPECT_EQ(callOn("stage_CoachGun.mc_Barrels.mc_Bullet_01", "gotoAndStop", {string(c.frame)}), "undefined");
        setGun("mc_Barrels.mc_Bullet_01.x", number(gunNumber("chamberRoundInitialX") + c.offset));
        EXPECT_EQ(gunCall("pullTrigger", {touchEvent("touchBegin", 0, 0)}), "undefined");
        // The falling hammer sounds the dry fire whether or not a shot follows. A shot adds its
        // own sound after it, so the order in the list matters.
        std::vector<std::string> expected{"CoachGun_Dry_Fire"};
        if (c.fires)
            expected.push_back("CoachGun_Fire");
        EXPECT_EQ(sounds.take(), expected);
        EXPECT_EQ(gunGet("isCocked"), "false");
        EXPECT_EQ(gunGet("mc_Barrels.mc_Bullet_01.currentFrameLabel"), c.after);
        // Lets the recoil, over at 0.45 s, come to its end and drops whatever was played
        // meanwhile, so that the next row's list starts empty.
        runSeconds(0.6);
        sounds.take();
    }
}

TEST_F(CoachGunTest, AShotKicksTheGunBackAndTurnsItThenReturnsMirroredWhenFlipped)
{
    const struct {
        double scaleX;
        double sign;
    } facings[] = {{0.4, 1}, {-0.4, -1}};
    for (const auto& f : facings) {
        SCOPED_TRACE(f.scaleX);
        setGun("scaleX", number(f.scaleX));
        EXPECT_EQ(gunCall("updateTrelbowStageX"), "undefined");
        // Rest and width are read after the gun is flipped and before it fires, because the
        // expected kick is worked out from them and a display object's width changes while it is
        // turned.
        const double restX = gunNumber("x");
        const double width = gunNumber("width");
        seatShells(true, false);
        setGunFlag("isCocked", true);
        EXPECT_EQ(gunCall("pullTrigger", {touchEvent("touchBegin", 0, 0)}), "undefined");
        // The kick ends at 0.05 s, so six frames hold its peak and the start of the return.
        const auto [x, rotation] = recoilExtremes(0.1, f.sign);
        // Positions are kept in twentieths of a pixel.
        EXPECT_NEAR(x, restX - f.sign * width / 18, 0.05);
        EXPECT_NEAR(rotation, -8 * f.sign, 1e-6);
        runSeconds(0.5);
        EXPECT_DOUBLE_EQ(gunNumber("x"), restX);
        EXPECT_EQ(gunGet("rotation"), "0");
        EXPECT_EQ(gunCall("resetRound01"), "undefined");
    }
}

TEST_F(CoachGunTest, TheTorchLightsOncePerShotAndGoesOutAtTheReturnOnlyWhenOn)
{
    // The camera taken for the torch, as the menu's torch option does.
    set("cameraAccessNeeded", razuvez::trueAtom);
    EXPECT_EQ(call("zl_makeZephylCall"), "undefined");
    // With the torch off neither trace may appear, so the return must not try to put out a torch
    // that the shot never lit.
    for (bool torch : {true, false}) {
        SCOPED_TRACE(torch);
        setGunFlag("enableCameraZephyl", torch);
        for (int shot = 0; shot < 2; ++shot) {
            seatShells(true, false);
            setGunFlag("isCocked", true);
            // Empties the traces so that the counts belong to this shot alone. Firing twice for
            // each setting shows that the second shot lights the torch and puts it out just as the
            // first does.
            takeTraces();
            EXPECT_EQ(gunCall("pullTrigger", {touchEvent("touchBegin", 0, 0)}), "undefined");
            runSeconds(0.6);
            const std::string traces = takeTraces();
            EXPECT_EQ(countTraces(traces, "trying to make zephyl"), torch ? 1u : 0u) << traces;
            EXPECT_EQ(countTraces(traces, "trying to kill zephyl"), torch ? 1u : 0u) << traces;
            EXPECT_EQ(gunCall("resetRound01"), "undefined");
        }
    }
}

TEST_F(CoachGunTest, ThePuffAndTheFireTakeTheirAlphaFromTheDrawsAndPuffsAlternate)
{
    // The draw lowers the alpha in proportion: 0.999 gives 1 - 0.4995, about 0.5, for the puff and
    // 1 - 0.64935, about 0.35, for the fire. The rows run in order on one gun, and the second puff
    // is expected upside down.
    const struct {
        double draw;
        double puffAlpha;
        double fireAlpha;
        double scaleYSign;
    } shots[] = {{0, 1, 1, 1}, {0.999, 1 - 0.999 * 0.5, 1 - 0.999 * 0.65, -1}};
    for (const auto& s : shots) {
        SCOPED_TRACE(s.draw);
        randomValues({s.draw});
        seatShells(true, false);
        setGunFlag("isCocked", true);
        EXPECT_EQ(gunCall("pullTrigger", {touchEvent("touchBegin", 0, 0)}), "undefined");
        const std::string puff = "stage_CoachGun.puffUnderTest";
        // The puff has no field of its own on the gun, so it is fetched as child 0, the rearmost
        // in the display list, and written to a new property that paths can reach. argv[0] is the
        // receiver, which the argument count of 1 leaves out.
        EXPECT_TRUE(inCore([&] {
            const Atom gun = value("stage_CoachGun");
            Atom argv[] = {gun, razuvez::intAtom(0)};
            write(gun, "puffUnderTest", razuvez::atomObject(read(gun, "getChildAt"))->call(1, argv));
        })) << raisedText;
        EXPECT_EQ(get(puff), "[object muzzleSmoke_PuffRight]");
        EXPECT_EQ(get(puff + ".x"), "1679");
        EXPECT_EQ(get(puff + ".y"), "-103");
        EXPECT_NEAR(number(puff + ".width"), 2183, 0.05);
        EXPECT_NEAR(number(puff + ".height"), 1048, 0.05);
        // Alpha is kept in 256ths.
        EXPECT_NEAR(number(puff + ".alpha"), s.puffAlpha, 1.0 / 256);
        EXPECT_GT(number(puff + ".scaleY") * s.scaleYSign, 0);
        // No frame has run since the pull, so these are the values the shot itself set, before any
        // fade can change them.
        EXPECT_NEAR(gunNumber("mc_FireBurst.alpha"), s.fireAlpha, 1.0 / 256);
        EXPECT_EQ(gunGet("mc_FireBurst.visible"), "true");
        runSeconds(0.7);
        // The reference kept in puffUnderTest is what lets the parent be read after the puff has
        // left the stage.
        EXPECT_EQ(get(puff + ".parent"), "null") << "gone when its timeline ended";
        EXPECT_EQ(gunCall("resetRound01"), "undefined");
    }
}

TEST_F(CoachGunTest, WithoutSmokeEffectsNoPuffShowsButTheFireDoes)
{
    setGunFlag("simulateSmokeEffects", false);
    const std::string children = gunGet("numChildren");
    seatShells(true, false);
    setGunFlag("isCocked", true);
    EXPECT_EQ(gunCall("pullTrigger", {touchEvent("touchBegin", 0, 0)}), "undefined");
    // Compared before any frame runs, when a puff would still be among the children.
    EXPECT_EQ(gunGet("numChildren"), children);
    EXPECT_EQ(gunGet("mc_FireBurst.visible"), "true");
    // Barrel smoke would start about 1.05 s after the shot, so at 2 s the flag would be set if it
    // had been started.
    runSeconds(2);
    EXPECT_EQ(gunGet("smokeAnimationActive"), "false");
}

TEST_F(CoachGunTest, BarrelSmokeCurlsASecondAfterTheReturnFadesAndStops)
{
    seatShells(true, false);
    setGunFlag("isCocked", true);
    EXPECT_EQ(gunCall("pullTrigger", {touchEvent("touchBegin", 0, 0)}), "undefined");
    // The smoke is due a second after the 0.05 s kick, at 1.05 s, so it is still waiting at 1.0 s
    // and running at 1.1 s.
    runSeconds(1.0);
    EXPECT_EQ(gunGet("smokeAnimationActive"), "false") << "still pending at 1 s";
    runSeconds(0.1);
    EXPECT_EQ(gunGet("smokeAnimationActive"), "true");
    EXPECT_EQ(gunGet("mc_BarrelSmoke.visible"), "true");
    const int first = int(gunNumber("mc_BarrelSmoke.currentFrame"));
    runSeconds(0.1);
    EXPECT_NE(int(gunNumber("mc_BarrelSmoke.currentFrame")), first) << "a frame every 0.05 s";
    // Now 4.2 s after the shot, between the end of the fade-in at 4.05 s and the start of the
    // fade-out at 5.05 s.
    runSeconds(3);
    EXPECT_NEAR(gunNumber("mc_BarrelSmoke.alpha"), 0.4, 0.01) << "faded in over 3 s, held";
    runSeconds(3.2);
    EXPECT_EQ(gunGet("smokeAnimationActive"), "false");
    EXPECT_EQ(gunGet("mc_BarrelSmoke.visible"), "false");
}

TEST_F(CoachGunTest, AShotOpeningOrTearDownCancelsBarrelSmokeAPendingStartToo)
{
    const char* cancels[] = {"openBarrel", "killAllEventMonitors", "fireBarrels"};
    for (const char* cancel : cancels) {
        SCOPED_TRACE(cancel);
        // At 0.5 s the smoke is still waiting to start, and at 2.0 s it is already fading in, so
        // each way of cancelling is tried on both.
        for (double at : {0.5, 2.0}) {
            SCOPED_TRACE(at);
            seatShells(true, false);
            setGunFlag("isCocked", true);
            EXPECT_EQ(gunCall("pullTrigger", {touchEvent("touchBegin", 0, 0)}), "undefined");
            runSeconds(at);
            EXPECT_EQ(gunCall(cancel), "undefined");
            const bool refired = std::string(cancel) == "fireBarrels";
            // fireBarrels is a shot and brings smoke of its own about a second later, so it is
            // checked after 0.2 s. The others wait 2 s, long enough for a start that was not
            // cancelled to show itself.
            runSeconds(refired ? 0.2 : 2);
            EXPECT_EQ(gunGet("smokeAnimationActive"), "false");
            EXPECT_EQ(gunGet("mc_BarrelSmoke.visible"), "false");
            if (std::string(cancel) == "openBarrel")
                EXPECT_EQ(gunCall("openBarrel"), "undefined");
            // Nine seconds outlast the new shot's smoke, which ends about seven seconds after
            // firing, so none of it reaches the next round.
            runSeconds(refired ? 9 : 1);
            EXPECT_EQ(gunCall("resetRound01"), "undefined");
        }
    }
}

TEST_F(CoachGunTest, AfterTearDownTouchesDoNothingButTweensRunOn)
{
    // The swing is started first, so that it is under way when the listeners are taken off.
    EXPECT_EQ(gunCall("openBarrel"), "undefined");
    EXPECT_EQ(gunCall("killAllEventMonitors"), "undefined");
    // hasEventListener answers only for the object it is called on, not for its parents or
    // children, so the nested parts are asked one by one.
    const struct {
        const char* part;
        const char* type;
    } listened[] = {{"mc_hitbox_Lever", "touchBegin"}, {"mc_Barrels.mc_Barrel", "touchBegin"},
                    {"mc_Barrels", "touchEnd"}, {"mc_Barrels", "touchRollOut"}, {"mc_Barrels.mc_Barrel", "touchMove"},
                    {"mc_Barrels.mc_Bullet_01", "touchBegin"}, {"mc_Barrels.mc_Bullet_02", "touchBegin"},
                    {"mc_hitbox_Hammer", "touchBegin"}, {"mc_hitbox_Hammer", "touchMove"},
                    {"mc_hitbox_Trigger", "touchBegin"}, {"mc_hitbox_Trigger_Rear", "touchEnd"}, {"", "touchEnd"},
                    {"main_Accelerometer", "update"}, {"constants_Accelerometer", "update"}};
    for (const auto& l : listened)
        EXPECT_EQ(callOn(*l.part ? "stage_CoachGun." + std::string(l.part) : "stage_CoachGun", "hasEventListener",
                         {string(l.type)}),
                  "false")
            << l.part << " " << l.type;
    runSeconds(0.5);
    EXPECT_EQ(gunGet("barrelOpen"), "true") << "the swing ran to its end";
    // Drops the sounds of the swing, so that the empty list below speaks for the tap alone.
    sounds.take();
    tap(1, "mc_hitbox_Lever");
    runSeconds(0.5);
    EXPECT_TRUE(sounds.take().empty());
    EXPECT_EQ(gunGet("barrelOpen"), "true");
}

} // namespace
} // namespace vyr::game::test
