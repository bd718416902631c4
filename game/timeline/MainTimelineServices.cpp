// The main timeline's small services: the user's screen rotation, the
// device's orientation events and back key, the launch interval that ends
// the loading screen, and the advert hooks, which an edition without
// adverts leaves empty.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/timeline/ScriptSteps.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// The last frame before the weapon stages: the screens the back key serves.
constexpr int32_t kLastMenuFrame = 5;

// Ties one saved number to the name of a StageOrientation constant. The constant is looked up by
// that name at run time, so the compiler does not check the spelling.
struct Rotation {
    int32_t stored;
    const char* orientation;
    const char* traceLine;  // null: none
};
// The first row doubles as the default in checkRotation, which picks it by position, so a new row
// belongs after it. The stored numbers must stay distinct for one saved value to select one row.
constexpr Rotation kRotations[] = {
    {1, "ROTATED_RIGHT", "stage should be Rotated Right home button to the right"},
    {2, "ROTATED_LEFT", "stage should be Rotated Left home button to the left"},
    {3, "UPSIDE_DOWN", nullptr},
    {4, "DEFAULT", nullptr},
};

void applyRotation(CompiledFrame& frame, Atom self, const Rotation& rotation)
{
    const Atom orientations = definition(frame, "zephyl.display", "StageOrientation");
    frame.callProperty(frame.publicName("setOrientation"), field(frame, self, "stage"),
                       field(frame, orientations, rotation.orientation));
    // The rows for 3 and 4 carry no line and turn the stage silently.
    if (rotation.traceLine)
        trace(frame, text(frame, rotation.traceLine));
}

// Although its traces speak of the initial load, this also runs through stageActivated whenever
// the stage is activated, so it has to bear being repeated. It only reads the saved value and
// never writes one.
Atom checkRotation(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom stored = field(frame, field(frame, field(frame, self, "mySharedObject"), "data"), "rotate180Data");
    // The integer serves the table lookup, while the raw value is kept for the truth test below
    // and the second trace, where a missing entry still differs from a stored 0.
    const int32_t rotation = frame.toInt32(stored);
    trace(frame, joined(frame, "when initial load rotate180 = ", razuvez::intAtom(rotation)));
    trace(frame, joined(frame, "when initial load rotate180Data = ", stored));
    // A missing or zero entry takes row 0, ROTATED_RIGHT. The choice is not saved, so the next
    // call comes through here again.
    if (!frame.toBoolean(stored)) {
        trace(frame, text(frame, "selecting default rotation = 1"));
        applyRotation(frame, self, kRotations[0]);
        return razuvez::undefinedAtom;
    }
    // A stored 3 passes the first two rows and applies UPSIDE_DOWN. A number outside 1 to 4
    // matches no row and leaves the stage as it is.
    for (const Rotation& row : kRotations)
        if (row.stored == rotation)
            applyRotation(frame, self, row);
    return razuvez::undefinedAtom;
}

// The game never follows the device's turning by itself.
Atom preventsTheTurn(razuvez::VmObject*, razuvez::VmObject* event, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    frame.callProperty(frame.publicName("preventDefault"), valueOf(event));
    return razuvez::undefinedAtom;
}

// The screen closes towards the frame through its own closing tweens, while
// it still takes input.
void closeScreen(CompiledFrame& frame, Atom self, const char* label, const char* guard, const char* destinationField,
                 const char* destination, const char* closing)
{
    // Both tests must pass: the playhead stands on the labelled screen, and that screen's guard
    // flag is set. Otherwise the key press changes nothing here.
    if (!equalsText(frame, field(frame, self, "currentFrameLabel"), label) || !frame.toBoolean(field(frame, self, guard)))
        return;
    // The destination is stored before the closing method is called, so that method and the tweens
    // it starts can already read it.
    setField(frame, self, destinationField, text(frame, destination));
    frame.callProperty(frame.publicName(closing), self, razuvez::nullObjectAtom);
}

Atom onBackKeyDown(razuvez::VmObject* receiver, razuvez::VmObject* keyEvent, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom event = valueOf(keyEvent);
    const Atom back = field(frame, definition(frame, "zephyl.ui", "Keyboard"), "BACK");
    if (!razuvez::aotEquals(frame.link(), field(frame, event, "keyCode"), back))
        return razuvez::undefinedAtom;
    // Frame 5 still swallows the key and frame 6 does not: from there on the event keeps its
    // default action and reaches its other listeners.
    if (frame.toInt32(field(frame, self, "currentFrame")) <= kLastMenuFrame) {
        frame.callProperty(frame.publicName("preventDefault"), event);
        frame.callProperty(frame.publicName("stopImmediatePropagation"), event);
    }
    // The weapon screen is tested before the tutorials. In the other order, a closing that moved
    // the playhead to weaponSelect at once could let the same press close that screen too.
    closeScreen(frame, self, "weaponSelect", "canExecuteFunctionsSelection", "gotoThisFrameFromSelectionMenu", "home",
                "reverseSelectionTweens");
    closeScreen(frame, self, "tutorials", "canExecuteFunctionsTutorial", "gotoThisFrameFromTutorial", "weaponSelect",
                "reverseTutorialTweens");
    return razuvez::undefinedAtom;
}

// Only the first call moves the playhead; the interval runs on for the
// life of the process.
Atom delayBeforeProperLaunch(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (frame.toBoolean(field(frame, self, "delayFunctionActive")))
        frame.callProperty(frame.publicName("gotoAndStop"), self, text(frame, "home"));
    // Cleared on each call, whether or not the playhead moved. Without this, every later tick of
    // the interval would throw the player back to home.
    setField(frame, self, "delayFunctionActive", razuvez::falseAtom);
    return razuvez::undefinedAtom;
}

// This edition shows no adverts.
Atom advertHook(razuvez::VmObject*, razuvez::MethodEnv*) { return razuvez::undefinedAtom; }

// Pairs each native function with the script method it stands for. One body serves both
// orientation events, and one empty body serves all seven advert hooks, which return undefined
// without touching the timeline.
const GameBindings kServices{
    compiled<&checkRotation>(methods::TrelbowCuriovaApple_doc_MainTimeline_checkRotation),
    compiled<&preventsTheTurn>(methods::TrelbowCuriovaApple_doc_MainTimeline_onOrientationChanging),
    compiled<&preventsTheTurn>(methods::TrelbowCuriovaApple_doc_MainTimeline_onOrientationChange),
    compiled<&onBackKeyDown>(methods::TrelbowCuriovaApple_doc_MainTimeline_onBackKeyDown),
    compiled<&delayBeforeProperLaunch>(methods::TrelbowCuriovaApple_doc_MainTimeline_delayBeforeProperLaunch),
    compiled<&advertHook>(methods::TrelbowCuriovaApple_doc_MainTimeline_tryCallingAdMob),
    compiled<&advertHook>(methods::TrelbowCuriovaApple_doc_MainTimeline_destroyAdMobCall),
    compiled<&advertHook>(methods::TrelbowCuriovaApple_doc_MainTimeline_bannerVisibilityOn),
    compiled<&advertHook>(methods::TrelbowCuriovaApple_doc_MainTimeline_bannerVisibilityOff),
    compiled<&advertHook>(methods::TrelbowCuriovaApple_doc_MainTimeline_positionCloseButtonY),
    compiled<&advertHook>(methods::TrelbowCuriovaApple_doc_MainTimeline_adControlGeneric),
    compiled<&advertHook>(methods::TrelbowCuriovaApple_doc_MainTimeline_deactiveAllInterferingEvents),
};

} // namespace

} // namespace vyr::game
