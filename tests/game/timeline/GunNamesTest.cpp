// The weapons' names on the selection screen: the defaults, the renaming
// opened by a touch on the name and closed by Save or Cancel, the names
// kept for the visit and in the store, and the slots the screen does not
// show kept as they were loaded.

#include <string>

#include "tests/game/timeline/SelectionFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

class GunNamesTest : public SelectionFixture {
protected:
    // A touch on the name opens the renaming; the buttons have flown in a
    // second later.
    void beginRenaming()
    {
        tap(centreOf("gun_Title"));
        ASSERT_EQ(get("userInteractingWithGunName"), "true");
        wait(1);
    }

    // The touch left the name's field the focus and its caret where the
    // finger was: Backspace clears what stands before it and Delete what
    // follows, then the name is typed on the keys.
    void enterName(const char* name)
    {
        const size_t shown = get("gun_Title.text").size();
        for (const char* deleting : {"Backspace", "Delete"}) {
            for (size_t press = 0; press < shown; ++press) {
                key(true, deleting);
                key(false, deleting);
            }
        }
        EXPECT_EQ(get("gun_Title.text"), "") << "cleared";
        type(name);
        EXPECT_EQ(get("gun_Title.text"), name) << "as typed";
    }

    void press(const char* button) { tap(centreOf(button)); }
};

TEST_F(GunNamesTest, AnEmptyStoreShowsEveryWeaponsDefaultName)
{
    ASSERT_NO_FATAL_FAILURE(startOnSelection());
    for (int32_t weapon = 1; weapon <= 6; ++weapon) {
        EXPECT_EQ(shownWeapon(), std::to_string(weapon) + " " + std::to_string(weapon) + " " + kDefaultNames[weapon - 1]);
        EXPECT_EQ(call("gotoNextWeaponRight"), "undefined");
    }
    EXPECT_EQ(get("gunNameArray.length"), "6");
    EXPECT_EQ(get("gun07Name"), "PPSH 41");
    EXPECT_EQ(get("gun19Name"), "MOSIN\xE2\x80\x93NAGANT 1891") << "with its en dash";
}

TEST_F(GunNamesTest, TheRenamingDimsTheScreenAndBringsInItsButtons)
{
    ASSERT_NO_FATAL_FAILURE(startOnSelection());
    wait(1.5);
    ASSERT_NO_FATAL_FAILURE(beginRenaming());
    EXPECT_EQ(get("weapSelectBlackOut.visible"), "true");
    const struct {
        const char* path;
        double expected;
    } cases[] = {
        {"weapSelectBlackOut.alpha", 0.7}, {"selectionSave.x", 880},     {"selectionSave.alpha", 1},
        {"selectionCancel.x", 880},        {"selectionCancel.alpha", 1}, {"selectionYellowLine.y", 119},
        {"selectionYellowLine.alpha", 1},  {"gun_Title.y", 70},          {"viewTutorial.x", 1088},
        {"ws_sound_Settings.x", 1088},     {"selectionBack.x", -64},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(number(c.path), c.expected, 0.01) << c.path;
    // The overlay keeps the arrows from the finger.
    const Point arrow = centreOf("selecitonRightArrow");
    tap(arrow);
    EXPECT_EQ(get("selectionWeaponImgAll.currentFrame"), "1");
}

TEST_F(GunNamesTest, SaveKeepsTheNameForTheVisitAndTheStoreCancelPutsTheShownOneBack)
{
    ASSERT_NO_FATAL_FAILURE(startWithStore());
    const struct {
        const char* name;
        const char* typed;
        const char* button;
        const char* stored;      // gun02Name after the button
        const char* nextVisit;   // the name the next set-up shows
    } cases[] = {
        {"a new name", "LONG RIFLE MK2", "selectionSave", "LONG RIFLE MK2", "LONG RIFLE MK2"},
        {"case, spaces and length as typed", "  my Old  gun, No. 7 ", "selectionSave", "  my Old  gun, No. 7 ",
         "  my Old  gun, No. 7 "},
        {"an empty name", "", "selectionSave", "", "COLT 1851 NAVY"},
        {"cancelled", "DROPPED", "selectionCancel", "undefined", "COLT 1851 NAVY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store("gun02Name", razuvez::undefinedAtom);
        store("lastGunSelected", razuvez::intAtom(2));
        enterSelection();
        wait(1.5);
        ASSERT_NO_FATAL_FAILURE(beginRenaming());
        enterName(c.typed);
        press(c.button);
        const bool saved = std::string(c.button) == "selectionSave";
        const std::string shown = saved ? c.typed : "COLT 1851 NAVY";
        EXPECT_EQ(get("gun_Title.text"), shown) << "at once";
        EXPECT_EQ(stored("gun02Name"), c.stored);
        wait(0.5);
        EXPECT_EQ(get("userInteractingWithGunName"), "false");
        EXPECT_EQ(get("weapSelectBlackOut.visible"), "false");
        EXPECT_EQ(get("selectionSave.x") + " " + get("selectionSave.visible"), "1200 false");
        EXPECT_EQ(call("gotoNextWeaponRight"), "undefined");
        EXPECT_EQ(call("gotoPrevWeaponLeft"), "undefined");
        EXPECT_EQ(get("gun_Title.text"), shown) << "browsed away and back";
        set("gotoThisFrameFromSelectionMenu", string("weapon02"));
        EXPECT_EQ(call("reverseSelectionTweens"), "undefined");
        wait(0.7);
        ASSERT_EQ(get("currentFrameLabel"), "weapon02");
        enterSelection();
        EXPECT_EQ(shownWeapon(), std::string("2 2 ") + c.nextVisit);
        leaveSelection();
    }
}

// The name as a touch file types it: the file's key lines go the shell's
// way to the focused field, Backspace and Delete clearing the shown name and
// a key press a character, a space included, until Save keeps it.
TEST_F(GunNamesTest, ANameTypedOnATouchFilesKeyLinesIsKeptAsTyped)
{
    ASSERT_NO_FATAL_FAILURE(startOnSelection());
    wait(1.5);
    ASSERT_NO_FATAL_FAILURE(playTouches(GAME_RENAME_TOUCHES));
    wait(1.5);
    EXPECT_EQ(get("userInteractingWithGunName"), "true") << "the tap on the name";
    wait(2);
    EXPECT_EQ(get("userInteractingWithGunName"), "false") << "Save";
    EXPECT_EQ(get("gun_Title.text"), "My Old  Gun, No. 2");
    EXPECT_EQ(stored("gun01Name"), "My Old  Gun, No. 2");
}

class RenamingEndTest : public GunNamesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RenamingEndTest, SwipesAndTheTutorialButtonWaitUntilTheOverlayHasFaded)
{
    ASSERT_NO_FATAL_FAILURE(startOnSelection());
    wait(1.5);
    // Above the picture, whose release would open its weapon.
    const Box picture = boundsOf("selectionWeaponImgAll.weaponImg");
    const double threshold = number("swipeXthreshold");
    const Point start{picture.x + picture.width - 20, picture.y - 12};
    auto swipeLeftFrom = [&](Point from) {
        touchBegin(1, from.x, from.y);
        touchMove(1, from.x - threshold - 10, from.y);
        touchEnd(1, from.x - threshold - 10, from.y);
    };
    auto swipeLeft = [&] { swipeLeftFrom(start); };
    ASSERT_NO_FATAL_FAILURE(beginRenaming());
    swipeLeft();
    press(GetParam());
    for (double seconds : {0.0, 0.25}) {
        if (seconds > 0)
            wait(seconds);
        swipeLeft();
        EXPECT_EQ(call("zl_ViewTutorial", {razuvez::nullObjectAtom}), "undefined");
        EXPECT_EQ(get("selectionWeaponImgAll.currentFrame"), "1") << seconds << " s after";
        EXPECT_EQ(get("canExecuteFunctionsSelection"), "true");
    }
    wait(0.15);
    EXPECT_EQ(get("userInteractingWithGunName"), "false");
    swipeLeftFrom({start.x, picture.y + picture.height / 2});
    EXPECT_EQ(get("selectionWeaponImgAll.currentFrame"), "2") << "0.4 s after";
    EXPECT_EQ(call("zl_ViewTutorial", {razuvez::nullObjectAtom}), "undefined");
    EXPECT_EQ(get("gotoThisFrameFromSelectionMenu"), "tutorials");
}

INSTANTIATE_TEST_SUITE_P(Buttons, RenamingEndTest, ::testing::Values("selectionSave", "selectionCancel"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Saving once wrote nothing into the slots the screen does not show, so
// that their names were lost.
TEST_F(GunNamesTest, SavingKeepsTheNamesOfTheSlotsNotShown)
{
    ASSERT_NO_FATAL_FAILURE(startOnSelection({{"gun07Name", string("KEPT SEVEN")},
                                              {"gun19Name", string("KEPT NINETEEN")},
                                              {"gun03Name", string("MY REVOLVER")}}));
    wait(1.5);
    ASSERT_NO_FATAL_FAILURE(beginRenaming());
    enterName("FIRST");
    press("selectionSave");
    const struct {
        const char* key;
        const char* expected;
    } cases[] = {
        {"gun01Name", "FIRST"},      {"gun02Name", "COLT 1851 NAVY"}, {"gun03Name", "MY REVOLVER"},
        {"gun06Name", "COACH GUN"},  {"gun07Name", "KEPT SEVEN"},     {"gun12Name", "M1911A1"},
        {"gun19Name", "KEPT NINETEEN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stored(c.key), c.expected) << c.key;
}

} // namespace
} // namespace vyr::game::test
