/*
 * Lets game code reach script members with plain C strings by wrapping the frame's property,
 * lookup and string calls. Reads and writes go through public names, and the other helpers build
 * on them: a trace line finds its function through the definition lookup, and a text comparison
 * first turns the expected text into a script string.
 */
#include "game/timeline/ScriptSteps.h"

#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game {

using razuvez::Atom;
using razuvez::CompiledFrame;

Atom field(CompiledFrame& frame, Atom object, const char* name)
{
    return frame.getProperty(frame.publicName(name), object);
}

void setField(CompiledFrame& frame, Atom object, const char* name, Atom value)
{
    frame.setProperty(frame.publicName(name), object, value);
}

Atom definition(CompiledFrame& frame, const char* package, const char* name)
{
    // An empty package string selects the public name, so ("", "trace") finds the top-level
    // function, while any other package builds a qualified name.
    return frame.getLex(*package ? frame.packageName(package, name) : frame.publicName(name));
}

Atom text(CompiledFrame& frame, const char* value) { return frame.core()->internCString(value)->toAtom(); }

Atom joined(CompiledFrame& frame, const char* prefix, Atom value)
{
    razuvez::VmCore* core = frame.core();
    return core->concatStrings(core->internCString(prefix), frame.toString(value))->toAtom();
}

void trace(CompiledFrame& frame, Atom line)
{
    frame.call(definition(frame, "", "trace"), razuvez::nullObjectAtom, line);
}

Atom method(CompiledFrame& frame, Atom object, const char* name) { return field(frame, object, name); }

bool equalsText(CompiledFrame& frame, Atom value, const char* expected)
{
    return razuvez::aotEquals(frame.link(), value, text(frame, expected)) != 0;
}

razuvez::Traits* errorTraits(CompiledFrame& frame)
{
    return static_cast<razuvez::ClassClosure*>(frame.toplevel()->builtinClass(razuvez::builtin::classes::Error))
        ->instanceTraits();
}

} // namespace vyr::game
