#pragma once

// What the weapon clips' compiled methods say most often: tweens and
// delayed calls of the tween library, a sound started on the clip's channel,
// weak touch listeners, the main timeline the clip sits on, and children
// reached down a path of instance names; and the steps every clip's set-up
// takes: its constructor, its channels and sounds, its quiet effects, its
// listeners added and removed again.

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <span>

#include "game/timeline/ScriptSteps.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {
class MethodEnv;
class VmObject;
}

namespace vyr::game::weapons {

using razuvez::Atom;
using razuvez::CompiledFrame;

// A sound field of a clip and the class of its sound.
struct WeaponSound {
    const char* field;
    const char* soundClass;
};

// A listener the first frame adds and leaving removes: the child (or the
// bolt timer) that dispatches, "" for the clip itself, the event's class
// and type, and the handler.
struct WeaponListener {
    const char* dispatcher;
    const char* eventClass;
    const char* event;
    const char* handler;
};

// The tables one after another, as one.
template <std::size_t... kSizes>
constexpr auto joinListeners(const WeaponListener (&... tables)[kSizes])
{
    std::array<WeaponListener, (kSizes + ...)> joined{};
    auto at = joined.begin();
    ((at = std::copy(std::begin(tables), std::end(tables), at)), ...);
    return joined;
}

// The touches of the hammer and of the trigger where a revolver and a
// muzzle-loader take them alike.
inline constexpr WeaponListener kHammerListeners[] = {
    {"mc_hitbox_Hammer", "TouchEvent", "TOUCH_BEGIN", "zl_HammerBegin"},
    {"mc_hitbox_Hammer", "TouchEvent", "TOUCH_MOVE", "zl_HammerMove"},
    {"mc_hitbox_Hammer", "TouchEvent", "TOUCH_END", "zl_HammerEnd"},
    {"mc_hitbox_Hammer", "TouchEvent", "TOUCH_ROLL_OUT", "zl_HammerEnd"},
};
inline constexpr WeaponListener kTriggerListeners[] = {
    {"mc_hitbox_Trigger", "TouchEvent", "TOUCH_BEGIN", "zl_TriggerBegin"},
    {"mc_hitbox_Trigger", "TouchEvent", "TOUCH_END", "zl_TriggerEnd"},
    {"mc_hitbox_Trigger", "TouchEvent", "TOUCH_ROLL_OUT", "zl_TriggerEnd"},
};

// Where a hammer cocks and half-cocks, in degrees.
struct HammerAngles {
    double maxRotation;
    double halfCockMax;
    double halfCockMin;
    double halfCockRotation;
};

// BasicTween.to(target, seconds, vars).
void tweenTo(CompiledFrame& frame, Atom target, double seconds, std::initializer_list<CompiledFrame::Property> vars);
// The same with vars made beforehand, for a var that is there only sometimes.
void tweenTo(CompiledFrame& frame, Atom target, double seconds, Atom vars);
// A new BasicTween, for a timeline.
Atom newTween(CompiledFrame& frame, Atom target, double seconds, std::initializer_list<CompiledFrame::Property> vars);
// BasicTween.delayedCall(seconds, function, parameters): parameters is an
// Array or null.
void delayedCall(CompiledFrame& frame, double seconds, Atom function, Atom parameters = razuvez::nullObjectAtom);
void killTweensOf(CompiledFrame& frame, Atom target);
void killDelayedCallsTo(CompiledFrame& frame, Atom target);
// The ease of the library's class ("Linear", "easeNone").
Atom ease(CompiledFrame& frame, const char* easeClass, const char* name);
// An Array of the values.
Atom arrayOf(CompiledFrame& frame, std::initializer_list<Atom> values);

// The sound of the clip's field started from its beginning, its channel
// kept in the clip's SoundChannel1.
void playSound(CompiledFrame& frame, Atom clip, const char* soundField);

// The child down the path of instance names from the clip ("mc_Barrels.mc_Barrel").
Atom child(CompiledFrame& frame, Atom clip, const char* path);
// TouchEvent's constant ("TOUCH_BEGIN").
Atom touchType(CompiledFrame& frame, const char* constant);
// Listeners of the weapon clips: no capture, priority 0, weak.
void listen(CompiledFrame& frame, Atom target, Atom type, Atom listener);
void unlisten(CompiledFrame& frame, Atom target, Atom type, Atom listener);

// The clip's root as a MovieClip: the main timeline while the clip is on
// its display list, else null.
Atom mainTimeline(CompiledFrame& frame, Atom clip);
// Whether the clip still has a parent.
bool hasParent(CompiledFrame& frame, Atom clip);

double number(CompiledFrame& frame, Atom object, const char* name);
bool flag(CompiledFrame& frame, Atom object, const char* name);
void setNumber(CompiledFrame& frame, Atom object, const char* name, double value);
void setFlag(CompiledFrame& frame, Atom object, const char* name, bool value);
// Math.random.
double drawRandom(CompiledFrame& frame);
// The public method of the object called without arguments.
Atom callMethod(CompiledFrame& frame, Atom object, const char* name);
// The clip takes no touches, nor do its children.
void makeInert(CompiledFrame& frame, Atom clip);

// The constructor of every weapon clip: Number fields NaN, untyped ones
// undefined, and the first frame's script.
razuvez::Atom constructWeaponClip(razuvez::VmObject* receiver, razuvez::MethodEnv* env);
// The clip's updateControls, on each tick of its bolt timer: its
// monitorBoltActivity.
razuvez::Atom updateControls(razuvez::VmObject* receiver, razuvez::VmObject* event, razuvez::MethodEnv* env);
// The hideAndRemoveMuzzleZephyl of a clip with one fire: the muzzle fire
// hidden and stopped.
razuvez::Atom hideMuzzleFire(razuvez::VmObject* receiver, razuvez::MethodEnv* env);
// The clip's SoundChannel1 to SoundChannelN.
void makeSoundChannels(CompiledFrame& frame, Atom self, int count);
// Each sound field of the clip with a new sound of its class.
void makeSounds(CompiledFrame& frame, Atom self, std::span<const WeaponSound> sounds);
// The three landing sounds of a thrown case, in the clip's ejectSFXArray.
void makeLandingSounds(CompiledFrame& frame, Atom self);
// The start of every clip's first frame: the clip stops there, and touches
// come as touch points.
void beginFirstFrame(CompiledFrame& frame, Atom self);
// The recoil follows the way the placed gun faces: a mirrored gun kicks
// (its width over widthDivisor) and turns (by turn degrees) the other way,
// and one squeezed to no width keeps the last direction.
void followFacing(CompiledFrame& frame, Atom self, Atom placed, double widthDivisor, double turn);
// The muzzle fire and the barrel smoke stopped and showing nothing yet.
void quietFireAndSmoke(CompiledFrame& frame, Atom self);
void setFlags(CompiledFrame& frame, Atom self, std::initializer_list<const char*> names, bool value);
// The start the revolvers and the muzzle-loaders share: the options'
// defaults, the hammer and trigger at rest, no shot yet, and the places of
// the muzzle fire and the barrel smoke as drawn.
void setContractStart(CompiledFrame& frame, Atom self);
void setHammerAndTrigger(CompiledFrame& frame, Atom self, const HammerAngles& angles);

// Each listener added, or removed.
void listenAll(CompiledFrame& frame, Atom self, std::span<const WeaponListener> listeners);
void unlistenAll(CompiledFrame& frame, Atom self, std::span<const WeaponListener> listeners);
// The killAllEventMonitors of a clip with a bolt timer: the barrel smoke
// stopped, every listener of the first frame removed, and the timer
// stopped, which would tick on unheard for the rest of the process, one
// more with every visit.
razuvez::Atom releaseTimedClip(razuvez::VmObject* receiver, razuvez::MethodEnv* env,
                               std::span<const WeaponListener> listeners);
template <const auto& kListeners>
razuvez::Atom killTimedClipMonitors(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    return releaseTimedClip(receiver, env, kListeners);
}
// The clip's bolt timer stopped.
void stopBoltTimer(CompiledFrame& frame, Atom self);
// The x or y of a touch, in the touched clip's own coordinates.
double eventX(CompiledFrame& frame, razuvez::VmObject* event);
double eventY(CompiledFrame& frame, razuvez::VmObject* event);

} // namespace vyr::game::weapons
