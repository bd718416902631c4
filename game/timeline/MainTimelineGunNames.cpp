// The weapons' names: the name of the shown weapon stands in the title
// field, which the user edits over a dimmed screen and then saves or drops.
// Nineteen slots are kept, the shown weapons' first; the rest ride along in
// the store unchanged.

#include <cstring>

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/timeline/MainTimelineGunNames.h"
#include "game/timeline/SelectionSteps.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game {

namespace {

using namespace selection;
using razuvez::builtin::compiled;
using razuvez::intAtom;
using razuvez::MethodEnv;
using razuvez::VmObject;
namespace methods = block::methods;

// Indexed by slot in the same order as kSlotNames, so a name's place here decides which store key
// it stands in for. Moving an entry would put a default under another weapon's key and, among the
// first six, under another weapon's frame.
constexpr const char* kDefaultNames[] = {
    "CAPLOCK BLUNDERBUSS",   "COLT 1851 NAVY",      "COLT SINGLE ACTION",   "WINCHESTER MODEL 1873",
    "FLINTLOCK RIFLE",       "COACH GUN",           "PPSH 41",              "M1918A2 BAR",
    "STEN MARK II",          "TYPE 97 HAND GRENADE", "M1 CARBINE",          "M1911A1",
    "M2 FLAMETHROWER",       "MASCHINENGEWEHR 42",  "MASCHINENPISTOLE 40",  "WALTHER P38",
    "WEBLEY MK IV REVOLVER", "M2 BROWNING HMG",     "MOSIN\u2013NAGANT 1891",
};
constexpr int32_t kSlots = sizeof kDefaultNames / sizeof kDefaultNames[0];
// loadGunNames puts exactly these first slots into `gunNameArray`; the array's length then tells
// saveGunNameData where the array ends and the plain fields take over.
constexpr int32_t kShownWeapons = 6;
constexpr double kEditSeconds = 1;
constexpr double kQuickEditSeconds = 0.5;
constexpr double kDimmedAlpha = 0.7;
constexpr double kStripeSeconds = 0.6;

// The slots' keys and fields. Names and strings are made over these texts,
// which must therefore last.
constexpr const char* kSlotNames[] = {
    "gun01Name", "gun02Name", "gun03Name", "gun04Name", "gun05Name", "gun06Name", "gun07Name",
    "gun08Name", "gun09Name", "gun10Name", "gun11Name", "gun12Name", "gun13Name", "gun14Name",
    "gun15Name", "gun16Name", "gun17Name", "gun18Name", "gun19Name",
};
// The loops below run to kSlots, which is counted from the default names, and index both tables
// with it. A twentieth default without a key of its own would read past the end of the keys.
static_assert(sizeof kSlotNames / sizeof kSlotNames[0] == kSlots);

// A default name: UTF-8, as one of them holds an en dash.
Atom defaultName(CompiledFrame& frame, int32_t slot)
{
    const char* name = kDefaultNames[slot];
    // strlen counts bytes, not letters, as the decoder needs: the last default has 17 characters
    // but 19 bytes, since its en dash takes three.
    return frame.core()->newStringFromUtf8(name, int32_t(std::strlen(name)))->toAtom();
}

int32_t shownWeaponIndex(CompiledFrame& frame, Atom self)
{
    // Timeline frames count from 1 and `gunNameArray` from 0: frame 1 gives index 0, and frame 6
    // gives 5, the last shown weapon.
    return currentFrame(frame, field(frame, self, "selectionWeaponImgAll")) - 1;
}

Atom title(CompiledFrame& frame, Atom self) { return field(frame, self, "gun_Title"); }

void setVisible(CompiledFrame& frame, Atom self, const char* instance, bool visible)
{
    setFlag(frame, field(frame, self, instance), "visible", visible);
}

} // namespace

void loadGunNames(CompiledFrame& frame, Atom self)
{
    const Atom data = storeData(frame, self);
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        const Atom stored = field(frame, data, kSlotNames[slot]);
        // Whatever converts to false counts as not stored: a missing key, but also an empty name,
        // which therefore comes back as the slot's default at the next load.
        setField(frame, self, kSlotNames[slot],
                 frame.toBoolean(stored) ? frame.toAtom(frame.toString(stored)) : defaultName(frame, slot));
    }
    // Built from the fields just filled, so it has to follow the loop above. From here on the
    // array, not the six fields, carries the user's edits: zl_SaveNameChange writes into it and
    // saveGunNameData reads it.
    const Atom names = frame.construct(definition(frame, "", "Array"));
    for (int32_t slot = 0; slot < kShownWeapons; ++slot)
        frame.callProperty(frame.publicName("push"), names, field(frame, self, kSlotNames[slot]));
    setField(frame, self, "gunNameArray", names);
}

namespace {

// Copies the name at the shown weapon's index from the array into the title. Since an edit reaches
// the array on saving, the same method also undoes an edit when zl_CancelNameChange runs it.
Atom updateTextBox(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom shown =
        razuvez::aotGetIndexInt(frame.link(), shownWeaponIndex(frame, self), field(frame, self, "gunNameArray"));
    setField(frame, title(frame, self), "text", frame.toAtom(frame.toString(shown)));
    return razuvez::undefinedAtom;
}

Atom textInputHandler(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Stays set until wsBlackOutVisibleFalse clears it at the end of the closing fade. Meanwhile
    // the swipe hint's touchMove ignores finger moves, so a drag during editing does not count as
    // a swipe.
    setFlag(frame, self, "userInteractingWithGunName", true);
    // Closing an edit leaves the dimming and both buttons invisible, and the tweens below change
    // position and alpha but not visibility, so without this step they would run unseen.
    for (const char* instance : {"weapSelectBlackOut", "selectionSave", "selectionCancel", "selectionYellowLine"})
        setVisible(frame, self, instance, true);
    // Gives the line's fade a known start, whatever alpha it had before.
    setField(frame, field(frame, self, "selectionYellowLine"), "alpha", intAtom(0));
    const Atom shown = intAtom(1);
    tweenTo(frame, title(frame, self), kEditSeconds, {{"y", field(frame, self, "gunTitleFocusY")}});
    tweenTo(frame, field(frame, self, "selectionYellowLine"), kEditSeconds,
            {{"y", field(frame, self, "yellowStripeFocusY")}, {"alpha", shown}});
    tweenTo(frame, field(frame, self, "selectionSave"), kEditSeconds,
            {{"x", field(frame, self, "selectionSaveButtonVisibleX")}, {"alpha", shown}});
    tweenTo(frame, field(frame, self, "selectionCancel"), kEditSeconds,
            {{"x", field(frame, self, "selectionCancelButtonVisibleX")}, {"alpha", shown}});
    tweenTo(frame, field(frame, self, "weapSelectBlackOut"), kEditSeconds, {{"alpha", frame.toAtom(kDimmedAlpha)}});
    const Atom hiddenRight = field(frame, self, "hiddenRight");
    // The screen's other controls slide out to the sides in half the time the editing controls
    // take to arrive.
    tweenTo(frame, field(frame, self, "viewTutorial"), kQuickEditSeconds, {{"x", hiddenRight}});
    tweenTo(frame, field(frame, self, "ws_sound_Settings"), kQuickEditSeconds, {{"x", hiddenRight}});
    tweenTo(frame, field(frame, self, "selectionBack"), kQuickEditSeconds, {{"x", field(frame, self, "hiddenLeft")}});
    return razuvez::undefinedAtom;
}

Atom zl_SaveNameChange(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // The typed text must be in the array before saveGunNameData runs, as that method takes the
    // shown names from the array and not from the title; the other way round, the old name would
    // be stored.
    razuvez::aotSetIndexInt(frame.link(), shownWeaponIndex(frame, self), field(frame, self, "gunNameArray"),
                            field(frame, title(frame, self), "text"));
    run(frame, self, "saveGunNameData");
    run(frame, self, "unTweenCancelAndSaveButtons");
    return razuvez::undefinedAtom;
}

Atom zl_CancelNameChange(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    run(frame, self, "updateTextBox");
    run(frame, self, "unTweenCancelAndSaveButtons");
    return razuvez::undefinedAtom;
}

void hideButton(CompiledFrame& frame, Atom self, const char* button, double seconds)
{
    // The button vanishes at once, yet the tween still matters: it leaves x and alpha at the
    // hidden values from which textInputHandler brings the button in the next time.
    setVisible(frame, self, button, false);
    tweenTo(frame, field(frame, self, button), seconds,
            {{"x", field(frame, self, "selectionButtonsHiddenX")}, {"alpha", intAtom(0)}});
}

Atom unTweenCancelAndSaveButtons(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const double seconds = number(frame, self, "closeSpeedSelection");
    hideButton(frame, self, "selectionSave", seconds);
    hideButton(frame, self, "selectionCancel", seconds);
    // Unlike the buttons, the dimming has to stay visible while it fades, so hiding it is left to
    // the tween's end. The same callback ends the editing state.
    tweenTo(frame, field(frame, self, "weapSelectBlackOut"), seconds,
            {{"alpha", intAtom(0)}, {"onComplete", method(frame, self, "wsBlackOutVisibleFalse")}});
    tweenTo(frame, title(frame, self), seconds, {{"y", field(frame, self, "gunTitleInitialY")}});
    tweenTo(frame, field(frame, self, "selectionYellowLine"), kStripeSeconds,
            {{"y", field(frame, self, "yellowStripeInitialY")}, {"alpha", intAtom(0)}});
    const Atom visibleRight = field(frame, self, "visibleRight");
    tweenTo(frame, field(frame, self, "viewTutorial"), seconds, {{"x", visibleRight}});
    tweenTo(frame, field(frame, self, "ws_sound_Settings"), seconds, {{"x", visibleRight}});
    tweenTo(frame, field(frame, self, "selectionBack"), seconds, {{"x", field(frame, self, "visibleLeft")}});
    return razuvez::undefinedAtom;
}

Atom wsBlackOutVisibleFalse(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setVisible(frame, self, "weapSelectBlackOut", false);
    setFlag(frame, self, "userInteractingWithGunName", false);
    return razuvez::undefinedAtom;
}

// The shown weapons' names as they stand now, the other slots as they
// were loaded: writing nothing there would lose names kept in them.
Atom saveGunNameData(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom names = field(frame, self, "gunNameArray");
    const int32_t shown = frame.toInt32(field(frame, names, "length"));
    const Atom data = storeData(frame, self);
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        // With six names in the array, slots 0 to 5 come from it and 6 to 18 from the fields that
        // loadGunNames filled, so a save relies on an earlier load.
        const Atom value = slot < shown ? razuvez::aotGetIndexInt(frame.link(), slot, names)
                                        : field(frame, self, kSlotNames[slot]);
        setField(frame, data, kSlotNames[slot], value);
    }
    // One flush after the loop writes all slots out together.
    flushStore(frame, self);
    return razuvez::undefinedAtom;
}

// Pastes the function's name onto the method index's prefix, so each function here must be named
// exactly like the script method it implements.
#define VYR_NAMES_METHOD(name) compiled<&name>(methods::TrelbowCuriovaApple_doc_MainTimeline_##name)

const GameBindings kGunNames{
    VYR_NAMES_METHOD(updateTextBox),
    VYR_NAMES_METHOD(textInputHandler),
    VYR_NAMES_METHOD(zl_SaveNameChange),
    VYR_NAMES_METHOD(zl_CancelNameChange),
    VYR_NAMES_METHOD(unTweenCancelAndSaveButtons),
    VYR_NAMES_METHOD(wsBlackOutVisibleFalse),
    VYR_NAMES_METHOD(saveGunNameData),
};

#undef VYR_NAMES_METHOD

} // namespace

} // namespace vyr::game
