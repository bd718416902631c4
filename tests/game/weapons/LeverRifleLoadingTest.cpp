// The lever-action rifle's rounds: the loading swipe and the test a round
// must pass at the gate and again at the end of its rise, its way into the
// magazine or away, the count on ejection, the two-stage flight of a thrown
// cartridge from the draws, its landing sound, and the smoke of a fired
// case: the trail within its limits and the chamber smoke.

#include <cmath>

#include "tests/game/weapons/LeverRifleFixture.h"

namespace vyr::game::test {
namespace {

class LeverRifleLoadingTest : public LeverRifleFixture {
protected:
    void SetUp() override
    {
        LeverRifleFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(enterRifleScreen());
    }

    // A swipe over the lever's area from the local y 300 to the y given,
    // made of its handlers' events.
    void swipeTo(double y)
    {
        EXPECT_EQ(rifleCall("zl_BeginFingerOnStage", {touchEvent("touchBegin", 0, 300)}), "undefined");
        EXPECT_EQ(rifleCall("zl_MoveFingerOnStage", {touchEvent("touchMove", 0, y)}), "undefined");
    }

    // The topmost child: a round just offered.
    std::string offered() { return keepChild(int32_t(rifleNumber("numChildren")) - 1, "roundUnderTest"); }

    int32_t indexOf(const std::string& path)
    {
        return int32_t(std::lround(std::stod(rifleCall("getChildIndex", {value(path)}))));
    }
};

TEST_F(LeverRifleLoadingTest, ASwipeUpOfMoreThan25BesideTheLeverOffersOneRound)
{
    const struct {
        double y;
        bool onLever;
        int32_t count;
        bool offers;
    } swipes[] = {
        {275, false, 0, false}, {274.5, false, 0, true}, {200, true, 0, false}, {200, false, 15, true},
        {200, false, 16, false},
    };
    for (const auto& s : swipes) {
        SCOPED_TRACE(testing::Message() << "to " << s.y << (s.onLever ? " on the lever" : "") << " count " << s.count);
        setRifleValue("bulletCount", razuvez::intAtom(s.count));
        setRifleFlag("baganOnLever", s.onLever);
        swipeTo(s.y);
        EXPECT_EQ(played(), s.offers ? std::vector<std::string>{"Win1873_Load_Prep"} : std::vector<std::string>{});
        EXPECT_EQ(rifleGet("initialYFingerLocation"), s.offers ? "null" : "300");
        if (s.offers) {
            // One round a swipe: moving on offers no second one.
            EXPECT_EQ(rifleCall("zl_MoveFingerOnStage", {touchEvent("touchMove", 0, 100)}), "undefined");
            EXPECT_EQ(countOf(played(), "Win1873_Load_Prep"), 0u);
        }
        setRifleFlag("baganOnLever", false);
        runSeconds(1.2);
        played();
    }
}

// The gate takes a round with the bolt within 20 of closed and room in the
// magazine, one more with a cartridge in the chamber.
TEST_F(LeverRifleLoadingTest, ARoundGoesInOnlyWithTheBoltClosedAndRoomInTheMagazine)
{
    const struct {
        double bolt;  // from closed
        int32_t count;
        int32_t capacity;
        double chamberAlpha;
        bool accepted;
    } offers[] = {
        {0, 0, 15, 1, true},     {-19.5, 0, 15, 1, true},  {-20.5, 0, 15, 1, false}, {0, 14, 15, 0, true},
        {0, 15, 15, 0, false},   {0, 15, 15, 1, true},     {0, 16, 15, 1, false},    {0, 200, 100000, 0, true},
    };
    const double closed = rifleNumber("boltClosedX");
    for (const auto& o : offers) {
        SCOPED_TRACE(testing::Message() << "bolt " << o.bolt << " count " << o.count << "/" << o.capacity
                                        << " alpha " << o.chamberAlpha);
        setRifle("mc_Bolt.x", closed + o.bolt);
        setRifleValue("tubeCapacity", razuvez::intAtom(o.capacity));
        setRifleValue("bulletCount", razuvez::intAtom(o.count));
        setRifle("mc_ChamberRound.alpha", o.chamberAlpha);
        const double children = rifleNumber("numChildren");
        EXPECT_EQ(rifleCall("spawnNewLoadRound"), "undefined");
        EXPECT_EQ(rifleNumber("numChildren"), children + (o.accepted ? 1 : 0));
        if (!o.accepted) {
            EXPECT_TRUE(played().empty());
            continue;
        }
        const std::string round = offered();
        EXPECT_EQ(get(round), "[object Winchester44All]");
        EXPECT_EQ(number(round + ".x"), 114);
        EXPECT_EQ(number(round + ".y"), 500);
        EXPECT_EQ(number(round + ".rotation"), -90);
        EXPECT_EQ(get(round + ".mouseEnabled"), "false");
        // Risen to the gate in 0.55 s, it slides along the tube for 0.45 s.
        runSeconds(0.6);
        EXPECT_EQ(number(round + ".y"), -89);
        EXPECT_GT(number(round + ".x"), 210);
        EXPECT_LT(number(round + ".x"), 383);
        EXPECT_EQ(rifleNumber("bulletCount"), o.count + 1) << "counted as its slide starts";
        EXPECT_EQ(indexOf(round) + 1, indexOf(at("mc_Barrel"))) << "just below the barrel";
        EXPECT_EQ(rifleGet("mc_FeedDoor.visible"), "true");
        runSeconds(0.45);
        EXPECT_EQ(get(round + ".parent"), "null");
        EXPECT_EQ(rifleGet("mc_FeedDoor.visible"), "false");
        EXPECT_EQ(played(), (std::vector<std::string>{"Win1873_Load_Prep", "Win1873_Loading"}));
    }
}

// The lever opened during the rise: the round falls away uncounted, and
// drops into the action when the bolt is fully open as it lands.
TEST_F(LeverRifleLoadingTest, ARoundRefusedAtTheEndOfItsRiseFallsAwayOrDropsIntoAnOpenAction)
{
    const double closed = rifleNumber("boltClosedX");
    for (double bolt : {-30.0, -95.0}) {
        SCOPED_TRACE(bolt);
        setRifle("mc_Bolt.x", closed);
        setRifle("mc_ChamberRound.alpha", 0);
        EXPECT_EQ(rifleCall("spawnNewLoadRound"), "undefined");
        const std::string round = offered();
        runSeconds(0.3);
        setRifle("mc_Bolt.x", closed + bolt);
        runSeconds(0.3);
        EXPECT_EQ(rifleGet("bulletCount"), "0");
        EXPECT_GT(number(round + ".y"), -89) << "falling";
        runSeconds(0.62);
        EXPECT_EQ(get(round + ".parent"), "null");
        EXPECT_EQ(played(), std::vector<std::string>{"Win1873_Load_Prep"});
        const bool dropsIn = bolt <= -90;
        EXPECT_EQ(rifleNumber("mc_ChamberRound.alpha"), dropsIn ? 1 : 0);
        if (dropsIn) {
            runSeconds(0.25);
            EXPECT_NEAR(rifleNumber("mc_ChamberRound.y"), rifleNumber("stagingBulletY"), 0.05);
            EXPECT_EQ(rifleNumber("mc_ChamberRound.rotation"), 10);
        }
        EXPECT_EQ(rifleGet("bulletCount"), "0");
    }
}

TEST_F(LeverRifleLoadingTest, AnEjectionCountsDownOnlyInANormalMagazineAndNeverBelowEmpty)
{
    const struct {
        int32_t capacity;
        int32_t count;
        const char* countAfter;
        const char* labelAfter;
    } ejections[] = {
        {15, 3, "2", "pistol1911_Full"},
        {15, 1, "0", "pistol1911_Spent"},
        {15, 0, "0", "pistol1911_Spent"},
        {16, 3, "3", "pistol1911_Full"},
        {100000, 3, "3", "pistol1911_Full"},
    };
    for (const auto& e : ejections) {
        SCOPED_TRACE(testing::Message() << e.count << "/" << e.capacity);
        setRifleValue("tubeCapacity", razuvez::intAtom(e.capacity));
        setRifleValue("bulletCount", razuvez::intAtom(e.count));
        EXPECT_EQ(partCall("mc_ChamberRound", "gotoAndStop", {string("pistol1911_Spent")}), "undefined");
        EXPECT_EQ(rifleCall("ejectShell"), "undefined");
        EXPECT_EQ(rifleGet("bulletCount"), e.countAfter);
        EXPECT_EQ(rifleGet("mc_ChamberRound.currentLabel"), e.labelAfter);
        runSeconds(1);
    }
}

// The rise to the drawn height and x, longer for a higher flight, with
// the spin starting a moment late; then the fall, twice the spin again,
// and one landing sound.
TEST_F(LeverRifleLoadingTest, AThrownCartridgeFliesFromItsDrawsAndLandsWithOneBounce)
{
    const struct {
        double draw;
        double x;
        double height;
        double spin;
        double landing;  // the landing sound's draw
        const char* bounce;
    } flights[] = {
        {0, 567, -300, -30, 0.68, "NineMM_Shell_Bounce_01"},
        {0.999, 567 - 0.999 * 167, -300 - 0.999 * 157, -30 - 0.999 * 210, 0.67, "NineMM_Shell_Bounce_02"},
        {0.5, 483.5, -378.5, -135, 0.35, "NineMM_Shell_Bounce_02"},
        {0.25, 525.25, -339.25, -82.5, 0.34, "NineMM_Shell_Bounce_03"},
    };
    const double seatX = rifleNumber("chamberBulletX");
    for (const auto& f : flights) {
        SCOPED_TRACE(f.draw);
        randomValues({f.draw, f.draw, f.draw, f.landing});
        setRifleValue("bulletCount", razuvez::intAtom(2));
        EXPECT_EQ(partCall("mc_ChamberRound", "gotoAndStop", {string("pistol1911_Full")}), "undefined");
        EXPECT_EQ(rifleCall("ejectShell"), "undefined");
        const std::string thrown = keepChild(0, "thrownUnderTest");
        EXPECT_EQ(get(thrown + ".currentLabel"), "pistol1911_Full") << "as the chamber showed it";
        EXPECT_EQ(number(thrown + ".x"), seatX);
        EXPECT_NEAR(number(thrown + ".y"), rifleNumber("chamberBulletY") - 20, 0.05);
        EXPECT_NEAR(number(thrown + ".height"), rifleNumber("chamberBulletHeight"), 0.05);
        EXPECT_NEAR(number(thrown + ".scaleX"), number(thrown + ".scaleY"), 1e-9);
        const double rise = f.height / -300 * 0.2;
        const double start = now();
        double top = 0;
        double topX = 0;
        double topAt = 0;
        double lastY = 0;
        double lastX = 0;
        while (get(thrown + ".parent") != "null" && now() - start < 1.2) {
            runFrames(1);
            const double y = number(thrown + ".y");
            if (y < top) {
                top = y;
                topX = number(thrown + ".x");
                topAt = now() - start;
            }
            if (get(thrown + ".parent") != "null") {
                lastY = y;
                lastX = number(thrown + ".x");
            }
        }
        EXPECT_NEAR(top, f.height, 0.05);
        EXPECT_NEAR(topX, f.x, 0.05);
        EXPECT_NEAR(topAt, rise, 1.5 / 60);
        EXPECT_NEAR(now() - start, rise + 0.6, 2.0 / 60) << "landed and removed";
        EXPECT_GT(lastY, 800);
        EXPECT_NEAR(lastX, f.x + (f.x - seatX), std::fabs(f.x - seatX) / 10 + 0.05);
        std::vector<std::string> bounces;
        for (const std::string& name : played())
            if (name.find("Bounce") != std::string::npos)
                bounces.push_back(name);
        EXPECT_EQ(bounces, std::vector<std::string>{f.bounce});
    }
}

// A fired case trails puffs while it flies: each narrower than the last,
// at most 12 by its own count and no more once more than 10 are on the
// stage; a live round, or smoke effects off, leave no smoke at all.
TEST_F(LeverRifleLoadingTest, AFiredCaseTrailsPuffsWithinBothLimitsAndSmokeFromTheChamber)
{
    const struct {
        const char* label;
        bool smoke;
        int32_t stageLimit;
        int32_t onStage;
        int32_t puffs;
    } trails[] = {
        {"pistol1911_Spent", true, 100, 0, 12}, {"pistol1911_Spent", true, 10, 0, 11},
        {"pistol1911_Spent", true, 10, 10, 1},  {"pistol1911_Spent", false, 10, 0, 0},
        {"pistol1911_Full", true, 10, 0, 0},
    };
    for (const auto& t : trails) {
        SCOPED_TRACE(testing::Message() << t.label << " smoke " << t.smoke << " limit " << t.stageLimit << " on stage "
                                        << t.onStage);
        randomValues({0});
        set("maxSmokePuffsShells", razuvez::intAtom(t.stageLimit));
        setRifleFlag("simulateSmokeEffects", t.smoke);
        setRifleValue("bulletSmokesStage", razuvez::intAtom(t.onStage));
        setRifleValue("bulletCount", razuvez::intAtom(2));
        EXPECT_EQ(partCall("mc_ChamberRound", "gotoAndStop", {string(t.label)}), "undefined");
        const double children = rifleNumber("numChildren");
        EXPECT_EQ(rifleCall("ejectShell"), "undefined");
        const bool smokes = t.puffs > 0;
        EXPECT_EQ(rifleNumber("numChildren"), children + (smokes ? 3 : 1)) << "the case, a puff, the chamber smoke";
        if (smokes) {
            const std::string chamberSmoke = keepChild(0, "chamberSmokeUnderTest");
            EXPECT_EQ(get(chamberSmoke), "[object m4_SmokeEffect]");
            EXPECT_EQ(number(chamberSmoke + ".x"), 120);
            EXPECT_EQ(number(chamberSmoke + ".y"), -60);
            EXPECT_NEAR(number(chamberSmoke + ".width"), 851.5, 0.05);
            EXPECT_NEAR(number(chamberSmoke + ".height"), 539, 0.05);
            const std::string puff = keepChild(1, "puffUnderTest");
            const std::string thrown = keepChild(2, "thrownUnderTest");
            EXPECT_EQ(get(puff), "[object bullet_Smoke_Dot]");
            EXPECT_NEAR(number(puff + ".width"), number(thrown + ".width"), 0.05) << "the first as wide as the case";
            EXPECT_NEAR(number(puff + ".x"), number(thrown + ".x"), 0.05);
        }
        double peak = 0;
        for (int frame = 0; frame < 60; ++frame) {
            peak = std::max(peak, rifleNumber("bulletSmokesStage") - t.onStage);
            runFrames(1);
        }
        EXPECT_EQ(peak, t.puffs);
        EXPECT_EQ(rifleNumber("bulletSmokesStage"), t.onStage) << "every puff went";
        EXPECT_EQ(rifleNumber("numChildren"), children) << "the case and its smoke went";
    }
}

} // namespace
} // namespace vyr::game::test
