// The lever-action rifle's hammer, trigger, safety and dust cover, and its
// shot: the firing cycle that polls the action before it tests the round,
// the recoil of the placed rifle, the muzzle fire, the smoke burst and the
// camera torch.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/LeverRifleParts.h"
#include "game/weapons/ShotEffects.h"
#include "game/weapons/WeaponSteps.h"

namespace vyr::game::weapons::rifle {

namespace {

using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Only cockHammer turns the hammer to this angle. The lever cocks it to maxLeverRotation times
// hammerMultiplier instead, so a change here does not reach the lever's way of cocking.
constexpr double kCockedRotation = -56;
constexpr double kCockSeconds = 0.1;
constexpr double kDecockSeconds = 0.2;
// Nearly instant, yet still a tween: isCocked is cleared by its completion, and cycleTheBolt needs
// the flag to be still set when it tests the round straight after the slam.
constexpr double kSlamSeconds = 0.01;
constexpr double kTriggerSeconds = 0.1;
// The trigger's rotation while the thumb works the hammer, and pulled.
constexpr double kTriggerHeld = 5;
constexpr double kTriggerPulled = 15;
constexpr double kRecoilSeconds = 0.04;
constexpr double kReturnSeconds = 0.2;
// The kick is this fraction of the rifle's width, the turn this many degrees.
constexpr double kRecoilWidthDivisor = 60;
constexpr double kRecoilTurn = -3;
constexpr double kCoverSeconds = 0.1;
// The smoke burst starts up to 300 short of 1,800 past the muzzle.
constexpr MuzzlePuff kBurst{
    .x = 200 + 1600,
    .xSpread = -300,
    .y = -140,
    .width = 1635.6,
    .height = 785.1,
    .drift = 300,
    .shifts = kShortBarrelAndSilencer,
    .killsEarlierTweens = true,
};

Atom hammer(CompiledFrame& frame, Atom self) { return field(frame, self, "mc_Hammer"); }
Atom trigger(CompiledFrame& frame, Atom self) { return field(frame, self, "mc_Trigger"); }

// Shared by the thumb, the trigger finger and the ends of the hammer's tweens; each call gives an
// absolute rotation, with 0 as the rest position.
void turnTrigger(CompiledFrame& frame, Atom self, double rotation)
{
    tweenTo(frame, trigger(frame, self), kTriggerSeconds, {{"rotation", frame.toAtom(rotation)}});
}

// The thumb cocks a lowered hammer and lowers a cocked one, with the lever
// closed and the safety off.
Atom zl_HammerTouchBegin(VmObject* receiver, VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!leverClosed(frame, self) || onSafe(frame, self))
        return razuvez::undefinedAtom;
    // A second touch during cocking already finds isCocked set and goes to decockHammer, which
    // drops it because hammerAnimating is still true. The hammer therefore finishes one swing
    // before the thumb can start the next.
    callMethod(frame, self, flag(frame, self, "isCocked") ? "decockHammer" : "cockHammer");
    return razuvez::undefinedAtom;
}

Atom cockHammer(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (flag(frame, self, "hammerAnimating"))
        return razuvez::undefinedAtom;
    playSound(frame, self, "cockingSound");
    setFlag(frame, self, "hammerAnimating", true);
    turnTrigger(frame, self, kTriggerHeld);
    tweenTo(frame, hammer(frame, self), kCockSeconds,
            {{"rotation", frame.toAtom(kCockedRotation)},
             {"onComplete", method(frame, self, "setHammerAnimatingFalseCocked")}});
    // Set at once, not only at the end of the swing, so a trigger pull during the 0.1 seconds
    // already counts the hammer as cocked. The completion sets it again.
    setFlag(frame, self, "isCocked", true);
    return razuvez::undefinedAtom;
}

// The hammer counts as cocked until it is down.
Atom decockHammer(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (flag(frame, self, "hammerAnimating"))
        return razuvez::undefinedAtom;
    turnTrigger(frame, self, kTriggerHeld);
    playSound(frame, self, "decockingSound");
    // Shares its completion with slamHammer: setHammerAnimatingFalse clears both hammerAnimating
    // and isCocked once the hammer is down.
    tweenTo(frame, hammer(frame, self), kDecockSeconds,
            {{"rotation", razuvez::intAtom(0)}, {"onComplete", method(frame, self, "setHammerAnimatingFalse")}});
    setFlag(frame, self, "hammerAnimating", true);
    return razuvez::undefinedAtom;
}

// The fall of the hammer on a trigger pull, with or without a round to fire, so dryFireSound also
// comes before fireSound in a real shot. Unlike the two thumb methods it does not test
// hammerAnimating, and it leaves isCocked set until the tween completes.
Atom slamHammer(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    playSound(frame, self, "dryFireSound");
    setFlag(frame, self, "hammerAnimating", true);
    tweenTo(frame, hammer(frame, self), kSlamSeconds,
            {{"rotation", razuvez::intAtom(0)}, {"onComplete", method(frame, self, "setHammerAnimatingFalse")}});
    return razuvez::undefinedAtom;
}

Atom setHammerAnimatingFalse(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // The trigger goes back to rest when the hammer is down, without waiting for the finger to
    // lift; zl_StopFire does the same on release.
    turnTrigger(frame, self, 0);
    setFlag(frame, self, "hammerAnimating", false);
    setFlag(frame, self, "isCocked", false);
    return razuvez::undefinedAtom;
}

Atom setHammerAnimatingFalseCocked(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    turnTrigger(frame, self, 0);
    setFlag(frame, self, "isCocked", true);
    setFlag(frame, self, "hammerAnimating", false);
    return razuvez::undefinedAtom;
}

Atom zl_FireTheGun(VmObject* receiver, VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Must come before the shot: the kick's width divisor and turn are passed to followFacing
    // alone, while kickBack is given just a duration.
    callMethod(frame, self, "updateLeftFlipState");
    // On "safe" the whole cycle is skipped, so the hammer stays as it is and nothing is polled;
    // the trigger sound below still plays.
    if (equalsText(frame, field(frame, self, "firingMode"), "semi"))
        callMethod(frame, self, "cycleTheBolt");
    if (leverClosed(frame, self) && !onSafe(frame, self))
        turnTrigger(frame, self, kTriggerPulled);
    playSound(frame, self, "triggerSound");
    return razuvez::undefinedAtom;
}

Atom zl_StopFire(VmObject* receiver, VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Stops the timer directly instead of calling shutOffTimer, which would also poll the action.
    stopBoltTimer(frame, self);
    turnTrigger(frame, self, 0);
    return razuvez::undefinedAtom;
}

// A live round up in the chamber, the lever closed and the hammer cocked:
// tested in this order, the first that fails ends the cycle.
bool roundFires(CompiledFrame& frame, Atom self)
{
    const Atom round = field(frame, self, "mc_ChamberRound");
    // A second pull without working the lever stops at the label, since shoot leaves the round on
    // kFired and pushHome puts it back to kLive. The height test rejects a round still being
    // lifted: drawBack starts it at stagingBulletY + 35, and a smaller y is higher. Alpha is 0
    // from the ejection until pushHome shows the next round.
    return number(frame, self, "bulletCount") > 0 && equalsText(frame, field(frame, round, "currentLabel"), kLive)
           && number(frame, round, "y") < number(frame, self, "stagingBulletY")
           && number(frame, field(frame, self, "mc_Lever"), "rotation") >= kLeverClosedAbove
           && number(frame, round, "alpha") == 1 && flag(frame, self, "isCocked");
}

void shoot(CompiledFrame& frame, Atom self)
{
    // Alpha stays 1, so the fired case remains visible in the chamber and the next drawBack throws
    // it out.
    frame.callProperty(frame.publicName("gotoAndStop"), field(frame, self, "mc_ChamberRound"), text(frame, kFired));
    kickBack(frame, self, placedRifle(frame, self), kRecoilSeconds);
    // Done even with smoke effects turned off, so tweens left from an earlier burst end with each
    // shot.
    killTweensOf(frame, field(frame, self, "mc_FireBurst"));
    if (flag(frame, self, "simulateSmokeEffects"))
        puffMuzzleSmoke(frame, self, kBurst);
    if (flag(frame, self, "enableCameraZephyl"))
        callMethod(frame, mainTimeline(frame, self), "turnOnZephyl");
    flashMuzzleFireAt(frame, self, kShortBarrelAndSilencer);
    playSound(frame, self, "fireSound");
    callMethod(frame, self, "stopBarrelSmokeAnimation");
}

// The action is polled first, so a lever left open or a round not yet up
// is seen as it stands.
Atom cycleTheBolt(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // shutOffTimer ends with a poll of its own, so the action is polled twice here. The second
    // poll does not chamber again, because pushHome has cleared roundCanTweenUp. A round chambered
    // by this poll takes 0.2 seconds to reach its height, so roundFires may still refuse it
    // although the hammer falls.
    callMethod(frame, self, "shutOffTimer");
    callMethod(frame, self, "monitorBoltActivity");
    setFlag(frame, self, "triggerTouched", true);
    // The hammer falls before the round is tested, so an empty chamber gives a dry fire. An open
    // lever keeps the hammer cocked and also fails roundFires.
    if (flag(frame, self, "isCocked") && leverClosed(frame, self))
        callMethod(frame, self, "slamHammer");
    if (roundFires(frame, self))
        shoot(frame, self);
    return razuvez::undefinedAtom;
}

Atom forwardRecoil(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // The return takes five times as long as the kick, 0.2 against 0.04 seconds.
    settleAfterRecoil(frame, self, placedRifle(frame, self), kReturnSeconds);
    return razuvez::undefinedAtom;
}

Atom updateLeftFlipState(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    followFacing(frame, self, placedRifle(frame, self), kRecoilWidthDivisor, kRecoilTurn);
    return razuvez::undefinedAtom;
}

// Only with the lever closed.
Atom zl_EngageSafeSetTrue(VmObject* receiver, VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Cleared before the lever test, so it is reset even when the touch changes nothing.
    setFlag(frame, self, "triggerTouched", false);
    if (!leverClosed(frame, self))
        return razuvez::undefinedAtom;
    const Atom safety = field(frame, self, "mc_Safety");
    // The touch toggles the safety in both directions. firingMode changes at once and does not
    // wait for the clip's animation.
    if (onSafe(frame, self)) {
        playSound(frame, self, "fireSelectSound");
        setField(frame, self, "firingMode", text(frame, "semi"));
        frame.callProperty(frame.publicName("gotoAndPlay"), safety, text(frame, "unlocking"));
    } else {
        // The hammer is not lowered: a cocked rifle put on safe is still cocked when the safety
        // comes off.
        setField(frame, self, "firingMode", text(frame, "safe"));
        playSound(frame, self, "fireSelectSound");
        frame.callProperty(frame.publicName("gotoAndPlay"), safety, text(frame, "locking"));
    }
    return razuvez::undefinedAtom;
}

// An open bolt holds the cover open: then the button does nothing at all.
Atom zl_ShutOpenDustCover(VmObject* receiver, VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom cover = field(frame, self, "mc_DustCover");
    // The flag is also set by followLever when the bolt pushes the cover open, so the first touch
    // after working the lever closes the cover.
    if (flag(frame, self, "dustCoverIsOpen")) {
        if (!leverClosed(frame, self))
            return razuvez::undefinedAtom;
        tweenTo(frame, cover, kCoverSeconds, {{"x", field(frame, self, "dustCoverClosed")}});
        // Flipped while the cover is still sliding, so a touch within the 0.1 seconds turns it
        // back the other way.
        setFlag(frame, self, "dustCoverIsOpen", false);
    } else {
        tweenTo(frame, cover, kCoverSeconds, {{"x", field(frame, self, "dustCoverOpen")}});
        setFlag(frame, self, "dustCoverIsOpen", true);
    }
    playSound(frame, self, "dustCoverSound");
    return razuvez::undefinedAtom;
}

// Pairs each function with the index of the method it stands for. The ones with a second object
// parameter are the touch handlers, which ignore the event here; hideSmokeBurst is served by the
// shared hideShotEffect.
const GameBindings kLeverRifleFiring{
    compiled<&zl_HammerTouchBegin>(methods::Win1873_All_zl_HammerTouchBegin),
    compiled<&cockHammer>(methods::Win1873_All_cockHammer),
    compiled<&decockHammer>(methods::Win1873_All_decockHammer),
    compiled<&slamHammer>(methods::Win1873_All_slamHammer),
    compiled<&setHammerAnimatingFalse>(methods::Win1873_All_setHammerAnimatingFalse),
    compiled<&setHammerAnimatingFalseCocked>(methods::Win1873_All_setHammerAnimatingFalseCocked),
    compiled<&zl_FireTheGun>(methods::Win1873_All_zl_FireTheGun),
    compiled<&zl_StopFire>(methods::Win1873_All_zl_StopFire),
    compiled<&cycleTheBolt>(methods::Win1873_All_cycleTheBolt),
    compiled<&hideShotEffect>(methods::Win1873_All_hideSmokeBurst),
    compiled<&forwardRecoil>(methods::Win1873_All_forwardRecoil),
    compiled<&updateLeftFlipState>(methods::Win1873_All_updateLeftFlipState),
    compiled<&zl_EngageSafeSetTrue>(methods::Win1873_All_zl_EngageSafeSetTrue),
    compiled<&zl_ShutOpenDustCover>(methods::Win1873_All_zl_ShutOpenDustCover),
};

} // namespace

} // namespace vyr::game::weapons::rifle
