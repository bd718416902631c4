/*
 * Carries out the script-visible array operations on a receiver passed as an atom. Most natives
 * unwrap the atom, let an array's own dense routine try the job, and otherwise read the length
 * once and work index by index. Those index loops move elements in the direction that reads a slot
 * before it is overwritten, and they write the new length last. The callback natives share one
 * loop and differ only in which field of its outcome they return, while sorting is handed to
 * ArraySorter. Nothing is kept between calls; toplevel and core come from the method environment.
 */
#include "vm/builtins/ArrayAlgorithms.h"

#include <algorithm>
#include <cmath>

#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ArraySorter.h"
#include "vm/core/CompatibilityFlags.h"
#include "vm/core/MathUtils.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

constexpr int32_t kErrMethodClosureWithThis = 1510;

// A primitive receiver comes back as null, so callers need one test before they touch properties.
VmObject* objectOrNull(Atom value) { return isObjectAtom(value) ? atomObject(value) : nullptr; }
ArrayObject* arrayOrNull(Atom value) { return isObjectAtom(value) ? atomObject(value)->asArrayObject() : nullptr; }
ArrayObject* newArray(MethodEnv* env, uint32_t capacity) { return ArrayClass::of(env->toplevel())->newArray(capacity); }

// A start or end given as a Number: from the end when negative, NaN as 0.
uint32_t clampStart(double x, uint32_t length)
{
    // NaN needs its own exit: it compares false with everything and would reach the cast to
    // uint32_t, which is undefined for it.
    if (std::isnan(x))
        return 0;
    // Clamping comes before the cast, so infinities and huge values are in range by then, and the
    // fraction is cut last. With length 5, -2 gives 3, -1.5 gives 3.5 and then 3, and 9 gives 5.
    const double clamped = x < 0 ? std::max(double(length) + x, 0.0) : std::min(x, double(length));
    return uint32_t(clamped);
}

// A start given as an int, from the end when negative.
int64_t clampInt(int32_t i, uint32_t length)
{
    // The sum is taken in 64 bits because a length may exceed the int32 range. With length 5, -2
    // gives 3 and -9 gives 0; a start past the end gives the length itself, one past the last
    // index.
    if (i < 0)
        return std::max(int64_t(length) + i, int64_t(0));
    return std::min(int64_t(i), int64_t(length));
}

// An integer atom as it stands, any other value as ToInteger of its Number.
double integerOf(VmCore* core, Atom value)
{
    if (isIntAtom(value))
        return double(atomInt(value));
    return MathUtils::toIntegerValue(core->convertToNumber(value));
}

// Falls back to pushing one by one when the dense copy declines. That path pushes a value for
// every index below the length, so later elements keep their offset even when the source has gaps.
void appendElements(ArrayObject* result, ArrayObject* source)
{
    if (result->tryConcatDense(source))
        return;
    const uint32_t length = source->getLengthProperty();
    for (uint32_t i = 0; i < length; ++i) {
        const Atom value = source->getByIndex(i);
        result->push(&value, 1);
    }
}

// The callback statics share one loop; each decides per answer whether the
// loop ends.
enum class CallbackKind { Every, Filter, ForEach, Map, Some };

// finishedEarly means that a callback answer settled the outcome: a failure for Every, a hit for
// Some. result is set for Filter and Map alone.
struct CallbackRun {
    bool finishedEarly = false;
    ArrayObject* result = nullptr;
};

// Without a callback or an object receiver the loop never runs, so every answers true, some false,
// and filter and map an empty array rather than null.
CallbackRun runCallbacks(MethodEnv* env, CallbackKind kind, Atom o, VmObject* callback, Atom thisObject)
{
    CallbackRun run;
    if (kind == CallbackKind::Filter || kind == CallbackKind::Map)
        run.result = newArray(env, 0);
    VmObject* object = objectOrNull(o);
    if (!callback || !object)
        return run;
    // A method closure already carries its own receiver, so a separate this object is refused with
    // a TypeError. Map is exempt from this check.
    if (kind != CallbackKind::Map && callback->asMethodClosure() && !isNull(thisObject))
        env->toplevel()->throwTypeError(kErrMethodClosureWithThis);
    // The length is fixed before the first call: elements a callback appends are not visited,
    // while changes to indices still ahead are seen, as each is read just before its call.
    const uint32_t length = object->getLengthProperty();
    for (uint32_t i = 0; i < length; ++i) {
        const Atom item = object->getByIndex(i);
        // Slot 0 is the this value and is not counted, hence four slots but an argument count of
        // 3: item, index, receiver.
        Atom argv[4] = {thisObject, item, intAtom(i), o};
        const Atom answer = callback->call(3, argv);
        switch (kind) {
        case CallbackKind::Every:
            // Only the Boolean true passes. A truthy answer such as 1 ends Every, and likewise
            // does not count for Some or Filter.
            if (answer != trueAtom) {
                run.finishedEarly = true;
                return run;
            }
            break;
        case CallbackKind::Some:
            if (answer == trueAtom) {
                run.finishedEarly = true;
                return run;
            }
            break;
        case CallbackKind::Filter:
            // Pushes the item read before the call, even if the callback has since replaced that
            // element.
            if (answer == trueAtom)
                run.result->push(&item, 1);
            break;
        case CallbackKind::Map: run.result->push(&answer, 1); break;
        case CallbackKind::ForEach: break;
        }
    }
    return run;
}

uint16_t compatibilityOf(MethodEnv* env) { return env->core()->currentContextFlags()->word(); }

} // namespace

Atom ArrayAlgorithms::_pop(VmObject*, Atom o, MethodEnv*)
{
    VmObject* object = objectOrNull(o);
    if (!object)
        return undefinedAtom;
    if (ArrayObject* array = object->asArrayObject())
        return array->pop();
    const uint32_t length = object->getLengthProperty();
    if (length == 0) {
        object->setLengthProperty(0);
        return undefinedAtom;
    }
    const Atom value = object->getByIndex(length - 1);
    // The element is deleted explicitly because on a plain object a smaller length does not by
    // itself remove an indexed property.
    object->deleteByIndex(length - 1);
    object->setLengthProperty(length - 1);
    return value;
}

Atom ArrayAlgorithms::_reverse(VmObject*, Atom o, MethodEnv*)
{
    VmObject* object = objectOrNull(o);
    if (!object)
        return o;
    ArrayObject* array = object->asArrayObject();
    if (array && array->tryReverseDense())
        return o;
    const uint32_t length = object->getLengthProperty();
    // For length 0, j wraps to the largest uint32_t, and the length test keeps the body from
    // running. With length 5 the pairs 0 and 4, then 1 and 3, are swapped and the middle stays.
    for (uint32_t i = 0, j = length - 1; length > 0 && i < j; ++i, --j) {
        const Atom a = object->getByIndex(i);
        const Atom b = object->getByIndex(j);
        object->setByIndex(i, b);
        object->setByIndex(j, a);
    }
    return o;
}

ArrayObject* ArrayAlgorithms::_concat(VmObject*, Atom o, ArrayObject* args, MethodEnv* env)
{
    VmObject* object = objectOrNull(o);
    const uint32_t argc = args ? args->getLengthProperty() : 0;
    // The count is only the initial capacity. It is summed in 64 bits so that several long arrays
    // cannot wrap it to a small number, then capped for the call.
    uint64_t count = object ? object->getLengthProperty() : 0;
    for (uint32_t i = 0; i < argc; ++i) {
        ArrayObject* argument = arrayOrNull(args->getByIndex(i));
        count += argument ? argument->getLengthProperty() : 1;
    }
    ArrayObject* result = newArray(env, uint32_t(std::min<uint64_t>(count, UINT32_MAX)));
    if (ArrayObject* array = arrayOrNull(o))
        appendElements(result, array);
    for (uint32_t i = 0; i < argc; ++i) {
        const Atom argument = args->getByIndex(i);
        // Array arguments are spread by one level; an array nested inside one is appended as a
        // single element.
        if (ArrayObject* array = arrayOrNull(argument))
            appendElements(result, array);
        else
            result->push(&argument, 1);
    }
    return result;
}

Atom ArrayAlgorithms::_shift(VmObject*, Atom o, MethodEnv*)
{
    VmObject* object = objectOrNull(o);
    if (!object)
        return undefinedAtom;
    Atom value = undefinedAtom;
    ArrayObject* array = object->asArrayObject();
    if (array && array->tryShiftDense(value))
        return value;
    const uint32_t length = object->getLengthProperty();
    if (length == 0) {
        object->setLengthProperty(0);
        return undefinedAtom;
    }
    value = object->getByIndex(0);
    // Ascending order reads each element before its slot is overwritten: a, b, c becomes b, c, c,
    // and the delete below drops the stale last one. Writing the test as i + 1 avoids subtracting
    // from the length.
    for (uint32_t i = 0; i + 1 < length; ++i)
        object->setByIndex(i, object->getByIndex(i + 1));
    object->deleteByIndex(length - 1);
    object->setLengthProperty(length - 1);
    return value;
}

ArrayObject* ArrayAlgorithms::_slice(VmObject*, Atom o, double a, double b, MethodEnv* env)
{
    VmObject* object = objectOrNull(o);
    if (!object)
        return nullptr;
    const uint32_t length = object->getLengthProperty();
    const uint32_t start = clampStart(a, length);
    // Raising the end to at least the start keeps end - start from wrapping; a start of 3 with an
    // end of 1 gives an empty array.
    const uint32_t end = std::max(clampStart(b, length), start);
    ArrayObject* result = newArray(env, end - start);
    for (uint32_t i = 0; i < end - start; ++i)
        result->setByIndex(i, object->getByIndex(start + i));
    return result;
}

uint32_t ArrayAlgorithms::_unshift(VmObject*, Atom o, ArrayObject* args, MethodEnv* env)
{
    ArrayObject* array = arrayOrNull(o);
    const uint32_t argc = args ? args->getLengthProperty() : 0;
    if (!array) {
        CompiledFrame frame(env);
        return unshiftGeneric(frame, o, args, argc);
    }
    if (!args || !array->tryUnshiftArrayDense(args)) {
        // Inserting from the last argument to the first keeps their order: x, y before a goes in
        // as y, then x, giving x, y, a. With null args argc is 0, so args is not dereferenced.
        for (uint32_t i = argc; i-- > 0;) {
            const Atom value = args->getByIndex(i);
            array->unshift(&value, 1);
        }
    }
    return array->getLengthProperty();
}

ArrayObject* ArrayAlgorithms::_splice(VmObject*, Atom o, ArrayObject* args, MethodEnv* env)
{
    VmObject* object = objectOrNull(o);
    const uint32_t argc = args ? args->getLengthProperty() : 0;
    if (argc == 0 || !object)
        return nullptr;
    VmCore* core = env->core();
    const uint32_t length = object->getLengthProperty();
    const double first = integerOf(core, args->getByIndex(0));
    const uint32_t start = uint32_t(first < 0 ? std::max(double(length) + first, 0.0) : std::min(first, double(length)));
    // With a single argument everything from start on is removed. start never exceeds length, so
    // the subtraction cannot wrap.
    uint32_t deleteCount = length - start;
    if (argc >= 2) {
        const double second = integerOf(core, args->getByIndex(1));
        const uint32_t asked = second < 0 ? 0 : uint32_t(VmCore::doubleToInt32(second));
        deleteCount = std::min(asked, length - start);
    }
    const uint32_t insertCount = argc > 2 ? argc - 2 : 0;
    ArrayObject* array = object->asArrayObject();
    if (array) {
        if (ArrayObject* removed = array->trySpliceDense(start, insertCount, deleteCount, args, 2))
            return removed;
    }
    // The removed elements must be saved before the tail moves over them.
    ArrayObject* removed = newArray(env, deleteCount);
    for (uint32_t i = 0; i < deleteCount; ++i)
        removed->setByIndex(i, object->getByIndex(start + i));
    // Signed distance the tail travels. Length 5, start 1, two deleted and one inserted gives -1:
    // indices 3 and 4 move to 2 and 3, index 4 is deleted, and the length becomes 4.
    const int64_t shift = int64_t(insertCount) - deleteCount;
    if (shift < 0) {
        for (uint32_t k = start + deleteCount; k < length; ++k)
            object->setByIndex(uint32_t(k + shift), object->getByIndex(k));
        for (uint32_t k = uint32_t(length + shift); k < length; ++k)
            object->deleteByIndex(k);
    } else if (start + deleteCount < length) {
        // A growing tail moves from its end downwards so that no unread element is overwritten.
        // Length 4, start 1, one deleted and three inserted gives a shift of 2: 3 goes to 5, then
        // 2 to 4, leaving 1 to 3 for the new values.
        for (uint32_t k = length; k-- > start + deleteCount;)
            object->setByIndex(uint32_t(k + shift), object->getByIndex(k));
    }
    for (uint32_t j = 0; j < insertCount; ++j)
        object->setByIndex(start + j, args->getByIndex(j + 2));
    object->setLengthProperty(uint32_t(length + shift));
    return removed;
}

Atom ArrayAlgorithms::_sort(VmObject*, Atom o, ArrayObject* args, MethodEnv* env)
{
    // Only sort passes on the compatibility flags of the current context; sortOn does not take
    // them.
    return ArraySorter::sort(env->toplevel(), o, args, compatibilityOf(env));
}

Atom ArrayAlgorithms::_sortOn(VmObject*, Atom o, Atom names, Atom options, MethodEnv* env)
{
    return ArraySorter::sortOn(env->toplevel(), o, names, options);
}

int32_t ArrayAlgorithms::_indexOf(VmObject*, Atom o, Atom searchElement, int32_t fromIndex, MethodEnv* env)
{
    VmObject* object = objectOrNull(o);
    if (!object)
        return -1;
    VmCore* core = env->core();
    const uint32_t length = object->getLengthProperty();
    // A start at or past the end equals the length after clamping, so the loop is skipped and the
    // answer is -1.
    for (int64_t i = clampInt(fromIndex, length); i < length; ++i) {
        if (core->strictEquals(object->getByIndex(uint32_t(i)), searchElement) == trueAtom)
            return int32_t(i);
    }
    return -1;
}

int32_t ArrayAlgorithms::_lastIndexOf(VmObject*, Atom o, Atom searchElement, int32_t fromIndex, MethodEnv* env)
{
    VmObject* object = objectOrNull(o);
    if (!object)
        return -1;
    VmCore* core = env->core();
    const uint32_t length = object->getLengthProperty();
    int64_t i = clampInt(fromIndex, length);
    // Steps back from one past the end to the last element. For an empty receiver this gives -1,
    // which the signed index can hold and which skips the loop.
    if (i == length)
        i = int64_t(length) - 1;
    for (; i >= 0; --i) {
        if (core->strictEquals(object->getByIndex(uint32_t(i)), searchElement) == trueAtom)
            return int32_t(i);
    }
    return -1;
}

bool ArrayAlgorithms::_every(VmObject*, Atom o, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    return !runCallbacks(env, CallbackKind::Every, o, callback, thisObject).finishedEarly;
}

ArrayObject* ArrayAlgorithms::_filter(VmObject*, Atom o, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    return runCallbacks(env, CallbackKind::Filter, o, callback, thisObject).result;
}

void ArrayAlgorithms::_forEach(VmObject*, Atom o, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    runCallbacks(env, CallbackKind::ForEach, o, callback, thisObject);
}

ArrayObject* ArrayAlgorithms::_map(VmObject*, Atom o, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    return runCallbacks(env, CallbackKind::Map, o, callback, thisObject).result;
}

bool ArrayAlgorithms::_some(VmObject*, Atom o, VmObject* callback, Atom thisObject, MethodEnv* env)
{
    return runCallbacks(env, CallbackKind::Some, o, callback, thisObject).finishedEarly;
}

// ---- Generic push and unshift ---------------------------------------------------------

uint32_t ArrayAlgorithms::pushGeneric(CompiledFrame& frame, Atom o, const Atom* values, uint32_t count)
{
    const Multiname length = frame.publicName("length");
    const uint32_t n = frame.toUint32(frame.getProperty(length, o));
    for (uint32_t i = 0; i < count; ++i)
        aotSetIndexUint(frame.link(), n + i, o, values[i]);
    // Added as a double, so the stored length does not wrap at the uint32_t limit.
    frame.setProperty(length, o, frame.toAtom(double(n) + count));
    return n + count;
}

uint32_t ArrayAlgorithms::unshiftGeneric(CompiledFrame& frame, Atom o, ArrayObject* args, uint32_t count)
{
    const Multiname length = frame.publicName("length");
    const uint32_t n = frame.toUint32(frame.getProperty(length, o));
    // Runs downwards so that each element is read before its slot is reused: with 3 elements and a
    // count of 2, index 2 goes to 4, 1 to 3 and 0 to 2.
    for (uint32_t k = n; k > 0; --k) {
        if (aotIn(frame.link(), intAtom(k - 1), o))
            aotSetIndexUint(frame.link(), k - 1 + count, o, aotGetIndexUint(frame.link(), k - 1, o));
        else if (VmObject* object = objectOrNull(o))
            object->deleteByIndex(k - 1 + count);
    }
    for (uint32_t i = 0; i < count; ++i)
        aotSetIndexUint(frame.link(), i, o, args->getByIndex(i));
    frame.setProperty(length, o, frame.toAtom(double(n) + count));
    return n + count;
}

} // namespace razuvez
