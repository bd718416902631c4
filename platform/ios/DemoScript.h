#pragma once

// What the demo movies' compiled code says often: a text as a script
// string, a property of an object, a method of an object heard for an
// event type, a trace and the application's end.

#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::demoscript {

inline razuvez::Atom text(razuvez::CompiledFrame& frame, const char* value)
{
    return frame.core()->internCString(value)->toAtom();
}

// object[name]
inline razuvez::Atom field(razuvez::CompiledFrame& frame, razuvez::Atom object, const char* name)
{
    return frame.getProperty(frame.publicName(name), object);
}

// target.addEventListener(type, self[method])
inline void listen(razuvez::CompiledFrame& frame, razuvez::Atom target, const char* type, razuvez::Atom self,
                   const char* method)
{
    frame.callProperty(frame.publicName("addEventListener"), target, text(frame, type),
                       frame.getProperty(frame.publicName(method), self));
}

// trace(line)
inline void trace(razuvez::CompiledFrame& frame, razuvez::Atom line)
{
    frame.call(frame.getLex(frame.publicName("trace")), razuvez::nullObjectAtom, line);
}

// NativeApplication.nativeApplication.exit()
inline void exitApplication(razuvez::CompiledFrame& frame)
{
    const razuvez::Atom applicationClass = frame.getLex(frame.packageName("zephyl.desktop", "NativeApplication"));
    frame.callProperty(frame.publicName("exit"), frame.getProperty(frame.publicName("nativeApplication"), applicationClass));
}

} // namespace vyr::demoscript
