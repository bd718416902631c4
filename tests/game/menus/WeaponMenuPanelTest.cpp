// The gear opens and closes the panel with its slides and fades, the tabs
// switch its pages and the arrow, and the panel is centred after a turn.

#include <string>

#include "tests/game/menus/WeaponMenuFixture.h"

namespace vyr::game::test {
namespace {

// Clicks the gear, the tabs and the panel's buttons, lets time pass with wait(), and samples
// visibility, alpha, position and child order in between. What a click on the gear does depends on
// how far the panel has faded in, so the waits before a click matter as much as the click. One
// test compares stage rectangles, which boundsOf() reads from the running movie and Box tests for
// overlap.
class WeaponMenuPanelTest : public WeaponMenuFixture {
protected:
    struct Box {
        double left = 0, top = 0, right = 0, bottom = 0;
        // The comparisons are strict, so boxes that merely touch do not meet: one ending at x 100
        // and one starting at x 100 are clear of each other.
        bool meets(const Box& other) const
        {
            return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
        }
    };

    // The object's bounds on the stage.
    Box boundsOf(const std::string& path)
    {
        Box box;
        // If the script raises an error, the failure is recorded with the path and the error's
        // text, but the test goes on with whatever edges were set, zeros at first.
        EXPECT_TRUE(inCore([&] {
            const razuvez::Atom object = value(path);
            // The first slot is the receiver and is not counted, hence call(1, ...). Passing the
            // stage gives bounds in its coordinates, so objects with different parents can be
            // compared.
            razuvez::Atom argv[2] = {object, value("stage")};
            const razuvez::Atom bounds = razuvez::atomObject(read(object, "getBounds"))->call(1, argv);
            box.left = core->convertToNumber(read(bounds, "x"));
            box.top = core->convertToNumber(read(bounds, "y"));
            box.right = box.left + core->convertToNumber(read(bounds, "width"));
            box.bottom = box.top + core->convertToNumber(read(bounds, "height"));
        })) << path << ": " << raisedText;
        return box;
    }
};

// The open menu raises the lamps and their count over everything: where
// every weapon's menu puts them, they stay clear of the panel's buttons.
TEST_F(WeaponMenuPanelTest, TheRaisedLampsLieClearOfThePanelsButtons)
{
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    for (const MenuWeapon* weapon : kEnterableWeapons) {
        SCOPED_TRACE(weapon->label);
        enter(*weapon);
        wait(0.3);
        EXPECT_EQ(click("gear_Settings"), "true");
        wait(0.6);
        // The positions are worth measuring only once the panel is fully shown, so the test ends
        // here if the fade has not finished.
        ASSERT_EQ(get("settings_Menu_All.alpha"), "1");
        const Box lamps = boundsOf("warningSymbols");
        // Guards the overlap checks below: a box without height, such as the zero box left by a
        // failed read, could pass them without proving anything.
        EXPECT_GT(lamps.bottom, lamps.top);
        for (const char* button : {"settings_btn_Save", "settings_btn_Cancel", "settings_btn_Back"})
            EXPECT_FALSE(lamps.meets(boundsOf(std::string(kPanel) + "." + button))) << button;
        EXPECT_EQ(click("settings_Menu_All.settings_btn_Back"), "true");
        wait(0.6);
    }
}

TEST_F(WeaponMenuPanelTest, TheGearOpensAPanelNotFullyShownAndClosesAShownOne)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kRevolver));
    wait(0.25);
    EXPECT_EQ(click("gear_Settings"), "true");
    EXPECT_EQ(get("settings_Menu_All.visible"), "true");
    EXPECT_EQ(get("settings_Menu_All.alpha"), "0");
    EXPECT_EQ(get("stage_SAA.mouseChildren"), "false");
    // The highest index is numChildren - 1, so the lamps are drawn last, above everything. The
    // cast to int keeps decimals out of the text that is compared.
    EXPECT_EQ(call("getChildIndex", {value("warningSymbols")}), std::to_string(int(number("numChildren")) - 1));
    EXPECT_EQ(get("warningSymbols.alpha"), "0.5");
    EXPECT_EQ(get("warningSymbols.mouseEnabled"), "true");
    // Taken right after opening, as the place to which the arrow has to return when the panel
    // closes.
    const double arrowX = number("settings_Menu_All.selectionArrow.redArrow02.x");
    wait(0.25);
    // A quarter second is about half of the fade; the wide range allows for time passing in whole
    // frames.
    EXPECT_GT(number("settings_Menu_All.alpha"), 0.2);
    EXPECT_LT(number("settings_Menu_All.alpha"), 0.8);
    EXPECT_EQ(get("gear_Settings.visible"), "true") << "still sliding out";
    wait(0.3);
    // 0.25 s and 0.3 s make 0.55 s since the click, just past the fade's end.
    EXPECT_EQ(get("settings_Menu_All.alpha"), "1");
    for (const char* control : {"gear_Settings", "zoomIn", "zoomOut"}) {
        EXPECT_EQ(get(std::string(control) + ".visible"), "false") << control;
        EXPECT_EQ(number(std::string(control) + ".x"), 1088) << control;
    }

    // The gear, shown again, closes the fully shown panel without saving.
    EXPECT_TRUE(inCore([&] { write(value("gear_Settings"), "visible", razuvez::trueAtom); }));
    EXPECT_EQ(click("gear_Settings"), "true");
    // Closing takes effect at once for the mouse, on the panel as on the gun, while the panel
    // itself stays visible until its fade is over.
    EXPECT_EQ(get("settings_Menu_All.mouseEnabled"), "false");
    EXPECT_EQ(get("stage_SAA.mouseChildren"), "true");
    EXPECT_EQ(get("zoomIn.visible"), "true");
    // The gun is in the wide layout, so only zoomIn comes back; zoomOut stays hidden although it
    // too slides to its resting place.
    EXPECT_EQ(get("zoomOut.visible"), "false");
    EXPECT_EQ(number("settings_Menu_All.selectionArrow.redArrow02.x"), arrowX) << "the arrows rest again";
    EXPECT_EQ(call("getChildIndex", {value("warningSymbols")}), "1") << "directly above the gun";
    EXPECT_EQ(get("warningSymbols.alpha"), "1");
    EXPECT_EQ(get("warningSymbols.mouseEnabled"), "false");
    wait(0.55);
    EXPECT_EQ(get("settings_Menu_All.visible"), "false");
    EXPECT_EQ(get("settings_Menu_All.alpha"), "0");
    for (const char* control : {"gear_Settings", "zoomIn", "zoomOut"})
        EXPECT_EQ(number(std::string(control) + ".x"), 965.5) << control;
}

TEST_F(WeaponMenuPanelTest, AClickWhileFadingOpensAgainFromNothing)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kRevolver));
    EXPECT_EQ(click("gear_Settings"), "true");
    wait(0.25);
    // The alpha has to be above 0 before the second click, or finding 0 after it would not show
    // that the fade started over.
    ASSERT_GT(number("settings_Menu_All.alpha"), 0);
    EXPECT_EQ(click("gear_Settings"), "true");
    EXPECT_EQ(get("settings_Menu_All.alpha"), "0");
    EXPECT_EQ(get("settings_Menu_All.visible"), "true");
    // The fade runs its full length again from the second click; the 0.25 s before it do not
    // count.
    wait(0.55);
    EXPECT_EQ(get("settings_Menu_All.alpha"), "1");
}

TEST_F(WeaponMenuPanelTest, TabsSwitchThePagesTheirFramesAndTheArrow)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kFlintlock));
    // Both tabs are pressed twice running, since a tab selects its page and a repeated press must
    // not switch back.
    const struct {
        const char* tab;
        bool firstShown;
    } presses[] = {
        {"settings_tab_02", false}, {"settings_tab_02", false}, {"settings_tab_01", true}, {"settings_tab_01", true}};
    for (const auto& p : presses) {
        SCOPED_TRACE(p.tab);
        EXPECT_EQ(press(std::string(kPanel) + "." + p.tab), "true");
        EXPECT_EQ(get(std::string(kFirstPage) + ".visible"), p.firstShown ? "true" : "false");
        EXPECT_EQ(get(std::string(kSecondPage) + ".visible"), p.firstShown ? "false" : "true");
        EXPECT_EQ(get("settings_Menu_All.settings_tab_01.currentFrameLabel"), p.firstShown ? "Active" : "Deactive");
        EXPECT_EQ(get("settings_Menu_All.settings_tab_02.currentFrameLabel"), p.firstShown ? "Deactive" : "Active");
        const double scaleX = number("settings_Menu_All.selectionArrow.scaleX");
        EXPECT_EQ(scaleX < 0, p.firstShown) << "mirrored on the first page only";
        // Mirroring changes the sign alone; the size must stay 1 however often the tabs are
        // pressed.
        EXPECT_EQ(std::abs(scaleX), 1);
        EXPECT_EQ(get("settings_Menu_All.settings_tab_01.visible"), "true");
    }
}

TEST_F(WeaponMenuPanelTest, AnOrientationChoiceCentresThePanelAQuarterSecondLater)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kFlintlock));
    // Moves the panel to a place that is not the centre, so that both the delay and the later move
    // can be seen.
    EXPECT_TRUE(inCore([&] {
        write(value(kPanel), "x", razuvez::intAtom(7));
        write(value(kPanel), "y", razuvez::intAtom(9));
    }));
    EXPECT_EQ(press(onFirstPage("settings_btn_rotation_03")), "true");
    EXPECT_EQ(get("stage.orientation"), "upsideDown");
    wait(0.2);
    EXPECT_EQ(number("settings_Menu_All.x"), 7);
    // Brings the time since the choice from 0.2 s, when the panel had not moved, to 0.3 s, past
    // the quarter second.
    wait(0.1);
    // The stage's size is read only now, after the turn, so the centre is that of the stage as it
    // then stands.
    EXPECT_EQ(number("settings_Menu_All.x"), number("stage.stageWidth") / 2);
    EXPECT_EQ(number("settings_Menu_All.y"), number("stage.stageHeight") / 2);
}

// The gear's click reaches it while it is hidden under the open panel, and
// closes a panel that has been open for long.
TEST_F(WeaponMenuPanelTest, TheGearClosesAPanelLongOpen)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kFlintlock));
    EXPECT_EQ(click("gear_Settings"), "true");
    wait(3);
    EXPECT_EQ(get("gear_Settings.visible"), "false");
    // Here the gear is not made visible first, so the click goes to it while hidden.
    EXPECT_EQ(click("gear_Settings"), "true");
    EXPECT_EQ(get("settings_Menu_All.mouseEnabled"), "false");
    wait(0.55);
    EXPECT_EQ(get("settings_Menu_All.visible"), "false");
    // Closing the panel leaves the movie on the weapon's own frame; it does not go back as the
    // Back button does.
    EXPECT_EQ(get("currentFrameLabel"), kFlintlock.label);
}

} // namespace
} // namespace vyr::game::test
