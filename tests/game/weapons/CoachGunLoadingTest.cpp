// Breaking the coach gun open and loading it: the lever and the swing, the
// shells that wait and are seated by a touch, the swipes that close the gun
// and eject a shell, thrown shells and their smoke dots, the automatic cycle
// and the jerk of the device.

#include <algorithm>

#include "tests/game/weapons/CoachGunFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// Works the coach gun through its open, load, eject and close steps and reads back its fields,
// clip positions and recorded sounds. Some touches land at stage points and go through hit
// testing, while others are events handed straight to a handler with chosen local coordinates.
// Results come with time, so a test steps frames before it reads a finished swing or slide. Tests
// with a table run all its cases on one gun, so a pass has to leave the barrels closed and the
// chambers empty for the next.
class CoachGunLoadingTest : public CoachGunFixture {
protected:
    void SetUp() override
    {
        CoachGunFixture::SetUp();
        // placeGun stops at its own fatal failure but only returns from itself; this wrapper stops
        // the set-up too, so no test goes on with a gun that was not placed.
        ASSERT_NO_FATAL_FAILURE(placeGun());
    }

    // A gesture on the barrels from the reference point, moved by (dx, dy)
    // in the barrel's own units.
    void barrelGesture(double dx, double dy)
    {
        // The begin event records local x 200 as the gesture's start, and the move is judged by
        // its difference from that point. Calling the handlers directly gives exact distances,
        // free of the stage's scaling and pixel rounding.
        EXPECT_EQ(gunCall("zl_RegisterInitialBarrelTouch", {touchEvent("touchBegin", 200, 100)}), "undefined");
        EXPECT_EQ(gunCall("zl_FingerMovesUpOrDownBarrels", {touchEvent("touchMove", 200 + dx, 100 + dy)}), "undefined");
    }

    // The x a loaded shell rests at; waiting shells are measured as offsets from it.
    double seat() { return gunNumber("chamberRoundInitialX"); }
};

TEST_F(CoachGunLoadingTest, TheLeverBreaksTheGunOpenAndTheShellsComeToWait)
{
    // The tap runs two frames, so the checks straight after it see the swing still under way.
    tap(1, "mc_hitbox_Lever");
    EXPECT_EQ(sounds.take(), (std::vector<std::string>{"CoachGun_Barrel_Lever_Open", "CoachGun_Barrel_Open"}));
    EXPECT_EQ(gunGet("mc_Lever.currentFrameLabel"), "open");
    EXPECT_EQ(gunGet("barrelIsAnimating"), "true");
    // Opening shortens the interval to 25, and closing puts it back to 100000, as the end of this
    // test checks.
    EXPECT_EQ(gunGet("accelUpdateInterval"), "25");
    EXPECT_EQ(gunGet("accelUpdateInterval2"), "50");
    runSeconds(0.4);
    EXPECT_EQ(gunGet("mc_Barrels.rotation"), "30");
    EXPECT_EQ(gunGet("barrelOpen"), "true");
    runSeconds(1);
    const struct {
        const char* shell;
        double x;
    } waiting[] = {{"mc_Barrels.mc_Bullet_01", -250}, {"mc_Barrels.mc_Bullet_02", -330}};
    // The two shells wait 80 units apart, both left of the seat and half transparent. The alpha
    // may be off by one step of 1/256.
    for (const auto& w : waiting) {
        EXPECT_DOUBLE_EQ(gunNumber(std::string(w.shell) + ".x"), seat() + w.x) << w.shell;
        EXPECT_NEAR(gunNumber(std::string(w.shell) + ".alpha"), 0.5, 1.0 / 256) << w.shell;
        EXPECT_EQ(gunGet(std::string(w.shell) + ".visible"), "true") << w.shell;
    }
    // A touch on a waiting shell seats it.
    tap(2, "mc_Barrels.mc_Bullet_02");
    // Shell 1 waits under the hammer's touch area of the open gun in this
    // art, where no finger reaches it: its touch handler is called.
    EXPECT_EQ(gunCall("zl_LoadRound01ViaRound", {touchEvent("touchBegin", 0, 0)}), "undefined");
    // Both touches have sounded by now, but the shells still have to slide home, hence the wait
    // before their x is compared with the seat.
    EXPECT_EQ(sounds.take(), (std::vector<std::string>{"CoachGun_Shell_Load", "CoachGun_Shell_Load"}));
    runSeconds(0.4);
    EXPECT_DOUBLE_EQ(gunNumber("mc_Barrels.mc_Bullet_01.x"), seat());
    EXPECT_DOUBLE_EQ(gunNumber("mc_Barrels.mc_Bullet_02.x"), seat());
    EXPECT_EQ(gunGet("bulletCount"), "2");
    // A swipe up on the barrels closes the gun.
    const StagePoint up = stageMove("mc_Barrels.mc_Barrel", 0, -60);
    // The barrels are tilted 30 degrees, so a move along their own y axis is a slanted one on the
    // stage, which stageMove works out. The 60 units are split into four steps of 15, so the first
    // step is already past the threshold of 12.
    swipe(4, "mc_Barrels.mc_Barrel", up.x, up.y);
    // The field turns false as soon as the swipe acts; the rotation reaches 0 and the lever shuts
    // only after the further wait.
    EXPECT_EQ(gunGet("barrelOpen"), "false");
    runSeconds(0.4);
    EXPECT_EQ(sounds.take(), (std::vector<std::string>{"CoachGun_Barrel_Close", "CoachGun_Barrel_Lever_Close"}));
    EXPECT_EQ(gunGet("mc_Barrels.rotation"), "0");
    EXPECT_EQ(gunGet("mc_Lever.currentFrameLabel"), "closed");
    EXPECT_EQ(gunGet("accelUpdateInterval"), "100000");
}

// Closing takes more than 12 units up with less than 10 sideways, and ejecting takes more than 120
// to the left. The cases sit on both sides of these limits, and a move exactly at a limit does
// nothing.
TEST_F(CoachGunLoadingTest, BarrelSwipesActPastTheirThresholdsOnly)
{
    const struct {
        const char* name;
        double dx;
        double dy;
        bool closes;
        bool ejects;
    } gestures[] = {
        {"up 13", 0, -13, true, false},       {"up 12", 0, -12, false, false},
        {"up 13, 9 aside", 9, -13, true, false}, {"up 13, 10 aside", 10, -13, false, false},
        {"left 121", -121, 0, false, true},   {"left 120", -120, 0, false, false},
        {"left 119", -119, 0, false, false},
    };
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.name);
        // With shell 1 alone loaded, an ejection shows in round01IsLoaded.
        seatShells(true, false);
        openByLever();
        sounds.take();
        barrelGesture(g.dx, g.dy);
        EXPECT_EQ(gunGet("barrelOpen"), g.closes ? "false" : "true");
        EXPECT_EQ(gunGet("round01IsLoaded"), g.ejects ? "false" : "true");
        const std::vector<std::string> played = sounds.take();
        EXPECT_EQ(std::count(played.begin(), played.end(), "CoachGun_Shell_UnLoad"), g.ejects ? 1 : 0);
        // The touch acted once at most.
        EXPECT_EQ(gunGet("initialBarrelFingerLocationX"), g.closes || g.ejects ? "null" : "200");
        // A thrown shell stays for 0.8 s, so a full second lets it go before the next case.
        runSeconds(1);
        // openBarrel toggles: called on an open gun it swings the barrels shut, which the next
        // case's openByLever relies on.
        if (gunGet("barrelOpen") == "true") {
            EXPECT_EQ(gunCall("openBarrel"), "undefined");
            runSeconds(0.5);
        }
        EXPECT_EQ(gunCall("resetRound01"), "undefined");
    }
}

TEST_F(CoachGunLoadingTest, EjectSwipesThrowShellOneThenShellTwo)
{
    seatShells(true, true);
    openByLever();
    // barrelGesture sends a new begin event, so the second swipe counts as a touch of its own and
    // goes on to shell 2.
    barrelGesture(-150, 0);
    EXPECT_EQ(gunGet("round01IsLoaded"), "false");
    EXPECT_EQ(gunGet("round02IsLoaded"), "true");
    barrelGesture(-150, 0);
    EXPECT_EQ(gunGet("round02IsLoaded"), "false");
    // With the autoReload option the barrel gestures do nothing.
    seatShells(true, false);
    // Set after the shell is seated, with the gun still open from the swipes above, so the option
    // is the one thing that holds the ejection back.
    setGunFlag("autoReload", true);
    barrelGesture(-150, 0);
    EXPECT_EQ(gunGet("round01IsLoaded"), "true");
}

TEST_F(CoachGunLoadingTest, AThrownShellFliesWithinItsRangesLandsWithOneBounceAndAFiredOneTrailsFourDots)
{
    // One draw fixes every random quantity: distance is -400 + 200 × draw, height 1100 - 200 ×
    // draw and spin -60 - 70 × draw. A draw of 0.5 gives -300, 1000 and -95, and the landing value
    // 100 - 99 × 0.5 = 50.5 picks the second bounce.
    const struct {
        double draw;
        double distance;
        double height;
        double spin;
        const char* bounce;
    } draws[] = {
        {0, -400, 1100, -60, "TwelveGA_Shell_Bounce_03"},
        {0.99999, -200.002, 900.002, -129.9993, "TwelveGA_Shell_Bounce_01"},
        {0.5, -300, 1000, -95, "TwelveGA_Shell_Bounce_02"},
    };
    for (const auto& d : draws) {
        SCOPED_TRACE(d.draw);
        seatShells(true, false);
        // The spent frame marks the shell as fired. The thrown copy is expected on frame 2 as
        // well, and it trails the dots.
        EXPECT_EQ(callOn("stage_CoachGun.mc_Barrels.mc_Bullet_01", "gotoAndStop", {string("pistol1911_Spent")}),
                  "undefined");
        openByLever();
        sounds.take();
        randomValues({d.draw});
        const double children = gunNumber("numChildren");
        barrelGesture(-150, 0);
        EXPECT_EQ(gunNumber("numChildren"), children + 1);
        EXPECT_EQ(gunGet("ejectedRoundsAnimating"), "true");
        // The thrown clip has no field of its own on the gun, so the search below stores it under
        // this name, which lets the path helpers read it.
        const std::string thrown = "stage_CoachGun.thrownUnderTest";
        EXPECT_TRUE(inCore([&] {
            const Atom gun = value("stage_CoachGun");
            Atom argv[] = {gun, razuvez::intAtom(0)};
            // The bound is the count from before the throw plus the new shell. The first argument
            // of the call is the receiver, the second the child index.
            for (int32_t index = 0; index < int32_t(children + 1); ++index) {
                argv[1] = razuvez::intAtom(index);
                const Atom child = razuvez::atomObject(read(gun, "getChildAt"))->call(1, argv);
                if (text(child) == "[object CoachGun_Ejected_Rounds]")
                    write(gun, "thrownUnderTest", child);
            }
        })) << raisedText;
        EXPECT_EQ(get(thrown + ".x"), "464");
        EXPECT_NEAR(number(thrown + ".y"), -118.4, 0.05);
        EXPECT_EQ(get(thrown + ".mc_Bullet_01.currentFrame"), "2");
        // Out 0.1 s to the distance, then down 0.6 s; gone at 0.8 s.
        double dots = 0;
        // The shell image is itself a child, so one is taken off to leave the dots.
        double lastDots = number(thrown + ".numChildren") - 1;
        double landed[3] = {};
        const double thrownAt = now();
        // Positions are read before each frame is run, so the last values kept are those from just
        // before the clip leaves the stage. The one-second limit ends the loop if it stays.
        while (get(thrown + ".parent") != "null" && now() - thrownAt < 1) {
            landed[0] = number(thrown + ".mc_Bullet_01.x");
            landed[1] = number(thrown + ".mc_Bullet_01.y");
            landed[2] = number(thrown + ".mc_Bullet_01.rotation");
            runFrames(1);
            const double shown = number(thrown + ".numChildren") - 1;
            // Only rises are added up, since dots that vanish lower the count again.
            dots += std::max(0.0, shown - lastDots);
            lastDots = shown;
        }
        EXPECT_NEAR(now() - thrownAt, 0.8, 2.0 / 60) << "removed at 0.8 s";
        EXPECT_EQ(dots, 4) << "dots of the fired shell";
        // Positions are kept in twentieths of a pixel.
        EXPECT_NEAR(landed[0], 2 * d.distance, 0.06);
        // The shell drops by the full height but ends at twice the drawn distance across: -600 for
        // a draw of 0.5. The tolerance is just over one twentieth.
        EXPECT_NEAR(landed[1], d.height, 0.06);
        EXPECT_NEAR(landed[2], d.spin, 0.01);
        EXPECT_EQ(gunGet("ejectedRoundsAnimating"), "false");
        const std::vector<std::string> played = sounds.take();
        EXPECT_EQ(std::count(played.begin(), played.end(), d.bounce), 1) << "one landing sound";
        EXPECT_EQ(std::count_if(played.begin(), played.end(),
                                [](const std::string& name) { return name.find("Bounce") != std::string::npos; }),
                  1);
        EXPECT_EQ(gunCall("openBarrel"), "undefined");
        runSeconds(0.5);
    }
}

// The landing draw r = 100 - 99 × random picks the first bounce up to 33,
// the second up to 66 and the third above.
TEST_F(CoachGunLoadingTest, TheLandingSoundSplitsTheDrawAtThirtyThreeAndSixtySix)
{
    // The draws are pairs a ten-thousandth apart, one on either side of each split. A higher draw
    // gives a lower landing value, so the first bounce belongs to the highest draws.
    const struct {
        double draw;
        const char* bounce;
    } draws[] = {
        {0.6768, "TwelveGA_Shell_Bounce_01"},  // 32.997
        {0.6767, "TwelveGA_Shell_Bounce_02"},  // 33.007
        {0.3435, "TwelveGA_Shell_Bounce_02"},  // 65.994
        {0.3434, "TwelveGA_Shell_Bounce_03"},  // 66.003
    };
    for (const auto& d : draws) {
        SCOPED_TRACE(d.draw);
        seatShells(true, false);
        openByLever();
        randomValues({d.draw});
        barrelGesture(-150, 0);
        // Drops the opening and ejection sounds; the landing comes later, within the 0.9 s that
        // outlast the flight.
        sounds.take();
        runSeconds(0.9);
        const std::vector<std::string> played = sounds.take();
        EXPECT_EQ(std::count(played.begin(), played.end(), d.bounce), 1);
        // Counting every name with Bounce in it shows that no other variant played along with the
        // expected one.
        EXPECT_EQ(std::count_if(played.begin(), played.end(),
                                [](const std::string& name) { return name.find("Bounce") != std::string::npos; }),
                  1);
        EXPECT_EQ(gunCall("openBarrel"), "undefined");
        runSeconds(0.5);
    }
}

TEST_F(CoachGunLoadingTest, AShellThrownWhileTheBarrelsAreTheBottomChildGoesToTheBottom)
{
    // At index 0 there is no place beneath the barrels, so the shell is expected to take index 0
    // itself and push them up by one.
    EXPECT_EQ(callOn("stage_CoachGun", "setChildIndex", {value("stage_CoachGun.mc_Barrels"), razuvez::intAtom(0)}),
              "undefined");
    seatShells(true, false);
    openByLever();
    barrelGesture(-150, 0);
    EXPECT_EQ(gunGet("round01IsLoaded"), "false") << "the ejection ran to its end";
    EXPECT_TRUE(inCore([&] {
        const Atom gun = value("stage_CoachGun");
        Atom argv[] = {gun, razuvez::intAtom(0)};
        EXPECT_EQ(text(razuvez::atomObject(read(gun, "getChildAt"))->call(1, argv)), "[object CoachGun_Ejected_Rounds]");
    })) << raisedText;
    EXPECT_EQ(takeTraces().find("Error"), std::string::npos);
}

// Both automatic ejections run whenever a chamber is loaded: with one
// loaded, the empty chamber throws a shell too. The staging then follows
// the first swing's end and again the second ejection, so that cycle's
// times are left to the steps.
TEST_F(CoachGunLoadingTest, TheAutomaticCycleEjectsStagesLoadsAndClosesOnce)
{
    // Times are seconds from the lever touch. With both chambers loaded the whole loading runs 1.1
    // s later than with none (2.6 against 1.5), while the gun closes 0.4 s after the second shell
    // in both.
    const struct {
        bool first;
        bool second;
        std::vector<double> unload;
        std::vector<double> load;
        std::vector<double> close;  // with the loading, unchecked when empty
    } cycles[] = {
        {true, true, {0.2, 0.5}, {2.6, 2.8}, {3.2}},
        {true, false, {0.2, 0.5}, {}, {}},
        {false, false, {}, {1.5, 1.7}, {2.1}},
    };
    for (const auto& c : cycles) {
        SCOPED_TRACE(testing::Message() << c.first << c.second);
        setGunFlag("autoReload", true);
        seatShells(c.first, c.second);
        // Taken after seatShells, which runs frames of its own and clears the sounds, so neither
        // its time nor its sounds count in the cycle.
        const double start = now();
        int thrown = 0;
        EXPECT_EQ(gunCall("zl_RegisterInitialLeverTouch", {touchEvent("touchBegin", 0, 0)}), "undefined");
        EXPECT_EQ(gunGet("accelUpdateInterval"), "100000") << "no speed-up with autoReload";
        for (int frame = 0; frame < 4 * 60; ++frame) {
            const double before = gunNumber("numChildren");
            runFrames(1);
            // Counts rises frame by frame, as a shell that leaves lowers the number. Ejections 0.3
            // s apart and a stay of 0.8 s keep an arrival and a departure out of the same frame.
            thrown += int(std::max(0.0, gunNumber("numChildren") - before));
        }
        EXPECT_EQ(thrown, int(c.unload.size())) << "a shell image for each ejection";
        expectTimes(timesOf("CoachGun_Shell_UnLoad", start), c.unload, "ejections");
        if (!c.close.empty()) {
            expectTimes(timesOf("CoachGun_Shell_Load", start), c.load, "loading");
            expectTimes(timesOf("CoachGun_Barrel_Close", start), c.close, "closing");
        }
        // The cycle fills both chambers, whatever was loaded at its start.
        EXPECT_EQ(gunGet("round01IsLoaded"), "true");
        EXPECT_EQ(gunGet("round02IsLoaded"), "true");
        EXPECT_EQ(gunGet("barrelOpen"), "false");
        sounds.played.clear();
        // Empties both chambers, so the next case starts with just the shells it names.
        EXPECT_EQ(gunCall("resetRound01"), "undefined");
        EXPECT_EQ(gunCall("resetRound02"), "undefined");
    }
}

TEST_F(CoachGunLoadingTest, AJerkOnEveryAxisWorksTheActionWhenAllowed)
{
    // A jerk needs a change of more than 0.3 on all three axes, in either direction; exactly 0.3,
    // or one axis at rest, does nothing.
    const struct {
        const char* name;
        double x, y, z;
        bool allowed;
        bool swinging;
        bool acts;
    } jerks[] = {
        {"0.31 every axis", 0.31, 0.31, 0.31, true, false, true},
        {"-0.31 every axis", -0.31, -0.31, -0.31, true, false, true},
        {"0.3 every axis", 0.3, 0.3, 0.3, true, false, false},
        {"one axis still", 0.5, 0, 0.5, true, false, false},
        {"option off", 0.5, 0.5, 0.5, false, false, false},
        {"during a swing", 0.5, 0.5, 0.5, true, true, false},
    };
    for (const auto& j : jerks) {
        SCOPED_TRACE(j.name);
        openByLever();
        setGunFlag("useAccelerometer", j.allowed);
        // Set by hand after the opening swing is over, to stand for a swing still in progress.
        setGunFlag("barrelIsAnimating", j.swinging);
        // This reading at zero is the reference, so the next one's values are themselves the
        // changes: 0.31 - 0 is past 0.3.
        EXPECT_EQ(gunCall("zl_GetConstantsFromAccelerometer", {accelerometerEvent(0, 0, 0)}), "undefined");
        EXPECT_EQ(gunCall("zl_LoadWithAccelerometer", {accelerometerEvent(j.x, j.y, j.z)}), "undefined");
        EXPECT_EQ(gunGet("barrelOpen"), j.acts ? "false" : "true");
        // The reading is stored even when the jerk is refused.
        EXPECT_EQ(gunGet("currentZAcceleration"), text(number(j.z)));
        // Undoes the forced flag, and the open cases are then shut by hand, so that the interval
        // and cleared readings can be checked alike for all six.
        setGunFlag("barrelIsAnimating", false);
        if (gunGet("barrelOpen") == "true")
            EXPECT_EQ(gunCall("openBarrel"), "undefined");
        runSeconds(0.5);
        EXPECT_EQ(gunGet("accelUpdateInterval"), "100000") << "slowed when closed";
        EXPECT_EQ(gunGet("lastXAcceleration"), "null") << "readings cleared";
    }
}

TEST_F(CoachGunLoadingTest, WithoutAnAccelerometerNoSensorsAreMadeAndSpeedChangesDoNothing)
{
    // The fixture's gun was built before this call, so a second one is constructed to start
    // without the sensor. It is not in the main timeline's field, hence the reads through its
    // atom.
    setAccelerometerSupported(false);
    const Atom gun = construct("coachGun_All");
    EXPECT_EQ(call("addChild", {gun}), text(gun));
    runFrames(1);
    EXPECT_EQ(text(propertyOf(gun, "main_Accelerometer")), "null");
    EXPECT_EQ(invoke(gun, "speedUpAccel"), "undefined");
    // The interval field still changes; there is just no sensor to pass it to.
    EXPECT_EQ(text(propertyOf(gun, "accelUpdateInterval")), "25");
    EXPECT_EQ(invoke(gun, "slowDownAccel"), "undefined");
    // Shutting down has to cope with the null sensor as well.
    EXPECT_EQ(invoke(gun, "killAllEventMonitors"), "undefined");
}

} // namespace
} // namespace vyr::game::test
