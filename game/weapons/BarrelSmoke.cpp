/*
 * Runs the smoke of a weapon's mc_BarrelSmoke clip as two activities side by side: tweens of its
 * alpha, and a loop that steps its frames. Starting resets everything through the stop step, then
 * begins the fade-in; the end of that tween calls the fade-out, whose end calls stop. The loop
 * schedules its own next step for as long as smokeAnimationActive is set on the weapon, the flag
 * that ties the functions together.
 */
#include "game/weapons/BarrelSmoke.h"

#include "game/weapons/WeaponSteps.h"

namespace vyr::game::weapons {

namespace {

using razuvez::VmObject;

// One run takes 6 seconds: 3 to rise to an alpha of 0.4, 1 of holding and 2 to fall back to 0.
constexpr double kSmokeFadeInSeconds = 3;
constexpr double kSmokeAlpha = 0.4;
constexpr double kSmokeHoldSeconds = 1;
constexpr double kSmokeFadeOutSeconds = 2;

const char* const kPlayLoop = "playBarrelSmokeAnimation";
const char* const kSmokeSteps[] = {"startBarrelSmokeAnimation", "fadeDownSmokeAnimation", "stopBarrelSmokeAnimation"};

Atom smoke(CompiledFrame& frame, Atom self) { return field(frame, self, "mc_BarrelSmoke"); }

} // namespace

Atom startBarrelSmokeAnimation(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Clears what an earlier run left scheduled, so that two loops don't step the clip at once. It
    // also hides the clip and lowers the flag, so it has to come before the lines that show the
    // clip and raise the flag.
    callMethod(frame, self, "stopBarrelSmokeAnimation");
    const Atom clip = smoke(frame, self);
    setNumber(frame, clip, "alpha", 0);
    tweenTo(frame, clip, kSmokeFadeInSeconds,
            {{"alpha", frame.toAtom(kSmokeAlpha)}, {"onComplete", method(frame, self, "fadeDownSmokeAnimation")}});
    // Must be set before the loop is called below, which returns at once while it is false.
    setFlag(frame, self, "smokeAnimationActive", true);
    setFlag(frame, clip, "visible", true);
    callMethod(frame, self, kPlayLoop);
    return razuvez::undefinedAtom;
}

// One step of the loop: the next frame, from "last" back to the first.
Atom playBarrelSmokeAnimation(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!flag(frame, self, "smokeAnimationActive"))
        return razuvez::undefinedAtom;
    const Atom clip = smoke(frame, self);
    // The end is recognised by the frame's label, so the clip may have any number of frames as
    // long as the final one is labelled "last".
    if (equalsText(frame, field(frame, clip, "currentFrameLabel"), "last"))
        frame.callProperty(frame.publicName("gotoAndStop"), clip, razuvez::intAtom(1));
    else
        callMethod(frame, clip, "nextFrame");
    // Tested again because changing the frame can run code that stops the animation; without the
    // test a stopped loop would schedule itself once more.
    if (flag(frame, self, "smokeAnimationActive"))
        delayedCall(frame, number(frame, self, "barrelSmokeFPS"), method(frame, self, kPlayLoop));
    return razuvez::undefinedAtom;
}

Atom fadeDownSmokeAnimation(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom clip = smoke(frame, self);
    // The hold is the delay of this tween, so the loop keeps playing through both hold and fade.
    // If the animation is already stopped, the alpha drops to 0 with no tween and no later call to
    // stop.
    if (flag(frame, self, "smokeAnimationActive"))
        tweenTo(frame, clip, kSmokeFadeOutSeconds,
                {{"alpha", razuvez::intAtom(0)},
                 {"delay", frame.toAtom(kSmokeHoldSeconds)},
                 {"onComplete", method(frame, self, "stopBarrelSmokeAnimation")}});
    else
        setNumber(frame, clip, "alpha", 0);
    return razuvez::undefinedAtom;
}

Atom stopBarrelSmokeAnimation(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom clip = smoke(frame, self);
    setFlag(frame, clip, "visible", false);
    setNumber(frame, clip, "alpha", 0);
    setFlag(frame, self, "smokeAnimationActive", false);
    const Atom loop = method(frame, self, kPlayLoop);
    killTweensOf(frame, loop);
    killDelayedCallsTo(frame, loop);
    killDelayedCallsTo(frame, clip);
    // The list includes the stop step itself: a stop still pending from an old run would otherwise
    // cut the next one short.
    for (const char* step : kSmokeSteps) {
        const Atom function = method(frame, self, step);
        killTweensOf(frame, function);
        killDelayedCallsTo(frame, function);
    }
    setFlag(frame, self, "smokeAnimationActive", false);
    return razuvez::undefinedAtom;
}

} // namespace vyr::game::weapons
