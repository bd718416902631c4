// What a falling hammer sets off on a muzzle-loader: sparks at the pan or
// cap, the priming's burst, and at the end of the recoil the report, the
// muzzle fire, a drifting smoke burst and, a second later, the barrel
// smoke. Each call's sparks and smoke burst are its own and take themselves
// away, so quick shots overlap.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/BarrelSmoke.h"
#include "game/weapons/MuzzleLoader.h"

namespace vyr::game::weapons {

namespace {

using razuvez::MethodEnv;
using razuvez::VmObject;

constexpr double kSparksSeconds = 1;
// Alphas drawn at random: top minus a spread times the draw.
constexpr double kPanBurstAlphaTop = 0.75;
constexpr double kPanBurstAlphaSpread = 0.4;
constexpr double kPanBurstFadeSeconds = 0.03;
constexpr double kSmokeAlphaSpread = 0.5;
constexpr double kFireAlphaSpread = 0.65;
constexpr double kDriftSeconds = 0.6;
constexpr double kFadeStart = 0.4;
constexpr double kFadeSeconds = 0.2;
constexpr double kReturnSeconds = 0.4;
constexpr double kFireFadeSeconds = 0.03;
constexpr double kBarrelSmokeDelay = 1;

// A clip made for an effect: on top unless moved, and it takes no touches.
Atom addEffect(CompiledFrame& frame, Atom self, const char* className)
{
    const Atom clip = frame.construct(definition(frame, "", className));
    frame.callProperty(frame.publicName("addChild"), self, clip);
    return clip;
}

void place(CompiledFrame& frame, Atom clip, const Placement& at)
{
    setNumber(frame, clip, "y", at.y);
    setNumber(frame, clip, "x", at.x);
    setNumber(frame, clip, "width", at.width);
    setNumber(frame, clip, "height", at.height);
}

void playFrom(CompiledFrame& frame, Atom clip, int32_t number)
{
    frame.callProperty(frame.publicName("gotoAndPlay"), clip, razuvez::intAtom(number));
}

template <const MuzzleLoaderKind& kKind>
Atom sparkPan(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom sparks = addEffect(frame, self, "Ambers_All");
    makeInert(frame, sparks);
    place(frame, sparks, kKind.sparks);
    if (kKind.sparksRotation != 0)
        setNumber(frame, sparks, "rotation", kKind.sparksRotation);
    playFrom(frame, sparks, 1);
    delayedCall(frame, kSparksSeconds, method(frame, self, "removePanSpark"), arrayOf(frame, {sparks}));
    return razuvez::undefinedAtom;
}

// A clip taken off its stage keeps its effects as children.
void removeEffect(CompiledFrame& frame, Atom self, Atom clip)
{
    if (!hasParent(frame, self))
        return;
    setFlag(frame, clip, "visible", false);
    frame.callProperty(frame.publicName("removeChild"), self, clip);
}

Atom removePanSpark(VmObject* receiver, Atom sparks, MethodEnv* env)
{
    CompiledFrame frame(env);
    removeEffect(frame, receiver->toAtom(), sparks);
    return razuvez::undefinedAtom;
}

Atom hideSmokeBurst(VmObject* receiver, Atom burst, MethodEnv* env)
{
    CompiledFrame frame(env);
    removeEffect(frame, receiver->toAtom(), burst);
    return razuvez::undefinedAtom;
}

Atom panFireBurst(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom burst = field(frame, receiver->toAtom(), "mc_PanBurst");
    callMethod(frame, burst, "play");
    setNumber(frame, burst, "alpha", kPanBurstAlphaTop - kPanBurstAlphaSpread * drawRandom(frame));
    setFlag(frame, burst, "visible", true);
    tweenTo(frame, burst, kPanBurstFadeSeconds, {{"alpha", razuvez::intAtom(0)}});
    return razuvez::undefinedAtom;
}

// Behind everything, drifting off the muzzle while it fades; every second
// burst is upside down.
void burstSmoke(CompiledFrame& frame, Atom self, const MuzzleLoaderKind& kind)
{
    const Atom burst = addEffect(frame, self, "muzzleSmoke_PuffRight");
    frame.callProperty(frame.publicName("setChildIndex"), self, burst, razuvez::intAtom(0));
    makeInert(frame, burst);
    place(frame, burst, kind.smokeBurst);
    setNumber(frame, burst, "alpha", 1 - kSmokeAlphaSpread * drawRandom(frame));
    const double flip = number(frame, self, "smokeScaleY");
    setNumber(frame, burst, "scaleY", number(frame, burst, "scaleY") * flip);
    setNumber(frame, self, "smokeScaleY", -flip);
    const Atom timeline = frame.construct(definition(frame, "com.glidekit", "BasicTimeline"),
                                          frame.newObject({{"onComplete", method(frame, self, "hideSmokeBurst")},
                                                           {"onCompleteParams", arrayOf(frame, {burst})}}));
    playFrom(frame, burst, 1);
    const Atom linear = ease(frame, "Linear", "easeNone");
    frame.callProperty(frame.publicName("append"), timeline,
                       newTween(frame, burst, kDriftSeconds,
                                {{"x", frame.toAtom(number(frame, burst, "x") + kind.smokeBurstDrift)}, {"ease", linear}}),
                       razuvez::intAtom(0));
    frame.callProperty(frame.publicName("insert"), timeline,
                       newTween(frame, burst, kFadeSeconds, {{"alpha", razuvez::intAtom(0)}, {"ease", linear}}),
                       frame.toAtom(kFadeStart));
    callMethod(frame, timeline, "restart");
    callMethod(frame, timeline, "play");
}

// The report, at the end of the recoil: the charge is spent and the gun
// comes back to rest.
template <const MuzzleLoaderKind& kKind>
Atom forwardRecoil(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const bool smoke = flag(frame, self, "simulateSmokeEffects");
    if (smoke)
        burstSmoke(frame, self, kKind);
    playSound(frame, self, "fireSound");
    const Atom panBurst = field(frame, self, "mc_PanBurst");
    callMethod(frame, panBurst, "stop");
    setFlag(frame, panBurst, "visible", false);
    const Atom fire = field(frame, self, "mc_FireBurst");
    callMethod(frame, fire, "play");
    setNumber(frame, fire, "alpha", 1 - kFireAlphaSpread * drawRandom(frame));
    setFlag(frame, fire, "visible", true);
    callMethod(frame, self, "stopBarrelSmokeAnimation");
    for (const char* spent : {"ballLoaded", "ballJammed", "barrelPrimed"})
        setFlag(frame, self, spent, false);
    tweenTo(frame, placedClip(frame, self, kKind), kReturnSeconds,
            {{"x", field(frame, self, "stageGunX")}, {"rotation", field(frame, self, "stageGunRotation")}});
    tweenTo(frame, fire, kFireFadeSeconds, {{"alpha", razuvez::intAtom(0)}});
    callMethod(frame, fire, "stop");
    if (flag(frame, self, "enableCameraZephyl"))
        callMethod(frame, mainTimeline(frame, self), "turnOffZephyl");
    if (smoke)
        delayedCall(frame, kBarrelSmokeDelay, method(frame, self, "startBarrelSmokeAnimation"));
    return razuvez::undefinedAtom;
}

Atom hideAndRemoveMuzzleZephyl(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    for (const char* effect : {"mc_FireBurst", "mc_PanBurst"}) {
        const Atom clip = field(frame, self, effect);
        setFlag(frame, clip, "visible", false);
        callMethod(frame, clip, "stop");
    }
    return razuvez::undefinedAtom;
}

const GameBindings kMuzzleLoaderEffects{
    VYR_MUZZLE_LOADER_KINDS(sparkPan),
    VYR_MUZZLE_LOADERS(removePanSpark),
    VYR_MUZZLE_LOADERS(panFireBurst),
    VYR_MUZZLE_LOADER_KINDS(forwardRecoil),
    VYR_MUZZLE_LOADERS(hideSmokeBurst),
    VYR_MUZZLE_LOADERS(startBarrelSmokeAnimation),
    VYR_MUZZLE_LOADERS(playBarrelSmokeAnimation),
    VYR_MUZZLE_LOADERS(fadeDownSmokeAnimation),
    VYR_MUZZLE_LOADERS(stopBarrelSmokeAnimation),
    VYR_MUZZLE_LOADERS(hideAndRemoveMuzzleZephyl),
};

} // namespace

} // namespace vyr::game::weapons
