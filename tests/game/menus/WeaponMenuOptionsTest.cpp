// The check boxes: a press toggles its option by the frame the box shows and
// applies every option at once; nothing reaches the store before Save.

#include "game/extensions/camera/CameraTorch.h"
#include "tests/game/menus/WeaponMenuFixture.h"

namespace vyr::game::test {
namespace {

// Presses the weapon menu's boxes through the fixture and reads the outcome back as text from the
// clips on the stage. A test enters a weapon, presses a box by its path, and compares the clip's
// property and the box's frame with expected strings. Some tests put values in the store or change
// a flag before entering, because the menu takes them up on entry. The camera tests share one
// CameraTorch instance, so they call reset() first and then count entries in its log.
class WeaponMenuOptionsTest : public WeaponMenuFixture {
protected:
    // Counts the log entries whose whole text equals the given call, adding 1 for a match and 0
    // otherwise. An empty log gives 0, so a count of 0 can be expected directly.
    int countOf(const char* call)
    {
        int count = 0;
        for (const std::string& entry : camera::CameraTorch::instance().log())
            count += entry == call;
        return count;
    }
};

// One press turns the option over, a second turns it back; what each state
// shows, on the screen and in the weapon clip.
TEST_F(WeaponMenuOptionsTest, EachSwitchTogglesItsOptionAndWritesNothing)
{
    // One row checks one visible effect, so a box with two effects has two rows: Dim changes both
    // the gear and zoomOut. The values are compared as text; 0.19921875 is exactly 51/256, so its
    // decimal form has no rounding in it.
    const struct {
        const MenuWeapon* weapon;
        const char* box;  // on the page
        bool secondPage;
        const char* shows;  // the path that shows the option
        const char* before;
        const char* after;
        const char* key;  // unwritten
    } cases[] = {
        {&kFlintlock, "settings_btn_Hints", false, "warningSymbols.visible", "true", "false", "showHintsData"},
        {&kFlintlock, "settings_btn_Dim", false, "gear_Settings.alpha", "1", "0.19921875", "dimGearData"},
        {&kFlintlock, "settings_btn_Dim", false, "zoomOut.alpha", "1", "0.19921875", "dimGearData"},
        {&kFlintlock, "settings_btn_Smoke", true, "stage_Flintlock.simulateSmokeEffects", "false", "true",
         "smokeEffectsFlintlockData"},
        {&kFlintlock, "settings_btn_Zephyl", true, "stage_Flintlock.enableCameraZephyl", "false", "true",
         "enableCameraZephylFlintlockData"},
        {&kRevolver, "settings_btn_UnlimitedAmmo", true, "stage_SAA.unlimitedAmmo", "false", "true",
         "unlimitedAmmoColtSAAData"},
        {&kRifle, "settings_btn_UnlimitedAmmo", true, "stage_M1873.tubeCapacity", "15", "100000",
         "unlimitedAmmoM1873Data"},
        {&kCoachGun, "settings_btn_UnlimitedAmmo", true, "stage_CoachGun.unlimitedAmmo", "false", "true",
         "unlimitedAmmoCoachGunData"},
        {&kCoachGun, "settings_btn_AutoReload", true, "stage_CoachGun.autoReload", "false", "true",
         "autoReloadCoachGunData"},
        {&kCoachGun, "settings_btn_Accel", true, "stage_CoachGun.useAccelerometer", "true", "false",
         "useAccelerometerCoachGunData"},
    };
    // A fatal failure inside a helper only leaves that helper; this wrapper ends the test as well,
    // so the rows never run on a failed start.
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.shows);
        enter(*c.weapon);
        const std::string box = c.secondPage ? onSecondPage(c.box) : onFirstPage(c.box);
        // The starting frame is read, not assumed, since options differ in their default: the
        // accelerometer starts on, smoke starts off.
        const std::string initial = get(box + ".currentFrame");
        EXPECT_EQ(press(box), "true");
        EXPECT_EQ(get(c.shows), c.after);
        EXPECT_NE(get(box + ".currentFrame"), initial);
        EXPECT_EQ(press(box), "true");
        // The value before is checked after the second press, which proves that the option really
        // went back and not just the box's frame.
        EXPECT_EQ(get(c.shows), c.before);
        EXPECT_EQ(get(box + ".currentFrame"), initial);
        EXPECT_EQ(stored(c.key), "undefined");
        // Back leaves this weapon without saving, and one frame runs before the next row enters
        // its own.
        EXPECT_EQ(click("settings_Menu_All.settings_btn_Back"), "true");
        runFrames(1);
    }
}

TEST_F(WeaponMenuOptionsTest, TheLeftHandedLayoutMirrorsOnceAndPlacesByTheFlippedX)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kFlintlock));
    EXPECT_EQ(press("zoomIn"), "true");
    wait(0.25);
    EXPECT_EQ(press(onFirstPage("settings_btn_Lefty")), "true");
    // Zoomed in, the gun stands at the tight layout's x; left-handed, that distance is measured
    // from the stage's right edge instead.
    const double flippedX = number("stage.stageWidth") - kFlintlock.tight[0];
    // The first pass checks the mirroring itself, the second the state after another box has
    // applied all options again. A second mirror would turn the negative scales positive.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_LT(number("stage_Flintlock.scaleX"), 0);
        for (const char* control : {"gear_Settings", "zoomIn", "zoomOut"}) {
            EXPECT_LT(number(std::string(control) + ".scaleX"), 0) << control;
            // The resting places 58.5 and 965.5 add up to 1024, so a control changes sides by
            // mirroring its x about 512.
            EXPECT_EQ(number(std::string(control) + ".x"), 58.5) << control;
        }
        EXPECT_NEAR(number("stage_Flintlock.x"), flippedX, 1e-9);
        EXPECT_EQ(get(onFirstPage("settings_btn_Lefty") + ".currentFrame"), "2");
        // Another box applies the same layout again, without a second mirror.
        EXPECT_TRUE(inCore([&] { write(value("stage_Flintlock"), "x", razuvez::intAtom(3)); }));
        // The gun was just moved to x 3, so the next pass finds flippedX only if this press really
        // placed it again. Two passes press Dim twice, which leaves that option as it began.
        EXPECT_EQ(press(onFirstPage("settings_btn_Dim")), "true");
    }
    EXPECT_EQ(press(onFirstPage("settings_btn_Lefty")), "true");
    EXPECT_GT(number("stage_Flintlock.scaleX"), 0);
    EXPECT_GT(number("gear_Settings.scaleX"), 0);
    EXPECT_EQ(number("gear_Settings.x"), 965.5);
    EXPECT_NEAR(number("stage_Flintlock.x"), kFlintlock.tight[0], 1e-9);
}

TEST_F(WeaponMenuOptionsTest, TheOrientationButtonsTurnTheStageAndShowOneChoice)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kRevolver));
    // The last button comes twice in a row: pressing the choice already made must keep it, unlike
    // a check box, which would turn over.
    const struct {
        const char* button;
        const char* orientation;
    } cases[] = {{"settings_btn_rotation_02", "rotatedLeft"},
                 {"settings_btn_rotation_03", "upsideDown"},
                 {"settings_btn_rotation_04", "default"},
                 {"settings_btn_rotation_01", "rotatedRight"},
                 {"settings_btn_rotation_01", "rotatedRight"}};
    const char* buttons[] = {"settings_btn_rotation_01", "settings_btn_rotation_02", "settings_btn_rotation_03",
                             "settings_btn_rotation_04"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(press(onFirstPage(c.button)), "true");
        EXPECT_EQ(get("stage.orientation"), c.orientation);
        // The chosen button shows frame 2 and the other three show frame 1. The names are compared
        // as strings, because comparing the pointers would not compare the text.
        for (const char* button : buttons)
            EXPECT_EQ(get(onFirstPage(button) + ".currentFrame"), std::string(button) == c.button ? "2" : "1");
    }
}

// Applying the options again asks the camera nothing more: it is taken
// when the torch is switched on and given up when it is switched off.
TEST_F(WeaponMenuOptionsTest, TheTorchTakesAndGivesUpTheCameraOncePerChange)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kFlintlock));
    // Entering the weapon has already applied the options once, so the log is reset here and the
    // counts below cover the presses alone.
    camera::CameraTorch::instance().reset();
    // Without this support the option never asks for the camera, and the counts below would fail
    // for the wrong reason.
    ASSERT_EQ(get("cameraZephylIsSupported"), "true");
    EXPECT_EQ(press(onSecondPage("settings_btn_Zephyl")), "true");
    EXPECT_EQ(get("cameraAccessNeeded"), "true");
    EXPECT_EQ(countOf("initialise"), 1);
    // Two presses apply all options twice and leave Dim as it was. The counter has a trailing
    // underscore because a variable named press would hide the method called in the body.
    for (int press_ = 0; press_ < 2; ++press_)
        EXPECT_EQ(press(onFirstPage("settings_btn_Dim")), "true");
    wait(0.3);
    EXPECT_EQ(countOf("initialise"), 1) << "no request while the camera is held";
    EXPECT_EQ(countOf("release"), 0);
    // The box and its label show the press for a second.
    EXPECT_EQ(get(onSecondPage("settings_btn_Zephyl") + ".alpha"), "0.5");
    EXPECT_EQ(get(onSecondPage("settings_txt_Zephyl") + ".alpha"), "0.5");
    // With the 0.3 s already waited this makes 1.4 s since the press, past the second for which
    // the box stays at half alpha.
    wait(1.1);
    EXPECT_EQ(get(onSecondPage("settings_btn_Zephyl") + ".alpha"), "1");
    EXPECT_EQ(press(onSecondPage("settings_btn_Zephyl")), "true");
    EXPECT_EQ(get("cameraAccessNeeded"), "false");
    // Applies the options once more after the torch went off, so the single release below also
    // shows that it is not repeated.
    EXPECT_EQ(press(onFirstPage("settings_btn_Dim")), "true");
    EXPECT_EQ(countOf("release"), 1);
    EXPECT_EQ(countOf("initialise"), 1);
}

TEST_F(WeaponMenuOptionsTest, WithoutATorchTheOptionReachesTheClipButNotTheCamera)
{
    // Starts before any weapon is entered, because the flag and the stored option have to be in
    // place when enter() loads and applies them.
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    set("cameraZephylIsSupported", razuvez::falseAtom);
    // The store holds switches as 1 for on and 2 for off, so this turns the option on without a
    // press.
    store("enableCameraZephylFlintlockData", razuvez::intAtom(1));
    camera::CameraTorch::instance().reset();
    enter(kFlintlock);
    EXPECT_EQ(get("stage_Flintlock.enableCameraZephyl"), "true");
    EXPECT_EQ(get("cameraAccessNeeded"), "false");
    EXPECT_EQ(countOf("initialise"), 0);
}

TEST_F(WeaponMenuOptionsTest, TheRiflesLimitedTubeDropsTheCountAboveIt)
{
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    // Starting with the unlimited tube lets the first press below be the one that limits it.
    store("unlimitedAmmoM1873Data", razuvez::intAtom(1));
    enter(kRifle);
    EXPECT_EQ(get("stage_M1873.tubeCapacity"), "100000");
    // One count lies above the limit and one below: 40 is cut to 15, while 10 stays 10, so
    // limiting must not simply fill the tube.
    for (const int count : {40, 10}) {
        SCOPED_TRACE(count);
        EXPECT_TRUE(inCore([&] { write(value("stage_M1873"), "bulletCount", razuvez::intAtom(count)); }));
        EXPECT_EQ(press(onSecondPage("settings_btn_UnlimitedAmmo")), "true");
        EXPECT_EQ(get("stage_M1873.tubeCapacity"), "15");
        EXPECT_EQ(number("stage_M1873.bulletCount"), std::min(count, 15));
        // Switches the tube back to unlimited, so that the next count again meets a press that
        // limits it.
        EXPECT_EQ(press(onSecondPage("settings_btn_UnlimitedAmmo")), "true");
    }
}

} // namespace
} // namespace vyr::game::test
