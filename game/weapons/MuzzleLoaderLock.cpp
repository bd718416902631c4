// The muzzle-loaders' locks: the hammer drawn by the finger and snapped to
// down, half or full cock on release with its notch sounds; the flintlock's
// frizzen and the flask that primes its pan, or the blunderbuss's cap; the
// trigger and what the falling hammer sets off.

#include <string>

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/MuzzleLoader.h"
#include "game/weapons/ShotEffects.h"

namespace vyr::game::weapons {

namespace {

using razuvez::MethodEnv;
using razuvez::VmObject;

constexpr double kTriggerSeconds = 0.1;
constexpr double kTriggerPullSeconds = 0.05;
constexpr double kFallSeconds = 0.05;
constexpr double kFrizzenSeconds = 0.1;
constexpr double kFrizzenClosed = -90;
// The hammer at or ahead of this angle lets the frizzen fall open, and
// behind the let-down angle it may close it.
constexpr double kFrizzenDropAngle = -25;
constexpr double kLetDownAngle = -10;
// A notch sounds within this many degrees of its rest.
constexpr double kNotchBand = 10;
constexpr double kFullCockBand = 5;
constexpr double kPrimerShowSeconds = 0.3;
constexpr double kPrimerShowAlpha = 0.5;
constexpr double kPrimerPourSeconds = 0.25;
constexpr double kPrimerLeaveSeconds = 0.5;
constexpr double kPanBurstDelay = 0.15;
constexpr double kRecoilDelay = 0.2;
constexpr double kRecoilSeconds = 0.05;

Atom hammer(CompiledFrame& frame, Atom self) { return field(frame, self, "mc_Hammer"); }
double hammerAngle(CompiledFrame& frame, Atom self) { return number(frame, hammer(frame, self), "rotation"); }

void turn(CompiledFrame& frame, Atom clip, double seconds, double rotation)
{
    tweenTo(frame, clip, seconds, {{"rotation", frame.toAtom(rotation)}});
}

// The notch sound, once until a band re-arms it.
void sayNotch(CompiledFrame& frame, Atom self, const char* sound)
{
    if (!flag(frame, self, "canPlayHammerSound"))
        return;
    playSound(frame, self, sound);
    setFlag(frame, self, "canPlayHammerSound", false);
}

bool isNull(CompiledFrame& frame, Atom self, const char* name)
{
    return razuvez::isNullOrUndefined(field(frame, self, name));
}

Atom zl_HammerBegin(VmObject* receiver, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setNumber(frame, self, "hammerInitialFinger", eventX(frame, event));
    setNumber(frame, self, "hammerInitialRotation", hammerAngle(frame, self));
    setFlag(frame, self, "startedOnHammer", true);
    return razuvez::undefinedAtom;
}

// Drawn behind half cock the primer is offered (and on the flintlock the
// frizzen's touch area comes over the hammer's); forward of it an offered
// primer leaves.
void offerOrWithdrawPrimer(CompiledFrame& frame, Atom self, const MuzzleLoaderKind& kind)
{
    const double halfCockMin = number(frame, self, "halfCockMin");
    if (hammerAngle(frame, self) < halfCockMin) {
        if (kind.frizzen)
            bringToFront(frame, self, "mc_hitbox_Frizzen");
        if (!flag(frame, self, "panPrimerVisible") && !flag(frame, self, "panPrimed")) {
            callMethod(frame, self, "resetPanPrimer");
            callMethod(frame, self, "makePanPrimerVisible");
        }
    }
    if (hammerAngle(frame, self) >= halfCockMin) {
        if (kind.frizzen) {
            bringToFront(frame, self, "mc_hitbox_Hammer");
            if (flag(frame, self, "panPrimerVisible"))
                callMethod(frame, self, "tweenOutPanPrimer");
        } else if (!flag(frame, self, "panPrimed")) {
            callMethod(frame, self, "tweenOutPanPrimer");
        }
    }
}

// The hammer follows the finger a degree a point from where the touch found
// it, while it stands within its travel before the move.
void followFinger(CompiledFrame& frame, Atom self, VmObject* event)
{
    const double angle = hammerAngle(frame, self);
    if (!(angle <= 0 && angle >= number(frame, self, "maxHammerRotation") && flag(frame, self, "startedOnHammer")))
        return;
    const double travel = eventX(frame, event) - number(frame, self, "hammerInitialFinger");
    setNumber(frame, hammer(frame, self), "rotation", number(frame, self, "hammerInitialRotation") + travel);
    turn(frame, field(frame, self, "mc_Trigger"), kTriggerSeconds, number(frame, self, "maxTriggerRotation") * 0.5);
}

// A notch sounds once as the hammer passes it and again only after the
// hammer has been in a band between the notches.
template <const MuzzleLoaderKind& kKind>
Atom zl_HammerMove(VmObject* receiver, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    offerOrWithdrawPrimer(frame, self, kKind);
    followFinger(frame, self, event);
    const double halfCock = number(frame, self, "halfCockRotation");
    const double fullCockNotch = number(frame, self, "maxHammerRotation") + kFullCockBand;
    double angle = hammerAngle(frame, self);
    if ((angle < kLetDownAngle && angle > halfCock + kNotchBand)
        || (angle < halfCock - kNotchBand && angle > fullCockNotch))
        setFlag(frame, self, "canPlayHammerSound", true);
    if (hammerAngle(frame, self) >= kLetDownAngle)
        sayNotch(frame, self, "decockingSound");
    if (kKind.frizzen && hammerAngle(frame, self) >= kFrizzenDropAngle)
        callMethod(frame, self, "dropFrizzen");
    angle = hammerAngle(frame, self);
    if (angle <= halfCock + kNotchBand && angle >= halfCock - kNotchBand)
        sayNotch(frame, self, "halfcockingSound");
    if (hammerAngle(frame, self) < fullCockNotch)
        sayNotch(frame, self, "cockingSound");
    return razuvez::undefinedAtom;
}

void snapHammer(CompiledFrame& frame, Atom self, double rotation)
{
    turn(frame, hammer(frame, self), number(frame, self, "hammerRotationSpeed"), rotation);
}

void setCocked(CompiledFrame& frame, Atom self, bool cocked, bool halfCocked)
{
    setFlag(frame, self, "isCocked", cocked);
    setFlag(frame, self, "isHalfCocked", halfCocked);
}

// Let go, the hammer snaps to the rest nearest it: down, half or full cock.
template <const MuzzleLoaderKind& kKind>
Atom zl_HammerEnd(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setField(frame, self, "hammerInitialFinger", razuvez::nullObjectAtom);
    setFlag(frame, self, "startedOnHammer", false);
    turn(frame, field(frame, self, "mc_Trigger"), kTriggerSeconds, 0);
    const double angle = hammerAngle(frame, self);
    if (angle >= number(frame, self, "halfCockMin")) {
        snapHammer(frame, self, 0);
        if (kKind.frizzen)
            bringToFront(frame, self, "mc_hitbox_Hammer");
        setCocked(frame, self, false, false);
        sayNotch(frame, self, "decockingSound");
    } else if (angle <= number(frame, self, "halfCockMax")) {
        snapHammer(frame, self, number(frame, self, "maxHammerRotation"));
        if (kKind.frizzen)
            bringToFront(frame, self, "mc_hitbox_Frizzen");
        setCocked(frame, self, true, false);
        sayNotch(frame, self, "cockingSound");
    } else {
        snapHammer(frame, self, number(frame, self, "halfCockRotation"));
        setCocked(frame, self, false, true);
        sayNotch(frame, self, "halfcockingSound");
    }
    setNumber(frame, self, "hammerInitialRotation", hammerAngle(frame, self));
    return razuvez::undefinedAtom;
}

Atom zl_FrizzenBegin(VmObject* receiver, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setFlag(frame, self, "frizzenAnimating", false);
    setNumber(frame, self, "hammerInitialFinger", eventX(frame, event));
    setFlag(frame, self, "startedOnHammer", false);
    return razuvez::undefinedAtom;
}

Atom zl_FrizzenEnd(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    setField(frame, receiver->toAtom(), "hammerInitialFinger", razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

void closeFrizzen(CompiledFrame& frame, Atom self)
{
    const Atom frizzen = field(frame, self, "mc_Frizzen");
    tweenTo(frame, frizzen, kFrizzenSeconds,
            {{"rotation", frame.toAtom(kFrizzenClosed)}, {"onComplete", method(frame, self, "setFrizzenAnimatingFalse")}});
    setFlag(frame, self, "frizzenClosed", true);
    if (flag(frame, self, "panPrimerVisible"))
        callMethod(frame, self, "tweenOutPanPrimer");
    if (!flag(frame, self, "frizzenAnimating") && number(frame, frizzen, "rotation") > -1)
        playSound(frame, self, "frizenCloseSound");
    setFlag(frame, self, "frizzenAnimating", true);
}

// Swiped towards the muzzle the frizzen shuts over the pan, but only with
// the hammer drawn; swiped back it opens and, with the hammer drawn and
// the pan empty, offers the flask. A touch that did not begin on it
// measures from 0 and shuts nothing.
Atom zl_FrizzenMove(VmObject* receiver, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const bool fingerKnown = !isNull(frame, self, "hammerInitialFinger");
    const double finger = number(frame, self, "hammerInitialFinger");
    const double x = eventX(frame, event);
    if (x <= finger - kSwipe && hammerAngle(frame, self) < kLetDownAngle && fingerKnown)
        closeFrizzen(frame, self);
    if (x > finger + kSwipe) {
        callMethod(frame, self, "dropFrizzen");
        if (!flag(frame, self, "panPrimerVisible") && hammerAngle(frame, self) < 0 && !flag(frame, self, "panPrimed")
            && fingerKnown)
            callMethod(frame, self, "makePanPrimerVisible");
    }
    return razuvez::undefinedAtom;
}

Atom dropFrizzen(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom frizzen = field(frame, self, "mc_Frizzen");
    tweenTo(frame, frizzen, kFrizzenSeconds,
            {{"rotation", razuvez::intAtom(0)}, {"onComplete", method(frame, self, "setFrizzenAnimatingFalse")}});
    setFlag(frame, self, "frizzenClosed", false);
    if (!flag(frame, self, "frizzenAnimating") && number(frame, frizzen, "rotation") < -89)
        playSound(frame, self, "frizenOpenSound");
    setFlag(frame, self, "frizzenAnimating", true);
    return razuvez::undefinedAtom;
}

Atom setFrizzenAnimatingFalse(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    setFlag(frame, receiver->toAtom(), "frizzenAnimating", false);
    return razuvez::undefinedAtom;
}

Atom primer(CompiledFrame& frame, Atom self) { return field(frame, self, "mc_PanPrimer"); }

// The flask moves up and down only; the cap along both axes. The place is
// the name of the fields that hold it ("panPrimerHidden").
void movePrimer(CompiledFrame& frame, Atom self, const MuzzleLoaderKind& kind, const char* place, double seconds,
                double alpha, const char* then)
{
    const std::string name(place);
    const Atom vars = kind.frizzen ? frame.newObject({{"y", field(frame, self, place)}})
                                   : frame.newObject({{"x", field(frame, self, (name + "X").c_str())},
                                                      {"y", field(frame, self, (name + "Y").c_str())}});
    setNumber(frame, vars, "alpha", alpha);
    if (then)
        setField(frame, vars, "onComplete", method(frame, self, then));
    tweenTo(frame, primer(frame, self), seconds, vars);
}

// The flask shows only over an open frizzen. It fades in from nothing: the
// tween takes its start values at its first update.
template <const MuzzleLoaderKind& kKind>
Atom makePanPrimerVisible(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (kKind.frizzen && flag(frame, self, "frizzenClosed"))
        return razuvez::undefinedAtom;
    movePrimer(frame, self, kKind, "panPrimerStaging", kPrimerShowSeconds, kPrimerShowAlpha, nullptr);
    setFlag(frame, primer(frame, self), "visible", true);
    setNumber(frame, primer(frame, self), "alpha", 0);
    setFlag(frame, self, "panPrimerVisible", true);
    return razuvez::undefinedAtom;
}

// A tap on the flask also ends a frizzen or ramrod swipe under way.
template <const MuzzleLoaderKind& kKind>
Atom zl_PrimePan_Begin(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (kKind.frizzen) {
        setField(frame, self, "hammerInitialFinger", razuvez::nullObjectAtom);
        setField(frame, self, "ramrodInitialFinger", razuvez::nullObjectAtom);
    }
    if (!flag(frame, self, "panPrimed") && !(kKind.frizzen && flag(frame, self, "frizzenClosed")))
        callMethod(frame, self, "loadPanPrimer");
    return razuvez::undefinedAtom;
}

// The flask pours and leaves; the cap stays seated.
template <const MuzzleLoaderKind& kKind>
Atom loadPanPrimer(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    playSound(frame, self, "primePanSound");
    movePrimer(frame, self, kKind, "panPrimerActive", kPrimerPourSeconds, 1,
               kKind.frizzen ? "tweenOutPanPrimer" : nullptr);
    setFlag(frame, self, "panPrimed", true);
    return razuvez::undefinedAtom;
}

template <const MuzzleLoaderKind& kKind>
Atom tweenOutPanPrimer(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    movePrimer(frame, self, kKind, "panPrimerHidden", kPrimerLeaveSeconds, 0, "resetPanPrimer");
    setFlag(frame, self, "panPrimerVisible", false);
    return razuvez::undefinedAtom;
}

template <const MuzzleLoaderKind& kKind>
Atom resetPanPrimer(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom clip = primer(frame, self);
    setFlag(frame, self, "panPrimerVisible", false);
    if (kKind.frizzen) {
        setField(frame, clip, "y", field(frame, self, "panPrimerHidden"));
    } else {
        setField(frame, clip, "y", field(frame, self, "panPrimerHiddenY"));
        setField(frame, clip, "x", field(frame, self, "panPrimerHiddenX"));
    }
    setFlag(frame, clip, "visible", false);
    if (!kKind.frizzen)
        setNumber(frame, clip, "alpha", 0);
    return razuvez::undefinedAtom;
}

// The trigger always moves and clicks; a cocked hammer falls. On the
// flintlock the fall throws the frizzen open; on the blunderbuss it knocks
// an offered cap away at once.
template <const MuzzleLoaderKind& kKind>
Atom zl_TriggerBegin(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!kKind.frizzen)
        callMethod(frame, self, "updateLeftFlipState");
    playSound(frame, self, "triggerBackSound");
    turn(frame, field(frame, self, "mc_Trigger"), kTriggerPullSeconds, number(frame, self, "maxTriggerRotation"));
    if (!flag(frame, self, "isCocked"))
        return razuvez::undefinedAtom;
    if (flag(frame, self, "panPrimerVisible"))
        callMethod(frame, self, kKind.frizzen ? "tweenOutPanPrimer" : "resetPanPrimer");
    turn(frame, hammer(frame, self), kFallSeconds, 0);
    if (kKind.frizzen)
        bringToFront(frame, self, "mc_hitbox_Hammer");
    playSound(frame, self, "dryFireSound");
    setCocked(frame, self, false, false);
    callMethod(frame, self, "cycleTheGun");
    if (kKind.frizzen)
        callMethod(frame, self, "dropFrizzen");
    return razuvez::undefinedAtom;
}

Atom zl_TriggerEnd(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    playSound(frame, self, "triggerForwardSound");
    turn(frame, field(frame, self, "mc_Trigger"), kTriggerSeconds, 0);
    return razuvez::undefinedAtom;
}

// The priming lights only when it can reach the flint's sparks (a shut
// frizzen) or the hammer's blow (a cap); it fires the charge only when the
// barrel holds powder and a rammed ball. The torch goes on at the trigger
// and off at the report.
template <const MuzzleLoaderKind& kKind>
Atom cycleTheGun(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (kKind.frizzen)
        callMethod(frame, self, "updateLeftFlipState");
    const bool primed = flag(frame, self, "panPrimed") && (!kKind.frizzen || flag(frame, self, "frizzenClosed"));
    if (primed && flag(frame, self, "barrelPrimed") && flag(frame, self, "ballJammed")) {
        delayedCall(frame, kPanBurstDelay, method(frame, self, "panFireBurst"));
        kickBack(frame, self, placedClip(frame, self, kKind), kRecoilSeconds, kRecoilDelay);
        if (flag(frame, self, "enableCameraZephyl"))
            callMethod(frame, mainTimeline(frame, self), "turnOnZephyl");
    }
    if (primed) {
        if (kKind.frizzen)
            setFlag(frame, self, "frizzenClosed", false);
        setFlag(frame, self, "panPrimed", false);
        callMethod(frame, self, "sparkPan");
    }
    return razuvez::undefinedAtom;
}

const GameBindings kMuzzleLoaderLock{
    VYR_MUZZLE_LOADERS(zl_HammerBegin),
    VYR_MUZZLE_LOADER_KINDS(zl_HammerMove),
    VYR_MUZZLE_LOADER_KINDS(zl_HammerEnd),
    razuvez::builtin::compiled<&zl_FrizzenBegin>(block::methods::flintlock_All_zl_FrizzenBegin),
    razuvez::builtin::compiled<&zl_FrizzenMove>(block::methods::flintlock_All_zl_FrizzenMove),
    razuvez::builtin::compiled<&zl_FrizzenEnd>(block::methods::flintlock_All_zl_FrizzenEnd),
    razuvez::builtin::compiled<&dropFrizzen>(block::methods::flintlock_All_dropFrizzen),
    razuvez::builtin::compiled<&setFrizzenAnimatingFalse>(block::methods::flintlock_All_setFrizzenAnimatingFalse),
    VYR_MUZZLE_LOADER_KINDS(makePanPrimerVisible),
    VYR_MUZZLE_LOADER_KINDS(zl_PrimePan_Begin),
    VYR_MUZZLE_LOADER_KINDS(loadPanPrimer),
    VYR_MUZZLE_LOADER_KINDS(tweenOutPanPrimer),
    VYR_MUZZLE_LOADER_KINDS(resetPanPrimer),
    VYR_MUZZLE_LOADER_KINDS(zl_TriggerBegin),
    VYR_MUZZLE_LOADERS(zl_TriggerEnd),
    VYR_MUZZLE_LOADER_KINDS(cycleTheGun),
};

} // namespace

} // namespace vyr::game::weapons
