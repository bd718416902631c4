#pragma once

#include <cstdint>
#include <cstring>

#include "vm/gc/GC.h"
#include "vm/gc/RCObject.h"

// The inline write barriers of GC. A store into an object that incremental
// marking has already blackened turns it gray again, so the marker traces it
// once more; counted stores also move the reference counts.

namespace TVgc {

namespace barrier {

// Slots hold pointers or tagged atoms of any declared type.
inline uintptr_t loadWord(const void* slot)
{
    uintptr_t word;
    std::memcpy(&word, slot, sizeof word);
    return word;
}

inline void storeWord(void* slot, uintptr_t word)
{
    std::memcpy(slot, &word, sizeof word);
}

inline void regrayIfBlack(GC* gc, const void* object)
{
    uint8_t* bits = GC::bitsOf(object);
    if ((*bits & ObjectBits::FreeItem) != ObjectBits::Mark)
        return;
    *bits ^= ObjectBits::FreeItem;
    gc->regrayObject(const_cast<void*>(object));
}

inline GC* collectorOfWord(uintptr_t word)
{
    return GC::collectorOf(reinterpret_cast<const void*>(word & ~uintptr_t(7)));
}

} // namespace barrier

inline void GC::writeBarrier(GC* gc, const void* container, void* slot, const void* value)
{
    if (gc->isMarking())
        barrier::regrayIfBlack(gc, container);
    barrier::storeWord(slot, reinterpret_cast<uintptr_t>(value));
}

inline void GC::writeBarrierRC(GC* gc, const void* container, void* slot, const void* value)
{
    if (gc->isMarking())
        barrier::regrayIfBlack(gc, container);
    const uintptr_t word = reinterpret_cast<uintptr_t>(value);
    RCObject::decrementRef(barrier::loadWord(slot));
    barrier::storeWord(slot, word);
    RCObject::incrementRef(word);
}

inline void GC::writeBarrierRCAtSlot(void* slot, const void* value)
{
    const uintptr_t word = reinterpret_cast<uintptr_t>(value);
    if (word >= 8) {
        GC* gc = barrier::collectorOfWord(word);
        if (gc->isMarking())
            regrayContaining(gc, slot);
    }
    RCObject::decrementRef(barrier::loadWord(slot));
    barrier::storeWord(slot, word);
    RCObject::incrementRef(word);
}

inline void GC::clearRCSlot(void* slot)
{
    RCObject::decrementRef(barrier::loadWord(slot));
    barrier::storeWord(slot, 0);
}

inline void GC::writeBarrierAtSlot(void* slot, const void* value)
{
    const uintptr_t word = reinterpret_cast<uintptr_t>(value);
    if (word >= 8) {
        GC* gc = barrier::collectorOfWord(word);
        if (gc->isMarking())
            regrayContaining(gc, slot);
    }
    barrier::storeWord(slot, word);
}

} // namespace TVgc
