// The panels' check boxes and scale buttons are the movie's one symbol of
// their class wherever they are placed, so each halts on its first frame;
// a placement of a look-alike without the class would flicker between off
// and on until a menu first sets it, and a Save would read whichever frame
// it caught.

#include "tests/game/menus/WeaponMenuFixture.h"

namespace vyr::game::test {
namespace {

constexpr const char* kHomePage = "settings_Menu_All_Home.settings_tab_Options_01";

class MenuCheckBoxesTest : public WeaponMenuFixture {
protected:
    std::string classOf(const std::string& path)
    {
        std::string name;
        EXPECT_TRUE(inCore([&] {
            const razuvez::Atom describe = definitionOf("zephyl.utils::getQualifiedClassName");
            razuvez::Atom argv[2] = {razuvez::undefinedAtom, value(path)};
            name = text(razuvez::atomObject(describe)->call(1, argv));
        })) << path << ": " << raisedText;
        return name;
    }

    struct Control {
        const char* page;
        const char* name;
        const char* cls;
    };

    // Each control is of its class and shows the same frame two ticks on.
    void expectHalted(const std::vector<Control>& controls)
    {
        std::vector<std::string> frames;
        for (const Control& control : controls) {
            const std::string path = std::string(control.page) + "." + control.name;
            EXPECT_EQ(classOf(path), control.cls) << path;
            frames.push_back(get(path + ".currentFrame"));
        }
        runFrames(1);
        for (size_t k = 0; k < controls.size(); ++k)
            EXPECT_EQ(get(std::string(controls[k].page) + "." + controls[k].name + ".currentFrame"), frames[k])
                << controls[k].name;
    }
};

TEST_F(MenuCheckBoxesTest, TheHomePanelsSwitchesHoldTheirFrameBeforeTheFirstClose)
{
    constexpr const char* kSwitch = "TrelbowCuriovaApple_doc::settingsCheckBoxAll_9";
    ASSERT_NO_FATAL_FAILURE(startGame());
    for (int tick = 0; tick < 300 && get("currentFrameLabel") != "home"; ++tick)
        runFrames(1);
    ASSERT_EQ(get("currentFrameLabel"), "home");
    std::vector<Control> switches;
    for (const char* name : {"settings_btn_rotation_01", "settings_btn_rotation_02", "settings_btn_rotation_03",
                             "settings_btn_rotation_04", "settings_btn_ResetWarnings", "settings_btn_ResetAll",
                             "settings_btn_ZephylOn", "settings_btn_ZephylOff", "settings_btn_FlickerZephylOn",
                             "settings_btn_SmokeOn", "settings_btn_SmokeOff"})
        switches.push_back({kHomePage, name, kSwitch});
    expectHalted(switches);
}

TEST_F(MenuCheckBoxesTest, TheWeaponPanelsBoxesAndScaleButtonsHoldTheirFrame)
{
    constexpr const char* kBox = "TrelbowCuriovaApple_doc::settingsCheckBoxAllBox_13";
    constexpr const char* kScale = "TrelbowCuriovaApple_doc::settingsCheckBoxScaleWide_108";
    // The revolver's menu sets neither the ammunition nor the reloading boxes.
    ASSERT_NO_FATAL_FAILURE(startOn(kCapRevolver));
    expectHalted({{kFirstPage, "settings_btn_Hints", kBox},
                  {kFirstPage, "settings_btn_rotation_04", kBox},
                  {kFirstPage, "settings_btn_ScaleUp", kScale},
                  {kFirstPage, "settings_btn_ScaleDown", kScale},
                  {kSecondPage, "settings_btn_Smoke", kBox},
                  {kSecondPage, "settings_btn_UnlimitedAmmo", kBox},
                  {kSecondPage, "settings_btn_AutoReload", kBox},
                  {kSecondPage, "settings_btn_Accel", kBox}});
}

} // namespace
} // namespace vyr::game::test
