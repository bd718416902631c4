// A weapon menu's options: loaded from the game's store with their
// defaults, applied all at once to the screen and the weapon clip, toggled
// by the check boxes, saved by Save only and restored by Cancel. Two-state
// options are 1 on and 2 off; any other value applies nothing.

#include <cmath>
#include <csetjmp>
#include <string>

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/menus/OptionKeys.h"
#include "game/menus/WeaponMenuState.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/AotHelpers.h"
#include "vm/exec/CompiledTry.h"

namespace vyr::game {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Off is 2 and not 0, so a stored off converts to true. It is therefore not mistaken for a missing
// key on weapons where a false value counts as absent.
constexpr int32_t kOn = 1;
constexpr int32_t kOff = 2;
constexpr double kWarningSymbolX = 515.05;
constexpr int32_t kTubeCapacity = 15;
constexpr int32_t kUnlimitedTubeCapacity = 100000;

// One row drives both loading and saving of an option, so its key is built the same way in both
// directions.
struct Option {
    // Names the menu's own variable and is also the base of the store key.
    const char* variable;
    // Leaves the weapon's suffix out of the key, so the weapon menus share one stored value.
    bool sharedKey;
    // Taken when the store holds no usable number. For rotate180 it is a choice from 1 to 4, not
    // an on or off.
    int32_t missing;
    // The shared options are all offered Always, and loading relies on that: it checks this field
    // only for the options that are not shared.
    Offered offered;
};

// In the order they are loaded and saved.
constexpr Option kOptions[] = {
    {"showHints", true, kOn, Offered::Always},
    {"dimGear", true, kOff, Offered::Always},
    {"leftyFlip", true, kOff, Offered::Always},
    {"rotate180", true, 1, Offered::Always},
    {"unlimitedAmmo", false, kOff, Offered::UnlimitedAmmo},
    {"enableCameraZephyl", false, kOff, Offered::Always},
    {"smokeEffects", false, kOff, Offered::Always},
    {"autoReload", false, kOff, Offered::ReloadOptions},
    {"useAccelerometer", false, kOn, Offered::ReloadOptions},
};

std::string keyOf(const WeaponMenuKind& kind, const char* variable, bool shared = false)
{
    return optionKey(variable, shared ? "" : kind.keySuffix);
}

Atom storedValue(WeaponMenuState& menu, const std::string& key) { return menu.getNamed(menu.store(), key); }

// Sets the value in the store object; flushStore, called once at the end of saving, asks for it to
// be written out.
void storeValue(WeaponMenuState& menu, const std::string& key, Atom value)
{
    menu.putNamed(menu.store(), key, value);
}

// A stored value counts when it is there and a finite number; a stored 0
// is a value like any other.
bool storedNumber(WeaponMenuState& menu, const std::string& key, double& number)
{
    const Atom stored = storedValue(menu, key);
    // Has to come before the conversion: null converts to 0, which is finite and would pass for a
    // stored value.
    if (razuvez::isNullOrUndefined(stored))
        return false;
    number = menu.frame().toNumber(stored);
    // The number has been overwritten even when this is false, for example with NaN from a text
    // that is no number, so callers may use it only on true.
    return std::isfinite(number);
}

// Where a value that converts to false counts as absent, a 0, "" or false
// takes the default as a missing key does.
bool storedValueFor(WeaponMenuState& menu, const std::string& key, double& number)
{
    if (!menu.kind().falseIsAbsent)
        return storedNumber(menu, key, number);
    // With falseIsAbsent a stored 0 fails here and the default is used; without it the same 0 is
    // loaded as 0.
    return menu.frame().toBoolean(storedValue(menu, key)) && storedNumber(menu, key, number);
}

void loadOption(WeaponMenuState& menu, const Option& option)
{
    double stored = 0;
    const bool present = storedValueFor(menu, keyOf(menu.kind(), option.variable, option.sharedKey), stored);
    // A fraction is cut off, so 1.9 loads as 1. The range is not checked: a stored 7 is kept as 7,
    // and the code that applies the options has to refuse it.
    menu.putInteger(option.variable, present ? menu.frame().toInt32(menu.frame().toAtom(stored)) : option.missing);
}

// Ties a menu variable, which is also its key's base, to the GunPlacement member that supplies its
// default.
struct PlacementValue {
    const char* variable;
    bool tight;
    double GunPlacement::*member;
    // Marks the x for the left hand, which has no member of its own and is derived from the right
    // hand's x.
    bool flipped;
};

// Loading and saving both walk this table, so a new placement value needs only a row here. Each
// layout keeps an x for either hand, and a change of hand does not lose the other's place.
constexpr PlacementValue kPlacementValues[] = {
    {"tightZoomX", true, &GunPlacement::x, false},          {"tightZoomFlippedX", true, &GunPlacement::x, true},
    {"tightZoomY", true, &GunPlacement::y, false},          {"tightWidth", true, &GunPlacement::width, false},
    {"tightHeight", true, &GunPlacement::height, false},    {"wideZoomX", false, &GunPlacement::x, false},
    {"wideZoomFlippedX", false, &GunPlacement::x, true},    {"wideZoomY", false, &GunPlacement::y, false},
    {"wideWidth", false, &GunPlacement::width, false},      {"wideHeight", false, &GunPlacement::height, false},
};

double defaultPlacement(WeaponMenuState& menu, const PlacementValue& value)
{
    const GunPlacement& layout = value.tight ? menu.kind().tight : menu.kind().wide;
    const double number = layout.*value.member;
    // Mirrors the default x across the stage: 205 on a stage 1000 wide becomes 795. The stage's
    // width is read at load time, so the default follows the screen.
    return value.flipped ? menu.numberOf(menu.stage(), "stageWidth") - number : number;
}

// A layout group is whole from the defaults when its x is absent (where a
// false value counts as absent).
bool groupFromDefaults(WeaponMenuState& menu, const char* xVariable)
{
    // Only the presence of the x matters; the number read is dropped. Without falseIsAbsent this
    // is never true, and each value then falls back by itself.
    double stored = 0;
    return menu.kind().falseIsAbsent && !storedValueFor(menu, keyOf(menu.kind(), xVariable), stored);
}

// Each placement value falls back to its own default, so that one lost key
// cannot leave the gun without a size or a place.
void loadPlacement(WeaponMenuState& menu)
{
    const bool tightDefaults = groupFromDefaults(menu, "tightZoomX");
    const bool wideDefaults = groupFromDefaults(menu, "wideZoomX");
    for (const PlacementValue& value : kPlacementValues) {
        double stored = 0;
        const bool fromDefaults = value.tight ? tightDefaults : wideDefaults;
        // Inside a present group a stored 0 counts, even with falseIsAbsent. For the ColtNavy a
        // stored wideZoomX of 0 sends all five wide values to their defaults, while a stored
        // wideZoomY of 0 beside a valid x is kept.
        const bool present = !fromDefaults && storedNumber(menu, keyOf(menu.kind(), value.variable), stored);
        menu.putNumber(value.variable, present ? stored : defaultPlacement(menu, value));
    }
    // The panel's x decides for its y as well, in the same way as a gun layout's x does for its
    // group.
    const bool symbolDefaults = groupFromDefaults(menu, "warningSymbolX");
    double stored = 0;
    menu.putNumber("warningSymbolX",
                   !symbolDefaults && storedNumber(menu, keyOf(menu.kind(), "warningSymbolX"), stored)
                       ? stored
                       : kWarningSymbolX);
    // The default y comes from the main timeline and is put as it is held there, without
    // conversion to a number.
    menu.put("warningSymbolY", !symbolDefaults && storedNumber(menu, keyOf(menu.kind(), "warningSymbolY"), stored)
                                   ? menu.frame().toAtom(stored)
                                   : menu.mainMember("defaultYForWarningSymbol"));
}

// Fills the menu's variables and applies nothing; UpdateCheckboxes has to run afterwards for the
// screen and the gun to follow.
Atom loadSharedObjects(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    const WeaponMenuKind& kind = menu.kind();
    for (const Option& option : kOptions) {
        if (option.sharedKey)
            loadOption(menu, option);
    }
    loadPlacement(menu);
    for (const Option& option : kOptions) {
        // An option the weapon does not offer is not loaded, so its variable must not be relied on
        // for that weapon.
        if (!option.sharedKey && offers(kind, option.offered))
            loadOption(menu, option);
    }
    return razuvez::undefinedAtom;
}

// The layout shown now, taken from the gun and stored.
void saveLayout(WeaponMenuState& menu)
{
    const bool tight = menu.flag("zoomedOnGun");
    const Atom gun = menu.get("stageGun");
    CompiledFrame& frame = menu.frame();
    // layoutX gives null when the hand in use has no layout. The gun's x is then not captured, and
    // the x already held is stored again below.
    if (const char* x = menu.layoutX())
        menu.put(x, field(frame, gun, "x"));
    menu.put(tight ? "tightZoomY" : "wideZoomY", field(frame, gun, "y"));
    menu.put(tight ? "tightWidth" : "wideWidth", field(frame, gun, "width"));
    menu.put(tight ? "tightHeight" : "wideHeight", field(frame, gun, "height"));
    // Stores the five values of the layout shown, the other hand's x among them. The keys of the
    // layout not shown are left untouched.
    for (const PlacementValue& value : kPlacementValues) {
        if (value.tight == tight)
            storeValue(menu, keyOf(menu.kind(), value.variable), menu.get(value.variable));
    }
}

// The type the handler in flushStore catches. The cast is unchecked and relies on the built-in
// Error being a class closure.
razuvez::Traits* errorTraits(CompiledFrame& frame)
{
    return static_cast<razuvez::ClassClosure*>(frame.toplevel()->builtinClass(razuvez::builtin::classes::Error))
        ->instanceTraits();
}

// A store that cannot be written is told in the log; the options stay as
// the menu holds them.
void flushStore(WeaponMenuState& menu)
{
    CompiledFrame& frame = menu.frame();
    static constexpr razuvez::AotHandlerRecord kErrorHandler[] = {{0, 2, 0, 0, 0}};
    razuvez::Traits* const types[] = {errorTraits(frame)};
    razuvez::CompiledTry guard(frame, kErrorHandler, types);
    // A thrown error returns here a second time with a nonzero value. The jump runs no
    // destructors, so keep objects that need cleaning up out of this block, and do not change
    // locals in it that are read after the jump.
    if (_setjmp(guard.jmpbuf()) == 0) {
        guard.at(1);
        const Atom status = frame.callProperty(frame.publicName("flush"), menu.mainMember("mySharedObject"));
        // The guard is left before the status is looked at, so an error raised while logging is
        // not taken for a failed flush.
        guard.leave();
        // A flush can return without an error and still not have written, so any status but
        // "flushed" is logged.
        if (!equalsText(frame, status, "flushed"))
            trace(frame, joined(frame, "the options are not saved yet: ", status));
        return;
    }
    guard.matchHandler();
    trace(frame, joined(frame, "the options could not be saved: ", field(frame, guard.caught(), "message")));
    guard.leave();
}

Atom saveOptions(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    const WeaponMenuKind& kind = menu.kind();
    for (const Option& option : kOptions) {
        // Options not offered are skipped, which keeps variables that were never loaded out of the
        // store.
        if (offers(kind, option.offered))
            storeValue(menu, keyOf(kind, option.variable, option.sharedKey), menu.get(option.variable));
    }
    saveLayout(menu);
    const Atom symbols = menu.get("warningSymbols");
    // The panel's place is taken from the clip as it stands, and goes through the menu's variables
    // so that they agree with the store.
    menu.put("warningSymbolX", field(frame, symbols, "x"));
    menu.put("warningSymbolY", field(frame, symbols, "y"));
    storeValue(menu, keyOf(kind, "warningSymbolX"), menu.get("warningSymbolX"));
    storeValue(menu, keyOf(kind, "warningSymbolY"), menu.get("warningSymbolY"));
    menu.callOn(menu.get("stageGun"), "updateTrelbowStageX");
    // Comes after the last storeValue, so one flush covers the options, the layout and the panel.
    // A failure is only logged, and the menu closes just the same.
    flushStore(menu);
    menu.run("deactivateMenu");
    return razuvez::undefinedAtom;
}

Atom cancelOptions(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    menu.run("UpdateSizeAndLocation");
    menu.run("loadSharedObjects");
    // Must follow the load, as it applies the variables the load has just restored. Run earlier,
    // it would apply the abandoned choices again.
    menu.run("UpdateCheckboxes");
    menu.run("deactivateMenu");
    return razuvez::undefinedAtom;
}

// The check box shows frame 2 when its option is on.
void showBox(WeaponMenuState& menu, Atom box, bool on) { menu.showFrame(box, razuvez::intAtom(on ? 2 : 1)); }

// The option's state when it is 1 or 2; false when it is neither.
bool twoState(WeaponMenuState& menu, const char* variable, bool& on)
{
    // The out value is set in both cases: a 5 gives false for on and false as the result, so
    // callers must test the result first.
    const int32_t value = menu.integer(variable);
    on = value == kOn;
    return value == kOn || value == kOff;
}

void applyHints(WeaponMenuState& menu)
{
    bool on = false;
    if (!twoState(menu, "showHints", on))
        return;
    menu.setVisible(menu.get("warningSymbols"), on);
    showBox(menu, menu.onFirstPage("settings_btn_Hints"), on);
}

void applyDim(WeaponMenuState& menu)
{
    bool on = false;
    if (!twoState(menu, "dimGear", on))
        return;
    // The transparency is read from the main timeline only when dimming is on; off puts the
    // controls back to full strength.
    const double alpha = on ? menu.frame().toNumber(menu.mainMember("dimGearTransparency")) : 1;
    for (const char* control : {"gearSettings", "zoomIn_Btn", "zoomOut_Btn"})
        menu.setNumber(menu.get(control), "alpha", alpha);
    showBox(menu, menu.onFirstPage("settings_btn_Dim"), on);
}

// Mirrored once: the sign tests keep a second apply from turning it back.
void applyHandedness(WeaponMenuState& menu)
{
    const char* x = menu.layoutX();
    // A hand without a layout changes nothing at all here, not even the check box.
    if (!x)
        return;
    const bool left = menu.leftHanded();
    const Atom gun = menu.get("stageGun");
    const double gunScale = menu.numberOf(gun, "scaleX");
    // Going left, a scale of 0.8 becomes -0.8, and on the next apply -0.8 is not above 0 and
    // stays. Negating keeps the gun's size.
    if (left ? gunScale > 0 : gunScale < 0)
        menu.setNumber(gun, "scaleX", -gunScale);
    const double gearScale = menu.numberOf(menu.get("gearSettings"), "scaleX");
    // The gear's sign decides for all three controls, so they must always be mirrored together.
    // Each negates its own scale and so keeps its own size.
    if (left ? gearScale > 0 : gearScale < 0) {
        for (const char* control : {"gearSettings", "zoomIn_Btn", "zoomOut_Btn"})
            menu.setNumber(menu.get(control), "scaleX", -menu.numberOf(menu.get(control), "scaleX"));
    }
    const Atom shown = menu.mainMember(left ? "visibleLeft" : "visibleRight");
    for (const char* control : {"gearSettings", "zoomIn_Btn", "zoomOut_Btn"})
        setField(menu.frame(), menu.get(control), "x", shown);
    // layoutX names the variable for the present zoom and hand, so changing hands moves the gun to
    // the place kept for that hand.
    setField(menu.frame(), gun, "x", menu.get(x));
    showBox(menu, menu.onFirstPage("settings_btn_Lefty"), left);
}

void applyOrientation(WeaponMenuState& menu)
{
    // The orientation and button arrays share one order, with choice minus 1 as the index: choice
    // 3 asks for UPSIDE_DOWN and lights settings_btn_rotation_03.
    static constexpr const char* kOrientations[] = {"ROTATED_RIGHT", "ROTATED_LEFT", "UPSIDE_DOWN", "DEFAULT"};
    static constexpr const char* kButtons[] = {"settings_btn_rotation_01", "settings_btn_rotation_02",
                                               "settings_btn_rotation_03", "settings_btn_rotation_04"};
    const int32_t choice = menu.integer("rotate180");
    // Guards both arrays, since a stored choice is loaded without a range check.
    if (choice < 1 || choice > 4)
        return;
    CompiledFrame& frame = menu.frame();
    const Atom orientations = definition(frame, "zephyl.display", "StageOrientation");
    frame.callProperty(frame.publicName("setOrientation"), menu.stage(), field(frame, orientations, kOrientations[choice - 1]));
    // The four boxes act as one group: the loop turns the chosen one on and the other three off.
    for (int32_t button = 1; button <= 4; ++button)
        showBox(menu, menu.onFirstPage(kButtons[button - 1]), button == choice);
    // The menu is laid out again 0.25 s later, not within this call. Toggling any option passes
    // here too, as UpdateCheckboxes applies them all.
    menu.delayedCall(0.25, menu.operation("reOrientSettingsMenu"));
}

void applyUnlimitedAmmo(WeaponMenuState& menu)
{
    bool on = false;
    if (!menu.kind().unlimitedAmmo || !twoState(menu, "unlimitedAmmo", on))
        return;
    const Atom gun = menu.get("stageGun");
    // A gun without a tube is told by its flag. A tube gun has only its capacity changed.
    if (!menu.kind().unlimitedAmmoByTube) {
        setField(menu.frame(), gun, "unlimitedAmmo", razuvez::booleanAtom(on));
    } else if (on) {
        setField(menu.frame(), gun, "tubeCapacity", razuvez::intAtom(kUnlimitedTubeCapacity));
    } else {
        setField(menu.frame(), gun, "tubeCapacity", razuvez::intAtom(kTubeCapacity));
        // Turning the option off cuts an oversized count to the tube: 40 rounds become 15, while 9
        // stay 9.
        if (kTubeCapacity < menu.numberOf(gun, "bulletCount"))
            setField(menu.frame(), gun, "bulletCount", razuvez::intAtom(kTubeCapacity));
    }
    showBox(menu, menu.onSecondPage("settings_btn_UnlimitedAmmo"), on);
}

// The camera is asked for only when the game does not hold it yet, and
// given up only when it does, so that applying the options again makes no
// further request.
void applyTorch(WeaponMenuState& menu)
{
    bool on = false;
    if (!twoState(menu, "enableCameraZephyl", on))
        return;
    CompiledFrame& frame = menu.frame();
    // The gun gets the flag whether or not the camera is supported; only the request below depends
    // on support.
    setField(frame, menu.get("stageGun"), "enableCameraZephyl", razuvez::booleanAtom(on));
    if (frame.toBoolean(menu.mainMember("cameraZephylIsSupported"))
        && frame.toBoolean(menu.mainMember("cameraAccessNeeded")) != on) {
        menu.callOn(menu.main(), on ? "zl_makeZephylCall" : "zl_killZephylCall");
        // Records the new state at once. The next apply then finds it equal to the option and
        // makes no second call.
        setField(frame, menu.main(), "cameraAccessNeeded", razuvez::booleanAtom(on));
    }
    showBox(menu, menu.onSecondPage("settings_btn_Zephyl"), on);
}

// The variable and the gun's field are passed separately because they can differ: smokeEffects
// sets simulateSmokeEffects. The box is looked for on the second page.
void applyFlag(WeaponMenuState& menu, const char* variable, const char* gunField, const char* box)
{
    bool on = false;
    if (!twoState(menu, variable, on))
        return;
    setField(menu.frame(), menu.get("stageGun"), gunField, razuvez::booleanAtom(on));
    showBox(menu, menu.onSecondPage(box), on);
}

Atom UpdateCheckboxes(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    applyHints(menu);
    applyDim(menu);
    applyHandedness(menu);
    applyOrientation(menu);
    applyUnlimitedAmmo(menu);
    applyTorch(menu);
    applyFlag(menu, "smokeEffects", "simulateSmokeEffects", "settings_btn_Smoke");
    // applyFlag does not look at the weapon's kind, so these two need the check here;
    // applyUnlimitedAmmo makes its own.
    if (menu.kind().reloadOptions) {
        applyFlag(menu, "autoReload", "autoReload", "settings_btn_AutoReload");
        applyFlag(menu, "useAccelerometer", "useAccelerometer", "settings_btn_Accel");
    }
    return razuvez::undefinedAtom;
}

// A box shown off turns its option on, one shown on turns it off; a box on
// any other frame changes nothing.
void toggleIn(WeaponMenuState& menu, const char* variable, bool firstPage, const char* box)
{
    CompiledFrame& frame = menu.frame();
    const Atom clip = firstPage ? menu.onFirstPage(box) : menu.onSecondPage(box);
    // The box's frame, not the variable, tells the present state. A box on frame 1 sets the option
    // to 1, and applying it then moves the box to frame 2.
    const int32_t shown = menu.frame().toInt32(field(frame, clip, "currentFrame"));
    if (shown != 1 && shown != 2)
        return;
    menu.putInteger(variable, shown == 1 ? kOn : kOff);
    // Must follow the change of the variable, which it reads. Nothing is stored here, so Cancel
    // can still bring back the saved value.
    menu.run("UpdateCheckboxes");
}

// Shared by the plain check boxes. The page given has to be the one on which the option's apply
// function shows the same box.
Atom toggle(VmObject* self, MethodEnv* env, const char* variable, bool firstPage, const char* box)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    toggleIn(menu, variable, firstPage, box);
    return razuvez::undefinedAtom;
}

Atom switchShowHints(VmObject* self, VmObject*, MethodEnv* env)
{
    return toggle(self, env, "showHints", true, "settings_btn_Hints");
}

Atom switchDimGear(VmObject* self, VmObject*, MethodEnv* env)
{
    return toggle(self, env, "dimGear", true, "settings_btn_Dim");
}

Atom switchLeftyFlip(VmObject* self, VmObject*, MethodEnv* env)
{
    return toggle(self, env, "leftyFlip", true, "settings_btn_Lefty");
}

Atom switchUnlimitedAmmo(VmObject* self, VmObject*, MethodEnv* env)
{
    return toggle(self, env, "unlimitedAmmo", false, "settings_btn_UnlimitedAmmo");
}

Atom switchSmokeEffects(VmObject* self, VmObject*, MethodEnv* env)
{
    return toggle(self, env, "smokeEffects", false, "settings_btn_Smoke");
}

Atom switchAutoReload(VmObject* self, VmObject*, MethodEnv* env)
{
    return toggle(self, env, "autoReload", false, "settings_btn_AutoReload");
}

Atom switchAccelerometerControl(VmObject* self, VmObject*, MethodEnv* env)
{
    return toggle(self, env, "useAccelerometer", false, "settings_btn_Accel");
}

// The torch box and its label show every press for a second, whatever it
// changes.
Atom switchEnableCamera(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    for (const char* name : {"settings_btn_Zephyl", "settings_txt_Zephyl"})
        menu.setNumber(menu.onSecondPage(name), "alpha", 0.5);
    // The tween waits 1 s at half strength and then takes 0.3 s to return to full.
    for (const char* name : {"settings_btn_Zephyl", "settings_txt_Zephyl"})
        menu.tween(menu.onSecondPage(name), 0.3,
                   frame.newObject({{"alpha", razuvez::intAtom(1)}, {"delay", razuvez::intAtom(1)}}));
    // toggleIn is used directly, since the frame and the menu state already exist here and toggle
    // would build its own.
    toggleIn(menu, "enableCameraZephyl", false, "settings_btn_Zephyl");
    return razuvez::undefinedAtom;
}

// Sets the choice outright instead of toggling, so pressing the chosen button again keeps it
// chosen and applies it once more.
Atom switchRotation(VmObject* self, MethodEnv* env, int32_t choice)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    menu.putInteger("rotate180", choice);
    menu.run("UpdateCheckboxes");
    return razuvez::undefinedAtom;
}

Atom switchRotation01(VmObject* self, VmObject*, MethodEnv* env) { return switchRotation(self, env, 1); }
Atom switchRotation02(VmObject* self, VmObject*, MethodEnv* env) { return switchRotation(self, env, 2); }
Atom switchRotation03(VmObject* self, VmObject*, MethodEnv* env) { return switchRotation(self, env, 3); }
Atom switchRotation04(VmObject* self, VmObject*, MethodEnv* env) { return switchRotation(self, env, 4); }

// Pastes a method's name onto the prefix of the menu class, and is undefined again right after the
// list.
#define VYR_MENU_METHOD(name) methods::TrelbowCuriovaApple_doc_WeaponOptionMenu_##name

// loadSharedObjects and UpdateCheckboxes take no second object and are also run by name from the
// code above; the other handlers accept one and ignore it.
const GameBindings kWeaponMenuOptions{
    compiled<&loadSharedObjects>(VYR_MENU_METHOD(loadSharedObjects)),
    compiled<&saveOptions>(VYR_MENU_METHOD(saveOptions)),
    compiled<&cancelOptions>(VYR_MENU_METHOD(cancelOptions)),
    compiled<&UpdateCheckboxes>(VYR_MENU_METHOD(UpdateCheckboxes)),
    compiled<&switchShowHints>(VYR_MENU_METHOD(switchShowHints)),
    compiled<&switchDimGear>(VYR_MENU_METHOD(switchDimGear)),
    compiled<&switchLeftyFlip>(VYR_MENU_METHOD(switchLeftyFlip)),
    compiled<&switchUnlimitedAmmo>(VYR_MENU_METHOD(switchUnlimitedAmmo)),
    compiled<&switchSmokeEffects>(VYR_MENU_METHOD(switchSmokeEffects)),
    compiled<&switchAutoReload>(VYR_MENU_METHOD(switchAutoReload)),
    compiled<&switchAccelerometerControl>(VYR_MENU_METHOD(switchAccelerometerControl)),
    compiled<&switchEnableCamera>(VYR_MENU_METHOD(switchEnableCamera)),
    compiled<&switchRotation01>(VYR_MENU_METHOD(switchRotation01)),
    compiled<&switchRotation02>(VYR_MENU_METHOD(switchRotation02)),
    compiled<&switchRotation03>(VYR_MENU_METHOD(switchRotation03)),
    compiled<&switchRotation04>(VYR_MENU_METHOD(switchRotation04)),
};

#undef VYR_MENU_METHOD

} // namespace

} // namespace vyr::game
