// The flintlock rifle and the caplock blunderbuss side by side: each on its
// own screen of the game's movie, driven through its handlers with events
// made for them. What differs between them is in the table of kinds; the
// behaviour is the same.

#include <cmath>

#include "tests/game/weapons/MuzzleLoaderFixture.h"

namespace vyr::game::test {
namespace {

using Names = std::vector<std::string>;

class MuzzleLoaderTest : public MuzzleLoaderFixture, public testing::WithParamInterface<const MuzzleLoaderGun*> {
protected:
    void SetUp() override
    {
        MuzzleLoaderFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(enterScreen(*GetParam()));
    }

    bool flintlock() const { return GetParam()->frizzen; }

    // Which of two values is the kind's.
    template <typename T>
    T pick(T flintlockValue, T blunderbussValue) const
    {
        return flintlock() ? flintlockValue : blunderbussValue;
    }

    // The gun cocked with the loading and priming given.
    void arm(bool primed, bool shut, bool powder, bool rammed)
    {
        setGun("mc_Hammer.rotation", number(GetParam()->fullCock));
        setGunFlag("isCocked", true);
        setGunFlag("panPrimed", primed);
        if (flintlock()) {
            setGun("mc_Frizzen.rotation", number(shut ? -90 : 0));
            setGunFlag("frizzenClosed", shut);
        }
        setGunFlag("barrelPrimed", powder);
        setGunFlag("ballJammed", rammed);
        setGunFlag("ballLoaded", rammed);
    }

    size_t countOf(const std::string& traces, const char* line)
    {
        size_t count = 0;
        for (size_t at = traces.find(line); at != std::string::npos; at = traces.find(line, at + 1))
            ++count;
        return count;
    }
};

TEST_P(MuzzleLoaderTest, TheSetUpGivesTheKindsValues)
{
    const struct {
        const char* field;
        std::string flintlockValue;
        std::string blunderbussValue;
    } fields[] = {
        {"maxHammerRotation", "-95", "-70"},       {"halfCockMax", "-85", "-60"},
        {"halfCockMin", "-35", "-30"},             {"halfCockRotation", "-50", "-40"},
        {"ramrodPulledOutX", "3400", "2370"},      {"ramrodPackY", "-110", "-142"},
        {"ramrodJamX", "undefined", "1211"},       {"hornPouringX", "2514", "1954"},
        {"hornPouringY", "-340", "-488"},          {"panPrimerActive", "-214", "undefined"},
        {"panPrimerHiddenX", "undefined", "147"},  {"panPrimerHiddenY", "undefined", "-570"},
        {"panPrimerStagingX", "undefined", "342"}, {"panPrimerStagingY", "undefined", "-296"},
        {"frizzenClosed", "false", "undefined"},   {"fireSound", "[object Flintlock_Fire]", "[object Blunderbuss_Fire]"},
        {"primePanSound", "[object Flintlock_PrimePan]", "[object Flintlock_PrimePan]"},
        {"triggerForwardSound", "[object SAA_Trigger_Forward]", "[object SAA_Trigger_Forward]"},
        {"hornPouringRotation", "50", "50"},       {"hammerRotationSpeed", "0.2", "0.2"},
        {"maxTriggerRotation", "10", "10"},        {"hammerInitialFinger", "null", "null"},
        {"hammerInitialRotation", "0", "0"},       {"ramrodInitialFinger", "undefined", "undefined"},
        {"barrelSmokeFPS", "0.05", "0.05"},        {"stageGunRotation", "0", "0"},
        {"canPlayHammerSound", "false", "false"},  {"panPrimed", "false", "false"},
        {"barrelPrimed", "false", "false"},        {"ballJammed", "false", "false"},
        {"isHalfCocked", "false", "false"},        {"useAccelerometer", "true", "true"},
        {"unlimitedAmmo", "false", "false"},       {"bulletCount", "0", "0"},
        {"SoundChannel3", "[object SoundChannel]", "[object SoundChannel]"},
        {"mc_Body.mouseEnabled", "false", "false"},
    };
    for (const auto& f : fields)
        EXPECT_EQ(gunGet(f.field), pick(f.flintlockValue, f.blunderbussValue)) << f.field;
    EXPECT_DOUBLE_EQ(gunNumber("ballLoadedX"), gunNumber("ballStagingX") + pick(-70, -200));
    EXPECT_DOUBLE_EQ(gunNumber("ballHiddenX"), gunNumber("ballStagingX") + 200);
    EXPECT_DOUBLE_EQ(gunNumber("hornHiddenY"), gunNumber("hornStagingY") - 200);
    EXPECT_DOUBLE_EQ(gunNumber("stageGunX"), number(std::string(GetParam()->field) + ".x"));
    if (flintlock())
        EXPECT_DOUBLE_EQ(gunNumber("panPrimerHidden"), gunNumber("panPrimerStaging") - 100);
}

// Let go, the hammer snaps to the nearest rest; the boundaries belong to
// the rest beyond them.
TEST_P(MuzzleLoaderTest, ReleaseSnapsToTheRestsWithExactBoundaries)
{
    const MuzzleLoaderGun& g = *GetParam();
    const struct {
        double at;
        double rest;
        bool cocked;
        bool halfCocked;
    } releases[] = {
        {0, 0, false, false},
        {g.halfCockMin, 0, false, false},
        {g.halfCockMin - 0.01, g.halfCock, false, true},
        {g.halfCockMin - 1, g.halfCock, false, true},
        {g.halfCockMax + 1, g.halfCock, false, true},
        {g.halfCockMax + 0.01, g.halfCock, false, true},
        {g.halfCockMax, g.fullCock, true, false},
        {-110, g.fullCock, true, false},
    };
    for (const auto& r : releases) {
        SCOPED_TRACE(r.at);
        releaseAt(r.at);
        EXPECT_DOUBLE_EQ(gunNumber("hammerInitialRotation"), r.at) << "taken before the snap moved it";
        runSeconds(0.3);
        EXPECT_DOUBLE_EQ(gunNumber("mc_Hammer.rotation"), r.rest);
        EXPECT_EQ(gunGet("isCocked"), r.cocked ? "true" : "false");
        EXPECT_EQ(gunGet("isHalfCocked"), r.halfCocked ? "true" : "false");
        if (flintlock() && !r.halfCocked)
            EXPECT_EQ(indexOf("mc_hitbox_Frizzen") > indexOf("mc_hitbox_Hammer"), r.cocked) << "the front touch area";
    }
    EXPECT_TRUE(sounds.take().empty()) << "no band between the notches was passed";
}

// A drag turns the hammer a degree a point from where the touch found it,
// wherever the finger came down, while it lies within its travel.
TEST_P(MuzzleLoaderTest, TheHammerFollowsTheFingerFromWhereTheTouchFoundIt)
{
    const MuzzleLoaderGun& g = *GetParam();
    const struct {
        double from;
        double move;
        double to;
    } drags[] = {
        {0, -30, -30},
        {g.halfCock, -10, g.halfCock - 10},
        {g.halfCock, 20, g.halfCock + 20},
        {g.fullCock, 15, g.fullCock + 15},
        {g.fullCock + 1, -6, g.fullCock - 5},
        {g.fullCock - 5, 10, g.fullCock - 5},
        {3, -10, 3},
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(testing::Message() << d.from << " by " << d.move);
        setGun("mc_Hammer.rotation", number(d.from));
        touchHandler("zl_HammerBegin", "touchBegin", 100);
        touchHandler("zl_HammerMove", "touchMove", 100 + d.move);
        EXPECT_NEAR(gunNumber("mc_Hammer.rotation"), d.to, 1e-6);
        touchHandler("zl_HammerEnd", "touchEnd", 100 + d.move);
        runSeconds(0.3);
    }
}

TEST_P(MuzzleLoaderTest, EachNotchSoundsOncePerPassOfTheHammer)
{
    const MuzzleLoaderGun& g = *GetParam();
    dragHammer(-5);
    runSeconds(0.3);
    EXPECT_TRUE(sounds.take().empty()) << "nothing armed the notches yet";
    dragHammer(g.fullCock - 20);
    runSeconds(0.3);
    EXPECT_EQ(sounds.take(), (Names{g.halfCockSound, g.fullCockSound})) << "the release at full cock is silent";
    EXPECT_DOUBLE_EQ(gunNumber("mc_Hammer.rotation"), g.fullCock);
    dragHammer(-g.fullCock + 20);
    runSeconds(0.3);
    EXPECT_EQ(sounds.take(), (Names{g.halfCockSound, g.deCockSound}));
    EXPECT_DOUBLE_EQ(gunNumber("mc_Hammer.rotation"), 0);
    // One move overshoots the travel; the hammer stays there until let go.
    touchHandler("zl_HammerBegin", "touchBegin", 0);
    touchHandler("zl_HammerMove", "touchMove", -130);
    touchHandler("zl_HammerMove", "touchMove", -50);
    EXPECT_DOUBLE_EQ(gunNumber("mc_Hammer.rotation"), -130);
    touchHandler("zl_HammerEnd", "touchEnd", -50);
    runSeconds(0.3);
    EXPECT_DOUBLE_EQ(gunNumber("mc_Hammer.rotation"), g.fullCock);
}

TEST_P(MuzzleLoaderTest, ATriggerPressHasFourOutcomes)
{
    const MuzzleLoaderGun& g = *GetParam();
    // An open frizzen gives the flint nothing to strike: the flintlock's
    // priming stays in its pan. The cap lock has no frizzen.
    const bool capLock = !flintlock();
    const struct {
        const char* what;
        bool cocked;
        bool primed;
        bool shut;
        bool powder;
        bool rammed;
        bool burns;
        bool shot;
    } presses[] = {
        {"half cock: a click", false, true, true, true, true, false, false},
        {"no priming: a dry strike", true, false, true, true, true, false, false},
        {"primed, not rammed: the priming burns", true, true, true, true, false, true, false},
        {"primed, no powder: the priming burns", true, true, true, false, true, true, false},
        {"primed and charged: the shot", true, true, true, true, true, true, true},
        {"pan primed, frizzen open", true, true, false, true, true, capLock, capLock},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.what);
        arm(p.primed, p.shut, p.powder, p.rammed);
        if (!p.cocked) {
            setGun("mc_Hammer.rotation", number(g.halfCock));
            setGunFlag("isCocked", false);
            setGunFlag("isHalfCocked", true);
        }
        takeTraces();
        touchHandler("zl_TriggerBegin", "touchBegin", 0);
        EXPECT_EQ(childrenOf("Ambers_All"), p.burns ? 1 : 0);
        runSeconds(1.2);
        Names expected = {"Flintlock_Trigger"};
        if (p.cocked)
            expected.push_back(g.dryFireSound);
        // On the flintlock the fall knocks the shut frizzen open, which sounds.
        if (flintlock() && p.cocked && p.shut)
            expected.push_back("Flintlock_FrizenOpen");
        if (p.shot)
            expected.push_back(g.fireSound);
        EXPECT_EQ(sounds.take(), expected);
        EXPECT_DOUBLE_EQ(gunNumber("mc_Hammer.rotation"), p.cocked ? 0 : g.halfCock);
        EXPECT_EQ(gunGet("isHalfCocked"), p.cocked ? "false" : "true");
        EXPECT_EQ(gunGet("isCocked"), "false");
        EXPECT_EQ(gunGet("panPrimed"), p.primed && !p.burns ? "true" : "false");
        EXPECT_EQ(gunGet("barrelPrimed"), p.powder && !p.shot ? "true" : "false");
        EXPECT_EQ(gunGet("ballJammed"), p.rammed && !p.shot ? "true" : "false");
        EXPECT_EQ(gunGet("ballLoaded"), p.rammed && !p.shot ? "true" : "false");
        if (flintlock())
            EXPECT_EQ(gunGet("frizzenClosed"), p.shut && !p.cocked ? "true" : "false");
        EXPECT_EQ(childrenOf("Ambers_All"), 0) << "the sparks go after a second";
        const std::string traces = takeTraces();
        EXPECT_EQ(countOf(traces, "trying to make zephyl"), p.shot ? 1u : 0u) << traces;
        EXPECT_EQ(countOf(traces, "trying to kill zephyl"), p.shot ? 1u : 0u) << traces;
        sounds.take();
    }
}

// From the trigger: sparks at once, the priming's burst at 0.15, the kick
// from 0.2 to 0.25, the report there with the torch going out, the barrel
// smoke from 1.25 to 7.25.
TEST_P(MuzzleLoaderTest, AShotFollowsItsTimeline)
{
    const double restX = gunNumber("stageGunX");
    arm(true, true, true, true);
    takeTraces();
    const double start = now();
    touchHandler("zl_TriggerBegin", "touchBegin", 0);
    EXPECT_EQ(childrenOf("Ambers_All"), 1);
    EXPECT_EQ(takeTraces(), "trying to make zephyl\n");
    double burstAt = -1, kickedAt = -1, killedAt = -1, smokeFrom = -1, smokeTo = -1, sparksGone = -1;
    double kickX = restX;
    for (int frame = 1; frame <= 8 * 60; ++frame) {
        runFrames(1);
        const double t = now() - start;
        if (burstAt < 0 && gunNumber("mc_PanBurst.alpha") > 0)
            burstAt = t;
        const double x = number(std::string(GetParam()->field) + ".x");
        if (x < kickX - 0.01) {
            kickX = x;
            kickedAt = t;
        }
        if (killedAt < 0 && takeTraces().find("trying to kill zephyl") != std::string::npos)
            killedAt = t;
        // The art shows the smoke clip unseen until the report hides it;
        // the loop fades it in, and hides it at its end.
        const bool shown = gunGet("mc_BarrelSmoke.visible") == "true";
        if (shown && gunNumber("mc_BarrelSmoke.alpha") > 0 && smokeFrom < 0)
            smokeFrom = t;
        if (!shown && smokeFrom >= 0 && smokeTo < 0)
            smokeTo = t;
        if (sparksGone < 0 && childrenOf("Ambers_All") == 0)
            sparksGone = t;
    }
    const double tolerance = 2.0 / 60;
    EXPECT_NEAR(burstAt, 0.15, tolerance);
    EXPECT_NEAR(kickedAt, 0.25, tolerance);
    EXPECT_NEAR(kickX, restX - gunNumber("recoilDistance"), 0.05) << "to the twip";
    EXPECT_NEAR(gunNumber("recoilDistance"), number(std::string(GetParam()->field) + ".width") / 20, 0.01);
    EXPECT_NEAR(killedAt, 0.25, tolerance);
    expectTimes(timesOf(GetParam()->fireSound, start), {0.25}, "report");
    EXPECT_NEAR(sparksGone, 1, tolerance);
    EXPECT_NEAR(smokeFrom, 1.25, tolerance);
    EXPECT_NEAR(smokeTo, 7.25, tolerance);
    EXPECT_DOUBLE_EQ(number(std::string(GetParam()->field) + ".x"), restX) << "back at rest";
    EXPECT_DOUBLE_EQ(number(std::string(GetParam()->field) + ".rotation"), 0);
}

// The random draws set the alphas of the priming's burst, the smoke burst
// and the muzzle fire; the smoke burst lies behind everything, where the
// kind puts it, and turns over at every other shot. Without smoke a report
// makes none; without the torch it lights nothing.
TEST_P(MuzzleLoaderTest, TheReportDrawsItsAlphasAndHonoursTheOptions)
{
    randomValues({0.5, 0.25, 0.8, 0.1, 0.1, 0.1, 0.1});
    EXPECT_EQ(gunCall("panFireBurst"), "undefined");
    EXPECT_NEAR(gunNumber("mc_PanBurst.alpha"), 0.75 - 0.4 * 0.5, 1.0 / 256);
    EXPECT_EQ(gunCall("forwardRecoil"), "undefined");
    EXPECT_EQ(gunCall("getChildAt", {razuvez::intAtom(0)}), "[object muzzleSmoke_PuffRight]");
    const razuvez::Atom first = callOnValue(value(gunField), "getChildAt", 0);
    EXPECT_NEAR(core->convertToNumber(propertyOf(first, "alpha")), 1 - 0.5 * 0.25, 1.0 / 256);
    EXPECT_NEAR(gunNumber("mc_FireBurst.alpha"), 1 - 0.65 * 0.8, 1.0 / 256);
    EXPECT_NEAR(core->convertToNumber(propertyOf(first, "x")), pick(2300, 1577), 0.05);
    EXPECT_NEAR(core->convertToNumber(propertyOf(first, "y")), pick(-103, -32), 0.05);
    // A size sets a scale held to 1/65536 and is read back through bounds in
    // whole twips, so the blunderbuss's, twice the art's, comes back a twip short.
    EXPECT_NEAR(core->convertToNumber(propertyOf(first, "width")), pick(2183, 4643), 0.0501);
    EXPECT_GT(core->convertToNumber(propertyOf(first, "scaleY")), 0);
    EXPECT_EQ(gunCall("forwardRecoil"), "undefined");
    EXPECT_LT(core->convertToNumber(propertyOf(callOnValue(value(gunField), "getChildAt", 0), "scaleY")), 0);
    EXPECT_EQ(gunCall("forwardRecoil"), "undefined");
    EXPECT_GT(core->convertToNumber(propertyOf(callOnValue(value(gunField), "getChildAt", 0), "scaleY")), 0);
    runSeconds(0.7);
    EXPECT_EQ(childrenOf("muzzleSmoke_PuffRight"), 0) << "each burst goes when its timeline ends";

    const struct {
        bool smoke;
        bool torch;
    } options[] = {{false, true}, {true, false}, {false, false}};
    for (const auto& o : options) {
        SCOPED_TRACE(testing::Message() << "smoke " << o.smoke << ", torch " << o.torch);
        setGunFlag("simulateSmokeEffects", o.smoke);
        setGunFlag("enableCameraZephyl", o.torch);
        arm(true, true, true, true);
        takeTraces();
        touchHandler("zl_TriggerBegin", "touchBegin", 0);
        runSeconds(0.3);
        EXPECT_EQ(childrenOf("muzzleSmoke_PuffRight"), o.smoke ? 1 : 0);
        EXPECT_EQ(gunGet("mc_FireBurst.visible"), "true");
        runSeconds(1.2);
        EXPECT_EQ(gunGet("mc_BarrelSmoke.visible"), o.smoke ? "true" : "false");
        const std::string traces = takeTraces();
        EXPECT_EQ(countOf(traces, "zephyl"), o.torch ? 2u : 0u) << traces;
        EXPECT_EQ(sounds.take().back(), GetParam()->fireSound);
    }
}

// Draw, powder, ball, ram: each step offers the next, with the rod's
// timings, and a step taken twice does nothing more.
TEST_P(MuzzleLoaderTest, LoadingThroughTheMuzzleKeepsItsOrderAndTimings)
{
    const MuzzleLoaderGun& g = *GetParam();
    const double restX = gunNumber("ramrodInitialX");
    const double restY = gunNumber("ramrodInitialY");
    const double pulledOut = gunNumber("ramrodPulledOutX");
    swipeRod(40);
    runSeconds(1.2);
    EXPECT_DOUBLE_EQ(gunNumber("mc_Ramrod.x"), pulledOut);
    EXPECT_DOUBLE_EQ(gunNumber("mc_Ramrod.y"), gunNumber("ramrodPackY"));
    EXPECT_DOUBLE_EQ(gunNumber("mc_Ramrod.rotation"), -180);
    EXPECT_EQ(gunGet("ramrodActive"), "true");
    EXPECT_EQ(gunGet("hornVisible"), "true") << "the horn is offered as the rod turns";
    EXPECT_DOUBLE_EQ(gunNumber("mc_Horn.y"), gunNumber("hornStagingY"));

    touchHandler("zl_HornPrime_Begin", "touchBegin", 0);
    runSeconds(0.35);
    EXPECT_EQ(placeOf("mc_Horn"), std::make_pair(gunNumber("hornPouringX"), gunNumber("hornPouringY")));
    EXPECT_DOUBLE_EQ(gunNumber("mc_Horn.rotation"), 50);
    touchHandler("zl_HornPrime_Begin", "touchBegin", 0);
    runSeconds(0.8);
    EXPECT_EQ(gunGet("barrelPrimed"), "true");
    EXPECT_EQ(gunGet("mc_Horn.visible"), "false");
    EXPECT_EQ(gunGet("ballVisible"), "true") << "the ball is offered as the horn leaves";

    touchHandler("zl_Ball_Begin", "touchBegin", 0);
    touchHandler("zl_Ball_Begin", "touchBegin", 0);
    runSeconds(0.3);
    EXPECT_DOUBLE_EQ(gunNumber("mc_Ball.x"), gunNumber("ballLoadedX"));
    EXPECT_EQ(gunGet("mc_Ball.currentFrame"), "2");
    EXPECT_EQ(gunGet("ballLoaded"), "true");
    EXPECT_EQ(sounds.take(), (Names{"Flintlock_Rod_Out", "Flintlock_Horn", "Flintlock_BallLoad"}));

    // The ram: in, out, back over the stock, and slid home, where the rod
    // sounds as it locks at 0.5 + 0.5 + 0.8.
    const double start = now();
    swipeRod(g.ramSwipe);
    EXPECT_EQ(gunGet("ballJammed"), "true");
    double deepest = pulledOut;
    double lockedX = 0, lockedY = 0;
    for (int frame = 0; frame < int(2.3 * 60); ++frame) {
        runFrames(1);
        if (lockedX == 0)
            deepest = std::min(deepest, gunNumber("mc_Ramrod.x"));
        if (lockedX == 0 && !timesOf("Flintlock_Rod_Store", start).empty()) {
            lockedX = gunNumber("mc_Ramrod.x");
            lockedY = gunNumber("mc_Ramrod.y");
        }
    }
    EXPECT_NEAR(deepest, pick(restX + 200, 1211.0), 0.01);
    EXPECT_NEAR(lockedX, pulledOut - 500, 0.01);
    EXPECT_NEAR(lockedY, restY, 0.01);
    EXPECT_EQ(gunGet("ramrodActive"), "false");
    EXPECT_DOUBLE_EQ(gunNumber("mc_Ramrod.x"), restX);
    expectTimes(timesOf("Flintlock_Rod_Ram", start), {0}, "ram");
    expectTimes(timesOf("Flintlock_Rod_Store", start), {1.8}, "rod locked");
}

// Each leg of the rod's way, timed from the swipe that starts it: drawn,
// then turned over the muzzle; rammed, withdrawn, brought back over the
// stock and slid home; or put back without ramming.
TEST_P(MuzzleLoaderTest, TheRodTakesItsTimeOverEachLeg)
{
    const double restX = gunNumber("ramrodInitialX");
    const double pulledOut = gunNumber("ramrodPulledOutX");
    const double rammedX = pick(restX + 200, gunNumber("ramrodJamX"));
    const struct {
        const char* what;
        double swipe;
        const char* path;
        std::vector<double> stops;
        std::vector<double> times;
    } legs[] = {
        {"drawn", 40, "mc_Ramrod.x", {pulledOut}, {0.3}},
        {"turned", 0, "mc_Ramrod.rotation", {-180}, {0.8}},
        {"rammed", GetParam()->ramSwipe, "mc_Ramrod.x", {rammedX, pulledOut, pulledOut - 500, restX},
         {0.5, 1.0, 1.8, 2.1}},
        {"drawn again", 40, "mc_Ramrod.x", {pulledOut}, {0.3}},
        {"turned again", 0, "mc_Ramrod.rotation", {-180}, {0.8}},
        {"put back", -GetParam()->ramSwipe, "mc_Ramrod.x", {pulledOut - 500, restX}, {0.8, 1.1}},
    };
    for (const auto& l : legs) {
        SCOPED_TRACE(l.what);
        // A turn follows its draw without a touch of its own.
        if (l.swipe != 0)
            swipeRod(l.swipe);
        const Motion motion = follow(gunField + "." + l.path, l.stops, l.times.back() + 0.3);
        EXPECT_LT(motion.started, 2.5 / 60) << "it leaves at once";
        expectTimes(motion.reached, l.times, l.path);
    }
    EXPECT_EQ(gunGet("ramrodActive"), "false");
}

// Powder goes only into an empty barrel: with a charge in it the horn is
// not offered as the rod turns, and a tap on it pours nothing.
TEST_P(MuzzleLoaderTest, TheHornPoursOnlyIntoAnEmptyBarrel)
{
    for (const bool charged : {false, true}) {
        SCOPED_TRACE(charged ? "charged" : "empty");
        setGunFlag("barrelPrimed", charged);
        swipeRod(40);
        runSeconds(1.2);
        EXPECT_EQ(gunGet("hornVisible"), charged ? "false" : "true");
        const auto staged = placeOf("mc_Horn");
        sounds.take();
        touchHandler("zl_HornPrime_Begin", "touchBegin", 0);
        runSeconds(0.3);
        if (charged) {
            EXPECT_TRUE(sounds.take().empty());
            EXPECT_EQ(placeOf("mc_Horn"), staged) << "it stays where it is";
        } else {
            EXPECT_EQ(sounds.take(), Names{"Flintlock_Horn"});
            EXPECT_EQ(placeOf("mc_Horn"), std::make_pair(gunNumber("hornPouringX"), gunNumber("hornPouringY")));
        }
        EXPECT_EQ(gunGet("barrelPrimed"), "true");
        swipeRod(-GetParam()->ramSwipe);
        runSeconds(1.5);
        sounds.take();
    }
}

// The unlit fire and smoke over the muzzle take no touches, so a finger
// reaches the ball offered there.
TEST_P(MuzzleLoaderTest, AFingerOnTheOfferedBallLoadsIt)
{
    swipeRod(40);
    runSeconds(1.2);
    touchHandler("zl_HornPrime_Begin", "touchBegin", 0);
    runSeconds(0.35);
    touchHandler("zl_HornPrime_Begin", "touchBegin", 0);
    runSeconds(0.8);
    ASSERT_EQ(gunGet("ballVisible"), "true");
    tap(1, "mc_Ball");
    EXPECT_EQ(gunGet("ballLoaded"), "true");
}

// A rod swipe acts beyond 10 points only. The drawn rod swiped the other
// way goes back without ramming. A ram before the powder counts on the
// flintlock, not on the blunderbuss.
TEST_P(MuzzleLoaderTest, RodSwipesActPastTenAndTheDrawnRodGoesBackTheOtherWay)
{
    const MuzzleLoaderGun& g = *GetParam();
    swipeRod(10);
    runSeconds(0.1);
    EXPECT_TRUE(sounds.take().empty());
    swipeRod(10.01);
    runSeconds(1.2);
    EXPECT_EQ(sounds.take(), Names{"Flintlock_Rod_Out"});
    swipeRod(-g.ramSwipe);
    runSeconds(1.2);
    EXPECT_EQ(sounds.take(), Names{"Flintlock_Rod_Store"}) << "put back, not rammed";
    EXPECT_EQ(gunGet("ballJammed"), "false");
    EXPECT_DOUBLE_EQ(gunNumber("mc_Ramrod.x"), gunNumber("ramrodInitialX"));
    swipeRod(40);
    runSeconds(1.2);
    swipeRod(g.ramSwipe);
    EXPECT_EQ(gunGet("ballJammed"), pick("true", "false")) << "a ram with an empty barrel";
    runSeconds(2.2);
    // Ending the touch between moves stops that touch's rod actions.
    touchHandler("zl_RamRodBegin", "touchBegin", 0);
    touchHandler("zl_RamRodEnd", "touchEnd", 0);
    touchHandler("zl_RamRodMove", "touchMove", 40);
    EXPECT_EQ(gunGet("ramrodActive"), "false");
    runSeconds(0.5);
    EXPECT_EQ(sounds.take(), (Names{"Flintlock_Rod_Out", "Flintlock_Rod_Ram", "Flintlock_Rod_Store"}));
}

TEST_P(MuzzleLoaderTest, LeavingRemovesEveryListenerAndStopsTheSmoke)
{
    const struct {
        const char* part;
        const char* type;
    } listened[] = {
        {"mc_hitbox_Hammer", "touchBegin"}, {"mc_hitbox_Hammer", "touchMove"},  {"mc_hitbox_Hammer", "touchEnd"},
        {"mc_hitbox_Hammer", "touchRollOut"}, {"mc_hitbox_Trigger", "touchBegin"}, {"mc_hitbox_Trigger", "touchEnd"},
        {"mc_hitbox_Trigger", "touchRollOut"}, {"mc_PanPrimer", "touchBegin"},   {GetParam()->ramrodArea, "touchBegin"},
        {GetParam()->ramrodArea, "touchMove"}, {GetParam()->ramrodArea, "touchEnd"},
        {GetParam()->ramrodArea, "touchRollOut"}, {"mc_Horn", "touchBegin"},      {"mc_Ball", "touchBegin"},
        {"mc_hitbox_Frizzen", "touchBegin"}, {"mc_hitbox_Frizzen", "touchMove"}, {"mc_hitbox_Frizzen", "touchEnd"},
        {"mc_hitbox_Frizzen", "touchRollOut"},
    };
    const auto listens = [&](const char* part, const char* type) {
        return callOn(gunField + "." + part, "hasEventListener", {string(type)});
    };
    for (const auto& l : listened)
        if (flintlock() || std::string(l.part) != "mc_hitbox_Frizzen")
            EXPECT_EQ(listens(l.part, l.type), "true") << l.part << " " << l.type;
    EXPECT_EQ(gunCall("startBarrelSmokeAnimation"), "undefined");
    runFrames(2);
    EXPECT_EQ(gunCall("killAllEventMonitors"), "undefined");
    for (const auto& l : listened)
        if (flintlock() || std::string(l.part) != "mc_hitbox_Frizzen")
            EXPECT_EQ(listens(l.part, l.type), "false") << l.part << " " << l.type;
    EXPECT_EQ(gunGet("smokeAnimationActive"), "false");
    EXPECT_EQ(gunGet("mc_BarrelSmoke.visible"), "false");
}

INSTANTIATE_TEST_SUITE_P(Kinds, MuzzleLoaderTest, testing::Values(&kFlintlockGun, &kBlunderbussGun),
                         [](const testing::TestParamInfo<const MuzzleLoaderGun*>& info) {
                             return std::string(info.param->name);
                         });

} // namespace
} // namespace vyr::game::test
