// The device's back, menu and search keys on a weapon screen, pressed and
// released in turn on the application object: what each writes to the log,
// whether it keeps its default from the platform, and what it does to the
// menu and the layout. A key acts once until the menu or search key is
// released.

#include "tests/game/menus/WeaponMenuFixture.h"

namespace vyr::game::test {
namespace {

constexpr uint32_t kBackKey = 16777238;
constexpr uint32_t kMenuKey = 16777234;
constexpr uint32_t kSearchKey = 16777247;
constexpr uint32_t kLetterKey = 65;

class WeaponMenuKeysTest : public WeaponMenuFixture {
protected:
    std::string alphaLine() { return "settingsMenu.alpha = " + get("settings_Menu_All.alpha") + "\n"; }

    // The keys pressed and released in turn on the weapon's screen: each
    // step's log lines, its default, and the menu and layout after it.
    void pressEachKeyInTurn(const MenuWeapon& weapon)
    {
        ASSERT_NO_FATAL_FAILURE(startOn(weapon));
        wait(0.5);
        takeTraces();
        enum Result { Nothing, Opens, Closes, ZoomsIn, ZoomsOut };
        const struct {
            const char* what;
            const char* type;
            uint32_t code;
            Result result;
        } steps[] = {
            {"back with the menu closed", "keyDown", kBackKey, Nothing},
            {"search zooms in", "keyDown", kSearchKey, ZoomsIn},
            {"search held", "keyDown", kSearchKey, Nothing},
            {"menu while search is held", "keyDown", kMenuKey, Nothing},
            {"search released", "keyUp", kSearchKey, Nothing},
            {"search zooms out", "keyDown", kSearchKey, ZoomsOut},
            {"search released again", "keyUp", kSearchKey, Nothing},
            {"menu opens", "keyDown", kMenuKey, Opens},
            {"menu held", "keyDown", kMenuKey, Nothing},
            {"back while the menu key is held", "keyDown", kBackKey, Nothing},
            {"back released: still held", "keyUp", kBackKey, Nothing},
            {"back again", "keyDown", kBackKey, Nothing},
            {"menu released", "keyUp", kMenuKey, Nothing},
            {"search with the menu open", "keyDown", kSearchKey, Nothing},
            {"search released", "keyUp", kSearchKey, Nothing},
            {"another key", "keyDown", kLetterKey, Nothing},
            {"another key released", "keyUp", kLetterKey, Nothing},
            {"menu closes", "keyDown", kMenuKey, Closes},
            {"menu released", "keyUp", kMenuKey, Nothing},
        };
        bool open = false;
        bool tight = false;
        for (const auto& s : steps) {
            SCOPED_TRACE(s.what);
            const std::string alpha = alphaLine();
            const bool ours = s.code != kLetterKey;
            EXPECT_EQ(key(s.type, s.code), std::string(s.type) == "keyDown" && ours ? "false" : "true")
                << "the default kept from the platform";
            std::string expected;
            if (std::string(s.type) == "keyUp") {
                expected = "running key UP event\n";
            } else if (s.code == kMenuKey) {
                expected = "menu is hit\n" + alpha;
                if (s.result == Opens)
                    expected += "should activate menu\n";
                if (s.result == Closes)
                    expected += "should deactivate menu\n";
            } else if (s.code == kSearchKey) {
                expected = "search is hit\n" + alpha;
            }
            const std::string traces = takeTraces();
            EXPECT_EQ(traces.substr(0, expected.size()), expected) << traces;
            open = s.result == Opens ? true : s.result == Closes ? false : open;
            tight = s.result == ZoomsIn ? true : s.result == ZoomsOut ? false : tight;
            wait(0.5);
            EXPECT_EQ(get("settings_Menu_All.visible"), open ? "true" : "false");
            EXPECT_NEAR(number(std::string(weapon.clipField) + ".width"), tight ? weapon.tight[2] : weapon.wide[2], 0.2);
            EXPECT_EQ(get("currentFrameLabel"), weapon.label);
            takeTraces();
        }
    }
};

TEST_F(WeaponMenuKeysTest, EachKeyActsOncePerPressWithItsExactLogLines)
{
    for (const MenuWeapon* weapon : {&kFlintlock, &kCapRevolver, &kBlunderbuss}) {
        SCOPED_TRACE(weapon->label);
        pressEachKeyInTurn(*weapon);
        TearDown();
        SetUp();
    }
}

// The search key slides in the zoom button it leaves, from the hidden edge
// of the hand's side.
TEST_F(WeaponMenuKeysTest, SearchSlidesInTheOtherZoomButtonFromItsHandsEdge)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kFlintlock));
    wait(0.5);
    EXPECT_EQ(key("keyDown", kSearchKey), "false");
    EXPECT_NEAR(number("zoomOut.x"), number("hiddenRight"), 0.05) << "starts from the right edge";
    wait(0.4);
    EXPECT_NEAR(number("zoomOut.x"), number("visibleRight"), 0.05);
    EXPECT_EQ(key("keyUp", kSearchKey), "true");
    EXPECT_EQ(press(onFirstPage("settings_btn_Lefty")), "true");
    wait(0.5);
    EXPECT_EQ(key("keyDown", kSearchKey), "false");
    EXPECT_NEAR(number("zoomIn.x"), number("hiddenLeft"), 0.05) << "left-handed: from the left edge";
    wait(0.4);
    EXPECT_NEAR(number("zoomIn.x"), number("visibleLeft"), 0.05);
}

// The menu key closes without saving: an option switched while the menu
// was open goes back to its stored value, and the gun to its stored place.
TEST_F(WeaponMenuKeysTest, TheMenuKeyClosesWithoutSaving)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kFlintlock));
    wait(0.5);
    EXPECT_EQ(key("keyDown", kMenuKey), "false");
    EXPECT_EQ(key("keyUp", kMenuKey), "true");
    wait(0.6);
    EXPECT_EQ(press(onSecondPage("settings_btn_Smoke")), "true");
    EXPECT_EQ(get("stage_Flintlock.simulateSmokeEffects"), "true");
    setPath("stage_Flintlock.x", core->atomFromDouble(kFlintlock.wide[0] + 120));
    EXPECT_EQ(key("keyDown", kMenuKey), "false");
    EXPECT_EQ(get("stage_Flintlock.simulateSmokeEffects"), "false");
    wait(0.5);
    EXPECT_EQ(get("settings_Menu_All.visible"), "false");
    EXPECT_NEAR(number("stage_Flintlock.x"), kFlintlock.wide[0], 0.05);
    EXPECT_EQ(stored("smokeEffectsFlintlockData"), "undefined");
}

// With the menu open and no key held, back leaves for the selection screen.
TEST_F(WeaponMenuKeysTest, BackLeavesAnOpenMenuOnceTheMenuKeyIsReleased)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kFlintlock));
    wait(0.5);
    EXPECT_EQ(key("keyDown", kMenuKey), "false");
    EXPECT_EQ(key("keyDown", kBackKey), "false");
    EXPECT_EQ(get("currentFrameLabel"), kFlintlock.label) << "the menu key still held";
    EXPECT_EQ(key("keyUp", kMenuKey), "true");
    EXPECT_EQ(key("keyDown", kBackKey), "false");
    EXPECT_EQ(get("currentFrameLabel"), "weaponSelect");
    EXPECT_EQ(get("stage_Flintlock"), "null");
}

} // namespace
} // namespace vyr::game::test
