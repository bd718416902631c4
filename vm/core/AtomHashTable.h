#pragma once

// The VM's open-addressing hash table from atoms to atoms, embedded in its
// owner as two words. Keys are equal exactly when their atom words are equal
// (interned strings, integers, booleans, object references). Entry e occupies
// atoms 2e (key) and 2e + 1 (value) of a collector array; the key word 0 is an
// empty slot and 4 (undefined) a removed entry, which stays until the next
// growth. Every store keeps the reference counts and the marking invariant.

#include <cstddef>
#include <cstdint>

#include "vm/core/Atom.h"

namespace TVgc {
class GC;
}

namespace razuvez {

class AtomHashTable {
public:
    enum Flags : uintptr_t {
        // Bit 0 of a stored key marks it not enumerable.
        kDontEnumSupport = 0x1,
        kHasDeletedItems = 0x2,
        // Two atoms after the entries cache the last enumeration step.
        kHasIterIndex = 0x4,
        kFlagMask = 0x7,
    };

    // Atoms of the key/value area.
    static constexpr uint32_t kMaxInitialAtoms = 1u << 29;
    static constexpr uint32_t kMaxGrowthAtoms = 1u << 27;
    // Probing moves on by 8 entries, then one more each time.
    static constexpr uint32_t kFirstProbeStep = 16;
    // Marks a slot of the integer phase of an enumeration.
    static constexpr uint32_t kIntegerPhase = 0x80000000;

    AtomHashTable() = default;
    AtomHashTable(const AtomHashTable&) = delete;
    AtomHashTable& operator=(const AtomHashTable&) = delete;

    // Room for the entries without growth; the flags set before stay.
    void initialize(TVgc::GC* gc, uint32_t entries);
    // Releases every atom and frees the array at once; inside a sweep the
    // array dies with its owner and only the words are cleared.
    void destroy();

    // For the owner's exact tracer.
    void trace(TVgc::GC* gc) const;

    void setDontEnumSupport() { m_atomsAndFlags |= kDontEnumSupport; }
    bool hasDontEnumSupport() const { return m_atomsAndFlags & kDontEnumSupport; }
    bool hasDeletedItems() const { return m_atomsAndFlags & kHasDeletedItems; }

    // Stores and grows when the key was new and the table is four fifths full.
    // A table past its largest size stops the process.
    void put(Atom key, Atom value);
    // Stores without growing; answers whether the key was new.
    bool set(Atom key, Atom value);
    // The value when a slot's key word equals the key exactly, else undefined.
    Atom get(Atom key) const
    {
        const Atom* array = atoms();
        if (!array)
            return undefinedAtom;
        // A not-enumerable mark only makes the stored word differ from the
        // key, which then reads as missing either way: no masking here.
        const uint32_t mask = (capacity() - 1) & ~1u;
        uint32_t slot = (uint32_t(key) >> 2) & mask;
        for (uint32_t step = kFirstProbeStep;; step += 2) {
            const Atom stored = array[slot];
            if (stored == key)
                return array[slot + 1];
            if (stored == 0)
                return undefinedAtom;
            slot = (slot + step) & mask;
        }
    }
    // Whether the key is present whatever its not-enumerable mark, and its
    // value: a present undefined is told apart from a missing key.
    bool lookup(Atom key, Atom& value) const;
    // The value, or undefined; the entry becomes a removed one.
    Atom remove(Atom key);
    bool contains(Atom key) const;
    bool isEnumerable(Atom key) const;
    void setEnumerable(Atom key, bool enumerable);

    // Whether one more new key must grow the table first.
    bool isFull() const { return int64_t(m_count) * 5 + 5 >= int64_t(capacity()) * 2; }
    // A new array of twice the capacity, or of the same one when removed
    // entries can be dropped instead.
    void grow();

    // Enumeration: ordinals count the enumerable entries from 1, integer keys
    // first, each group in slot order. nextIndex(0) starts; 0 ends.
    int32_t nextIndex(int32_t ordinal);
    Atom keyAtIndex(int32_t ordinal) const;
    Atom valueAtIndex(int32_t ordinal) const;
    void removeAtOrdinal(int32_t ordinal);

    // Live entries plus removed ones.
    int32_t count() const { return m_count; }
    // Atoms of the key/value area (twice the entries); 0 without an array.
    uint32_t capacity() const { return m_sizeCode == 0 ? 0 : 1u << (m_sizeCode - 1); }
    uint32_t cacheAtoms() const { return (m_atomsAndFlags & kHasIterIndex) ? 2 : 0; }
    // The entries of the array (for owners that walk them); null without one.
    Atom* atoms() const
    {
        const uintptr_t array = m_atomsAndFlags & ~uintptr_t(kFlagMask);
        return array ? reinterpret_cast<Atom*>(array + kArrayHeaderBytes) : nullptr;
    }

    // The smallest power of two that is at least 2 and at least n.
    static uint32_t nextPowerOfTwo(uint32_t n);

private:
    // The array object's virtual table word precedes the atoms.
    static constexpr uintptr_t kArrayHeaderBytes = 8;

    uint32_t findSlot(Atom key) const;
    static uint32_t findSlotIn(const Atom* atoms, uint32_t capacity, Atom key, bool dontEnum);
    Atom storedKey(uint32_t slot) const;
    bool isEnumerableSlot(uint32_t slot) const;
    void removeAt(uint32_t slot);
    void rehashInto(Atom* target, uint32_t targetCapacity);
    void replaceArray(Atom* atoms, uint32_t capacity);
    void ensureIterationIndex();
    uint32_t slotOfOrdinal(int32_t ordinal) const;
    uint32_t cachedSlot(int32_t ordinal) const;
    void setIterationCache(int32_t ordinal, uint32_t slotCode);
    uint32_t nextSlotCode(uint32_t slotCode) const;
    uint32_t firstInPhase(uint32_t from, bool integerPhase) const;
    TVgc::GC* collector() const;

    static Atom* allocateAtoms(TVgc::GC* gc, uint32_t atoms);
    static void freeAtoms(Atom* atoms);

    uintptr_t m_atomsAndFlags = 0;
    int32_t m_count = 0;
    int32_t m_sizeCode = 0;
};

} // namespace razuvez
