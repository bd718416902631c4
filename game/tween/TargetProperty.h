#pragma once

// The one way the engine reads and writes an animated property of a
// target: a Number by name. Plain objects take it through the VM's property
// access; a display fast path can take its place here.

#include "vm/core/Multiname.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::game::tween {

class TargetProperty {
public:
    // The property's name in the public namespace the game's names carry.
    static razuvez::Multiname name(razuvez::CompiledFrame& frame, razuvez::String* property);
    static double read(razuvez::CompiledFrame& frame, razuvez::Atom target, const razuvez::Multiname& name)
    {
        return frame.toNumber(frame.getProperty(name, target));
    }
    static void write(razuvez::CompiledFrame& frame, razuvez::Atom target, const razuvez::Multiname& name, double value)
    {
        frame.setProperty(name, target, frame.toAtom(value));
    }
};

} // namespace vyr::game::tween
