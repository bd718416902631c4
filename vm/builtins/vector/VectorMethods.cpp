/*
 * Carries out the non-mutating and splicing methods of the four vector kinds as templates over the
 * instance type. Positions given by scripts pass through clampPosition, which makes them valid
 * before any element is touched. Slice, splice and concat build their results with newThisType and
 * move elements through spliceHelper, whereas map and filter store elements one by one. The
 * iteration methods that only call back or sort hand over to ArrayAlgorithms. The variadic splice
 * and concat first pack their arguments into an Array and then share the path of the private
 * versions.
 */
#include "vm/builtins/vector/VectorMethods.h"

#include <cmath>

#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayAlgorithms.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/GlobalFunctions.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

// Compatibility switch of concat's insertion point (bit 3).
constexpr int32_t kConcatAtEndSwitch = 504525;
// Compatibility switch of map's result (bit 12).
constexpr int32_t kMapResultSwitch = 574600;
constexpr int32_t kErrNullObject = 1009;
constexpr uint32_t kObjectVectorClassId = 11;

} // namespace

template <class Instance>
typename VectorMethods<Instance>::Value VectorMethods<Instance>::read(Instance* self, uint32_t index)
{
    // Object vectors yield atoms, the numeric kinds their raw values, so a search in a numeric
    // vector compares plain numbers.
    if constexpr (std::is_same_v<Instance, ObjectVectorObject>)
        return self->getAt(index);
    else
        return Instance::getAtUint(self, index);
}

template <class Instance>
bool VectorMethods<Instance>::same(Instance* self, Value element, Value value)
{
    // strictEquals answers with an atom, hence the comparison with trueAtom. In the numeric branch
    // a NaN element equals nothing, so searching for NaN gives -1.
    if constexpr (std::is_same_v<Instance, ObjectVectorObject>)
        return self->core()->strictEquals(element, value) == trueAtom;
    else
        return element == value;
}

// Maps a script position to 0..length, with negative values counted from the end. For length 5, -2
// gives 3, -9 gives 0, 2.9 gives 2 and 7 gives 5. The result can equal length, which is no
// element.
template <class Instance>
uint32_t VectorMethods<Instance>::clampPosition(double value, uint32_t length)
{
    // NaN fails every comparison below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    if (value < 0)
        return value + length < 0 ? 0 : uint32_t(value + length);
    if (value > length)
        return length;
    return uint32_t(value);
}

template <class Instance>
String* VectorMethods<Instance>::toString(Instance* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return join(self, frame.core()->internLatin1(","), env);
}

template <class Instance>
String* VectorMethods<Instance>::join(Instance* self, String* separator, MethodEnv* env)
{
    CompiledFrame frame(env);
    VmCore* core = frame.core();
    // A null separator is not the default comma but the text "null", as in a string conversion.
    String* between = separator ? separator : core->internLatin1("null");
    String* text = core->emptyString();
    const uint32_t length = self->getLength();
    for (uint32_t i = 0; i < length; ++i) {
        if (i > 0)
            text = core->concatStrings(text, between);
        text = core->concatStrings(text, frame.toString(self->getByIndex(i)));
    }
    return text;
}

template <class Instance>
double VectorMethods<Instance>::indexOf(Instance* self, Value value, double from, MethodEnv* env)
{
    CompiledFrame frame(env);
    const uint32_t length = self->getLength();
    // A start clamped to length skips the loop, which also covers the empty vector.
    for (uint32_t i = clampPosition(from, length); i < length; ++i) {
        if (same(self, read(self, i), value))
            return i;
    }
    return -1;
}

template <class Instance>
double VectorMethods<Instance>::lastIndexOf(Instance* self, Value value, double from, MethodEnv* env)
{
    CompiledFrame frame(env);
    const uint32_t length = self->getLength();
    // Signed and wider than the length, so that stepping below 0 ends the loop instead of wrapping
    // round.
    int64_t i = clampPosition(from, length);
    // The clamp may give length itself; the search then starts at the last element. For an empty
    // vector this makes i -1 and the loop does not run.
    if (i == length)
        i = int64_t(length) - 1;
    for (; i >= 0; --i) {
        if (same(self, read(self, uint32_t(i)), value))
            return double(i);
    }
    return -1;
}

// Constructs through the class object of self, so the result has the same element type. The array
// holds only the receiver slot, and the argument count is 0.
template <class Instance>
Instance* VectorMethods<Instance>::newThisType(Instance* self, MethodEnv*)
{
    Atom argv[] = {nullObjectAtom};
    return static_cast<Instance*>(atomObject(self->vectorClass()->construct(0, argv)));
}

template <class Instance>
void VectorMethods<Instance>::spliceHelper(Instance* self, uint32_t insertPoint, uint32_t insertCount,
                                           uint32_t deleteCount, Atom source, uint32_t offset, MethodEnv*)
{
    // A source of the same type is spliced in one storage operation; any other object is read
    // element by element below.
    if (self->core()->atomIsOfType(source, self->traits())) {
        self->spliceStorage(insertPoint, insertCount, deleteCount, static_cast<Instance*>(atomObject(source)), offset);
        return;
    }
    self->removeSlots(insertPoint, deleteCount);
    // The deletion has already been done here, so a null or non-object source deletes and inserts
    // nothing, whatever insertCount says.
    if (!isObjectAtom(source) || isNull(source))
        return;
    self->openSlots(insertPoint, insertCount);
    VmObject* from = atomObject(source);
    for (uint32_t i = 0; i < insertCount; ++i)
        self->setByIndex(insertPoint + i, from->getByIndex(offset + i));
}

template <class Instance>
uint32_t VectorMethods<Instance>::clamp(Instance*, double value, uint32_t length, MethodEnv*)
{
    return clampPosition(value, length);
}

// Object-kind vectors take any Vector.<*>, the others their own type.
template <class Instance>
Instance* VectorMethods<Instance>::castOrRaise(Toplevel* toplevel, Atom value)
{
    // The ids follow the order object, int, uint, double, from 11 to 14, and must agree with the
    // constants in VectorClass.cpp.
    uint32_t kindClassId = kObjectVectorClassId;
    if constexpr (std::is_same_v<Instance, IntVectorObject>)
        kindClassId = kObjectVectorClassId + 1;
    else if constexpr (std::is_same_v<Instance, UIntVectorObject>)
        kindClassId = kObjectVectorClassId + 2;
    else if constexpr (std::is_same_v<Instance, DoubleVectorObject>)
        kindClassId = kObjectVectorClassId + 3;
    auto* kind = static_cast<ClassClosure*>(toplevel->builtinClasses()->getOrCreateClass(kindClassId));
    return castToThisType(kind, value, nullptr);
}

template <class Instance>
Instance* VectorMethods<Instance>::castToThisType(ClassClosure* self, Atom value, MethodEnv*)
{
    return static_cast<Instance*>(atomObject(ClassClosure::coerceTo(self->toplevel(), value, self->instanceTraits())));
}

template <class Instance>
Atom VectorMethods<Instance>::sliceNative(Instance* self, double start, double end, MethodEnv* env)
{
    return slice(self, start, end, env)->toAtom();
}

template <class Instance>
Instance* VectorMethods<Instance>::slice(Instance* self, double start, double end, MethodEnv* env)
{
    CompiledFrame frame(env);
    const uint32_t length = self->getLength();
    const uint32_t s = clampPosition(start, length);
    uint32_t e = clampPosition(end, length);
    // An end before the start gives an empty result: slice(3, 1) copies 3 - 3 = 0 elements.
    if (e < s)
        e = s;
    Instance* result = newThisType(self, env);
    spliceHelper(result, 0, e - s, 0, self->toAtom(), s, env);
    return result;
}

template <class Instance>
Instance* VectorMethods<Instance>::spliceItems(Instance* self, double start, double deleteCount, Atom items)
{
    const uint32_t length = self->getLength();
    const uint32_t s = clampPosition(start, length);
    // Clamped against what remains after the start: with length 5 and start 3, a count of 10
    // becomes 2 and a count of -1 becomes 1.
    const uint32_t d = clampPosition(deleteCount, length - s);
    Instance* removed = newThisType(self, nullptr);
    // The removed elements are copied out before self changes, since the later splice overwrites
    // them.
    spliceHelper(removed, 0, d, 0, self->toAtom(), s, nullptr);
    if (isNull(items))
        self->toplevel()->throwTypeError(kErrNullObject);
    spliceHelper(self, s, atomObject(items)->getLengthProperty(), d, items, 0, nullptr);
    return removed;
}

template <class Instance>
Atom VectorMethods<Instance>::spliceNative(Instance* self, Atom start, Atom deleteCount, Atom items, MethodEnv* env)
{
    CompiledFrame frame(env);
    return spliceItems(self, frame.toNumber(start), frame.toNumber(deleteCount), items)->toAtom();
}

template <class Instance>
Instance* VectorMethods<Instance>::splice(Instance* self, double start, double deleteCount, const Atom* items,
                                          int32_t count, MethodEnv* env)
{
    CompiledFrame frame(env);
    ArrayObject* array = ArrayClass::of(frame.toplevel())->newArrayFromValues(items, uint32_t(count));
    return spliceItems(self, start, deleteCount, array->toAtom());
}

template <class Instance>
Atom VectorMethods<Instance>::concatNative(Instance* self, Atom items, MethodEnv* env)
{
    CompiledFrame frame(env);
    Instance* result = newThisType(self, env);
    spliceHelper(result, 0, self->getLength(), 0, self->toAtom(), 0, env);
    const bool atEnd = GlobalFunctions::compatSwitch(frame.toplevel(), kConcatAtEndSwitch);
    if (isNull(items))
        frame.toplevel()->throwTypeError(kErrNullObject);
    VmObject* list = atomObject(items);
    const uint32_t count = list->getLengthProperty();
    for (uint32_t i = 0; i < count; ++i) {
        Instance* item = castOrRaise(frame.toplevel(), list->getByIndex(i));
        if (!item)
            frame.toplevel()->throwTypeError(kErrNullObject);
        // With the switch off, each item goes in right after the elements of self, so later items
        // land before earlier ones: [a, b] with [c] and [d] gives a, b, d, c. With it on, the
        // result is a, b, c, d.
        const uint32_t point = atEnd ? result->getLength() : self->getLength();
        spliceHelper(result, point, item->getLength(), 0, item->toAtom(), 0, env);
    }
    return result->toAtom();
}

template <class Instance>
Instance* VectorMethods<Instance>::concat(Instance* self, const Atom* items, int32_t count, MethodEnv* env)
{
    CompiledFrame frame(env);
    ArrayObject* array = ArrayClass::of(frame.toplevel())->newArrayFromValues(items, uint32_t(count));
    return static_cast<Instance*>(atomObject(concatNative(self, array->toAtom(), env)));
}

template <class Instance>
String* VectorMethods<Instance>::toLocaleString(Instance* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    VmCore* core = frame.core();
    String* text = core->emptyString();
    const uint32_t length = self->getLength();
    for (uint32_t i = 0; i < length; ++i) {
        if (i > 0)
            text = core->concatStrings(text, core->internLatin1(","));
        const Atom element = self->getByIndex(i);
        // Null and undefined add no text but keep their separator, so 1, null, 2 gives "1,,2";
        // join converts them to text instead.
        if (isNullOrUndefined(element))
            continue;
        text = core->concatStrings(text, frame.toString(frame.callProperty(builtinName(frame, "toLocaleString"), element)));
    }
    return text;
}

template <class Instance>
bool VectorMethods<Instance>::every(Instance* self, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    CompiledFrame frame(env);
    return ArrayAlgorithms::_every(self->vectorClass(), self->toAtom(), callback, callbackReceiver(thisObject), env);
}

template <class Instance>
bool VectorMethods<Instance>::some(Instance* self, Atom callback, Atom thisObject, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The callback arrives here as an untyped atom, unlike in every and forEach, so it is coerced
    // to Function first, and a null atom is passed on as a null pointer.
    Traits* functionType = ClassClosure::builtinClass(frame.toplevel(), ClassClosure::kFunctionClassId)->instanceTraits();
    const Atom function = ClassClosure::coerceTo(frame.toplevel(), callback, functionType);
    return ArrayAlgorithms::_some(self->vectorClass(), self->toAtom(), isNull(function) ? nullptr : atomObject(function),
                                  callbackReceiver(thisObject), env);
}

template <class Instance>
Atom VectorMethods<Instance>::forEach(Instance* self, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    CompiledFrame frame(env);
    ArrayAlgorithms::_forEach(self->vectorClass(), self->toAtom(), callback, callbackReceiver(thisObject), env);
    return undefinedAtom;
}

template <class Instance>
Atom VectorMethods<Instance>::map(Instance* self, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The callbacks run whatever the switch says; it only decides whether the caller sees the new
    // vector or undefined.
    const Atom mapped = mapNative(self, callback, callbackReceiver(thisObject), env);
    return GlobalFunctions::compatSwitch(frame.toplevel(), kMapResultSwitch) ? mapped : undefinedAtom;
}

template <class Instance>
Instance* VectorMethods<Instance>::filter(Instance* self, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    CompiledFrame frame(env);
    return castOrRaise(frame.toplevel(), filterNative(self, callback, callbackReceiver(thisObject), env));
}

template <class Instance>
Instance* VectorMethods<Instance>::sort(Instance* self, Atom sortBehavior, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The sort helper expects its arguments as an array, so the single behaviour value is wrapped.
    // It works on self, which is returned.
    ArrayObject* args = ArrayClass::of(frame.toplevel())->newArrayFromValues(&sortBehavior, 1);
    ArrayAlgorithms::_sort(self->vectorClass(), self->toAtom(), args, env);
    return self;
}

template <class Instance>
Atom VectorMethods<Instance>::mapNative(Instance* self, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    Instance* result = newThisType(self, env);
    const uint32_t length = self->getLength();
    // Sized before the loop, so each store below hits an existing element.
    result->setLength(length);
    for (uint32_t i = 0; i < length; ++i) {
        // Slot 0 is the callback's this; the three counted arguments are element, index and
        // vector.
        Atom argv[] = {thisObject, self->getByIndex(i), intAtom(i), self->toAtom()};
        result->setByIndex(i, callback->call(3, argv));
    }
    return result->toAtom();
}

template <class Instance>
Atom VectorMethods<Instance>::filterNative(Instance* self, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    Instance* result = newThisType(self, env);
    const uint32_t length = self->getLength();
    for (uint32_t i = 0; i < length; ++i) {
        const Atom element = self->getByIndex(i);
        Atom argv[] = {thisObject, element, intAtom(i), self->toAtom()};
        // Only the Boolean true keeps an element: a callback returning 1 drops it. Storing at the
        // current length appends.
        if (callback->call(3, argv) == trueAtom)
            result->setByIndex(result->getLength(), element);
    }
    return result->toAtom();
}

// The template bodies are in this source file, so other units can link only against the kinds
// instantiated here.
template class VectorMethods<IntVectorObject>;
template class VectorMethods<UIntVectorObject>;
template class VectorMethods<DoubleVectorObject>;
template class VectorMethods<ObjectVectorObject>;

} // namespace razuvez
