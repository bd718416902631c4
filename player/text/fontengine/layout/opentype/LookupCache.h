#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"

namespace fontengine {

// A quick superset test of a set of glyphs: one bit per group of glyphs at
// three group sizes. A glyph whose three bits are all set may be in the set;
// any other is certainly not.
struct GlyphDigest {
    uint64_t masks[3];

    static GlyphDigest noGlyph() { return {{0, 0, 0}}; }
    static GlyphDigest everyGlyph() { return {{~0ull, ~0ull, ~0ull}}; }
    void addRange(uint32_t first, uint32_t last);
    void merge(const GlyphDigest& other)
    {
        for (int k = 0; k < 3; ++k)
            masks[k] |= other.masks[k];
    }
    bool mayHold(uint32_t glyph) const
    {
        return (masks[0] >> (glyph & 63) & masks[1] >> (glyph >> 4 & 63) & masks[2] >> (glyph >> 9 & 63) & 1) != 0;
    }
    void addGlyph(uint32_t glyph)
    {
        masks[0] |= 1ull << (glyph & 63);
        masks[1] |= 1ull << (glyph >> 4 & 63);
        masks[2] |= 1ull << (glyph >> 9 & 63);
    }
    // Whether a glyph of this set may also be in the other: false when some
    // group size has no group in both, so that no glyph passes mayHold.
    bool mayMeet(const GlyphDigest& other) const
    {
        return (masks[0] & other.masks[0]) != 0 && (masks[1] & other.masks[1]) != 0 &&
               (masks[2] & other.masks[2]) != 0;
    }
};

// The values a class set's rules compare first after the first element, as
// bits of value & 63: the second input class of the rules of two inputs or
// more, and the first lookahead class of the rules of one input and no
// backtrack. Every bit of both where some rule is of neither kind.
struct ClassSetSummary {
    uint64_t second, ahead;

    bool isEveryRule() const { return second == ~0ull && ahead == ~0ull; }
};

// A coverage or class definition of a subtable unfolded into one value per
// glyph over the glyphs it names: what its search answers, without the
// search. Only tables whose every read succeeds are unfolded.
struct DenseGlyphTable {
    enum Kind : uint32_t { kNone, kCoverage, kClasses };
    int64_t offset;
    Kind kind;
    uint32_t first;
    uint32_t count;
    // Where its values start in the cache's block of values.
    uint32_t start;

    // The answer for a glyph; `outside` for one the table does not name.
    uint32_t valueOf(const uint16_t* values, uint32_t glyph, uint32_t outside) const
    {
        return glyph - first < count ? values[start + glyph - first] : outside;
    }
};

// A subtable as the walk sees it: its type and offset with any extension
// already followed, the glyphs it can start a match on, and its coverages
// and class definitions unfolded. A subtable that would raise an error
// before its coverage answers is kept as written, with every glyph, so that
// the walk still tries it and raises.
struct CachedSubtable {
    static constexpr int32_t kDenseTables = 4;
    int64_t offset;
    uint32_t type;
    uint32_t secondsCount;
    GlyphDigest firstGlyphs;
    // The coverage firstGlyphs was taken from; -1 when it holds every glyph.
    int64_t firstCoverage;
    DenseGlyphTable dense[kDenseTables];
    // A pair subtable of classes whose header reads all succeed and whose
    // coverage and class definitions are unfolded, taken apart once: slots
    // of `dense` (coverage -1 when not prepared), value formats, the second
    // class count, and whether it is the last subtable of its lookup, after
    // which no other is tried whether it acts or not.
    // When the subtable adds no second record, `acting` (kNoBits when not
    // prepared) is where its bits start in the cache's block of pair bits:
    // one per class pair below the class counts, set where the pair's
    // record holds a value other than 0 or a read of it fails.
    struct PairClasses {
        static constexpr uint32_t kNoBits = 0xFFFFFFFF;
        int8_t coverage = -1;
        int8_t first = -1;
        int8_t second = -1;
        bool lastOfLookup = false;
        uint16_t format1 = 0;
        uint16_t format2 = 0;
        uint16_t class1Count = 0;
        uint16_t class2Count = 0;
        uint32_t acting = kNoBits;
    } pairClasses;
    // A single substitution whose reads all succeed and whose coverage is
    // unfolded, taken apart once: the coverage's slot of `dense` (-1 when
    // not prepared), its format and, for format 1, the delta.
    struct SingleGlyphs {
        int8_t coverage = -1;
        uint8_t format = 0;
        uint16_t delta = 0;
    } singleGlyphs;
    // A ligature subtable's sets, by coverage index from `secondsStart` in
    // the cache's block: one bit for each glyph & 63 that is the second
    // component of some ligature of the set, every bit where a ligature of
    // one component or a failing read leaves no glyph out. A set whose
    // bit for the element after the first is clear holds no ligature that
    // can match. secondsCount (beside the type, where it takes no room of
    // its own) is 0 when the subtable has none. The third components are
    // summed up alike, from the same index in their own block, with every
    // bit where a ligature has fewer than three components.
    uint32_t secondsStart;
    // Slots of `dense` (-1 when not unfolded): the coverage of a ligature
    // subtable; the first and second input coverages of a context subtable
    // of coverages whose header and input reads all succeed, of 2 to 64
    // inputs (otherwise both -1).
    int8_t ligatureCoverage;
    int8_t firstInput;
    int8_t secondInput;
    // A context subtable of classes whose every read up to its rules' first
    // compared values succeeds: the slots of `dense` of its input and
    // lookahead class definitions (-1 where the subtable has none, when all
    // glyphs are in class 0), and its class sets' summaries from
    // `classSetsStart` in the cache's block (classSetCount 0 when not
    // prepared; firstInput is then the slot of its coverage).
    int8_t inputClasses;
    int8_t aheadClasses;
    uint32_t classSetsStart;
    uint32_t classSetCount;

    const DenseGlyphTable* denseTable(int64_t at, DenseGlyphTable::Kind kind) const
    {
        for (const DenseGlyphTable& table : dense) {
            if (table.offset == at && table.kind == kind)
                return &table;
        }
        return nullptr;
    }
    DenseGlyphTable* emptyDenseSlot()
    {
        for (DenseGlyphTable& table : dense) {
            if (table.kind == DenseGlyphTable::kNone)
                return &table;
        }
        return nullptr;
    }
};

// How a walk may pass a glyph its lookup can start on without trying the
// lookup, from that glyph and the one after it alone, where its flags skip
// no glyph or only marks: pairs, when every subtable is a pair subtable of
// classes with acting bits; ligatures, when every subtable is a ligature
// subtable whose coverage is unfolded and whose sets are summed up;
// contexts, when every subtable is a context subtable of coverages with
// both first inputs unfolded.
enum class PairPass : uint8_t { kNone, kPairs, kLigatures, kContexts, kClassContexts };

// A lookup's header as read once; not readable when some read of the header
// failed (the walk then reads it itself and raises).
struct CachedLookup {
    int64_t offset;
    uint32_t type, flags, markSet, subtableCount;
    const CachedSubtable* subtables;
    bool readable;
    // Whether asking the lookup flags about any glyph can raise no error, so
    // that a glyph no subtable starts on may be passed without asking.
    bool flagsNeverFail;
    // Beside the flags, where they take no room of their own.
    PairPass pairPass;
    // Whether the flags skip marks (and nothing else), so that the glyph
    // after is the next that is not a mark.
    bool pairPassOverMarks;
    GlyphDigest firstGlyphs;
    // When every subtable's first coverage could be read, the glyphs they
    // name as one bit each from startFirst on: a digest lets through many
    // glyphs of other groups, and each costs a try of every subtable. Null
    // when the digest is all there is.
    const uint64_t* startBits;
    uint32_t startFirst;
    uint32_t startCount;

    bool mayStartOn(uint32_t glyph) const
    {
        const uint32_t k = glyph - startFirst;
        return k < startCount && (startBits[k >> 6] >> (k & 63) & 1) != 0;
    }
};

// A lookup a feature selection runs, with the position of its feature among
// the requested ones.
struct SelectedLookup {
    uint32_t index;
    int32_t featurePosition;
    int64_t offset;
};

// What a selection of lookups depends on.
struct LookupSelectionKey {
    uint32_t script;
    uint32_t language;
    bool vertical;
    const uint32_t* features;
    int32_t featureCount;
};

// The lookups of one key in the order they run; immutable once kept.
struct LookupSelection {
    static constexpr int32_t kMaxFeatures = 48;
    uint32_t script;
    uint32_t language;
    bool vertical;
    int32_t featureCount;
    uint32_t features[kMaxFeatures];
    int32_t count;
    SelectedLookup* lookups;
    // When every lookup is kept in the cache and passes the glyphs it cannot
    // start on without asking anything: the glyphs any of them can start on.
    // A range none of whose glyphs is among them is left as it is.
    bool everyLookupDigested;
    GlyphDigest firstGlyphs;

    bool matches(const LookupSelectionKey& key) const;
    bool mayStartIn(const LayoutBuffer* buffer, int32_t start, int32_t end) const;
};

// What is derived from one layout table of a font and kept with it: every
// lookup of its LookupList, and the lookups of the last few feature
// selections (a text asks again and again for the same few).
struct LookupTableCache : DerivedLayoutTable {
    static constexpr int32_t kSelections = 16;
    int64_t lookupList;
    uint32_t lookupCount;
    CachedLookup* lookups;
    // Every lookup's subtables, one after another.
    CachedSubtable* subtables;
    uint64_t subtableCount;
    // The values of every unfolded table, one block.
    uint16_t* denseValues;
    // The start bits of every lookup that has them, one block.
    uint64_t* startBits;
    // The second components of every ligature subtable's sets, one block.
    uint64_t* ligatureSeconds;
    uint64_t* ligatureThirds;
    // The summaries of the class sets of every prepared context subtable of
    // classes, one block.
    ClassSetSummary* classSets;
    // The acting bits of every pair subtable of classes that has them, one block.
    uint64_t* pairActing;
    // One bit for each glyph below markCount that the lookup flags see as a
    // mark, where some lookup skips marks and every glyph class can be read;
    // null otherwise.
    uint64_t* markBits;
    uint32_t markCount;
    mutable std::atomic<LookupSelection*> selections[kSelections];

    const LookupSelection* findSelection(const LookupSelectionKey& key) const;
    // Keeps a copy of the selection while a slot is free; a selection whose
    // features are too many, or whose copy cannot be had, is not kept.
    void keepSelection(FontEngineClientCallbacks* client, const LookupSelectionKey& key,
                       const SelectedLookup* lookups, int32_t count) const;

    // The lookup of that index at that offset, null when the walk must read it.
    const CachedLookup* find(uint32_t index, int64_t offset) const
    {
        const CachedLookup* lookup = index < lookupCount ? &lookups[index] : nullptr;
        return lookup && lookup->readable && lookup->offset == offset ? lookup : nullptr;
    }
};

// The font's cache of 'GSUB' or 'GPOS', built on first use; null when the
// table is absent or the cache's memory cannot be had (the walk then reads
// the table as it goes).
const LookupTableCache* lookupTableCache(FontObject* font, uint32_t tableTag);

} // namespace fontengine
