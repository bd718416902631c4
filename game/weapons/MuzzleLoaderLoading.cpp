// Loading through the muzzle: the ramrod drawn, turned over the muzzle,
// ramming or put back; the powder horn that pours into an empty barrel; the
// ball set once per shot. Each step offers the next by showing its object.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/MuzzleLoader.h"

namespace vyr::game::weapons {

namespace {

using razuvez::MethodEnv;
using razuvez::VmObject;

constexpr double kDrawSeconds = 0.3;
constexpr double kTurnSeconds = 0.8;
constexpr double kTurnedRotation = -180;
constexpr double kRamSeconds = 0.5;
constexpr double kWithdrawSeconds = 0.5;
constexpr double kBringBackSeconds = 0.8;
// The rod comes back over the stock this far short of fully drawn.
constexpr double kBringBackShort = 500;
constexpr double kLockSeconds = 0.3;
// Past its rest the flintlock's rod rams this far.
constexpr double kRamPastRest = 200;
constexpr double kOfferSeconds = 0.3;
// Half alpha marks an object that is only on offer; loadHorn, loadBall and jamBall bring it to
// full alpha once it is used.
constexpr double kOfferAlpha = 0.5;
constexpr double kPourSeconds = 0.25;
constexpr double kHornLeaveSeconds = 0.5;
constexpr double kHornLeaveDelay = 0.25;
constexpr double kBallSetSeconds = 0.25;
// A rammed ball goes down the barrel out of view.
constexpr double kBallDownBarrel = 1000;
constexpr double kBallLeaveSeconds = 0.5;

Atom rod(CompiledFrame& frame, Atom self) { return field(frame, self, "mc_Ramrod"); }
Atom horn(CompiledFrame& frame, Atom self) { return field(frame, self, "mc_Horn"); }
Atom ball(CompiledFrame& frame, Atom self) { return field(frame, self, "mc_Ball"); }
// Fetches a method of the weapon by name, to be handed to a tween as its onComplete. The order of
// the loading steps lives in these names, so renaming a method means changing them too.
Atom then(CompiledFrame& frame, Atom self, const char* name) { return method(frame, self, name); }

// Frames count from 1: resetBall shows frame 1, while setting or ramming the ball shows frame 2.
void showFrame(CompiledFrame& frame, Atom clip, int32_t number)
{
    frame.callProperty(frame.publicName("gotoAndStop"), clip, razuvez::intAtom(number));
}

// Arms the touch. zl_RamRodMove acts only while startedOnRamRod is set, and each rod action clears
// it, so the finger must lift and touch the rod again before the next one.
Atom zl_RamRodBegin(VmObject* receiver, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setNumber(frame, self, "ramrodInitialFinger", eventX(frame, event));
    setFlag(frame, self, "startedOnRamRod", true);
    return razuvez::undefinedAtom;
}

Atom zl_RamRodEnd(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setField(frame, self, "ramrodInitialFinger", razuvez::nullObjectAtom);
    setFlag(frame, self, "startedOnRamRod", false);
    return razuvez::undefinedAtom;
}

// One rod action a touch: a swipe draws the rod at rest; on the drawn rod
// one way rams, the other puts it back.
template <const MuzzleLoaderKind& kKind>
Atom zl_RamRodMove(VmObject* receiver, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const double finger = number(frame, self, "ramrodInitialFinger");
    const double x = eventX(frame, event);
    // Both comparisons are strict, so a finger within kSwipe of its start, or exactly that far
    // from it, does nothing. For a touch begun at 300, outwards needs an x above 300 + kSwipe and
    // inwards one below 300 - kSwipe.
    const bool outwards = finger + kSwipe < x;
    const bool inwards = x < finger - kSwipe;
    const bool ramSwipe = kKind.ramTowardsLargerX ? outwards : inwards;
    const bool putBackSwipe = kKind.ramTowardsLargerX ? inwards : outwards;
    // Reads both flags afresh on each call, because the methods called below change them: once one
    // action has cleared startedOnRamRod, the later tests in the same move fail.
    auto may = [&](bool active) {
        return flag(frame, self, "ramrodActive") == active && flag(frame, self, "startedOnRamRod");
    };
    // The draw is outwards on both kinds; only the ram and put-back directions depend on kKind.
    // Where ramming goes towards larger x, the same outward swipe draws a resting rod and rams a
    // drawn one.
    if (outwards && may(false))
        callMethod(frame, self, "pullOutRamRod");
    if (putBackSwipe && may(true))
        callMethod(frame, self, "hideRamrod");
    if (ramSwipe && may(true))
        callMethod(frame, self, "jamRamrod");
    return razuvez::undefinedAtom;
}

Atom pullOutRamRod(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setFlag(frame, self, "startedOnRamRod", false);
    playSound(frame, self, "rodSlideOutSound");
    // Only x moves here, so the rod slides out at its resting height and angle. ramrodActive stays
    // false until rotateRamRod runs at the end of this tween, so no ram or put-back is accepted
    // before then.
    tweenTo(frame, rod(frame, self), kDrawSeconds,
            {{"x", field(frame, self, "ramrodPulledOutX")}, {"onComplete", then(frame, self, "rotateRamRod")}});
    return razuvez::undefinedAtom;
}

// The horn is offered as soon as the rod starts turning, if the barrel is empty.
Atom rotateRamRod(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Set as the turn starts, not when it ends, so a new touch can ram or put back the rod during
    // these 0.8 seconds.
    setFlag(frame, self, "ramrodActive", true);
    tweenTo(frame, rod(frame, self), kTurnSeconds,
            {{"y", field(frame, self, "ramrodPackY")}, {"rotation", frame.toAtom(kTurnedRotation)}});
    if (!flag(frame, self, "hornVisible") && !flag(frame, self, "barrelPrimed")) {
        // The reset must come first. makeHornVisible moves only y and alpha and relies on
        // resetHorn for x, rotation and the hidden starting height; the other way round, the reset
        // would hide the horn just offered.
        callMethod(frame, self, "resetHorn");
        callMethod(frame, self, "makeHornVisible");
    }
    return razuvez::undefinedAtom;
}

template <const MuzzleLoaderKind& kKind>
Atom jamRamrod(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setFlag(frame, self, "startedOnRamRod", false);
    // A horn still on offer gets out of the rod's way. If the barrel already holds powder,
    // tweenOutHorn also offers the ball, which jamBall below then sends down in the same call.
    if (flag(frame, self, "hornVisible"))
        callMethod(frame, self, "tweenOutHorn");
    // One kind has its own field for the end of the stroke; the other measures from the rod's
    // rest. With ramrodInitialX at 100, that stroke ends at 300.
    const double end = kKind.ramrodJamX ? number(frame, self, "ramrodJamX")
                                        : number(frame, self, "ramrodInitialX") + kRamPastRest;
    tweenTo(frame, rod(frame, self), kRamSeconds,
            {{"y", field(frame, self, "ramrodPackY")},
             {"x", frame.toAtom(end)},
             {"onComplete", then(frame, self, "removeRamrod")}});
    // Starts together with the rod's stroke rather than at its end; the ball's tween takes 0.25
    // seconds against the rod's 0.5.
    callMethod(frame, self, "jamBall");
    playSound(frame, self, "rodRamBallSound");
    return razuvez::undefinedAtom;
}

// Follows the ram stroke: the rod returns to its drawn position and goes straight on to
// hideRamrod, so another ram needs a fresh draw.
Atom removeRamrod(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    tweenTo(frame, rod(frame, self), kWithdrawSeconds,
            {{"x", field(frame, self, "ramrodPulledOutX")}, {"onComplete", then(frame, self, "hideRamrod")}});
    return razuvez::undefinedAtom;
}

// Reached both from a put-back swipe and from the end of removeRamrod; in either case the rod
// starts out drawn and turned.
Atom hideRamrod(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setFlag(frame, self, "startedOnRamRod", false);
    if (flag(frame, self, "hornVisible"))
        callMethod(frame, self, "tweenOutHorn");
    // Height, angle and x change together, stopping short so that lockRamrod can make the last
    // slide. With ramrodPulledOutX at 900, the rod comes to 400 and then moves on to
    // ramrodInitialX.
    tweenTo(frame, rod(frame, self), kBringBackSeconds,
            {{"y", field(frame, self, "ramrodInitialY")},
             {"x", frame.toAtom(number(frame, self, "ramrodPulledOutX") - kBringBackShort)},
             {"rotation", razuvez::intAtom(0)},
             {"onComplete", then(frame, self, "lockRamrod")}});
    return razuvez::undefinedAtom;
}

Atom lockRamrod(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    playSound(frame, self, "rodInsertSound");
    setFlag(frame, self, "ramrodActive", false);
    // A touch begun on the rod while it was returning would otherwise still count, and with
    // ramrodActive now false its outward swipe would draw the rod again at once.
    setFlag(frame, self, "startedOnRamRod", false);
    tweenTo(frame, rod(frame, self), kLockSeconds, {{"x", field(frame, self, "ramrodInitialX")}});
    return razuvez::undefinedAtom;
}

// Powder goes only into an empty barrel.
Atom zl_HornPrime_Begin(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!flag(frame, self, "barrelPrimed"))
        callMethod(frame, self, "loadHorn");
    return razuvez::undefinedAtom;
}

// From its hidden place 200 above, the horn comes down and fades in: the
// tween takes its start values at its first update.
Atom makeHornVisible(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom clip = horn(frame, self);
    tweenTo(frame, clip, kOfferSeconds, {{"y", field(frame, self, "hornStagingY")}, {"alpha", frame.toAtom(kOfferAlpha)}});
    setFlag(frame, clip, "visible", true);
    setNumber(frame, clip, "alpha", 0);
    setFlag(frame, self, "hornVisible", true);
    return razuvez::undefinedAtom;
}

Atom loadHorn(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    playSound(frame, self, "hornFillSound");
    // After the pour the horn holds still for the 0.25 second delay in tweenOutHorn, then takes
    // 0.5 to leave: resetHorn runs about a second after the tap, while the ball is offered after
    // about 0.25.
    tweenTo(frame, horn(frame, self), kPourSeconds,
            {{"x", field(frame, self, "hornPouringX")},
             {"y", field(frame, self, "hornPouringY")},
             {"rotation", field(frame, self, "hornPouringRotation")},
             {"alpha", razuvez::intAtom(1)},
             {"onComplete", then(frame, self, "tweenOutHorn")}});
    // Set at the start of the pour, so a second tap does not pour again, and so tweenOutHorn finds
    // the barrel charged even when a ram sends the horn away early.
    setFlag(frame, self, "barrelPrimed", true);
    return razuvez::undefinedAtom;
}

// The ball is offered as the horn leaves a charged barrel.
Atom tweenOutHorn(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    tweenTo(frame, horn(frame, self), kHornLeaveSeconds,
            {{"x", field(frame, self, "hornStagingX")},
             {"y", field(frame, self, "hornHiddenY")},
             {"rotation", razuvez::intAtom(0)},
             {"alpha", razuvez::intAtom(0)},
             {"delay", frame.toAtom(kHornLeaveDelay)},
             {"onComplete", then(frame, self, "resetHorn")}});
    // hornVisible means on offer, not seen: it goes false here while the clip is still fading, and
    // resetHorn hides the clip itself when the tween ends.
    setFlag(frame, self, "hornVisible", false);
    // A horn that leaves without having poured, as when the rod is put back over an empty barrel,
    // offers no ball.
    if (!flag(frame, self, "ballVisible") && flag(frame, self, "barrelPrimed")) {
        callMethod(frame, self, "resetBall");
        callMethod(frame, self, "makeBallVisible");
    }
    return razuvez::undefinedAtom;
}

// Places the horn at once, without a tween. It serves both before an offer and after the horn has
// left; alpha is left alone because makeHornVisible sets it to 0.
Atom resetHorn(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom clip = horn(frame, self);
    setFlag(frame, self, "hornVisible", false);
    setField(frame, clip, "y", field(frame, self, "hornHiddenY"));
    setField(frame, clip, "x", field(frame, self, "hornStagingX"));
    setNumber(frame, clip, "rotation", 0);
    setFlag(frame, clip, "visible", false);
    return razuvez::undefinedAtom;
}

// A ball is set only once a shot.
Atom zl_Ball_Begin(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!flag(frame, self, "ballLoaded"))
        callMethod(frame, self, "loadBall");
    return razuvez::undefinedAtom;
}

// The ball slides in along x only, from the hidden place where resetBall put it, so tweenOutHorn
// calls resetBall first.
Atom makeBallVisible(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom clip = ball(frame, self);
    setFlag(frame, clip, "visible", true);
    setNumber(frame, clip, "alpha", 0);
    tweenTo(frame, clip, kOfferSeconds, {{"x", field(frame, self, "ballStagingX")}, {"alpha", frame.toAtom(kOfferAlpha)}});
    setFlag(frame, self, "ballVisible", true);
    return razuvez::undefinedAtom;
}

Atom loadBall(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom clip = ball(frame, self);
    playSound(frame, self, "ballLoadSound");
    showFrame(frame, clip, 2);
    tweenTo(frame, clip, kBallSetSeconds, {{"x", field(frame, self, "ballLoadedX")}, {"alpha", razuvez::intAtom(1)}});
    // The ball is no longer on offer though it is in full view. ballLoaded is set before the tween
    // has finished, so a second tap during it does nothing.
    setFlag(frame, self, "ballVisible", false);
    setFlag(frame, self, "ballLoaded", true);
    return razuvez::undefinedAtom;
}

// The ram sends whatever ball shows down the barrel. On the flintlock every
// ram counts; on the blunderbuss only one after the powder.
template <const MuzzleLoaderKind& kKind>
Atom jamBall(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom clip = ball(frame, self);
    showFrame(frame, clip, 2);
    // Measured from the loaded place, not from where the ball stands: with ballLoadedX at 600 the
    // target is -400, whether the ball was set or only offered.
    tweenTo(frame, clip, kBallSetSeconds,
            {{"x", frame.toAtom(number(frame, self, "ballLoadedX") - kBallDownBarrel)}, {"alpha", razuvez::intAtom(1)}});
    // cycleTheGun fires the charge only with ballJammed set. Where powder is needed, barrelPrimed
    // is read at the moment of the ram, so pouring afterwards does not make an earlier ram count.
    if (!kKind.ramNeedsPowder || flag(frame, self, "barrelPrimed"))
        setFlag(frame, self, "ballJammed", true);
    setFlag(frame, self, "ballVisible", false);
    return razuvez::undefinedAtom;
}

// The reverse of the offer: the ball fades out at its staging place, and only then does resetBall
// move it to the hidden one, so the jump is not seen.
Atom tweenOutBall(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    tweenTo(frame, ball(frame, self), kBallLeaveSeconds,
            {{"x", field(frame, self, "ballStagingX")},
             {"alpha", razuvez::intAtom(0)},
             {"onComplete", then(frame, self, "resetBall")}});
    setFlag(frame, self, "ballVisible", false);
    return razuvez::undefinedAtom;
}

// Resets the clip and the offer only. ballLoaded and ballJammed keep their values, so the state of
// the charge does not change here.
Atom resetBall(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom clip = ball(frame, self);
    showFrame(frame, clip, 1);
    setFlag(frame, self, "ballVisible", false);
    setField(frame, clip, "x", field(frame, self, "ballHiddenX"));
    setFlag(frame, clip, "visible", false);
    return razuvez::undefinedAtom;
}

// Steps that take kKind are templates and are listed with the KINDS macro; the others are one
// function shared by the muzzle-loaders. A step that starts or stops depending on kKind must
// change macro as well.
const GameBindings kMuzzleLoaderLoading{
    VYR_MUZZLE_LOADERS(zl_RamRodBegin),
    VYR_MUZZLE_LOADER_KINDS(zl_RamRodMove),
    VYR_MUZZLE_LOADERS(zl_RamRodEnd),
    VYR_MUZZLE_LOADERS(pullOutRamRod),
    VYR_MUZZLE_LOADERS(rotateRamRod),
    VYR_MUZZLE_LOADER_KINDS(jamRamrod),
    VYR_MUZZLE_LOADERS(removeRamrod),
    VYR_MUZZLE_LOADERS(hideRamrod),
    VYR_MUZZLE_LOADERS(lockRamrod),
    VYR_MUZZLE_LOADERS(zl_HornPrime_Begin),
    VYR_MUZZLE_LOADERS(makeHornVisible),
    VYR_MUZZLE_LOADERS(loadHorn),
    VYR_MUZZLE_LOADERS(tweenOutHorn),
    VYR_MUZZLE_LOADERS(resetHorn),
    VYR_MUZZLE_LOADERS(zl_Ball_Begin),
    VYR_MUZZLE_LOADERS(makeBallVisible),
    VYR_MUZZLE_LOADERS(loadBall),
    VYR_MUZZLE_LOADER_KINDS(jamBall),
    VYR_MUZZLE_LOADERS(tweenOutBall),
    VYR_MUZZLE_LOADERS(resetBall),
};

} // namespace

} // namespace vyr::game::weapons
