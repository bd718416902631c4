// The game as a user sees it: the main program run headless over the
// game's bundle writes its frames, and a replay of the same run on the
// virtual clock tells what each frame should show. The back key pressed once
// on the loading screen leaves the loading panels apart at frame 90 and the
// home screen at frame 200; the touches of the weapon flow take the game
// from home through the selection screen to a weapon, those of the tutorial
// flow through a weapon's tutorial and back.

#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/ProgramFramesFixture.h"

namespace vyr::game::test {
namespace {

constexpr int kLoadingFrame = 90;
constexpr int kHomeFrame = 200;

class GameVisibleEndTest : public ProgramFramesFixture {
protected:
    // The Escape key going down at 1 s.
    void runTheProgramToHome()
    {
        std::ofstream(folder / "touches.txt") << "1000 key down Escape\n1100 key up Escape\n";
        runTheProgram(kHomeFrame, (folder / "touches.txt").string(), {kLoadingFrame, kHomeFrame});
    }

    // The share of pixels that differ between two frames of one size.
    static double changed(const swfbuild::Pixels& before, const swfbuild::Pixels& after)
    {
        size_t differing = 0;
        for (size_t pixel = 0; pixel < after.argb.size(); ++pixel)
            differing += before.argb[pixel] != after.argb[pixel];
        return double(differing) / double(after.argb.size());
    }

    struct Box {
        double x = 0, y = 0, width = 0, height = 0;
    };

    // The clip's bounds on the stage, as the frame shows them: the stage
    // scaled to fit the screen and centred on it.
    Box boundsOf(const char* clip)
    {
        Box box;
        EXPECT_TRUE(inCore([&] {
            const razuvez::Atom object = value(clip);
            const razuvez::Atom getBounds = read(object, "getBounds");
            razuvez::Atom argv[2] = {object, value("stage")};
            const razuvez::Atom bounds = razuvez::atomObject(getBounds)->call(1, argv);
            box = {core->convertToNumber(read(bounds, "x")), core->convertToNumber(read(bounds, "y")),
                   core->convertToNumber(read(bounds, "width")), core->convertToNumber(read(bounds, "height"))};
        })) << clip << ": " << raisedText;
        return box;
    }

    // The hints the main timeline shows, by number: "234".
    std::string shownHints()
    {
        std::string hints;
        for (int index = 0; index < int(number("numChildren")); ++index) {
            const std::string child = callOn("", "getChildAt", {razuvez::intAtom(index)});
            for (const char* hint : {"1", "2", "3", "4"})
                if (child == std::string("[object hint0") + hint + "Art]")
                    hints += hint;
        }
        std::sort(hints.begin(), hints.end());
        return hints;
    }

    std::string shown(const char* clip)
    {
        const std::string held = get(clip);
        if (held == "null" || held == "undefined")
            return "none";
        return get(std::string(clip) + ".visible") == "true" ? "visible" : "hidden";
    }

    // What a frame must show: the frame's label, fields down their paths
    // with their values there, the hints on show, and the instances with
    // ink in their bounds.
    struct Check {
        int tick;
        const char* label;
        std::vector<std::pair<const char*, const char*>> states;
        const char* hints;
        std::vector<const char*> inked;
    };

    // The first frame's tick and those of the frames on show at the checks'
    // ticks: shown at the tick, or at 30 frames a second the tick before.
    static std::set<int64_t> ticksOf(const std::vector<Check>& checks)
    {
        std::set<int64_t> ticks = {1};
        for (const Check& check : checks)
            ticks.insert({check.tick - 1, check.tick});
        return ticks;
    }

    // The touches replayed from the start on the fixture's clock, each
    // check made at a tick of the program's and against the frame it had
    // shown by then (one a tick at 60 frames a second, one every other tick
    // at 30), each frame unlike the one checked before it.
    void replayAndCheck(const char* touches, const std::vector<Check>& checks)
    {
        ASSERT_NO_FATAL_FAILURE(startGame());
        ASSERT_NO_FATAL_FAILURE(playTouches(touches));
        int tick = 1;
        const swfbuild::Pixels* before = &frame(1);
        for (const Check& check : checks) {
            SCOPED_TRACE(check.tick);
            ASSERT_NO_FATAL_FAILURE(runFrames(check.tick - tick));
            tick = check.tick;
            EXPECT_EQ(get("currentFrameLabel"), check.label);
            for (const auto& [path, is] : check.states)
                EXPECT_EQ(get(path), is) << path;
            EXPECT_EQ(shownHints(), check.hints);
            const swfbuild::Pixels& shot = frame(stage->frameShownAtTick());
            for (const char* clip : check.inked)
                EXPECT_GT(inkInside(shot, clip), 0.03) << clip << " blank";
            EXPECT_GT(changed(*before, shot), 0.01) << "unlike the screen before";
            before = &shot;
        }
    }
};

// A suite of its own, so that its run goes beside the others.
class TutorialVisibleEndTest : public GameVisibleEndTest {};

TEST_F(GameVisibleEndTest, TheLoadingPanelsStandApartThenTheHomeScreenShows)
{
    ASSERT_NO_FATAL_FAILURE(runTheProgramToHome());
    const swfbuild::Pixels& loading = frame(kLoadingFrame);
    const swfbuild::Pixels& home = frame(kHomeFrame);
    ASSERT_EQ(loading.width, 768);
    ASSERT_EQ(loading.height, 1024);

    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_NO_FATAL_FAILURE(runFrames(kLoadingFrame - 1));
    EXPECT_EQ(get("currentFrameLabel"), "null");
    EXPECT_EQ(shown("loadingLeft") + " " + shown("homeBkgd"), "visible none");
    const Box left = boundsOf("loadingLeft");
    EXPECT_LT(left.x + left.width, boundsOf("loadingRight").x) << "apart";
    EXPECT_GT(inkInside(loading, "loadingLeft"), 0.5);
    EXPECT_GT(inkInside(loading, "loadingRight"), 0.5);

    ASSERT_NO_FATAL_FAILURE(runFrames(kHomeFrame - kLoadingFrame));
    EXPECT_EQ(get("currentFrameLabel"), "home");
    EXPECT_EQ(shown("homeBkgd"), "visible");
    EXPECT_GT(inkInside(home, "homeBkgd"), 0.5);
}

// What vyr --touches tests/game/flow-weapon.touches shows, checked against
// the same touches replayed on the fixture's clock at the ticks the frames
// were written: each screen the touches reach, with ink where its named
// instances stand, and a frame unlike the one checked before.
TEST_F(GameVisibleEndTest, TheFlowTouchesGoFromHomeThroughTheSelectionToTheSingleActionRevolver)
{
    constexpr int kFlowFrames = 804;
    const std::vector<Check> checks = {
        {178, "home", {{"homeBkgd.visible", "true"}}, "1", {"homeBkgd", "homeSelectTrelbow"}},
        {379, "weaponSelect", {{"selectionWeaponImgAll.currentFrame", "1"}}, "234",
         {"selectionWeaponImgAll", "viewTutorial"}},
        // The drag across the picture is a swipe, which takes hint 4 away.
        {421, "weaponSelect", {{"selectionWeaponImgAll.currentFrame", "2"}}, "23",
         {"selectionWeaponImgAll", "gun_Title"}},
        {475, "weaponSelect", {{"selectionDescriptionAll.currentFrame", "3"}}, "23",
         {"selectionWeaponImgAll", "selecitonRightArrow"}},
        {625, "weapon03", {{"musicIsPlaying", "false"}}, "", {"stage_SAA.mc_Body"}},
    };
    ASSERT_NO_FATAL_FAILURE(runTheProgram(kFlowFrames, GAME_FLOW_TOUCHES, ticksOf(checks)));
    ASSERT_NO_FATAL_FAILURE(replayAndCheck(GAME_FLOW_TOUCHES, checks));
    EXPECT_EQ(callOn("", "getChildIndex", {value("stage_SAA")}), "0") << "the weapon lies below every placed instance";
}

// What vyr --touches tests/game/flow-tutorial.touches shows: home, the
// selection screen, the blunderbuss's tutorial at 30 frames a second on its
// first page with only the right arrow and the page's weapon as the page
// starts it, its second page after the drag with the page's action played,
// the selection screen again after the back key, and the blunderbuss's
// stage after the picture's tap.
TEST_F(TutorialVisibleEndTest, TheTutorialTouchesTurnAPageGoBackByTheKeyAndOpenTheBlunderbuss)
{
    constexpr int kFlowFrames = 900;
    const char* hammer = "tutorialVisualAll.induvidualMovies.trelbow.mc_Hammer.rotation";
    const char* lamp1 = "tutorialVisualAll.induvidualMovies.trelbow_warning_01.warningSymbol01.currentFrame";
    const char* lamp4 = "tutorialVisualAll.induvidualMovies.trelbow_warning_01.warningSymbol04.currentFrame";
    const std::vector<Check> checks = {
        {250, "home", {{"homeBkgd.visible", "true"}}, "1", {"homeBkgd", "homeSelectTrelbow"}},
        {380, "weaponSelect", {{"selectionWeaponImgAll.currentFrame", "1"}}, "234",
         {"selectionWeaponImgAll", "viewTutorial"}},
        {450, "tutorials",
         {{"stage.frameRate", "30"},
          {"tutorialVisualAll.currentFrame", "1"},
          {"tutorialDescriptionAll.currentFrame", "1"},
          {"tutorialLeftArrow.visible", "false"},
          {"tutorialRightArrow.visible", "true"},
          {hammer, "0"},
          {lamp4, "1"}},
         "", {"tutorialVisualAll", "tutorialDescriptionAll", "tutorialRightArrow"}},
        {615, "tutorials",
         {{"stage.frameRate", "30"},
          {"tutorialVisualAll.currentFrame", "2"},
          {"tutorialDescriptionAll.currentFrame", "2"},
          {"tutorialLeftArrow.visible", "true"},
          {"tutorialRightArrow.visible", "true"},
          {hammer, "-70"},
          {lamp1, "2"},
          {lamp4, "2"}},
         "", {"tutorialVisualAll", "tutorialLeftArrow", "tutorialRightArrow"}},
        {700, "weaponSelect", {{"stage.frameRate", "60"}, {"selectionWeaponImgAll.currentFrame", "1"}}, "34",
         {"selectionWeaponImgAll", "gun_Title"}},
        {850, "weapon01", {{"stage.frameRate", "60"}}, "", {"stage_blunderbuss"}},
    };
    ASSERT_NO_FATAL_FAILURE(runTheProgram(kFlowFrames, GAME_TUTORIAL_TOUCHES, ticksOf(checks)));
    ASSERT_NO_FATAL_FAILURE(replayAndCheck(GAME_TUTORIAL_TOUCHES, checks));
    EXPECT_EQ(callOn("", "getChildIndex", {value("stage_blunderbuss")}), "0")
        << "the weapon lies below every placed instance";
}

} // namespace
} // namespace vyr::game::test
