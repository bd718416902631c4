// The lever-action rifle's set-up, safety, hammer under the thumb, the
// firing cycle's tests of the round and the shot, on its weapon screen:
// fingers through the shell's input, handlers with events made for their
// thresholds, what is played and what the torch is told; and leaving the
// screen, which stops the rifle's timer.

#include <algorithm>
#include <functional>

#include "tests/game/weapons/LeverRifleFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// Sets the rifle's fields by hand, drives one touch or handler, lets the clock run and then
// compares fields, sounds and traces as text. Many tests walk a table of cases on one rifle, so a
// case must leave it settled and its sounds taken before the next begins. The values shared across
// the tests are a hammer at 0 when down and -56 when cocked, a lever at 0 when closed, and times
// counted against frames of a sixtieth of a second.
class LeverRifleTest : public LeverRifleFixture {
protected:
    // The base set-up must come first, as it prepares what the screen is entered with. A fatal
    // failure while entering ends the set-up, and the test body is then not run on a half-built
    // screen.
    void SetUp() override
    {
        LeverRifleFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(enterRifleScreen());
    }

    // Counts the places where the text occurs, not whole lines: a longer trace that contains it
    // counts as well. The search resumes one character after each match.
    size_t countTraces(const std::string& traces, const std::string& line)
    {
        size_t count = 0;
        for (size_t found = traces.find(line); found != std::string::npos; found = traces.find(line, found + 1))
            ++count;
        return count;
    }
};

// Relies on the set-up having run past the moment the menu empties the rifle, so the chamber
// fields are those after the ejection and not those of a fresh clip.
TEST_F(LeverRifleTest, TheRifleStartsSafeEmptyWithAFiredCaseOnTheCarrier)
{
    const struct {
        const char* field;
        std::string value;
    } fields[] = {
        {"tubeCapacity", "15"}, {"bulletCount", "0"}, {"firingMode", "safe"}, {"isCocked", "false"},
        {"hammerAnimating", "false"}, {"dustCoverIsOpen", "false"}, {"canPlayBoltSounds", "false"},
        {"maxLeverRotation", "-70"}, {"hammerMultiplier", "0.8"}, {"bulletOffsetToBolt", "260"},
        {"stagingBulletRotation", "10"}, {"updateInterval", "10"}, {"boltTimer.delay", "10"},
        {"boltTimer.repeatCount", "0"}, {"boltTimer.running", "false"}, {"chargingHandleTravel", "-100"},
        {"barrelSmokeFPS", "0.05"}, {"smokeScaleY", "1"}, {"bulletSmokesStage", "0"}, {"stageGunRotation", "0"},
        {"initialXFingerLocation", "null"}, {"ejectSFXArray.length", "3"}, {"SoundChannel3", "[object SoundChannel]"},
        {"mc_Receiver.mouseEnabled", "false"}, {"mc_FireBurst.alpha", "0"}, {"mc_BarrelSmoke.visible", "false"},
        {"useAccelerometer", "true"}, {"autoReload", "false"},
        // The menu empties the rifle at 0.2 s: its case rests on the carrier.
        {"mc_ChamberRound.currentLabel", "pistol1911_Spent"}, {"roundHasEjected", "true"},
        {"roundCanTweenUp", "false"},
    };
    // Values are compared as text, the form in which the rifle's fields are read, and with EXPECT,
    // so one run names each field that differs.
    for (const auto& c : fields)
        EXPECT_EQ(rifleGet(c.field), c.value) << c.field;
    // The places are checked against one another and not as fixed numbers, so moving a part on the
    // stage keeps the test valid while a changed travel of 100 breaks it.
    EXPECT_DOUBLE_EQ(rifleNumber("chargingHandleOpen"), rifleNumber("chargingHandleClosed") - 100);
    EXPECT_DOUBLE_EQ(rifleNumber("chargingHandleClosed"), rifleNumber("mc_Lever.x"));
    EXPECT_DOUBLE_EQ(rifleNumber("boltOpenX"), rifleNumber("boltClosedX") - 100);
    EXPECT_DOUBLE_EQ(rifleNumber("dustCoverOpen"), rifleNumber("dustCoverClosed") - 100);
    // The bolt's 100 of travel is spread over the lever's 70 degrees, about 1.43 a degree: a lever
    // at -35 stands for a bolt 50 back.
    EXPECT_DOUBLE_EQ(rifleNumber("boltTravelToRotationUnit"), 100.0 / 70);
    // The carrier lies below the chamber by two thirds of the round's height: a round 30 high
    // would rest 20 lower, y growing downwards.
    EXPECT_DOUBLE_EQ(rifleNumber("stagingBulletY"),
                     rifleNumber("chamberBulletY") + rifleNumber("chamberBulletHeight") / 1.5);
    EXPECT_DOUBLE_EQ(rifleNumber("mc_ChamberRound.y"), rifleNumber("stagingBulletY"));
    EXPECT_DOUBLE_EQ(rifleNumber("stageGunX"), rifleNumber("x"));
    EXPECT_EQ(takeTraces().find("Error"), std::string::npos);
}

using LeverRifleStartTest = LeverRifleFixture;

// Uses the plain fixture, whose set-up does not enter the rifle's screen, because the state before
// the emptying has to be seen. The two waits bracket the moment: nothing has happened at 0.15 s,
// and all is done at 0.25 s.
TEST_F(LeverRifleStartTest, TheMenuEmptiesTheRifleAtOneFifthOfASecond)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    runFrames(2);
    set("delayFunctionActive", razuvez::falseAtom);
    EXPECT_EQ(call("gotoAndStop", {string("weapon04")}), "undefined");
    runSeconds(0.15);
    // The chamber shows a fired case from the start, so the label cannot tell the two moments
    // apart; the ejected flag and the height do.
    EXPECT_EQ(rifleGet("roundHasEjected"), "false");
    EXPECT_EQ(rifleGet("mc_ChamberRound.currentLabel"), "pistol1911_Spent");
    EXPECT_DOUBLE_EQ(rifleNumber("mc_ChamberRound.y"), rifleNumber("chamberBulletY"));
    runSeconds(0.1);
    EXPECT_EQ(rifleGet("roundHasEjected"), "true");
    EXPECT_EQ(rifleGet("mc_ChamberRound.currentFrame"), "2");
    EXPECT_DOUBLE_EQ(rifleNumber("mc_ChamberRound.y"), rifleNumber("stagingBulletY"));
}

// The rows build on each other, since the mode is not reset between them: off safe, on again, two
// refusals that leave it on safe, and off once more to show that the refusals did no lasting harm.
// The limit lies at -1: a lever at -0.9 still counts as closed, one at -1 does not.
TEST_F(LeverRifleTest, TheSafetyTogglesOnlyWithTheLeverClosed)
{
    const struct {
        double lever;
        const char* mode;
        const char* label;  // the safety's label after the tap; null: unchanged
    } taps[] = {
        {0, "semi", "unlocking"}, {-0.9, "safe", "locking"}, {-1, "safe", nullptr}, {-40, "safe", nullptr},
        {0, "semi", "unlocking"},
    };
    int32_t id = 1;
    for (const auto& t : taps) {
        SCOPED_TRACE(testing::Message() << "lever " << t.lever);
        setRifle("mc_Lever.rotation", t.lever);
        // Raised before each tap so that its clearing can be seen, which is expected even when the
        // safety itself refuses to move.
        setRifleFlag("triggerTouched", true);
        const std::string before = rifleGet("mc_Safety.currentLabel");
        tap(id++, "mc_hitbox_Safe");
        EXPECT_EQ(rifleGet("firingMode"), t.mode);
        EXPECT_EQ(rifleGet("triggerTouched"), "false");
        // A refused tap has no label of its own to expect, so the one read before the tap must
        // still stand.
        EXPECT_EQ(rifleGet("mc_Safety.currentLabel"), t.label ? t.label : before);
        EXPECT_EQ(countOf(played(), "Win1873_Safety"), t.label ? 1u : 0u);
    }
}

// The mode and the lever are tested in both directions: on safe an uncocked hammer stays down and
// a cocked one stays up, and a lever at -1 blocks the thumb where -0.5 does not.
TEST_F(LeverRifleTest, TheThumbCocksAndLowersTheHammerOnlyOffSafeWithTheLeverClosed)
{
    const struct {
        const char* mode;
        double lever;
        bool cocked;
        const char* sound;  // null: nothing happens
        double hammer;
    } touches[] = {
        {"safe", 0, false, nullptr, 0},           {"semi", -1, false, nullptr, 0},
        {"semi", 0, false, "Win1873_Cock", -56},  {"semi", -0.5, true, "Win1873_DeCock", 0},
        {"safe", 0, true, nullptr, -56},
    };
    int32_t id = 1;
    for (const auto& t : touches) {
        SCOPED_TRACE(testing::Message() << t.mode << " lever " << t.lever << " cocked " << t.cocked);
        setRifleText("firingMode", t.mode);
        setRifle("mc_Lever.rotation", t.lever);
        setRifleFlag("isCocked", t.cocked);
        // The flag and the drawn hammer are set together, since each row starts from a state the
        // previous one may not have left.
        setRifle("mc_Hammer.rotation", t.cocked ? -56 : 0);
        tap(id++, "mc_hitbox_Hammer");
        // Longer than the slower of the two actions, the 0.2 s lowering, so the hammer is read at
        // rest.
        runSeconds(0.3);
        EXPECT_EQ(played(), t.sound ? std::vector<std::string>{t.sound} : std::vector<std::string>{});
        EXPECT_EQ(rifleNumber("mc_Hammer.rotation"), t.hammer);
        // The expected angle doubles as the expected flag: -56 is not zero and gives true, 0 gives
        // false.
        EXPECT_EQ(rifleGet("isCocked"), t.hammer ? "true" : "false");
        // Lowering moves the trigger on its way, so this checks that it has come back by the end.
        EXPECT_EQ(rifleNumber("mc_Trigger.rotation"), 0);
    }
}

// Calls the handler directly, without lifting a finger between touches, so that the second touch
// falls inside the running action at a chosen frame.
TEST_F(LeverRifleTest, AThumbActionRunsToItsEndAndASecondOneMeanwhileIsIgnored)
{
    setRifleText("firingMode", "semi");
    const Atom begin = touchEvent("touchBegin", 0, 0);
    EXPECT_EQ(rifleCall("zl_HammerTouchBegin", {begin}), "undefined");
    EXPECT_EQ(rifleGet("isCocked"), "true") << "at once";
    runFrames(3);
    // At 0.05 s the hammer is half way through its 0.1 s, yet already flagged as cocked. Were this
    // touch accepted, it would begin to lower the hammer, and the checks below would find another
    // angle and a second sound.
    EXPECT_EQ(rifleCall("zl_HammerTouchBegin", {begin}), "undefined");
    runSeconds(0.1);
    EXPECT_EQ(rifleNumber("mc_Hammer.rotation"), -56);
    EXPECT_EQ(played(), std::vector<std::string>{"Win1873_Cock"});
    EXPECT_EQ(rifleGet("hammerAnimating"), "false");
    // Lowering takes 0.2 s, the hammer counting as cocked until it is down.
    EXPECT_EQ(rifleCall("zl_HammerTouchBegin", {begin}), "undefined");
    runSeconds(0.15);
    EXPECT_EQ(rifleGet("isCocked"), "true");
    // The trigger is held slightly back while the hammer is being lowered; 0.15 s falls inside the
    // 0.2 s of that action.
    EXPECT_EQ(rifleNumber("mc_Trigger.rotation"), 5);
    // Here the flag still says cocked, so an accepted touch would start the lowering over and it
    // would not be down 0.1 s later.
    EXPECT_EQ(rifleCall("zl_HammerTouchBegin", {begin}), "undefined");
    runSeconds(0.1);
    EXPECT_EQ(rifleGet("isCocked"), "false");
    EXPECT_EQ(rifleNumber("mc_Hammer.rotation"), 0);
    EXPECT_EQ(played(), std::vector<std::string>{"Win1873_DeCock"});
}

// Each of the firing cycle's tests failing in turn, after a ready rifle
// that fires.
TEST_F(LeverRifleTest, TheShotNeedsALiveRoundUpInTheChamberTheLeverClosedAndTheHammerCocked)
{
    // Names the one condition a case spoils; None is the control that proves the prepared rifle
    // does fire.
    enum class Failing { None, Count, Label, Height, Lever, Alpha, Hammer };
    const struct {
        Failing failing;
        const char* what;
    } cases[] = {
        {Failing::None, "nothing"},
        {Failing::Count, "no round counted"},
        {Failing::Label, "a fired case"},
        {Failing::Height, "the round on the carrier"},
        {Failing::Lever, "the lever open"},
        {Failing::Alpha, "the round not shown whole"},
        {Failing::Hammer, "the hammer down"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Prepared afresh for each case, so that the condition spoiled below is the sole reason
        // for a missing shot.
        readyToFire(1);
        switch (c.failing) {
        case Failing::None: break;
        case Failing::Count: setRifleValue("bulletCount", razuvez::intAtom(0)); break;
        case Failing::Label:
            EXPECT_EQ(partCall("mc_ChamberRound", "gotoAndStop", {string("pistol1911_Spent")}), "undefined");
            break;
        case Failing::Height: setRifle("mc_ChamberRound.y", rifleNumber("stagingBulletY")); break;
        // Just past the lever's closed range, so a test that looked merely for a wide-open lever
        // would be caught.
        case Failing::Lever: setRifle("mc_Lever.rotation", -1.5); break;
        // Stays below 1 even after rounding to 256ths, so the round is nearly but not wholly
        // shown.
        case Failing::Alpha: setRifle("mc_ChamberRound.alpha", 0.99); break;
        case Failing::Hammer: setRifleFlag("isCocked", false); break;
        }
        const bool fires = c.failing == Failing::None;
        // Read after the spoiling and before the pull, so a refused shot is compared with the
        // spoiled state and not with the ready one.
        const std::string label = rifleGet("mc_ChamberRound.currentLabel");
        const std::string count = rifleGet("bulletCount");
        EXPECT_EQ(rifleCall("zl_FireTheGun", {touchEvent("touchBegin", 0, 0)}), "undefined");
        const std::vector<std::string> names = played();
        EXPECT_EQ(countOf(names, "Win1873_Fire"), fires ? 1u : 0u);
        // The trigger's sound ends the list with or without a shot, so in a firing case it follows
        // the shot's sound.
        EXPECT_EQ(names.back(), "Win1873_Trigger");
        EXPECT_EQ(rifleGet("mc_ChamberRound.currentLabel"), fires ? "pistol1911_Spent" : label);
        EXPECT_EQ(rifleGet("bulletCount"), count) << "a shot leaves the count";
        EXPECT_EQ(rifleGet("triggerTouched"), "true");
        // Lets the shot's motions end, releases the trigger, closes the lever that one case opened
        // and discards the sounds, so nothing carries over into the next case.
        runSeconds(1);
        EXPECT_EQ(rifleCall("zl_StopFire", {touchEvent("touchEnd", 0, 0)}), "undefined");
        setRifle("mc_Lever.rotation", 0);
        runSeconds(0.2);
        played();
    }
}

// A pull over a fired case: the trigger clicks, and moves only off safe;
// a cocked hammer falls only off safe, and its fall lets the trigger back.
TEST_F(LeverRifleTest, OverAFiredCaseTheTriggerOnlyClicksAndDropsACockedHammerOffSafe)
{
    const struct {
        const char* mode;
        bool cocked;
        std::vector<std::string> sounds;
        double trigger;
        double hammer;
    } pulls[] = {
        {"safe", true, {"Win1873_Trigger"}, 0, -56},
        {"semi", false, {"Win1873_Trigger"}, 15, 0},
        {"semi", true, {"Win1873_Dry_Fire", "Win1873_Trigger"}, 0, 0},
    };
    int32_t id = 1;
    for (const auto& p : pulls) {
        SCOPED_TRACE(testing::Message() << p.mode << " cocked " << p.cocked);
        setRifleText("firingMode", p.mode);
        setRifleFlag("isCocked", p.cocked);
        setRifle("mc_Hammer.rotation", p.cocked ? -56 : 0);
        const StagePoint trigger = landingOn("mc_hitbox_Trigger");
        // The finger stays down while the trigger is read: an early release would bring it back to
        // 0 and hide the 15 of the second row.
        touchBegin(id, trigger.x, trigger.y);
        runSeconds(0.25);
        EXPECT_EQ(played(), p.sounds);
        // The third row reads 0 although the finger is still down, because the falling hammer has
        // already let the trigger return.
        EXPECT_EQ(rifleNumber("mc_Trigger.rotation"), p.trigger);
        EXPECT_EQ(rifleNumber("mc_Hammer.rotation"), p.hammer);
        EXPECT_EQ(rifleGet("isCocked"), p.hammer ? "true" : "false");
        EXPECT_EQ(rifleGet("mc_ChamberRound.currentLabel"), "pistol1911_Spent");
        touchEnd(id++, trigger.x, trigger.y);
        runSeconds(0.2);
        EXPECT_EQ(rifleNumber("mc_Trigger.rotation"), 0);
    }
}

// Facing right, the kick goes to a smaller x and a negative angle; mirrored, both change sign. A
// width of 1200 would give a kick of 20.
TEST_F(LeverRifleTest, AShotKicksTheRifleBackAndTurnsItMirroredWhenItFacesLeft)
{
    for (double sign : {1.0, -1.0}) {
        SCOPED_TRACE(sign);
        // Built from the absolute value, so the direction does not depend on what the previous
        // pass left.
        setRifle("scaleX", sign * std::fabs(rifleNumber("scaleX")));
        EXPECT_EQ(rifleCall("updateTrelbowStageX"), "undefined");
        // Read after the flip and the update, so the kick is measured from where the turned rifle
        // rests.
        const double restX = rifleNumber("x");
        const double width = rifleNumber("width");
        readyToFire(1);
        EXPECT_EQ(rifleCall("zl_FireTheGun", {touchEvent("touchBegin", 0, 0)}), "undefined");
        double x = restX;
        double rotation = 0;
        // Six frames, 0.1 s, cover the 0.04 s kick and the start of the return. The turning point
        // lies somewhere between, so the farthest value is kept and not the last one: the smallest
        // when facing right, the largest when mirrored.
        for (int frame = 0; frame < 6; ++frame) {
            runFrames(1);
            const double nowX = rifleNumber("x");
            const double nowRotation = rifleNumber("rotation");
            x = sign > 0 ? std::min(x, nowX) : std::max(x, nowX);
            rotation = sign > 0 ? std::min(rotation, nowRotation) : std::max(rotation, nowRotation);
        }
        // Positions are kept in twentieths of a pixel.
        EXPECT_NEAR(x, restX - sign * width / 60, 0.05);
        EXPECT_NEAR(rotation, -3 * sign, 1e-6);
        EXPECT_DOUBLE_EQ(rifleNumber("recoilDistance"), sign * width / 60);
        // With the six frames this makes 0.4 s, past the end of the return at 0.24 s, so the rifle
        // must stand exactly at rest.
        runSeconds(0.3);
        EXPECT_DOUBLE_EQ(rifleNumber("x"), restX);
        EXPECT_EQ(rifleGet("rotation"), "0");
    }
}

// The thumb cocks in 0.1 s and lowers in 0.2 s; the kick takes 0.04 s and
// the return 0.2 s.
TEST_F(LeverRifleTest, TheHammerAndTheKickTakeTheirTimes)
{
    // Taken before any shot, while the rifle is at rest; the expected stops of the kick are worked
    // out from these two.
    const double restX = rifleNumber("x");
    const double kick = rifleNumber("width") / 60;
    const auto thumb = [&](bool cocked) {
        // Copies the flag into the returned function, which runs later from the table, when the
        // parameter it came from no longer exists.
        return [=, this] {
            setRifleText("firingMode", "semi");
            setRifleFlag("isCocked", cocked);
            setRifle("mc_Hammer.rotation", cocked ? -56 : 0);
            EXPECT_EQ(rifleCall("zl_HammerTouchBegin", {touchEvent("touchBegin", 0, 0)}), "undefined");
        };
    };
    const auto fire = [&] {
        readyToFire(1);
        EXPECT_EQ(rifleCall("zl_FireTheGun", {touchEvent("touchBegin", 0, 0)}), "undefined");
    };
    // Stops and times pair up by index, with the times counted from the start of the motion: the
    // return ends at 0.04 + 0.2 = 0.24 s.
    const struct {
        const char* what;
        std::function<void()> start;
        const char* path;
        std::vector<double> stops;
        std::vector<double> times;
    } motions[] = {
        {"cocked", thumb(false), "mc_Hammer.rotation", {-56}, {0.1}},
        {"lowered", thumb(true), "mc_Hammer.rotation", {0}, {0.2}},
        {"kicked back and returned", fire, "x", {restX - kick, restX}, {0.04, 0.24}},
        {"turned and turned back", fire, "rotation", {-3, 0}, {0.04, 0.24}},
    };
    for (const auto& m : motions) {
        SCOPED_TRACE(m.what);
        // No time passes between this start and the following of the motion, so the times are
        // those since the touch.
        m.start();
        // Positions are kept to the twip.
        const Motion motion = follow(at(m.path), m.stops, m.times.back() + 0.2, 0.05);
        EXPECT_LT(motion.started, 2.5 / 60) << "it moves at once";
        for (size_t i = 0; i < m.times.size(); ++i)
            EXPECT_NEAR(motion.reached[i], m.times[i], 2.0 / 60) << i;
        // Outlasts the motions, so the next one sets out from rest; the two shots both need the
        // rifle back at its resting x and angle.
        runSeconds(1);
    }
}

// Each draw lowers its value from a maximum: x is 1800 less 300 times the draw, the burst's alpha
// 1 less half of it, the fire's alpha 1 less 0.65 of it. A draw of 0.5 gives x 1650 and a fire
// alpha of 0.675. The rows must stay in order, since the burst's upright or flipped drawing
// alternates from shot to shot.
TEST_F(LeverRifleTest, TheSmokeBurstAndTheFireTakeTheirPlaceAndAlphaFromTheDrawsAndBurstsAlternate)
{
    const struct {
        std::vector<double> draws;  // burst x, burst alpha, fire alpha
        double burstX;
        double burstAlpha;
        double fireAlpha;
        double scaleYSign;
    } shots[] = {
        {{0, 0, 0}, 1800, 1, 1, 1},
        {{0.999, 0.999, 0.999}, 1800 - 0.999 * 300, 1 - 0.999 * 0.5, 1 - 0.999 * 0.65, -1},
        {{0.5, 0, 0.5}, 1650, 1, 1 - 0.5 * 0.65, 1},
    };
    setRifleFlag("simulateSmokeEffects", true);
    for (const auto& s : shots) {
        // The draws are consumed in sequence, so their order in the row is the order in which the
        // shot takes them.
        randomValues(s.draws);
        readyToFire(1);
        EXPECT_EQ(rifleCall("zl_FireTheGun", {touchEvent("touchBegin", 0, 0)}), "undefined");
        // The burst is the lowest child, and it is kept under a name so that it can still be read
        // once it has left the stage.
        const std::string burst = keepChild(0, "burstUnderTest");
        EXPECT_EQ(get(burst), "[object muzzleSmoke_PuffRight]");
        EXPECT_NEAR(number(burst + ".x"), s.burstX, 0.05);
        EXPECT_EQ(get(burst + ".y"), "-140");
        EXPECT_NEAR(number(burst + ".width"), 1635.6, 0.05);
        // The size is compared without its sign; the flip is checked separately by the scale,
        // where a positive product means that both signs agree.
        EXPECT_NEAR(std::fabs(number(burst + ".height")), 785.1, 0.05);
        // Alpha is kept in 256ths.
        EXPECT_NEAR(number(burst + ".alpha"), s.burstAlpha, 1.0 / 256);
        EXPECT_GT(number(burst + ".scaleY") * s.scaleYSign, 0);
        EXPECT_NEAR(rifleNumber("mc_FireBurst.alpha"), s.fireAlpha, 1.0 / 256);
        EXPECT_EQ(rifleGet("mc_FireBurst.visible"), "true");
        EXPECT_DOUBLE_EQ(rifleNumber("mc_FireBurst.x"), rifleNumber("fireBurstInitialX"));
        runSeconds(0.65);
        EXPECT_EQ(get(burst + ".parent"), "null") << "gone when its timeline ended";
        EXPECT_EQ(rifleNumber("mc_FireBurst.alpha"), 0);
        // Still hidden at 0.65 s and shown at 1.1 s: the two checks bracket the delayed start.
        EXPECT_EQ(rifleGet("mc_BarrelSmoke.visible"), "false");
        // The barrel smoke starts a second after the return.
        runSeconds(0.45);
        EXPECT_EQ(rifleGet("mc_BarrelSmoke.visible"), "true");
        EXPECT_EQ(rifleGet("smokeAnimationActive"), "true");
    }
    // Without smoke effects a shot shows the fire alone.
    setRifleFlag("simulateSmokeEffects", false);
    // The last shot's barrel smoke is still showing here, which gives the next shot something to
    // stop.
    readyToFire(1);
    // Counted after the preparation and just before the shot, so an equal count afterwards means
    // that no burst was added.
    const double children = rifleNumber("numChildren");
    EXPECT_EQ(rifleCall("zl_FireTheGun", {touchEvent("touchBegin", 0, 0)}), "undefined");
    EXPECT_EQ(rifleNumber("numChildren"), children);
    EXPECT_EQ(rifleGet("mc_BarrelSmoke.visible"), "false") << "the shot stopped the smoke";
    // Well past the 1.1 s by which the smoke showed above, so it is not merely late.
    runSeconds(1.5);
    EXPECT_EQ(rifleGet("mc_BarrelSmoke.visible"), "false");
}

// The flag is tried on and then off with the same shot, so the traces differ by the flag alone.
TEST_F(LeverRifleTest, TheTorchLightsAtTheShotAndGoesOutAtTheReturnOnlyWhenOn)
{
    set("cameraAccessNeeded", razuvez::trueAtom);
    EXPECT_EQ(call("zl_makeZephylCall"), "undefined");
    for (bool torch : {true, false}) {
        SCOPED_TRACE(torch);
        setRifleFlag("enableCameraZephyl", torch);
        readyToFire(1);
        // Empties the traces gathered while preparing, so those read next belong to the shot.
        takeTraces();
        EXPECT_EQ(rifleCall("zl_FireTheGun", {touchEvent("touchBegin", 0, 0)}), "undefined");
        std::string traces = takeTraces();
        EXPECT_EQ(countTraces(traces, "trying to make zephyl"), torch ? 1u : 0u) << traces;
        // Read before any frame runs: the light is to go out at the return, not within the shot's
        // own call.
        EXPECT_EQ(countTraces(traces, "trying to kill zephyl"), 0u) << traces;
        // Covers the 0.04 s kick, after which the return begins and the torch is told to go out.
        runSeconds(0.1);
        traces = takeTraces();
        EXPECT_EQ(countTraces(traces, "trying to kill zephyl"), torch ? 1u : 0u) << traces;
    }
}

// Leaving stops the bolt timer a lever touch left running: no timer of
// the rifle ticks on, and touches on the clip do nothing.
TEST_F(LeverRifleTest, LeavingTheScreenStopsTheBoltTimerAndEveryListener)
{
    // Counted before the lever is touched, to serve as the mark for both the timer's start and its
    // end.
    const int32_t before = player->intervals().count();
    // The rifle and its timer are held as values, because they are examined after the screen has
    // been left, when a path through the stage may no longer lead to them.
    const Atom rifle = value("stage_M1873");
    const Atom timer = propertyOf(rifle, "boltTimer");
    EXPECT_EQ(rifleCall("zl_BeginFingerOnLeverHitbox", {touchEvent("touchBegin", 0, 0)}), "undefined");
    EXPECT_EQ(invoke(timer, "toString"), "[object Timer]");
    // Shows that the timer really runs, without which its being stopped later would prove nothing.
    EXPECT_EQ(text(propertyOf(timer, "running")), "true");
    EXPECT_EQ(player->intervals().count(), before + 1);
    // The menu opened by its gear and left by its back button.
    const auto click = [&](const char* path) {
        return callOn(path, "dispatchEvent",
                      {construct("zephyl.events::MouseEvent", {string("click"), razuvez::trueAtom})});
    };
    EXPECT_EQ(click("gear_Settings"), "true");
    runSeconds(0.1);
    EXPECT_EQ(click("settings_Menu_All.settings_btn_Back"), "true");
    EXPECT_EQ(get("currentFrameLabel"), "weaponSelect");
    runFrames(2);
    EXPECT_EQ(text(propertyOf(timer, "running")), "false");
    // At most the earlier count, not exactly it, since leaving may end other timers that ran
    // before the touch.
    EXPECT_LE(player->intervals().count(), before);
    // A stopped timer could be started again, so its listener must be gone too.
    EXPECT_EQ(invoke(timer, "hasEventListener", {string("timer")}), "false");
    for (const char* part : {"mc_hitbox_Trigger", "mc_hitbox_Lever", "mc_Lever", "mc_hitbox_Hammer"})
        EXPECT_EQ(invoke(propertyOf(rifle, part), "hasEventListener", {string("touchBegin")}), "false") << part;
    // The end of a touch is listened for on the rifle itself and not on its parts, so it is
    // checked apart from them.
    EXPECT_EQ(invoke(rifle, "hasEventListener", {string("touchEnd")}), "false");
}

} // namespace
} // namespace vyr::game::test
