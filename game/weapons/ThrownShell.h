#pragma once

// What a thrown case does on every weapon clip that throws cases. While it
// flies it leaves a trail of smoke dots: each dot starts just beside the case,
// narrower than the last, fades in, then grows as it fades out and goes;
// while the case flies the next one follows, within the main timeline's
// limits counted over every trail of the clip (bulletSmokesStage). An
// ejection's state (its case, its group of thrown cases, how many dots it
// spawned) travels as the dots' completions' argument. Where it lands, it
// bounces with one of the clip's three landing sounds.

#include "game/weapons/WeaponSteps.h"

namespace razuvez {
class MethodEnv;
class VmObject;
}

namespace vyr::game::weapons {

// What differs between the clips' trails.
struct ShellSmokeTrail {
    // Where a dot goes among the clip's children.
    enum class Place {
        // Just above the case, in the clip.
        AboveCase,
        // Below every child of the clip.
        Bottom,
        // Last in the ejection's group of thrown cases, whose first case it follows.
        InThrownGroup,
    };
    Place place;
    // Whether a dot starts only while the case flies; else every call adds one.
    bool onlyWhileFlying;
    // How far the dot sits from the case's origin, in the case's width to the
    // right and its height up.
    double offset;
    double fadeInSeconds;
    // The share of the main timeline's maxBulletsSpawned one trail may spawn.
    double spawnShare;
};

// The clip's addSmokeTailToBullet, spawnAnotherSmoke and removeCurrentSmoke.
razuvez::Atom addSmokeDot(razuvez::VmObject* receiver, razuvez::Atom ejection, razuvez::MethodEnv* env,
                          const ShellSmokeTrail& trail);
razuvez::Atom spawnNextSmokeDot(razuvez::VmObject* receiver, razuvez::Atom ejection, razuvez::Atom dot,
                                razuvez::MethodEnv* env, const ShellSmokeTrail& trail);
razuvez::Atom removeSmokeDot(razuvez::VmObject* receiver, razuvez::Atom ejection, razuvez::Atom dot,
                             razuvez::MethodEnv* env, const ShellSmokeTrail& trail);

// The clip's three methods of its trail.
template <const ShellSmokeTrail& trail>
razuvez::Atom addSmokeTailToBullet(razuvez::VmObject* receiver, razuvez::Atom ejection, razuvez::MethodEnv* env)
{
    return addSmokeDot(receiver, ejection, env, trail);
}
template <const ShellSmokeTrail& trail>
razuvez::Atom spawnAnotherSmoke(razuvez::VmObject* receiver, razuvez::Atom ejection, razuvez::Atom dot,
                                razuvez::MethodEnv* env)
{
    return spawnNextSmokeDot(receiver, ejection, dot, env, trail);
}
template <const ShellSmokeTrail& trail>
razuvez::Atom removeCurrentSmoke(razuvez::VmObject* receiver, razuvez::Atom ejection, razuvez::Atom dot,
                                 razuvez::MethodEnv* env)
{
    return removeSmokeDot(receiver, ejection, dot, env, trail);
}

// One of the clip's three landing sounds (ejectSFXArray), drawn over
// (1, 100] and split at 33 and 66, played on its SoundChannel1.
void playLandingBounce(CompiledFrame& frame, Atom self);
// The clip's removeEjectedShell: the case of the ejection (ejectBullet)
// has landed; it goes while the clip is on the stage, and bounces in any case.
razuvez::Atom landEjectedShell(razuvez::VmObject* receiver, razuvez::Atom ejection, razuvez::MethodEnv* env);

} // namespace vyr::game::weapons
