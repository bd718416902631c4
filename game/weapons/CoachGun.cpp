// The coach gun's clip: its construction, the set-up of its first frame, its
// listeners and their removal, and what the main timeline asks of it.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/CoachGunParts.h"
#include "game/weapons/WeaponSteps.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game::weapons {

namespace {

using razuvez::builtin::compiled;
namespace methods = block::methods;

// Builds the coach gun's clip on its first frame and takes its listeners off again. In frame1 the
// state comes before the rest because hideShells reads the hidden place and startSensors the
// intervals that setStartState stores. Touches and sensors are listed in two tables that both the
// adding code and killAllEventMonitors walk, which keeps the two sides matched. The handlers are
// named as text and looked up on the clip. placedGun fetches the gun from the main timeline, and
// updateTrelbowStageX copies its x.
constexpr WeaponSound kSounds[] = {
    {"fireSound", "CoachGun_Fire"},
    {"barrelSwingOpenSound", "CoachGun_Barrel_Open"},
    {"barrelSwingClosedSound", "CoachGun_Barrel_Close"},
    {"bulletInsertSound", "CoachGun_Shell_Load"},
    {"bulletSlideOutSound", "CoachGun_Shell_UnLoad"},
    {"hammerCockSound", "CoachGun_Cock"},
    {"hammerDecockSound", "CoachGun_DeCock"},
    {"hammerDropSound", "CoachGun_Dry_Fire"},
    {"leverSwingOpenSound", "CoachGun_Barrel_Lever_Open"},
    {"leverSwingClosedSound", "CoachGun_Barrel_Lever_Close"},
    {"dryFireSound", "CoachGun_Trigger_Press"},
    {"dryFireReleaseSound", "CoachGun_Trigger_Release"},
    {"bulletBouncheSound01", "TwelveGA_Shell_Bounce_01"},
    {"bulletBouncheSound02", "TwelveGA_Shell_Bounce_02"},
    {"bulletBouncheSound03", "TwelveGA_Shell_Bounce_03"},
};

// The touch listeners, in the order they are added and removed: the part
// ("" for the clip itself), the event and the handler.
struct TouchListener {
    // A dotted path goes through nested clips, so "mc_Barrels.mc_Barrel" is the barrel inside the
    // barrels.
    const char* part;
    // The name of the touch event's constant, which touchType turns into the type to listen for.
    const char* event;
    const char* handler;
};
// Where a part has both TOUCH_END and TOUCH_ROLL_OUT, the two share a handler, so a finger that
// slides off a trigger or the hammer counts as letting go.
constexpr TouchListener kTouchListeners[] = {
    {"mc_hitbox_Lever", "TOUCH_BEGIN", "zl_RegisterInitialLeverTouch"},
    {"mc_Barrels.mc_Barrel", "TOUCH_BEGIN", "zl_RegisterInitialBarrelTouch"},
    {"mc_Barrels", "TOUCH_END", "zl_ResetInitialBarrelTouch"},
    {"mc_Barrels", "TOUCH_ROLL_OUT", "zl_ResetInitialBarrelTouch"},
    {"mc_Barrels.mc_Barrel", "TOUCH_MOVE", "zl_FingerMovesUpOrDownBarrels"},
    {"mc_Barrels.mc_Bullet_01", "TOUCH_BEGIN", "zl_LoadRound01ViaRound"},
    {"mc_Barrels.mc_Bullet_02", "TOUCH_BEGIN", "zl_LoadRound02ViaRound"},
    {"mc_hitbox_Hammer", "TOUCH_BEGIN", "zl_RegisterInitialHammerTouch"},
    {"mc_hitbox_Hammer", "TOUCH_END", "zl_ResetInitialHammer"},
    {"mc_hitbox_Hammer", "TOUCH_ROLL_OUT", "zl_ResetInitialHammer"},
    {"mc_hitbox_Hammer", "TOUCH_MOVE", "zl_FingerMovesUpOrDownHammer"},
    {"mc_hitbox_Trigger", "TOUCH_BEGIN", "pullTrigger"},
    {"mc_hitbox_Trigger", "TOUCH_END", "releaseTrigger"},
    {"mc_hitbox_Trigger", "TOUCH_ROLL_OUT", "releaseTrigger"},
    {"mc_hitbox_Trigger_Rear", "TOUCH_BEGIN", "pullTriggerRear"},
    {"mc_hitbox_Trigger_Rear", "TOUCH_END", "releaseTriggerRear"},
    {"mc_hitbox_Trigger_Rear", "TOUCH_ROLL_OUT", "releaseTriggerRear"},
    {"", "TOUCH_END", "releaseTriggerStage"},
};

// The sensors and their handlers: the main one works the action, the
// reference one gives the readings it is compared with.
struct SensorListener {
    // The field on the clip that holds the sensor: startSensors fills it and killAllEventMonitors
    // reads it back.
    const char* sensor;
    // Names a field and not a number, so the interval is the one stored on the clip when the
    // sensor is made.
    const char* interval;
    const char* handler;
};
constexpr SensorListener kSensorListeners[] = {
    {"main_Accelerometer", "accelUpdateInterval", "zl_LoadWithAccelerometer"},
    {"constants_Accelerometer", "accelUpdateInterval2", "zl_GetConstantsFromAccelerometer"},
};

// The empty path is answered here with the clip itself, so child is asked only for real parts.
Atom part(CompiledFrame& frame, Atom self, const char* path) { return *path ? child(frame, self, path) : self; }

Atom accelerometerUpdate(CompiledFrame& frame)
{
    return field(frame, definition(frame, "zephyl.events", "AccelerometerEvent"), "UPDATE");
}

// Asked anew on each call, so the answer at removal may differ from the one at set-up.
bool accelerometerSupported(CompiledFrame& frame)
{
    return frame.toBoolean(field(frame, definition(frame, "zephyl.sensors", "Accelerometer"), "isSupported"));
}

// Needs the first shell still at its seat, since the three shell places are measured from it;
// hideShells moves it afterwards.
void setStartState(CompiledFrame& frame, Atom self)
{
    for (const char* name : {"isCocked", "isCockedRear", "barrelOpen", "barrelIsAnimating", "userTouchedBarrels",
                             "round01IsLoaded", "round02IsLoaded", "ejectedRoundsAnimating", "smokeAnimationActive",
                             "autoReload", "unlimitedAmmo"})
        setFlag(frame, self, name, false);
    for (const char* name : {"spentRound", "useAccelerometer", "simulateSmokeEffects", "enableCameraZephyl"})
        setFlag(frame, self, name, true);
    // Null keeps "no position" apart from 0, which is a coordinate a finger can really have.
    setField(frame, self, "initialBarrelFingerLocationX", razuvez::nullObjectAtom);
    setField(frame, self, "initialBarrelFingerLocationY", razuvez::nullObjectAtom);
    // Only the first shell is measured, and hideShells gives both shells the hidden place that
    // follows from it.
    const double seated = number(frame, child(frame, self, "mc_Barrels.mc_Bullet_01"), "x");
    setNumber(frame, self, "chamberRoundInitialX", seated);
    // Both offsets are subtracted, so for positive offsets the shells wait and hide to the left of
    // the seat.
    setNumber(frame, self, "chamberRoundStagingX", seated - kStagingOffset);
    setNumber(frame, self, "chamberRoundHiddenX", seated - kHiddenOffset);
    setNumber(frame, self, "tweenInRoundsSpeed", kShellSlideSeconds);
    setNumber(frame, self, "tweenOutRoundsSpeed", kShellSlideSeconds);
    setNumber(frame, self, "bulletStagingAlpha", kStagingAlpha);
    setNumber(frame, self, "bulletCount", 0);
    setNumber(frame, self, "numberOfShellsEjecting", 0);
    setField(frame, self, "smokeScaleY", razuvez::intAtom(1));
    setField(frame, self, "bulletSmokesStage", razuvez::intAtom(0));
    setNumber(frame, self, "barrelSmokeFPS", kBarrelSmokeFrameSeconds);
    // Both sensors start at the same slow interval but keep separate fields, so one can be changed
    // without the other.
    setNumber(frame, self, "accelUpdateInterval", kSlowSensorInterval);
    setNumber(frame, self, "accelUpdateInterval2", kSlowSensorInterval);
    setField(frame, self, "stageGunRotation", razuvez::intAtom(0));
}

// The fire, the smoke and the body take no touches and show nothing yet.
void quietEffects(CompiledFrame& frame, Atom self)
{
    quietFireAndSmoke(frame, self);
    for (const char* inert : {"mc_FireBurst", "mc_BarrelSmoke", "mc_Frame"}) {
        // Both flags are needed: mouseEnabled covers the clip itself and mouseChildren the clips
        // inside it.
        setFlag(frame, field(frame, self, inert), "mouseChildren", false);
        setFlag(frame, field(frame, self, inert), "mouseEnabled", false);
    }
    // The barrel and the two shells inside this clip have touch listeners of their own, which
    // would get nothing with the children switched off.
    setFlag(frame, field(frame, self, "mc_Barrels"), "mouseChildren", true);
}

// Puts both shells at the hidden place, fully transparent and invisible. Whatever brings one in
// has to restore visibility and alpha as well as x.
void hideShells(CompiledFrame& frame, Atom self)
{
    for (const char* shell : {"mc_Barrels.mc_Bullet_01", "mc_Barrels.mc_Bullet_02"}) {
        const Atom clip = child(frame, self, shell);
        setField(frame, clip, "x", field(frame, self, "chamberRoundHiddenX"));
        setNumber(frame, clip, "alpha", 0);
        setFlag(frame, clip, "visible", false);
        frame.callProperty(frame.publicName("gotoAndStop"), clip, razuvez::intAtom(2));
    }
}

// The parts are looked up as the loop runs, so they must all be on the first frame by then.
void listenToTouches(CompiledFrame& frame, Atom self)
{
    for (const TouchListener& listener : kTouchListeners)
        listen(frame, part(frame, self, listener.part), touchType(frame, listener.event),
               method(frame, self, listener.handler));
}

// Without an accelerometer this makes no sensors and adds no listeners; the touch handlers are
// already in place and do not depend on it.
void startSensors(CompiledFrame& frame, Atom self)
{
    if (!accelerometerSupported(frame))
        return;
    for (const SensorListener& listener : kSensorListeners) {
        const Atom sensor = frame.construct(definition(frame, "zephyl.sensors", "Accelerometer"));
        // Kept on the clip because the removal needs this same object to take the listener off.
        setField(frame, self, listener.sensor, sensor);
        // The interval is requested before the listener is added, so the handler is not run at
        // another rate first.
        frame.callProperty(frame.publicName("setRequestedUpdateInterval"), sensor, field(frame, self, listener.interval));
        listen(frame, sensor, accelerometerUpdate(frame), method(frame, self, listener.handler));
    }
}

// The sounds and the state come first so that the listeners are added to a clip that is already
// set up. The two round resets come last and so work on shells that hideShells has already put
// away.
Atom frame1(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    beginFirstFrame(frame, self);
    makeSoundChannels(frame, self, 1);
    makeSounds(frame, self, kSounds);
    makeLandingSounds(frame, self);
    setStartState(frame, self);
    quietEffects(frame, self);
    hideShells(frame, self);
    listenToTouches(frame, self);
    startSensors(frame, self);
    callMethod(frame, self, "resetRound01");
    callMethod(frame, self, "resetRound02");
    return razuvez::undefinedAtom;
}

// Undoes listenToTouches and startSensors. The smoke is stopped first, as its loop is not in
// either table and would otherwise go on running after the listeners are gone.
Atom killAllEventMonitors(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    callMethod(frame, self, "stopBarrelSmokeAnimation");
    if (accelerometerSupported(frame)) {
        for (const SensorListener& listener : kSensorListeners) {
            const Atom sensor = field(frame, self, listener.sensor);
            // A sensor made before the device lost it is still listened to.
            if (!razuvez::isNullOrUndefined(sensor))
                unlisten(frame, sensor, accelerometerUpdate(frame), method(frame, self, listener.handler));
        }
    }
    // Removing a listener takes the same part, event and handler that added it; walking the same
    // table supplies them.
    for (const TouchListener& listener : kTouchListeners)
        unlisten(frame, part(frame, self, listener.part), touchType(frame, listener.event),
                 method(frame, self, listener.handler));
    return razuvez::undefinedAtom;
}

// Stores the gun's x as it is at this moment; stageGunX does not follow later movement until this
// is called again.
Atom updateTrelbowStageX(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setField(frame, self, "stageGunX", field(frame, placedGun(frame, self), "x"));
    return razuvez::undefinedAtom;
}

// The timeline and other clips reach these by method, so the functions themselves can stay private
// to this namespace.
const GameBindings kCoachGun{
    compiled<&constructWeaponClip>(methods::coachGun_All_iinit),
    compiled<&frame1>(methods::coachGun_All_frame1),
    compiled<&killAllEventMonitors>(methods::coachGun_All_killAllEventMonitors),
    compiled<&updateTrelbowStageX>(methods::coachGun_All_updateTrelbowStageX),
};

} // namespace

// Stands outside the unnamed namespace so that the coach gun's other code can call it too. The gun
// is looked up on the main timeline at each call and not kept, so a replaced one is found.
Atom placedGun(CompiledFrame& frame, Atom self) { return field(frame, mainTimeline(frame, self), "stage_CoachGun"); }

} // namespace vyr::game::weapons
