// The home screen's settings: the panel of switches that act on the whole
// game (the rotation at once, the rest through Save), the quit dialog, the
// music button and the device's menu key. A switch shows off on frame 1 and
// on on frame 2; of each on/off pair at most one is on.

#include <string>

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/menus/OptionKeys.h"
#include "game/menus/home/HomeMenu.h"
#include "game/menus/home/HomeScreenSteps.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game::home {

namespace {

using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Frame numbers of a switch clip. They run opposite to the stored values below: on is frame 2 but
// is stored as 1, so the two pairs must not be swapped.
constexpr int32_t kOff = 1;
constexpr int32_t kOn = 2;
// Values written to the store for the weapon options and for the home music.
constexpr int32_t kStoredOn = 1;
constexpr int32_t kStoredOff = 2;
constexpr double kPanelSeconds = 0.5;
constexpr double kSoundTabSeconds = 1;
constexpr double kMutedAlpha = 0.7;

// Indexed by rotation minus 1, in the same order as the switches below: rotation 1 is
// ROTATED_RIGHT with switch 01, and rotation 4 is DEFAULT with switch 04. Both arrays have to keep
// the same length and order.
constexpr const char* kRotations[] = {"ROTATED_RIGHT", "ROTATED_LEFT", "UPSIDE_DOWN", "DEFAULT"};
constexpr const char* kRotationSwitches[] = {"settings_btn_rotation_01", "settings_btn_rotation_02",
                                             "settings_btn_rotation_03", "settings_btn_rotation_04"};
// Set to false when the options are saved with the reset-warnings switch on.
constexpr const char* kHintKeys[] = {"hint01CheckedData", "hint02CheckedData", "hint03CheckedData",
                                     "hint04CheckedData"};
// What closing the panel turns off; the rotation switches keep the rotation.
constexpr const char* kResetOnClosing[] = {"settings_btn_ResetWarnings", "settings_btn_ResetAll",
                                           "settings_btn_ZephylOn",      "settings_btn_ZephylOff",
                                           "settings_btn_SmokeOn",       "settings_btn_SmokeOff"};
// The three home buttons that make way for the panel and the dialog.
constexpr struct {
    const char* clip;
    // True sends the button out past the left edge, false past the right.
    bool offLeft;
    // Member of the main timeline with the x to come back to.
    const char* rest;
} kMainControls[] = {
    {"gear_Settings", false, "gearStagingX"},
    {"sound_Settings", false, "soundStagingX"},
    {"home_Quit", true, "quitBtnStagingX"},
};

// Starts from the settingsMenu field, so setUpSettings must have filled it before a switch is read
// or turned.
Atom page(HomeMenu& menu) { return field(menu.frame(), menu.get("settingsMenu"), "settings_tab_Options_01"); }
Atom switchClip(HomeMenu& menu, const char* name) { return field(menu.frame(), page(menu), name); }
// Any frame other than 2 counts as not on, while press tells off apart from neither.
bool isOn(HomeMenu& menu, const char* name) { return menu.shownFrame(switchClip(menu, name)) == kOn; }
void turn(HomeMenu& menu, const char* name, int32_t state)
{
    menu.showFrame(switchClip(menu, name), razuvez::intAtom(state));
}
Atom quitDialog(HomeMenu& menu) { return menu.member("settings_Quit_All_Home"); }

// A pair's rule: off turns on and its partner off (or on, for reset-all,
// which needs the warnings reset too); on turns off, taking its dependant
// with it. A switch on neither frame is left alone.
struct SwitchRule {
    const char* name;
    // May be nullptr for a switch that stands alone; partnerWhenTurnedOn is then not used.
    const char* partner;
    int32_t partnerWhenTurnedOn;
    // Turned off together with this switch, but not turned on with it; nullptr if there is none.
    const char* dependant;
};

// The state is read once, before anything is turned, so one press makes one change. With ZephylOff
// on, pressing ZephylOn moves it from frame 1 to 2 and its partner from 2 to 1; pressing it again
// turns it off and leaves the partner off.
void press(HomeMenu& menu, const SwitchRule& rule)
{
    const int32_t state = menu.shownFrame(switchClip(menu, rule.name));
    if (state == kOff) {
        turn(menu, rule.name, kOn);
        if (rule.partner)
            turn(menu, rule.partner, rule.partnerWhenTurnedOn);
    } else if (state == kOn) {
        turn(menu, rule.name, kOff);
        if (rule.dependant)
            turn(menu, rule.dependant, kOff);
    }
}

// Together these two rules keep reset-all from being on without the warnings reset. Pressing
// reset-all turns both on; pressing reset-warnings then turns both off. Pressing reset-all off
// leaves the warnings switch on.
constexpr SwitchRule kResetWarnings{"settings_btn_ResetWarnings", nullptr, kOff, "settings_btn_ResetAll"};
constexpr SwitchRule kResetAll{"settings_btn_ResetAll", "settings_btn_ResetWarnings", kOn, nullptr};
constexpr SwitchRule kZephylOn{"settings_btn_ZephylOn", "settings_btn_ZephylOff", kOff, nullptr};
constexpr SwitchRule kZephylOff{"settings_btn_ZephylOff", "settings_btn_ZephylOn", kOff, nullptr};
constexpr SwitchRule kFlicker{"settings_btn_FlickerZephylOn", nullptr, kOff, nullptr};
constexpr SwitchRule kSmokeOn{"settings_btn_SmokeOn", "settings_btn_SmokeOff", kOff, nullptr};
constexpr SwitchRule kSmokeOff{"settings_btn_SmokeOff", "settings_btn_SmokeOn", kOff, nullptr};

// One handler for all the switches, with the rule chosen at compile time. It changes only what the
// clips show; saveOptions later reads those frames to learn what to store.
template <const SwitchRule* kRule>
Atom pressSwitch(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    press(menu, *kRule);
    return razuvez::undefinedAtom;
}

// Turns the stage at once but leaves the store alone, so closing without Save can bring the stored
// rotation back.
template <int32_t kRotation>
Atom switchRotation(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    menu.put("rotate180", razuvez::intAtom(kRotation));
    menu.run("UpdateCheckboxes");
    return razuvez::undefinedAtom;
}

// Reads the stored rotation into rotate180 without applying it; UpdateCheckboxes does that, so the
// two are run in this order.
Atom loadSharedObjects(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    const Atom stored = menu.stored(kRotationKey);
    // A missing or zero value converts to false and gives rotation 1. Other numbers are passed on
    // unchecked, and updateCheckboxes turns away those out of range.
    menu.put("rotate180", razuvez::intAtom(frame.toBoolean(stored) ? frame.toInt32(stored) : 1));
    return razuvez::undefinedAtom;
}

// Applies rotate180 to the stage and then makes the four switches agree with it. For 3 the stage
// gets UPSIDE_DOWN, switch 03 goes to frame 2 and the other three to frame 1.
Atom updateCheckboxes(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    const int32_t rotation = frame.toInt32(menu.get("rotate180"));
    // Guards the two arrays indexed below. Out of range, the stage and the switches stay as they
    // are.
    if (rotation < 1 || rotation > 4)
        return razuvez::undefinedAtom;
    frame.callProperty(frame.publicName("setOrientation"), menu.member("stage"),
                       field(frame, definition(frame, "zephyl.display", "StageOrientation"), kRotations[rotation - 1]));
    // Every switch is set on each call, so exactly one is on afterwards, whichever was on before.
    for (int32_t number = 1; number <= 4; ++number)
        turn(menu, kRotationSwitches[number - 1], number == rotation ? kOn : kOff);
    return razuvez::undefinedAtom;
}

// Shared by the panel and the quit dialog. The clip is made visible right away, so visible()
// already reads true while it is still fading in from alpha 0.
void fadeIn(HomeMenu& menu, Atom clip)
{
    menu.run("tweenAwayMainControls");
    menu.setVisible(clip, true);
    menu.setNumber(clip, "alpha", 0);
    menu.to(clip, kPanelSeconds, {{"alpha", razuvez::intAtom(1)}});
}

// The clip stays visible during the fade and is hidden only when the tween completes, half a
// second later. Until then visible() still reads true, and openOrClose goes by that.
void fadeOut(HomeMenu& menu, Atom clip)
{
    menu.to(clip, kPanelSeconds, {{"alpha", razuvez::intAtom(0)}, {"onComplete", menu.operation("setMenuVisibleFalse")}});
}

Atom activateMenu(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    fadeIn(menu, menu.get("settingsMenu"));
    return razuvez::undefinedAtom;
}

// Closes the panel and puts its switches back, so that a choice left unsaved does not show at the
// next opening. Whoever needs the switches has to read them before this runs, as saveOptions does.
Atom deactivateMenu(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    menu.run("tweenBackInMainControls");
    fadeOut(menu, menu.get("settingsMenu"));
    // The flicker switch is not in this list, as it is also hidden below; the rotation switches
    // follow rotate180 instead.
    for (const char* name : kResetOnClosing)
        turn(menu, name, kOff);
    setField(frame, switchClip(menu, "settings_txt_Zephyl"), "text", text(frame, "DISABLE ALL ZEPHYL FX"));
    // The flicker switch goes out of sight as the ZephylOff switch comes back, along with its
    // usual label.
    const Atom flicker = switchClip(menu, "settings_btn_FlickerZephylOn");
    menu.setVisible(flicker, false);
    menu.showFrame(flicker, razuvez::intAtom(kOff));
    menu.setVisible(switchClip(menu, "settings_btn_ZephylOff"), true);
    return razuvez::undefinedAtom;
}

Atom activateQuitMenu(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    fadeIn(menu, quitDialog(menu));
    return razuvez::undefinedAtom;
}

Atom deactivateQuitMenu(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    menu.run("tweenBackInMainControls");
    fadeOut(menu, quitDialog(menu));
    return razuvez::undefinedAtom;
}

// Moves the home buttons off screen while a panel or dialog is open: the gear and the sound button
// to the right, the quit button to the left. Only x changes, so the sound button keeps its muted
// or full alpha.
Atom tweenAwayMainControls(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    for (const auto& control : kMainControls) {
        const Atom clip = menu.member(control.clip);
        menu.to(clip, kPanelSeconds, {{"x", menu.number(control.offLeft ? menu.beforeLeft(clip) : menu.pastRight(clip))}});
    }
    return razuvez::undefinedAtom;
}

// The counterpart of tweenAwayMainControls. The targets come from the resting places kept on the
// main timeline, not from where the buttons were when they left.
Atom tweenBackInMainControls(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    for (const auto& control : kMainControls)
        menu.to(menu.member(control.clip), kPanelSeconds, {{"x", menu.member(control.rest)}});
    return razuvez::undefinedAtom;
}

// Completion step of both fades. It hides the panel and the dialog alike, so it need not know
// which of them has just faded out.
Atom setMenuVisibleFalse(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    menu.setVisible(quitDialog(menu), false);
    menu.setVisible(menu.get("settingsMenu"), false);
    return razuvez::undefinedAtom;
}

// Changes only the button's look: frame 1 at full alpha for music on, frame 2 at 0.7 for music
// off. Starting and stopping the music is left to the caller.
template <bool kOnTab>
Atom showSoundTab(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    const Atom tab = menu.member("sound_Settings");
    menu.to(tab, kSoundTabSeconds, {{"alpha", menu.number(kOnTab ? 1 : kMutedAlpha)}});
    menu.showFrame(tab, razuvez::intAtom(kOnTab ? 1 : 2));
    return razuvez::undefinedAtom;
}

// Reads the stored options back and closes: Cancel, and the gear or the
// menu key while the panel shows, which undoes an unsaved rotation.
void restoreAndClose(HomeMenu& menu)
{
    // The stored rotation has to be loaded before it is applied. After Save this normally reloads
    // the value just written, so nothing turns; after Cancel it turns the stage back.
    menu.run("loadSharedObjects");
    menu.run("UpdateCheckboxes");
    menu.run("deactivateMenu");
}

// The gear and the menu key open the panel, or undo and close it.
void openOrClose(HomeMenu& menu)
{
    // Visibility alone decides, as there is no separate open flag; menuIsActive is about the key,
    // not about the panel.
    if (!menu.visible(menu.get("settingsMenu")))
        menu.run("activateMenu");
    else
        restoreAndClose(menu);
}

Atom clickToLoadHomeMenu(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    openOrClose(menu);
    return razuvez::undefinedAtom;
}

// Unlike the gear, this button only opens its dialog; the dialog's own Cancel closes it.
Atom clickToLoadQuitMenu(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    if (!menu.visible(quitDialog(menu)))
        menu.run("activateQuitMenu");
    return razuvez::undefinedAtom;
}

// Written on every Save, whether or not the rotation was changed. The second trace reads the value
// back from the store, the first shows the one in use.
void saveRotation(HomeMenu& menu)
{
    CompiledFrame& frame = menu.frame();
    menu.putStored(kRotationKey, menu.get("rotate180"));
    trace(frame, joined(frame, "when saving rotate180 = ", menu.get("rotate180")));
    menu.flush();
    trace(frame, joined(frame, "when saving rotate180Data = ", menu.stored(kRotationKey)));
}

// Empties the store, including the rotation that saveRotation has just put there, so the reload on
// closing falls back to rotation 1.
void resetEverything(HomeMenu& menu)
{
    CompiledFrame& frame = menu.frame();
    menu.callOn(menu.member("mySharedObject"), "clear");
    menu.flush();
    trace(frame, joined(frame, "this should reset the visit counter to 0 = ", menu.stored("visitCounter")));
    trace(frame, joined(frame, "this should set the has rated to false = ", menu.stored("hasRatedData")));
}

// Stores one value under one key per weapon suffix, all built from the same variable name, and
// flushes once after the loop instead of once per key.
void writeAllWeapons(HomeMenu& menu, const char* line, const char* variable, int32_t value)
{
    trace(menu.frame(), text(menu.frame(), line));
    for (const char* suffix : kWeaponKeySuffixes)
        menu.putStored(optionKey(variable, suffix), razuvez::intAtom(value));
    menu.flush();
}

// The order counts: resetting comes before the option writes, so that clearing the store does not
// wipe them, and closing comes last, since it turns off the switches read here.
Atom saveOptions(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    saveRotation(menu);
    if (isOn(menu, "settings_btn_ResetAll"))
        resetEverything(menu);
    // Also true whenever reset-all is on, because that switch turns this one on.
    if (isOn(menu, "settings_btn_ResetWarnings")) {
        for (const char* key : kHintKeys)
            menu.putStored(key, razuvez::falseAtom);
        menu.flush();
    }
    // At most one switch of each pair is on, so at most one of the two writes is made per option.
    // With both off, the stored values stay as they are.
    if (isOn(menu, "settings_btn_ZephylOn"))
        writeAllWeapons(menu, "enableing all zephyl", kLampVariable, kStoredOn);
    if (isOn(menu, "settings_btn_ZephylOff"))
        writeAllWeapons(menu, "disbleing all zephyl", kLampVariable, kStoredOff);
    if (isOn(menu, "settings_btn_SmokeOn"))
        writeAllWeapons(menu, "enableing all smoke", kSmokeVariable, kStoredOn);
    if (isOn(menu, "settings_btn_SmokeOff"))
        writeAllWeapons(menu, "disbleing all smoke", kSmokeVariable, kStoredOff);
    restoreAndClose(menu);
    return razuvez::undefinedAtom;
}

// Writes nothing to the store; the choices are dropped by reloading the rotation and turning the
// switches off.
Atom cancelOptions(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    restoreAndClose(menu);
    return razuvez::undefinedAtom;
}

Atom cancelQuit(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    menu.run("deactivateQuitMenu");
    return razuvez::undefinedAtom;
}

// Needs no menu object, as the application is found through its class; 0 is the exit status handed
// to the system.
Atom yesQuit(VmObject*, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom application =
        field(frame, definition(frame, "zephyl.desktop", "NativeApplication"), "nativeApplication");
    frame.callProperty(frame.publicName("exit"), application, razuvez::intAtom(0));
    return razuvez::undefinedAtom;
}

// Everything below follows from one reading of musicIsPlaying, taken before the music is started
// or stopped. If it is playing, 2 is stored, stopMusic is called and the button goes to its muted
// look; otherwise 1 is stored and playMusic is called.
Atom clickToToggleHomeMusic(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    const bool playing = frame.toBoolean(menu.member("musicIsPlaying"));
    const int32_t choice = playing ? kStoredOff : kStoredOn;
    setField(frame, menu.main(), "playHomeMusic", razuvez::intAtom(choice));
    menu.callOn(menu.main(), playing ? "stopMusic" : "playMusic");
    menu.run(playing ? "deactivateSoundTabHome" : "activateSoundTabHome");
    // Stored and flushed right away, without waiting for the panel's Save.
    menu.putStored("playHomeMusicData", razuvez::intAtom(choice));
    menu.flush();
    return razuvez::undefinedAtom;
}

bool isMenuKey(CompiledFrame& frame, Atom event)
{
    // Compares by the script's own equality, which returns a number; anything but 0 means equal.
    return razuvez::aotEquals(frame.link(), field(frame, event, "keyCode"),
                              field(frame, definition(frame, "zephyl.ui", "Keyboard"), "MENU"))
           != 0;
}

// The pop-ups the key waits for, and the quit dialog.
bool aPopUpShows(HomeMenu& menu)
{
    for (const char* popUp : {"rateAll", "crossPromoteSarvik1All", "upgradeCuriovaPopUp", "settings_Quit_All_Home"})
        if (menu.visible(menu.member(popUp)))
            return true;
    return false;
}

// Opens or closes the panel once per press of the menu key. Other keys pass through untouched.
Atom onMenuKeyDown(VmObject* self, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    const Atom key = valueOf(event);
    if (!isMenuKey(frame, key))
        return razuvez::undefinedAtom;
    // Done before the checks below, so the key's default action and any later listeners on the
    // same object are held back even when the panel is not to open.
    frame.callProperty(frame.publicName("preventDefault"), key);
    frame.callProperty(frame.publicName("stopImmediatePropagation"), key);
    // menuIsActive means the key is being held. A held key can send KEY_DOWN again and again, and
    // without this check the panel would open and close by turns.
    if (aPopUpShows(menu) || razuvez::aotEquals(frame.link(), menu.get("menuIsActive"), razuvez::falseAtom) == 0)
        return razuvez::undefinedAtom;
    menu.put("menuIsActive", razuvez::trueAtom);
    openOrClose(menu);
    return razuvez::undefinedAtom;
}

// Ends the hold, so the next press counts again. The event is not examined, so the release of
// whichever key clears it.
Atom onMenuKeyUp(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    menu.put("menuIsActive", razuvez::falseAtom);
    return razuvez::undefinedAtom;
}

#define VYR_HOME_METHOD(name) methods::TrelbowCuriovaApple_doc_HomeScreenMenu_##name

// The names on the right are those used by run(), operation() and the listener table. Some
// handlers are template instances: the four rotations share one body and the seven switches
// another, so a further switch needs a rule, a row here and a listener row.
const GameBindings kHomeSettings{
    compiled<&loadSharedObjects>(VYR_HOME_METHOD(loadSharedObjects)),
    compiled<&updateCheckboxes>(VYR_HOME_METHOD(UpdateCheckboxes)),
    compiled<&activateMenu>(VYR_HOME_METHOD(activateMenu)),
    compiled<&deactivateMenu>(VYR_HOME_METHOD(deactivateMenu)),
    compiled<&activateQuitMenu>(VYR_HOME_METHOD(activateQuitMenu)),
    compiled<&deactivateQuitMenu>(VYR_HOME_METHOD(deactivateQuitMenu)),
    compiled<&tweenAwayMainControls>(VYR_HOME_METHOD(tweenAwayMainControls)),
    compiled<&tweenBackInMainControls>(VYR_HOME_METHOD(tweenBackInMainControls)),
    compiled<&setMenuVisibleFalse>(VYR_HOME_METHOD(setMenuVisibleFalse)),
    compiled<&showSoundTab<true>>(VYR_HOME_METHOD(activateSoundTabHome)),
    compiled<&showSoundTab<false>>(VYR_HOME_METHOD(deactivateSoundTabHome)),
    compiled<&clickToLoadHomeMenu>(VYR_HOME_METHOD(clickToLoadHomeMenu)),
    compiled<&clickToLoadQuitMenu>(VYR_HOME_METHOD(clickToLoadQuitMenu)),
    compiled<&saveOptions>(VYR_HOME_METHOD(saveOptions)),
    compiled<&cancelOptions>(VYR_HOME_METHOD(cancelOptions)),
    compiled<&cancelQuit>(VYR_HOME_METHOD(cancelQuit)),
    compiled<&yesQuit>(VYR_HOME_METHOD(yesQuit)),
    compiled<&clickToToggleHomeMusic>(VYR_HOME_METHOD(clickToToggleHomeMusic)),
    compiled<&switchRotation<1>>(VYR_HOME_METHOD(switchRotation01)),
    compiled<&switchRotation<2>>(VYR_HOME_METHOD(switchRotation02)),
    compiled<&switchRotation<3>>(VYR_HOME_METHOD(switchRotation03)),
    compiled<&switchRotation<4>>(VYR_HOME_METHOD(switchRotation04)),
    compiled<&pressSwitch<&kResetWarnings>>(VYR_HOME_METHOD(resetAllWarningsSOCheck)),
    compiled<&pressSwitch<&kResetAll>>(VYR_HOME_METHOD(resetAllSOCheck)),
    compiled<&pressSwitch<&kZephylOn>>(VYR_HOME_METHOD(enableAllZephylCheck)),
    compiled<&pressSwitch<&kZephylOff>>(VYR_HOME_METHOD(disableAllZephylCheck)),
    compiled<&pressSwitch<&kFlicker>>(VYR_HOME_METHOD(enableAllFlickerZephylCheck)),
    compiled<&pressSwitch<&kSmokeOn>>(VYR_HOME_METHOD(enableAllSmokeCheck)),
    compiled<&pressSwitch<&kSmokeOff>>(VYR_HOME_METHOD(disableAllSmokeCheck)),
    compiled<&onMenuKeyDown>(VYR_HOME_METHOD(onMenuKeyDown)),
    compiled<&onMenuKeyUp>(VYR_HOME_METHOD(onMenuKeyUp)),
};

#undef VYR_HOME_METHOD

} // namespace

// Called once by the build, after the pop-ups. The panel is stored in settingsMenu before anything
// else here uses it, since page() and the visibility checks start from that field.
void setUpSettings(HomeMenu& menu)
{
    registerListeners(menu, kSoundListener);
    menu.put("settingsMenu", menu.member("settings_Menu_All_Home"));
    menu.put("gearSettings", menu.member("gear_Settings"));
    menu.setVisible(menu.get("settingsMenu"), false);
    registerListeners(menu, kPanelButtonListeners);
    // Applies the stored rotation on arriving at the home screen and sets the four switches to
    // match, before the panel's own listeners are added.
    menu.run("loadSharedObjects");
    menu.run("UpdateCheckboxes");
    registerListeners(menu, kPanelListeners);
    // Must be false before the key listeners are added, because onMenuKeyDown acts only when it
    // equals false.
    menu.put("menuIsActive", razuvez::falseAtom);
    registerListeners(menu, kKeyListeners);
}

} // namespace vyr::game::home
