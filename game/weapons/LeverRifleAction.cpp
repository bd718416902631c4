// The lever-action rifle's lever and bolt: a finger turns the lever, the
// bolt, carrier block and dust cover follow it, and a poll of the action,
// run by the bolt timer while the finger is on the lever, throws out what
// was in the chamber, lifts the next round, chambers it and sounds the ends
// of the stroke.

#include <algorithm>

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/LeverRifleParts.h"
#include "game/weapons/WeaponSteps.h"

namespace vyr::game::weapons::rifle {

namespace {

using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// An upward swipe longer than this offers a round.
constexpr double kLoadingSwipe = 25;
// Finger travel up to this turns nothing, so slow moves add up.
constexpr double kDeadBand = 2;
// The hammer is cocked once the lever is this close to fully open.
constexpr double kCockingMargin = 2;
constexpr double kCarrierPerBoltTravel = 0.75;
// The round counts as drawn back, or pushed home, this far from its seat.
constexpr double kChamberMargin = 10;
// A round lifted from the magazine starts this far below the carrier.
constexpr double kLiftStart = 35;
constexpr double kChamberingSeconds = 0.2;
// The lever sounds: the opening one past this far from fully open, the
// closing one within this of closed.
constexpr double kSoundMargin = 5;

Atom lever(CompiledFrame& frame, Atom self) { return field(frame, self, "mc_Lever"); }

void setLeverTakesTouches(CompiledFrame& frame, Atom self, bool takes)
{
    const Atom clip = lever(frame, self);
    setFlag(frame, clip, "mouseEnabled", takes);
    setFlag(frame, clip, "mouseChildren", takes);
}

Atom zl_BeginFingerOnLeverHitbox(VmObject* receiver, VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setFlag(frame, self, "triggerTouched", false);
    setFlag(frame, self, "baganOnLever", true);
    // The rest of the touch goes to the lever's area beneath.
    setLeverTakesTouches(frame, self, false);
    callMethod(frame, field(frame, self, "boltTimer"), "start");
    callMethod(frame, self, "monitorBoltActivity");
    return razuvez::undefinedAtom;
}

Atom zl_BeginFingerOnStage(VmObject* receiver, VmObject* event, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    setField(frame, receiver->toAtom(), "initialYFingerLocation", field(frame, valueOf(event), "localY"));
    return razuvez::undefinedAtom;
}

Atom zl_MoveFingerOnLeverHitboxOnce(VmObject* receiver, VmObject* event, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    setField(frame, receiver->toAtom(), "initialXFingerLocation", field(frame, valueOf(event), "localX"));
    return razuvez::undefinedAtom;
}

// The lever has no spring: it stays where the finger left it.
Atom zl_EndFingerOnStage(VmObject* receiver, VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    callMethod(frame, self, "shutOffTimer");
    setField(frame, self, "initialYFingerLocation", razuvez::nullObjectAtom);
    setFlag(frame, self, "baganOnLever", false);
    setField(frame, self, "initialXFingerLocation", razuvez::nullObjectAtom);
    setLeverTakesTouches(frame, self, true);
    callMethod(frame, self, "monitorBoltActivity");
    setFlag(frame, self, "triggerTouched", false);
    return razuvez::undefinedAtom;
}

// One round a swipe, and none from a swipe that began on the lever.
void offerRoundOnSwipe(CompiledFrame& frame, Atom self, double y)
{
    const Atom reference = field(frame, self, "initialYFingerLocation");
    if (y < frame.toNumber(reference) - kLoadingSwipe && !razuvez::isNull(reference)
        && number(frame, self, "bulletCount") < number(frame, self, "tubeCapacity") + 1
        && !flag(frame, self, "baganOnLever")) {
        setField(frame, self, "initialYFingerLocation", razuvez::nullObjectAtom);
        callMethod(frame, self, "spawnNewLoadRound");
    }
}

// A lever out of its range is put back at the nearer end; true when the
// lever may be dragged (in range, safety off).
bool holdLeverInRange(CompiledFrame& frame, Atom self)
{
    const Atom clip = lever(frame, self);
    const double rotation = number(frame, clip, "rotation");
    const double open = number(frame, self, "maxLeverRotation");
    if (rotation > 0) {
        setNumber(frame, clip, "rotation", 0);
        if (!flag(frame, self, "isCocked"))
            setNumber(frame, field(frame, self, "mc_Hammer"), "rotation", 0);
    } else if (rotation < open) {
        setNumber(frame, clip, "rotation", open);
        setNumber(frame, field(frame, self, "mc_Hammer"), "rotation", open * number(frame, self, "hammerMultiplier"));
    }
    return rotation <= 0 && rotation >= open && !onSafe(frame, self);
}

void turnHammerBy(CompiledFrame& frame, Atom self, double degrees)
{
    const Atom hammer = field(frame, self, "mc_Hammer");
    setNumber(frame, hammer, "rotation", number(frame, hammer, "rotation") + degrees);
}

void openLever(CompiledFrame& frame, Atom self, double x)
{
    const Atom clip = lever(frame, self);
    const double open = number(frame, self, "maxLeverRotation");
    const double added = x - number(frame, self, "initialXFingerLocation");
    setNumber(frame, self, "addedRotation", added);
    setNumber(frame, clip, "rotation", std::max(number(frame, clip, "rotation") - added, open));
    const double rotation = number(frame, clip, "rotation");
    const double multiplier = number(frame, self, "hammerMultiplier");
    if (!flag(frame, self, "isCocked") && rotation > open) {
        turnHammerBy(frame, self, -added * multiplier);
    } else if (rotation <= open) {
        setFlag(frame, self, "isCocked", true);
        setNumber(frame, field(frame, self, "mc_Hammer"), "rotation", open * multiplier);
    }
    setNumber(frame, self, "initialXFingerLocation", x);
}

void closeLever(CompiledFrame& frame, Atom self, double x)
{
    const Atom clip = lever(frame, self);
    const double added = number(frame, self, "initialXFingerLocation") - x;
    setNumber(frame, self, "addedRotation", added);
    setNumber(frame, clip, "rotation", std::min(number(frame, clip, "rotation") + added, 0.0));
    const double rotation = number(frame, clip, "rotation");
    if (!flag(frame, self, "isCocked") && rotation < 0)
        turnHammerBy(frame, self, added * number(frame, self, "hammerMultiplier"));
    if (!flag(frame, self, "isCocked") && rotation >= 0)
        setNumber(frame, field(frame, self, "mc_Hammer"), "rotation", 0);
    setNumber(frame, self, "initialXFingerLocation", x);
}

// The bolt, the carrier block and the dust cover follow the lever; the
// bolt only pushes the cover open.
void followLever(CompiledFrame& frame, Atom self)
{
    const double rotation = number(frame, lever(frame, self), "rotation");
    const double travel = rotation * number(frame, self, "boltTravelToRotationUnit");
    setNumber(frame, self, "boltTravelUnit", travel);
    setNumber(frame, field(frame, self, "mc_Bolt"), "x", number(frame, self, "boltClosedX") + travel);
    if (rotation < number(frame, self, "maxLeverRotation") + kCockingMargin)
        setFlag(frame, self, "isCocked", true);
    const Atom carrier = field(frame, self, "mc_CarrierBlock");
    const double carrierClosed = number(frame, self, "carrierBlockClosed");
    if (number(frame, carrier, "y") <= carrierClosed && travel < 0)
        setNumber(frame, carrier, "y", carrierClosed + travel * kCarrierPerBoltTravel);
    else
        setNumber(frame, carrier, "y", carrierClosed);
    const Atom cover = field(frame, self, "mc_DustCover");
    const double coverClosed = number(frame, self, "dustCoverClosed");
    const double coverX = number(frame, cover, "x");
    if (coverClosed + travel < coverX && coverX > coverClosed + number(frame, self, "chargingHandleTravel")) {
        setNumber(frame, cover, "x", coverClosed + travel);
        setFlag(frame, self, "dustCoverIsOpen", true);
    }
}

void dragLever(CompiledFrame& frame, Atom self, double x)
{
    const Atom reference = field(frame, self, "initialXFingerLocation");
    const bool held = !razuvez::isNull(reference) && flag(frame, self, "baganOnLever");
    const double open = number(frame, self, "maxLeverRotation");
    if (x > frame.toNumber(reference) + kDeadBand && held && number(frame, lever(frame, self), "rotation") != open)
        openLever(frame, self, x);
    if (x < number(frame, self, "initialXFingerLocation") - kDeadBand && held
        && number(frame, lever(frame, self), "rotation") != 0)
        closeLever(frame, self, x);
    followLever(frame, self);
}

Atom zl_MoveFingerOnStage(VmObject* receiver, VmObject* event, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const double x = number(frame, valueOf(event), "localX");
    const double y = number(frame, valueOf(event), "localY");
    offerRoundOnSwipe(frame, self, y);
    if (holdLeverInRange(frame, self))
        dragLever(frame, self, x);
    callMethod(frame, self, "monitorBoltActivity");
    return razuvez::undefinedAtom;
}

Atom shutOffTimer(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    stopBoltTimer(frame, self);
    callMethod(frame, self, "monitorBoltActivity");
    return razuvez::undefinedAtom;
}

// Drawn back: what the chamber held flies out once a stroke, and while the
// bolt stays back a remaining round is lifted afresh at every poll.
void drawBack(CompiledFrame& frame, Atom self, Atom round)
{
    setFlag(frame, self, "roundCanTweenUp", true);
    if (!flag(frame, self, "roundHasEjected") && number(frame, round, "alpha") == 1) {
        callMethod(frame, self, "ejectShell");
        setNumber(frame, round, "alpha", 0);
        setFlag(frame, self, "roundHasEjected", true);
    }
    if (number(frame, self, "bulletCount") >= 1) {
        setNumber(frame, round, "y", number(frame, self, "stagingBulletY") + kLiftStart);
        setNumber(frame, round, "rotation", 0);
        callMethod(frame, self, "tweenChamberRoundIntoPosition");
    }
}

void pushHome(CompiledFrame& frame, Atom self, Atom round)
{
    if (number(frame, self, "bulletCount") > 0) {
        setNumber(frame, round, "alpha", 1);
        tweenTo(frame, round, kChamberingSeconds,
                {{"y", field(frame, self, "chamberBulletY")},
                 {"rotation", field(frame, self, "chamberBulletRotation")}});
        setFlag(frame, self, "roundHasEjected", false);
        frame.callProperty(frame.publicName("gotoAndStop"), round, text(frame, kLive));
    }
    setFlag(frame, self, "roundCanTweenUp", false);
}

// Each sound once a sweep: the band between the ends arms them.
void soundLever(CompiledFrame& frame, Atom self)
{
    const double rotation = number(frame, lever(frame, self), "rotation");
    const double nearlyOpen = number(frame, self, "maxLeverRotation") + kSoundMargin;
    if (rotation < nearlyOpen && flag(frame, self, "canPlayBoltSounds")) {
        playSound(frame, self, "boltRackBackSound");
        setFlag(frame, self, "canPlayBoltSounds", false);
    }
    if (nearlyOpen < rotation && rotation < -kSoundMargin)
        setFlag(frame, self, "canPlayBoltSounds", true);
    if (rotation > -kSoundMargin && flag(frame, self, "canPlayBoltSounds")) {
        playSound(frame, self, "boltLockForwardSound");
        setFlag(frame, self, "canPlayBoltSounds", false);
    }
}

Atom monitorBoltActivity(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom round = field(frame, self, "mc_ChamberRound");
    setNumber(frame, round, "x",
              number(frame, field(frame, self, "mc_Bolt"), "x") + number(frame, self, "bulletOffsetToBolt"));
    const double seat = number(frame, self, "chamberBulletX");
    if (number(frame, round, "x") <= seat - kChamberMargin)
        drawBack(frame, self, round);
    if (number(frame, round, "x") > seat + kChamberMargin && flag(frame, self, "roundCanTweenUp"))
        pushHome(frame, self, round);
    soundLever(frame, self);
    return razuvez::undefinedAtom;
}

const GameBindings kLeverRifleAction{
    compiled<&zl_BeginFingerOnLeverHitbox>(methods::Win1873_All_zl_BeginFingerOnLeverHitbox),
    compiled<&zl_BeginFingerOnStage>(methods::Win1873_All_zl_BeginFingerOnStage),
    compiled<&zl_MoveFingerOnLeverHitboxOnce>(methods::Win1873_All_zl_MoveFingerOnLeverHitboxOnce),
    compiled<&zl_MoveFingerOnStage>(methods::Win1873_All_zl_MoveFingerOnStage),
    compiled<&zl_EndFingerOnStage>(methods::Win1873_All_zl_EndFingerOnStage),
    compiled<&updateControls>(methods::Win1873_All_updateControls),
    compiled<&shutOffTimer>(methods::Win1873_All_shutOffTimer),
    compiled<&monitorBoltActivity>(methods::Win1873_All_monitorBoltActivity),
};

} // namespace

} // namespace vyr::game::weapons::rifle
