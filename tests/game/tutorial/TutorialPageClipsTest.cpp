// The tutorial page clips: each page puppets a live weapon clip, switching
// off its listeners on every pass of its loop, and plays its step by its
// frames and tweens.

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "api/media/SoundChannelObject.h"

#include "tests/game/movie/GameMovieNames.h"
#include "tests/game/tutorial/TutorialPageFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

class TutorialPageClipsTest : public TutorialPageFixture {};

// The start of two passes of every page: after each frame 2 no part of the
// weapon listens for the user, though the weapon's own set-up had listened
// again before it.
TEST_F(TutorialPageClipsTest, EveryPageSwitchesOffItsWeaponOnEveryPass)
{
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    ASSERT_EQ(::game::movie::kTutorialPages.size(), 39u);
    for (const ::game::movie::TutorialPage& c : ::game::movie::kTutorialPages) {
        SCOPED_TRACE(c.cls);
        showPage(std::string(c.cls));
        EXPECT_EQ(textAt("trelbow"), "[object " + std::string(c.weapon) + "]");
        ASSERT_NO_FATAL_FAILURE(playTo(2));
        EXPECT_EQ(touchListeners(value("page.trelbow")), std::vector<std::string>{}) << "first pass";
        // The last frame, then round to the first.
        EXPECT_EQ(invoke(value("page"), "gotoAndPlay", {value("page.totalFrames")}), "undefined");
        ASSERT_NO_FATAL_FAILURE(playTo(1));
        const bool setsItselfUp = textAt("trelbow.frame1").find("function") != std::string::npos;
        if (setsItselfUp) {
            invoke(value("page.trelbow"), "frame1");
            EXPECT_NE(touchListeners(value("page.trelbow")), std::vector<std::string>{}) << "the weapon listens again";
        }
        ASSERT_NO_FATAL_FAILURE(playTo(2));
        EXPECT_EQ(touchListeners(value("page.trelbow")), std::vector<std::string>{}) << "second pass";
        removePage();
    }
}

// The cap-and-ball revolver's second page, frame by frame on a pass after
// the first.
TEST_F(TutorialPageClipsTest, TheCapAndBallSecondPagePlaysItsStepFrameByFrame)
{
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    showPage("tutorial_ColtNavy_Visual_02_226");
    ASSERT_NO_FATAL_FAILURE(playFirstPass());
    const auto startState = [this](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(lamp(1), 1);
        EXPECT_EQ(lamp(3), 1);
        EXPECT_TRUE(near("trelbow.mc_Hammer.rotation", -25));
        EXPECT_TRUE(near("trelbow.mc_PanPrimer.x", 967));
        EXPECT_EQ(textAt("trelbow.mc_PanPrimer.visible"), "true");
        EXPECT_TRUE(near("trelbow.mc_PanPrimer.alpha", 0.5));
        EXPECT_TRUE(near("trelbow.mc_ChamberRound.x", -113));
        EXPECT_EQ(textAt("trelbow.mc_ChamberRound.visible"), "true");
        EXPECT_TRUE(near("trelbow.mc_ChamberRound.alpha", 0.5));
    };
    startState("frame 1");
    ASSERT_NO_FATAL_FAILURE(playTo(39));
    startState("frame 39");
    ASSERT_NO_FATAL_FAILURE(playTo(40));
    EXPECT_EQ(lamp(3), 2);
    EXPECT_EQ(lamp(1), 1);
    // The primer reaches its active place with full alpha, then slides on
    // out of sight.
    const double active = at("trelbow.panPrimerActive");
    double nearest = 1e9;
    double alphaThere = 0;
    for (int frame = 41; frame <= 60; ++frame) {
        nextFrame();
        const double x = at("trelbow.mc_PanPrimer.x");
        if (std::fabs(x - active) < std::fabs(nearest - active)) {
            nearest = x;
            alphaThere = at("trelbow.mc_PanPrimer.alpha");
        }
    }
    EXPECT_NEAR(nearest, active, 0.06);
    EXPECT_NEAR(alphaThere, 1, 0.01);
    EXPECT_TRUE(near("trelbow.mc_PanPrimer.x", 1100));
    EXPECT_TRUE(near("trelbow.mc_PanPrimer.alpha", 0));
    ASSERT_NO_FATAL_FAILURE(playTo(100));
    EXPECT_TRUE(near("trelbow.mc_ChamberRound.x", -113));
    EXPECT_EQ(lamp(1), 1);
    ASSERT_NO_FATAL_FAILURE(playTo(101));
    EXPECT_EQ(lamp(1), 2);
    ASSERT_NO_FATAL_FAILURE(playTo(109));
    EXPECT_TRUE(near("trelbow.mc_ChamberRound.x", 236));
    EXPECT_TRUE(near("trelbow.mc_ChamberRound.alpha", 1));
    ASSERT_NO_FATAL_FAILURE(playTo(1));
    startState("the next pass");
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

// The revolvers' cylinders step one frame a movie frame: 1, 2, 3, 4, 5, 1.
TEST_F(TutorialPageClipsTest, CylindersStepThroughTheirFramesOnePerMovieFrame)
{
    struct Case {
        const char* cls;
        const char* cylinder;
        int first;
    };
    const Case cases[] = {
        {"tutorial_ColtNavy_Visual_04_228", "trelbow.mc_Crane.mc_Cylinder", 40},
        {"tutorial_ColtNavy_Visual_055_230", "trelbow.mc_Crane.mc_Cylinder", 40},
        {"tutorial_ColtSAA_Visual_03_243", "trelbow.mc_Cylinder", 40},
        {"tutorial_ColtSAA_Visual_06_246", "trelbow.mc_Cylinder", 102},
    };
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        showPage(c.cls);
        ASSERT_NO_FATAL_FAILURE(playTo(c.first - 1));
        EXPECT_EQ(invoke(value(std::string("page.") + c.cylinder), "gotoAndStop", {razuvez::intAtom(4)}), "undefined");
        int step = 0;
        for (int expected : {1, 2, 3, 4, 5, 1}) {
            ASSERT_NO_FATAL_FAILURE(playTo(c.first + step++));
            EXPECT_EQ(int(at(std::string(c.cylinder) + ".currentFrame")), expected) << "frame " << c.first + step - 1;
        }
        removePage();
    }
}

// The single-action revolver's sixth page closes the gate on frame 1 and
// again on frame 2.
TEST_F(TutorialPageClipsTest, TheSingleActionSixthPageSendsTheGateToFrameTwoTwice)
{
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    showPage("tutorial_ColtSAA_Visual_06_246");
    ASSERT_NO_FATAL_FAILURE(playFirstPass());
    EXPECT_EQ(int(at("trelbow.mc_Gate.currentFrame")), 2);
    EXPECT_EQ(invoke(value("page.trelbow.mc_Gate"), "gotoAndStop", {razuvez::intAtom(1)}), "undefined");
    ASSERT_NO_FATAL_FAILURE(playTo(2));
    EXPECT_EQ(int(at("trelbow.mc_Gate.currentFrame")), 2);
}

// Whether the channel still plays (stop lets go of its channel).
bool playing(razuvez::Atom channel)
{
    return static_cast<coreplayer::api::SoundChannelObject*>(razuvez::atomObject(channel))->channel() != nullptr;
}

// The lever-action rifle loads a cartridge itself on its second page; from
// frame 48 to 64 each frame cuts whatever sound is on its first channel.
TEST_F(TutorialPageClipsTest, TheLeverActionSecondPageCutsTheWeaponsSoundsUntilFrame64)
{
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    showPage("tutorial_M1873_Visual_02_277");
    ASSERT_NO_FATAL_FAILURE(playFirstPass());
    struct Case {
        int putAt;
        int stillPlaysAt;
        int cutAt;  // 0: plays on
    };
    for (const Case& c : {Case{41, 47, 48}, Case{59, 59, 60}, Case{66, 90, 0}}) {
        SCOPED_TRACE(c.putAt);
        ASSERT_NO_FATAL_FAILURE(playTo(c.putAt));
        EXPECT_TRUE(inCore([&] {
            const Atom theme = construct("homeMusicTheme");
            const Atom played = razuvez::atomObject(read(theme, "play"))->call(0, const_cast<Atom*>(&theme));
            write(root(), "heardChannel", played);
            write(value("page.trelbow"), "SoundChannel1", played);
        })) << raisedText;
        EXPECT_TRUE(playing(value("heardChannel")));
        ASSERT_NO_FATAL_FAILURE(playTo(c.stillPlaysAt));
        EXPECT_TRUE(playing(value("heardChannel")));
        if (c.cutAt) {
            ASSERT_NO_FATAL_FAILURE(playTo(c.cutAt));
            EXPECT_FALSE(playing(value("heardChannel")));
        }
    }
    EXPECT_EQ(lamp(2), 2);
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

// The menu pages switch the tabs as the option menu does and mirror the
// arrow only when it points away from the tab shown.
TEST_F(TutorialPageClipsTest, MenuPagesSwitchTabsAndMirrorTheArrowOnlyWhenItPointsAway)
{
    struct Case {
        const char* cls;
        int frame;
        double arrowBefore;
        double arrowAfter;
        const char* activeTab;
        const char* shownOptions;
        const char* hiddenOptions;
    };
    const Case cases[] = {
        {"tutorial_Visual_10_185", 27, 1, -1, "settings_tab_01", nullptr, "settings_tab_Options_02"},
        {"tutorial_Visual_10_185", 27, 0.5, -0.5, "settings_tab_01", nullptr, "settings_tab_Options_02"},
        {"tutorial_Visual_10_185", 27, -0.8, -0.8, "settings_tab_01", nullptr, "settings_tab_Options_02"},
        {"tutorial_Visual_11_186", 1, 2, -2, "settings_tab_01", "settings_tab_Options_01", "settings_tab_Options_02"},
        {"tutorial_Visual_11_186", 94, -1, 1, "settings_tab_02", "settings_tab_Options_02", "settings_tab_Options_01"},
        {"tutorial_Visual_11_186", 94, 0.7, 0.7, "settings_tab_02", "settings_tab_Options_02", "settings_tab_Options_01"},
    };
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " frame " + std::to_string(c.frame) + " arrow " + std::to_string(c.arrowBefore));
        showPage(c.cls);
        ASSERT_NO_FATAL_FAILURE(playTo(c.frame == 1 ? 3 : c.frame - 1));
        setAt("popUpMenuTutorial.selectionArrow.scaleX", numberAtom(c.arrowBefore));
        ASSERT_NO_FATAL_FAILURE(playTo(c.frame));
        EXPECT_TRUE(near("popUpMenuTutorial.selectionArrow.scaleX", c.arrowAfter, 0.01));
        const std::string other = std::string(c.activeTab).ends_with("01") ? "settings_tab_02" : "settings_tab_01";
        EXPECT_EQ(textAt(std::string("popUpMenuTutorial.") + c.activeTab + ".currentFrameLabel"), "Active");
        EXPECT_EQ(textAt("popUpMenuTutorial." + other + ".currentFrameLabel"), "Deactive");
        if (c.shownOptions)
            EXPECT_EQ(textAt(std::string("popUpMenuTutorial.") + c.shownOptions + ".visible"), "true");
        EXPECT_EQ(textAt(std::string("popUpMenuTutorial.") + c.hiddenOptions + ".visible"), "false");
        removePage();
    }
    // The second menu page turns both switches on, then shows tab 2.
    showPage("tutorial_Visual_11_186");
    const std::string options = "popUpMenuTutorial.settings_tab_Options_01.";
    for (const auto& [frame, hints, dim] : {std::tuple{1, 1, 1}, std::tuple{28, 2, 1}, std::tuple{53, 2, 2}}) {
        ASSERT_NO_FATAL_FAILURE(playTo(frame));
        EXPECT_EQ(int(at(options + "settings_btn_Hints.currentFrame")), hints) << frame;
        EXPECT_EQ(int(at(options + "settings_btn_Dim.currentFrame")), dim) << frame;
    }
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

// Frame 1 does not stop a tween of the pass before: it writes on to its end.
TEST_F(TutorialPageClipsTest, ATweenOfThePassBeforeWritesOnAfterFrameOne)
{
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    showPage("tutorial_ColtNavy_Visual_01_209");
    ASSERT_NO_FATAL_FAILURE(playTo(40));
    // The hammer's tween (0.25 s) has begun; the page goes round at once.
    EXPECT_EQ(invoke(value("page"), "gotoAndPlay", {value("page.totalFrames")}), "undefined");
    ASSERT_NO_FATAL_FAILURE(playTo(1));
    EXPECT_GT(at("trelbow.mc_Hammer.rotation"), -25) << "frame 1 set it back";
    ASSERT_NO_FATAL_FAILURE(playTo(12));
    EXPECT_TRUE(near("trelbow.mc_Hammer.rotation", -25)) << "the tween ended where it was going";
}

// A destination read from the weapon is read when its tween starts; page 5
// of the muzzle loaders takes ballLoadedX as a number less 1000.
TEST_F(TutorialPageClipsTest, WeaponFieldsAreReadWhenTheirTweenStarts)
{
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    for (const char* cls : {"tutorial_Blunderbuss_Visual_05_182", "tutorial_Flintlock_Visual_05_261"}) {
        SCOPED_TRACE(cls);
        showPage(cls);
        ASSERT_NO_FATAL_FAILURE(playFirstPass());
        const double loaded = at("trelbow.ballLoadedX");
        ASSERT_NO_FATAL_FAILURE(playTo(40));
        setAt("trelbow.ballLoadedX", string("1500"));
        ASSERT_NO_FATAL_FAILURE(playTo(50));
        EXPECT_TRUE(near("trelbow.mc_Ball.x", loaded)) << "the value at frame 40";
        ASSERT_NO_FATAL_FAILURE(playTo(80));
        EXPECT_TRUE(near("trelbow.mc_Ball.x", 500)) << "\"1500\" as a number, less 1000";
        removePage();
    }
}

// Once frame 2 has run, a finger on the weapon of a page moves nothing.
TEST_F(TutorialPageClipsTest, ATouchOnAPageMovesNoPartOfItsWeapon)
{
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    showPage("tutorial_CoachGun_Visual_04_204");
    ASSERT_NO_FATAL_FAILURE(playFirstPass());
    ASSERT_NO_FATAL_FAILURE(playTo(3));
    sounds.played.clear();
    double box[4] = {0, 0, 0, 0};
    EXPECT_TRUE(inCore([&] {
        const Atom hitbox = value("page.trelbow.mc_hitbox_Hammer");
        Atom argv[2] = {hitbox, value("stage")};
        const Atom bounds = razuvez::atomObject(read(hitbox, "getBounds"))->call(1, argv);
        int k = 0;
        for (const char* side : {"x", "y", "width", "height"})
            box[k++] = core->convertToNumber(read(bounds, side));
    })) << raisedText;
    const double x = box[0] + box[2] / 2;
    const double y = box[1] + box[3] / 2;
    touchBegin(1, x, y);
    for (int step = 1; step <= 4; ++step) {
        runFrames(1);
        touchMove(1, x - 15 * step, y);
    }
    touchEnd(1, x - 60, y);
    runFrames(2);
    EXPECT_TRUE(near("trelbow.mc_Hammer.rotation", 0));
    EXPECT_TRUE(near("trelbow.mc_Hammer_Rear.rotation", 0));
    EXPECT_TRUE(near("trelbow.mc_Trigger.rotation", 0));
    EXPECT_TRUE(sounds.played.empty());
}

} // namespace
} // namespace vyr::game::test
