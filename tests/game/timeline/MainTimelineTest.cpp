// The main timeline running the game's movie: the start-up frames, the
// store, the launch interval, the user's rotation, the back key and the
// camera torch, seen through its fields, the stage, the traces and the fake
// torch's log.

#include <filesystem>
#include <fstream>
#include <string>

#include "api/events/InputEventRaising.h"
#include "game/extensions/camera/CameraTorch.h"
#include "player/core/player/PlatformEvents.h"
#include "tests/game/GameFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// Each test starts the game through the fixture, moves it on by running frames or calling its
// script methods by name, then compares fields, read back as text, with literals. Time passes with
// the frames run, so a delay or a slide is checked by counting frames at 60 a second. takeTraces
// hands over what was traced since it was last called, so a test that compares traces exactly
// empties them first. Tables of cases run over one started game, which is why their loops set the
// stored value, the frame or the flags again before each check.
class MainTimelineTest : public GameFixture {
protected:
    // Searches the fixture's whole folder by file name, so the answer doesn't depend on which
    // subfolder the player picks for its stores.
    bool storeFileExists()
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.path().filename() == "trelbowCuriova.sol")
                return true;
        return false;
    }

    // Shared body of the two tests below. It starts the game itself, so the caller must have
    // spoiled the storage beforehand; `traces` is the complete text start-up may trace, with an
    // empty string meaning none at all.
    void expectStartUpOverAStoreInMemory(const std::string& traces);
};

TEST_F(MainTimelineTest, FrameOneSetsTheStageTheStoreAndTheDefaults)
{
    // An ASSERT that fails inside startGame returns from startGame alone. The wrapper ends this
    // test too, which would otherwise go on reading fields of a game that never started.
    ASSERT_NO_FATAL_FAILURE(startGame());
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"maxFPSLimit", "60"},
        {"stage.frameRate", "60"},
        {"adVersion", "false"},
        {"systemVersion", "1"},
        {"defaultYForWarningSymbol", "540"},
        {"visibleRight", "965.5"},
        {"hiddenRight", "1088"},
        {"visibleLeft", "58.5"},
        {"hiddenLeft", "-64"},
        {"dimGearTransparency", "0.2"},
        {"maxSmokePuffsShells", "10"},
        {"maxBulletsSpawned", "4"},
        {"allPossiblePreviewWeapons", "2,3,4,5,6,8,9,11,12,13,15,16,17,18"},
        {"userTryingNewFreeGun", "0"},
        {"showcaseFreeWeapon", "false"},
        {"musicIsPlaying", "false"},
        {"playHomeMusic", "1"},
        {"hint01Checked", "false"},
        {"hint04Checked", "false"},
        {"delayFunctionActive", "false"},
        // Screen state no frame has set yet keeps its type's default.
        {"closeSpeedTutorial", "undefined"},
        {"gunImageWidth", "undefined"},
        {"selectedTutorial", "0"},
        {"canExecuteFunctionsTutorial", "false"},
        {"stage_SAA", "null"},
        {"gunNameArray", "null"},
    };
    // The path is streamed into each failure, as one EXPECT line serves the whole table.
    for (const auto& c : cases)
        EXPECT_EQ(get(c.path), c.expected) << c.path;
    const struct {
        const char* definition;
        const char* property;
        const char* expected;
    } services[] = {
        {"zephyl.ui::Multitouch", "inputMode", "touchPoint"},
        {"zephyl.net::SharedObject", "preventBackup", "true"},
    };
    // These are static properties, read from the class definition itself and not from an instance
    // on the timeline.
    for (const auto& c : services)
        EXPECT_EQ(text(propertyOf(definitionOf(c.definition), c.property)), c.expected) << c.property;
    // The plugin table must hold the very class object the definition lookup finds: the two atoms
    // are compared, not their text.
    const Atom plugins = propertyOf(definitionOf("com.glidekit::BasicTween"), "plugins");
    EXPECT_EQ(propertyOf(plugins, "volume"), definitionOf("com.glidekit.plugins::VolumePlugin")) << "activated";
    EXPECT_TRUE(sounds.played.empty()) << "the music waits for the home screen";
    // Has to be read before the value below is stored, as it shows that start-up itself leaves
    // nothing in the store.
    EXPECT_EQ(get("mySharedObject.size"), "0") << "an empty store";
    store("visitCounter", razuvez::intAtom(1));
    // The flush answers "flushed" when the data went out at once, and so the file can be looked
    // for straight after it.
    EXPECT_EQ(callOn("mySharedObject", "flush"), "flushed");
    EXPECT_TRUE(storeFileExists()) << "trelbowCuriova.sol under " << folder;
}

// Start-up goes on over a store that cannot be opened or written, which
// keeps the game's choices for the run.
void MainTimelineTest::expectStartUpOverAStoreInMemory(const std::string& traces)
{
    // Start-up runs here and not in the callers, so whatever they did to the storage is in place
    // when frame 1 opens the store.
    ASSERT_NO_FATAL_FAILURE(startGame());
    // Compared as a whole and before anything else runs, so an additional trace at start-up fails
    // as well as a lacking one.
    EXPECT_EQ(takeTraces(), traces);
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"playHomeMusic", "1"}, {"hint01Checked", "false"}, {"maxBulletsSpawned", "4"}, {"musicIsPlaying", "false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(get(c.path), c.expected) << c.path;
    // The value 2 is chosen because it differs from the default. An absent value would fall back
    // to 1 and turn the stage to rotatedRight, so the rotatedLeft expected below can come only
    // from the value kept in memory after the failed flush.
    store("rotate180Data", razuvez::intAtom(2));
    EXPECT_EQ(callOn("mySharedObject", "flush"), "Error: Error #2130") << "a writer's flush fails";
    EXPECT_EQ(get("mySharedObject.data.rotate180Data"), "2") << "yet the data stay";
    // One frame takes the movie from frame 1 to the loading frame, where the stored rotation is
    // applied.
    runFrames(1);
    EXPECT_EQ(get("currentFrame"), "2") << "the loading frame runs";
    EXPECT_EQ(get("stage.orientation"), "rotatedLeft") << "from the store in memory";
    EXPECT_FALSE(storeFileExists());
}

// A file where the store's folder should be: root's rights would not stop
// the writing. The empty store needs no writing at start-up.
TEST_F(MainTimelineTest, AStoreThatCannotBeWrittenKeepsItsDataInMemory)
{
    // The stream is a temporary, closed at the end of this statement, so the file is on disk
    // before the game starts. A plain file of this name keeps a folder of the same name from being
    // made.
    std::ofstream(folder / "storage") << "in the way";
    expectStartUpOverAStoreInMemory("");
}

// An application without a storage folder cannot open a store at all.
TEST_F(MainTimelineTest, AStoreThatCannotBeOpenedIsReplacedByOneInMemory)
{
    // Must come before the start, since the store is opened while the first frame runs.
    runtimeHost->setStorageFolder("");
    expectStartUpOverAStoreInMemory("the store could not be opened: Error #2134\n"
                                    "the store keeps its data in memory only: Error #2130\n");
}

TEST_F(MainTimelineTest, StoredChoicesBecomeTheMusicAndHintFlags)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    // Absent, 0 and null all fall back to 1, while 1 and 2 are kept as stored. The 2 stands last:
    // it alone differs from the default and shows that the stored value is read at all.
    const struct {
        const char* name;
        Atom stored;
        const char* playHomeMusic;
    } cases[] = {
        {"absent", razuvez::undefinedAtom, "1"}, {"0", razuvez::intAtom(0), "1"},
        {"null", razuvez::nullObjectAtom, "1"},  {"1", razuvez::intAtom(1), "1"},
        {"2", razuvez::intAtom(2), "2"},
    };
    for (const auto& c : cases) {
        store("playHomeMusicData", c.stored);
        // The flags are worked out when frame 1's script runs, so storing alone changes nothing;
        // running the script again stands in for a new launch over the changed store.
        EXPECT_EQ(call("frame1"), "undefined");
        EXPECT_EQ(get("playHomeMusic"), c.playHomeMusic) << c.name;
    }
    store("hint02CheckedData", razuvez::trueAtom);
    // One hint is stored as a Boolean and one as a non-empty string. Both must read back as
    // "true", so the flag holds the converted Boolean and not the string "yes". Hints 1 and 4 are
    // left unstored and stay false.
    store("hint03CheckedData", string("yes"));
    EXPECT_EQ(call("frame1"), "undefined");
    // The four flags are joined in order, so one comparison also catches a value landing in the
    // wrong hint.
    EXPECT_EQ(get("hint01Checked") + get("hint02Checked") + get("hint03Checked") + get("hint04Checked"),
              "falsetruetruefalse");
}

TEST_F(MainTimelineTest, TheLoadingFrameStopsAndHandsOverToHomeAfterTheLaunchDelayOnce)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    runFrames(1);
    ASSERT_EQ(get("currentFrame"), "2");
    // Taken on entering frame 2, so both bounds below count from the loading frame and not from
    // the launch.
    const uint64_t entered = clock.nowMs();
    EXPECT_EQ(get("delayFunctionActive"), "true");
    EXPECT_EQ(get("adHeight"), "101");
    EXPECT_EQ(get("showLoadedAd"), "true");
    EXPECT_EQ(get("cameraAccessNeeded"), "false");
    // The first tick at or after the launch delay shows "home"; the one
    // before it still the loading frame, which stops.
    uint64_t before = entered;
    // After the loop `before` holds the last time at which frame 2 was still seen. With `before`
    // under 2500 ms and the present time at or over it, the jump is pinned to a single tick. The
    // 3000 ms limit ends the loop if the jump never comes, and the label check then fails.
    while (get("currentFrame") == "2" && clock.nowMs() - entered < 3000) {
        before = clock.nowMs();
        runFrames(1);
    }
    EXPECT_EQ(get("currentFrameLabel"), "home");
    EXPECT_LT(before - entered, 2500u);
    EXPECT_GE(clock.nowMs() - entered, 2500u);
    EXPECT_EQ(get("delayFunctionActive"), "false");
    // Moves off "home", where a second jump would go unseen. The 160 frames that follow take about
    // 2667 ms, which brings the clock to some 5167 ms after the loading frame, past a second call
    // at 5000 ms.
    EXPECT_EQ(call("gotoAndStop", {string("weaponSelect")}), "undefined");
    // Past the interval's next call, 5 s after the loading frame.
    runFrames(160);
    EXPECT_EQ(get("currentFrameLabel"), "weaponSelect") << "the interval never jumps again";
}

// Every child a frame places has its script object by the time script can
// ask for it by index, on the loading frame and at home alike.
TEST_F(MainTimelineTest, EveryChildTheFramesPlaceIsFoundByItsIndex)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    runFrames(1);
    for (const char* label : {"loading", "home"}) {
        SCOPED_TRACE(label);
        // The loading frame is already showing after the single frame run above, so only "home"
        // needs a jump.
        if (std::string(label) == "home")
            EXPECT_EQ(call("gotoAndStop", {string("home")}), "undefined");
        // Read anew for each frame, as the two place different children. The lower bound keeps the
        // loop from passing without having looked at a child.
        const int32_t count = int32_t(number("numChildren"));
        EXPECT_GE(count, 1);
        for (int32_t i = 0; i < count; ++i)
            EXPECT_NE(call("getChildAt", {razuvez::intAtom(i)}), "null") << "child " << i << " of " << count;
    }
}

// The timeline takes the loading panels off at "home": the fields that
// named them let them go.
TEST_F(MainTimelineTest, TheLoadingPanelsFieldsGoWithThePanelsAtHome)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    runFrames(1);
    ASSERT_EQ(get("currentFrame"), "2");
    // Without this check a field that was never set would pass the null test below.
    EXPECT_NE(get("loadingLeft"), "null");
    EXPECT_EQ(call("gotoAndStop", {string("home")}), "undefined");
    for (const char* panel : {"loadingLeft", "loadingRight"})
        EXPECT_EQ(get(panel), "null") << panel;
}

TEST_F(MainTimelineTest, TheLoadingPanelsSlideApartEvenlyOverThreeSeconds)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    runFrames(1);
    ASSERT_EQ(get("currentFrame"), "2");
    const double left = number("loadingLeft.x");
    const double right = number("loadingRight.x");
    // The 90 frames are 1.5 s, half of the three seconds, and 75 pixels of a 150 pixel slide. The
    // next 30 frames reach 2 s, two thirds of the way, hence 100. The second sample matters: an
    // ease symmetrical about its middle would also be at 75 halfway, but not at 100 here.
    runFrames(90);
    EXPECT_NEAR(number("loadingLeft.x"), left - 75, 1);
    EXPECT_NEAR(number("loadingRight.x"), right + 75, 1);
    runFrames(30);
    EXPECT_NEAR(number("loadingLeft.x"), left - 100, 1) << "linear";
}

TEST_F(MainTimelineTest, TheStoredRotationOrientsTheStage)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    const struct {
        const char* name;
        Atom stored;
        // The orientation set before the call. It differs from the expected one wherever the
        // stored value should turn the stage, so a call that did nothing would fail. Case 5 has
        // the same orientation on both sides because that value must leave the stage as it was.
        const char* before;
        // Absent and 0 both read as rotation 0 and then select 1, with a trace of their own,
        // whereas a stored 1 goes straight there. For 3, 4 and 5 only the two opening lines are
        // traced, although 3 and 4 do turn the stage.
        const char* traces;
        const char* orientation;
    } cases[] = {
        {"absent", razuvez::undefinedAtom, "upsideDown",
         "when initial load rotate180 = 0\nwhen initial load rotate180Data = undefined\n"
         "selecting default rotation = 1\nstage should be Rotated Right home button to the right\n",
         "rotatedRight"},
        {"0", razuvez::intAtom(0), "upsideDown",
         "when initial load rotate180 = 0\nwhen initial load rotate180Data = 0\n"
         "selecting default rotation = 1\nstage should be Rotated Right home button to the right\n",
         "rotatedRight"},
        {"1", razuvez::intAtom(1), "upsideDown",
         "when initial load rotate180 = 1\nwhen initial load rotate180Data = 1\n"
         "stage should be Rotated Right home button to the right\n",
         "rotatedRight"},
        {"2", razuvez::intAtom(2), "default",
         "when initial load rotate180 = 2\nwhen initial load rotate180Data = 2\n"
         "stage should be Rotated Left home button to the left\n",
         "rotatedLeft"},
        {"3", razuvez::intAtom(3), "default",
         "when initial load rotate180 = 3\nwhen initial load rotate180Data = 3\n", "upsideDown"},
        {"4", razuvez::intAtom(4), "upsideDown",
         "when initial load rotate180 = 4\nwhen initial load rotate180Data = 4\n", "default"},
        {"5", razuvez::intAtom(5), "rotatedLeft",
         "when initial load rotate180 = 5\nwhen initial load rotate180Data = 5\n", "rotatedLeft"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(callOn("stage", "setOrientation", {string(c.before)}), "undefined");
        store("rotate180Data", c.stored);
        // Drops what start-up and the previous steps traced, so the comparison below sees the
        // traces of checkRotation alone.
        takeTraces();
        EXPECT_EQ(call("checkRotation"), "undefined");
        EXPECT_EQ(takeTraces(), c.traces);
        EXPECT_EQ(get("stage.orientation"), c.orientation);
    }
}

TEST_F(MainTimelineTest, TheAdvertHooksChangeNothing)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    runFrames(2);
    // Three values joined into one string, so a change to any of them fails the single comparison
    // at the end.
    const std::string before = get("interstitialAdIdiOS") + get("adHeight") + get("currentFrame");
    for (const char* hook : {"tryCallingAdMob", "destroyAdMobCall", "bannerVisibilityOn", "bannerVisibilityOff",
                             "positionCloseButtonY", "adControlGeneric", "deactiveAllInterferingEvents"})
        EXPECT_EQ(call(hook), "undefined") << hook;
    EXPECT_EQ(get("interstitialAdIdiOS") + get("adHeight") + get("currentFrame"), before);
}

TEST_F(MainTimelineTest, TheLoadingFrameMeasuresTheScreenSidewaysAndKeepsTheDeviceAwake)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    EXPECT_FALSE(application.idleTimerDisabled()) << "frame 1 leaves the idle timer alone";
    runFrames(1);
    ASSERT_EQ(get("currentFrame"), "2");
    EXPECT_TRUE(application.idleTimerDisabled());
    // Upright, sideways and fractional. The game is played sideways, so the longer side is
    // expected as the width whichever way round the device reports it. The last one also fixes the
    // rounding: 1280.7 by 600.9 must give 1280 and 600, cut off and not rounded up to 1281 and
    // 601.
    const struct {
        double width;
        double height;
    } screens[] = {{768, 1024}, {1024, 768}, {600.9, 1280.7}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        device.screenWidth = screen.width;
        device.screenHeight = screen.height;
        // The platform tells the player of the screen's new size in whole
        // pixels, as it does when the screen changes.
        const int32_t size[] = {int32_t(screen.width), int32_t(screen.height)};
        player->onPlatformEvent(coreplayer::platformEvent::kScreenResolution, size);
        // The 768 wide screen is checked without running the frame's script again; the other two
        // need it to measure the new size.
        if (screen.width != 768)
            EXPECT_EQ(call("frame2"), "undefined");
        const double wide = std::max(screen.width, screen.height);
        const double high = std::min(screen.width, screen.height);
        EXPECT_EQ(get("screenWidth"), std::to_string(int(wide)));
        EXPECT_EQ(get("screenHeight"), std::to_string(int(high)));
        EXPECT_EQ(get("stage.frameRate"), "60");
    }
    // Calling frame2 runs the script only and doesn't move the playhead.
    EXPECT_EQ(get("currentFrame"), "2");
}

// The back key as the shell sends it, to the display list with the
// application object hearing it first and last.
TEST_F(MainTimelineTest, TheShellsBackKeyReachesTheGameThroughTheApplicationObject)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    runFrames(2);
    // A weak listener: the game's method must outlive a collection.
    core->gc()->collect();
    const struct {
        const char* label;
        bool prevented;
        const char* selectionDestination;
    // On a weapon's stage its option menu keeps the key from the platform.
    } cases[] = {{"home", true, "undefined"}, {"weapon03", true, "undefined"}, {"weaponSelect", true, "home"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(call("gotoAndStop", {string(c.label)}), "undefined");
        set("canExecuteFunctionsSelection", razuvez::trueAtom);
        set("gotoThisFrameFromSelectionMenu", razuvez::undefinedAtom);
        // Starts false and is assigned only once the dispatch returns, so a dispatch cut short by
        // an error fails these cases, which all expect true. The result of inCore is left
        // unchecked because a raise is allowed here.
        bool prevented = false;
        // The selection screen's closing is still to come: its stub may raise.
        inCore([&] {
            prevented = coreplayer::api::InputEventRaising::dispatchDeviceKey(*stage->displayList(), true, 16777238);
        });
        EXPECT_EQ(prevented, c.prevented);
        // Only the selection screen sets a destination. The field is cleared for each case, so one
        // left by an earlier case can't pass for this one's.
        EXPECT_EQ(get("gotoThisFrameFromSelectionMenu"), c.selectionDestination);
    }
}

// The back key's event, cancellable as the shell sends it.
TEST_F(MainTimelineTest, TheBackKeyIsSwallowedOnTheMenusAndClosesTheOpenScreen)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    runFrames(2);
    constexpr uint32_t kBack = 16777238;
    const struct {
        const char* label;
        uint32_t keyCode;
        // Given to both screens' flags alike. With false the key is still swallowed on the
        // selection and tutorial screens, but no destination is set. With true only the screen
        // that is showing sets its own, and the other's stays undefined.
        bool canExecute;
        bool prevented;
        const char* outcome;  // the listener's answer
        const char* selectionDestination;
        const char* tutorialDestination;
    } cases[] = {
        {"home", kBack, true, true, "undefined", "undefined", "undefined"},
        {"home", 27, true, false, "undefined", "undefined", "undefined"},
        {"weaponSelect", kBack, false, true, "undefined", "undefined", "undefined"},
        {"weaponSelect", kBack, true, true, "undefined", "home", "undefined"},
        {"tutorials", kBack, false, true, "undefined", "undefined", "undefined"},
        {"tutorials", kBack, true, true, "undefined", "undefined", "weaponSelect"},
        {"weapon01", kBack, true, false, "undefined", "undefined", "undefined"},
        {"weapon06", kBack, true, false, "undefined", "undefined", "undefined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.keyCode));
        EXPECT_EQ(call("gotoAndStop", {string(c.label)}), "undefined");
        set("canExecuteFunctionsSelection", razuvez::booleanAtom(c.canExecute));
        set("canExecuteFunctionsTutorial", razuvez::booleanAtom(c.canExecute));
        set("gotoThisFrameFromSelectionMenu", razuvez::undefinedAtom);
        set("gotoThisFrameFromTutorial", razuvez::undefinedAtom);
        // After the type come bubbles, cancelable, the character code and the key code. Cancelable
        // must be true, or preventDefault would have no effect and every case would read as not
        // prevented.
        const Atom event = construct("zephyl.events::KeyboardEvent",
                                     {string("keyDown"), razuvez::trueAtom, razuvez::trueAtom, razuvez::intAtom(0),
                                      core->atomFromDouble(c.keyCode)});
        // The listener is called directly and not through a dispatch, so only its own answer
        // counts. That is why the weapon stages expect false here, while a key sent through the
        // display list is prevented on such a stage by its option menu. Only the start of the
        // answer is compared, as far as the expected text reaches.
        EXPECT_EQ(call("onBackKeyDown", {event}).substr(0, std::string(c.outcome).size()), c.outcome);
        EXPECT_EQ(text(callOnValue(event, "isDefaultPrevented")), c.prevented ? "true" : "false");
        EXPECT_EQ(get("gotoThisFrameFromSelectionMenu"), c.selectionDestination);
        EXPECT_EQ(get("gotoThisFrameFromTutorial"), c.tutorialDestination);
    }
}

TEST_F(MainTimelineTest, TheDevicesTurningIsCancelled)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    runFrames(2);
    for (const char* type : {"orientationChanging", "orientationChange"}) {
        const Atom event = construct("zephyl.events::StageOrientationEvent",
                                     {string(type), razuvez::falseAtom, razuvez::trueAtom});
        // dispatchEvent answers false when a listener cancelled the event, which needs the event
        // to be cancelable: the last argument above. The second check reads the same from the
        // event itself.
        EXPECT_EQ(callOn("stage", "dispatchEvent", {event}), "false") << type;
        EXPECT_EQ(text(callOnValue(event, "isDefaultPrevented")), "true") << type;
    }
}

} // namespace
} // namespace vyr::game::test
