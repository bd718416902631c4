// Entering a weapon's frame builds its menu over the shared panel clips:
// the clip at the bottom, the menu closed on its first page, the stored
// options (or their defaults) applied, the listeners of its options only,
// and the gun tweened to its layout.

#include <iterator>
#include <optional>
#include <utility>

#include "api/events/ListenerEntry.h"
#include "api/events/ListenerList.h"
#include "tests/game/menus/WeaponMenuFixture.h"
#include "vm/builtins/MethodClosure.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

class WeaponMenuConstructionTest : public WeaponMenuFixture {};

TEST_F(WeaponMenuConstructionTest, AFirstVisitIsClosedOnPageOneWithTheDefaultsAndTheWideLayout)
{
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    for (const MenuWeapon* weapon : kEnterableWeapons) {
        SCOPED_TRACE(weapon->label);
        enter(*weapon);
        const std::string gun = weapon->clipField;
        EXPECT_EQ(call("getChildIndex", {value(gun)}), "0");
        EXPECT_EQ(get("settings_Menu_All.visible"), "false");
        EXPECT_EQ(get("settings_Menu_All.alpha"), "0");
        EXPECT_EQ(get("settings_Menu_All.settings_tab_01.currentFrameLabel"), "Active");
        EXPECT_EQ(get("settings_Menu_All.settings_tab_02.currentFrameLabel"), "Deactive");
        EXPECT_EQ(get(std::string(kFirstPage) + ".visible"), "true");
        EXPECT_EQ(get(std::string(kSecondPage) + ".visible"), "false");
        EXPECT_LT(number("settings_Menu_All.selectionArrow.scaleX"), 0) << "the arrow points at the first page";
        EXPECT_EQ(get("lockOutOverlay.visible"), "true");
        EXPECT_EQ(get(gun + ".mouseChildren"), "true");
        EXPECT_EQ(get("warningSymbols.mouseEnabled"), "false");
        EXPECT_EQ(get("warningSymbols.mouseChildren"), "false");
        const struct {
            const char* box;
            const char* frame;
        } boxes[] = {
            {"settings_btn_Hints", "2"},       {"settings_btn_Dim", "1"},         {"settings_btn_Lefty", "1"},
            {"settings_btn_rotation_01", "2"}, {"settings_btn_rotation_02", "1"}, {"settings_btn_rotation_03", "1"},
            {"settings_btn_rotation_04", "1"},
        };
        for (const auto& b : boxes)
            EXPECT_EQ(get(onFirstPage(b.box) + ".currentFrame"), b.frame) << b.box;
        EXPECT_EQ(get(onSecondPage("settings_btn_Zephyl") + ".currentFrame"), "1");
        EXPECT_EQ(get(onSecondPage("settings_btn_Smoke") + ".currentFrame"), "1");
        EXPECT_EQ(get("warningSymbols.visible"), "true");
        EXPECT_EQ(get("gear_Settings.alpha"), "1");
        EXPECT_EQ(get("stage.orientation"), "rotatedRight");
        EXPECT_EQ(get(gun + ".enableCameraZephyl"), "false");
        EXPECT_EQ(get(gun + ".simulateSmokeEffects"), "false");
        if (weapon->unlimitedAmmo && weapon != &kRifle)
            EXPECT_EQ(get(gun + ".unlimitedAmmo"), "false");
        wait(0.2);
        EXPECT_NEAR(number(gun + ".x"), weapon->wide[0], 1e-9);
        EXPECT_NEAR(number(gun + ".y"), weapon->wide[1], 1e-9);
        EXPECT_NEAR(number(gun + ".width"), weapon->wide[2], kSizeReadBack);
        EXPECT_NEAR(number(gun + ".height"), weapon->wide[3], kSizeReadBack);
        EXPECT_EQ(get("lockOutOverlay.visible"), "false");
        EXPECT_NEAR(number("warningSymbols.x"), 515.05, 1e-9);
        EXPECT_NEAR(number("warningSymbols.y"), 540, 1e-9);
        EXPECT_NEAR(number(gun + ".stageGunX"), weapon->wide[0], 1e-9) << "recorded at the end of the tween";
        const std::string traces = takeTraces();
        EXPECT_EQ(traces.find("Error"), std::string::npos) << traces;
        // Back to the selection for the next weapon, whose screen is not
        // this test's.
        EXPECT_EQ(click("settings_Menu_All.settings_btn_Back"), "true");
        runFrames(1);
        takeTraces();
    }
}

// The coach gun's own options: its first frame sets defaults of its own,
// which the menu's update overwrites; whichever of the two runs last, the
// menu's options stand once the gun's tween to its layout ends at 0.2 s.
TEST_F(WeaponMenuConstructionTest, TheCoachGunHasTheMenusOptionsWhenItsTweenEnds)
{
    const struct {
        const char* what;
        bool opposite;  // every option stored against its default
        bool firstFrameLast;
    } cases[] = {
        {"first start", false, false},
        {"first start, the gun's first frame after the build", false, true},
        {"stored options", true, false},
        {"stored options, the gun's first frame after the build", true, true},
    };
    const char* keys[] = {"unlimitedAmmoCoachGunData", "enableCameraZephylCoachGunData", "smokeEffectsCoachGunData",
                          "autoReloadCoachGunData", "useAccelerometerCoachGunData"};
    const struct {
        const char* field;
        const char* box;
        bool byDefault;
    } options[] = {
        {"unlimitedAmmo", "settings_btn_UnlimitedAmmo", false},
        {"enableCameraZephyl", "settings_btn_Zephyl", false},
        {"simulateSmokeEffects", "settings_btn_Smoke", false},
        {"autoReload", "settings_btn_AutoReload", false},
        {"useAccelerometer", "settings_btn_Accel", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
        if (c.opposite) {
            for (size_t k = 0; k < std::size(keys); ++k)
                store(keys[k], razuvez::intAtom(options[k].byDefault ? 2 : 1));
        }
        enter(kCoachGun);
        if (c.firstFrameLast)
            EXPECT_EQ(callOn("stage_CoachGun", "frame1"), "undefined");
        wait(0.1);
        EXPECT_EQ(get("lockOutOverlay.visible"), "true") << "while the gun moves";
        wait(0.1);
        EXPECT_EQ(get("lockOutOverlay.visible"), "false");
        for (const auto& option : options) {
            const bool on = option.byDefault != c.opposite;
            EXPECT_EQ(get(std::string("stage_CoachGun.") + option.field), on ? "true" : "false") << option.field;
            EXPECT_EQ(get(onSecondPage(option.box) + ".currentFrame"), on ? "2" : "1") << option.box;
        }
        EXPECT_EQ(get("cameraAccessNeeded"), c.opposite ? "true" : "false");
        TearDown();
        SetUp();
    }
}

// The gun takes its resting x again a quarter second after the build,
// after the tween's end took it.
TEST_F(WeaponMenuConstructionTest, TheCoachGunTakesItsRestingXAtAQuarterSecond)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kCoachGun));
    wait(0.22);
    EXPECT_NEAR(number("stage_CoachGun.stageGunX"), kCoachGun.wide[0], 1e-9);
    EXPECT_TRUE(inCore([&] { write(value("stage_CoachGun"), "x", razuvez::intAtom(500)); }));
    wait(0.05);
    EXPECT_EQ(get("stage_CoachGun.stageGunX"), "500");
    EXPECT_EQ(press("zoomIn"), "true");
    EXPECT_EQ(press(onFirstPage("settings_btn_Lefty")), "true");
    EXPECT_NEAR(number("stage_CoachGun.x"), number("stage.stageWidth") - kCoachGun.tight[0], 1e-9)
        << "the tight layout's left-handed x by default";
}

struct Registration {
    const char* source;  // a path from the main timeline; "app" is the application object
    const char* type;
};

// Every source and event a weapon's menu listens to, whatever the weapon.
constexpr Registration kCommonRegistrations[] = {
    {"gear_Settings", "click"},
    {"settings_Menu_All.settings_tab_01", "mouseDown"},
    {"settings_Menu_All.settings_tab_02", "mouseDown"},
    {"settings_Menu_All.settings_tab_Options_01.settings_btn_Hints", "mouseDown"},
    {"settings_Menu_All.settings_tab_Options_01.settings_btn_Dim", "mouseDown"},
    {"settings_Menu_All.settings_tab_Options_01.settings_btn_Lefty", "mouseDown"},
    {"settings_Menu_All.settings_tab_Options_01.settings_btn_rotation_01", "mouseDown"},
    {"settings_Menu_All.settings_tab_Options_01.settings_btn_rotation_04", "mouseDown"},
    {"settings_Menu_All.settings_tab_Options_02.settings_btn_Zephyl", "mouseDown"},
    {"settings_Menu_All.settings_tab_Options_02.settings_btn_Smoke", "mouseDown"},
    {"zoomIn", "mouseDown"},
    {"zoomOut", "mouseDown"},
    {"settings_Menu_All.settings_tab_Options_01.settings_btn_ScaleUp", "mouseDown"},
    {"settings_Menu_All.settings_tab_Options_01.settings_btn_ScaleUp", "mouseUp"},
    {"settings_Menu_All.settings_tab_Options_01.settings_btn_ScaleUp", "mouseOut"},
    {"settings_Menu_All.settings_tab_Options_01.settings_btn_ScaleDown", "mouseDown"},
    {"settings_Menu_All.settings_tab_Options_01.settings_btn_ScaleDown", "mouseUp"},
    {"settings_Menu_All.settings_tab_Options_01.settings_btn_ScaleDown", "mouseOut"},
    {"stage", "mouseUp"},
    {"stage", "rollOut"},
    {"warningSymbols", "mouseDown"},
    {"settings_Menu_All.settings_btn_Save", "click"},
    {"settings_Menu_All.settings_btn_Cancel", "click"},
    {"settings_Menu_All.settings_btn_Back", "click"},
    {"app", "keyUp"},
    {"", "enterFrame"},
};

class WeaponMenuListenerTest : public WeaponMenuFixture {
protected:
    // An object that takes a check box's frame changes but no listener.
    Atom standIn()
    {
        const Atom box = construct("Object");
        EXPECT_TRUE(inCore([&] { write(box, "gotoAndStop", read(lookUp("Math"), "abs")); })) << raisedText;
        return box;
    }

    bool registered(const std::string& source, const char* type)
    {
        // The selection screen the menu goes back to listens to the stage too.
        if (source == "stage") {
            for (const coreplayer::api::ListenerEntry* entry : entries(value("stage"), type)) {
                const razuvez::MethodClosure* closure = closureOf(entry);
                if (!closure || closure->effectiveReceiver() != root())
                    return true;
            }
            return false;
        }
        if (source != "app")
            return listens(source, type);
        std::string answer;
        const Atom target = application();
        EXPECT_TRUE(inCore([&] {
            Atom argv[] = {target, string(type)};
            answer = text(razuvez::atomObject(read(target, "hasEventListener"))->call(1, argv));
        }));
        return answer == "true";
    }

    Atom dispatcher(const std::string& source)
    {
        if (source == "app")
            return application();
        return source.empty() ? root() : value(source);
    }

    // The registrations of the type on the target at priority 0, of the
    // target and bubbling phases or of the capture phase.
    std::vector<coreplayer::api::ListenerEntry*> entries(Atom target, const char* type, bool capture = false)
    {
        std::vector<coreplayer::api::ListenerEntry*> found;
        auto* object = coreplayer::api::EventDispatcherObject::fromObject(razuvez::atomObject(target));
        EXPECT_NE(object, nullptr) << type;
        coreplayer::api::ListenerList* list =
            object ? object->findListenerList(core->internCString(type), capture, 0, false, false) : nullptr;
        for (uint32_t index = 0; list && index < list->length(); ++index)
            found.push_back(list->at(index));
        return found;
    }

    static razuvez::MethodClosure* closureOf(const coreplayer::api::ListenerEntry* entry)
    {
        razuvez::VmObject* listener = entry->liveListener();
        return listener ? listener->asMethodClosure() : nullptr;
    }

    std::optional<Atom> menuHeardBy(Atom target, const char* type)
    {
        for (const coreplayer::api::ListenerEntry* entry : entries(target, type)) {
            if (const razuvez::MethodClosure* closure = closureOf(entry))
                return closure->effectiveReceiver();
        }
        return std::nullopt;
    }

    // Whether the menu's one listener of the type on the target is held weakly.
    bool heldWeakly(Atom target, const char* type, Atom menu)
    {
        std::vector<bool> weak;
        for (const coreplayer::api::ListenerEntry* entry : entries(target, type)) {
            const razuvez::MethodClosure* closure = closureOf(entry);
            if (closure && closure->effectiveReceiver() == menu)
                weak.push_back(closure->isWeak());
        }
        EXPECT_EQ(weak.size(), 1u) << type;
        return !weak.empty() && weak.front();
    }

    void expectRegistrations(const MenuWeapon& weapon, bool present)
    {
        for (const Registration& r : kCommonRegistrations)
            EXPECT_EQ(registered(r.source, r.type), present) << r.source << " " << r.type;
        EXPECT_EQ(listens(onSecondPage("settings_btn_UnlimitedAmmo"), "mouseDown"), present && weapon.unlimitedAmmo);
        EXPECT_EQ(listens(onSecondPage("settings_btn_AutoReload"), "mouseDown"), present && weapon.reloadOptions);
        EXPECT_EQ(listens(onSecondPage("settings_btn_Accel"), "mouseDown"), present && weapon.reloadOptions);
    }
};

TEST_F(WeaponMenuListenerTest, EachMenuHearsItsOwnOptionsAndLeavingTakesEveryListenerOff)
{
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    for (const MenuWeapon* weapon : kEnterableWeapons) {
        SCOPED_TRACE(weapon->label);
        enter(*weapon);
        expectRegistrations(*weapon, true);
        EXPECT_EQ(listens(weapon->clipField, "mouseDown"), true);
        EXPECT_EQ(click("settings_Menu_All.settings_btn_Back"), "true");
        // The shared clips are off the stage now but keep their objects.
        expectRegistrations(*weapon, false);
        runFrames(1);
    }
}

// Only the gear's, the timer's and the main timeline's listeners hold the
// menu: after a full collection the weakly heard buttons still answer.
TEST_F(WeaponMenuListenerTest, TheMenuOutlivesAFullCollection)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kFlintlock));
    collectAll();
    collectAll();
    EXPECT_EQ(click("gear_Settings"), "true");
    EXPECT_EQ(get("settings_Menu_All.visible"), "true");
    EXPECT_EQ(press("settings_Menu_All.settings_tab_02"), "true");
    EXPECT_EQ(get(std::string(kSecondPage) + ".visible"), "true");
    EXPECT_EQ(press(onSecondPage("settings_btn_Smoke")), "true");
    EXPECT_EQ(get("stage_Flintlock.simulateSmokeEffects"), "true");
}

// Only the gear, the size timer and the main timeline hold the menu: every
// other registration is weak.
TEST_F(WeaponMenuListenerTest, OnlyTheGearTheSizeTimerAndTheFrameListenerHoldTheMenuStrongly)
{
    ASSERT_NO_FATAL_FAILURE(startOn(kFlintlock));
    const std::optional<Atom> menu = menuHeardBy(dispatcher("gear_Settings"), "click");
    ASSERT_TRUE(menu);
    for (const Registration& r : kCommonRegistrations) {
        const std::string source = r.source;
        const bool strong = source == "gear_Settings" || source.empty();
        EXPECT_EQ(heldWeakly(dispatcher(source), r.type, *menu), !strong) << source << " " << r.type;
    }
    Atom timer = razuvez::undefinedAtom;
    ASSERT_TRUE(inCore([&] { timer = read(*menu, "scaleTimer"); }));
    EXPECT_EQ(heldWeakly(timer, "timer", *menu), false);
}

// Every menu's listeners, in the order the build registers them: the
// source down a path from the main timeline ("app" the application object,
// "timer" the menu's size timer, "gun" the weapon clip), whether it holds
// the menu strongly, and which menus have it.
enum class Has { Every, UnlimitedAmmo, ReloadOptions };

struct Row {
    const char* source;
    const char* type;
    bool strong;
    Has has = Has::Every;
};

constexpr const char* kUnlimitedBox = "settings_Menu_All.settings_tab_Options_02.settings_btn_UnlimitedAmmo";
constexpr const char* kHintsBox = "settings_Menu_All.settings_tab_Options_01.settings_btn_Hints";
constexpr const char* kTorchBox = "settings_Menu_All.settings_tab_Options_02.settings_btn_Zephyl";
constexpr const char* kReloadBox = "settings_Menu_All.settings_tab_Options_02.settings_btn_AutoReload";
constexpr const char* kAccelBox = "settings_Menu_All.settings_tab_Options_02.settings_btn_Accel";
constexpr const char* kScaleUpButton = "settings_Menu_All.settings_tab_Options_01.settings_btn_ScaleUp";
constexpr const char* kScaleDownButton = "settings_Menu_All.settings_tab_Options_01.settings_btn_ScaleDown";
constexpr const char* kSaveButton = "settings_Menu_All.settings_btn_Save";
constexpr const char* kBackButton = "settings_Menu_All.settings_btn_Back";

constexpr Row kRows[] = {
    {"gear_Settings", "click", true},
    {"settings_Menu_All.settings_tab_01", "mouseDown", false},
    {"settings_Menu_All.settings_tab_02", "mouseDown", false},
    {kUnlimitedBox, "mouseDown", false, Has::UnlimitedAmmo},
    {kHintsBox, "mouseDown", false},
    {"settings_Menu_All.settings_tab_Options_01.settings_btn_Dim", "mouseDown", false},
    {"settings_Menu_All.settings_tab_Options_01.settings_btn_Lefty", "mouseDown", false},
    {"settings_Menu_All.settings_tab_Options_01.settings_btn_rotation_01", "mouseDown", false},
    {"settings_Menu_All.settings_tab_Options_01.settings_btn_rotation_02", "mouseDown", false},
    {"settings_Menu_All.settings_tab_Options_01.settings_btn_rotation_03", "mouseDown", false},
    {"settings_Menu_All.settings_tab_Options_01.settings_btn_rotation_04", "mouseDown", false},
    {kTorchBox, "mouseDown", false},
    {"settings_Menu_All.settings_tab_Options_02.settings_btn_Smoke", "mouseDown", false},
    {kReloadBox, "mouseDown", false, Has::ReloadOptions},
    {kAccelBox, "mouseDown", false, Has::ReloadOptions},
    {"zoomIn", "mouseDown", false},
    {"zoomOut", "mouseDown", false},
    {kScaleUpButton, "mouseDown", false},
    {kScaleUpButton, "mouseUp", false},
    {kScaleUpButton, "mouseOut", false},
    {kScaleDownButton, "mouseDown", false},
    {kScaleDownButton, "mouseUp", false},
    {kScaleDownButton, "mouseOut", false},
    {"timer", "timer", true},
    {"gun", "mouseDown", false},
    {"stage", "mouseUp", false},
    {"stage", "rollOut", false},
    {"warningSymbols", "mouseDown", false},
    {kSaveButton, "click", false},
    {"settings_Menu_All.settings_btn_Cancel", "click", false},
    {kBackButton, "click", false},
    {"app", "keyDown", false},
    {"app", "keyUp", false},
    {"", "enterFrame", true},
};

bool hasRow(const MenuWeapon& weapon, const Row& row)
{
    switch (row.has) {
    case Has::Every: return true;
    case Has::UnlimitedAmmo: return weapon.unlimitedAmmo;
    case Has::ReloadOptions: return weapon.reloadOptions;
    }
    return false;
}

// Where a second build over the screen stops: what it reads is taken away
// (it stops with 1009 there), or a check box, which the options' update
// only turns to a frame, is swapped for an object that cannot be listened
// to (it stops with 1006 at the box's own row).
struct Cut {
    const char* path;   // down a path from the main timeline; null: nothing changed
    bool swapped;       // a stand-in in place of the check box, not nothing
    size_t firstAbsent; // the first row of the table the build does not reach
};

constexpr Cut kWhole{nullptr, false, std::size(kRows)};
constexpr Cut kWithoutStore{"mySharedObject", false, 3};
constexpr Cut kUnlimitedSwapped{kUnlimitedBox, true, 3};
constexpr Cut kHintsSwapped{kHintsBox, true, 4};
constexpr Cut kTorchSwapped{kTorchBox, true, 11};
constexpr Cut kReloadSwapped{kReloadBox, true, 13};
constexpr Cut kAccelSwapped{kAccelBox, true, 14};
constexpr Cut kWithoutScaleUp{kScaleUpButton, false, 17};
constexpr Cut kWithoutScaleDown{kScaleDownButton, false, 20};
constexpr Cut kWithoutSave{kSaveButton, false, 28};
constexpr Cut kWithoutBack{kBackButton, false, 30};

// A second build over the screen, changed at one point, stops there: the
// rows before that point are its listeners and none after, so the rows go
// on in the table's order. A menu without an option neither listens to its
// box nor stops at it. Each registration is made once, at priority 0, not
// for capture, weakly but for the gear, the size timer and the frame
// listener.
TEST_F(WeaponMenuListenerTest, TheRowsAreRegisteredInOrderWeaklyButThreeAtPriorityZeroWithoutCapture)
{
    const struct {
        const MenuWeapon* weapon;
        const char* builder;
        std::vector<Cut> cuts;
    } builds[] = {
        {&kCoachGun, "coachGunMenuBuild",
         {kWhole, kWithoutStore, kUnlimitedSwapped, kHintsSwapped, kTorchSwapped, kReloadSwapped, kAccelSwapped,
          kWithoutScaleUp, kWithoutScaleDown, kWithoutSave, kWithoutBack}},
        {&kFlintlock, "FlintlockMenuBuild", {kWhole, kWithoutStore, kUnlimitedSwapped, kReloadSwapped, kWithoutSave}},
        {&kRifle, "M1873MenuBuild", {kWhole, kUnlimitedSwapped, kHintsSwapped, kAccelSwapped, kWithoutBack}},
        {&kRevolver, "ColtSAAMenuBuild", {kWhole, kUnlimitedSwapped, kHintsSwapped, kWithoutScaleDown}},
        {&kCapRevolver, "ColtNavyMenuBuild",
         {kWhole, kWithoutStore, kWithoutScaleUp, kWithoutScaleDown, kWithoutSave, kWithoutBack}},
        {&kBlunderbuss, "BlunderbussMenuBuild",
         {kWhole, kWithoutStore, kWithoutScaleUp, kWithoutScaleDown, kWithoutSave, kWithoutBack}},
    };
    for (const auto& b : builds) {
        for (const Cut& c : b.cuts) {
            SCOPED_TRACE(std::string(b.builder) + (c.swapped ? " with a stand-in for " : " without ") +
                         (c.path ? c.path : "nothing"));
            ASSERT_NO_FATAL_FAILURE(startOn(*b.weapon));
            const std::optional<Atom> first = menuHeardBy(dispatcher("gear_Settings"), "click");
            ASSERT_TRUE(first);
            // A box the menu has no row for stops nothing.
            const bool stops = c.path && (!c.swapped || hasRow(*b.weapon, kRows[c.firstAbsent]));
            if (c.path) {
                const std::string path = c.path;
                const size_t dot = path.rfind('.');
                if (dot != std::string::npos)
                    EXPECT_EQ(callOn(path.substr(0, dot), "removeChild", {value(path)}).substr(0, 8), "[object ");
                setPath(path, c.swapped ? standIn() : razuvez::nullObjectAtom);
            }
            const std::string built = call(b.builder);
            if (stops)
                EXPECT_EQ(built.substr(0, 22), c.swapped ? "TypeError: Error #1006" : "TypeError: Error #1009");
            else
                EXPECT_EQ(built, "undefined");
            // The second build's menu, beside the first at the gear.
            std::optional<Atom> second;
            for (const coreplayer::api::ListenerEntry* entry : entries(dispatcher("gear_Settings"), "click")) {
                const razuvez::MethodClosure* closure = closureOf(entry);
                if (closure && closure->effectiveReceiver() != *first)
                    second = closure->effectiveReceiver();
            }
            ASSERT_TRUE(second);
            for (size_t row = 0; row < std::size(kRows); ++row) {
                const Row& r = kRows[row];
                SCOPED_TRACE(std::string(r.source) + " " + r.type);
                const std::string source = r.source;
                Atom target = razuvez::undefinedAtom;
                if (source == "timer")
                    EXPECT_TRUE(inCore([&] { target = read(*second, "scaleTimer"); }));
                else
                    target = dispatcher(source == "gun" ? b.weapon->clipField : source);
                std::vector<bool> weak;
                if (!razuvez::isNullOrUndefined(target) && !(c.swapped && source == c.path)) {
                    for (const coreplayer::api::ListenerEntry* entry : entries(target, r.type)) {
                        const razuvez::MethodClosure* closure = closureOf(entry);
                        if (closure && closure->effectiveReceiver() == *second)
                            weak.push_back(closure->isWeak());
                    }
                    for (const coreplayer::api::ListenerEntry* entry : entries(target, r.type, true)) {
                        const razuvez::MethodClosure* closure = closureOf(entry);
                        EXPECT_FALSE(closure && closure->effectiveReceiver() == *second) << "for capture";
                    }
                }
                const bool reached = row < c.firstAbsent || !stops;
                ASSERT_EQ(weak.size(), reached && hasRow(*b.weapon, r) ? 1u : 0u) << "row " << row + 1;
                if (!weak.empty())
                    EXPECT_EQ(weak.front(), !r.strong);
            }
            TearDown();
            SetUp();
        }
    }
}

TEST_F(WeaponMenuConstructionTest, WithoutATorchItsSwitchAndLabelAreHidden)
{
    for (const bool supported : {false, true}) {
        SCOPED_TRACE(supported);
        ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
        set("cameraZephylIsSupported", razuvez::booleanAtom(supported));
        enter(kRevolver);
        const char* shown = supported ? "true" : "false";
        EXPECT_EQ(get(onSecondPage("settings_btn_Zephyl") + ".visible"), shown);
        EXPECT_EQ(get(onSecondPage("settings_txt_Zephyl") + ".visible"), shown);
        EXPECT_EQ(click("settings_Menu_All.settings_btn_Back"), "true");
        TearDown();
        SetUp();
    }
}

// A panel without its dim switch: a second build over the screen stops with
// the runtime's null-reference error where it first reads the switch, the
// steps before it done, and the player goes on.
TEST_F(WeaponMenuConstructionTest, AMissingSwitchStopsTheBuildWhereItIsRead)
{
    const struct {
        const MenuWeapon* weapon;
        const char* builder;
    } cases[] = {{&kFlintlock, "FlintlockMenuBuild"}, {&kCapRevolver, "ColtNavyMenuBuild"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.builder);
        const std::string gun = c.weapon->clipField;
        ASSERT_NO_FATAL_FAILURE(startOn(*c.weapon));
        EXPECT_EQ(callOn(kFirstPage, "removeChild", {value(onFirstPage("settings_btn_Dim"))}).substr(0, 8), "[object ");
        EXPECT_TRUE(inCore([&] { write(value(kFirstPage), "settings_btn_Dim", razuvez::nullObjectAtom); }));
        store("showHintsData", razuvez::intAtom(2));
        EXPECT_EQ(call(c.builder).substr(0, 22), "TypeError: Error #1009");
        // The hints, applied just before the dim switch, follow the store.
        EXPECT_EQ(get("warningSymbols.visible"), "false");
        EXPECT_EQ(get(onFirstPage("settings_btn_Hints") + ".currentFrame"), "1");
        // The size buttons' rows come after: a held button grows the gun by
        // the first menu's timer alone.
        wait(0.2);
        const double width = number(gun + ".width");
        EXPECT_EQ(press(onFirstPage("settings_btn_ScaleUp")), "true");
        wait(1);
        EXPECT_EQ(mouse(onFirstPage("settings_btn_ScaleUp"), "mouseUp"), "true");
        EXPECT_NEAR(number(gun + ".width") / width, 1.2202, 0.0005);
        runFrames(30);
        EXPECT_EQ(get("currentFrameLabel"), c.weapon->label) << "the player runs on";
        TearDown();
        SetUp();
    }
}

} // namespace
} // namespace vyr::game::test
