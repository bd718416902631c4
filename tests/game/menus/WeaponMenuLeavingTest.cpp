// Leaving a weapon screen by the menu's Back button or the back key: every
// animation and listener stopped, the clip and the stage emptied with their
// log lines, the camera given up when held, the selection screen next; and
// a visit leaves nothing behind for the next.

#include "api/events/ListenerEntry.h"
#include "api/events/ListenerList.h"
#include "game/extensions/camera/CameraTorch.h"
#include "tests/game/menus/WeaponMenuFixture.h"

namespace vyr::game::test {
namespace {

constexpr uint32_t kBack = 16777238;
constexpr uint32_t kMenu = 16777234;
constexpr uint32_t kSearch = 16777247;
constexpr const char* kKillingLine =
    "killing all event monitors!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";

class WeaponMenuLeavingTest : public WeaponMenuFixture {
protected:
    std::string expectedLines(int clipChildren, int stageChildren)
    {
        std::string lines = std::string(kKillingLine) + "\n";
        for (int child = 0; child < clipChildren; ++child)
            lines += "removing all children\n";
        for (int child = 0; child < stageChildren; ++child)
            lines += "removing everything on stage\n";
        return lines;
    }

    // The live listeners of the type on the target.
    int listenersOn(razuvez::Atom target, const char* type)
    {
        auto* object = coreplayer::api::EventDispatcherObject::fromObject(razuvez::atomObject(target));
        EXPECT_NE(object, nullptr) << type;
        coreplayer::api::ListenerList* list =
            object ? object->findListenerList(core->internCString(type), false, 0, false, false) : nullptr;
        int live = 0;
        for (uint32_t index = 0; list && index < list->length(); ++index)
            live += list->at(index)->liveListener() != nullptr;
        return live;
    }

    // The listeners on what outlives a weapon screen: the stage, the
    // application object and the main timeline.
    int lastingListeners()
    {
        const razuvez::VmObject* app = core->applicationObject();
        int count = 0;
        for (const char* type : {"mouseUp", "rollOut", "mouseDown", "keyDown", "keyUp"})
            count += listenersOn(value("stage"), type);
        for (const char* type : {"keyDown", "keyUp"})
            count += app ? listenersOn(app->toAtom(), type) : 0;
        for (const char* type : {"enterFrame", "keyDown", "keyUp"})
            count += listenersOn(root(), type);
        return count;
    }

    int releases()
    {
        int count = 0;
        for (const std::string& entry : camera::CameraTorch::instance().log())
            count += entry == "release";
        return count;
    }
};

TEST_F(WeaponMenuLeavingTest, BackEmptiesTheScreenWithItsLogLinesAndShowsTheSelection)
{
    for (const MenuWeapon* weapon : {&kRevolver, &kCapRevolver, &kBlunderbuss}) {
        for (const bool torch : {false, true}) {
            SCOPED_TRACE(std::string(weapon->label) + (torch ? " torch held" : " no torch"));
            const std::string gun = weapon->clipField;
            ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
            if (torch)
                store((std::string("enableCameraZephyl") + weapon->suffix + "Data").c_str(), razuvez::intAtom(1));
            enter(*weapon);
            EXPECT_EQ(get("cameraAccessNeeded"), torch ? "true" : "false");
            EXPECT_EQ(click("gear_Settings"), "true");
            wait(0.1);
            const int clipChildren = int(number(gun + ".numChildren"));
            const int stageChildren = int(number("numChildren")) - 1;
            camera::CameraTorch::instance().reset();
            takeTraces();
            EXPECT_EQ(click("settings_Menu_All.settings_btn_Back"), "true");
            // The selection screen's own lines follow.
            const std::string expected = expectedLines(clipChildren, stageChildren);
            EXPECT_EQ(takeTraces().substr(0, expected.size()), expected);
            EXPECT_EQ(get(gun), "null");
            EXPECT_EQ(get("currentFrameLabel"), "weaponSelect");
            EXPECT_EQ(get("cameraAccessNeeded"), "false");
            EXPECT_EQ(releases(), torch ? 1 : 0);
            EXPECT_EQ(get("settings_Menu_All.mouseEnabled"), "false");
            EXPECT_EQ(get("settings_Menu_All.mouseChildren"), "false");
            const double alpha = number("settings_Menu_All.alpha");
            EXPECT_LT(alpha, 1);
            wait(0.5);
            EXPECT_EQ(number("settings_Menu_All.alpha"), alpha) << "the fade-in was dropped, not completed";
            TearDown();
            SetUp();
        }
    }
}

// The back key leaves only while the menu is open, once per press; a size
// button held at that moment stops with its timer.
TEST_F(WeaponMenuLeavingTest, TheBackKeyLeavesAnOpenMenuAndStopsAHeldSizeButton)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kFlintlock));
    EXPECT_EQ(key("keyDown", kBack), "false") << "default prevented";
    EXPECT_EQ(get("currentFrameLabel"), kFlintlock.label) << "closed: nothing";
    EXPECT_EQ(click("gear_Settings"), "true");
    wait(0.6);
    const int timers = liveTimers();
    EXPECT_EQ(press(onFirstPage("settings_btn_ScaleUp")), "true");
    EXPECT_EQ(key("keyDown", kBack), "false");
    EXPECT_EQ(get("currentFrameLabel"), "weaponSelect");
    runFrames(2);
    EXPECT_LT(liveTimers(), timers + 1) << "the size timer stopped";
}

// The single-action revolver left with its loading gate open: the gate's
// poll stops with the screen.
TEST_F(WeaponMenuLeavingTest, LeavingWithTheGateOpenStopsTheGatesPoll)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kRevolver));
    EXPECT_EQ(click("gear_Settings"), "true");
    wait(0.6);
    const int timers = liveTimers();
    const razuvez::Atom tap = construct("zephyl.events::TouchEvent", {string("touchBegin"), razuvez::trueAtom});
    EXPECT_EQ(dispatch("stage_SAA.mc_hitbox_Reload", tap), "true");
    EXPECT_EQ(get("stage_SAA.boltTimer.running"), "true");
    EXPECT_EQ(liveTimers(), timers + 1);
    EXPECT_EQ(click("settings_Menu_All.settings_btn_Back"), "true");
    runFrames(2);
    EXPECT_LT(liveTimers(), timers + 1) << "the gate's poll stopped";
}

TEST_F(WeaponMenuLeavingTest, TheMenuKeyOpensAndClosesAndTheSearchKeyZoomsOncePerPress)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kFlintlock));
    wait(0.25);
    EXPECT_EQ(key("keyDown", kSearch), "false");
    EXPECT_EQ(key("keyDown", kSearch), "false");
    wait(0.25);
    EXPECT_NEAR(number("stage_Flintlock.width"), kFlintlock.tight[2], 0.05) << "one zoom for the held key";
    EXPECT_EQ(key("keyUp", kSearch), "true");
    EXPECT_EQ(key("keyDown", kMenu), "false");
    EXPECT_EQ(get("settings_Menu_All.visible"), "true");
    EXPECT_EQ(key("keyDown", kSearch), "false");
    EXPECT_EQ(key("keyUp", kMenu), "true");
    EXPECT_EQ(key("keyDown", kMenu), "false");
    EXPECT_EQ(get("settings_Menu_All.mouseEnabled"), "false") << "closing";
    const std::string traces = takeTraces();
    for (const char* line : {"search is hit", "menu is hit", "should activate menu", "should deactivate menu",
                             "running key UP event", "settingsMenu.alpha = "})
        EXPECT_NE(traces.find(line), std::string::npos) << line;
}

// Ten visits: each builds a fresh menu over the re-placed panel, and
// leaving takes back its listeners, its timers and, after a collection,
// its heap. The last visit's selection screen then runs ten seconds, in
// which nothing of the menus moves.
TEST_F(WeaponMenuLeavingTest, TenVisitsLeaveTheListenersTimersAndHeapAtTheFirstVisitsLevel)
{
    constexpr int kVisits = 10;
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    int timers = 0;
    int listeners = 0;
    uint64_t heap = 0;
    for (int visit = 1; visit <= kVisits; ++visit) {
        SCOPED_TRACE(visit);
        enter(kFlintlock);
        EXPECT_TRUE(listens("gear_Settings", "click"));
        EXPECT_EQ(click("settings_Menu_All.settings_btn_Back"), "true");
        EXPECT_FALSE(listens("", "enterFrame"));
        runFrames(1);
        wait(visit == kVisits ? 10 : 2);
        const std::string traces = takeTraces();
        for (const char* error : {"#1006", "#1009", "#1010"})
            EXPECT_EQ(traces.find(error), std::string::npos) << "nothing of the menu moves after leaving";
        collectAll();
        collectAll();
        if (visit == 1) {
            timers = liveTimers();
            listeners = lastingListeners();
            heap = gc->bytesInUse();
            continue;
        }
        EXPECT_LE(liveTimers(), timers);
        EXPECT_LE(lastingListeners(), listeners);
        // The selection screen's own clips, made anew at each visit, move
        // the collected heap by up to 2.5 % from visit to visit, with no
        // trend; a leak of a menu per visit grows past that.
        EXPECT_LE(gc->bytesInUse(), heap + heap / 33) << "within 3 % of the first visit's";
    }
}

} // namespace
} // namespace vyr::game::test
