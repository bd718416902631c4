// for-in and for-each enumeration. A primitive other than a namespace
// enumerates the prototype of its class.

#include "vm/core/MethodEnv.h"
#include "vm/core/Namespace.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmObject.h"

namespace razuvez {

namespace {

constexpr int32_t kErrConvertNullToObject = 1009;
constexpr int32_t kErrConvertUndefinedToObject = 1010;

} // namespace

// Any value but undefined is reported as null, so callers test for the two first.
void MethodEnv::throwNullOrUndefined(Atom value)
{
    toplevel()->throwTypeError(value == undefinedAtom ? kErrConvertUndefinedToObject : kErrConvertNullToObject);
}

// Index 0 starts an enumeration and a result of 0 ends it, so usable positions begin at 1. Null
// and undefined simply have nothing to enumerate here, while nextName() and nextValue() raise an
// error for them.
int32_t MethodEnv::hasNext(Atom value, int32_t index)
{
    if (index < 0 || isNullOrUndefined(value))
        return 0;
    if (isNamespaceAtom(value))
        return Namespace::nextNameIndex(index);
    if (isObjectAtom(value))
        return atomObject(value)->nextIndex(index);
    VmObject* prototype = toplevel()->protoOf(value);
    return prototype ? prototype->nextIndex(index) : 0;
}

Atom MethodEnv::nextName(Atom value, int32_t index)
{
    // The index is tested before the value: index 0 on null gives the null string and no error.
    if (index < 1)
        return nullStringAtom;
    if (isNullOrUndefined(value))
        throwNullOrUndefined(value);
    if (isNamespaceAtom(value))
        return atomNamespace(value)->nameAt(core(), index);
    if (isObjectAtom(value))
        return atomObject(value)->nameAtIndex(index);
    VmObject* prototype = toplevel()->protoOf(value);
    return prototype ? prototype->nameAtIndex(index) : undefinedAtom;
}

Atom MethodEnv::nextValue(Atom value, int32_t index)
{
    // The order of tests is that of nextName(), but an index below 1 gives undefined here.
    if (index < 1)
        return undefinedAtom;
    if (isNullOrUndefined(value))
        throwNullOrUndefined(value);
    if (isNamespaceAtom(value))
        return atomNamespace(value)->valueAt(index);
    if (isObjectAtom(value))
        return atomObject(value)->valueAtIndex(index);
    VmObject* prototype = toplevel()->protoOf(value);
    return prototype ? prototype->valueAtIndex(index) : undefinedAtom;
}

// Both parameters are the loop's state and are passed back in unchanged for the next step. Suppose
// an object has one property and its delegate another: the first call leaves the value alone and
// sets the index, the second finds the object used up, switches the value to the delegate and
// returns its first index, and the third ends with null.
bool MethodEnv::nextForInIndex(Atom& value, int32_t& index)
{
    if (index < 0)
        return false;
    if (isNullOrUndefined(value)) {
        index = 0;
        value = nullObjectAtom;
        return false;
    }
    VmObject* chain = nullptr;
    if (isObjectAtom(value)) {
        VmObject* object = atomObject(value);
        index = object->nextIndex(index);
        chain = object->delegate();
    } else {
        // The primitive stays the loop value until its prototype's own
        // properties are used up.
        VmObject* prototype = toplevel()->protoOf(value);
        index = prototype ? prototype->nextIndex(index) : 0;
        // Once the value has been switched to an object of this chain, later calls take the object
        // branch above.
        chain = prototype ? prototype->delegate() : nullptr;
    }
    for (; index == 0 && chain; chain = chain->delegate()) {
        value = chain->toAtom();
        // Each delegate is enumerated from its own start, hence the 0. One without enumerable
        // properties answers 0 and the loop goes on to the next.
        index = chain->nextIndex(0);
    }
    if (index == 0)
        value = nullObjectAtom;
    return index != 0;
}

} // namespace razuvez
