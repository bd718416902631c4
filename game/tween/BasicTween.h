#pragma once

// BasicTween: the tween, and the library's global machinery held in its
// class (the two roots and their frame clock, the tweens of each target,
// the plug-in registry and hook).

#include "vm/exec/CompiledFrame.h"

namespace vyr::game::tween {

class BasicTween {
public:
    static bool killVars(razuvez::CompiledFrame& frame, razuvez::VmObject* self, razuvez::Atom vars, bool permanent);
    // The hook `activate` installs, called as (event name, tween).
    static bool notifyPlugins(razuvez::CompiledFrame& frame, const char* type, razuvez::VmObject* tween);
    // Writes each property record's value at the tween's ratio into its target.
    static void writeRecords(razuvez::CompiledFrame& frame, razuvez::VmObject* tween);
};

} // namespace vyr::game::tween
