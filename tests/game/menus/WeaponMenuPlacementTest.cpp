// Where the gun stands: the zoom buttons between the two layouts, sizing
// while a button is held within its bounds, and dragging only while the
// menu is open, never leaving less than a quarter of the gun on the stage.

#include "tests/game/menus/WeaponMenuFixture.h"

namespace vyr::game::test {
namespace {

class WeaponMenuPlacementTest : public WeaponMenuFixture {};

TEST_F(WeaponMenuPlacementTest, ZoomingTweensTheGunAndSlidesTheOtherButtonIn)
{
    for (const bool left : {false, true}) {
        SCOPED_TRACE(left ? "left-handed" : "right-handed");
        ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
        store("leftyFlipData", razuvez::intAtom(left ? 1 : 2));
        enter(kRifle);
        wait(0.25);
        const double width = number("stage.stageWidth");
        EXPECT_EQ(press("zoomIn"), "true");
        EXPECT_EQ(get("lockOutOverlay.visible"), "true");
        EXPECT_EQ(get("zoomIn.visible"), "false");
        EXPECT_EQ(get("zoomOut.visible"), "true");
        EXPECT_EQ(number("zoomOut.x"), left ? -64 : 1088);
        wait(0.1);
        EXPECT_EQ(get("lockOutOverlay.visible"), "true");
        wait(0.1);
        EXPECT_EQ(get("lockOutOverlay.visible"), "false");
        EXPECT_NEAR(number("stage_M1873.x"), left ? width - kRifle.tight[0] : kRifle.tight[0], 1e-9);
        EXPECT_NEAR(number("stage_M1873.y"), kRifle.tight[1], 1e-9);
        // The matrix's fixed point holds the scale to a 65536th, so the
        // width to a 65536th of the clip's own width, 0.16 for the rifle's,
        // and its bounds to a twip.
        EXPECT_NEAR(number("stage_M1873.width"), kRifle.tight[2], 0.25);
        EXPECT_NEAR(number("stage_M1873.height"), kRifle.tight[3], 0.25);
        wait(0.1);
        EXPECT_EQ(number("zoomOut.x"), left ? 58.5 : 965.5);
        EXPECT_EQ(press("zoomOut"), "true");
        EXPECT_EQ(get("zoomIn.visible"), "true");
        EXPECT_EQ(get("zoomOut.visible"), "false");
        wait(0.3);
        EXPECT_NEAR(number("stage_M1873.width"), kRifle.wide[2], 0.25);
        EXPECT_EQ(number("zoomIn.x"), left ? 58.5 : 965.5);
        TearDown();
        SetUp();
    }
}

// Twenty ticks of 50 ms a second; leaving the button stops at once.
TEST_F(WeaponMenuPlacementTest, AHeldSizeButtonScalesByOnePercentATick)
{
    const struct {
        const char* button;
        double factor;
        const char* release;
    } cases[] = {{"settings_btn_ScaleUp", 1.2202, "mouseUp"},
                 {"settings_btn_ScaleDown", 0.8179, "mouseOut"},
                 {"settings_btn_ScaleUp", 1.2202, "mouseOut"}};
    for (const MenuWeapon* weapon : {&kFlintlock, &kCapRevolver, &kBlunderbuss}) {
        ASSERT_NO_FATAL_FAILURE(startOn(*weapon));
        const std::string gun = weapon->clipField;
        wait(0.25);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(weapon->label) + " " + c.button + " " + c.release);
            const double width = number(gun + ".width");
            const double height = number(gun + ".height");
            EXPECT_EQ(press(onFirstPage(c.button)), "true");
            wait(1);
            EXPECT_EQ(mouse(onFirstPage(c.button), c.release), "true");
            EXPECT_NEAR(number(gun + ".width") / width, c.factor, 0.0005);
            EXPECT_NEAR(number(gun + ".height") / height, c.factor, 0.0005);
            const double held = number(gun + ".width");
            wait(0.5);
            EXPECT_EQ(number(gun + ".width"), held) << "released";
        }
        TearDown();
        SetUp();
    }
}

// The size stays within a quarter and four times the layout's default.
TEST_F(WeaponMenuPlacementTest, SizingStopsAtItsBounds)
{
    const struct {
        const char* button;
        double bound;
        double start;  // times the default size
    } cases[] = {{"settings_btn_ScaleUp", 4, 3.9}, {"settings_btn_ScaleDown", 0.25, 0.26}};
    ASSERT_NO_FATAL_FAILURE(startOn(kFlintlock));
    wait(0.25);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        EXPECT_TRUE(inCore([&] {
            write(value("stage_Flintlock"), "width", core->atomFromDouble(kFlintlock.wide[2] * c.start));
            write(value("stage_Flintlock"), "height", core->atomFromDouble(kFlintlock.wide[3] * c.start));
        }));
        EXPECT_EQ(press(onFirstPage(c.button)), "true");
        wait(1);
        EXPECT_EQ(mouse(onFirstPage(c.button), "mouseUp"), "true");
        EXPECT_NEAR(number("stage_Flintlock.width") / kFlintlock.wide[2], c.bound, 1e-3);
        EXPECT_NEAR(number("stage_Flintlock.height") / number("stage_Flintlock.width"),
                    kFlintlock.wide[3] / kFlintlock.wide[2], 1e-3) << "in proportion";
    }
}

// A press on the gun drags it only while the menu is open; a release then
// keeps a quarter of it on the stage.
TEST_F(WeaponMenuPlacementTest, DraggingNeedsTheOpenMenuAndKeepsTheGunInView)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kFlintlock));
    wait(0.25);
    const double stageWidth = number("stage.stageWidth");
    const auto parkGun = [&](int x) {
        EXPECT_TRUE(inCore([&] { write(value("stage_Flintlock"), "x", razuvez::intAtom(x)); }));
    };
    parkGun(5000);
    EXPECT_EQ(press("stage_Flintlock"), "true");
    EXPECT_EQ(mouse("stage", "mouseUp"), "true");
    EXPECT_EQ(number("stage_Flintlock.x"), 5000) << "closed: no drag";
    EXPECT_EQ(click("gear_Settings"), "true");
    wait(0.6);
    const struct {
        int parked;
        bool leftOfStage;
    } cases[] = {{5000, false}, {-5000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parked);
        parkGun(c.parked);
        EXPECT_EQ(press("stage_Flintlock"), "true");
        EXPECT_EQ(mouse("stage", "mouseUp"), "true");
        const razuvez::Atom bounds = [&] {
            razuvez::Atom made = razuvez::undefinedAtom;
            EXPECT_TRUE(inCore([&] {
                razuvez::Atom argv[] = {value("stage_Flintlock"), root()};
                made = razuvez::atomObject(read(argv[0], "getBounds"))->call(1, argv);
            }));
            return made;
        }();
        double left = 0;
        double width = 0;
        EXPECT_TRUE(inCore([&] {
            left = core->convertToNumber(read(bounds, "x"));
            width = core->convertToNumber(read(bounds, "width"));
        }));
        const double onStage = std::min(left + width, stageWidth) - std::max(left, 0.0);
        EXPECT_NEAR(onStage, width / 4, 0.1);
    }
    // The symbols' panel drags too, and the stage's release ends it.
    EXPECT_EQ(press("warningSymbols"), "true");
    EXPECT_EQ(mouse("stage", "rollOut"), "true");
    EXPECT_EQ(takeTraces().find("Error"), std::string::npos);
}

} // namespace
} // namespace vyr::game::test
