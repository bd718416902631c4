// The script half of Array: its class initialiser, its constructor, the
// private length setter, _join, the AS3 methods over the private statics and
// the generic functions on Array.prototype; and the registration of the
// class and its natives.

#include "vm/builtins/ArrayAlgorithms.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/GlobalFunctions.h"
#include "vm/core/Multiname.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/RuntimeHelpers.h"

namespace razuvez {

namespace {

constexpr int32_t kErrArrayIndexNotInteger = 1005;
constexpr int32_t kErrInvalidArrayLength = 2108;
// The compatibility switch of the length check of set_length.
constexpr int32_t kStrictArrayLengthSwitch = 661330;

namespace methods = builtin::methods;

struct Constant {
    const char* name;
    int32_t value;
};

// The first five are single bits, so options combine with |: DESCENDING with NUMERIC is 2 + 16 =
// 18. The last entry gives the class object its own length.
constexpr Constant kConstants[] = {
    {"CASEINSENSITIVE", 1}, {"DESCENDING", 2}, {"UNIQUESORT", 4}, {"RETURNINDEXEDARRAY", 8}, {"NUMERIC", 16},
    {"length", 1},
};

// The `is uint` test.
bool isUintValue(Atom value)
{
    if (isIntAtom(value))
        return isUint32Value(atomInt(value));
    if (!isDoubleAtom(value))
        return false;
    const double d = atomDouble(value);
    // The range test comes before the cast, as converting a double outside the range of uint32_t
    // is undefined in C++; NaN fails it too. Casting back then rejects fractions: 1.5 becomes 1,
    // which differs, while 4294967295.0 survives.
    return d >= 0 && d <= 4294967295.0 && double(uint32_t(d)) == d;
}

// Any of the public namespaces, as the block's own public names are
// versioned.
Multiname publicMember(CompiledFrame& frame, const char* text)
{
    return Multiname(frame.core()->publicNamespaces(), frame.core()->internCString(text));
}

// The static initialiser of the script class: the constants go onto the class object, the
// functions onto the prototype through PrototypeFunctions. The method ids stored here have their
// bodies in the second list of kArrayBindings, so a new function needs an entry in both places.
Atom arrayClassInit(ArrayClass* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    for (const Constant& constant : kConstants)
        frame.initProperty(publicMember(frame, constant.name), self->toAtom(), intAtom(constant.value));
    PrototypeFunctions prototype(frame, self);
    prototype.store("join", methods::Array_closure_join);
    prototype.store("pop", methods::Array_closure_pop);
    prototype.store("toString", methods::Array_closure_toString);
    prototype.store("toLocaleString", methods::Array_closure_toLocaleString);
    prototype.store("push", methods::Array_closure_push);
    prototype.store("reverse", methods::Array_closure_reverse);
    prototype.store("concat", methods::Array_closure_concat);
    prototype.store("shift", methods::Array_closure_shift);
    prototype.store("slice", methods::Array_closure_slice);
    prototype.store("unshift", methods::Array_closure_unshift);
    prototype.store("splice", methods::Array_closure_splice);
    prototype.store("sort", methods::Array_closure_sort);
    prototype.store("sortOn", methods::Array_closure_sortOn);
    prototype.store("indexOf", methods::Array_closure_indexOf);
    prototype.store("lastIndexOf", methods::Array_closure_lastIndexOf);
    prototype.store("every", methods::Array_closure_every);
    prototype.store("filter", methods::Array_closure_filter);
    prototype.store("forEach", methods::Array_closure_forEach);
    prototype.store("map", methods::Array_closure_map);
    prototype.store("some", methods::Array_closure_some);
    prototype.hideAll();
    return undefinedAtom;
}

// One Number argument is the length, which must be an integer from 0 to
// 2^32 - 1; any other arguments are the elements.
Atom arrayConstructor(ArrayObject* self, const Atom* rest, int32_t count, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Multiname length = publicMember(frame, "length");
    // The type of the argument decides, not its look: new Array("5") makes one element, new
    // Array(5) an array of length 5 without elements.
    if (count == 1 && isNumberAtom(rest[0])) {
        const double value = frame.toNumber(rest[0]);
        // ToInt32 wraps modulo 2^32 and the cast undoes the sign, so 4294967295 goes to -1 and
        // back and compares equal. 2.5 comes out as 2, -1 as 4294967295 and NaN as 0; none of
        // these equals its input, and the RangeError quotes the argument as text.
        const uint32_t asLength = uint32_t(frame.toInt32(rest[0]));
        if (double(asLength) != value)
            frame.throwError(Toplevel::kRangeErrorClass, kErrArrayIndexNotInteger, frame.toString(rest[0]));
        // Written as a property and not through ArrayObject::setLength, so that a subclass's own
        // length setter takes part.
        frame.setProperty(length, self->toAtom(), intAtom(asLength));
        return undefinedAtom;
    }
    // The length is set before the elements; without arguments it becomes 0 and the loop does not
    // run.
    frame.setProperty(length, self->toAtom(), intAtom(count));
    for (int32_t i = 0; i < count; ++i)
        self->setByIndex(uint32_t(i), rest[i]);
    return undefinedAtom;
}

// Takes the assigned value twice, as it was written and as the uint the caller made of it. A value
// that is a uint already is stored directly. For 2.5, coerced to 2, the switch decides: with it a
// RangeError showing 2.5, without it a length of 2.
Atom arraySetLength(ArrayObject* self, Atom value, uint32_t coerced, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Multiname length = publicMember(frame, "length");
    if (isUintValue(value)) {
        frame.setProperty(length, self->toAtom(), intAtom(frame.toUint32(value)));
        return undefinedAtom;
    }
    if (GlobalFunctions::compatSwitch(frame.toplevel(), kStrictArrayLengthSwitch))
        frame.throwError(Toplevel::kRangeErrorClass, kErrInvalidArrayLength, frame.toString(value));
    frame.setProperty(length, self->toAtom(), intAtom(coerced));
    return undefinedAtom;
}


// ---- _join and the AS3 methods ---------------------------------------------------------

VmObject* arrayClass(CompiledFrame& frame) { return ArrayClass::of(frame.toplevel()); }

// Holes, undefined and null give empty fields; each element is added to the
// text with the language's +, so its primitive value decides.
String* join(ClassClosure*, Atom o, Atom sep, MethodEnv* env)
{
    // The function is bound as the private static _join, hence the class parameter, which is not
    // read; the C++ callers pass null for it.
    CompiledFrame frame(env);
    // The separator is converted before the receiver is checked, so its toString runs even when o
    // is null. An undefined separator means a comma, while a null one goes through toString like
    // other values.
    String* separator = sep == undefinedAtom ? frame.core()->internCString(",") : frame.toString(sep);
    if (isNullOrUndefined(o))
        frame.throwError(Toplevel::kTypeErrorClass, isNull(o) ? kErrNullObjectReference : kErrUndefinedTerm);
    // Read once: elements appended by script code that the loop calls are not visited, and removed
    // ones still count as fields.
    const uint32_t n = frame.toUint32(frame.getProperty(frame.publicName("length"), o));
    // Starting from a string makes each + a concatenation: 1 and 2 with an empty separator give
    // "12", not 3.
    Atom result = frame.core()->emptyString()->toAtom();
    for (uint32_t i = 0; i < n; ++i) {
        const Atom e = aotGetIndexUint(frame.link(), i, o);
        if (!isNullOrUndefined(e))
            result = frame.toString(addAtoms(frame.core(), result, e))->toAtom();
        // The separator follows by position, not by content, so [1, null, 3] gives "1,,3" and
        // nothing follows the last field.
        if (i + 1 < n)
            result = frame.core()->concatStrings(atomString(result), separator)->toAtom();
    }
    return atomString(result);
}

// Packs rest arguments into a fresh Array, the form in which _concat, _splice, _sort and the two
// unshift algorithms take them. A count of 0 gives an empty array, not null.
ArrayObject* argumentsArray(CompiledFrame& frame, const Atom* values, int32_t count)
{
    return ArrayClass::of(frame.toplevel())->newArrayFromValues(values, uint32_t(count));
}

// The cast to ArrayObject rests on the coercion to Array's instance traits inside it; an atom that
// has not passed that step must not be cast this way.
ArrayObject* asArray(CompiledFrame& frame, Atom value)
{
    return reinterpret_cast<ArrayObject*>(atomPtr(ClassClosure::coerceTo(
        frame.toplevel(), value, ClassClosure::builtinClass(frame.toplevel(), ArrayClass::kArrayClassId)->instanceTraits())));
}

// The AS3 methods have a typed receiver and pass it on as an atom to code that the generic
// prototype functions use as well, so a change in the shared code shows in both.
String* as3Join(ArrayObject* self, Atom sep, MethodEnv* env) { return join(nullptr, self->toAtom(), sep, env); }

ArrayObject* as3Reverse(ArrayObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // _reverse hands back an atom, as its receiver may be another kind of object; the AS3
    // signature promises an Array, hence the coercion.
    return asArray(frame, ArrayAlgorithms::_reverse(arrayClass(frame), self->toAtom(), env));
}

ArrayObject* as3Concat(ArrayObject* self, const Atom* values, int32_t count, MethodEnv* env)
{
    CompiledFrame frame(env);
    return ArrayAlgorithms::_concat(arrayClass(frame), self->toAtom(), argumentsArray(frame, values, count), env);
}

Atom as3Shift(ArrayObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return ArrayAlgorithms::_shift(arrayClass(frame), self->toAtom(), env);
}

ArrayObject* slice(Atom self, Atom a, Atom b, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The bounds go over as Numbers, so infinities and values beyond the int range reach _slice
    // without being wrapped.
    return ArrayAlgorithms::_slice(arrayClass(frame), self, frame.toNumber(a), frame.toNumber(b), env);
}

ArrayObject* as3Slice(ArrayObject* self, Atom a, Atom b, MethodEnv* env) { return slice(self->toAtom(), a, b, env); }

Atom splice(Atom self, const Atom* values, int32_t count, MethodEnv* env)
{
    CompiledFrame frame(env);
    // A call without arguments changes nothing and gives undefined. Otherwise the start, the
    // delete count and the new elements travel in a single array: splice(1, 2, x) passes [1, 2,
    // x].
    if (count == 0)
        return undefinedAtom;
    ArrayObject* removed = ArrayAlgorithms::_splice(arrayClass(frame), self, argumentsArray(frame, values, count), env);
    // A null pointer cannot be asked for its atom, so the null atom is chosen by hand.
    return removed ? removed->toAtom() : nullObjectAtom;
}

Atom as3Splice(ArrayObject* self, const Atom* values, int32_t count, MethodEnv* env)
{
    return splice(self->toAtom(), values, count, env);
}

Atom sort(Atom self, const Atom* values, int32_t count, MethodEnv* env)
{
    CompiledFrame frame(env);
    // How the arguments are to be read is left to _sort, which gets them in one array; the atom it
    // returns goes back unchanged.
    return ArrayAlgorithms::_sort(arrayClass(frame), self, argumentsArray(frame, values, count), env);
}

Atom as3Sort(ArrayObject* self, const Atom* values, int32_t count, MethodEnv* env)
{
    return sort(self->toAtom(), values, count, env);
}

// Arguments after the options are ignored.
Atom sortOn(Atom self, Atom names, Atom options, const Atom*, int32_t, MethodEnv* env)
{
    CompiledFrame frame(env);
    return ArrayAlgorithms::_sortOn(arrayClass(frame), self, names, options, env);
}

Atom as3SortOn(ArrayObject* self, Atom names, Atom options, const Atom* values, int32_t count, MethodEnv* env)
{
    // The surplus arguments are passed along just to fit the signature of sortOn, which is bound
    // as the prototype function too.
    return sortOn(self->toAtom(), names, options, values, count, env);
}

int32_t indexOf(Atom self, Atom x, Atom from, MethodEnv* env)
{
    CompiledFrame frame(env);
    // ToInt32 cuts a fractional start towards zero, so 2.7 searches from index 2; a negative start
    // is passed on with its sign.
    return ArrayAlgorithms::_indexOf(arrayClass(frame), self, x, frame.toInt32(from), env);
}

int32_t as3IndexOf(ArrayObject* self, Atom x, Atom from, MethodEnv* env) { return indexOf(self->toAtom(), x, from, env); }

int32_t lastIndexOf(Atom self, Atom x, Atom from, MethodEnv* env)
{
    CompiledFrame frame(env);
    return ArrayAlgorithms::_lastIndexOf(arrayClass(frame), self, x, frame.toInt32(from), env);
}

int32_t as3LastIndexOf(ArrayObject* self, Atom x, Atom from, MethodEnv* env)
{
    return lastIndexOf(self->toAtom(), x, from, env);
}

// every, filter, forEach, map and some make no checks of their own: callback and thisObject reach
// the algorithm as they came, a null callback included.
bool every(Atom self, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    CompiledFrame frame(env);
    return ArrayAlgorithms::_every(arrayClass(frame), self, callback, thisObject, env);
}

ArrayObject* filter(Atom self, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    CompiledFrame frame(env);
    return ArrayAlgorithms::_filter(arrayClass(frame), self, callback, thisObject, env);
}

Atom forEach(Atom self, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    CompiledFrame frame(env);
    ArrayAlgorithms::_forEach(arrayClass(frame), self, callback, thisObject, env);
    return undefinedAtom;
}

ArrayObject* map(Atom self, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    CompiledFrame frame(env);
    return ArrayAlgorithms::_map(arrayClass(frame), self, callback, thisObject, env);
}

bool some(Atom self, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    CompiledFrame frame(env);
    return ArrayAlgorithms::_some(arrayClass(frame), self, callback, thisObject, env);
}

bool as3Every(ArrayObject* self, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    return every(self->toAtom(), callback, thisObject, env);
}
ArrayObject* as3Filter(ArrayObject* self, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    return filter(self->toAtom(), callback, thisObject, env);
}
Atom as3ForEach(ArrayObject* self, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    return forEach(self->toAtom(), callback, thisObject, env);
}
ArrayObject* as3Map(ArrayObject* self, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    return map(self->toAtom(), callback, thisObject, env);
}
bool as3Some(ArrayObject* self, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    return some(self->toAtom(), callback, thisObject, env);
}

// ---- Functions on Array.prototype ------------------------------------------------------

String* prototypeJoin(Atom self, Atom sep, MethodEnv* env) { return join(nullptr, self, sep, env); }

// AS3 pop is bound to ArrayClass::pop and works straight on the ArrayObject; this one goes through
// _pop, as self may be another kind of object.
Atom prototypePop(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return ArrayAlgorithms::_pop(arrayClass(frame), self, env);
}

Atom prototypeReverse(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The atom is returned without asArray, unlike in as3Reverse: a receiver that is no Array is a
    // legal result here.
    return ArrayAlgorithms::_reverse(arrayClass(frame), self, env);
}

ArrayObject* prototypeConcat(Atom self, const Atom* values, int32_t count, MethodEnv* env)
{
    CompiledFrame frame(env);
    return ArrayAlgorithms::_concat(arrayClass(frame), self, argumentsArray(frame, values, count), env);
}

Atom prototypeShift(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return ArrayAlgorithms::_shift(arrayClass(frame), self, env);
}

String* prototypeToString(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom array = asArray(frame, self)->toAtom();
    // join is called directly, so a subclass that redefines join does not change the text made
    // here. The explicit comma gives the same fields and separators as undefined would.
    return join(nullptr, array, frame.core()->internCString(",")->toAtom(), env);
}

// Skipped elements still get their commas.
String* prototypeToLocaleString(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom array = asArray(frame, self)->toAtom();
    const uint32_t n = frame.toUint32(frame.getProperty(frame.publicName("length"), array));
    String* result = frame.core()->emptyString();
    const Multiname toLocaleString = frame.publicName("toLocaleString");
    for (uint32_t i = 0; i < n; ++i) {
        const Atom e = aotGetIndexUint(frame.link(), i, array);
        // The method is looked up on the element, so an element's own toLocaleString decides its
        // text. Null and undefined are skipped first, having no properties to look up.
        if (!isNullOrUndefined(e))
            result = frame.toString(addAtoms(frame.core(), result->toAtom(), frame.callProperty(toLocaleString, e)));
        if (i + 1 < n)
            result = frame.core()->concatStrings(result, frame.core()->internCString(","));
    }
    return result;
}

uint32_t prototypePush(Atom self, const Atom* values, int32_t count, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Unlike concat, splice, sort and unshift, push gives pointer and count to its algorithm, so
    // no temporary array is made.
    return ArrayAlgorithms::pushGeneric(frame, self, values, uint32_t(count));
}

uint32_t prototypeUnshift(Atom self, const Atom* values, int32_t count, MethodEnv* env)
{
    CompiledFrame frame(env);
    ArrayObject* args = argumentsArray(frame, values, count);
    // isObjectAtom has to come first, because atomObject applies to object atoms. Arrays go to
    // _unshift; other receivers, such as a plain object with a length, go to unshiftGeneric, which
    // also takes the number of arguments.
    if (isObjectAtom(self) && atomObject(self)->asArrayObject())
        return ArrayAlgorithms::_unshift(arrayClass(frame), self, args, env);
    return ArrayAlgorithms::unshiftGeneric(frame, self, args, uint32_t(count));
}

// Ties the method ids of the script class to their C++ bodies. The first list holds the natives,
// the second the bodies of compiled script methods, the third the class with its factory and its
// two native types. join sits in the second list although the other private statics are in the
// first. slice, splice, sort, sortOn, both index searches and the five callback functions are
// bound directly as prototype functions, since they already take the receiver as an atom.
const builtin::BuiltinBindings kArrayBindings{
    {
        builtin::native<&ArrayClass::getLength>(methods::Array_length_get),
        builtin::native<&ArrayClass::setLength>(methods::Array_length_set),
        builtin::native<&ArrayClass::pop>(methods::Array_AS3_pop),
        builtin::native<&ArrayClass::push>(methods::Array_AS3_push),
        builtin::native<&ArrayClass::unshift>(methods::Array_AS3_unshift),
        builtin::native<&ArrayClass::insertAt>(methods::Array_AS3_insertAt),
        builtin::native<&ArrayClass::removeAt>(methods::Array_AS3_removeAt),
        builtin::native<&ArrayAlgorithms::_pop>(methods::Array_static_private__pop),
        builtin::native<&ArrayAlgorithms::_reverse>(methods::Array_static_private__reverse),
        builtin::native<&ArrayAlgorithms::_concat>(methods::Array_static_private__concat),
        builtin::native<&ArrayAlgorithms::_shift>(methods::Array_static_private__shift),
        builtin::native<&ArrayAlgorithms::_slice>(methods::Array_static_private__slice),
        builtin::native<&ArrayAlgorithms::_unshift>(methods::Array_static_private__unshift),
        builtin::native<&ArrayAlgorithms::_splice>(methods::Array_static_private__splice),
        builtin::native<&ArrayAlgorithms::_sort>(methods::Array_static_private__sort),
        builtin::native<&ArrayAlgorithms::_sortOn>(methods::Array_static_private__sortOn),
        builtin::native<&ArrayAlgorithms::_indexOf>(methods::Array_static_private__indexOf),
        builtin::native<&ArrayAlgorithms::_lastIndexOf>(methods::Array_static_private__lastIndexOf),
        builtin::native<&ArrayAlgorithms::_every>(methods::Array_static_private__every),
        builtin::native<&ArrayAlgorithms::_filter>(methods::Array_static_private__filter),
        builtin::native<&ArrayAlgorithms::_forEach>(methods::Array_static_private__forEach),
        builtin::native<&ArrayAlgorithms::_map>(methods::Array_static_private__map),
        builtin::native<&ArrayAlgorithms::_some>(methods::Array_static_private__some),
    },
    {
        builtin::compiled<&arrayConstructor>(methods::Array_iinit),
        builtin::compiled<&arrayClassInit>(methods::Array_cinit),
        builtin::compiled<&arraySetLength>(methods::Array_private_set_length),
        builtin::compiled<&join>(methods::Array_static_private__join),
        builtin::compiled<&as3Join>(methods::Array_AS3_join),
        builtin::compiled<&as3Reverse>(methods::Array_AS3_reverse),
        builtin::compiled<&as3Concat>(methods::Array_AS3_concat),
        builtin::compiled<&as3Shift>(methods::Array_AS3_shift),
        builtin::compiled<&as3Slice>(methods::Array_AS3_slice),
        builtin::compiled<&as3Splice>(methods::Array_AS3_splice),
        builtin::compiled<&as3Sort>(methods::Array_AS3_sort),
        builtin::compiled<&as3SortOn>(methods::Array_AS3_sortOn),
        builtin::compiled<&as3IndexOf>(methods::Array_AS3_indexOf),
        builtin::compiled<&as3LastIndexOf>(methods::Array_AS3_lastIndexOf),
        builtin::compiled<&as3Every>(methods::Array_AS3_every),
        builtin::compiled<&as3Filter>(methods::Array_AS3_filter),
        builtin::compiled<&as3ForEach>(methods::Array_AS3_forEach),
        builtin::compiled<&as3Map>(methods::Array_AS3_map),
        builtin::compiled<&as3Some>(methods::Array_AS3_some),
        builtin::compiled<&prototypeJoin>(methods::Array_closure_join),
        builtin::compiled<&prototypePop>(methods::Array_closure_pop),
        builtin::compiled<&prototypeToString>(methods::Array_closure_toString),
        builtin::compiled<&prototypeToLocaleString>(methods::Array_closure_toLocaleString),
        builtin::compiled<&prototypePush>(methods::Array_closure_push),
        builtin::compiled<&prototypeReverse>(methods::Array_closure_reverse),
        builtin::compiled<&prototypeConcat>(methods::Array_closure_concat),
        builtin::compiled<&prototypeShift>(methods::Array_closure_shift),
        builtin::compiled<&slice>(methods::Array_closure_slice),
        builtin::compiled<&prototypeUnshift>(methods::Array_closure_unshift),
        builtin::compiled<&splice>(methods::Array_closure_splice),
        builtin::compiled<&sort>(methods::Array_closure_sort),
        builtin::compiled<&sortOn>(methods::Array_closure_sortOn),
        builtin::compiled<&indexOf>(methods::Array_closure_indexOf),
        builtin::compiled<&lastIndexOf>(methods::Array_closure_lastIndexOf),
        builtin::compiled<&every>(methods::Array_closure_every),
        builtin::compiled<&filter>(methods::Array_closure_filter),
        builtin::compiled<&forEach>(methods::Array_closure_forEach),
        builtin::compiled<&map>(methods::Array_closure_map),
        builtin::compiled<&some>(methods::Array_closure_some),
    },
    {builtin::classBinding<&ArrayClass::createClass, ArrayClass, ArrayObject>(builtin::classes::Array)},
};

} // namespace

} // namespace razuvez
