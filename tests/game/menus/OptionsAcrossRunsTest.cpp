// Options outlive the process that saved them: the main program runs the
// game headless over its bundle with the device's data in a folder of the
// test's own, a touch file sets options and saves them, and the process is
// killed outright the moment the store's file holds them, so only what the
// save itself flushed can be there. The game then starts again over that
// store, on the fixture, where the test can ask what it shows.

#include "tests/game/menus/KilledProgram.h"
#include "tests/game/menus/WeaponMenuFixture.h"

namespace vyr::game::test {
namespace {

class OptionsAcrossRunsTest : public WeaponMenuFixture {
protected:
    // The program over the bundle with the touch file, killed once its
    // store's file holds the key; then the store it left becomes the
    // fixture's own.
    void runKilledOnceFlushed(const char* touches, const std::string& key)
    {
        KilledProgram program(folder / "device", folder / "run.txt");
        std::filesystem::path store;
        ASSERT_NO_FATAL_FAILURE(program.runUntilStoreHolds(touches, key, store));
        KilledProgram::copyStore(store, runtimeHost->storageFolder());
    }
};

// Lefty, the third rotation and smoke, saved on the revolver; the next start
// comes up mirrored at the stage's width less 182, upside down, smoking.
TEST_F(OptionsAcrossRunsTest, TheRevolversSavedOptionsComeBackAfterTheProcessIsKilled)
{
    ASSERT_NO_FATAL_FAILURE(runKilledOnceFlushed(REVOLVER_OPTIONS_TOUCHES, "smokeEffectsColtNavyData"));
    ASSERT_NO_FATAL_FAILURE(startOn(kCapRevolver));
    wait(0.25);
    EXPECT_NEAR(number("stage_ColtNavy.x"), 842, 1e-9);
    EXPECT_LT(number("stage_ColtNavy.scaleX"), 0);
    EXPECT_EQ(get("stage.orientation"), "upsideDown");
    EXPECT_EQ(box(kFirstPage, "settings_btn_Lefty"), "2");
    EXPECT_EQ(box(kFirstPage, "settings_btn_rotation_03"), "2");
    EXPECT_EQ(box(kSecondPage, "settings_btn_Smoke"), "2");
    EXPECT_EQ(get("stage_ColtNavy.simulateSmokeEffects"), "true");
}

} // namespace
} // namespace vyr::game::test
