/*
 * Gives the weapon code short native calls for work done on script objects: tweens, sounds,
 * listeners, property access and the shared parts of a clip's set-up. Classes are looked up by
 * package and name, and members are reached by name through the CompiledFrame of the running
 * method. State is kept in the clip's own fields, which is how steps called at different times
 * work together. During set-up, makeSounds must come before makeLandingSounds, and
 * setContractStart must run before the fire or smoke is moved. The listener tables work in pairs:
 * what listenAll adds, unlistenAll removes when given the same table.
 */
#include "game/weapons/WeaponSteps.h"

#include "api/library/ApiScriptSupport.h"
#include "vm/abc/Traits.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game::weapons {

namespace {

Atom basicTween(CompiledFrame& frame) { return definition(frame, "com.glidekit", "BasicTween"); }

} // namespace

// Packs the properties into a new script object and passes it to the overload below, which suits
// callers that already hold such an object.
void tweenTo(CompiledFrame& frame, Atom target, double seconds, std::initializer_list<CompiledFrame::Property> vars)
{
    tweenTo(frame, target, seconds, frame.newObject(vars));
}

void tweenTo(CompiledFrame& frame, Atom target, double seconds, Atom vars)
{
    frame.callProperty(frame.publicName("to"), basicTween(frame), target, frame.toAtom(seconds), vars);
}

// Constructs the tween and returns it, so that a caller can place it on a timeline, as
// puffMuzzleSmoke does; tweenTo returns nothing.
Atom newTween(CompiledFrame& frame, Atom target, double seconds, std::initializer_list<CompiledFrame::Property> vars)
{
    return frame.construct(basicTween(frame), target, frame.toAtom(seconds), frame.newObject(vars));
}

void delayedCall(CompiledFrame& frame, double seconds, Atom function, Atom parameters)
{
    frame.callProperty(frame.publicName("delayedCall"), basicTween(frame), frame.toAtom(seconds), function, parameters);
}

void killTweensOf(CompiledFrame& frame, Atom target)
{
    frame.callProperty(frame.publicName("killTweensOf"), basicTween(frame), target);
}

void killDelayedCallsTo(CompiledFrame& frame, Atom target)
{
    frame.callProperty(frame.publicName("killDelayedCallsTo"), basicTween(frame), target);
}

Atom ease(CompiledFrame& frame, const char* easeClass, const char* name)
{
    return field(frame, definition(frame, "com.glidekit.easing", easeClass), name);
}

// The values are pushed one by one because the Array constructor takes a single number as a
// length: passing it just 3 would make three empty places. An empty list gives an empty array.
Atom arrayOf(CompiledFrame& frame, std::initializer_list<Atom> values)
{
    const Atom array = frame.construct(definition(frame, "", "Array"));
    for (Atom value : values)
        frame.callProperty(frame.publicName("push"), array, value);
    return array;
}

// The channel that play returns replaces the one held in SoundChannel1, so afterwards the field
// reaches only the latest sound.
void playSound(CompiledFrame& frame, Atom clip, const char* soundField)
{
    setField(frame, clip, "SoundChannel1", frame.callProperty(frame.publicName("play"), field(frame, clip, soundField)));
}

// Walks a dotted path one name at a time. For "a.b" the first pass measures "a", fetches it from
// the clip and steps over the dot; the second fetches "b" from that result. An empty path returns
// the clip itself.
Atom child(CompiledFrame& frame, Atom clip, const char* path)
{
    Atom found = clip;
    const char* start = path;
    while (*start) {
        int32_t length = 0;
        while (start[length] && start[length] != '.')
            ++length;
        // The name is passed with its length, since it ends at a dot and not at a terminating
        // zero.
        found = frame.getProperty(frame.runtimeName(start, length), found);
        start += length;
        if (*start == '.')
            ++start;
    }
    return found;
}

Atom touchType(CompiledFrame& frame, const char* constant)
{
    return field(frame, definition(frame, "zephyl.events", "TouchEvent"), constant);
}

// The capture argument is false here and in unlisten. The two must agree, or the removal would not
// match the listener that was added.
void listen(CompiledFrame& frame, Atom target, Atom type, Atom listener)
{
    frame.callProperty(frame.publicName("addEventListener"), target, type, listener, razuvez::falseAtom,
                       razuvez::intAtom(0), razuvez::trueAtom);
}

void unlisten(CompiledFrame& frame, Atom target, Atom type, Atom listener)
{
    frame.callProperty(frame.publicName("removeEventListener"), target, type, listener, razuvez::falseAtom);
}

// MovieClip(value): the value itself, null for null; anything else is not
// a clip and raises the conversion's TypeError.
Atom mainTimeline(CompiledFrame& frame, Atom clip)
{
    return frame.call(definition(frame, "zephyl.display", "MovieClip"), razuvez::nullObjectAtom,
                      field(frame, clip, "root"));
}

// Looks only at the direct parent, so a clip inside a detached container still counts as having
// one. A parent that is not a MovieClip raises the conversion's TypeError instead of giving false.
bool hasParent(CompiledFrame& frame, Atom clip)
{
    const Atom parent = frame.call(definition(frame, "zephyl.display", "MovieClip"), razuvez::nullObjectAtom,
                                   field(frame, clip, "parent"));
    return !razuvez::isNullOrUndefined(parent);
}

double number(CompiledFrame& frame, Atom object, const char* name) { return frame.toNumber(field(frame, object, name)); }

bool flag(CompiledFrame& frame, Atom object, const char* name) { return frame.toBoolean(field(frame, object, name)); }

void setNumber(CompiledFrame& frame, Atom object, const char* name, double value)
{
    setField(frame, object, name, frame.toAtom(value));
}

void setFlag(CompiledFrame& frame, Atom object, const char* name, bool value)
{
    setField(frame, object, name, frame.toAtom(value));
}

// The result is at least 0 and below 1, so start + spread * draw never quite reaches start +
// spread.
double drawRandom(CompiledFrame& frame)
{
    return frame.toNumber(callMethod(frame, definition(frame, "", "Math"), "random"));
}

// Calls with no arguments; methods that need some go through callProperty directly.
Atom callMethod(CompiledFrame& frame, Atom object, const char* name)
{
    return frame.callProperty(frame.publicName(name), object);
}

// Both flags are needed: the first covers the clip itself, the second the objects inside it.
void makeInert(CompiledFrame& frame, Atom clip)
{
    setFlag(frame, clip, "mouseEnabled", false);
    setFlag(frame, clip, "mouseChildren", false);
}

// The slot defaults of the declaring class are filled in before the super constructor runs, so
// they cannot overwrite anything that constructor sets.
Atom constructWeaponClip(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    env->method()->declaringTraits()->initSlotDefaults(receiver, env->toplevel());
    const Atom self = receiver->toAtom();
    coreplayer::api::constructSuper(env, self, {});
    // Frame scripts are numbered from 0, so this attaches frame1 to the first frame. The set-up
    // done there runs when that frame is reached, not in this constructor.
    frame.callProperty(frame.publicName("addFrameScript"), self, razuvez::intAtom(0), method(frame, self, "frame1"));
    return razuvez::undefinedAtom;
}

// The event is not used; the clip's monitorBoltActivity is looked up by name and does the work.
Atom updateControls(razuvez::VmObject* receiver, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    callMethod(frame, receiver->toAtom(), "monitorBoltActivity");
    return razuvez::undefinedAtom;
}

Atom hideMuzzleFire(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom fire = field(frame, receiver->toAtom(), "mc_FireBurst");
    setFlag(frame, fire, "visible", false);
    callMethod(frame, fire, "stop");
    return razuvez::undefinedAtom;
}

// count may be at most 3, the size of the name table; a larger one would read past its end. With
// 2, only SoundChannel1 and SoundChannel2 are made.
void makeSoundChannels(CompiledFrame& frame, Atom self, int count)
{
    static constexpr const char* kChannels[] = {"SoundChannel1", "SoundChannel2", "SoundChannel3"};
    for (int channel = 0; channel < count; ++channel)
        setField(frame, self, kChannels[channel], frame.construct(definition(frame, "zephyl.media", "SoundChannel")));
}

// The table pairs the clip's field with the class of its sound, and one new object is made for
// each row.
void makeSounds(CompiledFrame& frame, Atom self, std::span<const WeaponSound> sounds)
{
    for (const WeaponSound& sound : sounds)
        setField(frame, self, sound.field, frame.construct(definition(frame, "", sound.soundClass)));
}

// playLandingBounce picks from this array by the indices 0 to 2, so it must hold three sounds. The
// array keeps the values the fields have now; a sound assigned to one of them later would not
// appear in it.
void makeLandingSounds(CompiledFrame& frame, Atom self)
{
    setField(frame, self, "ejectSFXArray",
             arrayOf(frame, {field(frame, self, "bulletBouncheSound01"), field(frame, self, "bulletBouncheSound02"),
                             field(frame, self, "bulletBouncheSound03")}));
}

void beginFirstFrame(CompiledFrame& frame, Atom self)
{
    callMethod(frame, self, "stop");
    // inputMode belongs to the Multitouch class and not to this clip, so setting it affects touch
    // input beyond this weapon.
    setField(frame, definition(frame, "zephyl.ui", "Multitouch"), "inputMode",
             field(frame, definition(frame, "zephyl.ui", "MultitouchInputMode"), "TOUCH_POINT"));
}

// A scaleX of 0 tells no direction, so the previous recoilDirection stays in force and must
// already hold a number. With scaleX -1, width 200, widthDivisor 10 and turn -5, the distance
// becomes -20 and the rotation 5. kickBack subtracts that distance, so the mirrored clip moves 20
// towards larger x.
void followFacing(CompiledFrame& frame, Atom self, Atom placed, double widthDivisor, double turn)
{
    const double scaleX = number(frame, placed, "scaleX");
    if (scaleX > 0)
        setNumber(frame, self, "recoilDirection", 1);
    else if (scaleX < 0)
        setNumber(frame, self, "recoilDirection", -1);
    const double direction = number(frame, self, "recoilDirection");
    setNumber(frame, self, "recoilDistance", number(frame, placed, "width") / widthDivisor * direction);
    setNumber(frame, self, "recoilRotation", direction * turn);
}

// The fire is made invisible through its alpha alone, which flashMuzzleFire sets again. The smoke
// is both hidden and given alpha 0, so showing it takes both properties.
void quietFireAndSmoke(CompiledFrame& frame, Atom self)
{
    const Atom fire = field(frame, self, "mc_FireBurst");
    callMethod(frame, fire, "stop");
    setNumber(frame, fire, "alpha", 0);
    const Atom smoke = field(frame, self, "mc_BarrelSmoke");
    callMethod(frame, smoke, "stop");
    setFlag(frame, smoke, "visible", false);
    setNumber(frame, smoke, "alpha", 0);
}

void setFlags(CompiledFrame& frame, Atom self, std::initializer_list<const char*> names, bool value)
{
    for (const char* name : names)
        setFlag(frame, self, name, value);
}

void setContractStart(CompiledFrame& frame, Atom self)
{
    setFlags(frame, self, {"autoReload", "isCocked", "triggerTouched", "hammerAnimating"}, false);
    setFlags(frame, self, {"enableCameraZephyl", "simulateSmokeEffects", "useAccelerometer"}, true);
    setFlags(frame, self, {"ejectedRoundsAnimating", "unlimitedAmmo", "isHalfCocked"}, false);
    setNumber(frame, self, "bulletCount", 0);
    setNumber(frame, self, "stageGunRotation", 0);
    // puffMuzzleSmoke negates this after each puff and multiplies the puff's scale by it, so it
    // has to start at 1 and not at 0.
    setNumber(frame, self, "smokeScaleY", 1);
    setNumber(frame, self, "bulletSmokesStage", 0);
    setNumber(frame, self, "shortBarrelOffsetX", 0);
    // Records where the fire and the smoke rest. Later placements add the muzzle shifts to these
    // values, so reading them after a shift had been applied would count that shift twice.
    setField(frame, self, "fireBurstInitialX", field(frame, field(frame, self, "mc_FireBurst"), "x"));
    setField(frame, self, "muzzleSmokeInitialX", field(frame, field(frame, self, "mc_BarrelSmoke"), "x"));
}

// The four angles differ between weapons and come from the caller, while the hammer's speed and
// the trigger's largest turn are the same for all callers. The hammer starts at rotation 0 with no
// finger on it.
void setHammerAndTrigger(CompiledFrame& frame, Atom self, const HammerAngles& angles)
{
    static constexpr double kHammerRotationSpeed = 0.2;
    static constexpr double kMaxTriggerRotation = 10;
    setFlag(frame, self, "canPlayHammerSound", false);
    setNumber(frame, self, "maxHammerRotation", angles.maxRotation);
    setField(frame, self, "hammerInitialFinger", razuvez::nullObjectAtom);
    setNumber(frame, self, "hammerInitialRotation", 0);
    setNumber(frame, self, "halfCockMax", angles.halfCockMax);
    setNumber(frame, self, "halfCockMin", angles.halfCockMin);
    setNumber(frame, self, "halfCockRotation", angles.halfCockRotation);
    setNumber(frame, self, "hammerRotationSpeed", kHammerRotationSpeed);
    setNumber(frame, self, "maxTriggerRotation", kMaxTriggerRotation);
    setFlag(frame, self, "startedOnHammer", false);
}

namespace {

// An empty name means the clip listens on itself; otherwise the name is that of a field holding
// the dispatcher.
Atom dispatcher(CompiledFrame& frame, Atom self, const char* name) { return *name ? field(frame, self, name) : self; }

// listener.event names a constant of the event class, and the constant's value is the type that is
// listened for.
Atom eventType(CompiledFrame& frame, const WeaponListener& listener)
{
    return field(frame, definition(frame, "zephyl.events", listener.eventClass), listener.event);
}

} // namespace

// The dispatcher fields must already be filled, because they are read here, once, for each row.
void listenAll(CompiledFrame& frame, Atom self, std::span<const WeaponListener> listeners)
{
    for (const WeaponListener& listener : listeners)
        listen(frame, dispatcher(frame, self, listener.dispatcher), eventType(frame, listener),
               method(frame, self, listener.handler));
}

// Reads the dispatcher fields again, so they must still hold the same objects as when listenAll
// ran; a replaced object would leave the old one with its listener.
void unlistenAll(CompiledFrame& frame, Atom self, std::span<const WeaponListener> listeners)
{
    for (const WeaponListener& listener : listeners)
        unlisten(frame, dispatcher(frame, self, listener.dispatcher), eventType(frame, listener),
                 method(frame, self, listener.handler));
}

// Ends what would otherwise go on calling into the clip: its smoke animation, its listeners and
// its timer. The table must be the one passed to listenAll, and boltTimer must have been made.
Atom releaseTimedClip(razuvez::VmObject* receiver, razuvez::MethodEnv* env, std::span<const WeaponListener> listeners)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    callMethod(frame, self, "stopBarrelSmokeAnimation");
    unlistenAll(frame, self, listeners);
    stopBoltTimer(frame, self);
    return razuvez::undefinedAtom;
}

void stopBoltTimer(CompiledFrame& frame, Atom self) { callMethod(frame, field(frame, self, "boltTimer"), "stop"); }

double eventX(CompiledFrame& frame, razuvez::VmObject* event) { return number(frame, valueOf(event), "localX"); }
double eventY(CompiledFrame& frame, razuvez::VmObject* event) { return number(frame, valueOf(event), "localY"); }

} // namespace vyr::game::weapons
