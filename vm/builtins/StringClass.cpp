/*
 * Creates the String class object and registers the native half of its methods. The pattern
 * natives first ask RegExpObject::fromAtom whether the argument is a RegExp and then choose
 * between the pattern itself and a text routine of StringNatives. Lists of results are gathered in
 * an AtomList and turned into a script Array at the end. The remaining natives are thin adapters
 * that put the receiver string and, where needed, the core in front of the arguments.
 */
#include "vm/builtins/StringClass.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/RegExpObject.h"
#include "vm/core/AtomList.h"
#include "vm/core/CoreStrings.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/RegExpPattern.h"
#include "vm/core/String.h"
#include "vm/core/StringNatives.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

ClassClosure* StringClass::createClass(DispatchTable* classTable)
{
    // Strings are primitives, so the instance table gets a factory for a class that has no object
    // instances.
    classTable->instanceTable()->setInstanceFactory(&ClassClosure::impossibleInstanceFactory);
    // The Traits' total size includes the C++ object, so only the rest is asked for as extra room
    // behind it. The total must be at least sizeof(StringClass), since the subtraction is
    // unsigned.
    const size_t extra = classTable->traits()->totalSize() - sizeof(StringClass);
    return new (TVgc::GC::collectorOf(classTable), extra) StringClass(classTable);
}

StringClass::StringClass(DispatchTable* classTable) : ClassClosure(classTable)
{
    toplevel()->setCoreClass(Toplevel::CoreClass::String, this);
    // Code that has only a toplevel finds the class again through this id, as the script half does
    // to fill the receiver of the static natives.
    toplevel()->builtinClasses()->setClass(kClassId, this);
    createPrototype();
}

Atom StringClass::construct(int32_t argc, Atom* argv)
{
    VmCore* c = core();
    // argv[0] is not an argument and argc does not count it, so the first value is argv[1] and is
    // read only when argc is not 0. A call without arguments therefore gives the empty string,
    // while an explicit undefined is converted like any other value.
    return (argc == 0 ? c->emptyString() : c->convertToString(argv[1]))->toAtom();
}

namespace {

// Copies the values in list order. An empty list still gives an Array, so a global match without
// hits answers an Array where the non-global one answers null.
ArrayObject* arrayOf(Toplevel* toplevel, const AtomList& values)
{
    const uint32_t count = values.length();
    ArrayObject* array = ArrayClass::of(toplevel)->newArray(count);
    for (uint32_t i = 0; i < count; ++i) {
        const Atom value = values.get(i);
        array->push(&value, 1);
    }
    return array;
}

// A null string pointer stands for script null and is read as the null text, so the routines that
// take the result need not handle a null subject.
String* textOf(VmCore* core, String* s) { return s ? s : core->coreStrings().nullText(); }

} // namespace

String* StringClass::fromCharCode(VmObject*, const Atom* codes, int32_t count, MethodEnv* env)
{
    // StringNatives takes the count before the codes, the reverse of the order in which they
    // arrive here.
    return StringNatives::fromCharCode(env->core(), count, codes);
}

ArrayObject* StringClass::_match(VmObject*, String* s, Atom pattern, MethodEnv* env)
{
    VmCore* core = env->core();
    // Replaced once here because all three paths below use the subject.
    s = textOf(core, s);
    if (RegExpObject* regexp = RegExpObject::fromAtom(pattern)) {
        // Without the global flag the result is exec's: the match, its groups and the extra
        // properties. With it, the result is a plain list from matchAll, without "index" or
        // "input".
        if (!regexp->pattern().global())
            return regexp->exec(s);
        AtomList matches(core->gc(), 0);
        regexp->pattern().matchAll(s, matches);
        return arrayOf(env->toplevel(), matches);
    }
    RegExpMatch match(core->gc());
    // match is filled only for a hit, and the Array is then built by the same function that exec
    // uses, so both kinds of pattern give results of the same shape.
    if (!StringNatives::matchByText(core, env->toplevel(), s, pattern, match))
        return nullptr;
    return RegExpObject::matchArray(env->toplevel(), match);
}

// The replacement is handed on as an atom without conversion, so both routines see the value
// exactly as script passed it.
String* StringClass::_replace(VmObject*, String* s, Atom pattern, Atom replacement, MethodEnv* env)
{
    VmCore* core = env->core();
    if (RegExpObject* regexp = RegExpObject::fromAtom(pattern))
        return StringNatives::replaceByPattern(core, textOf(core, s), regexp->pattern(), replacement);
    return StringNatives::replaceText(core, textOf(core, s), pattern, replacement);
}

// Answers a position rather than an Array, so the RegExp path asks the pattern directly and does
// not look at the global flag.
int32_t StringClass::_search(VmObject*, String* s, Atom pattern, MethodEnv* env)
{
    VmCore* core = env->core();
    if (RegExpObject* regexp = RegExpObject::fromAtom(pattern))
        return regexp->pattern().search(textOf(core, s));
    return StringNatives::searchByText(core, env->toplevel(), textOf(core, s), pattern);
}

ArrayObject* StringClass::_split(VmObject*, String* s, Atom delimiter, uint32_t limit, MethodEnv* env)
{
    VmCore* core = env->core();
    // Both branches fill the same list and apply the limit themselves; nothing is cut off
    // afterwards.
    AtomList pieces(core->gc(), 0);
    if (RegExpObject* regexp = RegExpObject::fromAtom(delimiter))
        StringNatives::splitByPattern(textOf(core, s), regexp->pattern(), limit, pieces);
    else
        StringNatives::splitByText(core, textOf(core, s), delimiter, limit, pieces);
    return arrayOf(env->toplevel(), pieces);
}

namespace {

namespace methods = builtin::methods;

VmCore* coreOf(MethodEnv* env) { return env->core(); }

int32_t length(String* s, MethodEnv*) { return StringNatives::length(s); }

// The variants with int32_t positions are bound to the private underscore methods and those with
// double to the AS3 methods of the same name. The parameter types must agree with the signature of
// the method they are bound to.
int32_t indexOfInt(String* s, String* p, int32_t start, MethodEnv* env)
{
    return StringNatives::indexOfInt(coreOf(env), s, p, start);
}

int32_t indexOf(String* s, String* p, double start, MethodEnv* env)
{
    return StringNatives::indexOf(coreOf(env), s, p, start);
}

int32_t lastIndexOfInt(String* s, String* p, int32_t start, MethodEnv* env)
{
    return StringNatives::lastIndexOfInt(coreOf(env), s, p, start);
}

int32_t lastIndexOf(String* s, String* p, double start, MethodEnv* env)
{
    return StringNatives::lastIndexOf(coreOf(env), s, p, start);
}

String* charAt(String* s, double index, MethodEnv* env) { return StringNatives::charAt(coreOf(env), s, index); }
// The result is a double because an index outside the string gives NaN, which an integer could not
// hold.
double charCodeAt(String* s, double index, MethodEnv*) { return StringNatives::charCodeAt(s, index); }
int32_t localeCompare(String* s, Atom other, MethodEnv* env) { return StringNatives::localeCompare(coreOf(env), s, other); }
String* sliceInt(String* s, int32_t start, int32_t end, MethodEnv*) { return StringNatives::sliceInt(s, start, end); }
String* slice(String* s, double start, double end, MethodEnv*) { return StringNatives::slice(s, start, end); }
String* substringInt(String* s, int32_t start, int32_t end, MethodEnv*) { return StringNatives::substringInt(s, start, end); }
String* substring(String* s, double start, double end, MethodEnv*) { return StringNatives::substring(s, start, end); }
// The second number is a count here and an end position in the two functions above: on "abcdef"
// the numbers 2 and 3 give "cde" with substr but "c" with substring.
String* substrInt(String* s, int32_t start, int32_t count, MethodEnv*) { return StringNatives::substrInt(s, start, count); }
String* substr(String* s, double start, double count, MethodEnv*) { return StringNatives::substr(s, start, count); }
String* toLowerCase(String* s, MethodEnv*) { return StringNatives::toLowerCase(s); }
String* toUpperCase(String* s, MethodEnv*) { return StringNatives::toUpperCase(s); }

// Ties method ids to the functions above. The first five are static and take the class object as
// receiver; the others take the string. The second list stays empty because the methods compiled
// from script have their own table, and the class binding appears only here.
const builtin::BuiltinBindings kStringBindings{
    {
        builtin::native<&StringClass::fromCharCode>(methods::String_static_AS3_fromCharCode),
        builtin::native<&StringClass::_match>(methods::String_static_private__match),
        builtin::native<&StringClass::_split>(methods::String_static_private__split),
        builtin::native<&StringClass::_replace>(methods::String_static_private__replace),
        builtin::native<&StringClass::_search>(methods::String_static_private__search),
        builtin::native<&length>(methods::String_length_get),
        builtin::native<&indexOfInt>(methods::String_private__indexOf),
        builtin::native<&indexOf>(methods::String_AS3_indexOf),
        builtin::native<&lastIndexOfInt>(methods::String_private__lastIndexOf),
        builtin::native<&lastIndexOf>(methods::String_AS3_lastIndexOf),
        builtin::native<&charAt>(methods::String_AS3_charAt),
        builtin::native<&charCodeAt>(methods::String_AS3_charCodeAt),
        builtin::native<&localeCompare>(methods::String_AS3_localeCompare),
        builtin::native<&sliceInt>(methods::String_private__slice),
        builtin::native<&slice>(methods::String_AS3_slice),
        builtin::native<&substringInt>(methods::String_private__substring),
        builtin::native<&substring>(methods::String_AS3_substring),
        builtin::native<&substrInt>(methods::String_private__substr),
        builtin::native<&substr>(methods::String_AS3_substr),
        builtin::native<&toLowerCase>(methods::String_AS3_toLowerCase),
        builtin::native<&toUpperCase>(methods::String_AS3_toUpperCase),
    },
    {},
    {builtin::classBinding<&StringClass::createClass, StringClass>(builtin::classes::String, builtin::kClassFlagA)}};

} // namespace

} // namespace razuvez
