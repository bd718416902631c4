// The revolvers' hammer and trigger: the hammer drawn by the finger at half
// a degree a point, turning the cylinder once a stroke as it passes half
// cock, with a click at each notch and settling on release at rest, half
// or full cock; the trigger that lets a fully cocked hammer fall. On the
// cap-and-ball the notches also start and stop the loading gate's poll, and
// a loading lever left down throws the hammer back.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/Revolver.h"

namespace vyr::game::weapons {

namespace {

using razuvez::MethodEnv;
using razuvez::VmObject;

constexpr double kFingerDegrees = 0.5;
constexpr double kTriggerSeconds = 0.1;
constexpr double kTriggerPullSeconds = 0.05;
constexpr double kFallSeconds = 0.05;
constexpr double kBlockedSeconds = 0.1;
// A click sounds within this many degrees of its notch, the rest click
// ahead of this angle.
constexpr double kNotchBand = 10;
constexpr double kFullCockBand = 5;
constexpr double kRestClick = -10;
// The kick is a twentieth of the gun's width, the turn 7 degrees up.
constexpr double kKickFraction = 20;
constexpr double kKickTurn = -7;

Atom hammer(CompiledFrame& frame, Atom self) { return field(frame, self, "mc_Hammer"); }
double hammerAngle(CompiledFrame& frame, Atom self) { return number(frame, hammer(frame, self), "rotation"); }

void turn(CompiledFrame& frame, Atom clip, double seconds, double rotation)
{
    tweenTo(frame, clip, seconds, {{"rotation", frame.toAtom(rotation)}});
}

void turnTrigger(CompiledFrame& frame, Atom self, double seconds, double rotation)
{
    turn(frame, field(frame, self, "mc_Trigger"), seconds, rotation);
}

// The click, once until a band between the notches arms it again.
bool click(CompiledFrame& frame, Atom self, const char* sound)
{
    if (!flag(frame, self, "canPlayHammerSound"))
        return false;
    playSound(frame, self, sound);
    setFlag(frame, self, "canPlayHammerSound", false);
    return true;
}

// Whatever the gate offers goes away, and the poll names the gate's chamber.
void withdrawLoading(CompiledFrame& frame, Atom self)
{
    for (const char* out : {"tweenOutChamberRound", "tweenOutPanPrimer", "tweenOutBallRound"})
        callMethod(frame, self, out);
    stopBoltTimer(frame, self);
    callMethod(frame, self, "monitorBoltActivity");
}

Atom zl_HammerBegin(VmObject* receiver, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setNumber(frame, self, "hammerInitialFinger", eventX(frame, event));
    setFlag(frame, self, "startedOnHammer", true);
    setNumber(frame, self, "hammerInitialRotation", hammerAngle(frame, self));
    return razuvez::undefinedAtom;
}

// A hammer that has left its travel in this drag stays where it is.
void followFinger(CompiledFrame& frame, Atom self, VmObject* event)
{
    const double angle = hammerAngle(frame, self);
    if (!(angle <= 0 && angle >= number(frame, self, "maxHammerRotation") && flag(frame, self, "startedOnHammer")))
        return;
    const double travel = eventX(frame, event) - number(frame, self, "hammerInitialFinger");
    setNumber(frame, hammer(frame, self), "rotation",
              number(frame, self, "hammerInitialRotation") + travel * kFingerDegrees);
    turnTrigger(frame, self, kTriggerSeconds, number(frame, self, "maxTriggerRotation") * 0.5);
}

bool leverBlocks(CompiledFrame& frame, Atom self)
{
    return number(frame, field(frame, self, "mc_EjectorRod"), "rotation") >= kLeverBlocks;
}

template <const RevolverKind& kKind>
void turnCylinderOnce(CompiledFrame& frame, Atom self)
{
    if (hammerAngle(frame, self) <= number(frame, self, "halfCockRotation") && !flag(frame, self, "cylinderAdvanced")
        && !(kKind.capAndBall && leverBlocks(frame, self))) {
        callMethod(frame, self, "advanceCylinder");
        setFlag(frame, self, "cylinderAdvanced", true);
    }
}

void armClick(CompiledFrame& frame, Atom self)
{
    const double angle = hammerAngle(frame, self);
    const double halfCock = number(frame, self, "halfCockRotation");
    if ((angle < kRestClick && angle > halfCock + kNotchBand)
        || (angle < halfCock - kNotchBand && angle > number(frame, self, "maxHammerRotation") + kFullCockBand))
        setFlag(frame, self, "canPlayHammerSound", true);
}

template <const RevolverKind& kKind>
void clickNotches(CompiledFrame& frame, Atom self)
{
    if (hammerAngle(frame, self) >= kRestClick && click(frame, self, "decockingSound") && kKind.capAndBall)
        withdrawLoading(frame, self);
    const double halfCock = number(frame, self, "halfCockRotation");
    const double angle = hammerAngle(frame, self);
    if (angle <= halfCock + kNotchBand && angle >= halfCock - kNotchBand && click(frame, self, "halfcockingSound")
        && kKind.capAndBall)
        callMethod(frame, field(frame, self, "boltTimer"), "start");
    if (hammerAngle(frame, self) < number(frame, self, "maxHammerRotation") + kFullCockBand
        && click(frame, self, "cockingSound") && kKind.capAndBall)
        withdrawLoading(frame, self);
}

template <const RevolverKind& kKind>
Atom zl_HammerMove(VmObject* receiver, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    followFinger(frame, self, event);
    if (kKind.capAndBall && hammerAngle(frame, self) < number(frame, self, "maxHammerRotation") * 0.5)
        callMethod(frame, self, "checkIfCanCock");
    turnCylinderOnce<kKind>(frame, self);
    armClick(frame, self);
    clickNotches<kKind>(frame, self);
    return razuvez::undefinedAtom;
}

// The lever down throws the hammer and the trigger forward and ends the drag.
Atom checkIfCanCock(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!leverBlocks(frame, self))
        return razuvez::undefinedAtom;
    turn(frame, hammer(frame, self), kBlockedSeconds, 0);
    turnTrigger(frame, self, kBlockedSeconds, 0);
    setFlag(frame, self, "startedOnHammer", false);
    return razuvez::undefinedAtom;
}

void settle(CompiledFrame& frame, Atom self, const char* rotationField, bool cocked, bool halfCocked, const char* sound)
{
    setFlag(frame, self, "cylinderAdvanced", cocked || halfCocked);
    turn(frame, hammer(frame, self), number(frame, self, "hammerRotationSpeed"), number(frame, self, rotationField));
    setFlag(frame, self, "isCocked", cocked);
    setFlag(frame, self, "isHalfCocked", halfCocked);
    click(frame, self, sound);
}

// The tweens move on the next frame, so the angle of release decides alone.
Atom zl_HammerEnd(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setField(frame, self, "hammerInitialFinger", razuvez::nullObjectAtom);
    setFlag(frame, self, "startedOnHammer", false);
    turnTrigger(frame, self, kTriggerSeconds, 0);
    const double angle = hammerAngle(frame, self);
    if (angle >= number(frame, self, "halfCockMin")) {
        setFlag(frame, self, "cylinderAdvanced", false);
        turn(frame, hammer(frame, self), number(frame, self, "hammerRotationSpeed"), 0);
        setFlag(frame, self, "isCocked", false);
        setFlag(frame, self, "isHalfCocked", false);
        click(frame, self, "decockingSound");
    } else if (angle <= number(frame, self, "halfCockMax")) {
        settle(frame, self, "maxHammerRotation", true, false, "cockingSound");
    } else {
        settle(frame, self, "halfCockRotation", false, true, "halfcockingSound");
    }
    return razuvez::undefinedAtom;
}

// Only a fully cocked hammer falls; at rest or half cock the trigger only
// moves and clicks.
template <const RevolverKind& kKind>
Atom zl_TriggerBegin(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    callMethod(frame, self, kKind.capAndBall ? "updateLeftFlipState" : "updateTrelbowStageX");
    playSound(frame, self, "triggerBackSound");
    turnTrigger(frame, self, kTriggerPullSeconds, number(frame, self, "maxTriggerRotation"));
    if (!flag(frame, self, "isCocked"))
        return razuvez::undefinedAtom;
    turn(frame, hammer(frame, self), kFallSeconds, 0);
    playSound(frame, self, "dryFireSound");
    for (const char* state : {"cylinderAdvanced", "isCocked", "isHalfCocked"})
        setFlag(frame, self, state, false);
    callMethod(frame, self, "cycleTheGun");
    return razuvez::undefinedAtom;
}

Atom zl_TriggerEnd(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    playSound(frame, self, "triggerForwardSound");
    turnTrigger(frame, self, kTriggerSeconds, 0);
    return razuvez::undefinedAtom;
}

template <const RevolverKind& kKind>
Atom updateTrelbowStageX(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setField(frame, self, "stageGunX", field(frame, placedRevolver(frame, self, kKind), "x"));
    if (!kKind.capAndBall)
        callMethod(frame, self, "updateLeftFlipState");
    return razuvez::undefinedAtom;
}

template <const RevolverKind& kKind>
Atom updateLeftFlipState(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    followFacing(frame, self, placedRevolver(frame, self, kKind), kKickFraction, kKickTurn);
    return razuvez::undefinedAtom;
}

const GameBindings kRevolverLock{
    VYR_REVOLVERS(zl_HammerBegin),
    VYR_REVOLVER_KINDS(zl_HammerMove),
    VYR_REVOLVERS(zl_HammerEnd),
    VYR_REVOLVER_KINDS(zl_TriggerBegin),
    VYR_REVOLVERS(zl_TriggerEnd),
    VYR_REVOLVER_KINDS(updateTrelbowStageX),
    VYR_REVOLVER_KINDS(updateLeftFlipState),
    razuvez::builtin::compiled<&checkIfCanCock>(block::methods::ColtNavy_All_checkIfCanCock),
};

} // namespace

int chamberNamed(CompiledFrame& frame, Atom name)
{
    for (int chamber = 1; chamber <= 6; ++chamber) {
        if (equalsText(frame, name, kRoundFields[chamber - 1]))
            return chamber;
    }
    return 0;
}

// Only the chamber under the hammer can match.
int loadedChamberUnderHammer(CompiledFrame& frame, Atom self, const RevolverKind& kind)
{
    const double firing = number(frame, self, kind.firingField);
    for (int chamber = 1; chamber <= 6; ++chamber) {
        if (firing == chamber && equalsText(frame, field(frame, self, kRoundFields[chamber - 1]), "loaded"))
            return chamber;
    }
    return 0;
}

void showFrame(CompiledFrame& frame, Atom clip, Atom frameOrLabel)
{
    frame.callProperty(frame.publicName("gotoAndStop"), clip, frameOrLabel);
}

} // namespace vyr::game::weapons
