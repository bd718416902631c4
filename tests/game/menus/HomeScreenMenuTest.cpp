// The home screen's build: every listener it registers and which of them
// leaving takes off, the entry animation row by row, the link buttons that
// open their pages and leave the screen running, and the way out to the
// weapons with its exit animation.

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/menus/HomeMenuFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

class HomeScreenMenuTest : public HomeMenuFixture {};

// The weapons button's place in the home frame, which no field records.
constexpr double kSelectButtonX = 362;

// Where a listener of the build listens: an instance down a path from the
// main timeline, or the application object.
struct HomeRegistration {
    const char* path;  // null: the application object
    const char* type;
    bool staysAfterLeaving;
};

constexpr HomeRegistration kHomeRegistrations[] = {
    {"homeFacebook", "click", false},
    {"homeTwitter", "click", false},
    {"homeRate", "click", true},
    {"homeSelectTrelbow", "click", false},
    {"rateAll.rateYes", "click", false},
    {"rateAll.rateLater", "click", false},
    {"crossPromoteMarrowAll.rateYes", "click", false},
    {"crossPromoteMarrowAll.rateLater", "click", false},
    {"crossPromoteSarvik1All.rateYes", "click", false},
    {"crossPromoteSarvik1All.rateLater", "click", false},
    {"crossPromoteSarvik2All.rateYes", "click", false},
    {"crossPromoteSarvik2All.rateLater", "click", false},
    {"upgradeCuriovaPopUp.rateYes", "click", false},
    {"upgradeCuriovaPopUp.rateLater", "click", false},
    {"sound_Settings", "click", true},
    {"gear_Settings", "click", false},
    {"home_Quit", "click", false},
    {"settings_Menu_All_Home.settings_tab_Options_01.settings_btn_rotation_01", "mouseDown", false},
    {"settings_Menu_All_Home.settings_tab_Options_01.settings_btn_rotation_02", "mouseDown", false},
    {"settings_Menu_All_Home.settings_tab_Options_01.settings_btn_rotation_03", "mouseDown", false},
    {"settings_Menu_All_Home.settings_tab_Options_01.settings_btn_rotation_04", "mouseDown", false},
    {"settings_Menu_All_Home.settings_tab_Options_01.settings_btn_ResetAll", "mouseDown", false},
    {"settings_Menu_All_Home.settings_tab_Options_01.settings_btn_ResetWarnings", "mouseDown", false},
    {"settings_Menu_All_Home.settings_tab_Options_01.settings_btn_ZephylOn", "mouseDown", false},
    {"settings_Menu_All_Home.settings_tab_Options_01.settings_btn_ZephylOff", "mouseDown", false},
    {"settings_Menu_All_Home.settings_tab_Options_01.settings_btn_FlickerZephylOn", "mouseDown", false},
    {"settings_Menu_All_Home.settings_tab_Options_01.settings_btn_SmokeOn", "mouseDown", false},
    {"settings_Menu_All_Home.settings_tab_Options_01.settings_btn_SmokeOff", "mouseDown", false},
    {"settings_Menu_All_Home.settings_btn_Save", "click", false},
    {"settings_Menu_All_Home.settings_btn_Cancel", "click", false},
    {"settings_Quit_All_Home.settings_btn_Cancel", "click", false},
    {"settings_Quit_All_Home.settings_btn_Quit", "click", false},
    {nullptr, "keyDown", false},
    {nullptr, "keyUp", false},
    {"homeMsg01", "click", false},
};

// Leaving takes off exactly the listeners of its list: the rating button's
// and the sound button's clicks stay, and so does the banner timer's, whose
// timer is stopped.
TEST_F(HomeScreenMenuTest, TheBuildListensWeaklyAndLeavingTakesOffItsListOnly)
{
    ASSERT_NO_FATAL_FAILURE(enterHome());
    const Atom application = propertyOf(definitionOf("zephyl.desktop::NativeApplication"), "nativeApplication");
    // The application object also hears the main timeline's own keys.
    std::vector<Atom> objects;
    std::vector<uint32_t> counts;
    for (const HomeRegistration& registration : kHomeRegistrations) {
        objects.push_back(registration.path ? value(registration.path) : application);
        counts.push_back(listeners(objects.back(), registration.type));
        EXPECT_GE(counts.back(), 1u) << (registration.path ? registration.path : "application") << " "
                                     << registration.type;
        if (registration.path)
            EXPECT_EQ(counts.back(), 1u) << registration.path << " " << registration.type;
    }
    const int children = int(number("numChildren"));
    takeTraces();
    ASSERT_NO_FATAL_FAILURE(leaveHome());
    for (size_t row = 0; row < std::size(kHomeRegistrations); ++row) {
        const HomeRegistration& registration = kHomeRegistrations[row];
        EXPECT_EQ(listeners(objects[row], registration.type), counts[row] - (registration.staysAfterLeaving ? 0 : 1))
            << (registration.path ? registration.path : "application") << " " << registration.type;
    }
    const std::string traces = takeTraces();
    EXPECT_EQ(count(traces, "removing all stage children\n"), children);
    EXPECT_EQ(traces.find("Error"), std::string::npos) << traces;
}

// The rows of the entry: each clip's property at its start until its delay
// is over, on its way during its tween and at rest after it. The link
// buttons and labels wait at alpha 0 on the middle button's place until
// the black bar is in (0.25 s) and spread out in 0.25 s (the middle one
// fades in over 0.5 s).
TEST_F(HomeScreenMenuTest, TheEntryPlaysItsRowsAndTheLinksSpreadOnceTheBlackBarIsIn)
{
    ASSERT_NO_FATAL_FAILURE(startHome());
    const double width = number("stage.stageWidth");
    const auto right = [&](const char* clip) { return width + number(std::string(clip) + ".width"); };
    const auto left = [&](const char* clip) { return -number(std::string(clip) + ".width"); };
    const double twitterX = number("twitterX");
    const struct Row {
        const char* clip;
        const char* property;
        double from;
        double to;
        double delay;
        double seconds;
    } rows[] = {
        {"homeSelectTrelbow", "x", right("homeSelectTrelbow"), kSelectButtonX, 0, 1},
        {"homeMsg01", "alpha", 0, 1, 0.5, 1},
        {"homeBarRed01", "x", left("homeBarRed01"), number("redLine01X"), 0, 0.5},
        {"homeBarRed01", "alpha", 0, 1, 0, 0.5},
        {"homeScreenSlideShowAll", "alpha", 0, 1, 0, 1},
        {"homeBarBlack01", "x", left("homeBarBlack01"), number("homeBarX"), 0, 0.25},
        {"homeBarRed02", "x", right("homeBarRed02"), number("redLine02X"), 0, 0.25},
        {"homeBarRed02", "alpha", 0, 1, 0, 0.25},
        {"homeLogoTrelbow", "alpha", 0, 1, 0.25, 2},
        {"gear_Settings", "x", right("gear_Settings"), number("gearStagingX"), 0.5, 0.5},
        {"sound_Settings", "alpha", 0, 1, 0.5, 0.5},
        {"home_Quit", "x", left("home_Quit"), number("quitBtnStagingX"), 0.5, 0.5},
        {"homeTwitter", "alpha", 0, 1, 0.25, 0.5},
        {"homeFacebook", "x", twitterX, number("facebookX"), 0.25, 0.25},
        {"homeRate", "alpha", 0, 1, 0.25, 0.25},
        {"homeRateType", "x", twitterX, number("rateTypeX"), 0.25, 0.25},
        {"homeFacebookType", "alpha", 0, 1, 0.25, 0.25},
    };
    EXPECT_EQ(number("homeBarRed02.y"), number("redLine02Y"));
    // A tween moves from the frame after the one that made it, so each
    // sample is two frames past its instant: what is due by then has moved.
    int ticks = 0;
    for (double at : {0.0, 0.25, 0.5, 1.0, 2.0, 2.4}) {
        const int sample = int(std::lround(at * kFramesPerSecond)) + (at > 0 ? 2 : 0);
        runFrames(sample - ticks);
        ticks = sample;
        const double moved = at > 0 ? double(sample - 1) / kFramesPerSecond : 0;
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.clip) + "." + row.property + " at " + std::to_string(at));
            const double shown = number(std::string(row.clip) + "." + row.property);
            if (moved <= row.delay) {
                EXPECT_NEAR(shown, row.from, 0.01);
            } else if (moved >= row.delay + row.seconds) {
                EXPECT_NEAR(shown, row.to, 0.01);
            } else {
                EXPECT_GT(std::abs(shown - row.from), 0.001) << "under way";
                EXPECT_GT(std::abs(row.to - shown), 0.001) << "under way";
            }
        }
    }
    EXPECT_EQ(takeTraces().find("Error"), std::string::npos);
}

// Each link opens its page in the browser and the screen goes on; a page
// the opener refuses is one trace line and no error in the handler.
TEST_F(HomeScreenMenuTest, TheLinksOpenTheirPagesAndTheScreenKeepsRunning)
{
    ASSERT_NO_FATAL_FAILURE(enterHome());
    const struct {
        const char* button;
        const char* link;
    } links[] = {{"homeFacebook", "faceBookLink"}, {"homeTwitter", "twitterLink"}, {"homeRate", "rateLink"}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.button);
        tap(value(link.button));
        runFrames(2);
        EXPECT_EQ(takeOpened(), std::vector<std::string>{get(link.link)});
        EXPECT_EQ(get("currentFrameLabel"), "home");
    }
    for (const char* refused : {"", "ftp://files.trelbow.example/"}) {
        SCOPED_TRACE(refused);
        set("faceBookLink", string(refused));
        takeTraces();
        click("homeFacebook");
        runFrames(2);
        EXPECT_TRUE(takeOpened().empty());
        const std::string traces = takeTraces();
        EXPECT_EQ(traces.find("Error #"), std::string::npos) << traces;
        EXPECT_LE(count(traces, "\n"), 1) << traces;
    }
    runSeconds(5);
    EXPECT_EQ(get("currentFrameLabel"), "home");
    EXPECT_EQ(takeTraces().find("Error"), std::string::npos);
}

// The weapons button freezes the banner and stops its timer, the eighteen
// exit tweens run, and 0.4 s on the screen is emptied for "weaponSelect";
// nothing of the build runs after it.
TEST_F(HomeScreenMenuTest, TheWeaponsButtonPlaysTheExitThenLeavesAndNothingOfTheVisitRunsOn)
{
    ASSERT_NO_FATAL_FAILURE(enterHome());
    const double width = number("stage.stageWidth");
    const struct {
        const char* clip;
        const char* property;
        double to;
    } exits[] = {
        {"homeSelectTrelbow", "x", width + number("homeSelectTrelbow.width")},
        {"homeBarRed01", "alpha", 0},
        {"homeBarRed02", "x", width + number("homeBarRed02.width")},
        {"homeScreenSlideShowAll", "alpha", 0},
        {"homeBarBlack01", "x", -number("homeBarBlack01.width")},
        {"homeFacebook", "x", -number("homeFacebook.width")},
        {"homeRate", "x", -number("homeRate.width")},
        {"homeTwitterType", "alpha", 0},
        {"homeLogoTrelbow", "alpha", 0},
        {"gear_Settings", "x", width + number("gear_Settings.width")},
        {"sound_Settings", "alpha", 0},
        {"home_Quit", "x", -number("home_Quit.width")},
    };
    std::vector<Atom> clips;
    for (const auto& exit : exits)
        clips.push_back(value(exit.clip));
    const Atom banner = value("homeMsg01");
    tap(value("homeSelectTrelbow"));
    EXPECT_EQ(get("canExecuteFunctionsHome"), "false");
    EXPECT_EQ(get("moveToThisFrameFromHome"), "weaponSelect");
    runSeconds(0.3);
    EXPECT_EQ(get("currentFrameLabel"), "home");
    for (size_t row = 0; row < std::size(exits); ++row)
        EXPECT_NEAR(numberOf(clips[row], exits[row].property), exits[row].to, 0.01) << exits[row].clip;
    EXPECT_GT(numberOf(banner, "alpha"), 0) << "the banner fades last";
    runSeconds(0.12);
    EXPECT_EQ(get("currentFrameLabel"), "weaponSelect");
    EXPECT_EQ(numberOf(banner, "alpha"), 0);
    EXPECT_EQ(text(propertyOf(banner, "parent")), "null");

    // Twenty seconds on, no tween of the visit's clips and no delayed call
    // of the visit's build is left in the tween library.
    runSeconds(20);
    const Atom all = callOnValue(definitionOf("com.glidekit::FullTween"), "getAllTweens");
    const int tweens = int(numberOf(all, "length"));
    for (int index = 0; index < tweens; ++index) {
        const Atom target = propertyOf(propertyOf(all, std::to_string(index).c_str()), "target");
        for (const Atom clip : clips)
            EXPECT_NE(target, clip);
        EXPECT_NE(target, banner);
        EXPECT_EQ(text(target).rfind("function", 0), std::string::npos) << "a delayed call: " << text(target);
    }
    EXPECT_EQ(get("currentFrameLabel"), "weaponSelect");
}

// The weapons button pressed at any moment of the entry leaves all the
// same: the banner's fade-in, held back half a second by the entry, does
// not take the exit's last tween over when it starts.
TEST_F(HomeScreenMenuTest, TheWeaponsButtonLeavesWhenPressedDuringTheEntry)
{
    ASSERT_NO_FATAL_FAILURE(startHome());
    for (const double pressedAfter : {0.1, 0.2, 0.35, 0.6}) {
        SCOPED_TRACE(pressedAfter);
        runSeconds(pressedAfter);
        click("homeSelectTrelbow");
        runSeconds(kExitSeconds);
        ASSERT_EQ(get("currentFrameLabel"), "weaponSelect");
        comeBack();
    }
    EXPECT_EQ(takeTraces().find("Error"), std::string::npos);
}

} // namespace
} // namespace vyr::game::test
