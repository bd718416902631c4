// The cap revolver's and the blunderbuss's menus lay the gun out by the
// stored hand: mirrored on the left, plain on the right, and for a value
// that is neither hand nothing at all: no mirror, no move, no slide of the
// controls, no x taken by Save, and no lock-out overlay left up.

#include "tests/game/menus/WeaponMenuFixture.h"

namespace vyr::game::test {
namespace {

class WeaponMenuHandsTest : public WeaponMenuFixture {
protected:
    std::string gunField(const MenuWeapon& weapon, const char* name) { return std::string(weapon.clipField) + "." + name; }
};

TEST_F(WeaponMenuHandsTest, AStoredHandLaysOutMirrorsSlidesAndSavesByItsSide)
{
    enum Hand { Left, Right, Neither };
    const struct {
        int32_t stored;
        Hand hand;
    } hands[] = {{1, Left}, {2, Right}, {3, Neither}, {-1, Neither}};
    for (const MenuWeapon* weapon : {&kCapRevolver, &kBlunderbuss}) {
        for (const auto& h : hands) {
            SCOPED_TRACE(std::string(weapon->label) + " leftyFlipData " + std::to_string(h.stored));
            ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
            store("leftyFlipData", razuvez::intAtom(h.stored));
            enter(*weapon);
            const double stageWidth = number("stage.stageWidth");
            const double placedX = number(gunField(*weapon, "x"));
            const double placedWidth = number(gunField(*weapon, "width"));
            EXPECT_EQ(get("lockOutOverlay.visible"), h.hand == Neither ? "false" : "true")
                << "up only while a tween moves the gun";
            // Another box applies the options again: the hand's own box
            // follows it, and is left as it shows for neither hand.
            EXPECT_EQ(callOn(onFirstPage("settings_btn_Lefty"), "gotoAndStop", {razuvez::intAtom(2)}), "undefined");
            EXPECT_EQ(press(onFirstPage("settings_btn_Dim")), "true");
            EXPECT_EQ(box(kFirstPage, "settings_btn_Lefty"), h.hand == Right ? "1" : "2");
            EXPECT_EQ(press(onFirstPage("settings_btn_Dim")), "true");

            wait(0.25);
            const double wideX = h.hand == Left ? stageWidth - weapon->wide[0] : weapon->wide[0];
            EXPECT_NEAR(number(gunField(*weapon, "x")), h.hand == Neither ? placedX : wideX, 1e-9);
            EXPECT_NEAR(number(gunField(*weapon, "width")), h.hand == Neither ? placedWidth : weapon->wide[2], kSizeReadBack);
            EXPECT_EQ(number(gunField(*weapon, "scaleX")) < 0, h.hand == Left);
            for (const char* control : {"gear_Settings", "zoomIn", "zoomOut"})
                EXPECT_EQ(number(std::string(control) + ".scaleX") < 0, h.hand == Left) << control;
            EXPECT_EQ(get("lockOutOverlay.visible"), "false");

            // The zoom-out button comes in from the right edge for the right
            // hand only.
            EXPECT_EQ(press("zoomIn"), "true");
            EXPECT_EQ(number("zoomOut.x"), h.hand == Right ? 1088 : -64);
            EXPECT_EQ(get("lockOutOverlay.visible"), h.hand == Neither ? "false" : "true");
            wait(0.35);
            EXPECT_EQ(number("zoomOut.x"), h.hand == Right ? 965.5 : 58.5);
            if (h.hand == Neither)
                EXPECT_NEAR(number(gunField(*weapon, "width")), placedWidth, 0.05) << "no tween to the tight layout";

            // The controls slide off and back along their side; for neither
            // hand they stay, and the gear shows through.
            const double gearX = number("gear_Settings.x");
            EXPECT_EQ(click("gear_Settings"), "true");
            wait(0.6);
            EXPECT_EQ(number("gear_Settings.x"), h.hand == Left ? -64 : h.hand == Right ? 1088 : gearX);
            EXPECT_EQ(get("gear_Settings.visible"), h.hand == Neither ? "true" : "false");

            // Save takes the gun's x for the hand's layout only.
            setPath(gunField(*weapon, "x"), razuvez::intAtom(700));
            EXPECT_EQ(click("settings_Menu_All.settings_btn_Save"), "true");
            const std::string suffix = weapon->suffix;
            EXPECT_EQ(stored("tightZoomFlippedX" + suffix + "Data") == "700", h.hand == Left);
            EXPECT_EQ(stored("tightZoomX" + suffix + "Data") == "700", h.hand == Right);
            EXPECT_NE(stored("tightWidth" + suffix + "Data"), "undefined");
            wait(0.6);
            EXPECT_EQ(number("gear_Settings.x"), h.hand == Left ? 58.5 : h.hand == Right ? 965.5 : gearX);
            EXPECT_EQ(takeTraces().find("Error"), std::string::npos);
            TearDown();
            SetUp();
        }
    }
}

} // namespace
} // namespace vyr::game::test
