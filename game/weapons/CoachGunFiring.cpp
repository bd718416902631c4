// The coach gun's hammers, triggers and shot: the hammer gesture, cocking
// and lowering, the triggers that drop a cocked hammer, the recoil of the
// placed gun, the muzzle smoke puff and fire, and the camera torch.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/CoachGunParts.h"
#include "game/weapons/WeaponSteps.h"

namespace vyr::game::weapons {

namespace {

using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// The hammer gesture's travel that cocks or lowers, in the touch area's units.
constexpr double kHammerSwipe = 10;
constexpr double kCockedRotation = -45;
constexpr double kCockSeconds = 0.25;
constexpr double kDecockSeconds = 0.35;
constexpr double kDropSeconds = 0.05;
constexpr double kTriggerSeconds = 0.1;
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
constexpr double kFireFadeSeconds = 0.03;
constexpr double kBarrelSmokeDelay = 1;
// The muzzle smoke puff: its place and size in the clip, its drift and fade.
constexpr double kPuffX = 1679;
constexpr double kPuffY = -103;
constexpr double kPuffWidth = 2183;
constexpr double kPuffHeight = 1048;
constexpr double kPuffAlphaSpread = 0.5;
constexpr double kPuffDrift = 300;
constexpr double kPuffDriftSeconds = 0.6;
constexpr double kPuffFadeSeconds = 0.2;
constexpr double kPuffFadeStart = 0.4;
constexpr double kFireAlphaSpread = 0.65;

const char* const kFull = "pistol1911_Full";
const char* const kSpent = "pistol1911_Spent";

// One trigger with its hammer and its shell.
struct TriggerParts {
    const char* trigger;
    const char* cocked;
    const char* drop;
    const char* shell;
    double pulledAngle;
};
constexpr TriggerParts kFrontTrigger{"mc_Trigger", "isCocked", "dropHammer", "mc_Barrels.mc_Bullet_01", 15};
constexpr TriggerParts kRearTrigger{"mc_Trigger_Rear", "isCockedRear", "dropHammerRear", "mc_Barrels.mc_Bullet_02", 10};

double localX(CompiledFrame& frame, VmObject* event) { return number(frame, valueOf(event), "localX"); }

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
    setNumber(frame, self, "initialBarrelFingerLocationX", localX(frame, event));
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
    const double x = localX(frame, event);
    const double reference = number(frame, self, "initialBarrelFingerLocationX");
    const bool front = flag(frame, self, "isCocked");
    const bool rear = flag(frame, self, "isCockedRear");
    const bool touching = flag(frame, self, "userTouchedBarrels");
    if (x < reference - kHammerSwipe && (!front || !rear) && touching) {
        callMethod(frame, self, "cockHammer");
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
    tweenTo(frame, field(frame, self, hammer), seconds, {{"rotation", frame.toAtom(rotation)}});
    setFlag(frame, self, state, rotation != 0);
}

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

Atom dropHammer(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    playSound(frame, self, "hammerDropSound");
    setFlag(frame, self, "userTouchedBarrels", false);
    moveHammer(frame, self, "mc_Hammer", "isCocked", 0, kDropSeconds);
    return razuvez::undefinedAtom;
}

Atom dropHammerRear(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    playSound(frame, self, "hammerDropSound");
    setFlag(frame, self, "userTouchedBarrels", false);
    moveHammer(frame, self, "mc_Hammer_Rear", "isCockedRear", 0, kDropSeconds);
    return razuvez::undefinedAtom;
}

// Closed barrels, an unfired shell on its seat.
bool barrelCanFire(CompiledFrame& frame, Atom self, Atom shell)
{
    return !flag(frame, self, "barrelOpen") && equalsText(frame, field(frame, shell, "currentLabel"), kFull)
           && number(frame, shell, "x") >= number(frame, self, "chamberRoundInitialX") - kSeatTolerance
           && number(frame, field(frame, self, "mc_Barrels"), "rotation") < 1;
}

void pull(CompiledFrame& frame, Atom self, const TriggerParts& parts)
{
    tweenTo(frame, field(frame, self, parts.trigger), kTriggerSeconds, {{"rotation", frame.toAtom(parts.pulledAngle)}});
    if (!flag(frame, self, parts.cocked)) {
        playSound(frame, self, "dryFireSound");
        return;
    }
    callMethod(frame, self, parts.drop);
    callMethod(frame, self, "updateLeftFlipState");
    const Atom shell = child(frame, self, parts.shell);
    if (!barrelCanFire(frame, self, shell))
        return;
    callMethod(frame, self, "fireBarrels");
    if (!flag(frame, self, "unlimitedAmmo"))
        frame.callProperty(frame.publicName("gotoAndStop"), shell, text(frame, kSpent));
}

void release(CompiledFrame& frame, Atom self, const char* trigger)
{
    const Atom clip = field(frame, self, trigger);
    const double angle = number(frame, clip, "rotation");
    tweenTo(frame, clip, kTriggerSeconds, {{"rotation", razuvez::intAtom(0)}});
    if (angle > kTriggerClickAngle)
        playSound(frame, self, "dryFireReleaseSound");
}

Atom pullTrigger(VmObject* receiver, VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    pull(frame, receiver->toAtom(), kFrontTrigger);
    return razuvez::undefinedAtom;
}

Atom pullTriggerRear(VmObject* receiver, VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    pull(frame, receiver->toAtom(), kRearTrigger);
    return razuvez::undefinedAtom;
}

Atom releaseTrigger(VmObject* receiver, VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    release(frame, receiver->toAtom(), kFrontTrigger.trigger);
    return razuvez::undefinedAtom;
}

Atom releaseTriggerRear(VmObject* receiver, VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    release(frame, receiver->toAtom(), kRearTrigger.trigger);
    return razuvez::undefinedAtom;
}

Atom releaseTriggerStage(VmObject* receiver, VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    for (const char* trigger : {kFrontTrigger.trigger, kRearTrigger.trigger})
        tweenTo(frame, field(frame, self, trigger), kTriggerStageReleaseSeconds, {{"rotation", razuvez::intAtom(0)}});
    return razuvez::undefinedAtom;
}

// Each shot's own puff drifts off and fades, then goes.
void puffSmoke(CompiledFrame& frame, Atom self)
{
    const Atom puff = frame.construct(definition(frame, "", "muzzleSmoke_PuffRight"));
    frame.callProperty(frame.publicName("addChild"), self, puff);
    setFlag(frame, puff, "mouseEnabled", false);
    setFlag(frame, puff, "mouseChildren", false);
    frame.callProperty(frame.publicName("setChildIndex"), self, puff, razuvez::intAtom(0));
    setNumber(frame, puff, "y", kPuffY);
    setNumber(frame, puff, "x", kPuffX);
    setNumber(frame, puff, "width", kPuffWidth);
    setNumber(frame, puff, "height", kPuffHeight);
    setNumber(frame, puff, "alpha", 1 - drawRandom(frame) * kPuffAlphaSpread);
    const double flip = number(frame, self, "smokeScaleY");
    setNumber(frame, puff, "scaleY", number(frame, puff, "scaleY") * flip);
    setNumber(frame, self, "smokeScaleY", -flip);
    const Atom hide = method(frame, self, "hideSmokeBurst");
    const Atom timeline = frame.construct(definition(frame, "com.glidekit", "BasicTimeline"),
                                          frame.newObject({{"onComplete", hide},
                                                           {"onCompleteParams", arrayOf(frame, {puff})}}));
    killTweensOf(frame, puff);
    killTweensOf(frame, hide);
    frame.callProperty(frame.publicName("gotoAndPlay"), puff, razuvez::intAtom(1));
    const Atom linear = ease(frame, "Linear", "easeNone");
    frame.callProperty(frame.publicName("append"), timeline,
                       newTween(frame, puff, kPuffDriftSeconds,
                                {{"x", frame.toAtom(number(frame, puff, "x") + kPuffDrift)}, {"ease", linear}}),
                       razuvez::intAtom(0));
    frame.callProperty(frame.publicName("insert"), timeline,
                       newTween(frame, puff, kPuffFadeSeconds, {{"alpha", razuvez::intAtom(0)}, {"ease", linear}}),
                       frame.toAtom(kPuffFadeStart));
    callMethod(frame, timeline, "restart");
    callMethod(frame, timeline, "play");
}

Atom fireBarrels(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    tweenTo(frame, placedGun(frame, self), kRecoilSeconds,
            {{"x", frame.toAtom(number(frame, self, "stageGunX") - number(frame, self, "recoilDistance"))},
             {"rotation", field(frame, self, "recoilRotation")},
             {"onComplete", method(frame, self, "forwardRecoil")}});
    playSound(frame, self, "fireSound");
    if (flag(frame, self, "enableCameraZephyl"))
        callMethod(frame, mainTimeline(frame, self), "turnOnZephyl");
    if (flag(frame, self, "simulateSmokeEffects"))
        puffSmoke(frame, self);
    const Atom fire = field(frame, self, "mc_FireBurst");
    callMethod(frame, fire, "play");
    setNumber(frame, fire, "alpha", 1 - drawRandom(frame) * kFireAlphaSpread);
    setFlag(frame, fire, "visible", true);
    callMethod(frame, self, "stopBarrelSmokeAnimation");
    return razuvez::undefinedAtom;
}

Atom hideSmokeBurst(VmObject* receiver, Atom puff, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!hasParent(frame, self))
        return razuvez::undefinedAtom;
    setFlag(frame, puff, "visible", false);
    frame.callProperty(frame.publicName("removeChild"), self, puff);
    return razuvez::undefinedAtom;
}

Atom forwardRecoil(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    tweenTo(frame, placedGun(frame, self), kReturnSeconds,
            {{"x", field(frame, self, "stageGunX")}, {"rotation", field(frame, self, "stageGunRotation")}});
    const Atom fire = field(frame, self, "mc_FireBurst");
    tweenTo(frame, fire, kFireFadeSeconds, {{"alpha", razuvez::intAtom(0)}});
    callMethod(frame, fire, "stop");
    callMethod(frame, self, "stopBarrelSmokeAnimation");
    if (flag(frame, self, "enableCameraZephyl"))
        callMethod(frame, mainTimeline(frame, self), "turnOffZephyl");
    if (flag(frame, self, "simulateSmokeEffects"))
        delayedCall(frame, kBarrelSmokeDelay, method(frame, self, "startBarrelSmokeAnimation"));
    return razuvez::undefinedAtom;
}

Atom updateLeftFlipState(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    followFacing(frame, self, placedGun(frame, self), kRecoilWidthDivisor, kRecoilTurn);
    return razuvez::undefinedAtom;
}

const GameBindings kCoachGunFiring{
    compiled<&zl_RegisterInitialHammerTouch>(methods::coachGun_All_zl_RegisterInitialHammerTouch),
    compiled<&zl_ResetInitialHammer>(methods::coachGun_All_zl_ResetInitialHammer),
    compiled<&zl_FingerMovesUpOrDownHammer>(methods::coachGun_All_zl_FingerMovesUpOrDownHammer),
    compiled<&pullTrigger>(methods::coachGun_All_pullTrigger),
    compiled<&releaseTrigger>(methods::coachGun_All_releaseTrigger),
    compiled<&pullTriggerRear>(methods::coachGun_All_pullTriggerRear),
    compiled<&releaseTriggerRear>(methods::coachGun_All_releaseTriggerRear),
    compiled<&releaseTriggerStage>(methods::coachGun_All_releaseTriggerStage),
    compiled<&cockHammer>(methods::coachGun_All_cockHammer),
    compiled<&decockHammer>(methods::coachGun_All_decockHammer),
    compiled<&dropHammer>(methods::coachGun_All_dropHammer),
    compiled<&dropHammerRear>(methods::coachGun_All_dropHammerRear),
    compiled<&fireBarrels>(methods::coachGun_All_fireBarrels),
    compiled<&hideSmokeBurst>(methods::coachGun_All_hideSmokeBurst),
    compiled<&forwardRecoil>(methods::coachGun_All_forwardRecoil),
    compiled<&updateLeftFlipState>(methods::coachGun_All_updateLeftFlipState),
    compiled<&hideMuzzleFire>(methods::coachGun_All_hideAndRemoveMuzzleZephyl),
};

} // namespace

} // namespace vyr::game::weapons
