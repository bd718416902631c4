// The tutorial screen, reached as the user reaches it through the selection
// screen's tutorial button: the weapon it opens, where it puts the picture
// and text clips, the controls flying in, paging by arrows and drags with
// both clips on one page, the music tab, and the way back by button or key
// through one closing animation.

#include <string>
#include <vector>

#include "tests/game/timeline/SelectionFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

class TutorialScreenTest : public SelectionFixture {
protected:
    // The selection screen on the stored weapon, its tutorial button tapped.
    void openTutorial(Atom weapon = razuvez::undefinedAtom)
    {
        store("lastGunSelected", weapon);
        ASSERT_NO_FATAL_FAILURE(enterSelection());
        wait(1.5);
        tap(centreOf("viewTutorial"));
        wait(0.5);
        ASSERT_EQ(get("currentFrameLabel"), "tutorials");
    }

    // The pages of the picture and the text clip.
    std::string pages()
    {
        return get("tutorialVisualAll.currentFrame") + " " + get("tutorialDescriptionAll.currentFrame");
    }

    std::string arrows() { return get("tutorialLeftArrow.visible") + " " + get("tutorialRightArrow.visible"); }

    double threshold() { return number("swipeTutorialXthreshold"); }

    // A finger event at the stage point, dispatched where the stage's
    // listeners hear it (the pages' weapons would take real touches).
    void finger(const char* type, double x, double y)
    {
        const Atom event = construct("zephyl.events::MouseEvent", {string(type), razuvez::trueAtom, razuvez::falseAtom,
                                                                   core->atomFromDouble(x), core->atomFromDouble(y)});
        EXPECT_EQ(callOn("stage", "dispatchEvent", {event}), "true") << type;
    }

    // Whether the holders' pages have their clips: until their classes are
    // built, a page is not made.
    bool pagesBuilt() { return get("tutorialVisualAll.induvidualMovies") != "null"; }
};

TEST_F(TutorialScreenTest, TheScreenOpensTheStoredWeaponsTutorialAndTheFirstForAnyOtherValue)
{
    ASSERT_NO_FATAL_FAILURE(startWithStore());
    const struct {
        const char* name;
        Atom stored;
        const char* pictures;
        const char* texts;
    } cases[] = {
        {"absent", razuvez::undefinedAtom, "tutorial_Visuals_Blunderbuss", "blunderbuss_Tut_Msg_All"},
        {"2", razuvez::intAtom(2), "tutorial_Visuals_ColtNavy", "coltNavy_Tut_Msg_All"},
        {"4", razuvez::intAtom(4), "tutorial_Visuals_M1873", "m1873_Tut_Msg_All"},
        {"6", razuvez::intAtom(6), "tutorial_Visuals_CoachGun", "coachGun_Tut_Msg_All"},
        // Values the selection screen never stores once ended the set-up at
        // the class lookup, before the way back existed.
        {"7", razuvez::intAtom(7), "tutorial_Visuals_Blunderbuss", "blunderbuss_Tut_Msg_All"},
        {"19", razuvez::intAtom(19), "tutorial_Visuals_Blunderbuss", "blunderbuss_Tut_Msg_All"},
        {"-3", razuvez::intAtom(-3), "tutorial_Visuals_Blunderbuss", "blunderbuss_Tut_Msg_All"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The selection screen opens its first weapon for what it cannot show.
        ASSERT_NO_FATAL_FAILURE(goToScreen("weaponSelect"));
        store("lastGunSelected", c.stored);
        ASSERT_NO_FATAL_FAILURE(goToScreen("tutorials"));
        EXPECT_EQ(get("mcNameTutorial"), c.pictures);
        EXPECT_EQ(get("mcNameDescription"), c.texts);
        EXPECT_EQ(get("tutorialVisualAll").substr(0, 8 + std::string(c.pictures).size()),
                  std::string("[object ") + c.pictures);
        EXPECT_EQ(get("tutorialArray.length") + " " + get("descriptionArray.length"), "19 19");
        EXPECT_EQ(get("canExecuteFunctionsTutorial"), "true") << "the set-up ran to its end";
        EXPECT_EQ(get("stage.frameRate"), "30");
        EXPECT_EQ(pages(), "1 1");
        const std::string traces = takeTraces();
        for (const char* error : {"TypeError", "ReferenceError", "ArgumentError"})
            EXPECT_EQ(traces.find(error), std::string::npos) << traces;
    }
}

// The screen holds the stage as the stored rotation says, as every screen
// does on arrival.
TEST_F(TutorialScreenTest, TheScreenTurnsTheStageAsTheStoredRotationSays)
{
    ASSERT_NO_FATAL_FAILURE(startWithStore());
    ASSERT_NO_FATAL_FAILURE(enterSelection());
    wait(1.5);
    EXPECT_EQ(callOn("stage", "setOrientation", {string("default")}), "undefined");
    ASSERT_EQ(get("stage.orientation"), "default");
    store("rotate180Data", razuvez::intAtom(2));
    takeTraces();
    EXPECT_EQ(call("zl_ViewTutorial", {construct("zephyl.events::MouseEvent", {string("mouseDown")})}), "undefined");
    wait(0.5);
    ASSERT_EQ(get("currentFrameLabel"), "tutorials");
    const std::string traces = takeTraces();
    EXPECT_NE(traces.find("stage should be Rotated Left home button to the left"), std::string::npos) << traces;
    EXPECT_EQ(get("stage.orientation"), "rotatedLeft");
}

TEST_F(TutorialScreenTest, ThePictureSitsAboveTheRopeAtHalfSizeAndTheTextOnTop)
{
    ASSERT_NO_FATAL_FAILURE(startWithStore());
    ASSERT_NO_FATAL_FAILURE(openTutorial(razuvez::intAtom(3)));
    const Atom picture = value("tutorialVisualAll");
    const Atom words = value("tutorialDescriptionAll");
    EXPECT_EQ(callOn("", "getChildIndex", {picture}), std::to_string(int(number("bkgdIndex")) + 1));
    EXPECT_EQ(callOn("", "getChildIndex", {value("tutorialRope")}), get("bkgdIndex"));
    EXPECT_EQ(callOn("", "getChildIndex", {words}), std::to_string(int(number("numChildren")) - 1));
    const struct {
        const char* path;
        double expected;
    } cases[] = {
        {"tutorialVisualAll.scaleX", 0.5},  {"tutorialVisualAll.scaleY", 0.5}, {"tutorialVisualAll.x", 512},
        {"tutorialVisualAll.y", 356},       {"tutorialDescriptionAll.x", 512}, {"tutorialDescriptionAll.y", 84.5},
        {"swipeTutorialXthreshold", 1024.0 / 6}, {"fingerTutorialMoveUnselect", 25}, {"closeSpeedTutorial", 0.3},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(number(c.path), c.expected, 0.01) << c.path;
}

// Each control starts where its tween comes from and stands, at 1.5 s,
// where the movie placed it.
TEST_F(TutorialScreenTest, TheControlsFlyInFromTheirTableValues)
{
    ASSERT_NO_FATAL_FAILURE(startWithStore());
    store("lastGunSelected", razuvez::intAtom(1));
    ASSERT_NO_FATAL_FAILURE(goToScreen("tutorials"));
    const double backWidth = number("tutorialBack.width");
    const struct {
        const char* path;
        double start;
        double placed;
    } cases[] = {
        {"tutorialRope.x", -700, 162},  // the selection screen's rope is 700 wide
        {"tutorialRope.alpha", 0, 1},
        {"tutorialBack.x", -backWidth, 20},
        {"tutorialDescriptionAll.alpha", 0, 1},
        {"tutorialVisualAll.alpha", 0, 1},
        {"tutorialLeftArrow.x", 512, 60},
        {"tutorialLeftArrow.alpha", 0, 1},
        {"tutorialRightArrow.x", 512, 964},
        {"tutorialRightArrow.alpha", 0, 1},
        {"tutorialTextShadow.alpha", 0, 1},
        {"tutorial_sound_Settings.x", 1088, 950},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(number(c.path), c.start, 0.5) << c.path << " as the set-up leaves it";
    wait(1.5);
    for (const auto& c : cases)
        EXPECT_NEAR(number(c.path), c.placed, 0.01) << c.path << " at 1.5 s";
}

// The movie places the selection screen's rope on this frame too; without
// it the set-up once failed before any listener, and the screen could not be
// left. The frame's script runs again with the rope taken away and the
// tutorial's own rope at half its width, so that the two differ.
TEST_F(TutorialScreenTest, WithoutTheSelectionRopeTheRopeFliesByItsOwnWidthAndTheScreenStillLeaves)
{
    ASSERT_NO_FATAL_FAILURE(startWithStore());
    ASSERT_NO_FATAL_FAILURE(openTutorial());
    EXPECT_EQ(call("removeChild", {value("wsBarRope")}).substr(0, 8), "[object ");
    set("wsBarRope", razuvez::nullObjectAtom);
    for (const char* clip : {"tutorialVisualAll", "tutorialDescriptionAll"}) {
        EXPECT_EQ(call("removeChild", {value(clip)}).substr(0, 8), "[object ");
        set(clip, razuvez::nullObjectAtom);
    }
    wait(1);
    EXPECT_TRUE(inCore([&] { write(value("tutorialRope"), "scaleX", core->atomFromDouble(0.5)); }));
    EXPECT_EQ(call("frame5"), "undefined");
    EXPECT_NEAR(number("tutorialRope.x"), -350, 0.5);
    wait(1);
    EXPECT_NEAR(number("tutorialRope.x"), 162, 0.01);
    key(true, "Back");
    key(false, "Back");
    wait(0.6);
    EXPECT_EQ(get("currentFrameLabel"), "weaponSelect");
}

TEST_F(TutorialScreenTest, TheArrowsShowForThePageAndTurnBothClipsWithinTheEnds)
{
    ASSERT_NO_FATAL_FAILURE(startWithStore());
    ASSERT_NO_FATAL_FAILURE(openTutorial(razuvez::intAtom(1)));
    wait(1);
    EXPECT_EQ(arrows(), "false true") << "first page";
    EXPECT_EQ(call("gotoPrevTutorialLeft"), "undefined");
    EXPECT_EQ(pages(), "1 1");
    tap(centreOf("tutorialRightArrow"));
    EXPECT_EQ(pages(), "2 2");
    EXPECT_EQ(arrows(), "true true");
    const int32_t last = int32_t(number("tutorialVisualAll.totalFrames"));
    for (int32_t page = 2; page < last; ++page)
        EXPECT_EQ(call("gotoNextTutorialRight"), "undefined");
    EXPECT_EQ(pages(), std::to_string(last) + " " + std::to_string(last));
    EXPECT_EQ(arrows(), "true false") << "last page";
    EXPECT_EQ(call("gotoNextTutorialRight"), "undefined");
    EXPECT_EQ(pages(), std::to_string(last) + " " + std::to_string(last));
    tap(centreOf("tutorialLeftArrow"));
    EXPECT_EQ(pages(), std::to_string(last - 1) + " " + std::to_string(last - 1));
    // The holders stay on their page.
    wait(0.5);
    EXPECT_EQ(pages(), std::to_string(last - 1) + " " + std::to_string(last - 1));
}

// A drag turns a page for every threshold its reference moves by, one a
// move event at most; dragging right pages back.
TEST_F(TutorialScreenTest, ADragTurnsOnePagePerThresholdCrossedByAMoveEvent)
{
    ASSERT_NO_FATAL_FAILURE(startWithStore());
    ASSERT_NO_FATAL_FAILURE(openTutorial(razuvez::intAtom(1)));
    wait(1);
    const double t = threshold();
    const struct {
        const char* name;
        std::vector<double> moves;       // x from the start, in thresholds
        std::vector<std::string> pages;  // after each move
    } cases[] = {
        {"right on the first page", {0.6, 1.2, 2.5}, {"1 1", "1 1", "1 1"}},
        {"left by 2.5 thresholds", {-0.5, -1.2, -1.8, -2.5}, {"1 1", "2 2", "2 2", "3 3"}},
        {"left by 2.5 thresholds at once", {-2.5}, {"2 2"}},
        {"left then back right", {-1.2, 0.2}, {"2 2", "1 1"}},
    };
    const Point start{512, 480};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        while (number("tutorialVisualAll.currentFrame") > 1)
            call("gotoPrevTutorialLeft");
        finger("mouseDown", start.x, start.y);
        EXPECT_EQ(get("trackTutorialSwipeMouseMovements"), "true");
        double x = start.x;
        for (size_t move = 0; move < c.moves.size(); ++move) {
            x = start.x + c.moves[move] * t;
            finger("mouseMove", x, start.y);
            EXPECT_EQ(pages(), c.pages[move]) << "move " << move;
            EXPECT_EQ(get("userTutorialIsSwiping"), "true");
        }
        finger("mouseUp", x, start.y);
        EXPECT_EQ(get("initialTutorialUserFingerLocationX") + " " + get("initialTutorialUserFingerLocationY")
                      + " " + get("trackTutorialSwipeMouseMovements") + " " + get("userTutorialIsSwiping"),
                  "null null false false");
    }
}

TEST_F(TutorialScreenTest, TheMusicTabStartsOnTheStoredChoiceAndToggles)
{
    ASSERT_NO_FATAL_FAILURE(startWithStore());
    set("playHomeMusic", razuvez::intAtom(2));
    ASSERT_NO_FATAL_FAILURE(goToScreen("tutorials"));
    EXPECT_EQ(get("tutorial_sound_Settings.currentFrame"), "2");
    EXPECT_NEAR(number("tutorial_sound_Settings.alpha"), 0.7, 0.01);
    wait(1.5);
    const Point tab = centreOf("tutorial_sound_Settings");
    const struct {
        const char* musicIsPlaying;
        const char* stored;
        const char* look;
        double alpha;
    } toggles[] = {
        {"true", "1", "1", 1},
        {"false", "2", "2", 0.7},
    };
    for (const auto& c : toggles) {
        tap(tab);
        EXPECT_EQ(get("musicIsPlaying"), c.musicIsPlaying);
        EXPECT_EQ(get("playHomeMusic") + " " + stored("playHomeMusicData"), std::string(c.stored) + " " + c.stored);
        wait(1);
        EXPECT_EQ(get("tutorial_sound_Settings.currentFrame"), c.look);
        EXPECT_NEAR(number("tutorial_sound_Settings.alpha"), c.alpha, 0.01);
    }
    EXPECT_EQ(sounds.take(), (std::vector<std::string>{"homeMusicTheme"}));
}

struct Back {
    const char* name;
    bool byKey;
};

class TutorialBackTest : public TutorialScreenTest, public ::testing::WithParamInterface<Back> {};

// Pressed twice, the back starts one closing animation; at its end the
// screen's listeners are gone with every child, and the selection screen
// runs at its own rate.
TEST_P(TutorialBackTest, BackClosesOnceAndTearsTheScreenDown)
{
    ASSERT_NO_FATAL_FAILURE(startWithStore());
    ASSERT_NO_FATAL_FAILURE(openTutorial(razuvez::intAtom(2)));
    if (!GetParam().byKey && !pagesBuilt())
        GTEST_SKIP() << "the button stops the page clip, which its class does not make yet";
    wait(1.5);
    const Atom back = value("tutorialBack");
    const Atom rightArrow = value("tutorialRightArrow");
    const Atom pageClip = value("tutorialVisualAll.induvidualMovies");
    const Point button = centreOf("tutorialBack");
    for (int press = 0; press < 2; ++press) {
        if (GetParam().byKey) {
            key(true, "Back");
            key(false, "Back");
        } else {
            tap(button);
        }
        EXPECT_EQ(get("canExecuteFunctionsTutorial"), "false");
        EXPECT_EQ(get("gotoThisFrameFromTutorial"), "weaponSelect");
        wait(0.1);
    }
    // The button stops the page's loop; the key leaves it playing.
    const std::string pageFrame = pagesBuilt() ? text(propertyOf(pageClip, "currentFrame")) : "";
    wait(0.05);
    if (pagesBuilt())
        EXPECT_EQ(text(propertyOf(pageClip, "currentFrame")) == pageFrame, !GetParam().byKey);
    // The closing began with the first press and lasts 0.3 s; a second
    // start would end at 0.4 s.
    wait(0.1);
    EXPECT_EQ(get("currentFrameLabel"), "weaponSelect");
    EXPECT_EQ(get("stage.frameRate"), "60");
    EXPECT_EQ(get("tutorialVisualAll") + " " + get("tutorialDescriptionAll"), "null null");
    EXPECT_EQ(invoke(back, "hasEventListener", {string("click")}), "false");
    EXPECT_EQ(invoke(rightArrow, "hasEventListener", {string("mouseDown")}), "false");
    EXPECT_EQ(text(propertyOf(back, "parent")), "null");
    // The stage's finger listeners went with the screen.
    const std::string lastFinger = get("initialTutorialUserFingerLocationX");
    finger("mouseDown", 300, 300);
    EXPECT_EQ(get("trackTutorialSwipeMouseMovements") + " " + get("initialTutorialUserFingerLocationX"),
              "false " + lastFinger);
    finger("mouseUp", 300, 300);
}

INSTANTIATE_TEST_SUITE_P(Ways, TutorialBackTest, ::testing::Values(Back{"button", false}, Back{"key", true}),
                         [](const ::testing::TestParamInfo<Back>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vyr::game::test
