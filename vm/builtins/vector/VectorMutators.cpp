/*
 * Adds and removes elements for the four vector classes by shifting slots in the vector's own
 * storage. Growing goes through openSlots and then writes the new values, while shrinking goes
 * through removeElement, which reads a value before its slot disappears. Except for reverse, the
 * public methods call checkLengthChangeAllowed before touching storage, so a refused call leaves
 * the vector as it was.
 */
#include "vm/builtins/vector/VectorMutators.h"

namespace razuvez {

template <class Instance>
typename VectorMutators<Instance>::Value VectorMutators<Instance>::read(Instance* self, uint32_t index)
{
    if constexpr (std::is_same_v<Instance, ObjectVectorObject>)
        return self->getAt(index);
    else
        return Instance::getAtUint(self, index);
}

template <class Instance>
void VectorMutators<Instance>::write(Instance* self, uint32_t index, Value value)
{
    if constexpr (std::is_same_v<Instance, ObjectVectorObject>)
        self->setAt(index, value);
    else
        Instance::setAt(self, index, value);
}

template <class Instance>
uint32_t VectorMutators<Instance>::insertItems(Instance* self, uint32_t at, const Atom* items, uint32_t count)
{
    // The check has to come before openSlots, or a fixed vector would already have grown when the
    // error is raised. Pushing two items onto a vector of length 3 opens slots 3 and 4, fills them
    // in order and answers 5.
    self->checkLengthChangeAllowed();
    self->openSlots(at, count);
    for (uint32_t i = 0; i < count; ++i)
        self->setByIndex(at + i, items[i]);
    return self->getLength();
}

template <class Instance>
uint32_t VectorMutators<Instance>::push(Instance* self, const Atom* items, uint32_t count, MethodEnv*)
{
    return insertItems(self, self->getLength(), items, count);
}

template <class Instance>
uint32_t VectorMutators<Instance>::unshift(Instance* self, const Atom* items, uint32_t count, MethodEnv*)
{
    return insertItems(self, 0, items, count);
}

// Callers check the fixed flag and the range first; nothing is checked here.
template <class Instance>
typename VectorMutators<Instance>::Value VectorMutators<Instance>::removeElement(Instance* self, uint32_t index)
{
    const Value value = read(self, index);
    self->removeSlots(index, 1);
    return value;
}

template <class Instance>
typename VectorMutators<Instance>::Value VectorMutators<Instance>::pop(Instance* self, MethodEnv*)
{
    self->checkLengthChangeAllowed();
    const uint32_t length = self->getLength();
    // Tested after the fixed check, so an empty fixed vector raises instead of answering the
    // default.
    if (length == 0) {
        if constexpr (std::is_same_v<Instance, ObjectVectorObject>)
            return undefinedAtom;
        else
            return Value(0);
    }
    return removeElement(self, length - 1);
}

template <class Instance>
typename VectorMutators<Instance>::Value VectorMutators<Instance>::shift(Instance* self, MethodEnv*)
{
    self->checkLengthChangeAllowed();
    if (self->getLength() == 0) {
        if constexpr (std::is_same_v<Instance, ObjectVectorObject>)
            return undefinedAtom;
        else
            return Value(0);
    }
    return removeElement(self, 0);
}

template <class Instance>
void VectorMutators<Instance>::insertAt(Instance* self, int32_t index, Value value, MethodEnv*)
{
    if constexpr (std::is_same_v<Instance, ObjectVectorObject>)
        value = self->convert(value);
    self->checkLengthChangeAllowed();
    // Held in 64 bits so a negative index and an unsigned length add without wrapping. With length
    // 3, -1 becomes 2 and inserts before the last element, -10 becomes 0, and 10 becomes 3, which
    // appends.
    const int64_t length = self->getLength();
    int64_t at = index < 0 ? index + length : index;
    if (at < 0)
        at = 0;
    if (at > length)
        at = length;
    self->openSlots(uint32_t(at), 1);
    write(self, uint32_t(at), value);
}

template <class Instance>
typename VectorMutators<Instance>::Value VectorMutators<Instance>::removeAt(Instance* self, RemoveIndex index,
                                                                              MethodEnv*)
{
    self->checkLengthChangeAllowed();
    const uint32_t length = self->getLength();
    // For Vector.<uint> 4294967295 is read as -1 and so removes the last element. With length 3,
    // -5 gives -2 and is raised to 0.
    int64_t at = int32_t(index);
    if (at < 0) {
        at += length;
        if (at < 0)
            at = 0;
    }
    // An empty vector ends here for every index, since even a negative one has become 0 and 0 >=
    // 0.
    if (uint32_t(at) >= length)
        self->throwIndexOutOfRange(uint32_t(at), length);
    return removeElement(self, uint32_t(at));
}

template <class Instance>
void VectorMutators<Instance>::reverse(Instance* self, MethodEnv*)
{
    self->reverseElements();
}

template class VectorMutators<IntVectorObject>;
template class VectorMutators<UIntVectorObject>;
template class VectorMutators<DoubleVectorObject>;
template class VectorMutators<ObjectVectorObject>;

} // namespace razuvez
