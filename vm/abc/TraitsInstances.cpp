// What a Traits does for the objects it describes: their creation at run
// time for catch scopes and instantiated types, their tracing and their
// destruction.

#include <cstring>

#include "vm/abc/Traits.h"
#include "vm/core/AtomHashTable.h"
#include "vm/core/HeapHashtable.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/gc/RCObject.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

// Copying the bytes with memcpy reads the word without breaking aliasing rules, whatever type the
// slot at that offset holds.
uintptr_t loadWord(const void* object, uint32_t offset)
{
    uintptr_t word;
    std::memcpy(&word, static_cast<const char*>(object) + offset, sizeof word);
    return word;
}

// A slot word holds a raw pointer (tag 0) or an atom.
void dropCount(uintptr_t word)
{
    // An atom whose tag isn't a counted one, such as an integer, owns no reference, so it is left
    // alone.
    if ((word & 7) == 0 || isCountedAtom(word))
        TVgc::RCObject::decrementRef(word);
}

} // namespace

Traits* Traits::newCatchTraits(Toplevel* toplevel, PoolObject* pool, const uint8_t* typePosition, Namespace* ns,
                               String* name)
{
    // There is no base and no native part beyond VmObject itself, so the layout comes wholly from
    // the catch record. Flag, namespace and name are set before resolving, because resolution can
    // print or raise errors with the name.
    Traits* t = create(pool, nullptr, sizeof(VmObject), 0, typePosition, TraitsPosType::Catch);
    t->setFlag(kFinal);
    t->setNamespace(ns);
    t->setName(name);
    t->resolveTraitsSignatures(toplevel);
    return t;
}

Traits* Traits::newRuntimeTraits(Traits* generic, String* name, Namespace* ns, Traits* base, Traits* typeParameter)
{
    Traits* t = create(generic->m_pool, base, generic->m_nativeSize, generic->m_slotsOffset, nullptr,
                       TraitsPosType::Rt);
    // The store goes through the barrier so that a collection in progress doesn't miss the new
    // reference.
    TVgc::GC::writeBarrier(t->m_core->gc(), t, &t->m_typeParameter, typeParameter);
    t->setName(name);
    t->setNamespace(ns);
    // Resolution skips computeInstanceSize for the Rt kind, so the size and table offset must be
    // copied here. The generic must therefore have had its own computed already.
    t->m_totalSize = generic->m_totalSize;
    t->m_dynamicTableOffset = generic->m_dynamicTableOffset;
    if (generic->isDynamic())
        t->setFlag(kDynamic);
    return t;
}

void Traits::traceSlots(TVgc::GC* gc, const VmObject* object) const
{
    // The bitmap picks the units to visit and the low three bits of each word then choose the
    // marking call: 0x1000 is marked as a pointer, 0x1003 as an atom.
    m_slotBitmap.forEachPointerUnit([&](uint32_t offset) {
        const uintptr_t word = loadWord(object, offset);
        if ((word & 7) == 0)
            gc->markReference(reinterpret_cast<const void*>(word));
        else
            gc->markAtom(word);
    });
}

// Counts are dropped before anything is zeroed: slots may lie inside the
// native part.
void Traits::destroyInstance(VmObject* object) const
{
    char* bytes = reinterpret_cast<char*>(object);
    m_slotBitmap.forEachPointerUnit([&](uint32_t offset) { dropCount(loadWord(object, offset)); });

    const uint32_t header = sizeof(VmObject);
    // Clearing starts after the object header and stops before the dynamic table, which is still
    // needed below. With a 16-byte header and a table at 48, bytes 16 to 47 are zeroed.
    const uint32_t end = m_dynamicTableOffset != 0 ? m_dynamicTableOffset : m_totalSize;
    if (end > header)
        std::memset(bytes + header, 0, end - header);

    // A type that isn't dynamic can still have a table offset, since computeInstanceSize reserves
    // the space when the base has one. Both conditions are therefore tested.
    if (m_dynamicTableOffset == 0 || !isDynamic())
        return;
    if (!hasOutOfLineDynamicTable()) {
        reinterpret_cast<AtomHashTable*>(bytes + m_dynamicTableOffset)->destroy();
        return;
    }
    // Here the instance holds only a pointer to the table, and null means there is nothing to
    // destroy.
    if (auto* table = reinterpret_cast<HeapHashtable*>(loadWord(object, m_dynamicTableOffset)))
        table->table().destroy();
    // The earlier clearing ended before this word, so the pointer is zeroed separately.
    std::memset(bytes + m_dynamicTableOffset, 0, sizeof(HeapHashtable*));
}

} // namespace razuvez
