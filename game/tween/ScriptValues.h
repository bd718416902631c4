#pragma once

// What the timeline, FullTween and plug-in code does with script values:
// arrays, keys of plain objects, typeof, and a base class's implementation
// of an operation a subclass overrides (the `super.` call).

#include <bit>
#include <cstdint>
#include <vector>

#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/Atom.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/NamespaceSet.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/AotHelpers.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/NativeCallThunks.h"
#include "game/tween/TweenCalls.h"

namespace vyr::game::tween {

inline razuvez::Atom text(razuvez::CompiledFrame& frame, const char* value)
{
    return frame.core()->internCString(value)->toAtom();
}

inline razuvez::Atom atomOf(razuvez::VmObject* object) { return object ? object->toAtom() : razuvez::nullObjectAtom; }

inline bool isObject(razuvez::Atom value) { return razuvez::isObjectAtom(value) && !razuvez::isNull(value); }

inline bool isFunction(razuvez::CompiledFrame& frame, razuvez::Atom value)
{
    return razuvez::aotTypeOf(frame.link(), value) == frame.core()->internCString("function");
}

inline bool isArray(razuvez::CompiledFrame& frame, razuvez::Atom value)
{
    if (!isObject(value))
        return false;
    auto* arrayClass = static_cast<razuvez::ClassClosure*>(razuvez::atomObject(frame.getLex(frame.publicName("Array"))));
    return razuvez::atomObject(value)->traits()->isSubtypeOf(arrayClass->instanceTraits());
}

// True for an instance of the class named by package and local name.
inline bool isInstanceOf(razuvez::CompiledFrame& frame, razuvez::Atom value, razuvez::Atom classObject)
{
    if (!isObject(value) || !isObject(classObject))
        return false;
    auto* type = static_cast<razuvez::ClassClosure*>(razuvez::atomObject(classObject));
    return razuvez::atomObject(value)->traits()->isSubtypeOf(type->instanceTraits());
}

inline uint32_t lengthOf(razuvez::CompiledFrame& frame, razuvez::Atom array)
{
    return frame.toUint32(frame.getProperty(frame.publicName("length"), array));
}

inline razuvez::Atom elementAt(razuvez::Atom array, uint32_t index)
{
    return razuvez::atomObject(array)->getByIndex(index);
}

inline razuvez::Atom newArray(razuvez::CompiledFrame& frame)
{
    return frame.construct(frame.getLex(frame.publicName("Array")));
}

inline void push(razuvez::CompiledFrame& frame, razuvez::Atom array, razuvez::Atom value)
{
    frame.callProperty(frame.publicName("push"), array, value);
}

inline void spliceOut(razuvez::CompiledFrame& frame, razuvez::Atom array, uint32_t index)
{
    frame.callProperty(frame.publicName("splice"), array, razuvez::intAtom(int32_t(index)), razuvez::intAtom(1));
}

// The enumerable keys of an object, in its for-in order.
inline std::vector<razuvez::Atom> keyList(razuvez::Atom object)
{
    std::vector<razuvez::Atom> keys;
    if (!isObject(object))
        return keys;
    razuvez::VmObject* bag = razuvez::atomObject(object);
    for (int32_t index = bag->nextIndex(0); index > 0; index = bag->nextIndex(index))
        keys.push_back(bag->nameAtIndex(index));
    return keys;
}

// The `in` test: own or inherited.
inline bool hasProperty(razuvez::CompiledFrame& frame, razuvez::Atom object, razuvez::Atom name)
{
    return razuvez::aotIn(frame.link(), name, object) != 0;
}

inline razuvez::Atom property(razuvez::CompiledFrame& frame, razuvez::Atom object, razuvez::Atom name)
{
    return frame.getProperty(razuvez::Multiname(frame.core()->publicNamespaces()->at(frame.pool()->apiVersion()),
                                                frame.coerceToString(name)),
                             object);
}

// Loose equality of the script language.
inline bool looselyEqual(razuvez::CompiledFrame& frame, razuvez::Atom a, razuvez::Atom b)
{
    return razuvez::aotEquals(frame.link(), a, b) != 0;
}

// The base class's implementation of an overridden operation, as `super.`
// reaches it: through that class's instance dispatch table.
template <typename... Args>
uint64_t callBase(razuvez::VmObject* baseClass, razuvez::VmObject* receiver, uint32_t id, Args... args)
{
    razuvez::MethodEnv* env = baseClass->dispatchTable()->instanceTable()->methodEnv(id);
    uint64_t slots[] = {detail::machineSlot(receiver), detail::machineSlot(args)...};
    return reinterpret_cast<razuvez::NativeThunk>(const_cast<void*>(env->implEntry()))(env, int32_t(sizeof...(Args)),
                                                                                       slots);
}

} // namespace vyr::game::tween
