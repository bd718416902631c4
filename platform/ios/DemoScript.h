#pragma once

// What the demo movies' compiled code says often: a text as a script
// string, and a method of an object heard for an event type.

#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::demoscript {

inline razuvez::Atom text(razuvez::CompiledFrame& frame, const char* value)
{
    return frame.core()->internCString(value)->toAtom();
}

// target.addEventListener(type, self[method])
inline void listen(razuvez::CompiledFrame& frame, razuvez::Atom target, const char* type, razuvez::Atom self,
                   const char* method)
{
    frame.callProperty(frame.publicName("addEventListener"), target, text(frame, type),
                       frame.getProperty(frame.publicName(method), self));
}

} // namespace vyr::demoscript
