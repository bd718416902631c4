#pragma once

// What the weapon clips' compiled methods say most often: tweens and
// delayed calls of the tween library, a sound started on the clip's channel,
// weak touch listeners, the main timeline the clip sits on, and children
// reached down a path of instance names.

#include <initializer_list>

#include "game/timeline/ScriptSteps.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::game::weapons {

using razuvez::Atom;
using razuvez::CompiledFrame;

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

} // namespace vyr::game::weapons
