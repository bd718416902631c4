#pragma once

// What the weapon-selection screen's methods say most often, beside the
// words they share with the weapon clips (tweens, weak listeners, numbers
// and flags of a field): a mouse event's type, a tween from given values,
// the main timeline's instances and its store.

#include <initializer_list>

#include "game/weapons/WeaponSteps.h"

namespace vyr::game::selection {

using razuvez::Atom;
using razuvez::CompiledFrame;
using weapons::callMethod;
using weapons::delayedCall;
using weapons::ease;
using weapons::flag;
using weapons::listen;
using weapons::number;
using weapons::setFlag;
using weapons::setNumber;
using weapons::tweenTo;
using weapons::unlisten;

// MouseEvent's constant ("MOUSE_DOWN").
Atom mouseEvent(CompiledFrame& frame, const char* constant);
// BasicTween.from(target, seconds, vars).
void tweenFrom(CompiledFrame& frame, Atom target, double seconds, std::initializer_list<CompiledFrame::Property> vars);

// The store's data object.
Atom storeData(CompiledFrame& frame, Atom self);
// The key written and the store flushed at once, as every writer does.
void storeAndFlush(CompiledFrame& frame, Atom self, const char* key, Atom value);
void flushStore(CompiledFrame& frame, Atom self);

// The main timeline's method called with no arguments.
inline void run(CompiledFrame& frame, Atom self, const char* name) { callMethod(frame, self, name); }

// The clip's current frame number.
int32_t currentFrame(CompiledFrame& frame, Atom clip);

} // namespace vyr::game::selection
