// A weapon screen's option menu: one object per visit, made by the weapon's
// builder on the main timeline, which binds the shared panel clips, hooks
// its operations to them in one table of listeners and takes every one of
// them off again when the screen is left.

#include <iterator>
#include <string>

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/menus/WeaponMenuState.h"
#include "vm/abc/Traits.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace classes = block::classes;
namespace methods = block::methods;

// Builds and tears down the option menu of one weapon visit. A builder called on the main timeline
// constructs the script object with main and the weapon's number, then calls build, which binds
// the clips, loads the options and registers the listener rows between those steps. Each row names
// its event and operation as text, and sourceOf and eventType do their lookups both when
// registering and when removing, so the two must find the same objects. removeEverythingAndGoBack
// ends the visit: it stops movement, removes listeners, empties the timeline and only then changes
// its frame.
constexpr int32_t kScaleTimerMilliseconds = 50;
// Longer than the 0.2 seconds of the gun's layout tween, which build starts in the same pass, so
// the call finds the gun at its final place.
constexpr double kStageXDelay = 0.25;
constexpr double kEmptyingDelay = 0.2;
constexpr char kKillingLine[] =
    "killing all event monitors!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";

enum class Source { Gear, Panel, FirstPage, SecondPage, ZoomIn, ZoomOut, Timer, Gun, Stage, Symbols, Application, Main };

struct Listener {
    // The number that registerRows and removeRow select by. Listeners that share one are added and
    // removed together, as the mouse-up and mouse-out of row 19.
    int32_t row;
    Source source;
    const char* child;
    const char* eventClass;
    // The name of the constant on the event class, such as MOUSE_DOWN, not the string that it
    // holds.
    const char* eventType;
    const char* operation;
    // Passed on as the weak-reference flag. A row with false keeps the menu alive from its source
    // until removeRow takes it off.
    bool weak;
    // Tested with the weapon's kind on adding and on removing alike, so a row that was never added
    // is not looked up later.
    Offered offered = Offered::Always;
};

// In the order they are registered; a row of two events registers twice.
constexpr Listener kListeners[] = {
    {1, Source::Gear, nullptr, "MouseEvent", "CLICK", "clickToLoadMenu", false},
    {2, Source::Panel, "settings_tab_01", "MouseEvent", "MOUSE_DOWN", "switchToTab01", true},
    {3, Source::Panel, "settings_tab_02", "MouseEvent", "MOUSE_DOWN", "switchToTab02", true},
    {4, Source::SecondPage, "settings_btn_UnlimitedAmmo", "MouseEvent", "MOUSE_DOWN", "switchUnlimitedAmmo", true,
     Offered::UnlimitedAmmo},
    {5, Source::FirstPage, "settings_btn_Hints", "MouseEvent", "MOUSE_DOWN", "switchShowHints", true},
    {6, Source::FirstPage, "settings_btn_Dim", "MouseEvent", "MOUSE_DOWN", "switchDimGear", true},
    {7, Source::FirstPage, "settings_btn_Lefty", "MouseEvent", "MOUSE_DOWN", "switchLeftyFlip", true},
    {8, Source::FirstPage, "settings_btn_rotation_01", "MouseEvent", "MOUSE_DOWN", "switchRotation01", true},
    {9, Source::FirstPage, "settings_btn_rotation_02", "MouseEvent", "MOUSE_DOWN", "switchRotation02", true},
    {10, Source::FirstPage, "settings_btn_rotation_03", "MouseEvent", "MOUSE_DOWN", "switchRotation03", true},
    {11, Source::FirstPage, "settings_btn_rotation_04", "MouseEvent", "MOUSE_DOWN", "switchRotation04", true},
    {12, Source::SecondPage, "settings_btn_Zephyl", "MouseEvent", "MOUSE_DOWN", "switchEnableCamera", true},
    {13, Source::SecondPage, "settings_btn_Smoke", "MouseEvent", "MOUSE_DOWN", "switchSmokeEffects", true},
    {14, Source::SecondPage, "settings_btn_AutoReload", "MouseEvent", "MOUSE_DOWN", "switchAutoReload", true,
     Offered::ReloadOptions},
    {15, Source::SecondPage, "settings_btn_Accel", "MouseEvent", "MOUSE_DOWN", "switchAccelerometerControl", true,
     Offered::ReloadOptions},
    {16, Source::ZoomIn, nullptr, "MouseEvent", "MOUSE_DOWN", "clickToZoomIn", true},
    {17, Source::ZoomOut, nullptr, "MouseEvent", "MOUSE_DOWN", "clickToZoomOut", true},
    {18, Source::FirstPage, "settings_btn_ScaleUp", "MouseEvent", "MOUSE_DOWN", "scaleUpGunStart", true},
    {19, Source::FirstPage, "settings_btn_ScaleUp", "MouseEvent", "MOUSE_UP", "scaleUpGunStop", true},
    {19, Source::FirstPage, "settings_btn_ScaleUp", "MouseEvent", "MOUSE_OUT", "scaleUpGunStop", true},
    {20, Source::FirstPage, "settings_btn_ScaleDown", "MouseEvent", "MOUSE_DOWN", "scaleDownGunStart", true},
    {21, Source::FirstPage, "settings_btn_ScaleDown", "MouseEvent", "MOUSE_UP", "scaleDownGunStop", true},
    {21, Source::FirstPage, "settings_btn_ScaleDown", "MouseEvent", "MOUSE_OUT", "scaleDownGunStop", true},
    {22, Source::Timer, nullptr, "TimerEvent", "TIMER", "scaleUpAndDown", false},
    {23, Source::Gun, nullptr, "MouseEvent", "MOUSE_DOWN", "dragStartStageGun", true},
    {24, Source::Stage, nullptr, "MouseEvent", "MOUSE_UP", "dragEndStageGun", true},
    {24, Source::Stage, nullptr, "MouseEvent", "ROLL_OUT", "dragEndStageGun", true},
    {25, Source::Symbols, nullptr, "MouseEvent", "MOUSE_DOWN", "dragStartWarningSymbols", true},
    {26, Source::Panel, "settings_btn_Save", "MouseEvent", "CLICK", "saveOptions", true},
    {26, Source::Panel, "settings_btn_Cancel", "MouseEvent", "CLICK", "cancelOptions", true},
    {26, Source::Panel, "settings_btn_Back", "MouseEvent", "CLICK", "backToSelectionScreen", true},
    {27, Source::Application, nullptr, "KeyboardEvent", "KEY_DOWN", "onKeyDown", true},
    {28, Source::Application, nullptr, "KeyboardEvent", "KEY_UP", "onMenuKeyUp", true},
    {29, Source::Main, nullptr, "Event", "ENTER_FRAME", "zl_warningSymbols", false},
};

// The rows in the order leaving takes them off, the device keys last of all.
constexpr int32_t kRemovalOrder[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 4, 12, 13, 14, 15,
                                     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 29};
// Kept apart because they can wait: their source is the application object, which is found without
// the clips, so it still resolves after main has been emptied and has changed frame.
constexpr int32_t kKeyRows[] = {27, 28};

// Reads the clips from the menu's fields at each call and keeps nothing, so a field must be filled
// before its rows are registered and unchanged until they are removed.
Atom sourceOf(WeaponMenuState& menu, const Listener& listener)
{
    CompiledFrame& frame = menu.frame();
    switch (listener.source) {
    case Source::Gear: return menu.get("gearSettings");
    case Source::Panel: return menu.panelChild(listener.child);
    case Source::FirstPage: return menu.onFirstPage(listener.child);
    case Source::SecondPage: return menu.onSecondPage(listener.child);
    case Source::ZoomIn: return menu.get("zoomIn_Btn");
    case Source::ZoomOut: return menu.get("zoomOut_Btn");
    case Source::Timer: return menu.get("scaleTimer");
    case Source::Gun: return menu.get("stageGun");
    case Source::Stage: return menu.stage();
    case Source::Symbols: return menu.get("warningSymbols");
    case Source::Application:
        return field(frame, definition(frame, "zephyl.desktop", "NativeApplication"), "nativeApplication");
    case Source::Main: break;
    }
    return menu.main();
}

Atom eventType(WeaponMenuState& menu, const Listener& listener)
{
    return field(menu.frame(), definition(menu.frame(), "zephyl.events", listener.eventClass), listener.eventType);
}

// Both ends of the range are included. Rows 22 to 26 make eight listeners, since row 24 holds two
// and row 26 three.
void registerRows(WeaponMenuState& menu, int32_t first, int32_t last)
{
    CompiledFrame& frame = menu.frame();
    for (const Listener& listener : kListeners) {
        if (listener.row < first || listener.row > last || !offers(menu.kind(), listener.offered))
            continue;
        // The last three arguments are capture off, priority 0 and the weak flag. Removal has to
        // pass the same capture value, or it would miss the listener.
        frame.callProperty(frame.publicName("addEventListener"), sourceOf(menu, listener), eventType(menu, listener),
                           menu.operation(listener.operation), razuvez::falseAtom, razuvez::intAtom(0),
                           razuvez::booleanAtom(listener.weak));
    }
}

// removeEventListener matches by type, function and phase; operation gives the same method bound
// to the same menu, which counts as the same function. A listener that is not registered is passed
// over without an error.
void removeRow(WeaponMenuState& menu, int32_t row)
{
    CompiledFrame& frame = menu.frame();
    for (const Listener& listener : kListeners) {
        if (listener.row != row || !offers(menu.kind(), listener.offered))
            continue;
        frame.callProperty(frame.publicName("removeEventListener"), sourceOf(menu, listener),
                           eventType(menu, listener), menu.operation(listener.operation), razuvez::falseAtom);
    }
}

Atom construct(VmObject* self, VmObject* main, int32_t weapon, MethodEnv* env)
{
    // Slot defaults go in before the fields are written; afterwards they would wipe main and
    // weapon.
    env->method()->declaringTraits()->initSlotDefaults(self, env->toplevel());
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    menu.put("main", valueOf(main));
    // WeaponMenuState::kind reads this number on each call, so it must be set before build and
    // stay unchanged for the visit.
    menu.putInteger("weapon", weapon);
    return razuvez::undefinedAtom;
}

// Main names some clips differently from the menu, and the gun's name depends on the weapon. The
// later steps use the menu's names, so this runs before them.
void bindClips(WeaponMenuState& menu)
{
    menu.put("settingsMenu", menu.mainMember("settings_Menu_All"));
    menu.put("gearSettings", menu.mainMember("gear_Settings"));
    menu.put("zoomIn_Btn", menu.mainMember("zoomIn"));
    menu.put("zoomOut_Btn", menu.mainMember("zoomOut"));
    menu.put("stageGun", menu.mainMember(menu.kind().clipField));
    menu.put("warningSymbols", menu.mainMember("warningSymbols"));
}

// The click listener of row 12 is still added, but a clip that is not visible gets no mouse
// events.
void hideTorchSwitchWithoutTorch(WeaponMenuState& menu)
{
    if (menu.frame().toBoolean(menu.mainMember("cameraZephylIsSupported")))
        return;
    menu.setVisible(menu.onSecondPage("settings_btn_Zephyl"), false);
    menu.setVisible(menu.onSecondPage("settings_txt_Zephyl"), false);
}

void makeScaleTimer(WeaponMenuState& menu)
{
    CompiledFrame& frame = menu.frame();
    // A repeat count of 0 lets the timer run until it is stopped. It is only created here;
    // startScaling starts it.
    menu.put("scaleTimer", frame.construct(definition(frame, "zephyl.utils", "Timer"),
                                           razuvez::intAtom(kScaleTimerMilliseconds), razuvez::intAtom(0)));
}

Atom build(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    menu.putFlag("placementDragActive", false);
    bindClips(menu);
    setField(frame, menu.get("stageGun"), "mouseChildren", razuvez::trueAtom);
    setField(frame, menu.get("warningSymbols"), "mouseChildren", razuvez::falseAtom);
    setField(frame, menu.get("warningSymbols"), "mouseEnabled", razuvez::falseAtom);
    // Starts each visit in the wide layout, and has to come before UpdateSizeAndLocation reads it.
    menu.putFlag("zoomedOnGun", false);
    menu.setVisible(menu.panel(), false);
    hideTorchSwitchWithoutTorch(menu);
    menu.showFrame(menu.panelChild("settings_tab_01"), text(frame, "Active"));
    menu.showFrame(menu.panelChild("settings_tab_02"), text(frame, "Deactive"));
    menu.putInteger("activeTab", 1);
    menu.run("switchTabs");
    registerRows(menu, 1, 3);
    // Hands over the gun's function itself, not the result of a call. For neither hand there is no
    // layout tween whose end would call it, so this delayed call then does the update alone.
    menu.delayedCall(kStageXDelay, field(frame, menu.get("stageGun"), "updateTrelbowStageX"));
    menu.run("loadSharedObjects");
    menu.run("UpdateSizeAndLocation");
    menu.run("UpdateCheckboxes");
    registerRows(menu, 4, 21);
    // Row 22 listens to this timer, so it must exist before the next range is registered.
    makeScaleTimer(menu);
    registerRows(menu, 22, 26);
    menu.put("menuIsActive", razuvez::falseAtom);
    registerRows(menu, 27, 28);
    if (menu.kind().emptiedAtStart)
        menu.delayedCall(kEmptyingDelay, menu.operation("unloadMagOnStart"));
    registerRows(menu, 29, 29);
    return razuvez::undefinedAtom;
}

void makeInert(WeaponMenuState& menu)
{
    for (const char* clip : {"settingsMenu", "gearSettings", "zoomIn_Btn", "zoomOut_Btn", "stageGun", "warningSymbols"}) {
        // mouseEnabled covers just the clip itself; its children would still take clicks without
        // the second line.
        setField(menu.frame(), menu.get(clip), "mouseEnabled", razuvez::falseAtom);
        setField(menu.frame(), menu.get(clip), "mouseChildren", razuvez::falseAtom);
    }
}

void emptyClip(WeaponMenuState& menu, Atom clip, const char* line)
{
    CompiledFrame& frame = menu.frame();
    // Removing a child moves the others down, so index 0 is right each time; counting upwards
    // would skip every second child. The count is read again on each pass, and an empty clip is
    // left at once.
    while (frame.toInt32(field(frame, clip, "numChildren")) > 0) {
        frame.callProperty(frame.publicName("removeChildAt"), clip, razuvez::intAtom(0));
        trace(frame, text(frame, line));
    }
}

void releaseWeapon(WeaponMenuState& menu)
{
    CompiledFrame& frame = menu.frame();
    const char* clipField = menu.kind().clipField;
    // A weapon already gone leaves nothing to stop or empty; going on keeps
    // the way back to the selection and the key listeners' removal.
    const Atom clip = menu.mainMember(clipField);
    if (razuvez::isNullOrUndefined(clip))
        return;
    if (!razuvez::isNullOrUndefined(menu.get("stageGun"))) {
        menu.callOn(clip, "killAllEventMonitors");
        trace(frame, text(frame, kKillingLine));
    }
    emptyClip(menu, clip, "removing all children");
    frame.callProperty(frame.publicName("removeChild"), menu.main(), clip);
    // With the field null, a second call returns at the check above.
    setField(frame, menu.main(), clipField, razuvez::nullObjectAtom);
}

Atom removeEverythingAndGoBack(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    // Tweens go first: their callbacks work on clips that the steps below take apart.
    frame.callProperty(frame.publicName("killAll"), definition(frame, "com.glidekit", "FullTween"), razuvez::falseAtom,
                       razuvez::trueAtom, razuvez::trueAtom);
    menu.killTweensOf(menu.get("stageGun"));
    makeInert(menu);
    menu.callOn(menu.panelChild("selectionArrow"), "killAllTweens");
    // A size button still held would otherwise keep the timer ticking
    // with no one to hear it.
    menu.callOn(menu.get("scaleTimer"), "stop");
    // The listeners other than the key ones go before the clips are taken apart, so that their
    // events reach no operation in the middle of it, and while the stage and the pages can still
    // be looked up.
    for (int32_t row : kRemovalOrder)
        removeRow(menu, row);
    releaseWeapon(menu);
    // Takes the children that releaseWeapon left on main, before the timeline moves to another
    // frame.
    emptyClip(menu, menu.main(), "removing everything on stage");
    if (frame.toBoolean(menu.mainMember("cameraAccessNeeded"))) {
        menu.callOn(menu.main(), "zl_killZephylCall");
        setField(frame, menu.main(), "cameraAccessNeeded", razuvez::falseAtom);
    }
    // Both must hold: the kind's flag alone, or an advert edition with another kind, still goes to
    // weaponSelect.
    const bool advertEdition = menu.kind().advertLeavesHome && frame.toBoolean(menu.mainMember("adVersion"));
    menu.showFrame(menu.main(), text(frame, advertEdition ? "home" : "weaponSelect"));
    for (int32_t row : kKeyRows)
        removeRow(menu, row);
    return razuvez::undefinedAtom;
}

Atom backToSelectionScreen(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    menu.run("removeEverythingAndGoBack");
    return razuvez::undefinedAtom;
}

// The lever-action rifle opens empty: its round rests on the carrier, spent.
Atom unloadMagOnStart(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    const Atom gun = menu.get("stageGun");
    // The count, the round's place and frame and the two flags describe one state together;
    // changing only some of them would leave the gun contradicting itself.
    setField(frame, gun, "bulletCount", razuvez::intAtom(0));
    const Atom round = field(frame, gun, "mc_ChamberRound");
    setField(frame, round, "y", field(frame, gun, "stagingBulletY"));
    menu.showFrame(round, razuvez::intAtom(2));
    setField(frame, gun, "roundCanTweenUp", razuvez::falseAtom);
    setField(frame, gun, "roundHasEjected", razuvez::trueAtom);
    return razuvez::undefinedAtom;
}

// Each builder makes a fresh menu for its weapon and builds it.
Atom buildMenu(VmObject* main, MethodEnv* env, WeaponMenu weapon)
{
    CompiledFrame frame(env);
    const Atom menuClass = definition(frame, "TrelbowCuriovaApple_doc", "WeaponOptionMenu");
    // The weapon travels as its plain number, which construct stores and WeaponMenuState::kind
    // turns back into the weapon's settings.
    const Atom menu = frame.construct(menuClass, main->toAtom(), razuvez::intAtom(int32_t(weapon)));
    // No variable keeps the menu after this; the listeners registered with weak false hold it
    // until they are removed.
    frame.callProperty(frame.publicName("build"), menu);
    return razuvez::undefinedAtom;
}

Atom coachGunMenuBuild(VmObject* main, MethodEnv* env) { return buildMenu(main, env, WeaponMenu::CoachGun); }
Atom FlintlockMenuBuild(VmObject* main, MethodEnv* env) { return buildMenu(main, env, WeaponMenu::Flintlock); }
Atom M1873MenuBuild(VmObject* main, MethodEnv* env) { return buildMenu(main, env, WeaponMenu::M1873); }
Atom ColtSAAMenuBuild(VmObject* main, MethodEnv* env) { return buildMenu(main, env, WeaponMenu::ColtSAA); }
Atom ColtNavyMenuBuild(VmObject* main, MethodEnv* env) { return buildMenu(main, env, WeaponMenu::ColtNavy); }
Atom BlunderbussMenuBuild(VmObject* main, MethodEnv* env) { return buildMenu(main, env, WeaponMenu::Blunderbuss); }

#define VYR_MENU_METHOD(name) methods::TrelbowCuriovaApple_doc_WeaponOptionMenu_##name
#define VYR_MAIN_METHOD(name) methods::TrelbowCuriovaApple_doc_MainTimeline_##name

const GameBindings kWeaponOptionMenu{
    compiled<&coreplayer::api::classesScriptInit<classes::TrelbowCuriovaApple_doc_WeaponOptionMenu>>(
        VYR_MENU_METHOD(init)),
    compiled<&coreplayer::api::emptyClassInit>(VYR_MENU_METHOD(cinit)),
    compiled<&construct>(VYR_MENU_METHOD(iinit)),
    compiled<&build>(VYR_MENU_METHOD(build)),
    compiled<&removeEverythingAndGoBack>(VYR_MENU_METHOD(removeEverythingAndGoBack)),
    compiled<&backToSelectionScreen>(VYR_MENU_METHOD(backToSelectionScreen)),
    compiled<&unloadMagOnStart>(VYR_MENU_METHOD(unloadMagOnStart)),
    compiled<&coachGunMenuBuild>(VYR_MAIN_METHOD(coachGunMenuBuild)),
    compiled<&FlintlockMenuBuild>(VYR_MAIN_METHOD(FlintlockMenuBuild)),
    compiled<&M1873MenuBuild>(VYR_MAIN_METHOD(M1873MenuBuild)),
    compiled<&ColtSAAMenuBuild>(VYR_MAIN_METHOD(ColtSAAMenuBuild)),
    compiled<&ColtNavyMenuBuild>(VYR_MAIN_METHOD(ColtNavyMenuBuild)),
    compiled<&BlunderbussMenuBuild>(VYR_MAIN_METHOD(BlunderbussMenuBuild)),
};

#undef VYR_MENU_METHOD
#undef VYR_MAIN_METHOD

} // namespace

} // namespace vyr::game
