// The lever-action rifle's effects that run on their own once started: the
// barrel smoke after a shot (BarrelSmoke.h) from the muzzle's place, the
// smoke puffing out of the action behind a thrown case, and the trail of
// puffs behind the case while it flies. A trail keeps to the main
// timeline's limits, counted over all trails of the rifle.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/BarrelSmoke.h"
#include "game/weapons/LeverRifleParts.h"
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
// The chamber smoke: its place and size in the clip, and the ranges its
// picture drifts to: x (300, 500], y [-500, -300).
constexpr double kChamberSmokeX = 120;
constexpr double kChamberSmokeY = -60;
constexpr double kChamberSmokeWidth = 851.5;
constexpr double kChamberSmokeHeight = 539;
constexpr double kDriftXSpread = -200;
constexpr double kDriftXStart = 500;
constexpr double kDriftYSpread = 200;
constexpr double kDriftYStart = -500;
constexpr double kChamberSmokeSeconds = 0.6;

Atom startBarrelSmokeAnimation(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setNumber(frame, field(frame, self, "mc_BarrelSmoke"), "x",
              number(frame, self, "muzzleSmokeInitialX") + number(frame, self, "shortBarrelOffsetX")
                  + number(frame, self, "silencerEquipedX"));
    return weapons::startBarrelSmokeAnimation(receiver, env);
}

Atom removeChamberSmoke(VmObject* receiver, Atom smoke, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (hasParent(frame, self))
        frame.callProperty(frame.publicName("removeChild"), self, smoke);
    return razuvez::undefinedAtom;
}

const GameBindings kLeverRifleEffects{
    compiled<&startBarrelSmokeAnimation>(methods::Win1873_All_startBarrelSmokeAnimation),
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

void smokeChamber(CompiledFrame& frame, Atom self)
{
    const Atom smoke = frame.construct(definition(frame, "", "m4_SmokeEffect"));
    makeInert(frame, smoke);
    const double driftX = kDriftXSpread * drawRandom(frame) + kDriftXStart;
    const double driftY = kDriftYSpread * drawRandom(frame) + kDriftYStart;
    frame.callProperty(frame.publicName("addChildAt"), self, smoke, razuvez::intAtom(0));
    setNumber(frame, smoke, "width", kChamberSmokeWidth);
    setNumber(frame, smoke, "height", kChamberSmokeHeight);
    setNumber(frame, smoke, "x", kChamberSmokeX);
    setNumber(frame, smoke, "y", kChamberSmokeY);
    tweenTo(frame, field(frame, smoke, "mc_ChamberSmokeChild"), kChamberSmokeSeconds,
            {{"y", frame.toAtom(driftY)},
             {"x", frame.toAtom(driftX)},
             {"alpha", razuvez::intAtom(0)},
             {"onComplete", method(frame, self, "removeChamberSmoke")},
             {"onCompleteParams", arrayOf(frame, {smoke})}});
}

} // namespace vyr::game::weapons::rifle
