/*
 * Drives the visible side of a shot by setting properties and starting tweens on script objects.
 * kickBack ends in the clip's forwardRecoil, and settleAfterRecoil brings the clip back, fades the
 * fire and schedules the barrel smoke. The two puff functions each build a new clip, add it as a
 * child and hand it to a tween or timeline whose completion takes it away again. Positions are
 * worked out from rest values stored on the clip, so repeated shots do not add up their offsets.
 */
#include "game/weapons/ShotEffects.h"

#include "game/weapons/BarrelSmoke.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/VmObject.h"

namespace vyr::game::weapons {

namespace {

// With a draw from 0 up to but not including 1, the fire's alpha falls between 1 and just above
// 0.35.
constexpr double kFireAlphaSpread = 0.65;
constexpr double kFireFadeSeconds = 0.03;
constexpr double kBarrelSmokeDelay = 1;
// A puff's alpha drawn below 1, and its drift and fade on its timeline.
constexpr double kPuffAlphaSpread = 0.5;
constexpr double kPuffDriftSeconds = 0.6;
// The fade starts at 0.4 and lasts 0.2, so it ends at 0.6, together with the drift. Changing one
// of these three times alone would let the puff stop before it is gone, or vanish while still
// moving.
constexpr double kPuffFadeStart = 0.4;
constexpr double kPuffFadeSeconds = 0.2;

} // namespace

// An empty list gives 0, which leaves the muzzle at its stored place.
double muzzleShift(CompiledFrame& frame, Atom self, MuzzleShifts shifts)
{
    double shift = 0;
    for (const char* name : shifts)
        shift += number(frame, self, name);
    return shift;
}

// The target is computed from stageGunX and not from the current x, so a shot fired during a
// recoil does not push the clip further each time. With stageGunX 200 and recoilDistance 30 the
// clip goes to 170; a negative distance, as followFacing stores for a mirrored clip, sends it the
// other way.
void kickBack(CompiledFrame& frame, Atom self, Atom placed, double seconds, double delay)
{
    const Atom x = frame.toAtom(number(frame, self, "stageGunX") - number(frame, self, "recoilDistance"));
    const Atom rotation = field(frame, self, "recoilRotation");
    const Atom settle = method(frame, self, "forwardRecoil");
    if (delay != 0)
        tweenTo(frame, placed, seconds,
                {{"delay", frame.toAtom(delay)}, {"x", x}, {"rotation", rotation}, {"onComplete", settle}});
    else
        tweenTo(frame, placed, seconds, {{"x", x}, {"rotation", rotation}, {"onComplete", settle}});
}

// Undoes kickBack by tweening to the stored stageGunX and stageGunRotation.
void settleAfterRecoil(CompiledFrame& frame, Atom self, Atom placed, double seconds)
{
    tweenTo(frame, placed, seconds,
            {{"x", field(frame, self, "stageGunX")}, {"rotation", field(frame, self, "stageGunRotation")}});
    const Atom fire = field(frame, self, "mc_FireBurst");
    tweenTo(frame, fire, kFireFadeSeconds, {{"alpha", razuvez::intAtom(0)}});
    // Stops the fire's own frames; its alpha is still brought to 0 by the tween just started.
    callMethod(frame, fire, "stop");
    // Smoke from an earlier shot is stopped here, before the next start is scheduled below.
    callMethod(frame, self, "stopBarrelSmokeAnimation");
    if (flag(frame, self, "enableCameraZephyl"))
        callMethod(frame, mainTimeline(frame, self), "turnOffZephyl");
    if (flag(frame, self, "simulateSmokeEffects"))
        delayedCall(frame, kBarrelSmokeDelay, method(frame, self, "startBarrelSmokeAnimation"));
}

// The alpha has to be set anew for each flash, because settleAfterRecoil fades it to 0.
void flashMuzzleFire(CompiledFrame& frame, Atom self)
{
    const Atom fire = field(frame, self, "mc_FireBurst");
    callMethod(frame, fire, "play");
    setNumber(frame, fire, "alpha", 1 - kFireAlphaSpread * drawRandom(frame));
    setFlag(frame, fire, "visible", true);
}

void flashMuzzleFireAt(CompiledFrame& frame, Atom self, MuzzleShifts shifts)
{
    // Starts from fireBurstInitialX, which setContractStart recorded, so the shifts are added once
    // and not on top of the last flash's.
    setNumber(frame, field(frame, self, "mc_FireBurst"), "x",
              number(frame, self, "fireBurstInitialX") + muzzleShift(frame, self, shifts));
    flashMuzzleFire(frame, self);
}

void puffMuzzleSmoke(CompiledFrame& frame, Atom self, const MuzzlePuff& puff)
{
    const Atom burst = frame.construct(definition(frame, "", "muzzleSmoke_PuffRight"));
    frame.callProperty(frame.publicName("addChild"), self, burst);
    // The puff lies on the weapon clip, so it is kept from taking the touches meant for the
    // weapon.
    makeInert(frame, burst);
    // Only an existing child can be given an index, so addChild has to come first.
    frame.callProperty(frame.publicName("setChildIndex"), self, burst, razuvez::intAtom(0));
    // A spread of 0 skips the draw altogether, so such a puff uses one random number less.
    const double x = puff.xSpread != 0 ? puff.xSpread * drawRandom(frame) + puff.x : puff.x;
    setNumber(frame, burst, "x", x + muzzleShift(frame, self, puff.shifts));
    setNumber(frame, burst, "y", puff.y);
    setNumber(frame, burst, "width", puff.width);
    setNumber(frame, burst, "height", puff.height);
    setNumber(frame, burst, "alpha", 1 - kPuffAlphaSpread * drawRandom(frame));
    const double flip = number(frame, self, "smokeScaleY");
    // Multiplies the scale that the height above has left, so the flip must follow the sizing.
    // smokeScaleY goes 1, -1, 1 and so on, which turns alternate puffs over.
    setNumber(frame, burst, "scaleY", number(frame, burst, "scaleY") * flip);
    setNumber(frame, self, "smokeScaleY", -flip);
    const Atom hide = method(frame, self, "hideSmokeBurst");
    // The puff travels as the completion's argument, so several puffs can be under way and each
    // removes itself.
    const Atom timeline = frame.construct(definition(frame, "com.glidekit", "BasicTimeline"),
                                          frame.newObject({{"onComplete", hide},
                                                           {"onCompleteParams", arrayOf(frame, {burst})}}));
    // This has to happen before the drift and fade tweens are made, or it would kill those as
    // well.
    if (puff.killsEarlierTweens) {
        killTweensOf(frame, burst);
        killTweensOf(frame, hide);
    }
    frame.callProperty(frame.publicName("gotoAndPlay"), burst, razuvez::intAtom(1));
    const Atom linear = ease(frame, "Linear", "easeNone");
    // Appended to an empty timeline, the drift starts at 0. Its target is measured from the x set
    // above, so the spread and the shifts are already in it.
    frame.callProperty(frame.publicName("append"), timeline,
                       newTween(frame, burst, kPuffDriftSeconds,
                                {{"x", frame.toAtom(number(frame, burst, "x") + puff.drift)}, {"ease", linear}}),
                       razuvez::intAtom(0));
    frame.callProperty(frame.publicName("insert"), timeline,
                       newTween(frame, burst, kPuffFadeSeconds, {{"alpha", razuvez::intAtom(0)}, {"ease", linear}}),
                       frame.toAtom(kPuffFadeStart));
    callMethod(frame, timeline, "restart");
    callMethod(frame, timeline, "play");
}

// The clip itself stays where it is put; the tween moves its child mc_ChamberSmokeChild. The drift
// values are therefore coordinates inside the clip, not distances from smoke.x and smoke.y. With
// driftXStart 10 and driftXSpread 20, the child ends at an x from 10 to just under 30.
void puffChamberSmoke(CompiledFrame& frame, Atom self, const ChamberSmoke& smoke)
{
    const Atom clip = frame.construct(definition(frame, "", "m4_SmokeEffect"));
    makeInert(frame, clip);
    const double driftX = smoke.driftXSpread * drawRandom(frame) + smoke.driftXStart;
    const double driftY = smoke.driftYSpread * drawRandom(frame) + smoke.driftYStart;
    if (smoke.atBottom)
        frame.callProperty(frame.publicName("addChildAt"), self, clip, razuvez::intAtom(0));
    else
        frame.callProperty(frame.publicName("addChild"), self, clip);
    setNumber(frame, clip, "width", smoke.width);
    setNumber(frame, clip, "height", smoke.height);
    if (smoke.rotation != 0)
        setNumber(frame, clip, "rotation", smoke.rotation);
    setNumber(frame, clip, "x", smoke.x);
    setNumber(frame, clip, "y", smoke.y);
    tweenTo(frame, field(frame, clip, "mc_ChamberSmokeChild"), smoke.seconds,
            {{"y", frame.toAtom(driftY)},
             {"x", frame.toAtom(driftX)},
             {"alpha", razuvez::intAtom(0)},
             {"onComplete", method(frame, self, "removeChamberSmoke")},
             {"onCompleteParams", arrayOf(frame, {clip})}});
}

// Runs as a tween's completion, which may come after the weapon has left its parent; in that case
// the effect is left untouched.
Atom hideShotEffect(razuvez::VmObject* receiver, Atom effect, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!hasParent(frame, self))
        return razuvez::undefinedAtom;
    setFlag(frame, effect, "visible", false);
    frame.callProperty(frame.publicName("removeChild"), self, effect);
    return razuvez::undefinedAtom;
}

Atom removeChamberSmoke(razuvez::VmObject* receiver, Atom smoke, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (hasParent(frame, self))
        frame.callProperty(frame.publicName("removeChild"), self, smoke);
    return razuvez::undefinedAtom;
}

// Sets x from the recorded muzzleSmokeInitialX before the animation starts, so the smoke begins at
// the muzzle as the clip's parts stand now.
Atom startBarrelSmokeAtMuzzle(razuvez::VmObject* receiver, razuvez::MethodEnv* env, MuzzleShifts shifts)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setNumber(frame, field(frame, self, "mc_BarrelSmoke"), "x",
              number(frame, self, "muzzleSmokeInitialX") + muzzleShift(frame, self, shifts));
    return startBarrelSmokeAnimation(receiver, env);
}

} // namespace vyr::game::weapons
