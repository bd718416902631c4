// The home screen's settings: the panel's pair rules, Save's order with its
// traces and flushes, reset-all, the rotation that applies at once and is
// undone unless saved, what closing the panel resets; the quit dialog, the
// music button and the device's menu key.

#include <algorithm>
#include <string>
#include <vector>

#include "player/core/runtime/ApplicationRuntime.h"
#include "tests/game/menus/HomeMenuFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// The path ends with a dot, so a bare switch name can be appended to it: "settings_btn_SmokeOn"
// becomes a full path from the main timeline.
constexpr const char* kHomeSwitchPage = "settings_Menu_All_Home.settings_tab_Options_01.";
// This order gives each digit of a frame string its meaning: digit 1 is reset-warnings, digit 4
// lamp off, digit 7 smoke off. Moving an entry changes what every such string in the tests below
// says.
constexpr const char* kHomeSwitches[] = {"settings_btn_ResetWarnings", "settings_btn_ResetAll", "settings_btn_ZephylOn",
                                     "settings_btn_ZephylOff",     "settings_btn_FlickerZephylOn",
                                     "settings_btn_SmokeOn",       "settings_btn_SmokeOff"};

// Adds the panel helpers to the home fixture. Switch states are passed around as strings of frame
// digits, 1 for off and 2 for on, so that one comparison covers the whole page and a failure
// prints all of it.
class HomeSettingsTest : public HomeMenuFixture {
protected:
    // Takes a bare clip name, or a name with a property behind it such as
    // "settings_txt_Zephyl.text", since the result is simply a longer path.
    std::string onPage(const char* name) { return std::string(kHomeSwitchPage) + name; }

    // The seven switches' frames, in the order of kHomeSwitches: "1211111".
    std::string switches()
    {
        std::string frames;
        // Each frame number is appended as text, so a digit keeps its place only while the frames
        // stay below 10.
        for (const char* name : kHomeSwitches)
            frames += get(onPage(name) + ".currentFrame");
        return frames;
    }

    // The inverse of switches(). It moves the clips straight to their frames instead of pressing
    // them, so no pair rule takes part. The string needs one digit for each switch, because the
    // loop runs over the switches and not over the string; '2' - '0' gives frame 2.
    void setSwitches(const std::string& frames)
    {
        for (size_t index = 0; index < std::size(kHomeSwitches); ++index)
            EXPECT_EQ(callOn(onPage(kHomeSwitches[index]), "gotoAndStop", {razuvez::intAtom(frames[index] - '0')}),
                      "undefined");
    }

    // The four rotation switches in the same notation: "1211" means that only the second one is
    // on.
    std::string rotationSwitches()
    {
        std::string frames;
        for (int number = 1; number <= 4; ++number)
            frames += get(onPage(("settings_btn_rotation_0" + std::to_string(number)).c_str()) + ".currentFrame");
        return frames;
    }

    // The whole store as one text, for checks that no other key is left in it; reading keys one by
    // one could not show that.
    std::string storeAsJson()
    {
        return invoke(definitionOf("JSON"), "stringify", {value("mySharedObject.data")});
    }

    // The gear toggles the panel, so the panel has to be closed before this is called. The 0.6 s
    // let the opening finish. A failed ASSERT only returns from this helper, which is why the
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void openPanel()
    {
        tap(value("gear_Settings"));
        runSeconds(0.6);
        ASSERT_EQ(get("settings_Menu_All_Home.visible"), "true");
    }
};

// (switch frames, switch pressed) → switch frames; frames in the order
// reset-warnings, reset-all, lamp on, lamp off, flicker, smoke on, smoke off.
TEST_F(HomeSettingsTest, EachSwitchFollowsItsPairsRule)
{
    ASSERT_NO_FATAL_FAILURE(enterHome());
    ASSERT_NO_FATAL_FAILURE(openPanel());
    // For example "1112111" with lamp on pressed: digit 3 goes from 1 to 2 and its partner, digit
    // 4, from 2 back to 1, which gives "1121111". Every other digit has to stay as it was.
    const struct {
        const char* name;
        const char* before;
        const char* pressed;
        const char* after;
    } cases[] = {
        {"reset-warnings off turns on", "1111111", "settings_btn_ResetWarnings", "2111111"},
        {"reset-warnings off turns reset-all off", "2211111", "settings_btn_ResetWarnings", "1111111"},
        {"reset-all on turns reset-warnings on", "1111111", "settings_btn_ResetAll", "2211111"},
        {"reset-all off leaves reset-warnings on", "2211111", "settings_btn_ResetAll", "2111111"},
        {"lamp on turns lamp off off", "1112111", "settings_btn_ZephylOn", "1121111"},
        {"lamp on pressed again turns off", "1121111", "settings_btn_ZephylOn", "1111111"},
        {"lamp off turns lamp on off", "1121111", "settings_btn_ZephylOff", "1112111"},
        {"lamp off pressed again turns off", "1112111", "settings_btn_ZephylOff", "1111111"},
        {"flicker toggles on alone", "2121121", "settings_btn_FlickerZephylOn", "2121221"},
        {"flicker toggles off alone", "2121221", "settings_btn_FlickerZephylOn", "2121121"},
        {"smoke on turns smoke off off", "1111112", "settings_btn_SmokeOn", "1111121"},
        {"smoke off turns smoke on off", "1111121", "settings_btn_SmokeOff", "1111112"},
        {"smoke off pressed again turns off", "1111112", "settings_btn_SmokeOff", "1111111"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets all seven switches anew, so a row doesn't depend on how the one before it ended.
        setSwitches(c.before);
        press(onPage(c.pressed));
        EXPECT_EQ(switches(), c.after);
    }

    // A switch on neither frame is left alone: its partner too.
    const Atom switchClip = value(onPage("settings_btn_SmokeOn"));
    // A clip that can stand on frame 3, which is neither the off nor the on frame.
    const Atom threeFrames = value("homeScreenSlideShowAll.homeScreenSlideShow02");
    // Smoke off starts on, so a handler that went on to the partner would show as a change from 2
    // to 1.
    setSwitches("1111112");
    EXPECT_EQ(invoke(threeFrames, "gotoAndStop", {razuvez::intAtom(3)}), "undefined");
    // From here the panel's name for the smoke-on switch leads to the other clip, while the
    // listener still sits on the real switch. The event therefore has to be sent to switchClip,
    // which was fetched before the exchange.
    setPath(onPage("settings_btn_SmokeOn"), threeFrames);
    EXPECT_EQ(invoke(switchClip, "dispatchEvent", {construct("zephyl.events::MouseEvent", {string("mouseDown")})}),
              "true");
    EXPECT_EQ(text(propertyOf(threeFrames, "currentFrame")), "3");
    EXPECT_EQ(get(onPage("settings_btn_SmokeOff") + ".currentFrame"), "2");
    EXPECT_EQ(takeTraces().find("Error"), std::string::npos);
}

// Save writes the rotation first, then each group whose switch is on, in
// the panel's order, each group traced and flushed; the panel closes.
TEST_F(HomeSettingsTest, SaveWritesTheRotationThenEachGroupOnInOrder)
{
    // The traces are compared in full, while the keys are only a selection of what a group writes.
    // The flushes are one for the rotation plus one for each writing group: lamp off with smoke on
    // makes 1 + 2 = 3, and the flicker switch adds none.
    const struct {
        const char* name;
        std::vector<const char*> pressed;
        const char* traces;
        int flushes;
        std::vector<std::pair<std::string, const char*>> keys;
    } cases[] = {
        {"no switch on: the rotation alone", {"settings_btn_rotation_03"},
         "when saving rotate180 = 3\nwhen saving rotate180Data = 3\n", 1, {}},
        {"lamp on", {"settings_btn_ZephylOn"},
         "when saving rotate180 = 2\nwhen saving rotate180Data = 2\nenableing all zephyl\n", 2,
         {{"enableCameraZephylBlunderbussData", "1"}, {"enableCameraZephylCoachGunData", "1"}}},
        {"lamp on then lamp off", {"settings_btn_ZephylOn", "settings_btn_ZephylOff"},
         "when saving rotate180 = 2\nwhen saving rotate180Data = 2\ndisbleing all zephyl\n", 2,
         {{"enableCameraZephylBlunderbussData", "2"}, {"enableCameraZephylColtNavyData", "2"},
          {"enableCameraZephylColtSAAData", "2"}, {"enableCameraZephylM1873Data", "2"},
          {"enableCameraZephylFlintlockData", "2"}, {"enableCameraZephylCoachGunData", "2"}}},
        {"lamp off and smoke on, flicker writing nothing",
         {"settings_btn_ZephylOff", "settings_btn_FlickerZephylOn", "settings_btn_SmokeOn"},
         "when saving rotate180 = 2\nwhen saving rotate180Data = 2\ndisbleing all zephyl\nenableing all smoke\n", 3,
         {{"enableCameraZephylM1873Data", "2"}, {"smokeEffectsM1873Data", "1"}, {"smokeEffectsColtNavyData", "1"}}},
        {"smoke off", {"settings_btn_SmokeOff", "settings_btn_rotation_04"},
         "when saving rotate180 = 4\nwhen saving rotate180Data = 4\ndisbleing all smoke\n", 2,
         {{"smokeEffectsFlintlockData", "2"}, {"smokeEffectsColtSAAData", "2"}}},
        {"reset warnings", {"settings_btn_ResetWarnings"},
         "when saving rotate180 = 2\nwhen saving rotate180Data = 2\n", 2,
         {{"hint01CheckedData", "false"}, {"hint04CheckedData", "false"}}},
    };
    ASSERT_NO_FATAL_FAILURE(enterHome({{"rotate180Data", razuvez::intAtom(2)}}));
    StoreFlushes flushes(storeFolder());
    // Without a running watcher the flush counts below would mean nothing, so the test stops here.
    ASSERT_TRUE(flushes.watching());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(openPanel());
        // Empties the store so that keys written by an earlier row can't satisfy this one. The
        // first row also needs it for its check that the rotation is the only key.
        EXPECT_EQ(callOn("mySharedObject", "clear"), "undefined");
        // The first row saves rotation 3. Choosing 2 at the start of each row gives the rows
        // without a rotation press of their own the 2 their traces expect; a later rotation press
        // in the row replaces it.
        press(onPage("settings_btn_rotation_02"));
        for (const char* pressed : c.pressed)
            press(onPage(pressed));
        takeTraces();
        // Drops what the clearing and the presses may have caused, so that only Save is counted.
        flushes.take();
        click("settings_Menu_All_Home.settings_btn_Save");
        EXPECT_EQ(takeTraces(), c.traces);
        EXPECT_EQ(flushes.take(), c.flushes) << "one for the rotation, one for each group";
        // The 3 belongs to the one row without keys. Another row with an empty key list would have
        // to end on rotation 3 too.
        if (c.keys.empty())
            EXPECT_EQ(storeAsJson(), "{\"rotate180Data\":3}");
        for (const auto& [key, stored] : c.keys)
            EXPECT_EQ(get("mySharedObject.data." + key), stored) << key;
        // The checks above read the object in memory; this one reads the file, so the values must
        // really have been written out.
        EXPECT_NE(storeFile().find("rotate180Data"), std::string::npos) << "on disk";
        // The panel has to be fully closed before the next row's openPanel, whose tap on the gear
        // would otherwise act on a panel still showing.
        runSeconds(0.6);
        EXPECT_EQ(get("settings_Menu_All_Home.visible"), "false");
    }
}

// Reset-all clears every key, the rotation just written and the visit
// counter among them; the rotation then loads as 1 and, since reset-all
// turns reset-warnings on, the four hint flags are false.
TEST_F(HomeSettingsTest, ResetAllErasesEveryKeyAndTheRotationLoadsAsOne)
{
    // Besides the rotation, three unrelated keys are stored, so that the count of remaining keys
    // below shows them erased as well.
    ASSERT_NO_FATAL_FAILURE(enterHome({{"rotate180Data", razuvez::intAtom(3)},
                                       {"hasRatedData", razuvez::trueAtom},
                                       {"playHomeMusicData", razuvez::intAtom(2)},
                                       {"smokeEffectsCoachGunData", razuvez::intAtom(1)}}));
    EXPECT_EQ(get("stage.orientation"), "upsideDown");
    ASSERT_NO_FATAL_FAILURE(openPanel());
    // Rotation 2 differs both from the stored 3 and from the 1 expected at the end, so the final 1
    // can come from neither the old value nor the press.
    press(onPage("settings_btn_rotation_02"));
    press(onPage("settings_btn_ResetAll"));
    // One press turned two switches on, and the second is why Save also writes the hint flags.
    EXPECT_EQ(switches(), "2211111");
    takeTraces();
    StoreFlushes flushes(storeFolder());
    ASSERT_TRUE(flushes.watching());
    click("settings_Menu_All_Home.settings_btn_Save");
    EXPECT_EQ(flushes.take(), 3) << "the rotation, the clearing, which removes the file, and the hints";
    // Both lines end in "undefined" because the keys they report are gone by then.
    EXPECT_EQ(takeTraces(), "when saving rotate180 = 2\nwhen saving rotate180Data = 2\n"
                            "this should reset the visit counter to 0 = undefined\n"
                            "this should set the has rated to false = undefined\n");
    const std::string kept = storeAsJson();
    // Counts the pairs by their colons, which neither these keys nor the value false contain. Four
    // means the hint flags alone, so the rotation written a moment earlier was erased too.
    EXPECT_EQ(std::count(kept.begin(), kept.end(), ':'), 4) << kept;
    for (const char* hint : {"hint01CheckedData", "hint02CheckedData", "hint03CheckedData", "hint04CheckedData"})
        EXPECT_EQ(get(std::string("mySharedObject.data.") + hint), "false") << hint;
    EXPECT_EQ(get("stage.orientation"), "rotatedRight");
    // Only the first switch is on, which agrees with the orientation for rotation 1.
    EXPECT_EQ(rotationSwitches(), "2111");
}

// The rotation shows as soon as its switch is pressed; Cancel, the gear
// and the menu key while the panel shows undo it unless it was saved.
TEST_F(HomeSettingsTest, AnUnsavedRotationIsUndoneByCancelTheGearAndTheMenuKey)
{
    // The stored 2 is what each way of closing has to bring back.
    ASSERT_NO_FATAL_FAILURE(enterHome({{"rotate180Data", razuvez::intAtom(2)}}));
    EXPECT_EQ(get("stage.orientation"), "rotatedLeft");
    EXPECT_EQ(rotationSwitches(), "1211");
    for (const char* closing : {"cancel", "gear", "menu key"}) {
        SCOPED_TRACE(closing);
        ASSERT_NO_FATAL_FAILURE(openPanel());
        press(onPage("settings_btn_rotation_03"));
        // Save hasn't been pressed, so this orientation comes from the switch alone.
        EXPECT_EQ(get("stage.orientation"), "upsideDown");
        EXPECT_EQ(rotationSwitches(), "1121");
        if (std::string(closing) == "cancel") {
            click("settings_Menu_All_Home.settings_btn_Cancel");
        } else if (std::string(closing) == "gear") {
            click("gear_Settings");
        } else {
            key(true, "Menu");
            runFrames(1);
            // The key acts once for each press, so it has to be released before it can act again.
            key(false, "Menu");
        }
        // One frame is enough for the undo; it doesn't wait for the panel to fade out.
        runFrames(1);
        EXPECT_EQ(get("stage.orientation"), "rotatedLeft");
        EXPECT_EQ(rotationSwitches(), "1211");
        runSeconds(0.6);
        EXPECT_EQ(get("settings_Menu_All_Home.visible"), "false");
    }
    EXPECT_EQ(takeTraces().find("Error"), std::string::npos);
}

// Closing resets the six switches and the lamp label, hides the flicker
// switch and shows lamp-off; the three buttons slide away and back.
TEST_F(HomeSettingsTest, ClosingThePanelResetsItsSwitchesAndBringsTheButtonsBack)
{
    ASSERT_NO_FATAL_FAILURE(enterHome());
    const double gearX = number("gearStagingX");
    const double quitX = number("quitBtnStagingX");
    ASSERT_NO_FATAL_FAILURE(openPanel());
    EXPECT_EQ(number("settings_Menu_All_Home.alpha"), 1);
    // The gear is parked beyond the right edge: on a stage 800 wide, a gear 60 wide would rest at
    // x = 860. The quit button goes the other way, to minus its own width.
    EXPECT_EQ(number("gear_Settings.x"), number("stage.stageWidth") + number("gear_Settings.width"));
    EXPECT_EQ(number("home_Quit.x"), -number("home_Quit.width"));
    setPath(onPage("settings_txt_Zephyl.text"), string("another label"));
    setPath(onPage("settings_btn_ZephylOff.visible"), razuvez::falseAtom);
    // Together with the label and the visibility set above, this moves the panel away from its
    // resting state so that the reset shows. Digit 4, lamp off, is already 1, so the comparison
    // after Cancel speaks for the other six.
    setSwitches("2221222");
    click("settings_Menu_All_Home.settings_btn_Cancel");
    EXPECT_EQ(switches(), "1111111");
    EXPECT_EQ(get(onPage("settings_txt_Zephyl.text")), "DISABLE ALL ZEPHYL FX");
    EXPECT_EQ(get(onPage("settings_btn_FlickerZephylOn.visible")), "false");
    EXPECT_EQ(get(onPage("settings_btn_ZephylOff.visible")), "true");
    // Halfway through the closing the clip is still visible; the flag falls only once the fade is
    // over. Code that asks whether the panel is open therefore still gets yes at this point.
    runSeconds(0.3);
    EXPECT_EQ(get("settings_Menu_All_Home.visible"), "true") << "fading out still counts as shown";
    runSeconds(0.3);
    EXPECT_EQ(get("settings_Menu_All_Home.visible"), "false");
    EXPECT_EQ(number("gear_Settings.x"), gearX);
    EXPECT_EQ(number("home_Quit.x"), quitX);
}

// Takes the place of the application runtime, so that quitting is recorded and the test process
// goes on. The other overrides do nothing.
class HomeExitRecorder : public coreplayer::ApplicationRuntime {
public:
    void start(const char16_t*, const char16_t*, bool, bool, const char16_t*) override {}
    void onStarted(bool, bool) override {}
    // Every call is kept, so a second exit would show in the list as well.
    void exitApplication(int32_t code) override { codes.push_back(code); }
    void cancelSystemExit() override {}
    std::vector<int32_t> codes;
};

// The quit button opens the dialog once; Cancel closes it and Quit ends
// the application with 0.
TEST_F(HomeSettingsTest, TheQuitDialogOpensOnceClosesByCancelAndQuitEndsTheApplication)
{
    ASSERT_NO_FATAL_FAILURE(enterHome());
    EXPECT_EQ(get("settings_Quit_All_Home.visible"), "false");
    tap(value("home_Quit"));
    EXPECT_EQ(get("settings_Quit_All_Home.visible"), "true");
    runSeconds(0.6);
    EXPECT_EQ(number("settings_Quit_All_Home.alpha"), 1);
    click("home_Quit");
    // A dialog opened afresh would start its fade again, and one frame later its alpha would be
    // below 1.
    runFrames(1);
    EXPECT_EQ(number("settings_Quit_All_Home.alpha"), 1) << "already open: nothing";
    tap(value("settings_Quit_All_Home.settings_btn_Cancel"));
    runSeconds(0.6);
    EXPECT_EQ(get("settings_Quit_All_Home.visible"), "false");
    EXPECT_EQ(number("home_Quit.x"), number("quitBtnStagingX"));

    HomeExitRecorder recorder;
    // The host is handed the address of a local object, so it must be taken back before the test
    // returns. Keep ASSERTs out of the lines up to the reset: a failing one would return early and
    // leave the host pointing at a dead recorder.
    runtimeHost->setApplicationRuntime(&recorder);
    // Opening the dialog a second time also shows that Cancel left the button working.
    click("home_Quit");
    runSeconds(0.6);
    tap(value("settings_Quit_All_Home.settings_btn_Quit"));
    runtimeHost->setApplicationRuntime(nullptr);
    EXPECT_EQ(recorder.codes, std::vector<int32_t>{0});
    EXPECT_EQ(takeTraces().find("Error"), std::string::npos);
}

// The sound button switches the music, keeps the choice and shows it.
TEST_F(HomeSettingsTest, TheSoundButtonSwitchesTheMusicAndKeepsTheChoice)
{
    ASSERT_NO_FATAL_FAILURE(enterHome());
    StoreFlushes flushes(storeFolder());
    ASSERT_TRUE(flushes.watching());
    // Each press turns the music the other way, whichever way it went.
    for (int press = 0; press < 2; ++press) {
        // Reads the current state instead of assuming one; two presses then cover both directions.
        const bool playing = get("musicIsPlaying") == "true";
        SCOPED_TRACE(playing ? "playing" : "silent");
        // The choice is stored as 1 for music on and 2 for off. If the music is playing, the press
        // turns it off, so "2" is expected, and the button's frame carries the same number.
        const char* stored = playing ? "2" : "1";
        // With the old file gone, finding the key on disk below proves that this press wrote it.
        // The take() after it drops whatever the removal may have counted.
        removeStoreFile();
        flushes.take();
        tap(value("sound_Settings"));
        EXPECT_EQ(get("musicIsPlaying"), playing ? "false" : "true");
        EXPECT_EQ(get("playHomeMusic"), stored);
        EXPECT_EQ(get("mySharedObject.data.playHomeMusicData"), stored);
        EXPECT_EQ(flushes.take(), 1);
        EXPECT_NE(storeFile().find("playHomeMusicData"), std::string::npos) << "on disk";
        EXPECT_EQ(get("sound_Settings.currentFrame"), stored);
        // The button's alpha is animated, so it is read only after the change has had time to end:
        // 0.7 for silent, 1 for playing.
        runSeconds(1.05);
        EXPECT_NEAR(number("sound_Settings.alpha"), playing ? 0.7 : 1, 0.01);
    }
}

// The menu key opens and closes the panel once a press, and does nothing
// while a pop-up the key waits for or the quit dialog shows.
TEST_F(HomeSettingsTest, TheMenuKeyActsOncePerPressAndWaitsForThePopUpsAndTheQuitDialog)
{
    ASSERT_NO_FATAL_FAILURE(enterHome());
    key(true, "Menu");
    runFrames(1);
    // The panel counts as visible from the start of its fade-in, so one frame is enough here.
    EXPECT_EQ(get("settings_Menu_All_Home.visible"), "true");
    runSeconds(0.6);
    // A second key-down without a key-up, as a held key sends it. Had it acted, the panel would
    // have begun to fade and its alpha would be below 1.
    key(true, "Menu");
    runFrames(1);
    EXPECT_EQ(number("settings_Menu_All_Home.alpha"), 1) << "held: nothing";
    // The release readies the key again, so the next key-down closes the panel.
    key(false, "Menu");
    key(true, "Menu");
    runSeconds(0.6);
    key(false, "Menu");
    EXPECT_EQ(get("settings_Menu_All_Home.visible"), "false");
    for (const char* blocking : {"rateAll", "crossPromoteSarvik1All", "upgradeCuriovaPopUp", "settings_Quit_All_Home"}) {
        SCOPED_TRACE(blocking);
        // Only the visible flag is set, without opening the pop-up, so it is this flag that has to
        // hold the key back.
        setPath(std::string(blocking) + ".visible", razuvez::trueAtom);
        key(true, "Menu");
        runFrames(1);
        key(false, "Menu");
        EXPECT_EQ(get("settings_Menu_All_Home.visible"), "false");
        // Hidden again, so that each clip is tested as the only one showing.
        setPath(std::string(blocking) + ".visible", razuvez::falseAtom);
    }
    // The other two pop-ups leave the key alone.
    setPath("crossPromoteMarrowAll.visible", razuvez::trueAtom);
    key(true, "Menu");
    runFrames(1);
    key(false, "Menu");
    // That the panel opens here also shows that the four refused presses left the key ready to
    // act.
    EXPECT_EQ(get("settings_Menu_All_Home.visible"), "true");
    EXPECT_EQ(takeTraces().find("Error"), std::string::npos);
}

} // namespace
} // namespace vyr::game::test
