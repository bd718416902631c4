#pragma once

// FullTween: the tween with repeats, back-and-forth cycles, events, start
// values set before it initialises and destinations changed in flight; its
// static functions make and manage groups of tweens.

#include "game/tween/TweenSlots.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::game::tween {

// FullTween's instance slots, after BasicTween's.
enum FullTweenSlot : uint32_t {
    kDispatcher = kNotifyPluginsOfEnabled + 1,
    kHasUpdateListener,
    kRepeat,
    kRepeatDelay,
    kCyclesComplete,
    kEasePower,
    kEaseType,
    kYoyo,
};

// FullTween's class slots.
enum FullTweenClassSlot : uint32_t { kFullVersion, kFullOverwriteMode, kFullKillTweensOf, kFullKillDelayedCallsTo };

class FullTween {
public:
    static razuvez::VmObject* classObject(razuvez::CompiledFrame& frame);
    static razuvez::Atom newTween(razuvez::CompiledFrame& frame, razuvez::Atom target, double duration,
                                  razuvez::Atom vars);
};

} // namespace vyr::game::tween
