// The script half of String: the AS3 methods written over the static
// natives, its class initialiser, and the generic functions on
// String.prototype, which take any receiver and work on its string.

#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/builtins/StringClass.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringNatives.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

namespace methods = builtin::methods;

// The error id that ownString raises as a TypeError.
constexpr int32_t kErrIncompatibleReceiver = 1004;

// The class object stands in as the receiver of the static natives.
VmObject* stringClass(const CompiledFrame& frame)
{
    // Looks the class up under the id that the StringClass constructor registered, so the class
    // object must exist before any of these functions runs.
    return ClassClosure::builtinClass(frame.toplevel(), StringClass::kClassId);
}

uint32_t splitLimit(CompiledFrame& frame, Atom limit)
{
    // A missing limit must be told apart from 0, which stays a limit of 0. Other values follow
    // ToUint32: 2.7 becomes 2, and -1 becomes 4294967295.
    if (isNullOrUndefined(limit))
        return StringNatives::kNoLimit;
    return frame.toUint32(limit);
}

String* concatAll(CompiledFrame& frame, String* s, const Atom* args, int32_t count)
{
    // Arguments are converted and joined one at a time from left to right, so an argument whose
    // conversion throws stops those after it from being converted. With no arguments the receiver
    // string itself is returned.
    String* result = s;
    for (int32_t i = 0; i < count; ++i)
        result = frame.core()->concatStrings(result, frame.toString(args[i]));
    return result;
}

// Has nothing to set up, because constructing a String yields a primitive from
// StringClass::construct.
Atom stringConstructor(String*, Atom, MethodEnv*) { return undefinedAtom; }

// Runs with the class object as self: first the properties of the class, then the functions of its
// prototype. Each closure id used here needs an entry in the table at the end.
Atom stringClassInit(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Uses the initialising form of the store, the one with which AVM2 code sets constants;
    // fromCharCode below is an ordinary property store.
    frame.initProperty(builtinName(frame, "length"), self->toAtom(), intAtom(1));
    frame.setProperty(builtinName(frame, "fromCharCode"), self->toAtom(),
                      frame.newFunction(methods::String_closure_fromCharCode));
    PrototypeFunctions prototype(frame, static_cast<ClassClosure*>(self));
    prototype.store("indexOf", methods::String_closure_indexOf);
    prototype.store("lastIndexOf", methods::String_closure_lastIndexOf);
    prototype.store("charAt", methods::String_closure_charAt);
    prototype.store("charCodeAt", methods::String_closure_charCodeAt);
    prototype.store("concat", methods::String_closure_concat);
    prototype.store("localeCompare", methods::String_closure_localeCompare);
    prototype.store("match", methods::String_closure_match);
    prototype.store("replace", methods::String_closure_replace);
    prototype.store("search", methods::String_closure_search);
    prototype.store("slice", methods::String_closure_slice);
    prototype.store("split", methods::String_closure_split);
    prototype.store("substring", methods::String_closure_substring);
    prototype.store("substr", methods::String_closure_substr);
    // One method id serves both names, so the locale form and the plain form behave alike on the
    // prototype.
    prototype.storeTwice("toLocaleLowerCase", "toLowerCase", methods::String_closure_toLowerCase);
    prototype.storeTwice("toLocaleUpperCase", "toUpperCase", methods::String_closure_toUpperCase);
    prototype.store("toString", methods::String_closure_toString);
    prototype.store("valueOf", methods::String_closure_valueOf);
    // Comes after all the stores so that it acts on the complete prototype; a new function belongs
    // above this line.
    prototype.hideAll();
    return undefinedAtom;
}

// ---- AS3 methods -------------------------------------------------------------------

String* concat(String* self, const Atom* args, int32_t count, MethodEnv* env)
{
    // The frame supplies the conversions and the core for this call. The receiver is already a
    // String, so only the arguments are converted.
    CompiledFrame frame(env);
    return concatAll(frame, self, args, count);
}

ArrayObject* match(String* self, Atom pattern, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The class object only fills the receiver parameter of the static native, which _match leaves
    // unnamed and unused. The same holds for the other calls of this kind below.
    return StringClass::_match(stringClass(frame), self, pattern, env);
}

String* replace(String* self, Atom pattern, Atom replacement, MethodEnv* env)
{
    CompiledFrame frame(env);
    return StringClass::_replace(stringClass(frame), self, pattern, replacement, env);
}

int32_t search(String* self, Atom pattern, MethodEnv* env)
{
    CompiledFrame frame(env);
    return StringClass::_search(stringClass(frame), self, pattern, env);
}

ArrayObject* split(String* self, Atom delimiter, Atom limit, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The limit is converted here, before _split looks at the delimiter, so script code run by the
    // limit's conversion comes first.
    return StringClass::_split(stringClass(frame), self, delimiter, splitLimit(frame, limit), env);
}

// Bound to the toLocale methods; they take no account of a locale and use the same routine as the
// plain methods.
String* toLowerCase(String* self, MethodEnv*) { return StringNatives::toLowerCase(self); }
String* toUpperCase(String* self, MethodEnv*) { return StringNatives::toUpperCase(self); }
// Serves both toString and valueOf: the receiver is already the primitive string, so there is
// nothing to convert or copy.
String* itself(String* self, MethodEnv*) { return self; }

// ---- Functions on the class object and on String.prototype --------------------------

String* publicFromCharCode(Atom, const Atom* codes, int32_t count, MethodEnv* env)
{
    // The receiver atom is ignored, so the function also works when it is taken off the class and
    // called alone; the codes 72 and 105 give "Hi" either way.
    CompiledFrame frame(env);
    return StringClass::fromCharCode(stringClass(frame), codes, count, env);
}

// The receiver may be any value and is converted to its string first: on the number 1203 a search
// for "0" from 0 finds position 2. The functions below treat their receivers in the same way, up
// to the pair for toString and valueOf.
int32_t prototypeIndexOf(Atom self, String* p, double start, MethodEnv* env)
{
    CompiledFrame frame(env);
    return StringNatives::indexOf(frame.core(), frame.toString(self), p, start);
}

int32_t prototypeLastIndexOf(Atom self, String* p, double start, MethodEnv* env)
{
    CompiledFrame frame(env);
    return StringNatives::lastIndexOf(frame.core(), frame.toString(self), p, start);
}

String* prototypeCharAt(Atom self, double index, MethodEnv* env)
{
    CompiledFrame frame(env);
    return StringNatives::charAt(frame.core(), frame.toString(self), index);
}

double prototypeCharCodeAt(Atom self, double index, MethodEnv* env)
{
    CompiledFrame frame(env);
    return StringNatives::charCodeAt(frame.toString(self), index);
}

String* prototypeConcat(Atom self, const Atom* args, int32_t count, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The receiver is converted before concatAll starts, hence before any argument.
    return concatAll(frame, frame.toString(self), args, count);
}

int32_t prototypeLocaleCompare(Atom self, Atom other, MethodEnv* env)
{
    CompiledFrame frame(env);
    return StringNatives::localeCompare(frame.core(), frame.toString(self), other);
}

ArrayObject* prototypeMatch(Atom self, Atom pattern, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Only the receiver is converted here. The pattern stays an atom, since _match must still be
    // able to recognise a RegExp.
    return StringClass::_match(stringClass(frame), frame.toString(self), pattern, env);
}

String* prototypeReplace(Atom self, Atom pattern, Atom replacement, MethodEnv* env)
{
    CompiledFrame frame(env);
    return StringClass::_replace(stringClass(frame), frame.toString(self), pattern, replacement, env);
}

int32_t prototypeSearch(Atom self, Atom pattern, MethodEnv* env)
{
    CompiledFrame frame(env);
    return StringClass::_search(stringClass(frame), frame.toString(self), pattern, env);
}

String* prototypeSlice(Atom self, double start, double end, MethodEnv* env)
{
    CompiledFrame frame(env);
    // start and end arrive as doubles, so this uses the general slice and not the variant for
    // integers.
    return StringNatives::slice(frame.toString(self), start, end);
}

ArrayObject* prototypeSplit(Atom self, Atom delimiter, Atom limit, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Converted in a statement of its own because C++ does not fix the order in which arguments
    // are evaluated. Converting the receiver and the limit can both run script code, and this
    // keeps the receiver first.
    String* s = frame.toString(self);
    return StringClass::_split(stringClass(frame), s, delimiter, splitLimit(frame, limit), env);
}

String* prototypeSubstring(Atom self, double start, double end, MethodEnv* env)
{
    CompiledFrame frame(env);
    return StringNatives::substring(frame.toString(self), start, end);
}

String* prototypeSubstr(Atom self, double start, double count, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The last value is a number of characters, not an end position as in prototypeSubstring.
    return StringNatives::substr(frame.toString(self), start, count);
}

// Reached under both toLowerCase and toLocaleLowerCase, as stringClassInit stores it twice.
String* prototypeToLowerCase(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return StringNatives::toLowerCase(frame.toString(self));
}

String* prototypeToUpperCase(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return StringNatives::toUpperCase(frame.toString(self));
}

// Unlike the generic functions these convert nothing: String.prototype
// reads as the empty string, any other non-string is refused.
String* ownString(CompiledFrame& frame, Atom self, const char* function)
{
    // This test has to precede the one for strings: the prototype is an object and would otherwise
    // be refused. It compares identity, so another object that merely inherits from the prototype
    // does not pass.
    if (self == static_cast<ClassClosure*>(stringClass(frame))->prototype()->toAtom())
        return frame.core()->emptyString();
    // atomString is valid only for a string atom, so the throw must leave the function. A receiver
    // such as the number 5, which concat would accept, raises the TypeError here.
    if (!isStringAtom(self))
        frame.throwError(Toplevel::kTypeErrorClass, kErrIncompatibleReceiver, frame.core()->internLatin1(function));
    return atomString(self);
}

String* prototypeToString(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The name is used only as the argument of the error message.
    return ownString(frame, self, "String.prototype.toString");
}

String* prototypeValueOf(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return ownString(frame, self, "String.prototype.valueOf");
}

// Fills the second list, for methods compiled from script, and leaves natives and classes to the
// table in the class's own source. The AS3 entries take a String receiver and the closure entries
// an Atom, so a function cannot simply be moved between the two groups.
const builtin::BuiltinBindings kStringScriptBindings{
    {},
    {
        builtin::compiled<&stringConstructor>(methods::String_iinit),
        builtin::compiled<&stringClassInit>(methods::String_cinit),
        builtin::compiled<&concat>(methods::String_AS3_concat),
        builtin::compiled<&match>(methods::String_AS3_match),
        builtin::compiled<&replace>(methods::String_AS3_replace),
        builtin::compiled<&search>(methods::String_AS3_search),
        builtin::compiled<&split>(methods::String_AS3_split),
        builtin::compiled<&toLowerCase>(methods::String_AS3_toLocaleLowerCase),
        builtin::compiled<&toUpperCase>(methods::String_AS3_toLocaleUpperCase),
        builtin::compiled<&itself>(methods::String_AS3_toString),
        builtin::compiled<&itself>(methods::String_AS3_valueOf),
        builtin::compiled<&publicFromCharCode>(methods::String_closure_fromCharCode),
        builtin::compiled<&prototypeIndexOf>(methods::String_closure_indexOf),
        builtin::compiled<&prototypeLastIndexOf>(methods::String_closure_lastIndexOf),
        builtin::compiled<&prototypeCharAt>(methods::String_closure_charAt),
        builtin::compiled<&prototypeCharCodeAt>(methods::String_closure_charCodeAt),
        builtin::compiled<&prototypeConcat>(methods::String_closure_concat),
        builtin::compiled<&prototypeLocaleCompare>(methods::String_closure_localeCompare),
        builtin::compiled<&prototypeMatch>(methods::String_closure_match),
        builtin::compiled<&prototypeReplace>(methods::String_closure_replace),
        builtin::compiled<&prototypeSearch>(methods::String_closure_search),
        builtin::compiled<&prototypeSlice>(methods::String_closure_slice),
        builtin::compiled<&prototypeSplit>(methods::String_closure_split),
        builtin::compiled<&prototypeSubstring>(methods::String_closure_substring),
        builtin::compiled<&prototypeSubstr>(methods::String_closure_substr),
        builtin::compiled<&prototypeToLowerCase>(methods::String_closure_toLowerCase),
        builtin::compiled<&prototypeToUpperCase>(methods::String_closure_toUpperCase),
        builtin::compiled<&prototypeToString>(methods::String_closure_toString),
        builtin::compiled<&prototypeValueOf>(methods::String_closure_valueOf),
    },
    {}};

} // namespace

} // namespace razuvez
