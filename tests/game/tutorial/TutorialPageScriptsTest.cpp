// Every weapon page's start state and the state its step ends in, played
// by the player's tick at 30 frames a second, and the cases where one value
// slips easily.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/tutorial/TutorialPageFixture.h"

namespace vyr::game::test {
namespace {

// A value down the page's path ("lamp4" is the lamp's frame): a constant,
// or the weapon's field plus an offset.
struct Expect {
    // Paths are kept as bare pointers, so they must outlive the check; the tables pass literals or
    // static constants. A path that begins with "lamp" is taken for a lamp number and not for a
    // part of the page.
    const char* path;
    // Holds the expected number itself, a lamp's frame (1 off, 2 on), or the offset added when
    // weaponField is set. Flags such as visible are written as 0 or 1, since they too are read as
    // numbers.
    double value;
    // Null means that value stands alone. The default lets a row be written as just a path and a
    // number, as in {"lamp4", 2}.
    const char* weaponField = nullptr;
};

// The field comes before the offset here, the reverse of the struct's order. With "ballLoadedX"
// and -1000 the part is expected 1000 to the left of wherever the weapon's ballLoadedX stands.
Expect field(const char* path, const char* weaponField, double offset = 0) { return {path, offset, weaponField}; }

// Rows are brace-initialised by position, so the order of class, start, endFrame and end must stay
// in step with every table below.
struct PageCase {
    const char* cls;
    // Checked on frame 1 of the second pass, when the weapon's set-up and one whole round of the
    // page's scripts have already run.
    std::vector<Expect> start;
    // The frame by which the step's last tween has ended, and what it left.
    int endFrame;
    // Read on the tick that enters endFrame, not at the end of the timeline, so a later script
    // that resets a part does not disturb these values.
    std::vector<Expect> end;
};

// Turns tables of expectations into played pages. playPages drives one page at a time through the
// fixture, and check compares the page now shown with a list; the tests that need particular
// frames within a step derive from it as well but drive the fixture themselves.
class TutorialPageScriptsTest : public TutorialPageFixture {
protected:
    // Uses EXPECT throughout, so one wrong value does not hide the others in the list. It does not
    // advance the player: the caller must already have brought the page to the right frame.
    void check(const std::vector<Expect>& expectations)
    {
        for (const Expect& e : expectations) {
            const std::string path = e.path;
            // Lamps must be sorted out first, because "lamp4" is shorthand and no real path. The
            // last character gives the number, '4' - '0' = 4, which lamp() turns into
            // warningSymbol04; hence only one-digit lamps can be named.
            if (path.starts_with("lamp")) {
                EXPECT_EQ(lamp(path.back() - '0'), int(e.value)) << path;
                continue;
            }
            // The weapon's field is read at the moment of the check, from the clip on the stage,
            // so the expectation follows the weapon's own layout and no copied constant has to be
            // kept equal to it.
            const double expected = e.weaponField ? at(std::string("trelbow.") + e.weaponField) + e.value : e.value;
            // The default tolerance of 0.06 lets through a rounding of one twip (0.05) but still
            // tells neighbouring frame numbers apart. For rotations whole turns are dropped, so an
            // expected -180 also matches 180.
            EXPECT_TRUE(near(path, expected));
        }
    }

    // Each page played once, then its second pass checked at frame 1 and at
    // the end of its step.
    void playPages(const std::vector<PageCase>& cases)
    {
        // Started once for the whole table: the pages share one running game. This also empties
        // the traces, so the start-up's messages are not counted against the first page.
        ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
        for (const PageCase& c : cases) {
            // The same checks run for each row, so the class name has to be added to a failure to
            // tell which page it came from.
            SCOPED_TRACE(c.cls);
            showPage(c.cls);
            // Leaves the playhead on frame 1, which is why the start state is checked directly
            // after it with no tick between. A fatal failure here ends the whole table, not just
            // this page.
            ASSERT_NO_FATAL_FAILURE(playFirstPass());
            check(c.start);
            // playTo ticks before it compares, so an endFrame of 1 would play a whole further
            // round. Any later frame is reached in the same pass whose start was just checked.
            ASSERT_NO_FATAL_FAILURE(playTo(c.endFrame));
            check(c.end);
            // Reading the errors also empties the traces, so each page answers for its own pass.
            // Whatever the removal below traces is counted with the next row.
            EXPECT_EQ(errorLines(), std::vector<std::string>{});
            // Must come before the next showPage, which overwrites `page`; the old clip would
            // otherwise stay on the stage with nothing left here to remove it by.
            removePage();
        }
    }
};

constexpr const char* kHammer = "trelbow.mc_Hammer.rotation";

// Adds nothing to its base; the separate type gives this weapon a suite name of its own in the
// test report and for filtering. The other weapons' classes do the same.
class BlunderbussPagesTest : public TutorialPageScriptsTest {};

TEST_F(BlunderbussPagesTest, StartAndEndOfEachStep)
{
    // Neighbouring rows mostly continue one another, as when the hammer ends page 1 at -70 and
    // starts page 2 there. Nothing is carried over, though: each row makes a new page, so its
    // start values show what that page sets up by itself.
    playPages({
        {"tutorial_Blunderbuss_Visual_01_159", {{"lamp4", 1}, {kHammer, 0}}, 48, {{kHammer, -70}, {"lamp4", 2}}},
        {"tutorial_Blunderbuss_Visual_02_179",
         {{"lamp1", 1}, {"lamp4", 2}, {kHammer, -70}, {"trelbow.mc_PanPrimer.x", 342}, {"trelbow.mc_PanPrimer.y", -296},
          {"trelbow.mc_PanPrimer.alpha", 1}},
         48,
         {field("trelbow.mc_PanPrimer.x", "panPrimerActiveX"), field("trelbow.mc_PanPrimer.y", "panPrimerActiveY"),
          {"lamp1", 2}}},
        {"tutorial_Blunderbuss_Visual_03_180",
         {{"lamp1", 2}, {"lamp4", 2}, {"trelbow.mc_PanPrimer.x", 386}, {"trelbow.mc_PanPrimer.y", -234},
          {"trelbow.mc_Ramrod.x", 740}, {"trelbow.mc_Ramrod.y", -73.9}, {"trelbow.mc_Ramrod.rotation", 0}},
         76,
         {field("trelbow.mc_Ramrod.x", "ramrodPulledOutX"), field("trelbow.mc_Ramrod.y", "ramrodPackY"),
          {"trelbow.mc_Ramrod.rotation", -180}}},
        {"tutorial_Blunderbuss_Visual_04_181",
         {{"lamp1", 2}, {"lamp3", 1}, {"lamp4", 2}, {"trelbow.mc_Ramrod.x", 2370}, {"trelbow.mc_Ramrod.y", -142},
          {"trelbow.mc_Ramrod.rotation", -180}, {"trelbow.mc_Horn.x", 1680}, {"trelbow.mc_Horn.y", -560},
          {"trelbow.mc_Horn.alpha", 1}},
         72,
         {field("trelbow.mc_Horn.x", "hornStagingX"), field("trelbow.mc_Horn.y", "hornHiddenY"),
          {"trelbow.mc_Horn.rotation", 0}, {"trelbow.mc_Horn.alpha", 0}, {"lamp3", 2}}},
        {"tutorial_Blunderbuss_Visual_05_182",
         {{"lamp1", 2}, {"lamp2", 1}, {"lamp3", 2}, {"lamp4", 2}, {"trelbow.mc_Ramrod.x", 2370},
          {"trelbow.mc_Ramrod.alpha", 1}, {"trelbow.mc_Ball.currentFrame", 1}, {"trelbow.mc_Ball.x", 1760},
          {"trelbow.mc_Ball.y", -142}, {"trelbow.mc_Ball.alpha", 1}},
         86,
         {field("trelbow.mc_Ball.x", "ballLoadedX", -1000), {"trelbow.mc_Ball.alpha", 0},
          {"trelbow.mc_Ball.currentFrame", 2}, field("trelbow.mc_Ramrod.x", "ramrodJamX"),
          field("trelbow.mc_Ramrod.y", "ramrodPackY"), {"trelbow.mc_Ramrod.alpha", 0}, {"lamp2", 2}}},
        {"tutorial_Blunderbuss_Visual_06_183",
         {{"lamp1", 2}, {"lamp2", 2}, {"lamp3", 2}, {"lamp4", 2}, {kHammer, -70}, {"trelbow.mc_PanPrimer.alpha", 1}},
         42,
         {{"trelbow.x", -368.4}, {"trelbow.rotation", 0}, {kHammer, 0},
          field("trelbow.mc_Trigger.rotation", "maxTriggerRotation"), {"trelbow.mc_FireBurst.visible", 0},
          {"trelbow.mc_FireBurst.alpha", 0.75}, {"trelbow.mc_PanBurst.visible", 0}, {"trelbow.mc_PanPrimer.alpha", 0},
          {"trelbow.mc_Ball.currentFrame", 2}}},
    });
}

constexpr const char* kShell1 = "trelbow.mc_Barrels.mc_Bullet_01";
constexpr const char* kShell2 = "trelbow.mc_Barrels.mc_Bullet_02";

class CoachGunPagesTest : public TutorialPageScriptsTest {};

TEST_F(CoachGunPagesTest, StartAndEndOfEachStep)
{
    // Shared by pages 03a, 03b and 03c, which start and end alike and differ only in the frame by
    // which the barrels are shut: 42, 47 and 25.
    const std::vector<Expect> leverOpen = {
        {"lamp2", 2}, {"lamp3", 1}, {"trelbow.mc_Lever.currentFrame", 2}, {"trelbow.mc_Barrels.rotation", 30}};
    const std::vector<Expect> closed = {
        {"trelbow.mc_Lever.currentFrame", 1}, {"trelbow.mc_Barrels.rotation", 0}, {"lamp3", 2}};
    // On page 05 the end is taken at frame 63, 13 frames after the second recoil is reached at 50.
    // By then the weapon is back at rest, with lamps 2 and 4 out and lamp 3 still lit.
    playPages({
        {"tutorial_CoachGun_Visual_01_189",
         {{"lamp2", 1}, {"trelbow.mc_Lever.currentFrame", 1}, {"trelbow.mc_Barrels.rotation", 0}},
         46,
         {{"trelbow.mc_Lever.currentFrame", 2}, {"trelbow.mc_Barrels.rotation", 30}}},
        {"tutorial_CoachGun_Visual_02_199",
         {{"lamp2", 1}, {"trelbow.mc_Lever.currentFrame", 2}, {"trelbow.mc_Barrels.mc_Bullet_01.x", -285},
          {"trelbow.mc_Barrels.mc_Bullet_01.alpha", 0.5}, {"trelbow.mc_Barrels.mc_Bullet_01.visible", 1},
          {"trelbow.mc_Barrels.mc_Bullet_02.x", -365}, {"trelbow.mc_Barrels.mc_Bullet_02.alpha", 0.5}},
         66,
         {{"lamp2", 2}, field("trelbow.mc_Barrels.mc_Bullet_01.x", "chamberRoundInitialX"),
          {"trelbow.mc_Barrels.mc_Bullet_01.alpha", 1}, field("trelbow.mc_Barrels.mc_Bullet_02.x", "chamberRoundInitialX"),
          {"trelbow.mc_Barrels.mc_Bullet_02.alpha", 1}}},
        {"tutorial_CoachGun_Visual_03a_200", leverOpen, 42, closed},
        {"tutorial_CoachGun_Visual_03b_201", leverOpen, 47, closed},
        {"tutorial_CoachGun_Visual_03c_202", leverOpen, 25, closed},
        {"tutorial_CoachGun_Visual_04_204",
         {{"lamp2", 2}, {"lamp3", 2}, {"lamp4", 1}, {kHammer, 0}, {"trelbow.mc_Hammer_Rear.rotation", 0}},
         75,
         {{kHammer, -45}, {"trelbow.mc_Hammer_Rear.rotation", -45}, {"lamp4", 2}}},
        {"tutorial_CoachGun_Visual_05_205",
         {{"lamp2", 2}, {"lamp3", 2}, {"lamp4", 2}, {kHammer, -45}, {"trelbow.mc_Hammer_Rear.rotation", -45}},
         63,
         {{kHammer, 0}, {"trelbow.mc_Hammer_Rear.rotation", 0}, {"trelbow.mc_Trigger.rotation", 0},
          {"trelbow.mc_Trigger_Rear.rotation", 0}, {"trelbow.x", -322.65}, {"trelbow.rotation", 0}, {"lamp2", 1},
          {"lamp3", 2}, {"lamp4", 1}}},
        {"tutorial_CoachGun_Visual_06_206",
         {{"trelbow.mc_Lever.currentFrame", 2}, {"trelbow.mc_Barrels.rotation", 30},
          {"trelbow.mc_Barrels.mc_Bullet_01.x", -35}, {"trelbow.mc_Barrels.mc_Bullet_01.alpha", 1},
          {"trelbow.mc_Barrels.mc_Bullet_02.x", -35}, {"trelbow.mc_Barrels.mc_Bullet_02.visible", 1}},
         85,
         {field("trelbow.mc_Barrels.mc_Bullet_01.x", "chamberRoundHiddenX"), {"trelbow.mc_Barrels.mc_Bullet_01.alpha", 0},
          field("trelbow.mc_Barrels.mc_Bullet_02.x", "chamberRoundHiddenX"),
          {"trelbow.mc_Barrels.mc_Bullet_02.alpha", 0}}},
    });
}

class CapAndBallRevolverPagesTest : public TutorialPageScriptsTest {};

TEST_F(CapAndBallRevolverPagesTest, StartAndEndOfEachStep)
{
    // Row order does not matter, so 055 may stand before 05. Close values are still distinct: the
    // push rod's 1085.5 at the start and 1085 at the end differ by 0.5, well beyond the 0.06
    // allowed.
    playPages({
        {"tutorial_ColtNavy_Visual_01_209", {{kHammer, 0}}, 48, {{kHammer, -25}}},
        {"tutorial_ColtNavy_Visual_02_226",
         {{"lamp1", 1}, {"lamp3", 1}, {kHammer, -25}, {"trelbow.mc_PanPrimer.x", 967},
          {"trelbow.mc_ChamberRound.x", -113}},
         109,
         {{"trelbow.mc_PanPrimer.x", 1100}, {"trelbow.mc_PanPrimer.alpha", 0}, {"trelbow.mc_ChamberRound.x", 236},
          {"trelbow.mc_ChamberRound.alpha", 1}, {"lamp1", 2}, {"lamp3", 2}}},
        {"tutorial_ColtNavy_Visual_03_227",
         {{"lamp1", 2}, {"lamp2", 1}, {"lamp3", 2}, {kHammer, -25}, {"trelbow.mc_BallRound.x", 710},
          {"trelbow.mc_BallRound.alpha", 0.5}, {"trelbow.mc_ChamberRound.x", 236}, {"trelbow.mc_ChamberRound.alpha", 1}},
         48,
         {{"trelbow.mc_BallRound.x", 580}, {"trelbow.mc_BallRound.alpha", 1}}},
        {"tutorial_ColtNavy_Visual_04_228",
         {{"lamp1", 2}, {"lamp2", 1}, {"lamp3", 2}, {kHammer, -25}},
         45,
         {{"trelbow.mc_Crane.mc_Cylinder.currentFrame", 1}}},
        {"tutorial_ColtNavy_Visual_055_230",
         {{"lamp1", 2}, {"lamp2", 2}, {"lamp3", 2}, {kHammer, -25}},
         45,
         {{"trelbow.mc_Crane.mc_Cylinder.currentFrame", 1}}},
        {"tutorial_ColtNavy_Visual_05_229",
         {{"lamp1", 2}, {"lamp2", 1}, {"lamp3", 2}, {"trelbow.mc_BallRound.x", 580}, {"trelbow.mc_BallRound.y", -75},
          {"trelbow.mc_ChamberRound.x", 236}, {"trelbow.mc_ChamberRound.y", -75}, {"trelbow.mc_PushRod.x", 1085.5}},
         87,
         {{"trelbow.mc_BallRound.x", 500}, {"trelbow.mc_EjectorRod.rotation", 0}, {"trelbow.mc_PushRod.x", 1085},
          {"lamp2", 2}}},
        {"tutorial_ColtNavy_Visual_06_231",
         {{"lamp1", 2}, {"lamp2", 2}, {"lamp3", 2}, {"lamp4", 1}, {"trelbow.mc_ChamberRound.x", 236},
          {"trelbow.mc_ChamberRound.y", -335.55}, {"trelbow.mc_ChamberRound.visible", 1}},
         97,
         {{kHammer, 0}, field("trelbow.mc_Trigger.rotation", "maxTriggerRotation"), {"trelbow.mc_FireBurst.visible", 0},
          {"trelbow.mc_ChamberRound.visible", 0}, {"trelbow.x", -300}, {"trelbow.rotation", 0}, {"lamp4", 2}}},
    });
}

class SingleActionRevolverPagesTest : public TutorialPageScriptsTest {};

TEST_F(SingleActionRevolverPagesTest, StartAndEndOfEachStep)
{
    // The round's x is 368 at the end of page 02 but 367.8 at the start of page 06. The gap of 0.2
    // is more than the tolerance, so the two numbers cannot be swapped or merged.
    playPages({
        {"tutorial_ColtSAA_Visual_01_234",
         {{kHammer, 0}, {"trelbow.mc_Gate.currentFrame", 1}},
         79,
         {{kHammer, -25}, {"trelbow.mc_Gate.currentFrame", 2}}},
        {"tutorial_ColtSAA_Visual_02_242",
         {{"lamp2", 1}, {"trelbow.mc_Gate.currentFrame", 2}, {kHammer, -25}, {"trelbow.mc_ChamberRound.x", -132},
          {"trelbow.mc_ChamberRound.alpha", 0.5}},
         56,
         {{"trelbow.mc_ChamberRound.x", 368}, {"trelbow.mc_ChamberRound.alpha", 1}, {"lamp2", 2}}},
        {"tutorial_ColtSAA_Visual_03_243",
         {{"lamp2", 2}, {"lamp3", 1}, {"trelbow.mc_Gate.currentFrame", 2}, {"trelbow.mc_ChamberRound.x", -132}},
         45,
         {{"trelbow.mc_Cylinder.currentFrame", 1}, {"lamp3", 2}}},
        {"tutorial_ColtSAA_Visual_04_244",
         {{"lamp2", 2}, {"lamp3", 2}, {"lamp4", 1}, {"trelbow.mc_Gate.currentFrame", 2}, {kHammer, -25}},
         36,
         {{"trelbow.mc_Gate.currentFrame", 1}}},
        {"tutorial_ColtSAA_Visual_05_245",
         {{"lamp2", 2}, {"lamp3", 2}, {"lamp4", 1}, {kHammer, -25}},
         97,
         {{kHammer, 0}, field("trelbow.mc_Trigger.rotation", "maxTriggerRotation"), {"trelbow.x", -244.4},
          {"trelbow.rotation", 0}, {"trelbow.mc_FireBurst.visible", 0}, {"lamp4", 2}}},
        {"tutorial_ColtSAA_Visual_06_246",
         {{"trelbow.mc_Gate.currentFrame", 2}, {kHammer, -25}, {"trelbow.mc_EjectorRod.x", 1035},
          {"trelbow.mc_ChamberRound.x", 367.8}, {"trelbow.mc_ChamberRound.currentFrame", 2}},
         107,
         {{"trelbow.mc_EjectorRod.x", 1035}, {"trelbow.mc_ChamberRound.x", -395}, {"trelbow.mc_ChamberRound.alpha", 0},
          {"trelbow.mc_Cylinder.currentFrame", 1}}},
    });
}

class FlintlockPagesTest : public TutorialPageScriptsTest {};

TEST_F(FlintlockPagesTest, StartAndEndOfEachStep)
{
    // This weapon has a fifth lamp, lit by the frizzen's page together with lamp 1. The firing
    // page ends with all five at 1, unlike the other weapons' firing rows that list lamps.
    playPages({
        {"tutorial_Flintlock_Visual_01_249", {{"lamp4", 1}, {kHammer, 0}}, 55, {{kHammer, -95}, {"lamp4", 2}}},
        {"tutorial_Flintlock_Visual_02_258",
         {{"lamp1", 1}, {"lamp4", 2}, {"lamp5", 1}, {kHammer, -95}, {"trelbow.mc_Frizzen.rotation", 0},
          {"trelbow.mc_PanPrimer.y", -307}, {"trelbow.mc_PanPrimer.alpha", 0.5}},
         102,
         {field("trelbow.mc_PanPrimer.y", "panPrimerHidden"), {"trelbow.mc_PanPrimer.alpha", 0},
          {"trelbow.mc_Frizzen.rotation", -90}, {"lamp1", 2}, {"lamp5", 2}}},
        {"tutorial_Flintlock_Visual_03_259",
         {{"lamp1", 2}, {"lamp4", 2}, {"lamp5", 2}, {"trelbow.mc_Frizzen.rotation", -90}, {"trelbow.mc_Ramrod.x", 1200},
          {"trelbow.mc_Ramrod.y", -9.45}, {"trelbow.mc_Ramrod.rotation", 0}},
         76,
         {field("trelbow.mc_Ramrod.x", "ramrodPulledOutX"), field("trelbow.mc_Ramrod.y", "ramrodPackY"),
          {"trelbow.mc_Ramrod.rotation", -180}}},
        {"tutorial_Flintlock_Visual_04_260",
         {{"lamp1", 2}, {"lamp3", 1}, {"lamp4", 2}, {"lamp5", 2}, {"trelbow.mc_Ramrod.x", 3400},
          {"trelbow.mc_Ramrod.y", -110}, {"trelbow.mc_Horn.x", 2450}, {"trelbow.mc_Horn.y", -420},
          {"trelbow.mc_Horn.alpha", 0.5}},
         72,
         {field("trelbow.mc_Horn.x", "hornStagingX"), field("trelbow.mc_Horn.y", "hornHiddenY"),
          {"trelbow.mc_Horn.alpha", 0}, {"lamp3", 2}}},
        {"tutorial_Flintlock_Visual_05_261",
         {{"lamp1", 2}, {"lamp2", 1}, {"lamp3", 2}, {"lamp4", 2}, {"lamp5", 2}, {"trelbow.mc_Ramrod.x", 3400},
          {"trelbow.mc_Ramrod.alpha", 1}, {"trelbow.mc_Ball.currentFrame", 1}, {"trelbow.mc_Ball.x", 2370},
          {"trelbow.mc_Ball.y", -110}, {"trelbow.mc_Ball.alpha", 0.5}},
         86,
         {field("trelbow.mc_Ball.x", "ballLoadedX", -1000), {"trelbow.mc_Ball.alpha", 0}, {"trelbow.mc_Ramrod.x", 1326},
          field("trelbow.mc_Ramrod.y", "ramrodPackY"), {"trelbow.mc_Ramrod.alpha", 0}, {"lamp2", 2}}},
        {"tutorial_Flintlock_Visual_06_262",
         {{"lamp1", 2}, {"lamp2", 2}, {"lamp3", 2}, {"lamp4", 2}, {"lamp5", 2}, {kHammer, -95},
          {"trelbow.mc_Frizzen.rotation", -90}},
         42,
         {{"trelbow.x", -414.4}, {"trelbow.rotation", 0}, {kHammer, 0}, {"trelbow.mc_Frizzen.rotation", 0},
          {"lamp1", 1}, {"lamp2", 1}, {"lamp3", 1}, {"lamp4", 1}, {"lamp5", 1}}},
    });
}

class LeverActionRiflePagesTest : public TutorialPageScriptsTest {};

TEST_F(LeverActionRiflePagesTest, StartAndEndOfEachStep)
{
    // The dust cover and bolt are compared with the weapon's own open and closed positions at both
    // ends, while the hammer's -56 and the trigger's 5 are constants to be kept in step with the
    // page scripts.
    playPages({
        {"tutorial_M1873_Visual_01_265",
         {{"lamp1", 1}, {"trelbow.mc_Safety.currentFrame", 3}},
         35,
         {{"trelbow.mc_Safety.currentFrame", 1}, {"lamp1", 2}}},
        {"tutorial_M1873_Visual_02_277",
         {{"lamp1", 2}, {"lamp2", 1}, {"trelbow.mc_Safety.currentFrame", 1}},
         69,
         {{"lamp2", 2}}},
        {"tutorial_M1873_Visual_03_278",
         {{"lamp1", 2}, {"lamp2", 2}, {"lamp3", 1}, {"lamp4", 1}, field("trelbow.mc_DustCover.x", "dustCoverClosed"),
          {kHammer, 0}},
         76,
         {{"trelbow.mc_Lever.rotation", 0}, {kHammer, -56}, field("trelbow.mc_Bolt.x", "boltClosedX"),
          field("trelbow.mc_DustCover.x", "dustCoverOpen"), {"lamp3", 2}, {"lamp4", 2}}},
        {"tutorial_M1873_Visual_04_279",
         {{"lamp1", 2}, {"lamp2", 2}, {"lamp3", 2}, {"lamp4", 2}, field("trelbow.mc_DustCover.x", "dustCoverOpen"),
          {kHammer, -56}},
         87,
         {{"trelbow.x", -292.7}, {"trelbow.rotation", 0}, {"trelbow.mc_Trigger.rotation", 5}, {kHammer, -56},
          {"trelbow.mc_Lever.rotation", 0}, field("trelbow.mc_Bolt.x", "boltClosedX"), {"lamp3", 2}, {"lamp4", 2}}},
    });
}

// Looks at moments inside a step, which the tables miss because they sample only frame 1 and the
// end frame.
class PageSlipsTest : public TutorialPageScriptsTest {};

// The coach gun's two shots recoil and return alike; only the second puts
// out lamps 02 and 04.
TEST_F(PageSlipsTest, TheCoachGunsTwoShotsMatchAndOnlyTheSecondPutsOutItsLamps)
{
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    showPage("tutorial_CoachGun_Visual_05_205");
    ASSERT_NO_FATAL_FAILURE(playFirstPass());
    std::vector<std::pair<double, double>> recoils;
    // Each pair is the shot's frame and the frame where the recoil is reached. Both gaps are 3
    // frames, which is 0.1 s at 30 frames a second. All frames asked for rise in order (18, 19,
    // 22, 35, 46, 47, 50, 63), so the loop stays within one pass.
    for (const auto& [shot, back] : {std::pair{19, 22}, std::pair{47, 50}}) {
        // Stopping one frame short shows that the lamps change on the shot's own frame. In the
        // second round, at frame 46, it also shows that the first shot left them lit.
        ASSERT_NO_FATAL_FAILURE(playTo(shot - 1));
        EXPECT_EQ(lamp(2), 2);
        EXPECT_EQ(lamp(4), 2);
        ASSERT_NO_FATAL_FAILURE(playTo(shot));
        // Frame 2 is lit and 1 is out: the shot at 19 leaves lamps 2 and 4 alone, the one at 47
        // puts them out.
        const int lit = shot == 19 ? 2 : 1;
        EXPECT_EQ(lamp(2), lit) << shot;
        EXPECT_EQ(lamp(4), lit) << shot;
        EXPECT_EQ(lamp(3), 2);
        ASSERT_NO_FATAL_FAILURE(playTo(back));
        // Stored unrounded for the comparison after the loop. The check below places the recoil
        // 200 to the left of rest: -322.65 - 200 = -522.65.
        recoils.emplace_back(at("trelbow.x"), at("trelbow.rotation"));
        EXPECT_TRUE(near("trelbow.x", -522.65)) << shot;
        EXPECT_TRUE(near("trelbow.rotation", -4)) << shot;
        ASSERT_NO_FATAL_FAILURE(playTo(back + 13));
        EXPECT_TRUE(near("trelbow.x", -322.65)) << back;
        EXPECT_TRUE(near("trelbow.rotation", 0)) << back;
    }
    // Compared exactly, without near's tolerance, so the two recoils must give identical numbers
    // for both x and rotation.
    EXPECT_EQ(recoils[0], recoils[1]);
}

// The shells start 80 apart and slide to the same place, the second 23
// frames after the first.
TEST_F(PageSlipsTest, TheCoachGunsShellsStartApartAndEndTogetherTheSecondLater)
{
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    showPage("tutorial_CoachGun_Visual_02_199");
    ASSERT_NO_FATAL_FAILURE(playFirstPass());
    EXPECT_TRUE(near("trelbow.mc_Barrels.mc_Bullet_01.x", -285));
    EXPECT_TRUE(near("trelbow.mc_Barrels.mc_Bullet_02.x", -365));
    // Read after the first pass, since the weapon's own set-up must have run before its fields can
    // be relied on.
    const double seated = at("trelbow.chamberRoundInitialX");
    const double slide = at("trelbow.tweenInRoundsSpeed");
    // The slide is in seconds; at 30 frames a second it is rounded up to whole frames, with one
    // more to let the tween finish. A slide of 0.5 s would give 15 + 1 = 16. It must stay at 21 or
    // less, or frame 56, awaited for the second shell, would come only in the next pass.
    const int slideFrames = int(std::ceil(slide * 30)) + 1;
    for (const auto& [shell, starts] : {std::pair{"trelbow.mc_Barrels.mc_Bullet_01", 34}, std::pair{"trelbow.mc_Barrels.mc_Bullet_02", 57}}) {
        SCOPED_TRACE(shell);
        // One frame before the slide the shell must still be half transparent. For the second
        // shell this is frame 56, which proves that it waited while the first one moved.
        ASSERT_NO_FATAL_FAILURE(playTo(starts - 1));
        // Serves only the failure message below, to show whether the shell moved at all.
        const double from = at(std::string(shell) + ".x");
        EXPECT_TRUE(near(std::string(shell) + ".alpha", 0.5));
        ASSERT_NO_FATAL_FAILURE(playTo(starts + slideFrames));
        EXPECT_TRUE(near(std::string(shell) + ".x", seated)) << "from " << from;
        EXPECT_TRUE(near(std::string(shell) + ".alpha", 1));
    }
}

// The lever-action rifle's page 3 ends where page 4 starts.
TEST_F(PageSlipsTest, TheLeverActionThirdPageEndsWhereTheFourthStarts)
{
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    showPage("tutorial_M1873_Visual_03_278");
    ASSERT_NO_FATAL_FAILURE(playFirstPass());
    // The last frame before the timeline goes round again; one tick more could let frame 1 put the
    // parts back to the page's start.
    ASSERT_NO_FATAL_FAILURE(playTo(int(at("totalFrames"))));
    // Copied out as plain numbers before the page is removed, because paths are read through
    // `page`, which removePage sets to null.
    const double hammer = at("trelbow.mc_Hammer.rotation");
    const double cover = at("trelbow.mc_DustCover.x");
    EXPECT_TRUE(near("trelbow.mc_Hammer.rotation", -56));
    EXPECT_TRUE(near("trelbow.mc_DustCover.x", at("trelbow.dustCoverOpen")));
    removePage();
    showPage("tutorial_M1873_Visual_04_279");
    ASSERT_NO_FATAL_FAILURE(playFirstPass());
    // Compared with what page 3 really left rather than with a constant, so changing one page
    // without the other fails here.
    EXPECT_TRUE(near("trelbow.mc_Hammer.rotation", hammer));
    EXPECT_TRUE(near("trelbow.mc_DustCover.x", cover));
}

// Every shot: the recoil's x reached after its tween (0.1 s, the
// flintlock's 0.4 s) and not before; only the flintlock's return puts out
// every lamp.
struct Shot {
    const char* cls;
    // The frame whose script starts the recoil; the position is sampled two frames later, while
    // the tween is still running.
    int shotFrame;
    // The frame at which the recoil is judged and the lamps are read. It must lie more than two
    // frames after shotFrame, or playTo would run on into the next pass.
    int returnFrame;
    // Smaller than restX in every row, since the weapon recoils to the left.
    double recoilX;
    double restX;
    // Not used to compute a position, only to choose which check applies on the return frame.
    double recoilSeconds;
    std::vector<int> lamps;  // lit before the shot
    bool allOutOnReturn;
};

TEST_F(PageSlipsTest, OnlyTheFlintlockRecoilsSlowlyAndPutsOutEveryLampOnItsReturn)
{
    // The coach gun's row is its first shot, so its lamps stay lit. For the flintlock 0.4 s is 12
    // frames, but its return comes 3 frames after the shot, so the full recoil is never reached by
    // then.
    const Shot shots[] = {
        {"tutorial_Blunderbuss_Visual_06_183", 27, 30, -450, -368.4, 0.1, {1, 2, 3, 4}, false},
        {"tutorial_CoachGun_Visual_05_205", 19, 22, -522.65, -322.65, 0.1, {2, 3, 4}, false},
        {"tutorial_ColtNavy_Visual_06_231", 81, 85, -450, -300, 0.1, {1, 2, 3, 4}, false},
        {"tutorial_ColtSAA_Visual_05_245", 81, 85, -400, -244.4, 0.1, {2, 3, 4}, false},
        {"tutorial_Flintlock_Visual_06_262", 27, 30, -700, -414.4, 0.4, {1, 2, 3, 4, 5}, true},
        {"tutorial_M1873_Visual_04_279", 19, 23, -400, -292.7, 0.1, {1, 2, 3, 4}, false},
    };
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    for (const Shot& c : shots) {
        SCOPED_TRACE(c.cls);
        showPage(c.cls);
        ASSERT_NO_FATAL_FAILURE(playFirstPass());
        // Two frames are about 0.07 s, less than even the quick recoil's 0.1 s, so x must lie
        // strictly between rest and full recoil. A jump straight to the end, or a tween that never
        // started, fails one of the two checks.
        ASSERT_NO_FATAL_FAILURE(playTo(c.shotFrame + 2));
        EXPECT_LT(at("trelbow.x"), c.restX) << "recoiling";
        EXPECT_GT(at("trelbow.x"), c.recoilX) << "not there yet";
        ASSERT_NO_FATAL_FAILURE(playTo(c.returnFrame));
        // Any limit between 0.1 and 0.4 would part the quick recoils from the slow one.
        if (c.recoilSeconds < 0.2)
            EXPECT_TRUE(near("trelbow.x", c.recoilX));
        else
            EXPECT_GT(at("trelbow.x"), c.recoilX) << "the slow recoil is still under way";
        // Only the lamps listed in the row are read, so one that was never lit, such as lamp 1 on
        // the coach gun, is left out of the list.
        for (int n : c.lamps)
            EXPECT_EQ(lamp(n), c.allOutOnReturn ? 1 : 2) << "lamp " << n;
        removePage();
    }
}

} // namespace
} // namespace vyr::game::test
