/*
 * Interning runs in two steps: a key hashes and compares characters where they lie, and findSlot
 * returns either the matching entry or the slot a new one should take. A string is made only on a
 * miss, then flagged, counted and referenced as it goes into the slot. Growth is settled before
 * the search, because a rehash moves entries and makes earlier slot numbers meaningless. The find
 * calls share the search but leave the table unchanged, and dropUnmarked gives back the references
 * of entries the collector did not mark.
 */
#include "vm/core/StringInternTable.h"

#include <algorithm>

#include "vm/core/MathUtils.h"
#include "vm/core/NumberText.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace razuvez {

namespace {

// String hash codes keep little but the last characters in their low bits,
// so names that share an ending would crowd into neighbouring slots: the
// bits are mixed before the table masks them.
uint32_t slotOfHash(int32_t hash, uint32_t mask)
{
    // Unsigned arithmetic makes the shifts bring in zeros and lets the multiplications wrap, which
    // signed values would not guarantee.
    uint32_t h = uint32_t(hash);
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    // The mask is the capacity less one, so 1024 slots keep the low ten bits.
    return h & mask;
}

uintptr_t* allocateSlots(uint32_t capacity)
{
    if (capacity > StringInternTable::kMaxCapacity)
        TVgc::GCHeap::failTooLarge();
    // The memory must come zeroed, since a zero word is what marks a slot as empty.
    return static_cast<uintptr_t*>(TVgc::systemAlloc(size_t(capacity) * sizeof(uintptr_t), TVgc::kSystemAllocZero));
}

} // namespace

// Characters in place: a Latin-1 or UTF-16 text, or a range of a string.
struct StringInternTable::UnitsKey {
    const void* units;
    String::Width width;
    int32_t length;

    // Rehash places entries by the string's own hashCode, so this hash has to agree with it for
    // equal characters, whatever the width. Otherwise a lookup would start on a different probe
    // path and miss the entry.
    int32_t hash() const { return String::hashUnits(units, width, length); }
    bool matches(const String* s) const { return s->equalsUnits(units, width, length); }
};

// The decimal text of an unsigned value, without the text.
struct StringInternTable::UintKey {
    uint32_t value;

    // This has to equal the hash of the decimal text, because the same entry may also be looked up
    // through a UnitsKey.
    int32_t hash() const { return String::hashUint(value); }
    bool matches(String* s) const
    {
        uint32_t index;
        return s->parseArrayIndex(index) && index == value;
    }
};

// The listener is declared as the last member, so the slots and counts are already set when it
// receives this table.
StringInternTable::StringInternTable(TVgc::GC* gc)
    : m_gc(gc), m_slots(allocateSlots(kInitialCapacity)), m_sweepListener(gc, this)
{
}

StringInternTable::~StringInternTable()
{
    for (uint32_t i = 0; i < m_capacity; ++i) {
        if (String* s = liveAt(i))
            s->decrementRef();
    }
    TVgc::systemFree(m_slots);
}

String* StringInternTable::liveAt(uint32_t slot) const
{
    const uintptr_t word = m_slots[slot];
    // Empty and tombstone are the two lowest words, so one comparison rules out both.
    return word > kTombstone ? reinterpret_cast<String*>(word) : nullptr;
}

// Triangular probing (steps 7, 8, 9, ...) reaches every slot of a power-of-two
// table. With tombstones, a missing key ends at the first tombstone passed so
// that it is reused.
template <typename Key>
uint32_t StringInternTable::findSlot(const Key& key) const
{
    // The loop ends only at a match or an empty slot, so the table must never fill up;
    // growIfNeeded keeps room. From slot 1020 of 1024 the probe goes on to 3 (1027 masked), then
    // to 11.
    const uint32_t mask = m_capacity - 1;
    uint32_t slot = slotOfHash(key.hash(), mask);
    uint32_t step = 7;
    int64_t tombstone = -1;
    for (;;) {
        const uintptr_t word = m_slots[slot];
        if (word == kEmpty)
            return tombstone >= 0 ? uint32_t(tombstone) : slot;
        if (word == kTombstone) {
            // A tombstone does not end the search, since the key may have been stored further
            // along the path before this slot was vacated.
            if (tombstone < 0)
                tombstone = slot;
        } else if (key.matches(reinterpret_cast<String*>(word))) {
            return slot;
        }
        slot = (slot + step++) & mask;
    }
}

void StringInternTable::growIfNeeded()
{
    // Tombstones count as used because they lengthen probes too. With 1024 slots, 818 used ones
    // still pass (4096 against 4095), while 819 force a rehash.
    if (uint64_t(m_capacity) * 4 >= (uint64_t(m_live) + m_tombstones) * 5 + 5)
        return;
    // Capacity doubles only when more than half the slots are live; otherwise a rehash at the same
    // size is enough to shed the tombstones.
    rehash(m_capacity < 2 * uint64_t(m_live) ? m_capacity * 2 : m_capacity);
}

void StringInternTable::rehash(uint32_t newCapacity)
{
    uintptr_t* old = m_slots;
    const uint32_t oldCapacity = m_capacity;
    m_slots = allocateSlots(newCapacity);
    m_capacity = newCapacity;
    m_tombstones = 0;
    const uint32_t mask = newCapacity - 1;
    for (uint32_t i = 0; i < oldCapacity; ++i) {
        if (old[i] <= kTombstone)
            continue;
        const String* s = reinterpret_cast<const String*>(old[i]);
        uint32_t slot = slotOfHash(s->hashCode(), mask);
        // Entries are already distinct, so no characters are compared. The steps must match those
        // of findSlot, or later lookups would miss moved entries.
        for (uint32_t step = 7; m_slots[slot] != kEmpty; ++step)
            slot = (slot + step) & mask;
        m_slots[slot] = old[i];
    }
    TVgc::systemFree(old);
}

// The slot must come from a findSlot that missed, with no change to the table in between. The
// reference taken here is given back by dropUnmarked or the destructor.
String* StringInternTable::insertAt(uint32_t slot, String* s)
{
    if (m_slots[slot] == kTombstone)
        --m_tombstones;
    ++m_live;
    s->m_flags |= String::kInterned;
    s->incrementRef();
    m_slots[slot] = reinterpret_cast<uintptr_t>(s);
    return s;
}

// Making the string allocates, and a collection meanwhile may turn entries
// into tombstones, so the slot is searched again before the string goes in.
template <typename Key, typename Make>
String* StringInternTable::internByKey(const Key& key, Make make)
{
    growIfNeeded();
    if (String* found = liveAt(findSlot(key)))
        return found;
    String* made = make();
    // A string that is already interned is the canonical one; inserting it again would count and
    // reference it twice.
    if (made->isInterned())
        return made;
    // Entries dropped meanwhile moved from the live count to the tombstones, which leaves their
    // sum unchanged, so the earlier growth check still covers them.
    return insertAt(findSlot(key), made);
}

// Callers must go on with the returned string, which may be another object than s. Null comes back
// as null.
String* StringInternTable::intern(String* s)
{
    if (!s || s->isInterned())
        return s;
    growIfNeeded();
    const UnitsKey key{s->firstUnit(), s->width(), s->length()};
    if (String* found = liveAt(findSlot(key)))
        return found;
    s->pruneDependent();
    // Pruning can give s its own characters, so the key is built anew from its current units and
    // the slot searched again.
    return insertAt(findSlot(UnitsKey{s->firstUnit(), s->width(), s->length()}), s);
}

String* StringInternTable::internLatin1(const char* bytes, int32_t length)
{
    if (length < 0)
        length = String::checkedStrlen(bytes);
    const UnitsKey key{bytes, String::k8, length};
    return internByKey(key, [&] { return String::createDynamic(m_gc, bytes, length, String::k8, false); });
}

String* StringInternTable::internUtf16(const char16_t* units, int32_t length)
{
    if (length < 0)
        length = String::wideStrlen(units);
    const UnitsKey key{units, String::k16, length};
    return internByKey(key, [&] { return String::createUtf16(m_gc, units, length); });
}

String* StringInternTable::internSubstring(String* s, int32_t start, int32_t end)
{
    start = std::clamp(start, 0, s->length());
    // Start is clamped first and then serves as the lower bound for end, so a reversed range such
    // as 4 to 2 becomes empty at 4.
    end = std::clamp(end, start, s->length());
    if (start == 0 && end == s->length())
        return intern(s);
    // Shifting by the width turns a unit index into a byte offset: start 3 is byte 3 with 8-bit
    // units and byte 6 with 16-bit ones.
    const void* units = static_cast<const uint8_t*>(s->firstUnit()) + (size_t(start) << s->width());
    const UnitsKey key{units, s->width(), end - start};
    return internByKey(key, [&] {
        String* sub = s->substring(start, end);
        sub->pruneDependent();
        return sub;
    });
}

String* StringInternTable::internInt(int32_t value)
{
    NumberText text;
    MathUtils::int32ToString(value, false, text);
    // UintKey holds unsigned values only, so a negative number is looked up by its characters,
    // sign included.
    if (value < 0)
        return internLatin1(text.chars(), text.length());
    const UintKey key{uint32_t(value)};
    return internByKey(key, [&] { return String::createDynamic(m_gc, text.chars(), text.length(), String::k8, true); });
}

String* StringInternTable::findUnits(const void* units, String::Width width, int32_t length) const
{
    // On a miss findSlot gives an empty or tombstone slot, which liveAt turns into null. Unlike in
    // the intern calls, a negative length is not measured here.
    return liveAt(findSlot(UnitsKey{units, width, length}));
}

String* StringInternTable::findUint(uint32_t value) const
{
    return liveAt(findSlot(UintKey{value}));
}

void StringInternTable::dropUnmarked()
{
    for (uint32_t i = 0; i < m_capacity; ++i) {
        String* s = liveAt(i);
        if (!s || (*TVgc::GC::bitsOf(s) & TVgc::ObjectBits::Mark))
            continue;
        // The slot cannot go back to empty, because probes for other entries may pass through it.
        m_slots[i] = kTombstone;
        --m_live;
        ++m_tombstones;
        s->decrementRef();
    }
}

} // namespace razuvez
