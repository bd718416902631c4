// The home screen as a user sees it: the main program run headless over the
// game's bundle with tests/game/menus/home.touches writes its frames, and
// the same touches replayed on the fixture's clock tell what each frame
// should show: the entry under way and played out, the settings panel, the
// quit dialog, a promotion with the link buttons away, the exit and the
// selection screen.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/ProgramFramesFixture.h"

namespace vyr::game::test {
namespace {

// Home arrives at tick 152; its entry has played out 2 s later.
constexpr int kEntryPlayedTick = 272;

class HomeVisibleEndTest : public ProgramFramesFixture {
protected:
    // What a frame must show: fields down their paths and their values
    // there, the instances with ink in their bounds, those whose pixels
    // differ from the frame at the entry's end, and the places where
    // instances stood at the entry's end that the frame no longer shows
    // as it did, and the instances whose light caption shows as much of
    // itself as at the entry's end, here while they move.
    struct Check {
        int tick;
        const char* shows;
        std::vector<std::pair<const char*, const char*>> states;
        std::vector<const char*> inked = {};
        std::vector<const char*> changed = {};
        std::vector<const char*> left = {};
        std::vector<const char*> whole = {};
    };

    // Each check made at a tick of the program's, against the frame it had
    // shown by then.
    void replayAndCheck(const std::vector<Check>& checks)
    {
        ASSERT_NO_FATAL_FAILURE(startGame());
        ASSERT_NO_FATAL_FAILURE(playTouches(GAME_HOME_TOUCHES));
        const swfbuild::Pixels& played = frame(kEntryPlayedTick);
        std::map<std::string, ScreenBox> restingPlaces;
        std::vector<std::pair<const char*, double>> movingCaptions;
        int tick = 1;
        for (const Check& check : checks) {
            SCOPED_TRACE(check.shows);
            ASSERT_NO_FATAL_FAILURE(runFrames(check.tick - tick));
            tick = check.tick;
            for (const auto& [path, is] : check.states)
                EXPECT_EQ(get(path), is) << path;
            const swfbuild::Pixels& shot = frame(stage->frameShownAtTick());
            for (const char* clip : check.inked)
                EXPECT_GT(inkInside(shot, screenBox(shot, clip)), 0.05) << clip << " blank";
            for (const char* clip : check.changed)
                EXPECT_GT(changedInside(shot, played, screenBox(shot, clip)), 0.1) << clip << " as at the entry's end";
            for (const char* clip : check.whole)
                movingCaptions.emplace_back(clip, captionInside(shot, screenBox(shot, clip)));
            if (tick == kEntryPlayedTick) {
                for (const Check& later : checks)
                    for (const char* clip : later.left)
                        restingPlaces.emplace(clip, screenBox(shot, clip));
                for (const auto& [clip, moving] : movingCaptions)
                    EXPECT_GT(moving, 0.95 * captionInside(shot, screenBox(shot, clip))) << clip << "'s caption cut";
            }
            for (const char* clip : check.left)
                EXPECT_GT(changedInside(shot, played, restingPlaces.at(clip)), 0.1) << clip << " still in its place";
        }
    }
};

// The program's generator takes its seed from the headless run's virtual
// clock, so its draws are the same every run and its banner opens on
// "rate". The fixture's draws open it there too, so that the banner reaches
// its promotion at the same tick in both.
TEST_F(HomeVisibleEndTest, TheHomeScreenEntersOpensItsPanelsShowsAPromotionAndLeavesForTheSelection)
{
    constexpr int kFrames = 1273;
    randomValues({0.33});
    const std::vector<Check> checks = {
        {152, "the entry at 0 s",
         {{"currentFrameLabel", "home"},
          {"homeMsg01.currentFrameLabel", "rate"},
          {"homeLogoTrelbow.alpha", "0"},
          {"homeMsg01.alpha", "0"},
          {"homeFacebook.alpha", "0"}},
         {},
         {"homeBkgd"}},
        {184, "the entry at 0.5 s, the links spread",
         {{"homeBarBlack01.x", "0"}, {"homeFacebook.x", "770"}, {"homeFacebook.alpha", "1"}},
         {"homeSelectTrelbow", "homeFacebook", "homeTwitter", "homeRate"},
         {"homeSelectTrelbow"},
         {},
         {"homeSelectTrelbow"}},
        {kEntryPlayedTick, "the entry at 2 s",
         {{"homeSelectTrelbow.x", "362"}, {"homeMsg01.alpha", "1"}, {"gear_Settings.alpha", "1"}},
         {"homeSelectTrelbow", "homeLogoTrelbow", "homeFacebook", "homeTwitter", "homeRate", "gear_Settings",
          "sound_Settings", "home_Quit"}},
        {349, "the settings panel open",
         {{"settings_Menu_All_Home.visible", "true"}, {"settings_Menu_All_Home.alpha", "1"}},
         {"settings_Menu_All_Home"},
         {"settings_Menu_All_Home"}},
        {526, "the quit dialog open",
         {{"settings_Quit_All_Home.visible", "true"}, {"settings_Menu_All_Home.visible", "false"}},
         {"settings_Quit_All_Home"},
         {"settings_Quit_All_Home"}},
        {1111, "a promotion with the controls away",
         {{"homeMsg01.currentFrameLabel", "tsarvik1"},
          {"homeFacebook.alpha", "0"},
          {"homeBarBlack01.alpha", "0"},
          {"homeRateType.alpha", "0"},
          {"settings_Quit_All_Home.visible", "false"}},
         {"homeMsg01", "homeSelectTrelbow"},
         {},
         {"homeFacebook", "homeTwitter", "homeRate", "homeFacebookType", "homeRateType"}},
        {1153, "the exit under way",
         {{"currentFrameLabel", "home"}, {"canExecuteFunctionsHome", "false"}},
         {},
         {},
         {"homeSelectTrelbow", "homeLogoTrelbow"}},
        {1271, "the selection screen",
         {{"currentFrameLabel", "weaponSelect"}},
         {"selectionWeaponImgAll"}},
    };
    std::set<int64_t> ticksRead = {kEntryPlayedTick};
    for (const Check& check : checks)
        ticksRead.insert(check.tick);
    ASSERT_NO_FATAL_FAILURE(runTheProgram(kFrames, GAME_HOME_TOUCHES, ticksRead));
    ASSERT_NO_FATAL_FAILURE(replayAndCheck(checks));
}

} // namespace
} // namespace vyr::game::test
