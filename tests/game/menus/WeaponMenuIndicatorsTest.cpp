// The warning panel's indicators follow the gun's state every frame, and the
// cap revolver's and the blunderbuss's menus load, save and leave by their
// own rules.

#include <cstdio>
#include <filesystem>
#include <iterator>

#include "player/core/player/PointerInput.h"
#include "tests/game/StoreFlushes.h"
#include "tests/game/menus/WeaponMenuFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

class WeaponMenuIndicatorsTest : public WeaponMenuFixture {
protected:
    void setOnGun(const MenuWeapon& weapon, const char* name, Atom stored)
    {
        EXPECT_TRUE(inCore([&] { write(value(weapon.clipField), name, stored); })) << name;
    }

    bool applicationListens(const char* type)
    {
        std::string answer;
        const Atom target = application();
        EXPECT_TRUE(inCore([&] {
            Atom argv[] = {target, string(type)};
            answer = text(razuvez::atomObject(read(target, "hasEventListener"))->call(1, argv));
        }));
        return answer == "true";
    }

    bool dragging() { return player->pointerInput().dragTarget() != nullptr; }

    std::string indicators()
    {
        std::string frames;
        for (const char* name : {"warningSymbol01", "warningSymbol02", "warningSymbol03", "warningSymbol04"})
            frames += get(std::string("warningSymbols.") + name + ".currentFrame");
        return frames;
    }
};

// Chamber 3 holds the states the table sets; the other chambers hold the
// opposite, so that a reading of the wrong chamber shows.
TEST_F(WeaponMenuIndicatorsTest, TheRevolversIndicatorsReadTheCurrentChamber)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kCapRevolver));
    const Atom undefined = razuvez::undefinedAtom;
    const struct {
        Atom chamber;
        const char* round;
        const char* ball;
        Atom cocked;
        const char* shown;  // the four indicators' frames
    } cases[] = {
        {razuvez::intAtom(3), "loaded", "jammed", razuvez::trueAtom, "2222"},
        {razuvez::intAtom(3), "loaded", "primed", razuvez::falseAtom, "2121"},
        {razuvez::intAtom(3), "empty", "none", razuvez::trueAtom, "1112"},
        {string("3"), "loaded", "primed", razuvez::trueAtom, "2122"},
        {razuvez::intAtom(0), "loaded", "jammed", razuvez::falseAtom, "1111"},
        {razuvez::intAtom(7), "loaded", "jammed", razuvez::trueAtom, "1112"},
        {undefined, "loaded", "primed", razuvez::falseAtom, "1111"},
        {razuvez::intAtom(3), "loaded", "jammed", undefined, "2221"},
    };
    for (int32_t chamber = 1; chamber <= 6; ++chamber) {
        char round[8], ball[8];
        std::snprintf(round, sizeof round, "round%02d", chamber);
        std::snprintf(ball, sizeof ball, "ball%02d", chamber);
        setOnGun(kCapRevolver, round, string("empty"));
        setOnGun(kCapRevolver, ball, string("jammed"));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(text(c.chamber)) + " " + c.round + " " + c.ball + " " + text(c.cocked));
        setOnGun(kCapRevolver, "currentChamberRound", c.chamber);
        setOnGun(kCapRevolver, "round03", string(c.round));
        setOnGun(kCapRevolver, "ball03", string(c.ball));
        setOnGun(kCapRevolver, "isCocked", c.cocked);
        runFrames(1);
        EXPECT_EQ(indicators(), c.shown);
        setOnGun(kCapRevolver, "ball03", string("jammed"));
    }
    // Every chamber in turn, each alone loaded and jammed.
    for (int32_t chamber = 1; chamber <= 6; ++chamber) {
        setOnGun(kCapRevolver, "currentChamberRound", razuvez::intAtom(chamber));
        for (int32_t other = 1; other <= 6; ++other) {
            char round[8];
            std::snprintf(round, sizeof round, "round%02d", other);
            setOnGun(kCapRevolver, round, string(other == chamber ? "loaded" : "empty"));
        }
        setOnGun(kCapRevolver, "isCocked", razuvez::falseAtom);
        runFrames(1);
        EXPECT_EQ(indicators(), "2221") << "chamber " << chamber << " alone is loaded";
    }
}

// The clip's flags are Booleans: what is written to them is converted
// first, and the indicator follows the flag.
TEST_F(WeaponMenuIndicatorsTest, TheBlunderbussIndicatorsFollowItsFourFlags)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kBlunderbuss));
    const char* flags[] = {"panPrimed", "ballJammed", "barrelPrimed", "isCocked"};
    const struct {
        Atom value;
        const char* shownFromOff;  // each indicator's frame when it showed 1 before
        const char* shownFromOn;
    } cases[] = {
        {razuvez::trueAtom, "2", "2"},     {razuvez::falseAtom, "1", "1"}, {razuvez::intAtom(1), "2", "2"},
        {string("1"), "2", "2"},          {razuvez::intAtom(0), "1", "1"}, {razuvez::undefinedAtom, "1", "1"},
        {razuvez::intAtom(2), "2", "2"},  {string("yes"), "2", "2"},
    };
    for (size_t flag = 0; flag < std::size(flags); ++flag) {
        char indicator[64];
        std::snprintf(indicator, sizeof indicator, "warningSymbols.warningSymbol%02zu.currentFrame", flag + 1);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(flags[flag]) + " = " + text(c.value));
            for (const bool before : {false, true}) {
                setOnGun(kBlunderbuss, flags[flag], razuvez::booleanAtom(before));
                runFrames(1);
                setOnGun(kBlunderbuss, flags[flag], c.value);
                runFrames(1);
                EXPECT_EQ(get(indicator), before ? c.shownFromOn : c.shownFromOff);
            }
        }
    }
}

// A 0, "" or false counts as nothing stored; a layout whose x is 0 is taken
// whole from the defaults, however its other keys were stored.
TEST_F(WeaponMenuIndicatorsTest, AFalseStoredValueTakesTheDefaultAndAZeroXResetsItsGroup)
{
    const struct {
        const char* key;
        Atom stored;
        const char* path;
        double shown;
    } cases[] = {
        {"wideZoomXColtNavyData", razuvez::intAtom(0), "stage_ColtNavy.x", 182},
        {"wideZoomXColtNavyData", razuvez::intAtom(0), "stage_ColtNavy.y", 284},
        {"wideZoomXColtNavyData", razuvez::intAtom(0), "stage_ColtNavy.width", 1358.6},
        {"wideZoomXColtNavyData", razuvez::intAtom(300), "stage_ColtNavy.x", 300},
        {"wideZoomXColtNavyData", razuvez::intAtom(300), "stage_ColtNavy.y", 400},
        {"warningSymbolXColtNavyData", razuvez::falseAtom, "warningSymbols.y", 540},
        {"warningSymbolXColtNavyData", razuvez::intAtom(20), "warningSymbols.y", 400},
        {"dimGearData", razuvez::intAtom(0), "gear_Settings.alpha", 1},
        {"dimGearData", string(""), "gear_Settings.alpha", 1},
        {"dimGearData", razuvez::intAtom(1), "gear_Settings.alpha", 0.19921875},
        {"leftyFlipData", razuvez::intAtom(0), "stage_ColtNavy.x", 182},
        {"leftyFlipData", string(""), "stage_ColtNavy.x", 182},
        {"leftyFlipData", razuvez::falseAtom, "stage_ColtNavy.x", 182},
        {"warningSymbolXColtNavyData", string(""), "warningSymbols.y", 540},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.path);
        ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
        seedStore({{"wideZoomYColtNavyData", razuvez::intAtom(400)}, {"warningSymbolYColtNavyData", razuvez::intAtom(400)}});
        store(c.key, c.stored);
        enter(kCapRevolver);
        wait(0.25);
        // Sizes come back through the clip's fixed-point scale.
        const bool size = std::string(c.path).find("width") != std::string::npos;
        EXPECT_NEAR(number(c.path), c.shown, size ? kSizeReadBack : 0.05);
        EXPECT_EQ(get("lockOutOverlay.visible"), "false");
        TearDown();
        SetUp();
    }
}

// Each option stored as 1, 2 and out of range, then applied as a close
// without Save applies it: 1 and 2 show on the screen, the weapon and the
// option's box; a value out of range changes nothing of what the last one
// set.
TEST_F(WeaponMenuIndicatorsTest, EachOptionAppliesItsOnAndOffAndNothingOutOfRange)
{
    const struct {
        const char* key;  // the weapon's suffix and "Data" follow when not shared
        bool shared;
        const char* shows;  // "gun." for the weapon clip
        const char* on;
        const char* off;
        const char* box;  // on the first page, else the second
        bool firstPage;
    } options[] = {
        {"showHintsData", true, "warningSymbols.visible", "true", "false", "settings_btn_Hints", true},
        {"dimGearData", true, "gear_Settings.alpha", "0.19921875", "1", "settings_btn_Dim", true},
        {"enableCameraZephyl", false, "gun.enableCameraZephyl", "true", "false", "settings_btn_Zephyl", false},
        {"enableCameraZephyl", false, "cameraAccessNeeded", "true", "false", "settings_btn_Zephyl", false},
        {"smokeEffects", false, "gun.simulateSmokeEffects", "true", "false", "settings_btn_Smoke", false},
    };
    for (const MenuWeapon* weapon : {&kCapRevolver, &kBlunderbuss}) {
        ASSERT_NO_FATAL_FAILURE(startOn(*weapon));
        const auto apply = [&](const std::string& key, int32_t value) {
            store(key.c_str(), razuvez::intAtom(value));
            EXPECT_EQ(click("settings_Menu_All.settings_btn_Cancel"), "true");
        };
        for (const auto& option : options) {
            const std::string key = option.shared ? option.key : std::string(option.key) + weapon->suffix + "Data";
            std::string shows = option.shows;
            if (shows.rfind("gun.", 0) == 0)
                shows = weapon->clipField + shows.substr(3);
            const std::string box = option.firstPage ? onFirstPage(option.box) : onSecondPage(option.box);
            const struct {
                int32_t stored;
                bool on;
            } steps[] = {{1, true}, {5, true}, {2, false}, {99, false}, {1, true}, {-1, true}};
            for (const auto& step : steps) {
                SCOPED_TRACE(std::string(weapon->label) + " " + key + " " + std::to_string(step.stored) + " " + shows);
                apply(key, step.stored);
                EXPECT_EQ(get(shows), step.on ? option.on : option.off);
                EXPECT_EQ(get(box + ".currentFrame"), step.on ? "2" : "1");
            }
            apply(key, 2);
        }
        // The four turns, each alone on its button; 5 leaves the last.
        const char* turns[] = {"rotatedRight", "rotatedLeft", "upsideDown", "default"};
        for (const int32_t stored : {1, 2, 3, 4, 5, 99}) {
            SCOPED_TRACE(std::string(weapon->label) + " rotate180Data " + std::to_string(stored));
            apply("rotate180Data", stored);
            const int32_t shown = stored <= 4 ? stored : 4;
            EXPECT_EQ(get("stage.orientation"), turns[shown - 1]);
            for (int32_t button = 1; button <= 4; ++button) {
                const std::string name = "settings_btn_rotation_0" + std::to_string(button);
                EXPECT_EQ(box(kFirstPage, name.c_str()), button == shown ? "2" : "1") << name;
            }
        }
        TearDown();
        SetUp();
    }
}

// With nothing stored, the zoom-in button takes each gun to its tight
// layout within 0.2 s, and the left hand to the stage's width less the x.
TEST_F(WeaponMenuIndicatorsTest, ZoomingInTakesEachGunToItsTightLayout)
{
    for (const MenuWeapon* weapon : {&kCapRevolver, &kBlunderbuss}) {
        for (const bool left : {false, true}) {
            SCOPED_TRACE(std::string(weapon->label) + (left ? " left-handed" : ""));
            ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
            if (left)
                store("leftyFlipData", razuvez::intAtom(1));
            enter(*weapon);
            wait(0.25);
            const std::string gun = weapon->clipField;
            EXPECT_NEAR(number(gun + ".x"), left ? 1024 - weapon->wide[0] : weapon->wide[0], 1e-9);
            EXPECT_EQ(press("zoomIn"), "true");
            wait(0.2);
            EXPECT_NEAR(number(gun + ".x"), left ? 1024 - weapon->tight[0] : weapon->tight[0], 1e-9);
            EXPECT_NEAR(number(gun + ".y"), weapon->tight[1], 1e-9);
            // Read back through the clip's bounds in whole twips under its
            // scale, the blunderbuss's tight width comes out 0.15 short.
            EXPECT_NEAR(number(gun + ".width"), weapon->tight[2], 0.2);
            EXPECT_NEAR(number(gun + ".height"), weapon->tight[3], 0.2);
            EXPECT_EQ(number(gun + ".scaleX") < 0, left);
            EXPECT_EQ(get("lockOutOverlay.visible"), "false");
            TearDown();
            SetUp();
        }
    }
}

// The gun takes its resting x a quarter second after the build: a move
// after the end of its tween at 0.2 s is taken then, and nothing later.
TEST_F(WeaponMenuIndicatorsTest, TheGunTakesItsRestingXAtAQuarterSecond)
{
    for (const MenuWeapon* weapon : {&kCapRevolver, &kBlunderbuss}) {
        SCOPED_TRACE(weapon->label);
        ASSERT_NO_FATAL_FAILURE(startOn(*weapon));
        const std::string gun = weapon->clipField;
        wait(0.22);
        EXPECT_NEAR(number(gun + ".stageGunX"), weapon->wide[0], 1e-9) << "taken at the tween's end";
        setPath(gun + ".x", razuvez::intAtom(500));
        wait(0.05);
        EXPECT_EQ(get(gun + ".stageGunX"), "500");
        setPath(gun + ".x", razuvez::intAtom(600));
        wait(1);
        EXPECT_EQ(get(gun + ".stageGunX"), "500");
        TearDown();
        SetUp();
    }
}

// Cancel, the gear and the menu key each drop a scale and a drag made with
// the panel open: the gun is back in its stored place and size 0.2 s later.
TEST_F(WeaponMenuIndicatorsTest, EveryCloseWithoutSaveTakesTheGunBackWithinAFifthOfASecond)
{
    enum Closer { Cancel, Gear, MenuKey };
    for (const MenuWeapon* weapon : {&kCapRevolver, &kBlunderbuss}) {
        for (const Closer closer : {Cancel, Gear, MenuKey}) {
            SCOPED_TRACE(std::string(weapon->label) + " closed by " + std::to_string(closer));
            ASSERT_NO_FATAL_FAILURE(startOn(*weapon));
            const std::string gun = weapon->clipField;
            wait(0.25);
            EXPECT_EQ(click("gear_Settings"), "true");
            wait(0.6);
            EXPECT_EQ(press(onFirstPage("settings_btn_ScaleUp")), "true");
            wait(0.5);
            EXPECT_EQ(mouse(onFirstPage("settings_btn_ScaleUp"), "mouseUp"), "true");
            EXPECT_GT(number(gun + ".width"), weapon->wide[2] * 1.1);
            EXPECT_EQ(press(gun), "true");
            setPath(gun + ".x", core->atomFromDouble(weapon->wide[0] + 150));
            setPath(gun + ".y", core->atomFromDouble(weapon->wide[1] - 40));
            EXPECT_EQ(mouse("stage", "mouseUp"), "true");
            if (closer == Cancel) {
                EXPECT_EQ(click("settings_Menu_All.settings_btn_Cancel"), "true");
            } else if (closer == Gear) {
                // Hidden under the open panel; shown again, it closes.
                setPath("gear_Settings.visible", razuvez::trueAtom);
                EXPECT_EQ(click("gear_Settings"), "true");
            } else {
                EXPECT_EQ(key("keyDown", 16777234), "false");
            }
            EXPECT_EQ(get("settings_Menu_All.mouseEnabled"), "false") << "closing";
            wait(0.2);
            EXPECT_NEAR(number(gun + ".x"), weapon->wide[0], 1e-9);
            EXPECT_NEAR(number(gun + ".y"), weapon->wide[1], 1e-9);
            EXPECT_NEAR(number(gun + ".width"), weapon->wide[2], kSizeReadBack);
            EXPECT_NEAR(number(gun + ".height"), weapon->wide[3], kSizeReadBack);
            EXPECT_EQ(stored(std::string("wideWidth") + weapon->suffix + "Data"), "undefined");
            TearDown();
            SetUp();
        }
    }
}

// A close while the controls still slide out stops their slide, so the
// step that would hide them at its end never runs.
TEST_F(WeaponMenuIndicatorsTest, AClosingBeforeTheSlideEndsLeavesTheControlsShown)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kCapRevolver));
    wait(0.25);
    EXPECT_EQ(click("gear_Settings"), "true");
    wait(0.25);
    EXPECT_EQ(key("keyDown", 16777234), "false");
    wait(1);
    EXPECT_EQ(get("gear_Settings.visible"), "true");
    EXPECT_EQ(get("zoomIn.visible"), "true");
    EXPECT_EQ(number("gear_Settings.x"), 965.5);
    EXPECT_EQ(get("settings_Menu_All.visible"), "false");
}

// The weapon drags while the panel shows, through its fade-out too; the
// stage's release or roll-out ends the drag, and with the panel gone a
// press starts none.
TEST_F(WeaponMenuIndicatorsTest, TheGunDragsWhileThePanelShowsUntilItsFadeOutEnds)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kBlunderbuss));
    wait(0.25);
    EXPECT_EQ(press("stage_blunderbuss"), "true");
    EXPECT_FALSE(dragging()) << "closed";
    EXPECT_EQ(click("gear_Settings"), "true");
    wait(0.1);
    EXPECT_EQ(press("stage_blunderbuss"), "true");
    EXPECT_TRUE(dragging()) << "fading in";
    EXPECT_EQ(mouse("stage", "rollOut"), "true");
    EXPECT_FALSE(dragging());
    wait(0.5);
    EXPECT_EQ(press("warningSymbols"), "true");
    EXPECT_TRUE(dragging()) << "the warning panel";
    EXPECT_EQ(mouse("stage", "mouseUp"), "true");
    EXPECT_FALSE(dragging());
    EXPECT_EQ(click("settings_Menu_All.settings_btn_Save"), "true");
    wait(0.25);
    ASSERT_EQ(get("settings_Menu_All.visible"), "true");
    EXPECT_EQ(press("stage_blunderbuss"), "true");
    EXPECT_TRUE(dragging()) << "fading out";
    EXPECT_EQ(mouse("stage", "mouseUp"), "true");
    EXPECT_FALSE(dragging());
    wait(0.3);
    EXPECT_EQ(get("settings_Menu_All.visible"), "false");
    EXPECT_EQ(press("stage_blunderbuss"), "true");
    EXPECT_FALSE(dragging()) << "faded out";
}

// A save writes the store's file once: one file renamed into its folder.
TEST_F(WeaponMenuIndicatorsTest, ASaveFlushesTheStoreOnce)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kCapRevolver));
    wait(0.25);
    EXPECT_EQ(click("gear_Settings"), "true");
    EXPECT_EQ(click("settings_Menu_All.settings_btn_Save"), "true");
    const std::filesystem::path saved = StoreFlushes::folderUnder(folder / "storage");
    ASSERT_FALSE(saved.empty()) << "the first save made the store's file";
    StoreFlushes flushes(saved);
    ASSERT_TRUE(flushes.watching());
    wait(0.6);
    EXPECT_EQ(click("gear_Settings"), "true");
    wait(0.6);
    EXPECT_EQ(press(onSecondPage("settings_btn_Smoke")), "true");
    EXPECT_EQ(click("settings_Menu_All.settings_btn_Save"), "true");
    wait(0.6);
    EXPECT_EQ(flushes.take(), 1);
    EXPECT_EQ(stored("smokeEffectsColtNavyData"), "1");
}

TEST_F(WeaponMenuIndicatorsTest, SavingOnTheBlunderbussLeavesTheRevolversKeys)
{
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    store("wideZoomXColtNavyData", razuvez::intAtom(111));
    enter(kBlunderbuss);
    EXPECT_EQ(click("gear_Settings"), "true");
    wait(0.6);
    EXPECT_EQ(press(onFirstPage("settings_btn_Lefty")), "true");
    EXPECT_EQ(click("settings_Menu_All.settings_btn_Save"), "true");
    EXPECT_EQ(stored("leftyFlipData"), "1");
    EXPECT_NEAR(number("mySharedObject.data.wideZoomFlippedXBlunderbussData"), 1024 - 238, 1e-9);
    for (const char* key : {"wideZoomFlippedXColtNavyData", "tightZoomXColtNavyData", "smokeEffectsColtNavyData",
                            "warningSymbolXColtNavyData"})
        EXPECT_EQ(stored(key), "undefined") << key;
    EXPECT_EQ(stored("wideZoomXColtNavyData"), "111");
}

// Left by the back key while a size button is held, the panel fades in and
// the controls slide out: for ten seconds after, nothing of the menu moves,
// no timer of it runs and nothing raises, and the screen stays the
// selection's.
TEST_F(WeaponMenuIndicatorsTest, NothingOfTheMenuMovesForTenSecondsAfterLeaving)
{
    for (const MenuWeapon* weapon : {&kCapRevolver, &kBlunderbuss}) {
        SCOPED_TRACE(weapon->label);
        ASSERT_NO_FATAL_FAILURE(startOn(*weapon));
        wait(0.25);
        const int timers = liveTimers();
        EXPECT_EQ(click("gear_Settings"), "true");
        EXPECT_EQ(press(onFirstPage("settings_btn_ScaleUp")), "true");
        wait(0.1);
        EXPECT_EQ(key("keyDown", 16777238), "false");
        EXPECT_EQ(get("currentFrameLabel"), "weaponSelect");
        EXPECT_EQ(get(weapon->clipField), "null");
        const std::string alpha = get("settings_Menu_All.alpha");
        const std::string gearX = get("gear_Settings.x");
        takeTraces();
        wait(10);
        EXPECT_EQ(get("settings_Menu_All.alpha"), alpha);
        EXPECT_EQ(get("gear_Settings.x"), gearX);
        EXPECT_LE(liveTimers(), timers);
        EXPECT_EQ(get("currentFrameLabel"), "weaponSelect");
        const std::string traces = takeTraces();
        for (const char* error : {"#1006", "#1009", "#1010"})
            EXPECT_EQ(traces.find(error), std::string::npos) << traces;
        TearDown();
        SetUp();
    }
}

// Leaving after the weapon's field was emptied still empties the stage,
// reaches the selection and takes the key listeners off.
TEST_F(WeaponMenuIndicatorsTest, LeavingWithoutTheWeaponStillReachesTheSelection)
{
    for (const MenuWeapon* weapon : {&kCapRevolver, &kBlunderbuss}) {
        SCOPED_TRACE(weapon->label);
        ASSERT_NO_FATAL_FAILURE(startOn(*weapon));
        EXPECT_EQ(click("gear_Settings"), "true");
        wait(0.6);
        EXPECT_EQ(press(onFirstPage("settings_btn_ScaleUp")), "true");
        set(weapon->clipField, razuvez::nullObjectAtom);
        takeTraces();
        EXPECT_EQ(click("settings_Menu_All.settings_btn_Back"), "true");
        const std::string traces = takeTraces();
        // The selection screen's own clips raise no error as it comes up.
        for (const char* error : {"#1009", "#1020"})
            EXPECT_EQ(traces.find(error), std::string::npos) << traces;
        EXPECT_NE(traces.find("removing everything on stage"), std::string::npos);
        EXPECT_EQ(get("currentFrameLabel"), "weaponSelect");
        EXPECT_FALSE(applicationListens("keyUp")) << "the menu's key listeners are gone";
        TearDown();
        SetUp();
    }
}

} // namespace
} // namespace vyr::game::test
