// The lever-action rifle's lever and bolt: the drag's dead band and range,
// the parts that follow the lever, the poll's extraction and chambering at
// the places its algorithm gives over the movie's art (the chambered round
// lies 230 ahead of the bolt, the poll reads 260 with a margin of 10), the
// lever's sounds, the 10 ms timer, and a whole cycle worked by a finger.

#include <cmath>

#include "tests/game/weapons/LeverRifleFixture.h"

namespace vyr::game::test {
namespace {

class LeverRifleActionTest : public LeverRifleFixture {
protected:
    void SetUp() override
    {
        LeverRifleFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(enterRifleScreen());
        setRifleText("firingMode", "semi");
    }

    // A cartridge chambered and not yet thrown out, so many counted.
    void chamber(int32_t count, const char* label)
    {
        leverTo(0);
        setRifleValue("bulletCount", razuvez::intAtom(count));
        EXPECT_EQ(partCall("mc_ChamberRound", "gotoAndStop", {string(label)}), "undefined");
        setRifle("mc_ChamberRound.y", rifleNumber("chamberBulletY"));
        setRifle("mc_ChamberRound.alpha", 1);
        setRifleFlag("roundHasEjected", false);
        setRifleFlag("roundCanTweenUp", false);
        setRifleFlag("canPlayBoltSounds", false);
        runSeconds(0.3);
        played();
    }

    // The lever rotation at which the round the poll places counts as
    // drawn back (sign -1) or pushed home (+1).
    double pollThreshold(double sign)
    {
        const double offset = rifleNumber("chamberBulletX") - rifleNumber("boltClosedX");
        return (offset + sign * 10 - 260) / (100.0 / 70);
    }
};

TEST_F(LeverRifleActionTest, TheLeverTurnsADegreeAPointPastATwoPointDeadBandWithinItsRange)
{
    const struct {
        double x;
        double lever;
        double hammer;
        bool cocked;
    } moves[] = {
        {101, 0, 0, false},        {102, 0, 0, false},        {103, -3, -2.4, false},  {150, -50, -40, false},
        {151.5, -50, -40, false},  {210, -70, -56, true},     {208.5, -70, -56, true}, {200, -60, -56, true},
        {100, 0, -56, true},
    };
    setRifleFlag("baganOnLever", true);
    setRifle("initialXFingerLocation", 100);
    const double boltClosed = rifleNumber("boltClosedX");
    const double carrierClosed = rifleNumber("carrierBlockClosed");
    const double coverClosed = rifleNumber("dustCoverClosed");
    for (const auto& m : moves) {
        SCOPED_TRACE(m.x);
        EXPECT_EQ(rifleCall("zl_MoveFingerOnStage", {touchEvent("touchMove", m.x, 0)}), "undefined");
        EXPECT_NEAR(rifleNumber("mc_Lever.rotation"), m.lever, 1e-9);
        EXPECT_NEAR(rifleNumber("mc_Hammer.rotation"), m.hammer, 1e-9);
        EXPECT_EQ(rifleGet("isCocked"), m.cocked ? "true" : "false");
        // Positions are kept in twentieths of a pixel.
        const double travel = m.lever * 100 / 70;
        EXPECT_NEAR(rifleNumber("mc_Bolt.x"), boltClosed + travel, 0.05);
        EXPECT_NEAR(rifleNumber("mc_CarrierBlock.y"), carrierClosed + 0.75 * travel, 0.05);
    }
    // The bolt pushed the cover fully open; closing left it there.
    EXPECT_NEAR(rifleNumber("mc_DustCover.x"), coverClosed - 100, 0.05);
    EXPECT_EQ(rifleGet("dustCoverIsOpen"), "true");
}

TEST_F(LeverRifleActionTest, OnSafeOrOutOfRangeTheLeverIsOnlyHeldInItsRange)
{
    const struct {
        const char* mode;
        double start;
        double lever;
        double hammer;
    } cases[] = {
        {"safe", -30, -30, 0}, {"safe", 5, 0, 0}, {"semi", 5, 0, 0}, {"semi", -80, -70, -56}, {"safe", -75, -70, -56},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.start);
        setRifleText("firingMode", c.mode);
        setRifle("mc_Lever.rotation", c.start);
        setRifle("mc_Hammer.rotation", 0);
        setRifleFlag("isCocked", false);
        const double bolt = rifleNumber("mc_Bolt.x");
        setRifleFlag("baganOnLever", true);
        setRifle("initialXFingerLocation", 0);
        EXPECT_EQ(rifleCall("zl_MoveFingerOnStage", {touchEvent("touchMove", 40, 0)}), "undefined");
        EXPECT_EQ(rifleNumber("mc_Lever.rotation"), c.lever);
        EXPECT_EQ(rifleNumber("mc_Hammer.rotation"), c.hammer);
        EXPECT_EQ(rifleNumber("mc_Bolt.x"), bolt) << "nothing follows";
    }
}

TEST_F(LeverRifleActionTest, TheHammerFollowsTheLeverUntilItIsCockedPastMinus68)
{
    const struct {
        double open;
        bool cocked;
        double hammerBack;
    } strokes[] = {{-50, false, 0}, {-67.5, false, 0}, {-68.5, true, -68.5 * 0.8}};
    for (const auto& s : strokes) {
        SCOPED_TRACE(s.open);
        setRifleFlag("isCocked", false);
        setRifle("mc_Hammer.rotation", 0);
        leverTo(s.open);
        EXPECT_NEAR(rifleNumber("mc_Hammer.rotation"), s.open * 0.8, 1e-9);
        leverTo(0);
        EXPECT_EQ(rifleGet("isCocked"), s.cocked ? "true" : "false");
        EXPECT_NEAR(rifleNumber("mc_Hammer.rotation"), s.hammerBack, 1e-9);
    }
}

// The poll's places over the art: thrown out once the bolt has come back
// 40 (the lever at -28), chambered once it is within 20 of home (-14).
TEST_F(LeverRifleActionTest, APartialStrokeExtractsAndChambersWhereThePollPutsTheRound)
{
    const double drawnBack = pollThreshold(-1);
    const double pushedHome = pollThreshold(1);
    EXPECT_NEAR(drawnBack, -28, 0.05);
    EXPECT_NEAR(pushedHome, -14, 0.05);
    const struct {
        double open;
        double close;
        bool ejects;
        bool chambers;
    } strokes[] = {
        {drawnBack + 0.5, 0, false, false},
        {drawnBack - 0.5, 0, true, true},
        {drawnBack - 0.5, pushedHome - 0.5, true, false},
        {-70, pushedHome + 0.5, true, true},
    };
    for (const auto& s : strokes) {
        SCOPED_TRACE(testing::Message() << s.open << " then " << s.close);
        chamber(2, "pistol1911_Spent");
        const double children = rifleNumber("numChildren");
        leverTo(s.open);
        EXPECT_EQ(rifleGet("bulletCount"), s.ejects ? "1" : "2");
        EXPECT_EQ(rifleGet("roundCanTweenUp"), s.ejects ? "true" : "false");
        EXPECT_GT(rifleNumber("numChildren"), s.ejects ? children : children - 1);
        leverTo(s.close);
        runSeconds(0.25);
        EXPECT_EQ(rifleGet("roundCanTweenUp"), s.ejects && !s.chambers ? "true" : "false");
        if (!s.ejects) {
            EXPECT_EQ(rifleGet("mc_ChamberRound.currentLabel"), "pistol1911_Spent") << "nothing happened";
            EXPECT_DOUBLE_EQ(rifleNumber("mc_ChamberRound.y"), rifleNumber("chamberBulletY"));
            continue;
        }
        // The next round is live either way: lifted onto the carrier, or home.
        EXPECT_EQ(rifleGet("mc_ChamberRound.currentLabel"), "pistol1911_Full");
        EXPECT_EQ(rifleNumber("mc_ChamberRound.alpha"), 1);
        EXPECT_NEAR(rifleNumber("mc_ChamberRound.y"),
                    rifleNumber(s.chambers ? "chamberBulletY" : "stagingBulletY"), 0.05);
        EXPECT_EQ(rifleGet("roundHasEjected"), s.chambers ? "false" : "true");
        runSeconds(1);
    }
}

TEST_F(LeverRifleActionTest, EachLeverSoundPlaysOnceASweepArmedByTheBandBetweenTheEnds)
{
    const struct {
        std::vector<double> steps;
        std::vector<std::string> sounds;
    } sweeps[] = {
        {{-30, -65.5, -68, -70}, {"Win1873_Lever_Open"}},
        {{-30, -65}, {}},
        {{-30, -4.5, -2, 0}, {"Win1873_Lever_Close"}},
        {{-30, -5}, {}},
        {{-70}, {}},
        {{-30, -60, -20, -10}, {}},
        {{-30, -70, -30, 0}, {"Win1873_Lever_Open", "Win1873_Lever_Close"}},
    };
    for (const auto& s : sweeps) {
        SCOPED_TRACE(testing::Message() << s.steps.size() << " steps to " << s.steps.back());
        chamber(0, "pistol1911_Spent");
        setRifle("mc_ChamberRound.alpha", 0);
        for (double step : s.steps)
            leverTo(step);
        std::vector<std::string> lever;
        for (const std::string& name : played())
            if (name.find("Lever") != std::string::npos)
                lever.push_back(name);
        EXPECT_EQ(lever, s.sounds);
    }
}

// While a finger holds the lever the timer polls the action every 10 ms,
// so a bolt moved with no touch moving is still followed.
TEST_F(LeverRifleActionTest, TheTimerPollsTheActionWhileTheLeverIsHeldAndStopsWithTheTouch)
{
    chamber(2, "pistol1911_Spent");
    EXPECT_EQ(rifleCall("zl_BeginFingerOnLeverHitbox", {touchEvent("touchBegin", 0, 0)}), "undefined");
    EXPECT_EQ(rifleGet("boltTimer.running"), "true");
    EXPECT_EQ(rifleGet("mc_Lever.mouseEnabled"), "false");
    setRifle("mc_Bolt.x", rifleNumber("boltOpenX"));
    runFrames(1);
    EXPECT_NEAR(rifleNumber("mc_ChamberRound.x"), rifleNumber("boltOpenX") + 260, 0.05);
    EXPECT_EQ(rifleGet("roundHasEjected"), "true");
    EXPECT_EQ(rifleGet("bulletCount"), "1");
    runFrames(5);
    EXPECT_EQ(rifleGet("bulletCount"), "1") << "once a stroke";
    EXPECT_EQ(played(), std::vector<std::string>{"m4_RoundEject"});
    EXPECT_EQ(rifleCall("zl_EndFingerOnStage", {touchEvent("touchEnd", 0, 0)}), "undefined");
    EXPECT_EQ(rifleGet("boltTimer.running"), "false");
    EXPECT_EQ(rifleGet("mc_Lever.mouseEnabled"), "true");
    EXPECT_EQ(rifleGet("baganOnLever"), "false");
    EXPECT_EQ(rifleGet("initialXFingerLocation"), "null");
}

TEST_F(LeverRifleActionTest, TheDustCoverButtonOpensAlwaysAndShutsOnlyWithTheLeverClosed)
{
    const struct {
        bool open;
        double lever;
        bool openAfter;
        bool sound;
    } presses[] = {{false, 0, true, true}, {true, 0, false, true}, {false, -30, true, true}, {true, -30, true, false}};
    int32_t id = 1;
    for (const auto& p : presses) {
        SCOPED_TRACE(testing::Message() << p.open << " lever " << p.lever);
        const double coverClosed = rifleNumber("dustCoverClosed");
        setRifle("mc_DustCover.x", p.open ? coverClosed - 100 : coverClosed);
        setRifleFlag("dustCoverIsOpen", p.open);
        setRifle("mc_Lever.rotation", p.lever);
        tap(id++, "mc_hitbox_DustCover");
        runSeconds(0.15);
        EXPECT_EQ(rifleGet("dustCoverIsOpen"), p.openAfter ? "true" : "false");
        EXPECT_EQ(rifleNumber("mc_DustCover.x"), p.openAfter ? coverClosed - 100 : coverClosed);
        EXPECT_EQ(countOf(played(), "Win1873_DustCover"), p.sound ? 1u : 0u);
    }
}

// The safety released, three rounds pushed in, the lever worked down and
// up and the trigger pulled, all by fingers; the first stroke lifts a live
// round over the case the menu left on the carrier, the second throws the
// fired case out.
TEST_F(LeverRifleActionTest, ThreeRoundsLoadedByFingerAreWorkedIntoTheChamberAndFired)
{
    setRifleText("firingMode", "safe");
    tap(1, "mc_hitbox_Safe");
    EXPECT_EQ(rifleGet("firingMode"), "semi");
    for (int32_t swipe = 0; swipe < 3; ++swipe) {
        loadingSwipe(10 + swipe, 60);
        runSeconds(1.1);
    }
    EXPECT_EQ(rifleGet("bulletCount"), "3");
    workLever(20, 90, 100);
    runSeconds(0.3);
    EXPECT_EQ(rifleNumber("mc_Lever.rotation"), 0);
    EXPECT_EQ(rifleGet("boltTimer.running"), "false");
    EXPECT_EQ(rifleGet("isCocked"), "true");
    EXPECT_EQ(rifleGet("mc_ChamberRound.currentLabel"), "pistol1911_Full");
    EXPECT_EQ(rifleGet("bulletCount"), "3");
    tap(30, "mc_hitbox_Trigger");
    runSeconds(1);
    EXPECT_EQ(rifleGet("mc_ChamberRound.currentLabel"), "pistol1911_Spent");
    const std::vector<std::string> first = played();
    EXPECT_EQ(countOf(first, "Win1873_Load_Prep"), 3u);
    EXPECT_EQ(countOf(first, "Win1873_Loading"), 3u);
    for (const char* once : {"Win1873_Safety", "Win1873_Lever_Open", "Win1873_Lever_Close", "Win1873_Fire"})
        EXPECT_EQ(countOf(first, once), 1u) << once;
    EXPECT_EQ(countOf(first, "m4_RoundEject"), 0u);
    workLever(40, 90, 100);
    runSeconds(1.2);
    const std::vector<std::string> second = played();
    EXPECT_EQ(countOf(second, "m4_RoundEject"), 1u);
    EXPECT_EQ(rifleGet("bulletCount"), "2");
    EXPECT_EQ(rifleGet("mc_ChamberRound.currentLabel"), "pistol1911_Full");
    EXPECT_EQ(takeTraces().find("Error"), std::string::npos);
}

} // namespace
} // namespace vyr::game::test
