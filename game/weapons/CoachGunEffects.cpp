// The coach gun's effects that run on their own once started: the smoke
// curling from the muzzles after a shot, the flight of a shell thrown from
// an open chamber, and the trail of smoke dots behind a fired one. Each
// ejection keeps its own state in a plain object that its delayed calls and
// completions receive, and each smoke dot travels beside it.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/BarrelSmoke.h"
#include "game/weapons/CoachGunParts.h"
#include "game/weapons/ThrownShell.h"
#include "game/weapons/WeaponSteps.h"

namespace vyr::game::weapons {

namespace {

using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// The thrown shell: its size and start in the gun, its flight.
constexpr double kShellWidth = 226;
constexpr double kShellHeight = 74;
constexpr double kShellX = 464;
constexpr double kShellY = -118.4;
constexpr double kOutSeconds = 0.1;
constexpr double kOutAlpha = 0.9;
constexpr double kDownSeconds = 0.6;
constexpr double kRemoveSeconds = 0.8;
constexpr double kTrailDelay = 0.1;
// Ranges of the flight's draws: distance [-400, -200), height (900, 1100],
// spin (-130, -60].
constexpr double kDistanceNear = -200;
constexpr double kDistanceFar = -400;
constexpr double kHeightLow = 900;
constexpr double kHeightHigh = 1100;
constexpr double kSpinSpread = -70;
constexpr double kSpinStart = -60;
// A fired shell's trail: its dots are born a quarter of the shell in from
// its corner, in the thrown group, and a trail spawns half as many as the
// other weapons'.
constexpr ShellSmokeTrail kTrail{
    .place = ShellSmokeTrail::Place::InThrownGroup,
    .onlyWhileFlying = true,
    .offset = 0.25,
    .fadeInSeconds = 0.01,
    .spawnShare = 0.5,
};

Atom paramsOf(CompiledFrame& frame, Atom ejection) { return arrayOf(frame, {ejection}); }

// Out of the breech and back along the gun, then (tweenBulletDown) down
// and away while it turns and fades.
void flyShell(CompiledFrame& frame, Atom self, Atom ejection)
{
    const Atom bullet = field(frame, ejection, "selectedBullet");
    const double distance = drawRandom(frame) * (kDistanceNear - kDistanceFar) + kDistanceFar;
    const double height = drawRandom(frame) * (kHeightLow - kHeightHigh) + kHeightHigh;
    const double spin = drawRandom(frame) * kSpinSpread + kSpinStart;
    setNumber(frame, ejection, "randomEjectionDistance", distance);
    setNumber(frame, ejection, "randomEjectionHeight", height);
    setNumber(frame, ejection, "randomEjectionSpin", spin);
    const Atom out = frame.construct(definition(frame, "com.glidekit", "BasicTimeline"),
                                     frame.newObject({{"onComplete", method(frame, self, "tweenBulletDown")},
                                                      {"onCompleteParams", paramsOf(frame, ejection)}}));
    frame.callProperty(frame.publicName("append"), out,
                       newTween(frame, bullet, kOutSeconds,
                                {{"x", frame.toAtom(distance)},
                                 {"alpha", frame.toAtom(kOutAlpha)},
                                 {"ease", ease(frame, "Linear", "easeNone")}}));
}

Atom tweenBulletDown(VmObject*, Atom ejection, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom bullet = field(frame, ejection, "selectedBullet");
    const Atom down = frame.construct(definition(frame, "com.glidekit", "BasicTimeline"));
    frame.callProperty(frame.publicName("append"), down,
                       newTween(frame, bullet, kDownSeconds,
                                {{"y", field(frame, ejection, "randomEjectionHeight")},
                                 {"alpha", razuvez::intAtom(0)},
                                 {"ease", ease(frame, "Circ", "easeIn")}}));
    frame.callProperty(frame.publicName("insert"), down,
                       newTween(frame, bullet, kDownSeconds,
                                {{"rotation", field(frame, ejection, "randomEjectionSpin")},
                                 {"ease", ease(frame, "Linear", "easeNone")}}),
                       razuvez::intAtom(0));
    frame.callProperty(frame.publicName("insert"), down,
                       newTween(frame, bullet, kDownSeconds,
                                {{"x", frame.toAtom(2 * number(frame, ejection, "randomEjectionDistance"))},
                                 {"ease", ease(frame, "Cubic", "easeOut")}}),
                       razuvez::intAtom(0));
    return razuvez::undefinedAtom;
}

// Just below the barrels; with the barrels at the bottom, at the bottom,
// since no index lies below 0.
void placeBelowBarrels(CompiledFrame& frame, Atom self, Atom thrown)
{
    const int32_t barrels = frame.toInt32(
        frame.callProperty(frame.publicName("getChildIndex"), self, field(frame, self, "mc_Barrels")));
    frame.callProperty(frame.publicName("setChildIndex"), self, thrown, razuvez::intAtom(barrels > 0 ? barrels - 1 : 0));
}

Atom animateEjectedRounds(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    playSound(frame, self, "bulletSlideOutSound");
    setFlag(frame, self, "ejectedRoundsAnimating", true);
    const Atom thrown = frame.construct(definition(frame, "", "CoachGun_Ejected_Rounds"));
    frame.callProperty(frame.publicName("addChild"), self, thrown);
    const Atom bullet = field(frame, thrown, "mc_Bullet_01");
    if (flag(frame, self, "spentRound"))
        frame.callProperty(frame.publicName("gotoAndStop"), bullet, razuvez::intAtom(2));
    placeBelowBarrels(frame, self, thrown);
    setNumber(frame, thrown, "width", kShellWidth);
    setNumber(frame, thrown, "height", kShellHeight);
    setNumber(frame, thrown, "x", kShellX);
    setNumber(frame, thrown, "y", kShellY);
    setField(frame, thrown, "rotation", field(frame, field(frame, self, "mc_Barrels"), "rotation"));
    const Atom ejection = frame.newObject({{"ejectedRoundsAll", thrown},
                                           {"selectedBullet", bullet},
                                           {"bulletIsFlying", razuvez::falseAtom},
                                           {"bulletsSpawned", razuvez::undefinedAtom}});
    flyShell(frame, self, ejection);
    callMethod(frame, self, "tweenOutRounds");
    delayedCall(frame, kRemoveSeconds, method(frame, self, "removeEjectedRounds"), paramsOf(frame, ejection));
    setFlag(frame, ejection, "bulletIsFlying", true);
    if (number(frame, bullet, "currentFrame") == 2)
        delayedCall(frame, kTrailDelay, method(frame, self, "addSmokeTailToBullet"), paramsOf(frame, ejection));
    setField(frame, ejection, "bulletsSpawned", razuvez::intAtom(1));
    return razuvez::undefinedAtom;
}

Atom removeEjectedRounds(VmObject* receiver, Atom ejection, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!hasParent(frame, self))
        return razuvez::undefinedAtom;
    frame.callProperty(frame.publicName("removeChild"), self, field(frame, ejection, "ejectedRoundsAll"));
    if (flag(frame, self, "barrelOpen") && !flag(frame, self, "autoReload"))
        callMethod(frame, self, "tweenInRounds");
    setFlag(frame, self, "ejectedRoundsAnimating", false);
    playLandingBounce(frame, self);
    return razuvez::undefinedAtom;
}

const GameBindings kCoachGunEffects{
    compiled<&startBarrelSmokeAnimation>(methods::coachGun_All_startBarrelSmokeAnimation),
    compiled<&playBarrelSmokeAnimation>(methods::coachGun_All_playBarrelSmokeAnimation),
    compiled<&fadeDownSmokeAnimation>(methods::coachGun_All_fadeDownSmokeAnimation),
    compiled<&stopBarrelSmokeAnimation>(methods::coachGun_All_stopBarrelSmokeAnimation),
    compiled<&animateEjectedRounds>(methods::coachGun_All_animateEjectedRounds),
    compiled<&tweenBulletDown>(methods::coachGun_All_tweenBulletDown),
    compiled<&removeEjectedRounds>(methods::coachGun_All_removeEjectedRounds),
    compiled<&addSmokeTailToBullet<kTrail>>(methods::coachGun_All_addSmokeTailToBullet),
    compiled<&spawnAnotherSmoke<kTrail>>(methods::coachGun_All_spawnAnotherSmoke),
    compiled<&removeCurrentSmoke<kTrail>>(methods::coachGun_All_removeCurrentSmoke),
};

} // namespace

} // namespace vyr::game::weapons
