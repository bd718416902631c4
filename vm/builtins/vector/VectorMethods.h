#pragma once

// The script half of the vector classes' methods, the same for every
// element type but for the machine form of their values: copies between
// vectors of one type move storage directly, other sources are read by
// index and converted.

#include <cstdint>

#include "vm/builtins/vector/VectorMutators.h"

namespace razuvez {

class ClassClosure;
class MethodEnv;
class VmObject;
class String;
class Toplevel;

template <class Instance>
class VectorMethods {
public:
    using Value = typename VectorMutators<Instance>::Value;

    // join(",").
    static String* toString(Instance* self, MethodEnv* env);
    // Each element's text; a null separator reads "null".
    static String* join(Instance* self, String* separator, MethodEnv* env);
    // -1 when absent; Numbers never find NaN and find -0 as 0, Object-kind
    // vectors compare strictly.
    static double indexOf(Instance* self, Value value, double from, MethodEnv* env);
    static double lastIndexOf(Instance* self, Value value, double from, MethodEnv* env);
    static Instance* slice(Instance* self, double start, double end, MethodEnv* env);
    // Changes the length of a fixed vector too.
    static Instance* splice(Instance* self, double start, double deleteCount, const Atom* items, int32_t count,
                            MethodEnv* env);
    // Without compatibility bit 3 every further item goes in at this
    // vector's own length, in front of the items before it.
    static Instance* concat(Instance* self, const Atom* items, int32_t count, MethodEnv* env);

    // Undefined and null elements give nothing, the others the text of
    // their own toLocaleString().
    static String* toLocaleString(Instance* self, MethodEnv* env);
    static bool every(Instance* self, VmObject* callback, Atom thisObject, MethodEnv* env);
    // TypeError 1034 for a callback that is no function (null passes).
    static bool some(Instance* self, Atom callback, Atom thisObject, MethodEnv* env);
    static Atom forEach(Instance* self, VmObject* callback, Atom thisObject, MethodEnv* env);
    // The mapped vector under compatibility bit 12, else undefined after the
    // mapping has run.
    static Atom map(Instance* self, VmObject* callback, Atom thisObject, MethodEnv* env);
    static Instance* filter(Instance* self, VmObject* callback, Atom thisObject, MethodEnv* env);
    // In place; the vector itself whatever the sort answers.
    static Instance* sort(Instance* self, Atom sortBehavior, MethodEnv* env);

    // ---- Private members -------------------------------------------------------

    // A vector of this type, element i the callback's answer for element i
    // (read when its turn comes, so a callback that shortens the vector
    // makes a later read raise RangeError 1125).
    static Atom mapNative(Instance* self, VmObject* callback, Atom thisObject, MethodEnv* env);
    // The elements for which the callback answers true itself.
    static Atom filterNative(Instance* self, VmObject* callback, Atom thisObject, MethodEnv* env);

    static Atom sliceNative(Instance* self, double start, double end, MethodEnv* env);
    static Atom spliceNative(Instance* self, Atom start, Atom deleteCount, Atom items, MethodEnv* env);
    static Atom concatNative(Instance* self, Atom items, MethodEnv* env);
    // A position argument: negative counts from the end, NaN is 0,
    // beyond the end is the end.
    static uint32_t clamp(Instance* self, double value, uint32_t length, MethodEnv* env);
    // A vector of this kind (Object-kind: any Vector.<*>) or null; TypeError
    // 1034 otherwise.
    static Instance* castToThisType(ClassClosure* self, Atom value, MethodEnv* env);
    // An empty vector of the receiver's own type.
    static Instance* newThisType(Instance* self, MethodEnv* env);
    // Does not look at the fixed flag; the caller keeps insertPoint +
    // deleteCount within the length.
    static void spliceHelper(Instance* self, uint32_t insertPoint, uint32_t insertCount, uint32_t deleteCount,
                             Atom source, uint32_t offset, MethodEnv* env);

    // The vector itself; TypeError 1034 for anything else.
    static Instance* castOrRaise(Toplevel* toplevel, Atom value);
    // Null and undefined give null: callbacks run with that receiver.
    static Atom callbackReceiver(Atom thisObject) { return isNullOrUndefined(thisObject) ? nullObjectAtom : thisObject; }

private:
    static uint32_t clampPosition(double value, uint32_t length);
    static Value read(Instance* self, uint32_t index);
    static bool same(Instance* self, Value element, Value value);
    static Instance* spliceItems(Instance* self, double start, double deleteCount, Atom items);
};

extern template class VectorMethods<IntVectorObject>;
extern template class VectorMethods<UIntVectorObject>;
extern template class VectorMethods<DoubleVectorObject>;
extern template class VectorMethods<ObjectVectorObject>;

} // namespace razuvez
