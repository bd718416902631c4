// The warning panel's indicators follow the gun's state every frame, and the
// cap revolver's and the blunderbuss's menus load, save and leave by their
// own rules.

#include <cstdio>
#include <iterator>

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
        {"leftyFlipData", razuvez::intAtom(0), "stage_ColtNavy.x", 182},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.path);
        ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
        seedStore({{"wideZoomYColtNavyData", razuvez::intAtom(400)}, {"warningSymbolYColtNavyData", razuvez::intAtom(400)}});
        store(c.key, c.stored);
        enter(kCapRevolver);
        wait(0.25);
        EXPECT_NEAR(number(c.path), c.shown, 0.05);
        EXPECT_EQ(get("lockOutOverlay.visible"), "false");
        TearDown();
        SetUp();
    }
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
        // The selection screen's own clips raise 1020 as it comes up.
        EXPECT_EQ(traces.find("#1009"), std::string::npos) << traces;
        EXPECT_NE(traces.find("removing everything on stage"), std::string::npos);
        EXPECT_EQ(get("currentFrameLabel"), "weaponSelect");
        EXPECT_FALSE(applicationListens("keyUp")) << "the menu's key listeners are gone";
        TearDown();
        SetUp();
    }
}

} // namespace
} // namespace vyr::game::test
