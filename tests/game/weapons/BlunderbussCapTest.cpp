// The blunderbuss's percussion cap in place of the flintlock's frizzen and
// flask: offered while the hammer is drawn, seated by a tap, gone at the
// next fall of the hammer.

#include "tests/game/weapons/MuzzleLoaderFixture.h"

namespace vyr::game::test {
namespace {

using Names = std::vector<std::string>;

class BlunderbussCapTest : public MuzzleLoaderFixture {
protected:
    void SetUp() override
    {
        MuzzleLoaderFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(enterScreen(kBlunderbussGun));
        seated = placeOf("mc_PanPrimer");
    }

    void holdHammerAt(double angle)
    {
        setGun("mc_Hammer.rotation", number(angle));
        touchHandler("zl_HammerBegin", "touchBegin", 0);
        touchHandler("zl_HammerMove", "touchMove", 0);
    }

    std::pair<double, double> seated;
};

TEST_F(BlunderbussCapTest, TheCapIsOfferedSeatedAndKnockedAway)
{
    EXPECT_EQ(seated, std::make_pair(gunNumber("panPrimerActiveX"), gunNumber("panPrimerActiveY")));
    holdHammerAt(-30);
    EXPECT_EQ(gunGet("panPrimerVisible"), "false") << "not behind -30";
    holdHammerAt(-31);
    EXPECT_EQ(gunGet("panPrimerVisible"), "true");
    runSeconds(0.3);
    EXPECT_EQ(placeOf("mc_PanPrimer"), std::make_pair(342.0, -296.0));
    EXPECT_NEAR(gunNumber("mc_PanPrimer.alpha"), 0.5, 1.0 / 256);
    // Brought forward, the unseated cap leaves for its hidden place.
    holdHammerAt(-29);
    runSeconds(0.5);
    EXPECT_EQ(placeOf("mc_PanPrimer"), std::make_pair(147.0, -570.0));
    EXPECT_EQ(gunGet("mc_PanPrimer.visible"), "false");
    EXPECT_DOUBLE_EQ(gunNumber("mc_PanPrimer.alpha"), 0);

    holdHammerAt(-50);
    runSeconds(0.3);
    sounds.take();
    touchHandler("zl_PrimePan_Begin", "touchBegin", 0);
    touchHandler("zl_PrimePan_Begin", "touchBegin", 0);
    runSeconds(0.3);
    EXPECT_EQ(sounds.take(), Names{"Flintlock_PrimePan"});
    EXPECT_EQ(placeOf("mc_PanPrimer"), seated);
    EXPECT_DOUBLE_EQ(gunNumber("mc_PanPrimer.alpha"), 1);
    // Seated, it stays through a hammer let down by hand and a click at half cock.
    holdHammerAt(-5);
    touchHandler("zl_HammerEnd", "touchEnd", 0);
    releaseAt(-40);
    runSeconds(0.6);
    touchHandler("zl_TriggerBegin", "touchBegin", 0);
    runSeconds(0.1);
    EXPECT_EQ(gunGet("panPrimed"), "true");
    EXPECT_EQ(gunGet("mc_PanPrimer.visible"), "true");
    EXPECT_EQ(placeOf("mc_PanPrimer"), seated);
    // The fall at full cock fires the cap, which vanishes at once.
    releaseAt(-60);
    runSeconds(0.3);
    sounds.take();
    touchHandler("zl_TriggerBegin", "touchBegin", 0);
    EXPECT_EQ(gunGet("mc_PanPrimer.visible"), "false");
    EXPECT_EQ(gunGet("panPrimed"), "false");
    EXPECT_EQ(childrenOf("Ambers_All"), 1);
    runSeconds(0.3);
    EXPECT_EQ(sounds.take(), (Names{"Flintlock_Trigger", "Blunderbuss_DryFire"})) << "no frizzen to sound";
}

// An offered cap that was never tapped vanishes at the fall too.
TEST_F(BlunderbussCapTest, AnOfferedCapVanishesAtTheFall)
{
    holdHammerAt(-65);
    touchHandler("zl_HammerEnd", "touchEnd", 0);
    runSeconds(0.3);
    EXPECT_EQ(gunGet("isCocked"), "true");
    EXPECT_EQ(gunGet("panPrimerVisible"), "true");
    touchHandler("zl_TriggerBegin", "touchBegin", 0);
    EXPECT_EQ(gunGet("panPrimerVisible"), "false");
    EXPECT_EQ(gunGet("mc_PanPrimer.visible"), "false");
    EXPECT_EQ(childrenOf("Ambers_All"), 0);
}

// The sparks come off the cap, turned.
TEST_F(BlunderbussCapTest, SparksFlyFromTheCapTurned)
{
    EXPECT_EQ(gunCall("sparkPan"), "undefined");
    const int top = int(gunNumber("numChildren")) - 1;
    const razuvez::Atom sparks = callOnValue(value(gunField), "getChildAt", top);
    EXPECT_EQ(text(sparks), "[object Ambers_All]");
    EXPECT_NEAR(core->convertToNumber(propertyOf(sparks, "x")), 409.3, 0.05);
    EXPECT_NEAR(core->convertToNumber(propertyOf(sparks, "y")), -216.3, 0.05);
    EXPECT_NEAR(core->convertToNumber(propertyOf(sparks, "rotation")), -35, 0.01);
    EXPECT_EQ(text(propertyOf(sparks, "mouseEnabled")), "false");
}

} // namespace
} // namespace vyr::game::test
