// The single-action revolver's reloading: the loading gate opens and
// closes; while it is open a fresh round is offered whenever the chamber
// at the gate is empty, and a tap slides it in; the ejector rod, dragged
// along x, pushes the round or case of the gate's chamber out, and once out
// far enough it flies off turning and fading, a spent case trailing smoke,
// and lands with a bounce. An ejection's state travels as its completions'
// argument, a plain object, and a smoke dot with it.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/Revolver.h"
#include "game/weapons/ThrownShell.h"

namespace vyr::game::weapons {

namespace {

using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

constexpr const char* kLive = "pistol1911_Full";
constexpr double kOfferSeconds = 0.5;
constexpr double kSeatSeconds = 0.25;
constexpr double kOutSeconds = 0.25;
constexpr double kRodHomeSeconds = 0.15;
// The gate closed with the round this far out of its seat slides it away.
constexpr double kRoundAway = 50;
// The rod's click sounds within this of either end.
constexpr double kRodClickBand = 20;
// The flight: where it lands (x in (-380, -340], y in (522, 620]), how far
// it turns, and how long it takes.
constexpr double kMaxY = 522;
constexpr double kMinY = 620;
constexpr double kMaxX = -380;
constexpr double kMinX = -340;
constexpr double kSpinSpread = -175;
constexpr double kSpinStart = -35;
constexpr double kFlightSeconds = 0.5;
constexpr double kSpinLead = 0.01;
// A spent case's trail: every call adds a dot just above the case.
constexpr ShellSmokeTrail kTrail{
    .place = ShellSmokeTrail::Place::AboveCase,
    .onlyWhileFlying = false,
    .offset = 0,
    .fadeInSeconds = 0.02,
    .spawnShare = 1,
};

Atom round(CompiledFrame& frame, Atom self) { return field(frame, self, "mc_ChamberRound"); }
Atom roundArea(CompiledFrame& frame, Atom self) { return field(frame, self, "hitbox_ChamberRound"); }
Atom rod(CompiledFrame& frame, Atom self) { return field(frame, self, "mc_EjectorRod"); }
double rodX(CompiledFrame& frame, Atom self) { return number(frame, rod(frame, self), "x"); }

bool gateHolds(CompiledFrame& frame, Atom self, const char* status)
{
    return equalsText(frame, field(frame, self, "activeRoundStatus"), status);
}

bool gateChamberOccupied(CompiledFrame& frame, Atom self)
{
    return gateHolds(frame, self, "loaded") || gateHolds(frame, self, "spent");
}

Atom dragBounds(CompiledFrame& frame, Atom self, double width)
{
    return frame.construct(definition(frame, "zephyl.geom", "Rectangle"), field(frame, self, "ejectorClosed"),
                           field(frame, self, "ejectorY"), frame.toAtom(width), razuvez::intAtom(0));
}

// The gate toggles in any hammer state; the poll runs only while it is open.
Atom zl_OpenGate(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom gate = field(frame, self, "mc_Gate");
    if (flag(frame, self, "gateOpen")) {
        playSound(frame, self, "gateCloseSound");
        setField(frame, self, "mcChargingHandleDragBounds",
                 dragBounds(frame, self, -number(frame, self, "ejectorDeadDistance")));
        showFrame(frame, gate, razuvez::intAtom(1));
        setFlag(frame, self, "gateOpen", false);
        stopBoltTimer(frame, self);
        callMethod(frame, self, "onCloseGate");
        return razuvez::undefinedAtom;
    }
    playSound(frame, self, "gateOpenSound");
    setField(frame, self, "mcChargingHandleDragBounds", dragBounds(frame, self, number(frame, self, "ejectorTravel")));
    showFrame(frame, gate, razuvez::intAtom(2));
    setFlag(frame, self, "gateOpen", true);
    callMethod(frame, field(frame, self, "boltTimer"), "start");
    return razuvez::undefinedAtom;
}

Atom onCloseGate(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (number(frame, round(frame, self), "x") >= number(frame, self, "chamberRoundInitialX") - kRoundAway)
        return razuvez::undefinedAtom;
    callMethod(frame, self, "tweenOutChamberRound");
    setFlag(frame, roundArea(frame, self), "visible", false);
    return razuvez::undefinedAtom;
}

// An empty chamber at the open gate with no round showing is offered one.
Atom monitorBoltActivity(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!flag(frame, self, "gateOpen") || !gateHolds(frame, self, "unloaded")
        || flag(frame, round(frame, self), "visible"))
        return razuvez::undefinedAtom;
    const double gate = number(frame, self, "currentLoadRound");
    for (int chamber = 1; chamber <= 6; ++chamber) {
        if (gate != chamber)
            continue;
        setField(frame, self, "activeRound", text(frame, kRoundFields[chamber - 1]));
        callMethod(frame, self, "tweenInChamberRound");
        break;
    }
    return razuvez::undefinedAtom;
}

Atom tweenInChamberRound(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom clip = round(frame, self);
    showFrame(frame, clip, razuvez::intAtom(1));
    setNumber(frame, self, "bulletDeadSpace", 0);
    setField(frame, clip, "x", field(frame, self, "chamberRoundHiddenX"));
    setNumber(frame, clip, "alpha", 0);
    setFlag(frame, clip, "visible", true);
    tweenTo(frame, clip, kOfferSeconds,
            {{"x", field(frame, self, "chamberRoundStagingX")}, {"alpha", razuvez::intAtom(1)}});
    setFlag(frame, roundArea(frame, self), "visible", true);
    return razuvez::undefinedAtom;
}

// Only a round on offer goes in, and only into an empty chamber: a touch
// during its slide-out, or on a round half pushed out, would make a live
// round of whatever the chamber held.
Atom zl_LoadChamberRound(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom clip = round(frame, self);
    if (!gateHolds(frame, self, "unloaded") || !flag(frame, clip, "visible")
        || !flag(frame, roundArea(frame, self), "visible"))
        return razuvez::undefinedAtom;
    tweenTo(frame, clip, kSeatSeconds,
            {{"x", field(frame, self, "chamberRoundInitialX")},
             {"onComplete", method(frame, self, "setChamberRoundInvisible")}});
    setFlag(frame, roundArea(frame, self), "visible", false);
    playSound(frame, self, "shellsInsertSound");
    setField(frame, self, "activeRoundStatus", text(frame, "loaded"));
    return razuvez::undefinedAtom;
}

// Hidden, the round wears the look of what the gate's chamber holds, ready
// to show when the rod pushes it out.
Atom setChamberRoundInvisible(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom clip = round(frame, self);
    setFlag(frame, clip, "visible", false);
    setFlag(frame, roundArea(frame, self), "visible", false);
    showFrame(frame, clip, razuvez::intAtom(gateHolds(frame, self, "spent") ? 2 : 1));
    return razuvez::undefinedAtom;
}

// The round going away takes no touch on its way.
Atom tweenOutChamberRound(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    tweenTo(frame, round(frame, self), kOutSeconds,
            {{"x", field(frame, self, "chamberRoundHiddenX")},
             {"alpha", razuvez::intAtom(0)},
             {"onComplete", method(frame, self, "setChamberRoundInvisible")}});
    setFlag(frame, roundArea(frame, self), "visible", false);
    return razuvez::undefinedAtom;
}

Atom zl_DragChargingHandleBegin(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    playSound(frame, receiver->toAtom(), "ejectorGrabSound");
    return razuvez::undefinedAtom;
}

// The round follows the rod out once the rod has passed where the last
// push left it, and past the eject line it flies off and a fresh one is
// offered at once.
void pushRound(CompiledFrame& frame, Atom self)
{
    if (!flag(frame, self, "gateOpen") || !gateChamberOccupied(frame, self)
        || !(rodX(frame, self) < number(frame, self, "ejectorDeadZone") - number(frame, self, "bulletDeadSpace")))
        return;
    const Atom clip = round(frame, self);
    setFlag(frame, clip, "visible", true);
    setNumber(frame, clip, "alpha", 1);
    setNumber(frame, clip, "x",
              rodX(frame, self) + number(frame, self, "rodToBulletOffset") + number(frame, self, "ejectorDeadDistance"));
    const double out = number(frame, clip, "x");
    setNumber(frame, self, "bulletDeadSpace", number(frame, self, "chamberRoundInitialX") - out);
    if (out > number(frame, self, "chamberRoundEjectX"))
        return;
    callMethod(frame, self, "ejectShell");
    setField(frame, self, "activeRoundStatus", text(frame, "unloaded"));
    setField(frame, clip, "x", field(frame, self, "chamberRoundHiddenX"));
    setFlag(frame, clip, "visible", false);
    callMethod(frame, self, "tweenInChamberRound");
}

void clickRod(CompiledFrame& frame, Atom self)
{
    const double home = number(frame, self, "ejectorClosed");
    const double farEnd = number(frame, self, "ejectorOpen");
    double x = rodX(frame, self);
    if (x > farEnd + kRodClickBand && x < home - kRodClickBand)
        setFlag(frame, self, "canPlayEjectorSound", true);
    if (rodX(frame, self) >= home - kRodClickBand && flag(frame, self, "canPlayEjectorSound")) {
        playSound(frame, self, "ejectorForwardSound");
        setFlag(frame, self, "canPlayEjectorSound", false);
    }
    x = rodX(frame, self);
    if (x <= farEnd + kRodClickBand && flag(frame, self, "canPlayEjectorSound")) {
        playSound(frame, self, "ejectorBackSound");
        setFlag(frame, self, "canPlayEjectorSound", false);
    }
}

// Every move renews the rod's drag with the gate's bounds.
Atom zl_DragChargingHandleMove(VmObject* receiver, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    frame.callProperty(frame.publicName("startTouchDrag"), rod(frame, self), field(frame, valueOf(event), "touchPointID"),
                       razuvez::falseAtom, field(frame, self, "mcChargingHandleDragBounds"));
    pushRound(frame, self);
    clickRod(frame, self);
    return razuvez::undefinedAtom;
}

Atom zl_DragChargingHandleEnd(VmObject* receiver, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    frame.callProperty(frame.publicName("stopTouchDrag"), rod(frame, self), field(frame, valueOf(event), "touchPointID"));
    const double x = rodX(frame, self);
    tweenTo(frame, rod(frame, self), kRodHomeSeconds, {{"x", field(frame, self, "ejectorClosed")}});
    if (x <= number(frame, self, "ejectorOpen") + kRodClickBand) {
        playSound(frame, self, "ejectorForwardSound");
        setFlag(frame, self, "canPlayEjectorSound", false);
    }
    return razuvez::undefinedAtom;
}

// A copy of the pushed-out piece flies off from where it is, turning and
// fading as it falls; a spent case trails smoke.
Atom ejectShell(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    playSound(frame, self, "shellsEjectSound");
    setNumber(frame, self, "bulletDeadSpace", 0);
    const Atom source = round(frame, self);
    const Atom bullet = frame.construct(definition(frame, "", "Colt45_Bullet_All"));
    const int32_t above = frame.toInt32(frame.callProperty(frame.publicName("getChildIndex"), self, source)) + 1;
    frame.callProperty(frame.publicName("addChildAt"), self, bullet, razuvez::intAtom(above));
    makeInert(frame, bullet);
    const Atom ejection = frame.newObject({{"bulletIsFlying", razuvez::trueAtom}, {"ejectBullet", bullet}});
    showFrame(frame, bullet, field(frame, source, "currentFrame"));
    setField(frame, bullet, "x", field(frame, source, "x"));
    setField(frame, bullet, "y", field(frame, source, "y"));
    const double landX = drawRandom(frame) * (kMaxX - kMinX) + kMinX;
    const double spin = drawRandom(frame) * kSpinSpread + kSpinStart;
    const double landY = drawRandom(frame) * (kMaxY - kMinY) + kMinY;
    const Atom timeline = frame.construct(definition(frame, "com.glidekit", "BasicTimeline"),
                                          frame.newObject({{"onComplete", method(frame, self, "removeEjectedShell")},
                                                           {"onCompleteParams", arrayOf(frame, {ejection})}}));
    const Atom linear = ease(frame, "Linear", "easeNone");
    frame.callProperty(frame.publicName("append"), timeline,
                       newTween(frame, bullet, kFlightSeconds,
                                {{"y", frame.toAtom(landY)},
                                 {"alpha", razuvez::intAtom(0)},
                                 {"ease", ease(frame, "Sine", "easeIn")}}),
                       razuvez::intAtom(0));
    frame.callProperty(frame.publicName("insert"), timeline,
                       newTween(frame, bullet, kFlightSeconds - kSpinLead,
                                {{"rotation", frame.toAtom(number(frame, bullet, "rotation") + spin)}, {"ease", linear}}),
                       frame.toAtom(kSpinLead));
    frame.callProperty(frame.publicName("insert"), timeline,
                       newTween(frame, bullet, kFlightSeconds, {{"x", frame.toAtom(landX)}, {"ease", linear}}),
                       razuvez::intAtom(0));
    setNumber(frame, ejection, "bulletsSpawned", 1);
    if (!equalsText(frame, field(frame, bullet, "currentLabel"), kLive) && flag(frame, self, "simulateSmokeEffects"))
        frame.callProperty(frame.publicName("addSmokeTailToBullet"), self, ejection);
    return razuvez::undefinedAtom;
}

const GameBindings kGateRevolverLoading{
    compiled<&zl_OpenGate>(methods::SAA_All_zl_OpenGate),
    compiled<&onCloseGate>(methods::SAA_All_onCloseGate),
    compiled<&updateControls>(methods::SAA_All_updateControls),
    compiled<&monitorBoltActivity>(methods::SAA_All_monitorBoltActivity),
    compiled<&tweenInChamberRound>(methods::SAA_All_tweenInChamberRound),
    compiled<&zl_LoadChamberRound>(methods::SAA_All_zl_LoadChamberRound),
    compiled<&setChamberRoundInvisible>(methods::SAA_All_setChamberRoundInvisible),
    compiled<&tweenOutChamberRound>(methods::SAA_All_tweenOutChamberRound),
    compiled<&zl_DragChargingHandleBegin>(methods::SAA_All_zl_DragChargingHandleBegin),
    compiled<&zl_DragChargingHandleMove>(methods::SAA_All_zl_DragChargingHandleMove),
    compiled<&zl_DragChargingHandleEnd>(methods::SAA_All_zl_DragChargingHandleEnd),
    compiled<&ejectShell>(methods::SAA_All_ejectShell),
    compiled<&landEjectedShell>(methods::SAA_All_removeEjectedShell),
    compiled<&addSmokeTailToBullet<kTrail>>(methods::SAA_All_addSmokeTailToBullet),
    compiled<&spawnAnotherSmoke<kTrail>>(methods::SAA_All_spawnAnotherSmoke),
    compiled<&removeCurrentSmoke<kTrail>>(methods::SAA_All_removeCurrentSmoke),
};

} // namespace

} // namespace vyr::game::weapons
