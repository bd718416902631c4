// The options in the game's store: the keys each weapon saves, the values
// loaded key by key with their defaults, Cancel and the gear's close putting
// the stored values back, and a store that cannot be written.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "tests/game/menus/WeaponMenuFixture.h"

namespace vyr::game::test {
namespace {

constexpr const char* kSharedKeys[] = {"showHintsData", "dimGearData", "leftyFlipData", "rotate180Data"};
constexpr const char* kPlacementFamilies[] = {"tightZoomX", "tightZoomFlippedX", "tightZoomY", "tightWidth",
                                              "tightHeight", "wideZoomX", "wideZoomFlippedX", "wideZoomY",
                                              "wideWidth", "wideHeight", "warningSymbolX", "warningSymbolY"};
constexpr const char* kOptionFamilies[] = {"unlimitedAmmo", "enableCameraZephyl", "smokeEffects", "autoReload",
                                           "useAccelerometer"};
constexpr const char* kSuffixes[] = {"CoachGun", "Flintlock", "M1873", "ColtSAA", "ColtNavy", "Blunderbuss"};

class WeaponMenuStoreTest : public WeaponMenuFixture {
protected:
    void save() { EXPECT_EQ(click("settings_Menu_All.settings_btn_Save"), "true"); }
};

// What one save of a weapon writes, among every key any weapon menu knows:
// its options, the wide layout shown and the symbols' place.
TEST_F(WeaponMenuStoreTest, SaveWritesTheWeaponsOwnKeysOnly)
{
    for (const MenuWeapon* weapon : kEnterableWeapons) {
        SCOPED_TRACE(weapon->label);
        ASSERT_NO_FATAL_FAILURE(startOn(*weapon));
        wait(0.25);
        EXPECT_EQ(click("gear_Settings"), "true");
        save();
        std::set<std::string> expected(std::begin(kSharedKeys), std::end(kSharedKeys));
        for (const char* family : kPlacementFamilies)
            if (std::string(family).rfind("tight", 0) != 0)
                expected.insert(std::string(family) + weapon->suffix + "Data");
        expected.insert(std::string("enableCameraZephyl") + weapon->suffix + "Data");
        expected.insert(std::string("smokeEffects") + weapon->suffix + "Data");
        if (weapon->unlimitedAmmo)
            expected.insert(std::string("unlimitedAmmo") + weapon->suffix + "Data");
        if (weapon->reloadOptions)
            expected.insert({std::string("autoReload") + weapon->suffix + "Data",
                             std::string("useAccelerometer") + weapon->suffix + "Data"});
        std::set<std::string> candidates(std::begin(kSharedKeys), std::end(kSharedKeys));
        for (const char* suffix : kSuffixes) {
            for (const char* family : kPlacementFamilies)
                candidates.insert(std::string(family) + suffix + "Data");
            for (const char* family : kOptionFamilies)
                candidates.insert(std::string(family) + suffix + "Data");
        }
        for (const std::string& key : candidates)
            EXPECT_EQ(stored(key) != "undefined", expected.count(key) == 1) << key;
        EXPECT_EQ(stored("showHintsData"), "1");
        EXPECT_EQ(stored("dimGearData"), "2");
        EXPECT_EQ(stored("leftyFlipData"), "2");
        EXPECT_EQ(stored("rotate180Data"), "1");
        EXPECT_EQ(stored(std::string("smokeEffects") + weapon->suffix + "Data"), "2");
        if (weapon->reloadOptions) {
            EXPECT_EQ(stored(std::string("autoReload") + weapon->suffix + "Data"), "2");
            EXPECT_EQ(stored(std::string("useAccelerometer") + weapon->suffix + "Data"), "1");
        }
        EXPECT_NEAR(number(std::string("mySharedObject.data.wideZoomX") + weapon->suffix + "Data"), weapon->wide[0],
                    1e-9);
        EXPECT_NEAR(number(std::string("mySharedObject.data.wideWidth") + weapon->suffix + "Data"), weapon->wide[2],
                    kSizeReadBack);
        EXPECT_NEAR(number(std::string("mySharedObject.data.warningSymbolX") + weapon->suffix + "Data"), 515.05,
                    1e-9);
        EXPECT_EQ(get("settings_Menu_All.mouseEnabled"), "false") << "closing";
        TearDown();
        SetUp();
    }
}

TEST_F(WeaponMenuStoreTest, SavingLeftHandedAndZoomedInWritesTheFlippedXFromTheGun)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kRevolver));
    EXPECT_EQ(press("zoomIn"), "true");
    EXPECT_EQ(press(onFirstPage("settings_btn_Lefty")), "true");
    wait(0.25);
    EXPECT_EQ(click("gear_Settings"), "true");
    EXPECT_TRUE(inCore([&] { write(value("stage_SAA"), "x", razuvez::intAtom(700)); }));
    save();
    EXPECT_EQ(stored("leftyFlipData"), "1");
    EXPECT_EQ(stored("tightZoomFlippedXColtSAAData"), "700");
    EXPECT_EQ(stored("tightZoomXColtSAAData"), "212") << "written with its value as loaded";
    EXPECT_EQ(stored("wideZoomXColtSAAData"), "undefined");
    EXPECT_NEAR(number("stage_SAA.stageGunX"), 700, 1e-9) << "the gun rests where it was saved";
}

// Unsaved changes go when the menu closes by Cancel or by the gear.
TEST_F(WeaponMenuStoreTest, CancelAndTheGearsCloseBringTheStoredOptionsBack)
{
    for (const char* closer : {"settings_Menu_All.settings_btn_Cancel", "gear_Settings"}) {
        SCOPED_TRACE(closer);
        ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
        store("smokeEffectsFlintlockData", razuvez::intAtom(2));
        enter(kFlintlock);
        EXPECT_EQ(click("gear_Settings"), "true");
        wait(0.6);
        EXPECT_EQ(press(onSecondPage("settings_btn_Smoke")), "true");
        EXPECT_EQ(get("stage_Flintlock.simulateSmokeEffects"), "true");
        EXPECT_TRUE(inCore([&] { write(value("stage_Flintlock"), "x", razuvez::intAtom(5)); }));
        // The gear is hidden while the panel is shown; shown again, it closes.
        EXPECT_TRUE(inCore([&] { write(value("gear_Settings"), "visible", razuvez::trueAtom); }));
        EXPECT_EQ(click(closer), "true");
        EXPECT_EQ(get("stage_Flintlock.simulateSmokeEffects"), "false");
        EXPECT_EQ(get(onSecondPage("settings_btn_Smoke") + ".currentFrame"), "1");
        wait(0.55);
        EXPECT_NEAR(number("stage_Flintlock.x"), kFlintlock.wide[0], 1e-9);
        EXPECT_EQ(get("settings_Menu_All.visible"), "false");
        TearDown();
        SetUp();
    }
}

// Each stored value stands on its own: a 0 is a value, a text of a number
// is that number, and a value that is no finite number or a missing key
// falls back to that key's default alone; a handedness out of range lays
// the gun out right-handed.
TEST_F(WeaponMenuStoreTest, StoredValuesLoadKeyByKey)
{
    enum Kind { Number, Text, Null };
    const struct {
        const char* key;
        Kind kind;
        double stored;  // a number, or the text's number (NaN for a text that is none)
        const char* path;
        double shown;
    } cases[] = {
        {"wideZoomXFlintlockData", Number, 0, "stage_Flintlock.x", 0},
        {"wideZoomYFlintlockData", Number, 0, "stage_Flintlock.y", 0},
        {"wideWidthFlintlockData", Text, NAN, "stage_Flintlock.width", 1705.7},
        {"wideWidthFlintlockData", Number, INFINITY, "stage_Flintlock.width", 1705.7},
        {"wideWidthFlintlockData", Null, 0, "stage_Flintlock.width", 1705.7},
        {"wideZoomXFlintlockData", Text, 300, "stage_Flintlock.x", 300},
        {"wideZoomYFlintlockData", Number, -INFINITY, "stage_Flintlock.y", 237},
        {"wideHeightFlintlockData", Number, 300, "stage_Flintlock.height", 300},
        {"wideHeightFlintlockData", Number, 300, "stage_Flintlock.width", 1705.7},
        {"warningSymbolXFlintlockData", Number, 20, "warningSymbols.x", 20},
        {"warningSymbolXFlintlockData", Number, 20, "warningSymbols.y", 540},
        {"leftyFlipData", Number, 7, "stage_Flintlock.x", 161},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.path);
        ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
        const razuvez::Atom stored = c.kind == Null   ? razuvez::nullObjectAtom
                                     : c.kind == Text ? string(std::isnan(c.stored) ? "wide" : "300")
                                                      : core->atomFromDouble(c.stored);
        store(c.key, stored);
        enter(kFlintlock);
        wait(0.25);
        EXPECT_NEAR(number(c.path), c.shown, 0.05);
        EXPECT_EQ(get("lockOutOverlay.visible"), "false");
        TearDown();
        SetUp();
    }
}

// A stored orientation outside the four choices leaves the stage as it is.
TEST_F(WeaponMenuStoreTest, AnOrientationOutOfRangeIsLoadedAndIgnored)
{
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    const std::string orientation = get("stage.orientation");
    store("rotate180Data", razuvez::intAtom(7));
    enter(kFlintlock);
    EXPECT_EQ(get("stage.orientation"), orientation);
}

// A store whose file cannot be written: the menu tells the log, still
// closes, and the options stay as saved for the rest of the run.
TEST_F(WeaponMenuStoreTest, AFailedFlushIsToldAndTheMenuClosesKeepingTheOptions)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kFlintlock));
    wait(0.25);
    EXPECT_EQ(click("gear_Settings"), "true");
    wait(0.6);
    EXPECT_EQ(press(onSecondPage("settings_btn_Smoke")), "true");
    // A file where the store's folder was: root's rights would not stop the writing.
    std::filesystem::remove_all(folder / "storage");
    std::ofstream(folder / "storage") << "in the way";
    takeTraces();
    save();
    const std::string traces = takeTraces();
    EXPECT_NE(traces.find("the options could not be saved: Error #2130\n"), std::string::npos) << traces;
    EXPECT_EQ(get("settings_Menu_All.mouseEnabled"), "false") << "closing";
    EXPECT_EQ(stored("smokeEffectsFlintlockData"), "1");
    wait(0.55);
    EXPECT_EQ(get("settings_Menu_All.visible"), "false");
    // Opened and cancelled, the menu loads the kept values again.
    EXPECT_EQ(click("gear_Settings"), "true");
    wait(0.6);
    EXPECT_EQ(click("settings_Menu_All.settings_btn_Cancel"), "true");
    EXPECT_EQ(get("stage_Flintlock.simulateSmokeEffects"), "true");
    EXPECT_EQ(get(onSecondPage("settings_btn_Smoke") + ".currentFrame"), "2");
}

} // namespace
} // namespace vyr::game::test
