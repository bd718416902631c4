// The coach gun's reloading: the lever and the barrel swing, the barrel
// gestures that close the gun and eject a shell, the shells that wait by the
// open breech and slide in, the automatic eject-reload-close cycle, and the
// jerk of the device read from two accelerometers.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/CoachGunParts.h"
#include "game/weapons/WeaponSteps.h"

namespace vyr::game::weapons {

namespace {

using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Far beyond the 1 degree below which the firing check accepts the barrels as shut.
constexpr double kOpenRotation = 30;
constexpr double kOpenSeconds = 0.4;
constexpr double kCloseSeconds = 0.2;
// Holds the barrels still for a moment while the waiting shells begin to slide away.
constexpr double kCloseDelay = 0.11;
// Both ejections count from openBarrel. The swing takes 0.4 seconds, so the first shell leaves
// during it and the second, at 0.5, after it.
constexpr double kFirstEjectDelay = 0.2;
constexpr double kSecondEjectDelay = 0.5;
// Counted from an ejection. The thrown shell is removed after 0.8 seconds, so new shells are
// staged once it has gone.
constexpr double kRestageDelay = 1;
// The two shells start a tenth of a second apart, so they arrive one after the other.
constexpr double kFirstStagingDelay = 0.3;
constexpr double kSecondStagingDelay = 0.4;
// loadAllRounds follows a staging by the slide and this; the closing
// follows the loading by the slide and the second.
constexpr double kLoadAfterStaging = 0.8;
constexpr double kCloseAfterLoading = 0.3;
constexpr double kSecondShellLoadDelay = 0.2;
// Swipes on the barrels: up to close, within a sideways drift; left to eject.
constexpr double kCloseSwipe = 12;
// Keeps a slanted swipe from closing the gun: the finger must stay less than this far to either
// side of where it touched.
constexpr double kCloseDrift = 10;
constexpr double kEjectSwipe = 120;
// A reading must differ from the reference by more than this on every axis.
constexpr double kJerk = 0.3;

const char* const kFull = "pistol1911_Full";
const char* const kSpent = "pistol1911_Spent";

// One shell and its chamber.
struct Shell {
    const char* clip;
    // The flag on the gun for this chamber. A spent shell still counts as loaded; the flag falls
    // only when the shell is reset after ejection.
    const char* loaded;
    // This and the next field are method names looked up at run time, so they must match the names
    // bound at the end.
    const char* invisible;
    const char* reset;
    // Subtracted from the gun's staging x, so the second shell waits beside the first and not on
    // top of it.
    double stagingOffset;
    double stagingDelay;
};
constexpr Shell kShell1{"mc_Barrels.mc_Bullet_01", "round01IsLoaded", "makeRound01Invisible", "resetRound01", 0,
                        kFirstStagingDelay};
constexpr Shell kShell2{"mc_Barrels.mc_Bullet_02", "round02IsLoaded", "makeRound02Invisible", "resetRound02",
                        kSecondShellStagingOffset, kSecondStagingDelay};

// The first three are written by the main sensor's handler, the last three by the reference
// sensor's.
const char* const kReadings[] = {"currentXAcceleration", "currentYAcceleration", "currentZAcceleration",
                                 "lastXAcceleration",    "lastYAcceleration",    "lastZAcceleration"};

// True for spent shells too, so a fired gun still has something to eject.
bool anyLoaded(CompiledFrame& frame, Atom self)
{
    return flag(frame, self, kShell1.loaded) || flag(frame, self, kShell2.loaded);
}

void clearReference(CompiledFrame& frame, Atom self)
{
    setField(frame, self, "initialBarrelFingerLocationX", razuvez::nullObjectAtom);
    setField(frame, self, "initialBarrelFingerLocationY", razuvez::nullObjectAtom);
}

void setLever(CompiledFrame& frame, Atom self, const char* label)
{
    frame.callProperty(frame.publicName("gotoAndStop"), field(frame, self, "mc_Lever"), text(frame, label));
}

// Works as a toggle by hand: it opens a closed gun and closes an open one. In automatic mode it
// only opens, and loadAllRounds schedules the closing. The gestures, the lever and the
// accelerometer call it only while the barrels aren't swinging.
Atom openBarrel(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const bool automatic = flag(frame, self, "autoReload");
    const bool wasOpen = flag(frame, self, "barrelOpen");
    // Ends the current touch, so the swipe that closed the gun can't also eject a shell.
    setFlag(frame, self, "userTouchedBarrels", false);
    if (!wasOpen && !flag(frame, self, "barrelIsAnimating")) {
        // Quick sensor readings are asked for only when the user handles the open gun;
        // setBarrelAnimatingFalse slows them again after closing.
        if (!automatic)
            callMethod(frame, self, "speedUpAccel");
        setLever(frame, self, "open");
        playSound(frame, self, "leverSwingOpenSound");
        callMethod(frame, self, "tweenBarrelOpen");
    } else if (!automatic) {
        callMethod(frame, self, "tweenBarrelClosed");
    }
    // The flag is read afresh but is still false just after an opening starts, since it rises only
    // when the swing ends. A gun that was already open therefore schedules no ejections. With both
    // chambers empty there is nothing to throw, and setBarrelAnimatingUpVariables stages shells
    // instead.
    if (automatic && anyLoaded(frame, self) && !flag(frame, self, "barrelOpen")) {
        delayedCall(frame, kFirstEjectDelay, method(frame, self, "autoEjectRound01"));
        delayedCall(frame, kSecondEjectDelay, method(frame, self, "autoEjectRound02"));
    }
    return razuvez::undefinedAtom;
}

Atom tweenBarrelOpen(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    playSound(frame, self, "barrelSwingOpenSound");
    tweenTo(frame, field(frame, self, "mc_Barrels"), kOpenSeconds,
            {{"rotation", frame.toAtom(kOpenRotation)},
             {"onComplete", method(frame, self, "setBarrelAnimatingUpVariables")}});
    // Blocks the lever, the barrel gestures and the accelerometer until the completion clears it.
    // barrelOpen stays false for the whole swing.
    setFlag(frame, self, "barrelIsAnimating", true);
    callMethod(frame, self, "stopBarrelSmokeAnimation");
    return razuvez::undefinedAtom;
}

Atom setBarrelAnimatingUpVariables(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setFlag(frame, self, "barrelIsAnimating", false);
    // By hand, shells for empty chambers appear as soon as the barrels are open. In automatic mode
    // with a shell still loaded, autoEjectRound stages them later, so that they don't meet the
    // shells being thrown.
    if (!flag(frame, self, "autoReload") || !anyLoaded(frame, self))
        callMethod(frame, self, "tweenInRounds");
    setFlag(frame, self, "barrelOpen", true);
    return razuvez::undefinedAtom;
}

Atom tweenBarrelClosed(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Also cancels a pending staging, which would otherwise bring shells up beside a closed gun.
    callMethod(frame, self, "tweenOutRounds");
    playSound(frame, self, "barrelSwingClosedSound");
    tweenTo(frame, field(frame, self, "mc_Barrels"), kCloseSeconds,
            {{"rotation", razuvez::intAtom(0)},
             {"delay", frame.toAtom(kCloseDelay)},
             {"onComplete", method(frame, self, "setBarrelAnimatingFalse")}});
    setFlag(frame, self, "barrelIsAnimating", true);
    // Lowered at the start of the swing, not its end. Barrel gestures stop at once, and
    // removeEjectedRounds won't stage new shells if a thrown one is removed during the closing.
    setFlag(frame, self, "barrelOpen", false);
    return razuvez::undefinedAtom;
}

Atom setBarrelAnimatingFalse(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setFlag(frame, self, "barrelIsAnimating", false);
    if (!flag(frame, self, "barrelOpen")) {
        setLever(frame, self, "closed");
        playSound(frame, self, "leverSwingClosedSound");
        callMethod(frame, self, "slowDownAccel");
    }
    // Repeats the sliding out for shells that may have been staged during the swing; chambers that
    // are loaded are skipped.
    callMethod(frame, self, "tweenOutRounds");
    return razuvez::undefinedAtom;
}

Atom zl_RegisterInitialLeverTouch(VmObject* receiver, VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // A touch during a swing is dropped, not queued, so the lever can't reverse barrels in motion.
    if (!flag(frame, self, "barrelIsAnimating"))
        callMethod(frame, self, "openBarrel");
    return razuvez::undefinedAtom;
}

Atom zl_RegisterInitialBarrelTouch(VmObject* receiver, VmObject* event, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    clearReference(frame, self);
    // Kept as the event gave it, since the move handler tests the stored value for null before
    // trusting the distance.
    setField(frame, self, "initialBarrelFingerLocationY", field(frame, valueOf(event), "localY"));
    setField(frame, self, "initialBarrelFingerLocationX", field(frame, valueOf(event), "localX"));
    setFlag(frame, self, "userTouchedBarrels", true);
    return razuvez::undefinedAtom;
}

Atom zl_ResetInitialBarrelTouch(VmObject* receiver, VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    clearReference(frame, self);
    setFlag(frame, self, "userTouchedBarrels", false);
    return razuvez::undefinedAtom;
}

// Whether a barrel gesture may act now: a touch under way on open barrels
// that are not swinging.
bool gestureOnOpenBarrels(CompiledFrame& frame, Atom self)
{
    // A touch is under way only between its registration and the first action that drops the flag:
    // opening or closing, loading by touch, or letting go.
    return !flag(frame, self, "barrelIsAnimating") && flag(frame, self, "userTouchedBarrels")
           && flag(frame, self, "barrelOpen");
}

// Throws shell 1 first and shell 2 only when chamber 1 is empty, so two swipes clear a full gun.
// The caller must have checked that one is loaded, as the second branch assumes it.
void ejectOne(CompiledFrame& frame, Atom self)
{
    if (flag(frame, self, kShell1.loaded)) {
        const Atom shell = child(frame, self, kShell1.clip);
        // Must come before the throw and the reset: animateEjectedRounds picks the thrown shell's
        // frame from this flag, and the reset puts the clip back on its unfired frame, losing the
        // answer.
        setFlag(frame, self, "spentRound", equalsText(frame, field(frame, shell, "currentFrameLabel"), kSpent));
        callMethod(frame, self, "animateEjectedRounds");
        // Comes after the throw, which calls tweenOutRounds. Until then the chamber counts as
        // loaded, so its clip isn't faded slowly but vanishes here as the thrown copy takes over.
        callMethod(frame, self, "resetRound01");
    } else {
        const Atom shell = child(frame, self, kShell2.clip);
        setFlag(frame, self, "spentRound", number(frame, shell, "currentFrame") == 2);
        callMethod(frame, self, "animateEjectedRounds");
        callMethod(frame, self, "resetRound02");
    }
}

Atom zl_FingerMovesUpOrDownBarrels(VmObject* receiver, VmObject* event, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // The automatic cycle ejects and closes by itself, so swipes on the barrels do nothing then.
    if (flag(frame, self, "autoReload"))
        return razuvez::undefinedAtom;
    const double x = number(frame, valueOf(event), "localX");
    const double y = number(frame, valueOf(event), "localY");
    const Atom referenceY = field(frame, self, "initialBarrelFingerLocationY");
    double referenceX = number(frame, self, "initialBarrelFingerLocationX");
    // Touched at x 50, y 100, the gun closes once y is below 88 while x is between 40 and 60. The
    // null test matters because null converts to 0, which would turn a cleared reference into a
    // real position.
    if (y < frame.toNumber(referenceY) - kCloseSwipe && gestureOnOpenBarrels(frame, self)
        && !razuvez::isNullOrUndefined(referenceY) && referenceX - kCloseDrift < x && x < referenceX + kCloseDrift) {
        callMethod(frame, self, "openBarrel");
        clearReference(frame, self);
    }
    // Read again because closing may just have cleared it.
    const Atom referenceXValue = field(frame, self, "initialBarrelFingerLocationX");
    referenceX = frame.toNumber(referenceXValue);
    // A touch at x = 200 ejects once the finger is left of 80.
    if (x < referenceX - kEjectSwipe && gestureOnOpenBarrels(frame, self) && anyLoaded(frame, self)
        && !razuvez::isNullOrUndefined(referenceXValue)) {
        ejectOne(frame, self);
        // With the reference gone, the same touch can't eject a second shell; that takes a new
        // touch.
        clearReference(frame, self);
    }
    return razuvez::undefinedAtom;
}

// An empty chamber's shell hidden, on its unfired frame.
void resetShell(CompiledFrame& frame, Atom self, const Shell& shell)
{
    setFlag(frame, self, shell.loaded, false);
    const Atom clip = child(frame, self, shell.clip);
    // The clip is reused as the next fresh shell, so a spent one has to return to the full frame.
    frame.callProperty(frame.publicName("gotoAndStop"), clip, text(frame, kFull));
    // Set without a tween, because the thrown copy already shows the shell leaving.
    setField(frame, clip, "x", field(frame, self, "chamberRoundHiddenX"));
    setFlag(frame, clip, "visible", false);
    setNumber(frame, clip, "alpha", 0);
}

template <const Shell& kShell>
Atom resetRound(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    resetShell(frame, receiver->toAtom(), kShell);
    return razuvez::undefinedAtom;
}

// Brings shells for the empty chambers up to the breech, where they can be touched. Loaded shells
// stay in their seats.
Atom tweenInRounds(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const double seconds = number(frame, self, "tweenInRoundsSpeed");
    // Done before the tweens, since fading in alpha shows nothing on a clip that is still
    // invisible.
    for (const Shell* shell : {&kShell1, &kShell2})
        setFlag(frame, child(frame, self, shell->clip), "visible", true);
    for (const Shell* shell : {&kShell1, &kShell2}) {
        if (flag(frame, self, shell->loaded))
            continue;
        tweenTo(frame, child(frame, self, shell->clip), seconds,
                {{"x", frame.toAtom(number(frame, self, "chamberRoundStagingX") - shell->stagingOffset)},
                 {"alpha", field(frame, self, "bulletStagingAlpha")},
                 {"delay", frame.toAtom(shell->stagingDelay)}});
    }
    // The later shell reaches its place 0.4 seconds plus one slide from now, so loading begins 0.4
    // seconds after it arrives.
    if (flag(frame, self, "autoReload"))
        delayedCall(frame, seconds + kLoadAfterStaging, method(frame, self, "loadAllRounds"));
    return razuvez::undefinedAtom;
}

// Sends the waiting shells back to their hidden place and cancels any staging not yet begun.
// Closing the gun and throwing a shell both go through here, so a staging must be scheduled after
// such a call, not before it.
Atom tweenOutRounds(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom staging = method(frame, self, "tweenInRounds");
    killDelayedCallsTo(frame, staging);
    killTweensOf(frame, staging);
    for (const Shell* shell : {&kShell1, &kShell2}) {
        // A seated shell must stay in its chamber while the barrels swing or the other shell is
        // thrown.
        if (flag(frame, self, shell->loaded))
            continue;
        const Atom clip = child(frame, self, shell->clip);
        // The clip turns invisible only on completion, so the slide and the fade are seen to their
        // end.
        tweenTo(frame, clip, number(frame, self, "tweenOutRoundsSpeed"),
                {{"x", field(frame, self, "chamberRoundHiddenX")},
                 {"y", field(frame, clip, "y")},
                 {"alpha", razuvez::intAtom(0)},
                 {"onComplete", method(frame, self, shell->invisible)}});
    }
    return razuvez::undefinedAtom;
}

template <const Shell& kShell>
Atom makeRoundInvisible(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    setFlag(frame, child(frame, receiver->toAtom(), kShell.clip), "visible", false);
    return razuvez::undefinedAtom;
}

// Doesn't test whether the chamber is already full, and each call adds to both counters;
// loadByTouch and loadAllRounds test first.
void loadShell(CompiledFrame& frame, Atom self, const Shell& shell)
{
    // Set before the slide begins, so tweenOutRounds leaves this shell alone even if the gun
    // closes while it is still moving.
    setFlag(frame, self, shell.loaded, true);
    setNumber(frame, self, "numberOfShellsEjecting", number(frame, self, "numberOfShellsEjecting") + 1);
    setNumber(frame, self, "bulletCount", number(frame, self, "bulletCount") + 1);
    const Atom clip = child(frame, self, shell.clip);
    killDelayedCallsTo(frame, clip);
    // A staging or hiding tween still running would pull the clip away from the chamber, and a
    // hiding one would make it invisible at its end.
    killTweensOf(frame, clip);
    // The target is the x that the firing check measures against, so the shell can fire only once
    // it is within 3 units of it.
    tweenTo(frame, clip, number(frame, self, "tweenInRoundsSpeed"),
            {{"x", field(frame, self, "chamberRoundInitialX")}, {"alpha", razuvez::intAtom(1)}});
    playSound(frame, self, "bulletInsertSound");
}

template <const Shell& kShell>
Atom loadRound(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    loadShell(frame, receiver->toAtom(), kShell);
    return razuvez::undefinedAtom;
}

void loadByTouch(CompiledFrame& frame, Atom self, const Shell& shell)
{
    // Dropped even when the chamber is full, so a tap on a shell doesn't go on as a swipe on the
    // barrels.
    setFlag(frame, self, "userTouchedBarrels", false);
    if (flag(frame, self, shell.loaded))
        return;
    loadShell(frame, self, shell);
    clearReference(frame, self);
}

template <const Shell& kShell>
Atom zl_LoadRoundViaRound(VmObject* receiver, VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    loadByTouch(frame, receiver->toAtom(), kShell);
    return razuvez::undefinedAtom;
}

// Fills just the empty chambers. Shell 1 goes in now and shell 2 a little later, so the two insert
// sounds don't fall together.
Atom loadAllRounds(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!flag(frame, self, kShell1.loaded))
        loadShell(frame, self, kShell1);
    if (!flag(frame, self, kShell2.loaded))
        delayedCall(frame, kSecondShellLoadDelay, method(frame, self, "loadRound02"));
    // With a slide of 0.25 seconds, shell 2 starts at 0.2 and is seated at 0.45, and the closing
    // is called at 0.55.
    if (flag(frame, self, "autoReload"))
        delayedCall(frame, number(frame, self, "tweenInRoundsSpeed") + kCloseAfterLoading,
                    method(frame, self, "tweenBarrelClosed"));
    return razuvez::undefinedAtom;
}

// One step of the automatic cycle: note whether the shell is spent, throw it, empty the chamber,
// then plan the next staging.
template <const Shell& kShell>
Atom autoEjectRound(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setFlag(frame, self, "spentRound",
            equalsText(frame, field(frame, child(frame, self, kShell.clip), "currentFrameLabel"), kSpent));
    callMethod(frame, self, "animateEjectedRounds");
    callMethod(frame, self, kShell.reset);
    // Must follow animateEjectedRounds, whose call to tweenOutRounds would cancel it. With both
    // shells loaded, the second ejection at 0.5 seconds cancels the staging planned by the first,
    // so a single one remains, at 1.5 seconds.
    delayedCall(frame, kRestageDelay, method(frame, self, "tweenInRounds"));
    return razuvez::undefinedAtom;
}

bool accelerometerSupported(CompiledFrame& frame)
{
    return frame.toBoolean(field(frame, definition(frame, "zephyl.sensors", "Accelerometer"), "isSupported"));
}

// Wipes the reference along with the current values, so a comparison never mixes readings from
// before and after a change of interval.
void clearReadings(CompiledFrame& frame, Atom self)
{
    for (const char* reading : kReadings)
        setField(frame, self, reading, razuvez::nullObjectAtom);
}

// The two sensors have intervals of their own: one supplies the readings to test, the other the
// reference they are tested against. Callers check for support first.
void requestIntervals(CompiledFrame& frame, Atom self)
{
    frame.callProperty(frame.publicName("setRequestedUpdateInterval"), field(frame, self, "main_Accelerometer"),
                       field(frame, self, "accelUpdateInterval"));
    frame.callProperty(frame.publicName("setRequestedUpdateInterval"), field(frame, self, "constants_Accelerometer"),
                       field(frame, self, "accelUpdateInterval2"));
}

Atom speedUpAccel(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Stored before the support check, so the fields hold the chosen pace even on a device without
    // the sensor.
    setNumber(frame, self, "accelUpdateInterval", kFastSensorInterval);
    setNumber(frame, self, "accelUpdateInterval2", kFastReferenceInterval);
    if (!accelerometerSupported(frame))
        return razuvez::undefinedAtom;
    clearReadings(frame, self);
    requestIntervals(frame, self);
    clearReadings(frame, self);
    return razuvez::undefinedAtom;
}

Atom slowDownAccel(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setNumber(frame, self, "accelUpdateInterval", kSlowSensorInterval);
    // Both sensors share one slow interval, unlike the fast setting, which has a separate one for
    // the reference.
    setNumber(frame, self, "accelUpdateInterval2", kSlowSensorInterval);
    if (!accelerometerSupported(frame))
        return razuvez::undefinedAtom;
    requestIntervals(frame, self);
    clearReadings(frame, self);
    return razuvez::undefinedAtom;
}

// Runs on the reference sensor's events. Each one replaces the values that
// zl_LoadWithAccelerometer compares with, so a jerk is a change since the latest reference, not
// since the touch or the opening.
Atom zl_GetConstantsFromAccelerometer(VmObject* receiver, VmObject* event, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setField(frame, self, "lastYAcceleration", field(frame, valueOf(event), "accelerationY"));
    setField(frame, self, "lastXAcceleration", field(frame, valueOf(event), "accelerationX"));
    setField(frame, self, "lastZAcceleration", field(frame, valueOf(event), "accelerationZ"));
    return razuvez::undefinedAtom;
}

// The reading differs from the reference by more than the jerk.
bool jerked(CompiledFrame& frame, Atom self, const char* reference, double value)
{
    const double last = number(frame, self, reference);
    // With a reference of 0.1, a value of 0.5 counts, as does -0.3, while 0.3 lies within the
    // tolerance.
    return last < value - kJerk || last > value + kJerk;
}

Atom zl_LoadWithAccelerometer(VmObject* receiver, VmObject* event, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom reading = valueOf(event);
    setField(frame, self, "currentYAcceleration", field(frame, reading, "accelerationY"));
    setField(frame, self, "currentXAcceleration", field(frame, reading, "accelerationX"));
    setField(frame, self, "currentZAcceleration", field(frame, reading, "accelerationZ"));
    // All three axes must change together, so tilting or sliding the device along one axis isn't
    // enough.
    if (jerked(frame, self, "lastXAcceleration", number(frame, reading, "accelerationX"))
        && jerked(frame, self, "lastZAcceleration", number(frame, reading, "accelerationZ"))
        && jerked(frame, self, "lastYAcceleration", number(frame, reading, "accelerationY"))
        && !flag(frame, self, "barrelIsAnimating") && flag(frame, self, "useAccelerometer"))
        callMethod(frame, self, "openBarrel");
    return razuvez::undefinedAtom;
}

// Each template is bound once per chamber. The names stored in kShell1 and kShell2, and those
// passed to delayed calls, are looked up among these methods, so a renamed entry needs its string
// changed too.
const GameBindings kCoachGunLoading{
    compiled<&zl_RegisterInitialLeverTouch>(methods::coachGun_All_zl_RegisterInitialLeverTouch),
    compiled<&zl_RegisterInitialBarrelTouch>(methods::coachGun_All_zl_RegisterInitialBarrelTouch),
    compiled<&zl_ResetInitialBarrelTouch>(methods::coachGun_All_zl_ResetInitialBarrelTouch),
    compiled<&zl_FingerMovesUpOrDownBarrels>(methods::coachGun_All_zl_FingerMovesUpOrDownBarrels),
    compiled<&zl_LoadRoundViaRound<kShell1>>(methods::coachGun_All_zl_LoadRound01ViaRound),
    compiled<&zl_LoadRoundViaRound<kShell2>>(methods::coachGun_All_zl_LoadRound02ViaRound),
    compiled<&zl_LoadWithAccelerometer>(methods::coachGun_All_zl_LoadWithAccelerometer),
    compiled<&zl_GetConstantsFromAccelerometer>(methods::coachGun_All_zl_GetConstantsFromAccelerometer),
    compiled<&openBarrel>(methods::coachGun_All_openBarrel),
    compiled<&tweenBarrelOpen>(methods::coachGun_All_tweenBarrelOpen),
    compiled<&tweenBarrelClosed>(methods::coachGun_All_tweenBarrelClosed),
    compiled<&setBarrelAnimatingUpVariables>(methods::coachGun_All_setBarrelAnimatingUpVariables),
    compiled<&setBarrelAnimatingFalse>(methods::coachGun_All_setBarrelAnimatingFalse),
    compiled<&autoEjectRound<kShell1>>(methods::coachGun_All_autoEjectRound01),
    compiled<&autoEjectRound<kShell2>>(methods::coachGun_All_autoEjectRound02),
    compiled<&resetRound<kShell1>>(methods::coachGun_All_resetRound01),
    compiled<&resetRound<kShell2>>(methods::coachGun_All_resetRound02),
    compiled<&tweenInRounds>(methods::coachGun_All_tweenInRounds),
    compiled<&tweenOutRounds>(methods::coachGun_All_tweenOutRounds),
    compiled<&makeRoundInvisible<kShell1>>(methods::coachGun_All_makeRound01Invisible),
    compiled<&makeRoundInvisible<kShell2>>(methods::coachGun_All_makeRound02Invisible),
    compiled<&loadRound<kShell1>>(methods::coachGun_All_loadRound01),
    compiled<&loadRound<kShell2>>(methods::coachGun_All_loadRound02),
    compiled<&loadAllRounds>(methods::coachGun_All_loadAllRounds),
    compiled<&speedUpAccel>(methods::coachGun_All_speedUpAccel),
    compiled<&slowDownAccel>(methods::coachGun_All_slowDownAccel),
};

} // namespace

} // namespace vyr::game::weapons
