#pragma once

#include <cstdint>

#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/opentype/LookupCache.h"
#include "player/text/fontengine/layout/opentype/LookupEngine.h"
#include "player/text/fontengine/layout/opentype/OpenTypeTables.h"

namespace fontengine {

class FontTableReader;

constexpr uint32_t kUseMarkFilteringSet = 0x10;
constexpr uint32_t kLookupFlagsNeedingGdef = 0xFF1E;

// One lookup being run over a range of a buffer; nested lookups run on a copy.
struct LookupRun {
    FontObject* font;
    LayoutBuffer* buffer;
    FontTableReader* table;
    uint32_t tableTag;
    int32_t* error;
    const GdefClasses* gdef;
    LookupFilter* filter;
    const int32_t* featurePositions;
    int32_t featureCount;
    uint32_t flags;
    uint32_t markSet;
    int32_t contextStart, contextEnd;
    int32_t rangeStart, rangeEnd;
    int64_t lookupList;
    // The font's derived lookups; null when it could not be built.
    const LookupTableCache* cache;
    // Nesting of lookup records, and the element count no substitution may
    // pass: crafted fonts would otherwise exhaust the stack or the heap.
    int32_t depth;
    int32_t maxCount;

    // Whether a ligature leaves the elements it merges away in place for the
    // walk to remove once the lookup is done (see mergeElementsLeavingGaps):
    // only a walk of ligature subtables alone, which never reads behind its
    // position.
    bool leaveGaps;

    // The cached subtable being applied, whose unfolded tables answer
    // coverage and class questions; null when it is read as it goes.
    const CachedSubtable* subtable;

    uint32_t glyphAt(int32_t i) const { return buffer->element(i).code; }
    // coverageIndex and glyphClass over the run's table, unfolded where the
    // subtable being applied has the table unfolded.
    uint32_t coverageIndexAt(int64_t offset, uint32_t glyph) const;
    uint32_t glyphClassAt(int64_t offset, uint32_t glyph) const;
    bool skips(int32_t i) const;
    bool allows(const int32_t* matched, int32_t count);
    // The next element after i that the flags do not skip, before limit; -1 when none.
    int32_t nextUnskipped(int32_t i, int32_t limit) const;
    // The nearest element before i that the flags do not skip, not before limit; -1 when none.
    int32_t previousUnskipped(int32_t i, int32_t limit) const;
};

constexpr int32_t kInlineIndices = 64;

// Up to 64 element indices on the stack, more from the client (kind 1 when
// they cannot be had).
class LookupIndexArray {
public:
    // Inline: context and ligature subtables make one for every rule tried.
    LookupIndexArray(FontEngineClientCallbacks* client, int32_t* error, int32_t count) : m_client(client)
    {
        if (count > kInline)
            allocate(error, count);
    }
    ~LookupIndexArray()
    {
        if (m_heap)
            m_client->free(m_client, m_items);
    }
    LookupIndexArray(const LookupIndexArray&) = delete;
    LookupIndexArray& operator=(const LookupIndexArray&) = delete;

    bool ok() const { return m_items != nullptr; }
    uint32_t* items() { return m_items; }
    int32_t* indices() { return reinterpret_cast<int32_t*>(m_items); }

private:
    void allocate(int32_t* error, int32_t count);

    static constexpr int32_t kInline = kInlineIndices;
    FontEngineClientCallbacks* m_client;
    uint32_t m_inline[kInline];
    uint32_t* m_items = m_inline;
    bool m_heap = false;
};

// What a subtable did: whether it applied, where the walk goes on and the
// change in element count. One word, so that it travels in one register: a
// struct of three fields is spilled where return paths merge and read back
// across two stores, which the processor cannot forward. The flag rides in
// the top bit of the position, which is never negative.
class SubtableResult {
public:
    constexpr SubtableResult(int32_t next, int32_t change, bool applied)
        : m_word(uint64_t(uint32_t(change)) << 32 | uint32_t(next) | (applied ? kApplied : 0))
    {
    }
    bool applied() const { return (m_word & kApplied) != 0; }
    int32_t next() const { return int32_t(uint32_t(m_word) & ~kApplied); }
    int32_t change() const { return int32_t(uint32_t(m_word >> 32)); }

private:
    static constexpr uint32_t kApplied = 0x80000000u;
    uint64_t m_word;
};

SubtableResult applySubtable(LookupRun& run, uint32_t type, int64_t subtable, int32_t position);
// The lookup of list index `index` at `offset`: the cached entry, or one read
// now with the reads' errors raised (its subtables then read as they are
// tried). Null after an error.
const CachedLookup* findLookup(LookupRun& run, uint32_t index, int64_t offset, CachedLookup* read);
// The first of the lookup's subtables that applies at the position; the
// run's flags and mark set are the lookup's.
SubtableResult applyLookupAt(LookupRun& run, const CachedLookup& lookup, int32_t position);
SubtableResult applySubstitution(LookupRun& run, uint32_t type, int64_t subtable, int32_t position);
SubtableResult applyPositioning(LookupRun& run, uint32_t type, int64_t subtable, int32_t position);
// Follows an extension subtable (type `extensionType` in its table) to the
// subtable it wraps. A format other than 1, an unreadable header or an
// extension of an extension raises an unsupported format from `origin` and
// answers false.
bool unwrapExtension(LookupRun& run, ErrorOrigin origin, uint32_t extensionType, uint32_t* type, int64_t* subtable);
// Context (chaining false) and chaining context subtables of either table.
SubtableResult applyContext(LookupRun& run, bool chaining, int64_t subtable, int32_t position);
// The size in bytes of a value record of this format.
int64_t valueRecordSize(uint32_t format);
// Whether the values of the record that positioning would add are all 0,
// read without raising: false where a read fails, so that the caller reads
// as before.
bool valuesAllZero(FontTableReader* table, uint32_t format, int64_t record);

constexpr int32_t kMaxLookupDepth = 8;

} // namespace fontengine
