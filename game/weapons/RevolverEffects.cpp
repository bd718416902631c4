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
#include "game/weapons/ShotEffects.h"

namespace vyr::game::weapons {

namespace {

using razuvez::MethodEnv;
using razuvez::VmObject;

constexpr double kKickSeconds = 0.06;
constexpr double kReturnSeconds = 0.4;
// The smoke burst starts up to 200 past the kind's start.
constexpr double kBurstSpread = 200;

template <const RevolverKind& kKind>
constexpr MuzzlePuff kBurst{
    .x = kKind.smokeBurstX + kBurstSpread,
    .xSpread = -kBurstSpread,
    .y = -271,
    .width = 2621.2,
    .height = 1258.2,
    .drift = 300,
    .shifts = kShortBarrel,
    .killsEarlierTweens = true,
};

// Turned upright; its picture drifts to x (200, 400], y [-300, -200).
template <const RevolverKind& kKind>
constexpr ChamberSmoke kChamberSmoke{
    .x = kKind.chamberSmokeX,
    .y = kKind.chamberSmokeY,
    .width = 1367.15,
    .height = 865.55,
    .rotation = 90,
    .driftXStart = 400,
    .driftXSpread = -200,
    .driftYStart = -300,
    .driftYSpread = 100,
    .seconds = 0.5,
    .atBottom = false,
};

template <const RevolverKind& kKind>
Atom animateFiring(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!kKind.capAndBall)
        setNumber(frame, self, "bulletCount", number(frame, self, "bulletCount") - 1);
    kickBack(frame, self, placedRevolver(frame, self, kKind), kKickSeconds);
    killTweensOf(frame, field(frame, self, "mc_FireBurst"));
    if (flag(frame, self, "enableCameraZephyl"))
        callMethod(frame, mainTimeline(frame, self), "turnOnZephyl");
    playSound(frame, self, "fireSound");
    const bool smoke = flag(frame, self, "simulateSmokeEffects");
    if (smoke)
        puffMuzzleSmoke(frame, self, kBurst<kKind>);
    flashMuzzleFireAt(frame, self, kShortBarrel);
    callMethod(frame, self, "stopBarrelSmokeAnimation");
    if (smoke)
        puffChamberSmoke(frame, self, kChamberSmoke<kKind>);
    return razuvez::undefinedAtom;
}

template <const RevolverKind& kKind>
Atom forwardRecoil(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    settleAfterRecoil(frame, self, placedRevolver(frame, self, kKind), kReturnSeconds);
    return razuvez::undefinedAtom;
}

Atom animatePrimer(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    playSound(frame, self, "capFireSound");
    frame.callProperty(frame.publicName("gotoAndPlay"), field(frame, self, "mc_Ambers"), razuvez::intAtom(1));
    return razuvez::undefinedAtom;
}

const GameBindings kRevolverEffects{
    VYR_REVOLVER_KINDS(animateFiring),
    razuvez::builtin::compiled<&hideShotEffect>(block::methods::ColtNavy_All_hideSmokeBurst),
    razuvez::builtin::compiled<&hideShotEffect>(block::methods::SAA_All_hideSmokeBurst),
    VYR_REVOLVERS(removeChamberSmoke),
    VYR_REVOLVER_KINDS(forwardRecoil),
    razuvez::builtin::compiled<&startShiftedBarrelSmoke<kShortBarrel>>(block::methods::ColtNavy_All_startBarrelSmokeAnimation),
    razuvez::builtin::compiled<&startShiftedBarrelSmoke<kShortBarrel>>(block::methods::SAA_All_startBarrelSmokeAnimation),
    VYR_REVOLVERS(playBarrelSmokeAnimation),
    VYR_REVOLVERS(fadeDownSmokeAnimation),
    VYR_REVOLVERS(stopBarrelSmokeAnimation),
    razuvez::builtin::compiled<&hideMuzzleFire>(block::methods::ColtNavy_All_hideAndRemoveMuzzleZephyl),
    razuvez::builtin::compiled<&hideMuzzleFire>(block::methods::SAA_All_hideAndRemoveMuzzleZephyl),
    razuvez::builtin::compiled<&animatePrimer>(block::methods::ColtNavy_All_animatePrimer),
};

} // namespace

} // namespace vyr::game::weapons
