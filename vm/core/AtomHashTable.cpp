/*
 * Maps atoms to atoms by open addressing in one collector-allocated array: a key sits at an even
 * slot, its value right after it. Capacity counts atoms, not entries, and is a power of two.
 * Searches rely on at least one empty key remaining, so put grows the array once it is full.
 * Removal leaves a mark that stays until a rehash. Enumeration hands out ordinals from 1 and
 * remembers the last one's slot in two extra atoms past the capacity.
 */
#include "vm/core/AtomHashTable.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/MemoryObserver.h"
#include "vm/gc/GCTraceableObject.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

// Zeroed memory reads as an array of empty keys. As 0 and undefined serve as marks, neither can be
// told from an empty or a removed slot when used as a key.
constexpr Atom kEmptyKey = 0;
constexpr Atom kDeletedKey = undefinedAtom;
// The mark shares a tag bit with the key: a string key ends in 2, and in 3 when hidden. Tables
// with this support therefore need keys whose tag leaves the bit clear.
constexpr Atom kDontEnumBit = 1;

// The collector object behind a table: a virtual table word, then the atoms,
// traced exactly (a conservative scan would take integer atoms for pointers).
class AtomArray : public TVgc::GCTraceableObject {
public:
    static constexpr size_t kChunk = 250;

    Atom* atoms() { return reinterpret_cast<Atom*>(this + 1); }
    static AtomArray* of(Atom* atoms) { return reinterpret_cast<AtomArray*>(atoms) - 1; }

    bool gcTrace(TVgc::GC* gc, size_t cursor) override
    {
        // The size is taken from the block itself, so cache atoms past the capacity are walked as
        // well.
        const size_t count = (TVgc::GC::sizeOf(this) - sizeof(AtomArray)) / sizeof(Atom);
        const size_t begin = cursor * kChunk;
        const size_t end = std::min(begin + kChunk, count);
        for (size_t i = begin; i < end; ++i)
            gc->markAtom(atoms()[i]);
        // True asks for another call with the next cursor: 600 atoms are walked as 0 to 249, 250
        // to 499 and 500 to 599.
        return end < count;
    }
};

static_assert(sizeof(AtomArray) == 8, "the atoms follow the virtual table word");

} // namespace

uint32_t AtomHashTable::nextPowerOfTwo(uint32_t n)
{
    // Gives 2 for 0, 1 and 2, gives 4 for 3, and leaves a larger power of two as it is, which is
    // why grow passes its capacity plus one.
    return n <= 2 ? 2 : std::bit_ceil(n);
}

Atom* AtomHashTable::allocateAtoms(TVgc::GC* gc, uint32_t atoms)
{
    void* memory = gc->allocateExtra(sizeof(AtomArray), size_t(atoms) * sizeof(Atom),
                                     TVgc::GC::Zero | TVgc::GC::ContainsPointers | TVgc::GC::ExactTrace);
    return (new (memory) AtomArray())->atoms();
}

void AtomHashTable::freeAtoms(Atom* atoms)
{
    TVgc::GC::freeObject(AtomArray::of(atoms));
}

void AtomHashTable::trace(TVgc::GC* gc) const
{
    if (Atom* array = atoms())
        gc->markReference(AtomArray::of(array));
}

TVgc::GC* AtomHashTable::collector() const
{
    // The collector is found from the array's address, so this needs a table that has an array.
    return TVgc::GC::collectorOf(AtomArray::of(atoms()));
}

// ---- Lifetime ----------------------------------------------------------------

void AtomHashTable::initialize(TVgc::GC* gc, uint32_t entries)
{
    if (entries > kMaxInitialAtoms / 2)
        TVgc::GCHeap::failTooLarge();
    // For 3 entries the rounding gives 4 and the capacity is 8 atoms. The total is tested again
    // because rounding up and the cache atoms can pass a limit that the entries alone did not.
    const uint32_t capacity = 2 * nextPowerOfTwo(entries);
    const uint32_t total = capacity + cacheAtoms();
    if (total > kMaxInitialAtoms)
        TVgc::GCHeap::failTooLarge();
    replaceArray(allocateAtoms(gc, total), capacity);
    m_count = 0;
}

void AtomHashTable::destroy()
{
    if (Atom* array = atoms()) {
        // Taken before the array goes, since the collector is reached through it.
        TVgc::GC* gc = collector();
        TVgc::reportDependentTable(gc, this, nullptr);
        // Inside a sweep the atoms may name objects finalised in the same
        // sweep, and the array dies with its owner anyway.
        if (!gc->isSweeping()) {
            // Freeing the array does not lower the counts of its keys and values, so they are
            // released here first.
            clearAtoms(array, capacity() + cacheAtoms());
            freeAtoms(array);
        }
    }
    m_atomsAndFlags = 0;
    m_count = 0;
    m_sizeCode = 0;
}

void AtomHashTable::replaceArray(Atom* array, uint32_t capacity)
{
    TVgc::GC* gc = TVgc::GC::collectorOf(AtomArray::of(array));
    // Atoms copied in without barriers: an array that marking already
    // blackened must be traced again.
    if (gc->isMarking())
        TVgc::barrier::regrayIfBlack(gc, AtomArray::of(array));
    // The word holds the address of the array block, not of its first atom, together with the
    // flags, which survive the swap. The old array is not freed here; callers do that.
    const uintptr_t word = reinterpret_cast<uintptr_t>(AtomArray::of(array)) | (m_atomsAndFlags & kFlagMask);
    // The owner may be a collector object that marking has blackened.
    TVgc::GC::writeBarrierAtSlot(&m_atomsAndFlags, reinterpret_cast<const void*>(word));
    // Only the exponent is kept, so the capacity must be a power of two: 8 atoms give code 4. Code
    // 0 is what destroy leaves.
    m_sizeCode = std::countr_zero(capacity) + 1;
    TVgc::reportDependentTable(gc, this, array);
}

// ---- Probing -----------------------------------------------------------------

uint32_t AtomHashTable::findSlotIn(const Atom* atoms, uint32_t capacity, Atom key, bool dontEnum)
{
    // The mask keeps slots even. With 16 atoms it is 14: integer atom 5 is the word 46, 46 >> 2 is
    // 11, and the key starts at slot 10. Integer 13 starts there too, and whichever comes second
    // moves on by growing steps.
    const uint32_t mask = (capacity - 1) & ~1u;
    const Atom keyMask = dontEnum ? ~kDontEnumBit : ~Atom(0);
    uint32_t slot = (uint32_t(key) >> 2) & mask;
    uint32_t step = kFirstProbeStep;
    for (;;) {
        const Atom stored = atoms[slot] & keyMask;
        // An empty key is what ends a failed search. A removed slot is passed over, so entries
        // placed beyond it stay reachable.
        if (stored == key || stored == kEmptyKey)
            return slot;
        slot = (slot + step) & mask;
        step += 2;
    }
}

uint32_t AtomHashTable::findSlot(Atom key) const
{
    return findSlotIn(atoms(), capacity(), key, hasDontEnumSupport());
}

Atom AtomHashTable::storedKey(uint32_t slot) const
{
    const Atom key = atoms()[slot];
    return hasDontEnumSupport() ? key & ~kDontEnumBit : key;
}

// ---- Access ------------------------------------------------------------------

bool AtomHashTable::set(Atom key, Atom value)
{
    // Needs an array with a free slot and does not grow it; put adds that step. The key word of an
    // entry already present is left alone, so its mark against enumeration stays.
    Atom* array = atoms();
    const void* container = AtomArray::of(array);
    TVgc::GC* gc = collector();
    const uint32_t slot = findSlot(key);
    const bool isNew = storedKey(slot) != key;
    if (isNew) {
        storeAtomWithBarrier(gc, container, &array[slot], key);
        ++m_count;
    }
    storeAtomWithBarrier(gc, container, &array[slot + 1], value);
    return isNew;
}

void AtomHashTable::put(Atom key, Atom value)
{
    // Overwriting an entry uses up no slot, so the test for a full table follows only a new key.
    if (set(key, value) && isFull())
        grow();
}

Atom AtomHashTable::remove(Atom key)
{
    if (!atoms())
        return undefinedAtom;
    const uint32_t slot = findSlot(key);
    if (storedKey(slot) != key)
        return undefinedAtom;
    // Read before removeAt wipes the slot. The table's count on the value is gone by the time it
    // is returned, and a missing key gives the same undefined as an entry holding undefined.
    const Atom value = atoms()[slot + 1];
    removeAt(slot);
    return value;
}

bool AtomHashTable::contains(Atom key) const
{
    return atoms() && storedKey(findSlot(key)) == key;
}

// Unlike remove, this tells a stored undefined from a missing key; value is left untouched when
// the answer is false.
bool AtomHashTable::lookup(Atom key, Atom& value) const
{
    if (!atoms())
        return false;
    const uint32_t slot = findSlot(key);
    if (storedKey(slot) != key)
        return false;
    value = atoms()[slot + 1];
    return true;
}

bool AtomHashTable::isEnumerable(Atom key) const
{
    if (!atoms())
        return false;
    const uint32_t slot = findSlot(key);
    if (storedKey(slot) != key)
        return false;
    return !hasDontEnumSupport() || !(atoms()[slot] & kDontEnumBit);
}

void AtomHashTable::setEnumerable(Atom key, bool enumerable)
{
    if (!hasDontEnumSupport() || !atoms())
        return;
    const uint32_t slot = findSlot(key);
    if (storedKey(slot) != key)
        return;
    // The mark changes no reference: the key word stays the same object.
    atoms()[slot] = enumerable ? key : key | kDontEnumBit;
}

void AtomHashTable::removeAt(uint32_t slot)
{
    Atom* array = atoms();
    // Lowers the counts of key and value and leaves 0, which would cut the probe chains running
    // through this slot; the marks put in next keep them whole. m_count is not lowered, because
    // the slot stays used up until a rehash.
    clearAtoms(&array[slot], 2);
    array[slot] = kDeletedKey;
    array[slot + 1] = kDeletedKey;
    m_atomsAndFlags |= kHasDeletedItems;
}

// ---- Growth ------------------------------------------------------------------

void AtomHashTable::grow()
{
    const uint32_t oldCapacity = capacity();
    // With removed entries, a rehash at the same size wins back their slots. Otherwise the
    // capacity doubles: 16 gives nextPowerOfTwo(17), which is 32.
    const uint32_t newCapacity = hasDeletedItems() ? oldCapacity : nextPowerOfTwo(oldCapacity + 1);
    if (newCapacity > kMaxGrowthAtoms)
        TVgc::GCHeap::failTooLarge();
    Atom* oldArray = atoms();
    Atom* newArray = allocateAtoms(collector(), newCapacity + cacheAtoms());
    // The enumeration cache is not copied: it names a slot of the old array,
    // and the zeroed cache of the new one makes the next step find its place.
    rehashInto(newArray, newCapacity);
    // Freed without lowering counts, since the new array holds those references now. The members
    // are switched over only after rehashInto, which still reads the old array and capacity
    // through them.
    freeAtoms(oldArray);
    m_atomsAndFlags &= ~uintptr_t(kHasDeletedItems);
    replaceArray(newArray, newCapacity);
}

void AtomHashTable::rehashInto(Atom* target, uint32_t targetCapacity)
{
    // The atoms move with their counts: no barrier moves a count, and the new
    // array is white or freshly allocated.
    const Atom* source = atoms();
    const uint32_t sourceCapacity = capacity();
    const bool dontEnum = hasDontEnumSupport();
    int32_t live = 0;
    for (uint32_t slot = 0; slot < sourceCapacity; slot += 2) {
        const Atom key = source[slot];
        if (key == kEmptyKey || key == kDeletedKey)
            continue;
        // Hashing and comparing use the key without its mark, while the word stored below keeps
        // it. Keys are unique, so the search ends at an empty slot.
        const uint32_t newSlot = findSlotIn(target, targetCapacity, dontEnum ? key & ~kDontEnumBit : key, dontEnum);
        target[newSlot] = key;
        target[newSlot + 1] = source[slot + 1];
        ++live;
    }
    // Drops the removed entries that the count still included.
    m_count = live;
}

// ---- Enumeration -------------------------------------------------------------

bool AtomHashTable::isEnumerableSlot(uint32_t slot) const
{
    const Atom key = atoms()[slot];
    if (key == kEmptyKey || key == kDeletedKey)
        return false;
    return !hasDontEnumSupport() || !(key & kDontEnumBit);
}

void AtomHashTable::ensureIterationIndex()
{
    if (m_atomsAndFlags & kHasIterIndex)
        return;
    const uint32_t cap = capacity();
    Atom* oldArray = atoms();
    Atom* newArray = allocateAtoms(collector(), cap + 2);
    std::memcpy(newArray, oldArray, cap * sizeof(Atom));
    freeAtoms(oldArray);
    // Set before replaceArray, which carries the flags into the new word. The cache can be written
    // only afterwards, as its place follows from the new array.
    m_atomsAndFlags |= kHasIterIndex;
    replaceArray(newArray, cap);
    setIterationCache(0, 0);
}

// A slot code is the slot number, with kIntegerPhase set while the walk is among integer keys.
void AtomHashTable::setIterationCache(int32_t ordinal, uint32_t slotCode)
{
    // Integer atoms, so that the tracer sees no pointers in them.
    Atom* cache = atoms() + capacity();
    cache[0] = intAtom(ordinal);
    cache[1] = intAtom(slotCode);
}

uint32_t AtomHashTable::cachedSlot(int32_t ordinal) const
{
    // Ordinal 0 is not looked up in the cache, so a zeroed or reset cache matches nothing. Any
    // other miss walks from the first entry, at a cost that grows with the ordinal.
    if (ordinal > 0 && (m_atomsAndFlags & kHasIterIndex)) {
        const Atom* cache = atoms() + capacity();
        if (atomInt(cache[0]) == ordinal)
            return uint32_t(atomInt(cache[1]));
    }
    return slotOfOrdinal(ordinal);
}

// The first enumerable slot at or after from in the phase, or the capacity.
uint32_t AtomHashTable::firstInPhase(uint32_t from, bool integerPhase) const
{
    for (uint32_t slot = from; slot < capacity(); slot += 2) {
        if (isEnumerableSlot(slot) && isIntAtom(storedKey(slot)) == integerPhase)
            return slot;
    }
    return capacity();
}

// After the entry at slotCode, the next one in enumeration order.
uint32_t AtomHashTable::nextSlotCode(uint32_t slotCode) const
{
    // Integer keys come first, in slot order, then a second pass from slot 0 takes the rest: with
    // a string at slot 0 and integers at 2 and 6, the order is 2, 6, 0.
    const bool integerPhase = slotCode & kIntegerPhase;
    const uint32_t slot = slotCode & ~kIntegerPhase;
    if (integerPhase) {
        const uint32_t next = firstInPhase(slot + 2, true);
        if (next < capacity())
            return next | kIntegerPhase;
        return firstInPhase(0, false);
    }
    return firstInPhase(slot + 2, false);
}

uint32_t AtomHashTable::slotOfOrdinal(int32_t ordinal) const
{
    const uint32_t none = capacity() + 1;
    if (ordinal <= 0 || !atoms())
        return none;
    uint32_t slotCode = firstInPhase(0, true) | kIntegerPhase;
    // Without enumerable integer keys the walk starts in the second pass.
    if ((slotCode & ~kIntegerPhase) >= capacity())
        slotCode = firstInPhase(0, false);
    for (int32_t n = 1; n < ordinal && (slotCode & ~kIntegerPhase) < capacity(); ++n)
        slotCode = nextSlotCode(slotCode);
    return (slotCode & ~kIntegerPhase) < capacity() ? slotCode : none;
}

// Start with 0 and pass each result back until 0 returns: two entries give 1, 2, 0. The first call
// may move the atoms to a new array, so slot pointers taken earlier do not survive it.
int32_t AtomHashTable::nextIndex(int32_t ordinal)
{
    if (!atoms() || ordinal < 0 || uint32_t(ordinal) > capacity())
        return 0;
    ensureIterationIndex();
    uint32_t slotCode;
    if (ordinal == 0) {
        slotCode = slotOfOrdinal(1);
    } else {
        const uint32_t current = cachedSlot(ordinal);
        slotCode = (current & ~kIntegerPhase) < capacity() ? nextSlotCode(current) : capacity();
    }
    if ((slotCode & ~kIntegerPhase) >= capacity()) {
        setIterationCache(0, 0);
        return 0;
    }
    setIterationCache(ordinal + 1, slotCode);
    return ordinal + 1;
}

Atom AtomHashTable::keyAtIndex(int32_t ordinal) const
{
    // An ordinal past the end gives the null string here, but undefined from valueAtIndex.
    const uint32_t slot = cachedSlot(ordinal) & ~kIntegerPhase;
    return slot < capacity() ? storedKey(slot) : nullStringAtom;
}

Atom AtomHashTable::valueAtIndex(int32_t ordinal) const
{
    const uint32_t slot = cachedSlot(ordinal) & ~kIntegerPhase;
    return slot < capacity() ? atoms()[slot + 1] : undefinedAtom;
}

void AtomHashTable::removeAtOrdinal(int32_t ordinal)
{
    const uint32_t slot = cachedSlot(ordinal) & ~kIntegerPhase;
    // The cache is not changed, so a walk may remove its current entry and go on: nextIndex
    // continues after the cached slot. Counting again from the start would skip an entry, as the
    // later ones have moved down by one.
    if (slot < capacity())
        removeAt(slot);
}

} // namespace razuvez
