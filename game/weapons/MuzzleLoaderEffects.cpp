// What a falling hammer sets off on a muzzle-loader: sparks at the pan or
// cap, the priming's burst, and at the end of the recoil the report, the
// muzzle fire, a drifting smoke burst and, a second later, the barrel
// smoke. Each call's sparks and smoke burst are its own and take themselves
// away, so quick shots overlap.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/BarrelSmoke.h"
#include "game/weapons/MuzzleLoader.h"
#include "game/weapons/ShotEffects.h"

namespace vyr::game::weapons {

namespace {

using razuvez::MethodEnv;
using razuvez::VmObject;

constexpr double kSparksSeconds = 1;
// Alphas drawn at random: top minus a spread times the draw.
constexpr double kPanBurstAlphaTop = 0.75;
constexpr double kPanBurstAlphaSpread = 0.4;
constexpr double kPanBurstFadeSeconds = 0.03;
constexpr double kReturnSeconds = 0.4;

// The smoke burst stands where the kind places it.
template <const MuzzleLoaderKind& kKind>
constexpr MuzzlePuff kBurst{
    .x = kKind.smokeBurst.x,
    .xSpread = 0,
    .y = kKind.smokeBurst.y,
    .width = kKind.smokeBurst.width,
    .height = kKind.smokeBurst.height,
    .drift = kKind.smokeBurstDrift,
    .shifts = {},
    .killsEarlierTweens = false,
};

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

// The report, at the end of the recoil: the charge is spent and the gun
// comes back to rest.
template <const MuzzleLoaderKind& kKind>
Atom forwardRecoil(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (flag(frame, self, "simulateSmokeEffects"))
        puffMuzzleSmoke(frame, self, kBurst<kKind>);
    playSound(frame, self, "fireSound");
    const Atom panBurst = field(frame, self, "mc_PanBurst");
    callMethod(frame, panBurst, "stop");
    setFlag(frame, panBurst, "visible", false);
    flashMuzzleFire(frame, self);
    for (const char* spent : {"ballLoaded", "ballJammed", "barrelPrimed"})
        setFlag(frame, self, spent, false);
    settleAfterRecoil(frame, self, placedClip(frame, self, kKind), kReturnSeconds);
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
    razuvez::builtin::compiled<&hideShotEffect>(block::methods::flintlock_All_removePanSpark),
    razuvez::builtin::compiled<&hideShotEffect>(block::methods::blunderbuss_All_removePanSpark),
    VYR_MUZZLE_LOADERS(panFireBurst),
    VYR_MUZZLE_LOADER_KINDS(forwardRecoil),
    razuvez::builtin::compiled<&hideShotEffect>(block::methods::flintlock_All_hideSmokeBurst),
    razuvez::builtin::compiled<&hideShotEffect>(block::methods::blunderbuss_All_hideSmokeBurst),
    VYR_MUZZLE_LOADERS(startBarrelSmokeAnimation),
    VYR_MUZZLE_LOADERS(playBarrelSmokeAnimation),
    VYR_MUZZLE_LOADERS(fadeDownSmokeAnimation),
    VYR_MUZZLE_LOADERS(stopBarrelSmokeAnimation),
    VYR_MUZZLE_LOADERS(hideAndRemoveMuzzleZephyl),
};

} // namespace

} // namespace vyr::game::weapons
