// The coach gun's hammers, triggers and shot: the hammer gesture, cocking
// and lowering, the triggers that drop a cocked hammer, the recoil of the
// placed gun, the muzzle smoke puff and fire, and the camera torch.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/CoachGunParts.h"
#include "game/weapons/ShotEffects.h"
#include "game/weapons/WeaponSteps.h"

namespace vyr::game::weapons {

namespace {

using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// The hammer gesture's travel that cocks or lowers, in the touch area's units.
constexpr double kHammerSwipe = 10;
// Any angle other than 0 counts as cocked in moveHammer, so this must stay non-zero; 0 is the rest
// position.
constexpr double kCockedRotation = -45;
constexpr double kCockSeconds = 0.25;
constexpr double kDecockSeconds = 0.35;
// The fall is seven times quicker than lowering the hammer by hand, 0.05 against 0.35 seconds,
// though both end at 0.
constexpr double kDropSeconds = 0.05;
constexpr double kTriggerSeconds = 0.1;
// Used when both triggers are let go at once; a single trigger returns in kTriggerSeconds.
constexpr double kTriggerStageReleaseSeconds = 0.25;
// A trigger let go past this angle clicks back.
constexpr double kTriggerClickAngle = 1;
// How far a shell may still be from its seat and fire.
constexpr double kSeatTolerance = 3;
constexpr double kRecoilSeconds = 0.05;
constexpr double kReturnSeconds = 0.4;
// The kick is this fraction of the gun's width, the turn this many degrees.
constexpr double kRecoilWidthDivisor = 18;
constexpr double kRecoilTurn = -8;
// The muzzle smoke puff: its place and size in the clip, and its drift.
constexpr MuzzlePuff kPuff{
    .x = 1679,
    .xSpread = 0,
    .y = -103,
    .width = 2183,
    .height = 1048,
    .drift = 300,
    .shifts = {},
    .killsEarlierTweens = true,
};

// Frame labels of the shell clips. A shot needs the first, and moves the clip to the second unless
// ammunition is unlimited.
const char* const kFull = "pistol1911_Full";
const char* const kSpent = "pistol1911_Spent";

// One trigger with its hammer and its shell.
struct TriggerParts {
    const char* trigger;
    const char* hammer;
    // The flag on the gun that holds this hammer's state. pull tests it, and the method named in
    // drop clears it.
    const char* cocked;
    // A method name, called through callMethod, so it must match a method bound in the table at
    // the end.
    const char* drop;
    // A dotted path from the gun, resolved by child, because the shells lie inside the barrels
    // clip and turn with it.
    const char* shell;
    double pulledAngle;
};
// The front trigger fires the first shell and turns to 15 degrees, the rear one fires the second
// and turns to 10. The two share no hammer, flag or shell, so each barrel fires on its own.
constexpr TriggerParts kFrontTrigger{"mc_Trigger", "mc_Hammer", "isCocked", "dropHammer", "mc_Barrels.mc_Bullet_01", 15};
constexpr TriggerParts kRearTrigger{"mc_Trigger_Rear", "mc_Hammer_Rear", "isCockedRear", "dropHammerRear",
                                    "mc_Barrels.mc_Bullet_02", 10};

// Null stands for "no gesture under way". The hammer and barrel gestures share these two fields,
// so whichever touch starts last owns them.
void clearReference(CompiledFrame& frame, Atom self)
{
    setField(frame, self, "initialBarrelFingerLocationX", razuvez::nullObjectAtom);
    setField(frame, self, "initialBarrelFingerLocationY", razuvez::nullObjectAtom);
}

Atom zl_RegisterInitialHammerTouch(VmObject* receiver, VmObject* event, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    clearReference(frame, self);
    setFlag(frame, self, "userTouchedBarrels", true);
    // Only x is stored, since the hammer gesture runs sideways; y stays null from the clearing
    // above.
    setNumber(frame, self, "initialBarrelFingerLocationX", eventX(frame, event));
    return razuvez::undefinedAtom;
}

Atom zl_ResetInitialHammer(VmObject* receiver, VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    clearReference(frame, self);
    setFlag(frame, self, "userTouchedBarrels", false);
    return razuvez::undefinedAtom;
}

// Left cocks, right lowers, one hammer a touch.
Atom zl_FingerMovesUpOrDownHammer(VmObject* receiver, VmObject* event, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const double x = eventX(frame, event);
    const double reference = number(frame, self, "initialBarrelFingerLocationX");
    const bool front = flag(frame, self, "isCocked");
    const bool rear = flag(frame, self, "isCockedRear");
    const bool touching = flag(frame, self, "userTouchedBarrels");
    // With a reference of 50, x = 39 cocks and x = 61 lowers, while 40 to 60 does nothing. When
    // just one hammer is cocked both branches are open and the direction decides.
    if (x < reference - kHammerSwipe && (!front || !rear) && touching) {
        callMethod(frame, self, "cockHammer");
        // cockHammer has already dropped the touch flag, so later moves of the same finger fail
        // the test until a new touch registers.
        setField(frame, self, "initialBarrelFingerLocationX", razuvez::nullObjectAtom);
    } else if (x > reference + kHammerSwipe && (front || rear) && touching) {
        callMethod(frame, self, "decockHammer");
        setField(frame, self, "initialBarrelFingerLocationX", razuvez::nullObjectAtom);
    }
    return razuvez::undefinedAtom;
}

// A hammer turned to the angle, its state set.
void moveHammer(CompiledFrame& frame, Atom self, const char* hammer, const char* state, double rotation,
                double seconds)
{
    // The flag changes at once while the clip is still turning, so a trigger pulled in mid-turn
    // already sees the new state.
    tweenTo(frame, field(frame, self, hammer), seconds, {{"rotation", frame.toAtom(rotation)}});
    setFlag(frame, self, state, rotation != 0);
}

// The front hammer goes first, the rear one on the next call. From rest, two swipes to the left
// are needed to cock both. The gesture calls this only while at least one hammer is down.
Atom cockHammer(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    playSound(frame, self, "hammerCockSound");
    setFlag(frame, self, "userTouchedBarrels", false);
    if (!flag(frame, self, "isCocked"))
        moveHammer(frame, self, "mc_Hammer", "isCocked", kCockedRotation, kCockSeconds);
    else
        moveHammer(frame, self, "mc_Hammer_Rear", "isCockedRear", kCockedRotation, kCockSeconds);
    return razuvez::undefinedAtom;
}

// Lowers in the same order as cocking, front before rear, so after two cockings the first swipe to
// the right leaves the rear hammer ready.
Atom decockHammer(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    playSound(frame, self, "hammerDecockSound");
    setFlag(frame, self, "userTouchedBarrels", false);
    if (flag(frame, self, "isCocked"))
        moveHammer(frame, self, "mc_Hammer", "isCocked", 0, kDecockSeconds);
    else
        moveHammer(frame, self, "mc_Hammer_Rear", "isCockedRear", 0, kDecockSeconds);
    return razuvez::undefinedAtom;
}

// Instantiated once per trigger. It clears the cocked flag, so the next pull clicks dry until the
// hammer is cocked again.
template <const TriggerParts& kParts>
Atom dropHammer(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    playSound(frame, self, "hammerDropSound");
    setFlag(frame, self, "userTouchedBarrels", false);
    moveHammer(frame, self, kParts.hammer, kParts.cocked, 0, kDropSeconds);
    return razuvez::undefinedAtom;
}

// Closed barrels, an unfired shell on its seat.
bool barrelCanFire(CompiledFrame& frame, Atom self, Atom shell)
{
    // All four tests are needed. An emptied chamber's clip is put back on the full frame, so the
    // label alone can't tell it from a loaded one; its x does. With a seat at 100, a shell at 97
    // fires and one at 96 doesn't. The barrelOpen flag drops as soon as closing starts and rises
    // only once opening ends, so the rotation test covers both swings.
    return !flag(frame, self, "barrelOpen") && equalsText(frame, field(frame, shell, "currentLabel"), kFull)
           && number(frame, shell, "x") >= number(frame, self, "chamberRoundInitialX") - kSeatTolerance
           && number(frame, field(frame, self, "mc_Barrels"), "rotation") < 1;
}

void pull(CompiledFrame& frame, Atom self, const TriggerParts& parts)
{
    // The trigger turns whatever follows, even on an uncocked hammer.
    tweenTo(frame, field(frame, self, parts.trigger), kTriggerSeconds, {{"rotation", frame.toAtom(parts.pulledAngle)}});
    if (!flag(frame, self, parts.cocked)) {
        playSound(frame, self, "dryFireSound");
        return;
    }
    // The hammer falls before the chamber is checked, so pulling on an empty or open gun still
    // uses up the cocking, without a shot.
    callMethod(frame, self, parts.drop);
    // Passes the facing and the recoil amounts on before fireBarrels starts the kick.
    callMethod(frame, self, "updateLeftFlipState");
    const Atom shell = child(frame, self, parts.shell);
    if (!barrelCanFire(frame, self, shell))
        return;
    callMethod(frame, self, "fireBarrels");
    // The shell becomes spent only after a real shot. With unlimited ammunition it stays on its
    // full frame and can fire again after the next cocking.
    if (!flag(frame, self, "unlimitedAmmo"))
        frame.callProperty(frame.publicName("gotoAndStop"), shell, text(frame, kSpent));
}

void release(CompiledFrame& frame, Atom self, const char* trigger)
{
    const Atom clip = field(frame, self, trigger);
    // Read before the return starts, because the angle decides the click: a trigger at 15 clicks,
    // one already at rest doesn't.
    const double angle = number(frame, clip, "rotation");
    tweenTo(frame, clip, kTriggerSeconds, {{"rotation", razuvez::intAtom(0)}});
    if (angle > kTriggerClickAngle)
        playSound(frame, self, "dryFireReleaseSound");
}

template <const TriggerParts& kParts>
Atom pullTrigger(VmObject* receiver, VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    pull(frame, receiver->toAtom(), kParts);
    return razuvez::undefinedAtom;
}

template <const TriggerParts& kParts>
Atom releaseTrigger(VmObject* receiver, VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    release(frame, receiver->toAtom(), kParts.trigger);
    return razuvez::undefinedAtom;
}

// Returns both triggers without reading their angles, more slowly than release and without the
// click.
Atom releaseTriggerStage(VmObject* receiver, VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    for (const char* trigger : {kFrontTrigger.trigger, kRearTrigger.trigger})
        tweenTo(frame, field(frame, self, trigger), kTriggerStageReleaseSeconds, {{"rotation", razuvez::intAtom(0)}});
    return razuvez::undefinedAtom;
}

// Makes no checks of its own and leaves hammer and shell alone; pull has tested the chamber
// beforehand and marks the shell spent afterwards.
Atom fireBarrels(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    kickBack(frame, self, placedGun(frame, self), kRecoilSeconds);
    playSound(frame, self, "fireSound");
    if (flag(frame, self, "enableCameraZephyl"))
        callMethod(frame, mainTimeline(frame, self), "turnOnZephyl");
    if (flag(frame, self, "simulateSmokeEffects"))
        puffMuzzleSmoke(frame, self, kPuff);
    flashMuzzleFire(frame, self);
    callMethod(frame, self, "stopBarrelSmokeAnimation");
    return razuvez::undefinedAtom;
}

Atom forwardRecoil(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // The way back takes eight times as long as the kick, 0.4 against 0.05 seconds.
    settleAfterRecoil(frame, self, placedGun(frame, self), kReturnSeconds);
    return razuvez::undefinedAtom;
}

Atom updateLeftFlipState(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // A gun 900 wide gets a kick of 900 / 18 = 50, with a turn of 8 degrees in the negative
    // direction.
    followFacing(frame, self, placedGun(frame, self), kRecoilWidthDivisor, kRecoilTurn);
    return razuvez::undefinedAtom;
}

// Ties each function to the method that callMethod and method look up by name. The trigger
// templates appear twice, so "dropHammerRear" in kRearTrigger reaches dropHammer with the rear
// parts.
const GameBindings kCoachGunFiring{
    compiled<&zl_RegisterInitialHammerTouch>(methods::coachGun_All_zl_RegisterInitialHammerTouch),
    compiled<&zl_ResetInitialHammer>(methods::coachGun_All_zl_ResetInitialHammer),
    compiled<&zl_FingerMovesUpOrDownHammer>(methods::coachGun_All_zl_FingerMovesUpOrDownHammer),
    compiled<&pullTrigger<kFrontTrigger>>(methods::coachGun_All_pullTrigger),
    compiled<&releaseTrigger<kFrontTrigger>>(methods::coachGun_All_releaseTrigger),
    compiled<&pullTrigger<kRearTrigger>>(methods::coachGun_All_pullTriggerRear),
    compiled<&releaseTrigger<kRearTrigger>>(methods::coachGun_All_releaseTriggerRear),
    compiled<&releaseTriggerStage>(methods::coachGun_All_releaseTriggerStage),
    compiled<&cockHammer>(methods::coachGun_All_cockHammer),
    compiled<&decockHammer>(methods::coachGun_All_decockHammer),
    compiled<&dropHammer<kFrontTrigger>>(methods::coachGun_All_dropHammer),
    compiled<&dropHammer<kRearTrigger>>(methods::coachGun_All_dropHammerRear),
    compiled<&fireBarrels>(methods::coachGun_All_fireBarrels),
    compiled<&hideShotEffect>(methods::coachGun_All_hideSmokeBurst),
    compiled<&forwardRecoil>(methods::coachGun_All_forwardRecoil),
    compiled<&updateLeftFlipState>(methods::coachGun_All_updateLeftFlipState),
    compiled<&hideMuzzleFire>(methods::coachGun_All_hideAndRemoveMuzzleZephyl),
};

} // namespace

} // namespace vyr::game::weapons
