// The free gun's showcase on the selection screen of the advert edition
// (its flag set after start-up, the draw landing on weapon 4): the set-up
// hides the controls under an invisible overlay, whose first touch ends the
// showcase 0.6 s later on the free weapon; a second touch changes nothing,
// and the renaming then dims the screen with the overlay as before. This
// edition never shows it.

#include <string>
#include <vector>

#include "tests/game/timeline/SelectionFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

constexpr const char* kControls[] = {"selectionBack", "selecitonLeftArrow", "selecitonRightArrow", "wsTextShadow",
                                     "viewTutorial",  "ws_sound_Settings",  "selectionDescriptionAll"};
constexpr const char* kGraphics[] = {"freeSelect_Banner", "freeSelect_Medals", "freeSelect_TodaysFreebie",
                                     "freeSelect_Message"};

class ShowcaseTest : public SelectionFixture {
protected:
    // An empty store: the check draws list position 2, weapon 4.
    void openShowcase()
    {
        ASSERT_NO_FATAL_FAILURE(startWithStore());
        set("adVersion", razuvez::trueAtom);
        randomValues({2.5 / 14});
        sounds.take();
        ASSERT_NO_FATAL_FAILURE(enterSelection());
        ASSERT_EQ(get("showcaseFreeWeapon"), "true");
    }

    std::string visibility(const char* const* names, size_t count)
    {
        std::string shown;
        for (size_t index = 0; index < count; ++index)
            shown += get(std::string(names[index]) + ".visible") + " ";
        return shown;
    }
    template <size_t N>
    std::string visibility(const char* const (&names)[N])
    {
        return visibility(names, N);
    }

    std::string overlayIndex() { return callOn("", "getChildIndex", {value("weapSelectBlackOut")}); }

    // The overlay covers the stage; a touch anywhere lands on it.
    void touchTheOverlay() { tap({512, 700}); }
};

TEST_F(ShowcaseTest, TheSetUpShowsTheFreeWeaponWithTheControlsHiddenUnderAnInvisibleOverlay)
{
    ASSERT_NO_FATAL_FAILURE(openShowcase());
    EXPECT_EQ(get("freeGunOfTheDay"), "4");
    EXPECT_EQ(shownWeapon(), std::string("4 4 ") + kDefaultNames[3]);
    EXPECT_EQ(visibility(kControls), "false false false false false false false ");
    EXPECT_EQ(visibility(kGraphics), "true true true true ");
    EXPECT_EQ(get("weapSelectBlackOut.visible") + " " + get("weapSelectBlackOut.alpha"), "true 0");
    EXPECT_EQ(overlayIndex(), std::to_string(int32_t(number("numChildren")) - 1)) << "on top";
    EXPECT_EQ(sounds.take(), (std::vector<std::string>{"FreeWeaponSFX"}));
    const struct {
        const char* path;
        double start;
        double at1_5s;
    } cases[] = {
        {"selectionWeaponImgAll.y", 360, 360},  // gunImageYFree
        {"selectionWeaponImgAll.alpha", 0, 1},
        {"wsBarRed01.y", 472, 472},
        {"wsBarRed01.x", -1024, 528},
        {"wsBarRed02.x", 2048, 723},
        {"wsBarRope.alpha", 0, 0},
        {"gun_Title.x", 350, 350},
        {"gun_Title.y", 440, 440},
        {"gun_Title.alpha", 0, 1},
        {"freeSelect_Bkgd.alpha", 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(number(c.path), c.start, 0.5) << c.path << " as the set-up leaves it";
    wait(1.5);
    for (const auto& c : cases)
        EXPECT_NEAR(number(c.path), c.at1_5s, 0.01) << c.path << " at 1.5 s";
}

TEST_F(ShowcaseTest, TheFirstTouchEndsTheShowcaseSixTenthsLaterAndASecondChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(openShowcase());
    wait(1.5);
    touchTheOverlay();
    EXPECT_EQ(visibility(kControls), "true true true true true true true ") << "at once";
    EXPECT_EQ(get("showcaseFreeWeapon"), "true");
    wait(0.3);
    touchTheOverlay();
    wait(0.25);
    EXPECT_EQ(get("showcaseFreeWeapon"), "true") << "at 0.55 s";
    wait(0.1);
    EXPECT_EQ(get("showcaseFreeWeapon"), "false") << "at 0.65 s, the second touch notwithstanding";
    EXPECT_EQ(visibility(kGraphics), "false false false false ");
    EXPECT_EQ(get("weapSelectBlackOut.visible"), "false");
    EXPECT_EQ(overlayIndex(), get("grayOutIndexInitial"));
    EXPECT_EQ(shownWeapon(), std::string("4 4 ") + kDefaultNames[3]);
    EXPECT_NEAR(number("gun_Title.x"), number("gunTitleX"), 0.01);
    EXPECT_NEAR(number("gun_Title.y"), number("gunTitleY"), 0.01);
    EXPECT_NEAR(number("wsBarRed01.y"), number("redLine01SelectionY"), 0.01);
    EXPECT_NEAR(number("selectionWeaponImgAll.y"), number("gunImageY"), 0.01);
    EXPECT_NEAR(number("freeSelect_Bkgd.alpha"), 0, 0.01);

    // The renaming dims the screen with the overlay at its own depth.
    wait(1);
    tap(centreOf("gun_Title"));
    ASSERT_EQ(get("userInteractingWithGunName"), "true");
    wait(1);
    EXPECT_EQ(get("weapSelectBlackOut.visible"), "true");
    EXPECT_NEAR(number("weapSelectBlackOut.alpha"), 0.7, 0.01);
    EXPECT_EQ(overlayIndex(), get("grayOutIndexInitial"));
}

TEST_F(ShowcaseTest, ThisEditionNeverShowsItAndItsOverlayIgnoresTouches)
{
    ASSERT_NO_FATAL_FAILURE(startOnSelection());
    EXPECT_EQ(get("showcaseFreeWeapon"), "false");
    EXPECT_EQ(takeTraces().find("freeGunCurrentDate"), std::string::npos) << "no check";
    EXPECT_EQ(visibility(kGraphics), "false false false false ");
    wait(1.5);
    EXPECT_EQ(call("zl_removeFreeGunBlockOut", {construct("zephyl.events::MouseEvent", {string("mouseDown")})}),
              "undefined");
    EXPECT_EQ(visibility(kGraphics), "false false false false ");
    EXPECT_EQ(get("weapSelectBlackOut.visible"), "false");
    EXPECT_NEAR(number("wsBarRed01.x"), 0, 0.01) << "nothing moves";
    EXPECT_EQ(sounds.take(), std::vector<std::string>{});
}

} // namespace
} // namespace vyr::game::test
