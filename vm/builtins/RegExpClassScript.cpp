// The script half of RegExp: its constructor, its class initialiser, the AS3
// test, and the functions on RegExp.prototype, which coerce their receiver
// to RegExp; and the registration of the class and its natives.

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/builtins/RegExpClass.h"
#include "vm/builtins/RegExpObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

namespace methods = builtin::methods;

// The coercion to RegExp's instance type comes before the cast, so the static_cast does not meet
// an object of another class.
RegExpObject* asRegExp(CompiledFrame& frame, Atom value)
{
    Traits* type = ClassClosure::builtinClass(frame.toplevel(), RegExpClass::kClassId)->instanceTraits();
    return static_cast<RegExpObject*>(atomObject(ClassClosure::coerceTo(frame.toplevel(), value, type)));
}

// The pattern and flags are unused because RegExpClass::construct has already built the expression
// from them; what remains is the base class's initialiser.
Atom regExpConstructor(RegExpObject* self, Atom, Atom, MethodEnv* env)
{
    ClassClosure::runBaseInitialiser(env, self->toAtom());
    return undefinedAtom;
}

// The prototype filled here already exists, as RegExpClass's constructor made it. hideAll must
// stay last so that it covers the three functions stored before it.
Atom regExpClassInit(ClassClosure* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    frame.initProperty(builtinName(frame, "length"), self->toAtom(), intAtom(1));
    PrototypeFunctions prototype(frame, self);
    prototype.store("toString", methods::RegExp_closure_toString);
    prototype.store("exec", methods::RegExp_closure_exec);
    prototype.store("test", methods::RegExp_closure_test);
    prototype.hideAll();
    return undefinedAtom;
}

bool test(RegExpObject* self, String* s, MethodEnv* env)
{
    CompiledFrame frame(env);
    // A match is any result of exec other than null or undefined. Because exec is called by name
    // on the instance, a subclass that overrides it changes what test answers too.
    return !isNullOrUndefined(frame.callProperty(as3Name(frame, "exec"), self->toAtom(), frame.toAtom(s)));
}

// The flag letters always come in the order g, i, m, s, x.
String* prototypeToString(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    const RegExpPattern& pattern = asRegExp(frame, self)->pattern();
    VmCore* core = frame.core();
    String* text = core->concatStrings(core->internCString("/"), pattern.source());
    // The closing slash is the first entry, so the loop appends it like a letter, and flags that
    // are off leave a zero that is skipped. Source "ab" with global and ignoreCase set grows from
    // "/ab" to "/ab/", "/ab/g" and "/ab/gi".
    const char flags[] = {'/',
                          pattern.global() ? 'g' : '\0',
                          pattern.ignoreCase() ? 'i' : '\0',
                          pattern.multiline() ? 'm' : '\0',
                          pattern.dotall() ? 's' : '\0',
                          pattern.extended() ? 'x' : '\0'};
    for (char letter : flags) {
        // The length 1 is passed because letter is a single char with no terminator after it.
        if (letter)
            text = core->concatStrings(text, core->internLatin1(&letter, 1));
    }
    return text;
}

Atom prototypeExec(Atom self, Atom s, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The receiver is coerced before s is converted, so a wrong receiver fails before any script
    // toString of s can run.
    RegExpObject* regexp = asRegExp(frame, self);
    // The call goes by AS3 name and not to execNative, so overrides are respected; the public name
    // would lead back to this function on the prototype.
    return frame.callProperty(as3Name(frame, "exec"), regexp->toAtom(), frame.toString(s)->toAtom());
}

bool prototypeTest(Atom self, Atom s, MethodEnv* env)
{
    CompiledFrame frame(env);
    RegExpObject* regexp = asRegExp(frame, self);
    // Runs through two dispatches: this finds the receiver's AS3 test, which in turn calls its AS3
    // exec. Overriding either one affects the answer.
    return frame.toBoolean(frame.callProperty(as3Name(frame, "test"), regexp->toAtom(), frame.toString(s)->toAtom()));
}

// The accessors and exec are natives on RegExpObject, while test and the prototype functions are
// script methods. Of the properties bound here, lastIndex alone has a setter. The three closure
// indices must be the ones regExpClassInit stores, or RegExp.prototype would hold functions
// without these bodies.
const builtin::BuiltinBindings kRegExpBindings{
    {
        builtin::native<&RegExpObject::source>(methods::RegExp_source_get),
        builtin::native<&RegExpObject::global>(methods::RegExp_global_get),
        builtin::native<&RegExpObject::ignoreCase>(methods::RegExp_ignoreCase_get),
        builtin::native<&RegExpObject::multiline>(methods::RegExp_multiline_get),
        builtin::native<&RegExpObject::dotall>(methods::RegExp_dotall_get),
        builtin::native<&RegExpObject::extended>(methods::RegExp_extended_get),
        builtin::native<&RegExpObject::lastIndex>(methods::RegExp_lastIndex_get),
        builtin::native<&RegExpObject::setLastIndex>(methods::RegExp_lastIndex_set),
        builtin::native<&RegExpObject::execNative>(methods::RegExp_AS3_exec),
    },
    {
        builtin::compiled<&regExpConstructor>(methods::RegExp_iinit),
        builtin::compiled<&regExpClassInit>(methods::RegExp_cinit),
        builtin::compiled<&test>(methods::RegExp_AS3_test),
        builtin::compiled<&prototypeToString>(methods::RegExp_closure_toString),
        builtin::compiled<&prototypeExec>(methods::RegExp_closure_exec),
        builtin::compiled<&prototypeTest>(methods::RegExp_closure_test),
    },
    {builtin::classBinding<&RegExpClass::createClass, RegExpClass, RegExpObject>(builtin::classes::RegExp)}};

} // namespace

} // namespace razuvez
