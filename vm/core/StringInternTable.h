#pragma once

// The core's one canonical String per distinct character sequence, so that
// names compare by pointer. Open addressing over a power-of-two array of
// slots from the system allocator: 0 empty, 1 a tombstone, else an interned
// string held with a counted reference. Lookups by content never make a
// string when the text is already there. Before each sweep every entry the
// mark did not reach becomes a tombstone, so the table keeps nothing alive
// across a collection by itself.

#include <cstdint>

#include "vm/core/String.h"
#include "vm/gc/PresweepListener.h"

namespace TVgc {
class GC;
}

namespace razuvez {

class StringInternTable {
public:
    static constexpr int32_t kInitialCapacity = 1024;
    static constexpr uint32_t kMaxCapacity = 0x1FFFFFFF;

    explicit StringInternTable(TVgc::GC* gc);
    ~StringInternTable();
    StringInternTable(const StringInternTable&) = delete;
    StringInternTable& operator=(const StringInternTable&) = delete;

    // The canonical string with s's characters: s itself, flagged, when none
    // was interned yet (a small dependent string first gets its own copy).
    String* intern(String* s);
    // length < 0: NUL-terminated. Made as a dynamic copy only when missing.
    String* internLatin1(const char* bytes, int32_t length);
    // length < 0: up to a 0 unit.
    String* internUtf16(const char16_t* units, int32_t length);
    // The range [start, end) of s, clamped; read in place.
    String* internSubstring(String* s, int32_t start, int32_t end);
    // The decimal text of the value.
    String* internInt(int32_t value);

    // Without making anything or growing the table; null when missing.
    String* findUnits(const void* units, String::Width width, int32_t length) const;
    String* findUint(uint32_t value) const;

    // The presweep pass: entries the mark did not reach become tombstones.
    void dropUnmarked();

    uint32_t capacity() const { return m_capacity; }
    uint32_t liveCount() const { return m_live; }
    uint32_t tombstoneCount() const { return m_tombstones; }

private:
    struct UnitsKey;
    struct UintKey;

    static constexpr uintptr_t kEmpty = 0;
    static constexpr uintptr_t kTombstone = 1;

    template <typename Key>
    uint32_t findSlot(const Key& key) const;
    template <typename Key, typename Make>
    String* internByKey(const Key& key, Make make);
    void growIfNeeded();
    void rehash(uint32_t newCapacity);
    String* liveAt(uint32_t slot) const;
    String* insertAt(uint32_t slot, String* s);

    TVgc::GC* m_gc;
    uintptr_t* m_slots;
    uint32_t m_capacity = kInitialCapacity;
    uint32_t m_live = 0;
    uint32_t m_tombstones = 0;
    TVgc::PresweepListener<StringInternTable> m_sweepListener;
};

} // namespace razuvez
