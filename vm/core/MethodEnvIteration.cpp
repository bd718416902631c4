// for-in and for-each enumeration. Primitives other than namespaces
// enumerate their class's prototype, which needs the builtin class objects.

#include <cstdio>
#include <cstdlib>

#include "vm/core/MethodEnv.h"
#include "vm/core/Namespace.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmObject.h"

namespace razuvez {

namespace {

constexpr int32_t kErrConvertNullToObject = 1009;
constexpr int32_t kErrConvertUndefinedToObject = 1010;

[[noreturn]] void stopWithoutClassPrototypes(const char* what)
{
    std::fprintf(stderr, "Unsupported: %s of a primitive needs the builtin class prototypes\n", what);
    std::abort();
}

} // namespace

void MethodEnv::throwNullOrUndefined(Atom value)
{
    toplevel()->throwTypeError(value == undefinedAtom ? kErrConvertUndefinedToObject : kErrConvertNullToObject);
}

int32_t MethodEnv::hasNext(Atom value, int32_t index)
{
    if (index < 0 || isNullOrUndefined(value))
        return 0;
    if (isNamespaceAtom(value))
        return Namespace::nextNameIndex(index);
    if (isObjectAtom(value))
        return atomObject(value)->nextIndex(index);
    stopWithoutClassPrototypes("an enumeration");
}

Atom MethodEnv::nextName(Atom value, int32_t index)
{
    if (index < 1)
        return nullStringAtom;
    if (isNullOrUndefined(value))
        throwNullOrUndefined(value);
    if (isNamespaceAtom(value))
        return atomNamespace(value)->nameAt(core(), index);
    if (isObjectAtom(value))
        return atomObject(value)->nameAtIndex(index);
    stopWithoutClassPrototypes("an enumeration");
}

Atom MethodEnv::nextValue(Atom value, int32_t index)
{
    if (index < 1)
        return undefinedAtom;
    if (isNullOrUndefined(value))
        throwNullOrUndefined(value);
    if (isNamespaceAtom(value))
        return atomNamespace(value)->valueAt(index);
    if (isObjectAtom(value))
        return atomObject(value)->valueAtIndex(index);
    stopWithoutClassPrototypes("an enumeration");
}

bool MethodEnv::nextForInIndex(Atom& value, int32_t& index)
{
    if (index < 0)
        return false;
    if (isNullOrUndefined(value)) {
        index = 0;
        value = nullObjectAtom;
        return false;
    }
    if (!isObjectAtom(value))
        stopWithoutClassPrototypes("a for-in loop");
    VmObject* object = atomObject(value);
    index = object->nextIndex(index);
    for (VmObject* chain = object->delegate(); index == 0 && chain; chain = chain->delegate()) {
        value = chain->toAtom();
        index = chain->nextIndex(0);
    }
    if (index == 0)
        value = nullObjectAtom;
    return index != 0;
}

} // namespace razuvez
