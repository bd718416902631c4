/*
 * Adapts calls with untyped atoms to the typed vector code. Each function opens a CompiledFrame on
 * the caller's environment, casts the receiver, fills in absent arguments, converts the rest and
 * hands over to VectorMutators, VectorMethods or ArrayAlgorithms. The cast comes before argument
 * conversions that are separate statements, so a bad receiver is reported first there. Results in
 * machine form are boxed again where the function answers an atom.
 */
#include "vm/builtins/vector/VectorPrototype.h"

#include <limits>

#include "vm/builtins/ArrayAlgorithms.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

using std::is_same_v;

constexpr int32_t kErrNullObject = 1009;

// A null receiver casts to null, whose methods cannot be reached.
template <class Instance>
Instance* cast(CompiledFrame& frame, Atom self)
{
    // Another kind of object has already raised inside castOrRaise, so a null pointer here stands
    // only for a receiver that cast to null. Past this function the pointer can be used without a
    // test.
    Instance* v = VectorMethods<Instance>::castOrRaise(frame.toplevel(), self);
    if (!v)
        frame.toplevel()->throwTypeError(kErrNullObject);
    return v;
}

VmObject* asFunction(CompiledFrame& frame, Atom callback)
{
    // The coercion raises for a value that is no function, before any element is visited. A null
    // result becomes a null pointer, because atomObject is meant for atoms that hold an object.
    Traits* functionType = ClassClosure::builtinClass(frame.toplevel(), ClassClosure::kFunctionClassId)->instanceTraits();
    const Atom function = ClassClosure::coerceTo(frame.toplevel(), callback, functionType);
    return isNull(function) ? nullptr : atomObject(function);
}

// The value as the element type takes it: ToInt32, ToUint32, ToNumber, or
// undefined as null.
template <class Instance>
typename VectorMethods<Instance>::Value elementValue(CompiledFrame& frame, Atom value)
{
    // indexOf and lastIndexOf compare in the element's own form, so the searched value has to be
    // converted the same way. Looking for 3.7 in a Vector.<int> therefore looks for 3, and looking
    // for -1 in a Vector.<uint> looks for 4294967295.
    if constexpr (is_same_v<Instance, IntVectorObject>)
        return frame.toInt32(value);
    else if constexpr (is_same_v<Instance, UIntVectorObject>)
        return frame.toUint32(value);
    else if constexpr (is_same_v<Instance, DoubleVectorObject>)
        return frame.toNumber(value);
    else
        return value == undefinedAtom ? nullObjectAtom : value;
}

// The way back from elementValue, for functions that answer an atom. A uint takes its own path
// because a value above 2147483647 would turn negative as an int32_t.
template <class Instance>
Atom boxed(CompiledFrame& frame, typename VectorMethods<Instance>::Value value)
{
    if constexpr (is_same_v<Instance, IntVectorObject>)
        return intAtom(value);
    else if constexpr (is_same_v<Instance, UIntVectorObject>)
        return VmCore::atomFromUint32(value);
    else if constexpr (is_same_v<Instance, DoubleVectorObject>)
        return frame.toAtom(value);
    else
        return value;
}

// Packs loose arguments into one script Array, the form in which concatNative and _sort take them.
// The count must not be negative, as it is converted to unsigned.
ArrayObject* arrayOf(CompiledFrame& frame, const Atom* values, int32_t count)
{
    return ArrayClass::of(frame.toplevel())->newArrayFromValues(values, uint32_t(count));
}

} // namespace

// The items are passed on unconverted; the mutator converts each one as it stores it. The count
// must be zero or more, since a negative one would become a huge unsigned number.
template <class Instance>
uint32_t VectorPrototype<Instance>::push(Atom self, const Atom* items, int32_t count, MethodEnv* env)
{
    CompiledFrame frame(env);
    return VectorMutators<Instance>::push(cast<Instance>(frame, self), items, uint32_t(count), env);
}

template <class Instance>
String* VectorPrototype<Instance>::toString(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return VectorMethods<Instance>::toString(cast<Instance>(frame, self), env);
}

template <class Instance>
String* VectorPrototype<Instance>::toLocaleString(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return VectorMethods<Instance>::toLocaleString(cast<Instance>(frame, self), env);
}

template <class Instance>
String* VectorPrototype<Instance>::join(Atom self, Atom separator, MethodEnv* env)
{
    CompiledFrame frame(env);
    Instance* v = cast<Instance>(frame, self);
    // The comma has to be filled in here, because VectorMethods::join would print a null separator
    // as the word "null". Any other separator is turned into text before the elements are read.
    String* text = isNullOrUndefined(separator) ? frame.core()->internLatin1(",") : frame.toString(separator);
    return VectorMethods<Instance>::join(v, text, env);
}

template <class Instance>
Instance* VectorPrototype<Instance>::concat(Atom self, const Atom* items, int32_t count, MethodEnv* env)
{
    CompiledFrame frame(env);
    Instance* v = cast<Instance>(frame, self);
    // concatNative answers an atom, so the result is unwrapped and cast without a check; this
    // relies on it being a vector of the receiver's type.
    return static_cast<Instance*>(
        atomObject(VectorMethods<Instance>::concatNative(v, arrayOf(frame, items, count)->toAtom(), env)));
}

template <class Instance>
bool VectorPrototype<Instance>::every(Atom self, Atom callback, Atom thisObject, MethodEnv* env)
{
    CompiledFrame frame(env);
    Instance* v = cast<Instance>(frame, self);
    // Runs the algorithm shared with Array, which takes the vector as an atom together with its
    // class. An absent thisObject is passed as null.
    return ArrayAlgorithms::_every(v->vectorClass(), v->toAtom(), asFunction(frame, callback),
                                   VectorMethods<Instance>::callbackReceiver(thisObject), env);
}

template <class Instance>
Instance* VectorPrototype<Instance>::filter(Atom self, Atom callback, Atom thisObject, MethodEnv* env)
{
    CompiledFrame frame(env);
    Instance* v = cast<Instance>(frame, self);
    // Calls filterNative directly, since the callback has already been coerced. The unchecked cast
    // relies on the result having the receiver's type.
    return static_cast<Instance*>(atomObject(VectorMethods<Instance>::filterNative(
        v, asFunction(frame, callback), VectorMethods<Instance>::callbackReceiver(thisObject), env)));
}

template <class Instance>
Atom VectorPrototype<Instance>::forEach(Atom self, Atom callback, Atom thisObject, MethodEnv* env)
{
    CompiledFrame frame(env);
    Instance* v = cast<Instance>(frame, self);
    ArrayAlgorithms::_forEach(v->vectorClass(), v->toAtom(), asFunction(frame, callback),
                              VectorMethods<Instance>::callbackReceiver(thisObject), env);
    // The answer of _forEach is dropped, so script sees undefined.
    return undefinedAtom;
}

template <class Instance>
double VectorPrototype<Instance>::indexOf(Atom self, Atom value, Atom from, MethodEnv* env)
{
    CompiledFrame frame(env);
    Instance* v = cast<Instance>(frame, self);
    return VectorMethods<Instance>::indexOf(v, elementValue<Instance>(frame, value), frame.toNumber(from), env);
}

template <class Instance>
double VectorPrototype<Instance>::lastIndexOf(Atom self, Atom value, Atom from, MethodEnv* env)
{
    CompiledFrame frame(env);
    Instance* v = cast<Instance>(frame, self);
    // An absent start means searching back from the last element. Converting it would not do: null
    // would become 0 and undefined NaN, so infinity is used, which lies beyond the end of any
    // vector.
    const double start = isNullOrUndefined(from) ? std::numeric_limits<double>::infinity() : frame.toNumber(from);
    return VectorMethods<Instance>::lastIndexOf(v, elementValue<Instance>(frame, value), start, env);
}

template <class Instance>
Atom VectorPrototype<Instance>::map(Atom self, Atom callback, Atom thisObject, MethodEnv* env)
{
    CompiledFrame frame(env);
    Instance* v = cast<Instance>(frame, self);
    // Goes to mapNative and not to VectorMethods::map, whose answer depends on a compatibility
    // bit.
    return VectorMethods<Instance>::mapNative(v, asFunction(frame, callback),
                                              VectorMethods<Instance>::callbackReceiver(thisObject), env);
}

template <class Instance>
Atom VectorPrototype<Instance>::pop(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // An empty vector gives a boxed 0 for the numeric kinds and undefined for the Object kind.
    return boxed<Instance>(frame, VectorMutators<Instance>::pop(cast<Instance>(frame, self), env));
}

template <class Instance>
Instance* VectorPrototype<Instance>::reverse(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    Instance* v = cast<Instance>(frame, self);
    VectorMutators<Instance>::reverse(v, env);
    // The same object that was passed in, reversed in place, so script can chain calls on it.
    return v;
}

template <class Instance>
Atom VectorPrototype<Instance>::shift(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return boxed<Instance>(frame, VectorMutators<Instance>::shift(cast<Instance>(frame, self), env));
}

template <class Instance>
Instance* VectorPrototype<Instance>::slice(Atom self, Atom start, Atom end, MethodEnv* env)
{
    CompiledFrame frame(env);
    Instance* v = cast<Instance>(frame, self);
    const double from = isNullOrUndefined(start) ? 0 : frame.toNumber(start);
    // An absent end becomes the largest int32, which is cut down to the length later. For five
    // elements, slice(2) runs from 2 to 5 and gives three elements.
    const double to = isNullOrUndefined(end) ? 2147483647 : frame.toNumber(end);
    return VectorMethods<Instance>::slice(v, from, to, env);
}

template <class Instance>
bool VectorPrototype<Instance>::some(Atom self, Atom callback, Atom thisObject, MethodEnv* env)
{
    CompiledFrame frame(env);
    Instance* v = cast<Instance>(frame, self);
    return ArrayAlgorithms::_some(v->vectorClass(), v->toAtom(), asFunction(frame, callback),
                                  VectorMethods<Instance>::callbackReceiver(thisObject), env);
}

template <class Instance>
Atom VectorPrototype<Instance>::sort(Atom self, Atom compare, MethodEnv* env)
{
    CompiledFrame frame(env);
    Instance* v = cast<Instance>(frame, self);
    // The compare argument is wrapped even when it is undefined, so _sort gets an array of one
    // entry in every case. Its answer is returned as it is, whereas VectorMethods::sort answers
    // the vector.
    return ArrayAlgorithms::_sort(v->vectorClass(), v->toAtom(), arrayOf(frame, &compare, 1), env);
}

template <class Instance>
Instance* VectorPrototype<Instance>::splice(Atom self, Atom start, Atom deleteCount, const Atom* items, int32_t count,
                                            MethodEnv* env)
{
    CompiledFrame frame(env);
    Instance* v = cast<Instance>(frame, self);
    // The items stay atoms, while both positions are passed as Numbers and still need clamping to
    // the length.
    return VectorMethods<Instance>::splice(v, frame.toNumber(start), frame.toNumber(deleteCount), items, count, env);
}

template <class Instance>
uint32_t VectorPrototype<Instance>::unshift(Atom self, const Atom* items, int32_t count, MethodEnv* env)
{
    CompiledFrame frame(env);
    return VectorMutators<Instance>::unshift(cast<Instance>(frame, self), items, uint32_t(count), env);
}

// The header declares these four as extern templates, so users of it link against the code
// generated here. A further element type needs a line in both places.
template class VectorPrototype<IntVectorObject>;
template class VectorPrototype<UIntVectorObject>;
template class VectorPrototype<DoubleVectorObject>;
template class VectorPrototype<ObjectVectorObject>;

} // namespace razuvez
