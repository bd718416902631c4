// The weapon carousel: the arrows and a sideways drag anywhere on the stage
// step the pictures and the descriptions together, wrapping at both ends.
// A touch that moves far enough from where it began is a swipe, which the
// picture's release then leaves alone. The advert edition lets a step go
// on past every weapon it does not offer.

#include <algorithm>
#include <iterator>

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/timeline/SelectionSteps.h"

namespace vyr::game {

namespace {

using namespace selection;
using razuvez::builtin::compiled;
using razuvez::MethodEnv;
using razuvez::VmObject;
namespace methods = block::methods;

// Long enough for every release listener of the ending touch to see the swipe.
constexpr double kSwipeEndsAfter = 0.01;

struct Step {
    const char* wrapsOn;  // the picture clip's label at the end it leaves
    const char* wrapsTo;
    const char* step;     // the clips' method otherwise
    const char* goesOn;   // the advert edition's scroll to the next weapon it offers
    const char* stepper;  // the main timeline's step method, which calls that scroll
};
constexpr Step kRight = {"lastFrame", "firstFrame", "nextFrame", "adVersionRightScroll", "gotoNextWeaponRight"};
constexpr Step kLeft = {"firstFrame", "lastFrame", "prevFrame", "adVersionLeftScroll", "gotoPrevWeaponLeft"};

// The pictures the advert edition lets be chosen, beside the free gun of
// the day; the first is among them, so a scroll ends there at the latest.
constexpr int32_t kAlwaysOffered[] = {1, 7, 10, 14, 19};

// The pictures decide; the descriptions follow them.
void stepWeapons(CompiledFrame& frame, Atom self, const Step& direction)
{
    if (!flag(frame, self, "canExecuteFunctionsSelection"))
        return;
    const Atom pictures = field(frame, self, "selectionWeaponImgAll");
    const Atom descriptions = field(frame, self, "selectionDescriptionAll");
    if (equalsText(frame, field(frame, pictures, "currentFrameLabel"), direction.wrapsOn)) {
        const Atom label = text(frame, direction.wrapsTo);
        frame.callProperty(frame.publicName("gotoAndStop"), pictures, label);
        frame.callProperty(frame.publicName("gotoAndStop"), descriptions, label);
    } else {
        callMethod(frame, pictures, direction.step);
        callMethod(frame, descriptions, direction.step);
    }
    run(frame, self, "updateTextBox");
    if (flag(frame, self, "adVersion"))
        run(frame, self, direction.goesOn);
}

bool isOffered(CompiledFrame& frame, Atom self, int32_t picture)
{
    return std::find(std::begin(kAlwaysOffered), std::end(kAlwaysOffered), picture) != std::end(kAlwaysOffered)
           || picture == frame.toInt32(field(frame, self, "freeGunOfTheDay"));
}

// Steps on, through the step method that calls it again, until the
// pictures show a weapon the edition offers.
void scrollToAnOfferedWeapon(CompiledFrame& frame, Atom self, const Step& direction)
{
    const Atom pictures = field(frame, self, "selectionWeaponImgAll");
    if (isOffered(frame, self, currentFrame(frame, pictures)))
        callMethod(frame, pictures, "stop");
    else
        run(frame, self, direction.stepper);
}

Atom gotoNextWeaponRight(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    stepWeapons(frame, receiver->toAtom(), kRight);
    return razuvez::undefinedAtom;
}

Atom gotoPrevWeaponLeft(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    stepWeapons(frame, receiver->toAtom(), kLeft);
    return razuvez::undefinedAtom;
}

Atom adVersionRightScroll(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    scrollToAnOfferedWeapon(frame, receiver->toAtom(), kRight);
    return razuvez::undefinedAtom;
}

Atom adVersionLeftScroll(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    scrollToAnOfferedWeapon(frame, receiver->toAtom(), kLeft);
    return razuvez::undefinedAtom;
}

Atom zl_AdvanceToNextWeapon(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    run(frame, receiver->toAtom(), "gotoNextWeaponRight");
    return razuvez::undefinedAtom;
}

Atom zl_AdvanceToPrevWeapon(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    run(frame, receiver->toAtom(), "gotoPrevWeaponLeft");
    return razuvez::undefinedAtom;
}

// While the name is edited or the screen closes, no touch is followed.
bool screenTakesTouches(CompiledFrame& frame, Atom self)
{
    return flag(frame, self, "canExecuteFunctionsSelection") && !flag(frame, self, "userInteractingWithGunName");
}

void traceFingerX(CompiledFrame& frame, Atom self, const char* when)
{
    trace(frame, joined(frame, when, field(frame, self, "initialUserFingerLocationX")));
}

Atom weapSelect_UserInitiatesStageClick(VmObject* receiver, VmObject* mouseEvent, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!screenTakesTouches(frame, self))
        return razuvez::undefinedAtom;
    const Atom event = valueOf(mouseEvent);
    setFlag(frame, self, "userIsSwiping", false);
    setField(frame, self, "initialUserFingerLocationX", field(frame, event, "stageX"));
    setField(frame, self, "initialUserFingerLocationY", field(frame, event, "stageY"));
    setFlag(frame, self, "trackSwipeMouseMovements", true);
    traceFingerX(frame, self, "initialUserFingerLocationX on initial touch = ");
    return razuvez::undefinedAtom;
}

// Strictly beyond the distance from the start, along either axis.
bool movedBeyond(double start, double now, double distance) { return start + distance < now || now < start - distance; }

// The start follows the finger by whole thresholds, so that a long drag
// steps once for every threshold travelled, one step a move at most.
void stepAlongTheDrag(CompiledFrame& frame, Atom self, double x)
{
    const double startX = number(frame, self, "initialUserFingerLocationX");
    const double threshold = number(frame, self, "swipeXthreshold");
    if (startX + threshold < x) {
        run(frame, self, "gotoPrevWeaponLeft");
        setNumber(frame, self, "initialUserFingerLocationX", startX + threshold);
        traceFingerX(frame, self, "initialUserFingerLocationX on move right = ");
    } else if (x < startX - threshold) {
        run(frame, self, "gotoNextWeaponRight");
        setNumber(frame, self, "initialUserFingerLocationX", startX - threshold);
        traceFingerX(frame, self, "initialUserFingerLocationX on move left = ");
    }
}

Atom weapSelect_UserSwipingOnStage(VmObject* receiver, VmObject* mouseEvent, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!screenTakesTouches(frame, self) || !flag(frame, self, "trackSwipeMouseMovements"))
        return razuvez::undefinedAtom;
    const Atom event = valueOf(mouseEvent);
    const double x = number(frame, event, "stageX");
    const double y = number(frame, event, "stageY");
    const double unselect = number(frame, self, "fingerMoveUnselect");
    if (movedBeyond(number(frame, self, "initialUserFingerLocationX"), x, unselect)
        || movedBeyond(number(frame, self, "initialUserFingerLocationY"), y, unselect))
        setFlag(frame, self, "userIsSwiping", true);
    stepAlongTheDrag(frame, self, x);
    return razuvez::undefinedAtom;
}

Atom weapSelect_UserEndsStageClick(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!flag(frame, self, "canExecuteFunctionsSelection"))
        return razuvez::undefinedAtom;
    delayedCall(frame, kSwipeEndsAfter, method(frame, self, "resetFingerStatusNull"));
    setField(frame, self, "initialUserFingerLocationX", razuvez::nullObjectAtom);
    setField(frame, self, "initialUserFingerLocationY", razuvez::nullObjectAtom);
    traceFingerX(frame, self, "initialUserFingerLocationX on initial touch = ");
    setFlag(frame, self, "trackSwipeMouseMovements", false);
    return razuvez::undefinedAtom;
}

Atom resetFingerStatusNull(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    setFlag(frame, receiver->toAtom(), "userIsSwiping", false);
    return razuvez::undefinedAtom;
}

#define VYR_CAROUSEL_METHOD(name) compiled<&name>(methods::TrelbowCuriovaApple_doc_MainTimeline_##name)

const GameBindings kCarousel{
    VYR_CAROUSEL_METHOD(gotoNextWeaponRight),
    VYR_CAROUSEL_METHOD(gotoPrevWeaponLeft),
    VYR_CAROUSEL_METHOD(zl_AdvanceToNextWeapon),
    VYR_CAROUSEL_METHOD(zl_AdvanceToPrevWeapon),
    VYR_CAROUSEL_METHOD(weapSelect_UserInitiatesStageClick),
    VYR_CAROUSEL_METHOD(weapSelect_UserSwipingOnStage),
    VYR_CAROUSEL_METHOD(weapSelect_UserEndsStageClick),
    VYR_CAROUSEL_METHOD(resetFingerStatusNull),
    VYR_CAROUSEL_METHOD(adVersionRightScroll),
    VYR_CAROUSEL_METHOD(adVersionLeftScroll),
};

#undef VYR_CAROUSEL_METHOD

} // namespace

} // namespace vyr::game
