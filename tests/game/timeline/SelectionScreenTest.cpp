// The weapon-selection screen's set-up and exits: the weapon it opens on,
// the layout it records, the controls flying in to where the movie placed
// them, the way out through the background's fade with the screen torn
// down, and the music tab.

#include <string>

#include "tests/game/timeline/SelectionFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// Drives the weapon-selection screen on the virtual clock and reads the movie's own variables back
// as text or numbers. The store has to be seeded before the screen is entered, since the set-up
// picks its weapon from it on entry. Checks made before the first wait see what the set-up left,
// and those after it see where the tweens have brought things. The exit tests call the movie's
// handlers, then count frames up to the moment the playhead moves, so their waits depend on the
// lengths of the game's fades.
class SelectionScreenTest : public SelectionFixture {};

TEST_F(SelectionScreenTest, TheSetUpOpensOnTheStoredWeaponAnythingElseOnTheFirst)
{
    // One started game serves all the rows; only the screen is entered anew for each.
    ASSERT_NO_FATAL_FAILURE(startWithStore());
    // The weapon is both the expected frame of the two clips and, less one, the index into the
    // default names, so it must stay within 1 to 6. A fraction is not cut down to a whole weapon
    // (2.5 gives 1, not 2), while a string holding a number counts as that number.
    const struct {
        const char* name;
        Atom stored;
        int32_t weapon;
    } cases[] = {
        {"absent", razuvez::undefinedAtom, 1},
        {"0", razuvez::intAtom(0), 1},
        {"3", razuvez::intAtom(3), 3},
        {"6", razuvez::intAtom(6), 6},
        {"7, past the last picture", razuvez::intAtom(7), 1},
        {"-2", razuvez::intAtom(-2), 1},
        {"2.5", core->atomFromDouble(2.5), 1},
        {"\"4\"", string("4"), 4},
        {"\"last\"", string("last"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored before the entry, and overwriting the row before, whose value would otherwise
        // still be there.
        store("lastGunSelected", c.stored);
        enterSelection();
        EXPECT_EQ(shownWeapon(), std::to_string(c.weapon) + " " + std::to_string(c.weapon) + " "
                                     + kDefaultNames[c.weapon - 1]);
        EXPECT_EQ(get("frameToGoToOnLaunch"), std::to_string(c.weapon));
        EXPECT_EQ(get("canExecuteFunctionsSelection"), "true") << "the set-up ran to its end";
        const std::string traces = takeTraces();
        EXPECT_EQ(traces.find("Error"), std::string::npos) << traces;
        // Moves the playhead off the screen so that the next row's entry runs the set-up again.
        leaveSelection();
    }
}

TEST_F(SelectionScreenTest, TheSetUpRecordsTheLayoutAndTheScreensState)
{
    ASSERT_NO_FATAL_FAILURE(startOnSelection());
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"selectionSave.x", "1200"},
        {"selectionCancel.x", "1200"},
        {"selectionButtonsHiddenX", "1200"},
        // Where the movie placed them: their place while renaming.
        {"selectionSaveButtonVisibleX", "880"},
        {"selectionCancelButtonVisibleX", "880"},
        {"weapSelectBlackOut.visible", "false"},
        {"gun_Title.needsSoftKeyboard", "true"},
        {"swipeXthreshold", "170.66"},
        {"fingerMoveUnselect", "25"},
        {"closeSpeedSelection", "0.3"},
        {"tweenArrowsFrom", "132"},
        {"gunTitleX", "162"},
        {"gunTitleY", "70"},
        {"gunTitleInitialY", "70"},
        {"gunTitleFocusY", "70"},
        {"yellowStripeInitialY", "130"},
        {"yellowStripeFocusY", "119"},
        {"gunImageY", "330"},
        {"gunImageYFree", "360"},
        {"redLine01SelectionY", "520"},
        {"userIsSwiping", "false"},
        {"trackSwipeMouseMovements", "false"},
        {"userInteractingWithGunName", "false"},
        {"stage.frameRate", "60"},
        {"SoundChannel1", "[object SoundChannel]"},
        {"freeWeaponSFXSound", "[object FreeWeaponSFX]"},
    };
    // Only as many characters as the expected text has are compared, so 170.66 also matches a
    // value with more decimals. A new row needs enough digits to tell its value from its
    // neighbours.
    for (const auto& c : cases)
        EXPECT_EQ(get(c.path).substr(0, std::string(c.expected).size()), c.expected) << c.path;
    // No showcase or renaming has moved the overlay yet, so its live child index must equal the
    // one the set-up recorded.
    EXPECT_EQ(get("grayOutIndexInitial"), callOn("", "getChildIndex", {value("weapSelectBlackOut")}));
    // The plugin must be registered as the very class object the movie defines, hence the
    // comparison of atoms rather than of text.
    const Atom plugins = propertyOf(definitionOf("com.glidekit::BasicTween"), "plugins");
    EXPECT_EQ(propertyOf(plugins, "transformMatrix"), definitionOf("com.glidekit.plugins::TransformMatrixPlugin"));
}

// Each control starts where its tween comes from and stands, at 1.5 s,
// where the movie placed it.
TEST_F(SelectionScreenTest, TheControlsFlyInToTheirPlacesAndTheArrowsStartTheirLoops)
{
    ASSERT_NO_FATAL_FAILURE(startOnSelection());
    // Rows whose start and place are equal, such as the picture's x of 512, check that the fly-in
    // leaves that property alone.
    const struct {
        const char* path;
        double start;
        double placed;
    } cases[] = {
        {"viewTutorial.x", 1088, 800},
        {"ws_sound_Settings.x", 1088, 950},
        {"selectionBack.x", -146, 20},
        {"selectionDescriptionAll.alpha", 0, 1},
        {"selecitonLeftArrow.x", 132, 60},
        {"selecitonLeftArrow.alpha", 0, 1},
        {"selecitonRightArrow.x", 132, 964},
        {"selectionWeaponImgAll.alpha", 0, 1},
        {"selectionWeaponImgAll.rotation", -180, 0},
        {"selectionWeaponImgAll.x", 512, 512},
        {"selectionWeaponImgAll.y", 330, 330},
        {"wsBarRed01.x", -1024, 0},
        {"wsBarRed02.x", 2048, 0},
        {"wsBarRope.x", -700, 162},
        {"wsBarRope.alpha", 0, 1},
        {"gun_Title.alpha", 0, 1},
        {"gun_Title.y", 70, 70},
        {"wsTextShadow.alpha", 0, 1},
        {"selectionYellowLine.y", 680, 130},
        {"selectionYellowLine.alpha", 0, 1},
    };
    // Read before any wait, while the tweens still hold their starting values.
    for (const auto& c : cases)
        EXPECT_NEAR(number(c.path), c.start, 0.5) << c.path << " as the set-up leaves it";
    wait(1.5);
    for (const auto& c : cases)
        EXPECT_NEAR(number(c.path), c.placed, 0.01) << c.path << " at 1.5 s";
    // Each loop waits two seconds after its arrow has landed at 0.8 s.
    constexpr const char* kArrows[] = {"selecitonLeftArrow", "selecitonRightArrow"};
    // At 1.5 s the loops are not due until 2.8 s (0.8 + 2), so both heads must still be at rest.
    for (const char* arrow : kArrows)
        EXPECT_EQ(number(std::string(arrow) + ".redArrow01.x"), number(std::string(arrow) + ".backArrowX")) << arrow;
    // Brings the clock to 2.9 s, a tenth of a second into the loops, enough for the heads to have
    // moved off their resting x.
    wait(1.4);
    for (const char* arrow : kArrows)
        EXPECT_GT(number(std::string(arrow) + ".redArrow01.x"), number(std::string(arrow) + ".backArrowX"))
            << arrow << " leapfrogs";
}

// Left before its arrows have flown in (0.3 s delay, 0.5 s flight), the
// screen's removed arrows stay at rest: their loop never starts. Under the
// automatic overwrite policy, which the home screen's tweens put in force,
// the flight out does not take the delayed flight in away.
TEST_F(SelectionScreenTest, ArrowsStillFlyingInWhenTheScreenIsLeftNeverStartTheirLoops)
{
    ASSERT_NO_FATAL_FAILURE(startOnSelection());
    // Set after the entry, so the flights in already exist when the policy changes and only the
    // exit's tweens are made under it.
    invoke(definitionOf("com.glidekit::OverwriteManager"), "init", {razuvez::intAtom(2)});
    // The arrows are held by value because the exit removes them from the screen, and they are
    // examined after that.
    const Atom arrows[] = {value("selecitonLeftArrow"), value("selecitonRightArrow")};
    EXPECT_EQ(call("zl_selectionBack", {razuvez::nullObjectAtom}), "undefined");
    wait(0.5);
    ASSERT_EQ(get("currentFrameLabel"), "home");
    // Reaches 4.5 s after the entry, well past the 2.8 s at which the loops would have begun.
    wait(4);
    for (const Atom arrow : arrows) {
        const Atom head = propertyOf(arrow, "redArrow01");
        EXPECT_EQ(text(propertyOf(head, "x")), text(propertyOf(arrow, "backArrowX")));
        EXPECT_EQ(text(propertyOf(head, "alpha")), "1");
    }
}

// One way out of the screen; the destination is a frame label, selects the handler to call and
// names the test.
struct Exit {
    const char* destination;
    double seconds;  // from the call to the new screen
};

class SelectionExitTest : public SelectionFixture, public ::testing::WithParamInterface<Exit> {};

TEST_P(SelectionExitTest, AnExitStoresTheWeaponFreezesTheScreenAndTearsItDownAfterItsFade)
{
    const Exit& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startOnSelection());
    wait(1.5);
    // Two steps right lead from weapon 1 to weapon 3, the weapon whose picture the weapon03 case
    // then clicks.
    EXPECT_EQ(call("gotoNextWeaponRight"), "undefined");
    EXPECT_EQ(call("gotoNextWeaponRight"), "undefined");
    // Empties the trace so that the teardown's lines come first in what is read at the end.
    takeTraces();
    const Atom clickEvent = construct("zephyl.events::MouseEvent", {string("click")});
    const std::string destination = c.destination;
    if (destination == "home")
        EXPECT_EQ(call("zl_selectionBack", {clickEvent}), "undefined");
    else if (destination == "tutorials")
        EXPECT_EQ(call("zl_ViewTutorial", {clickEvent}), "undefined");
    else
        EXPECT_EQ(callOn("selectionWeaponImgAll", "zl_weaponImg03", {clickEvent}), "undefined");
    EXPECT_EQ(get("gotoThisFrameFromSelectionMenu"), destination);
    EXPECT_EQ(get("canExecuteFunctionsSelection"), "false") << "at once";
    EXPECT_EQ(stored("lastGunSelected"), "3");
    EXPECT_EQ(stored("gun04Name"), "WINCHESTER MODEL 1873") << "the names are saved";
    // Dead meanwhile: the arrows and the tutorial button.
    EXPECT_EQ(call("gotoNextWeaponRight"), "undefined");
    // A refused call returns undefined just as an accepted one does, so the refusal shows only in
    // the frame and the destination staying as they were.
    EXPECT_EQ(call("zl_ViewTutorial", {clickEvent}), "undefined");
    EXPECT_EQ(get("selectionWeaponImgAll.currentFrame"), "3");
    EXPECT_EQ(get("gotoThisFrameFromSelectionMenu"), destination);
    // Counted before the teardown, which traces this number and then one line for each child it
    // removes.
    const int32_t children = int32_t(number("numChildren"));
    // The tween's clock and the frames' agree to a frame.
    runFrames(std::lround(c.seconds * 60) - 2);
    EXPECT_EQ(get("currentFrameLabel"), "weaponSelect") << "two frames early";
    // For 0.4 s, which is 24 frames, 22 have run by now and these three make 25, one past the due
    // frame.
    runFrames(3);
    EXPECT_EQ(get("currentFrameLabel"), destination);
    std::string expected = "numChildren = " + std::to_string(children) + "\nstage.numChildren = 1\n"
                           "this.numChildren = " + std::to_string(children) + "\n";
    for (int32_t child = 0; child < children; ++child)
        expected += "removing all stage children\n";
    const std::string traces = takeTraces();
    // Only the beginning is compared, since the destination's own frame may trace more after the
    // teardown.
    EXPECT_EQ(traces.substr(0, expected.size()), expected);
    EXPECT_EQ(traces.substr(0, expected.size()).find("Error"), std::string::npos) << traces;
    // A weapon's stage and the tutorials listen to the stage themselves.
    if (destination == "home") {
        for (const char* type : {"mouseDown", "mouseMove", "mouseUp"})
            EXPECT_EQ(callOn("stage", "hasEventListener", {string(type)}), "false") << type;
    }
}

// The label becomes the end of the test's name, so destinations must be unique and hold no
// characters that GoogleTest refuses in names.
INSTANTIATE_TEST_SUITE_P(Destinations, SelectionExitTest,
                         ::testing::Values(Exit{"home", 0.4}, Exit{"tutorials", 0.4}, Exit{"weapon03", 0.6}),
                         [](const ::testing::TestParamInfo<Exit>& info) { return std::string(info.param.destination); });

TEST_F(SelectionScreenTest, AnExitWhilePictureAndDescriptionDifferStoresNothing)
{
    ASSERT_NO_FATAL_FAILURE(startOnSelection({{"lastGunSelected", razuvez::intAtom(2)}}));
    // Puts the description on 5 while the picture stays on 2, the mismatch under which the exit
    // must not save.
    EXPECT_EQ(callOn("selectionDescriptionAll", "gotoAndStop", {razuvez::intAtom(5)}), "undefined");
    EXPECT_EQ(call("zl_selectionBack", {razuvez::nullObjectAtom}), "undefined");
    EXPECT_EQ(stored("lastGunSelected"), "2");
    // The stored weapon was already 2, so that check alone could not tell a skipped save from a
    // repeated one; the missing name can.
    EXPECT_EQ(stored("gun01Name"), "undefined") << "no names saved";
    wait(0.5);
    EXPECT_EQ(get("currentFrameLabel"), "home");
}

// A stored weapon past the pictures once stopped the set-up before any
// listener: the back key then found a dead screen.
TEST_F(SelectionScreenTest, TheBackKeyLeavesAScreenOpenedOnAStoredWeaponPastThePictures)
{
    // There are six pictures, so 9 takes the fallback to weapon 1.
    ASSERT_NO_FATAL_FAILURE(startOnSelection({{"lastGunSelected", razuvez::intAtom(9)}}));
    wait(1);
    key(true, "Back");
    key(false, "Back");
    EXPECT_EQ(get("gotoThisFrameFromSelectionMenu"), "home");
    wait(0.5);
    EXPECT_EQ(get("currentFrameLabel"), "home");
    // The exit saves the weapon actually shown, which replaces the bad 9 in the store.
    EXPECT_EQ(stored("lastGunSelected"), "1");
}

TEST_F(SelectionScreenTest, TheMusicTabToggledTwiceGivesBackItsChoiceAndLook)
{
    ASSERT_NO_FATAL_FAILURE(startOnSelection());
    wait(1.5);
    // Looked up only after the fly-in, because the tab travels from x 1088 to 950 and the same
    // point serves all three taps.
    const Point tab = centreOf("ws_sound_Settings");
    // The first tap turns the music on, the second off, and the third must bring back exactly the
    // first row's values.
    const struct {
        const char* musicIsPlaying;
        const char* stored;
        const char* look;
        double alpha;
    } toggles[] = {
        {"true", "1", "1", 1},
        {"false", "2", "2", 0.7},
        {"true", "1", "1", 1},
    };
    for (const auto& c : toggles) {
        tap(tab);
        EXPECT_EQ(get("musicIsPlaying"), c.musicIsPlaying);
        EXPECT_EQ(get("playHomeMusic"), c.stored);
        EXPECT_EQ(stored("playHomeMusicData"), c.stored);
        // The choice is checked straight after the tap, but the tab's frame and alpha only after a
        // second, when its change of look has finished.
        wait(1);
        EXPECT_EQ(get("ws_sound_Settings.currentFrame"), c.look);
        EXPECT_NEAR(number("ws_sound_Settings.alpha"), c.alpha, 0.01);
    }
    // Two of the three taps turn the music on, so the theme is listed twice, and turning it off
    // adds no sound.
    EXPECT_EQ(sounds.take(), (std::vector<std::string>{"homeMusicTheme", "homeMusicTheme"}));
}

} // namespace
} // namespace vyr::game::test
