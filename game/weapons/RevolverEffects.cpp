// What a revolver's shot shows: the whole gun kicks and comes back, the
// torch lights for the kick, the report, a smoke burst drifting off the
// muzzle, the muzzle fire, a puff of smoke out of the cylinder and, a
// second after the gun has settled, the barrel smoke (BarrelSmoke.h). Each
// shot's burst and chamber smoke are its own and take themselves away, so
// quick shots overlap. The cap-and-ball's cap also throws embers.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/BarrelSmoke.h"
#include "game/weapons/Revolver.h"

namespace vyr::game::weapons {

namespace {

using razuvez::MethodEnv;
using razuvez::VmObject;

constexpr double kKickSeconds = 0.06;
constexpr double kReturnSeconds = 0.4;
constexpr double kFireFadeSeconds = 0.03;
constexpr double kBarrelSmokeDelay = 1;
// The smoke burst: its spread past the kind's start, its height and size,
// its drift and its fade.
constexpr double kBurstSpread = 200;
constexpr double kBurstY = -271;
constexpr double kBurstWidth = 2621.2;
constexpr double kBurstHeight = 1258.2;
constexpr double kBurstAlphaSpread = 0.5;
constexpr double kDriftSeconds = 0.6;
constexpr double kDrift = 300;
constexpr double kFadeStart = 0.4;
constexpr double kFadeSeconds = 0.2;
constexpr double kFireAlphaSpread = 0.65;
// The chamber smoke, turned upright, and where its picture drifts:
// x (200, 400], y [-300, -200).
constexpr double kChamberSmokeWidth = 1367.15;
constexpr double kChamberSmokeHeight = 865.55;
constexpr double kChamberSmokeRotation = 90;
constexpr double kDriftXStart = 400;
constexpr double kDriftXSpread = -200;
constexpr double kDriftYStart = -300;
constexpr double kDriftYSpread = 100;
constexpr double kChamberSmokeSeconds = 0.5;

Atom addEffect(CompiledFrame& frame, Atom self, const char* className)
{
    const Atom clip = frame.construct(definition(frame, "", className));
    frame.callProperty(frame.publicName("addChild"), self, clip);
    return clip;
}

void playFrom(CompiledFrame& frame, Atom clip, int32_t number)
{
    frame.callProperty(frame.publicName("gotoAndPlay"), clip, razuvez::intAtom(number));
}

void kick(CompiledFrame& frame, Atom self, const RevolverKind& kind)
{
    tweenTo(frame, placedRevolver(frame, self, kind), kKickSeconds,
            {{"x", frame.toAtom(number(frame, self, "stageGunX") - number(frame, self, "recoilDistance"))},
             {"rotation", field(frame, self, "recoilRotation")},
             {"onComplete", method(frame, self, "forwardRecoil")}});
}

// Behind everything, drifting off the muzzle while it fades; every second
// burst is upside down.
void burstSmoke(CompiledFrame& frame, Atom self, const RevolverKind& kind)
{
    const Atom burst = addEffect(frame, self, "muzzleSmoke_PuffRight");
    makeInert(frame, burst);
    frame.callProperty(frame.publicName("setChildIndex"), self, burst, razuvez::intAtom(0));
    setNumber(frame, burst, "x",
              kBurstSpread - drawRandom(frame) * kBurstSpread + kind.smokeBurstX + number(frame, self, "shortBarrelOffsetX"));
    setNumber(frame, burst, "y", kBurstY);
    setNumber(frame, burst, "width", kBurstWidth);
    setNumber(frame, burst, "height", kBurstHeight);
    setNumber(frame, burst, "alpha", 1 - kBurstAlphaSpread * drawRandom(frame));
    const double flip = number(frame, self, "smokeScaleY");
    setNumber(frame, burst, "scaleY", number(frame, burst, "scaleY") * flip);
    setNumber(frame, self, "smokeScaleY", -flip);
    const Atom hide = method(frame, self, "hideSmokeBurst");
    const Atom timeline = frame.construct(definition(frame, "com.glidekit", "BasicTimeline"),
                                          frame.newObject({{"onComplete", hide},
                                                           {"onCompleteParams", arrayOf(frame, {burst})}}));
    killTweensOf(frame, burst);
    killTweensOf(frame, hide);
    playFrom(frame, burst, 1);
    const Atom linear = ease(frame, "Linear", "easeNone");
    frame.callProperty(frame.publicName("append"), timeline,
                       newTween(frame, burst, kDriftSeconds,
                                {{"x", frame.toAtom(number(frame, burst, "x") + kDrift)}, {"ease", linear}}),
                       razuvez::intAtom(0));
    frame.callProperty(frame.publicName("insert"), timeline,
                       newTween(frame, burst, kFadeSeconds, {{"alpha", razuvez::intAtom(0)}, {"ease", linear}}),
                       frame.toAtom(kFadeStart));
    callMethod(frame, timeline, "restart");
    callMethod(frame, timeline, "play");
}

void showMuzzleFire(CompiledFrame& frame, Atom self)
{
    const Atom fire = field(frame, self, "mc_FireBurst");
    setNumber(frame, fire, "x", number(frame, self, "fireBurstInitialX") + number(frame, self, "shortBarrelOffsetX"));
    callMethod(frame, fire, "play");
    setNumber(frame, fire, "alpha", 1 - kFireAlphaSpread * drawRandom(frame));
    setFlag(frame, fire, "visible", true);
}

void smokeChamber(CompiledFrame& frame, Atom self, const RevolverKind& kind)
{
    const Atom smoke = frame.construct(definition(frame, "", "m4_SmokeEffect"));
    const double driftX = kDriftXSpread * drawRandom(frame) + kDriftXStart;
    const double driftY = kDriftYSpread * drawRandom(frame) + kDriftYStart;
    frame.callProperty(frame.publicName("addChild"), self, smoke);
    setNumber(frame, smoke, "width", kChamberSmokeWidth);
    setNumber(frame, smoke, "height", kChamberSmokeHeight);
    setNumber(frame, smoke, "rotation", kChamberSmokeRotation);
    setNumber(frame, smoke, "x", kind.chamberSmokeX);
    setNumber(frame, smoke, "y", kind.chamberSmokeY);
    makeInert(frame, smoke);
    tweenTo(frame, field(frame, smoke, "mc_ChamberSmokeChild"), kChamberSmokeSeconds,
            {{"y", frame.toAtom(driftY)},
             {"x", frame.toAtom(driftX)},
             {"alpha", razuvez::intAtom(0)},
             {"onComplete", method(frame, self, "removeChamberSmoke")},
             {"onCompleteParams", arrayOf(frame, {smoke})}});
}

template <const RevolverKind& kKind>
Atom animateFiring(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!kKind.capAndBall)
        setNumber(frame, self, "bulletCount", number(frame, self, "bulletCount") - 1);
    kick(frame, self, kKind);
    killTweensOf(frame, field(frame, self, "mc_FireBurst"));
    if (flag(frame, self, "enableCameraZephyl"))
        callMethod(frame, mainTimeline(frame, self), "turnOnZephyl");
    playSound(frame, self, "fireSound");
    const bool smoke = flag(frame, self, "simulateSmokeEffects");
    if (smoke)
        burstSmoke(frame, self, kKind);
    showMuzzleFire(frame, self);
    callMethod(frame, self, "stopBarrelSmokeAnimation");
    if (smoke)
        smokeChamber(frame, self, kKind);
    return razuvez::undefinedAtom;
}

// A clip taken off its stage keeps its effects as children.
Atom hideSmokeBurst(VmObject* receiver, Atom burst, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!hasParent(frame, self))
        return razuvez::undefinedAtom;
    setFlag(frame, burst, "visible", false);
    frame.callProperty(frame.publicName("removeChild"), self, burst);
    return razuvez::undefinedAtom;
}

Atom removeChamberSmoke(VmObject* receiver, Atom smoke, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (hasParent(frame, self))
        frame.callProperty(frame.publicName("removeChild"), self, smoke);
    return razuvez::undefinedAtom;
}

template <const RevolverKind& kKind>
Atom forwardRecoil(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    tweenTo(frame, placedRevolver(frame, self, kKind), kReturnSeconds,
            {{"x", field(frame, self, "stageGunX")}, {"rotation", field(frame, self, "stageGunRotation")}});
    const Atom fire = field(frame, self, "mc_FireBurst");
    tweenTo(frame, fire, kFireFadeSeconds, {{"alpha", razuvez::intAtom(0)}});
    callMethod(frame, fire, "stop");
    if (flag(frame, self, "enableCameraZephyl"))
        callMethod(frame, mainTimeline(frame, self), "turnOffZephyl");
    callMethod(frame, self, "stopBarrelSmokeAnimation");
    if (flag(frame, self, "simulateSmokeEffects"))
        delayedCall(frame, kBarrelSmokeDelay, method(frame, self, "startBarrelSmokeAnimation"));
    return razuvez::undefinedAtom;
}

Atom startBarrelSmokeAnimation(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setNumber(frame, field(frame, self, "mc_BarrelSmoke"), "x",
              number(frame, self, "muzzleSmokeInitialX") + number(frame, self, "shortBarrelOffsetX"));
    return weapons::startBarrelSmokeAnimation(receiver, env);
}

Atom animatePrimer(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    playSound(frame, self, "capFireSound");
    playFrom(frame, field(frame, self, "mc_Ambers"), 1);
    return razuvez::undefinedAtom;
}

const GameBindings kRevolverEffects{
    VYR_REVOLVER_KINDS(animateFiring),
    VYR_REVOLVERS(hideSmokeBurst),
    VYR_REVOLVERS(removeChamberSmoke),
    VYR_REVOLVER_KINDS(forwardRecoil),
    VYR_REVOLVERS(startBarrelSmokeAnimation),
    VYR_REVOLVERS(playBarrelSmokeAnimation),
    VYR_REVOLVERS(fadeDownSmokeAnimation),
    VYR_REVOLVERS(stopBarrelSmokeAnimation),
    razuvez::builtin::compiled<&hideMuzzleFire>(block::methods::ColtNavy_All_hideAndRemoveMuzzleZephyl),
    razuvez::builtin::compiled<&hideMuzzleFire>(block::methods::SAA_All_hideAndRemoveMuzzleZephyl),
    razuvez::builtin::compiled<&animatePrimer>(block::methods::ColtNavy_All_animatePrimer),
};

} // namespace

} // namespace vyr::game::weapons
