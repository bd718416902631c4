#pragma once

// What the game's compiled methods say most often, in the script's own
// words: a field of the receiver read or written by its public name, a class
// of a package, a string, a trace line.

#include <csetjmp>

#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/CompiledTry.h"

namespace vyr::game {

// The receiver's (or any object's) property of the public name.
razuvez::Atom field(razuvez::CompiledFrame& frame, razuvez::Atom object, const char* name);
void setField(razuvez::CompiledFrame& frame, razuvez::Atom object, const char* name, razuvez::Atom value);

// A definition of the package ("" for the unnamed one).
razuvez::Atom definition(razuvez::CompiledFrame& frame, const char* package, const char* name);

razuvez::Atom text(razuvez::CompiledFrame& frame, const char* value);

// The two values joined as the script's + joins a string to anything.
razuvez::Atom joined(razuvez::CompiledFrame& frame, const char* prefix, razuvez::Atom value);

void trace(razuvez::CompiledFrame& frame, razuvez::Atom line);

// The receiver's method bound to it, as a listener or frame script.
razuvez::Atom method(razuvez::CompiledFrame& frame, razuvez::Atom object, const char* name);

// An object parameter as a value: null stays null.
inline razuvez::Atom valueOf(razuvez::VmObject* object)
{
    return object ? object->toAtom() : razuvez::nullObjectAtom;
}

// True when the value equals the string under the script's ==.
bool equalsText(razuvez::CompiledFrame& frame, razuvez::Atom value, const char* expected);

// The Error class's instances, which the game's guarded steps catch.
razuvez::Traits* errorTraits(razuvez::CompiledFrame& frame);

// One handler over the whole step, for Errors only.
inline constexpr razuvez::AotHandlerRecord kErrorHandler[] = {{0, 2, 0, 0, 0}};

// Runs the step; an Error it raises becomes one trace line, the prefix
// followed by its message, and the caller goes on. Any other thrown value
// goes on to the caller's caller.
template <typename Step>
void guarded(razuvez::CompiledFrame& frame, const char* errorPrefix, Step step)
{
    razuvez::Traits* const types[] = {errorTraits(frame)};
    razuvez::CompiledTry guard(frame, kErrorHandler, types);
    if (_setjmp(guard.jmpbuf()) == 0) {
        guard.at(1);
        step();
        guard.leave();
        return;
    }
    guard.matchHandler();
    trace(frame, joined(frame, errorPrefix, field(frame, guard.caught(), "message")));
    guard.leave();
}

} // namespace vyr::game
