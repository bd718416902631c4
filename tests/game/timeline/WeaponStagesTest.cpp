// The weapon stages: each frame makes its weapon's clip beneath everything
// the frame placed, at the game's rate and held sideways, with the home
// theme faded out, and builds the weapon's option menu around it.

#include <string>

#include "tests/game/GameFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

class WeaponStagesTest : public GameFixture {};

struct WeaponStage {
    const char* label;
    int32_t frame;
    const char* clipClass;
    const char* clipField;
    bool menu;  // whether the weapon's option menu exists yet
};
constexpr WeaponStage kStages[] = {
    {"weapon01", 6, "blunderbuss_All", "stage_blunderbuss", true},
    {"weapon02", 7, "ColtNavy_All", "stage_ColtNavy", true},
    {"weapon03", 8, "SAA_All", "stage_SAA", true},
    {"weapon04", 9, "Win1873_All", "stage_M1873", true},
    {"weapon05", 10, "flintlock_All", "stage_Flintlock", true},
    {"weapon06", 11, "coachGun_All", "stage_CoachGun", true},
};

TEST_F(WeaponStagesTest, EachStageMakesItsClipAtTheBottomStopsTheMusicAndBuildsItsMenu)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    runFrames(2);
    for (const WeaponStage& c : kStages) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(inCore([&] { write(value("stage"), "frameRate", razuvez::intAtom(24)); }));
        EXPECT_EQ(call("playMusic"), "undefined");
        ASSERT_EQ(get("musicIsPlaying"), "true") << "the theme plays before the stage";
        takeTraces();
        EXPECT_EQ(call("gotoAndStop", {string(c.label)}), "undefined");
        EXPECT_EQ(get("currentFrame"), std::to_string(c.frame));
        EXPECT_EQ(get("musicIsPlaying"), "false");
        EXPECT_EQ(get("stage.frameRate"), "60");
        EXPECT_GT(number("stage.stageWidth"), number("stage.stageHeight")) << "held sideways";
        const Atom clip = value(c.clipField);
        EXPECT_EQ(invoke(clip, "toString"), std::string("[object ") + c.clipClass + "]");
        EXPECT_EQ(propertyOf(clip, "parent"), root());
        EXPECT_EQ(callOn("", "getChildIndex", {clip}), "0");
        EXPECT_GT(number("numChildren"), 1) << "the frame's own instances lie above it";
        if (c.menu)
            EXPECT_EQ(callOn("gear_Settings", "hasEventListener", {string("click")}), "true") << "the menu is built";
        EXPECT_EQ(takeTraces().find("Error"), std::string::npos);
        runFrames(1);
        // Leaving for another frame and coming back makes a new clip; the
        // field keeps the last one meanwhile.
        EXPECT_EQ(call("removeChild", {clip}).substr(0, 8), "[object ");
        EXPECT_EQ(call("gotoAndStop", {string("tutorials")}), "undefined");
        EXPECT_EQ(value(c.clipField), clip);
        EXPECT_EQ(call("gotoAndStop", {string(c.label)}), "undefined");
        EXPECT_NE(value(c.clipField), clip);
        EXPECT_EQ(call("removeChild", {value(c.clipField)}).substr(0, 8), "[object ");
        EXPECT_EQ(call("gotoAndStop", {string("tutorials")}), "undefined");
    }
}

} // namespace
} // namespace vyr::game::test
