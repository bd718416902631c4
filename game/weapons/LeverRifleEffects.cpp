// The lever-action rifle's effects that run on their own once started: the
// barrel smoke after a shot (BarrelSmoke.h) from the muzzle's place, the
// smoke puffing out of the action behind a thrown case, and the trail of
// puffs behind the case while it flies. A trail keeps to the main
// timeline's limits, counted over all trails of the rifle.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/BarrelSmoke.h"
#include "game/weapons/LeverRifleParts.h"
#include "game/weapons/ShotEffects.h"
#include "game/weapons/ThrownShell.h"
#include "game/weapons/WeaponSteps.h"

namespace vyr::game::weapons::rifle {

namespace {

using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// The trail behind a case: its puffs lie below every part of the rifle,
// and every call counts one on the stage, even once the case has landed.
constexpr ShellSmokeTrail kTrail{
    .place = ShellSmokeTrail::Place::Bottom,
    .onlyWhileFlying = true,
    .offset = 0,
    .fadeInSeconds = 0.01,
    .spawnShare = 1,
};
// The chamber smoke: its place and size in the clip, below every part of
// the rifle, and the ranges its picture drifts to: x (300, 500],
// y [-500, -300).
constexpr ChamberSmoke kChamberSmoke{
    .x = 120,
    .y = -60,
    .width = 851.5,
    .height = 539,
    .rotation = 0,
    .driftXStart = 500,
    .driftXSpread = -200,
    .driftYStart = -500,
    .driftYSpread = 200,
    .seconds = 0.6,
    .atBottom = true,
};

const GameBindings kLeverRifleEffects{
    compiled<&startShiftedBarrelSmoke<kShortBarrelAndSilencer>>(methods::Win1873_All_startBarrelSmokeAnimation),
    compiled<&weapons::playBarrelSmokeAnimation>(methods::Win1873_All_playBarrelSmokeAnimation),
    compiled<&weapons::fadeDownSmokeAnimation>(methods::Win1873_All_fadeDownSmokeAnimation),
    compiled<&weapons::stopBarrelSmokeAnimation>(methods::Win1873_All_stopBarrelSmokeAnimation),
    compiled<&hideMuzzleFire>(methods::Win1873_All_hideAndRemoveMuzzleZephyl),
    compiled<&weapons::addSmokeTailToBullet<kTrail>>(methods::Win1873_All_addSmokeTailToBullet),
    compiled<&weapons::spawnAnotherSmoke<kTrail>>(methods::Win1873_All_spawnAnotherSmoke),
    compiled<&weapons::removeCurrentSmoke<kTrail>>(methods::Win1873_All_removeCurrentSmoke),
    compiled<&removeChamberSmoke>(methods::Win1873_All_removeChamberSmoke),
};

} // namespace

void smokeChamber(CompiledFrame& frame, Atom self) { puffChamberSmoke(frame, self, kChamberSmoke); }

} // namespace vyr::game::weapons::rifle
