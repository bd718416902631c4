#pragma once

// What a shot shows, the same on every weapon clip: the placed clip kicks
// back and comes to rest again, the torch lit for the kick; the muzzle fire
// flashes and fades; each shot's own puff of smoke drifts off the muzzle
// while it fades, and takes itself away; a second after the gun has settled
// the barrel smoke (BarrelSmoke.h) starts. Where a clip has parts that move
// its muzzle along x (a short barrel, a silencer), the fire and the smoke
// move with them. The revolvers and the rifle also puff smoke out of the
// chamber or the action.

#include <span>

#include "game/weapons/WeaponSteps.h"

namespace razuvez {
class MethodEnv;
class VmObject;
}

namespace vyr::game::weapons {

// The clip's fields whose values move the muzzle along x.
using MuzzleShifts = std::span<const char* const>;
inline constexpr const char* kShortBarrel[] = {"shortBarrelOffsetX"};
inline constexpr const char* kShortBarrelAndSilencer[] = {"shortBarrelOffsetX", "silencerEquipedX"};

// A shot's puff of smoke at the muzzle.
struct MuzzlePuff {
    // Where it starts along x, plus this spread times a draw unless the
    // spread is 0, plus the muzzle's shifts.
    double x;
    double xSpread;
    double y;
    double width;
    double height;
    // How far it drifts to the right while it fades.
    double drift;
    MuzzleShifts shifts;
    // Whether tweens of the puff and of hideSmokeBurst are killed before it plays.
    bool killsEarlierTweens;
};

// The smoke that puffs out of the chamber or the action: placed and sized
// in the clip, its picture drifting to a drawn place while it fades.
struct ChamberSmoke {
    double x;
    double y;
    double width;
    double height;
    // Turned by this many degrees; 0 leaves it as drawn.
    double rotation;
    // The drift's ranges: start plus spread times a draw.
    double driftXStart;
    double driftXSpread;
    double driftYStart;
    double driftYSpread;
    double seconds;
    // Below every part of the clip, else above them.
    bool atBottom;
};

// The sum of the clip's shift fields.
double muzzleShift(CompiledFrame& frame, Atom self, MuzzleShifts shifts);
// The recoil tween of the placed clip: back by recoilDistance and turned to
// recoilRotation, after the delay, ending in the clip's forwardRecoil.
void kickBack(CompiledFrame& frame, Atom self, Atom placed, double seconds, double delay = 0);
// The placed clip tweened back to its rest, the fire faded and stopped, the
// barrel smoke stopped, the torch off where the clip uses it, and with
// smoke effects the barrel smoke started a second later.
void settleAfterRecoil(CompiledFrame& frame, Atom self, Atom placed, double seconds);
// The muzzle fire played at a drawn alpha and shown.
void flashMuzzleFire(CompiledFrame& frame, Atom self);
// The same, first placed at the muzzle as the shifts move it.
void flashMuzzleFireAt(CompiledFrame& frame, Atom self, MuzzleShifts shifts);
// Behind everything, drifting off the muzzle while it fades, and gone
// through hideSmokeBurst; every second puff is upside down.
void puffMuzzleSmoke(CompiledFrame& frame, Atom self, const MuzzlePuff& puff);
void puffChamberSmoke(CompiledFrame& frame, Atom self, const ChamberSmoke& smoke);

// The clip's hideSmokeBurst (and the flintlock's removePanSpark): the effect
// hidden and taken away. A clip taken off its stage keeps its effects as
// children.
razuvez::Atom hideShotEffect(razuvez::VmObject* receiver, Atom effect, razuvez::MethodEnv* env);
// The clip's removeChamberSmoke.
razuvez::Atom removeChamberSmoke(razuvez::VmObject* receiver, Atom smoke, razuvez::MethodEnv* env);
// The clip's startBarrelSmokeAnimation, the smoke first placed at the muzzle.
razuvez::Atom startBarrelSmokeAtMuzzle(razuvez::VmObject* receiver, razuvez::MethodEnv* env, MuzzleShifts shifts);
template <const auto& kShifts>
razuvez::Atom startShiftedBarrelSmoke(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    return startBarrelSmokeAtMuzzle(receiver, env, kShifts);
}

} // namespace vyr::game::weapons
