// The lever-action rifle's effects that run on their own once started: the
// barrel smoke after a shot (BarrelSmoke.h) from the muzzle's place, the
// smoke puffing out of the action behind a thrown case, and the trail of
// puffs behind the case while it flies. A trail keeps to the main
// timeline's limits, counted over all trails of the rifle.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/BarrelSmoke.h"
#include "game/weapons/LeverRifleParts.h"
#include "game/weapons/WeaponSteps.h"

namespace vyr::game::weapons::rifle {

namespace {

using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// A puff of the trail: its shape against the case, how it shows, grows and
// goes, and how much narrower each next one is.
constexpr double kPuffAspect = 0.5;
constexpr double kPuffAlpha = 0.75;
constexpr double kPuffFadeInSeconds = 0.01;
constexpr double kPuffFadeOutSeconds = 0.25;
constexpr double kPuffGrowth = 2;
constexpr double kPuffStep = 0.25;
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

void makeInert(CompiledFrame& frame, Atom clip)
{
    setFlag(frame, clip, "mouseEnabled", false);
    setFlag(frame, clip, "mouseChildren", false);
}

Atom startBarrelSmokeAnimation(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setNumber(frame, field(frame, self, "mc_BarrelSmoke"), "x",
              number(frame, self, "muzzleSmokeInitialX") + number(frame, self, "shortBarrelOffsetX")
                  + number(frame, self, "silencerEquipedX"));
    return weapons::startBarrelSmokeAnimation(receiver, env);
}

Atom hideAndRemoveMuzzleZephyl(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom fire = field(frame, receiver->toAtom(), "mc_FireBurst");
    setFlag(frame, fire, "visible", false);
    callMethod(frame, fire, "stop");
    return razuvez::undefinedAtom;
}

void countPuffs(CompiledFrame& frame, Atom self, double change)
{
    setNumber(frame, self, "bulletSmokesStage", number(frame, self, "bulletSmokesStage") + change);
}

// Every call counts a puff on the stage, even once the case has landed.
Atom addSmokeTailToBullet(VmObject* receiver, Atom ejection, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    countPuffs(frame, self, 1);
    if (!flag(frame, ejection, "bulletIsFlying"))
        return razuvez::undefinedAtom;
    const Atom bullet = field(frame, ejection, "ejectBullet");
    const Atom puff = frame.construct(definition(frame, "", "bullet_Smoke_Dot"));
    frame.callProperty(frame.publicName("addChildAt"), self, puff, razuvez::intAtom(0));
    makeInert(frame, puff);
    setField(frame, puff, "x", field(frame, bullet, "x"));
    setField(frame, puff, "y", field(frame, bullet, "y"));
    const double spawned = number(frame, ejection, "bulletsSpawned");
    setNumber(frame, puff, "width", number(frame, bullet, "width") / spawned);
    setNumber(frame, puff, "scaleY", number(frame, puff, "scaleX") * kPuffAspect);
    setField(frame, puff, "rotation", field(frame, bullet, "rotation"));
    setNumber(frame, puff, "alpha", 0);
    setNumber(frame, ejection, "bulletsSpawned", spawned + kPuffStep);
    tweenTo(frame, puff, kPuffFadeInSeconds,
            {{"alpha", frame.toAtom(kPuffAlpha)},
             {"onComplete", method(frame, self, "spawnAnotherSmoke")},
             {"onCompleteParams", arrayOf(frame, {ejection, puff})}});
    return razuvez::undefinedAtom;
}

Atom spawnAnotherSmoke(VmObject* receiver, Atom ejection, Atom puff, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!hasParent(frame, self))
        return razuvez::undefinedAtom;
    tweenTo(frame, puff, kPuffFadeOutSeconds,
            {{"alpha", razuvez::intAtom(0)},
             {"width", frame.toAtom(number(frame, puff, "width") * kPuffGrowth)},
             {"height", frame.toAtom(number(frame, puff, "height") * kPuffGrowth)},
             {"onComplete", method(frame, self, "removeCurrentSmoke")},
             {"onCompleteParams", arrayOf(frame, {ejection, puff})}});
    const Atom main = mainTimeline(frame, self);
    if (flag(frame, ejection, "bulletIsFlying")
        && number(frame, ejection, "bulletsSpawned") < number(frame, main, "maxBulletsSpawned")
        && number(frame, self, "bulletSmokesStage") <= number(frame, main, "maxSmokePuffsShells"))
        frame.callProperty(frame.publicName("addSmokeTailToBullet"), self, ejection);
    return razuvez::undefinedAtom;
}

Atom removeCurrentSmoke(VmObject* receiver, Atom, Atom puff, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    countPuffs(frame, self, -1);
    if (hasParent(frame, self))
        frame.callProperty(frame.publicName("removeChild"), self, puff);
    return razuvez::undefinedAtom;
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
    compiled<&hideAndRemoveMuzzleZephyl>(methods::Win1873_All_hideAndRemoveMuzzleZephyl),
    compiled<&addSmokeTailToBullet>(methods::Win1873_All_addSmokeTailToBullet),
    compiled<&spawnAnotherSmoke>(methods::Win1873_All_spawnAnotherSmoke),
    compiled<&removeCurrentSmoke>(methods::Win1873_All_removeCurrentSmoke),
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
