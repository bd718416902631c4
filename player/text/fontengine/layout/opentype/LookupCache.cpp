/*
 * Works out once per font and layout table what the lookup walk would otherwise read from GSUB or
 * GPOS again for glyph after glyph. lookupTableCache is the way in: it returns the published cache
 * or has buildCache parse the lookups, unfold coverages and class definitions into arrays, and
 * derive start bits and pair, ligature and context summaries. The order of those steps matters,
 * because several look up slots that the unfolding filled and the last picks a pass per lookup
 * from all the results. Where data cannot be read, the shortcut is left out or rules nothing out.
 * Threads share the results without locks: a cache or selection is completed first, then published
 * by compare-and-swap, and a thread that comes second frees its copy.
 */
#include "player/text/fontengine/layout/opentype/LookupCache.h"

#include <cstring>
#include <new>

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/layout/opentype/LookupRun.h"

namespace fontengine {

namespace {

// A digest keeps three 64-bit masks, each indexed by six bits of the glyph after one of these
// shifts. Glyph 1000 sets bit 40 (1000 & 63), bit 62 (1000 >> 4) and bit 1 (1000 >> 9). The first
// mask tells neighbours apart but repeats every 64 glyphs; the others are coarser and repeat every
// 1,024 and 32,768.
constexpr int kDigestShifts[3] = {0, 4, 9};

// Follows an extension the way the walk does; false where the walk would raise.
bool followExtension(FontTableReader* table, int32_t* error, uint32_t extension, uint32_t* type, int64_t* subtable)
{
    // Any other type passes through unchanged, so callers need not test for extensions first.
    if (*type != extension)
        return true;
    if (table->readU16(error, *subtable) != 1)
        return false;
    uint32_t inner = table->readU16(error, *subtable + 2);
    int64_t at = *subtable + table->readU32(error, *subtable + 4);
    // An extension that wraps another extension is refused, so one step is enough. The outputs are
    // written only after this test, which leaves the caller's type and offset untouched on
    // failure.
    if (inner == extension || hasError(error))
        return false;
    *type = inner;
    *subtable = at;
    return true;
}

// The coverage whose answer decides whether the subtable can start a match
// at a glyph, reached by the reads the walk makes before asking it; -1 where
// the walk would raise first or asks no coverage first.
int64_t firstCoverage(FontTableReader* table, int32_t* error, uint32_t tableTag, uint32_t type, int64_t subtable)
{
    bool gsub = tableTag == kGsubTag;
    // Contextual lookups are type 5 in GSUB and 7 in GPOS, with the chaining form one higher. Both
    // tables share the layout of these two types, so the code below works relative to this number.
    uint32_t context = gsub ? 5 : 7;
    // Higher types, such as GSUB reverse chaining (8) or an extension that was not resolved, get
    // no first coverage and so are never ruled out by one.
    if (type == 0 || type > context + 1)
        return -1;
    if (type < context) {
        // GPOS formats are not read here; the 1 merely lets these types through the test below. In
        // GSUB only single substitution (type 1) is let through with a format other than 1.
        uint32_t format = gsub ? table->readU16(error, subtable) : 1;
        if (type != 1 && format != 1)
            return -1;
        return subtable + table->readU16(error, subtable + 2);
    }
    uint32_t format = table->readU16(error, subtable);
    if (format == 1 || format == 2)
        return subtable + table->readU16(error, subtable + 2);
    if (format != 3)
        return -1;
    bool chaining = type == context + 1;
    int64_t at = subtable + 2;
    // Steps over the backtrack count and its offsets to reach the input count. With one backtrack
    // coverage the input count is at subtable + 6 and the input coverages start at subtable + 8.
    if (chaining)
        at += 2 + 2 * int64_t(table->readU16(error, at));
    uint32_t input = table->readU16(error, at);
    // Longer inputs take client memory before the coverage is asked.
    if (input == 0 || input > 64)
        return -1;
    // The plain form has the number of lookup records between the input count and the coverages,
    // hence 4 instead of 2.
    int64_t coverages = chaining ? at + 2 : at + 4;
    if (chaining) {
        int64_t lookahead = at + 2 + 2 * int64_t(input);
        // The value is dropped on purpose. The read reaches the lookup record count behind the
        // lookahead offsets, so a table that ends too early sets the error and the caller rejects
        // the coverage.
        table->readU16(error, lookahead + 2 + 2 * int64_t(table->readU16(error, lookahead)));
    } else {
        table->readU16(error, at + 2);
    }
    return subtable + table->readU16(error, coverages);
}

// Hands every range of glyphs the coverage names to `visit`, or answers
// false when some read of its search could fail. Every entry counts, not the
// ends: a search of unsorted entries may still find any of them.
template <typename Visit>
bool visitCoverage(FontTableReader* table, int64_t coverage, Visit visit)
{
    int32_t error = 0;
    uint32_t format = table->readU16(&error, coverage);
    uint32_t count = table->readU16(&error, coverage + 2);
    if ((format != 1 && format != 2) || hasError(&error))
        return false;
    for (uint32_t i = 0; i < count && !hasError(&error); ++i) {
        // Format 1 entries are single glyphs of 2 bytes. Format 2 entries are ranges of 6 bytes:
        // first glyph, last glyph and starting coverage index.
        int64_t record = coverage + 4 + (format == 1 ? 2 : 6) * int64_t(i);
        uint32_t low = table->readU16(&error, record);
        uint32_t high = format == 1 ? low : table->readU16(&error, record + 2);
        // The index is not needed here, but a search that lands on this range reads it, so a
        // failure must count.
        if (format == 2)
            table->readU16(&error, record + 4);
        if (low <= high)
            visit(low, high);
    }
    // A failure can come after some ranges were already visited. Callers therefore drop what the
    // visitor gathered when this is false.
    return !hasError(&error);
}

bool digestOfCoverage(FontTableReader* table, int64_t coverage, GlyphDigest* digest)
{
    return visitCoverage(table, coverage, [digest](uint32_t low, uint32_t high) { digest->addRange(low, high); });
}

// Whether every entry of a class definition can be read.
bool classDefinitionReadable(FontTableReader* table, int64_t offset)
{
    int32_t error = 0;
    uint32_t format = table->readU16(&error, offset);
    if (format == 1) {
        uint32_t count = table->readU16(&error, offset + 4);
        // Reads only the last class value, since the reader checks against the table's end and the
        // earlier entries lie before it. With a count of 0 this falls on the count field itself,
        // which was just read.
        table->readU16(&error, offset + 6 + 2 * int64_t(count) - 2);
    } else if (format == 2) {
        uint32_t count = table->readU16(&error, offset + 2);
        table->readU16(&error, offset + 4 + 6 * int64_t(count) - 2);
    } else {
        return false;
    }
    return !hasError(&error);
}

// Whether asking `LookupRun::skips` about any glyph under these flags reads
// only what can be read.
bool flagsNeverFail(FontTableReader* gdef, uint32_t flags, uint32_t markSet)
{
    // Without a GDEF table, or without a flag that needs it, no glyph property has to be read, so
    // nothing can fail.
    if (!gdef || !(flags & kLookupFlagsNeedingGdef))
        return true;
    int32_t error = 0;
    // Offset 4 of GDEF leads to the glyph classes, 10 to the mark attachment classes and 12 to the
    // mark glyph sets. An offset of 0 means the part is absent, which is no failure.
    uint32_t classes = gdef->readU16(&error, 4);
    if (hasError(&error) || (classes != 0 && !classDefinitionReadable(gdef, classes)))
        return false;
    if (flags & kUseMarkFilteringSet) {
        int64_t sets = gdef->readU16(&error, 12);
        if (sets != 0) {
            // The set number comes from the lookup, so it must be below the number of sets. With 3
            // sets, numbers 0 to 2 pass and 3 makes the flags count as able to fail.
            if (gdef->readU16(&error, sets) != 1 || gdef->readU16(&error, sets + 2) <= markSet)
                return false;
            // Only the verdict of the coverage scan matters; the digest it fills is thrown away.
            GlyphDigest unused = GlyphDigest::noGlyph();
            if (!digestOfCoverage(gdef, sets + gdef->readU32(&error, sets + 4 + 4 * int64_t(markSet)), &unused))
                return false;
        }
    }
    // The high byte of the flags selects one mark attachment class; the classes are consulted only
    // when it is not 0.
    if (flags >> 8) {
        uint32_t attachClasses = gdef->readU16(&error, 10);
        if (attachClasses != 0 && !classDefinitionReadable(gdef, attachClasses))
            return false;
    }
    return !hasError(&error);
}

// The lookup's subtable count, or -1 when its header or subtable offsets
// cannot all be read.
int64_t readableSubtableCount(FontTableReader* table, int64_t lookup)
{
    int32_t error = 0;
    uint32_t count = table->readU16(&error, lookup + 4);
    table->readU16(&error, lookup + 2);
    table->readU16(&error, lookup);
    // The last subtable offset is the furthest of the array: for 3 subtables it is the word at
    // lookup + 10.
    if (count > 0)
        table->readU16(&error, lookup + 6 + 2 * int64_t(count) - 2);
    return hasError(&error) ? -1 : int64_t(count);
}

// Starts from an entry that rules nothing out: every glyph may start a match and no coverage or
// slot is known. An early return leaves it that way, so a subtable that could not be understood is
// still tried by the walk.
void fillSubtable(FontTableReader* table, uint32_t tableTag, uint32_t type, int64_t offset, CachedSubtable* out)
{
    *out = {offset, type, 0, GlyphDigest::everyGlyph(), -1, {}, {}, {}, 0, -1, -1, -1, -1, -1, 0, 0};
    int32_t error = 0;
    // Extension lookups are type 7 in GSUB and 9 in GPOS. On success type and offset name the
    // wrapped subtable, and later steps never see the wrapper.
    if (!followExtension(table, &error, tableTag == kGsubTag ? 7 : 9, &type, &offset))
        return;
    out->type = type;
    out->offset = offset;
    int64_t coverage = firstCoverage(table, &error, tableTag, type, offset);
    GlyphDigest digest = GlyphDigest::noGlyph();
    // Both fields are set together and only after a complete scan. A digest of half a coverage
    // would hide glyphs that do start a match.
    if (coverage >= 0 && !hasError(&error) && digestOfCoverage(table, coverage, &digest)) {
        out->firstGlyphs = digest;
        out->firstCoverage = coverage;
    }
}

// Fills the lookup's entry and its subtables from `next` on.
void fillLookup(FontObject* font, FontTableReader* table, uint32_t tableTag, int64_t lookup, CachedLookup* out,
                CachedSubtable*& next)
{
    *out = {};
    out->offset = lookup;
    int64_t count = readableSubtableCount(table, lookup);
    // The entry stays not readable and `next` does not move, in step with buildCache, which
    // reserved no subtables for such a lookup.
    if (count < 0)
        return;
    int32_t error = 0;
    out->type = table->readU16(&error, lookup);
    out->flags = table->readU16(&error, lookup + 2);
    out->subtableCount = uint32_t(count);
    // The mark filtering set follows the array of subtable offsets and is present only when its
    // flag is set. With 2 subtables it is at lookup + 10.
    out->markSet = (out->flags & kUseMarkFilteringSet) ? table->readU16(&error, lookup + 6 + 2 * count) : 0xFFFF;
    out->subtables = next;
    for (int64_t s = 0; s < count; ++s) {
        fillSubtable(table, tableTag, out->type, lookup + table->readU16(&error, lookup + 6 + 2 * s), next);
        // A subtable without a known coverage brings in the digest of every glyph, so the lookup
        // as a whole then rules out none.
        out->firstGlyphs.merge(next->firstGlyphs);
        // `next` is a reference shared by all lookups of the table: each takes a consecutive
        // stretch of the one subtable array.
        ++next;
    }
    out->readable = !hasError(&error);
    out->flagsNeverFail = flagsNeverFail(font->gdef, out->flags, out->markSet);
}

// Runs as the cache's destroy callback and for a cache that lost the race in lookupTableCache. The
// lookup and subtable arrays are part of the cache's own block, and a selection's lookups part of
// the selection's, so none of them is freed separately. The cache goes last because it holds the
// other pointers.
void destroyCache(FontEngineClientCallbacks* client, DerivedLayoutTable* derived)
{
    auto* cache = static_cast<LookupTableCache*>(derived);
    for (std::atomic<LookupSelection*>& slot : cache->selections)
        client->free(client, slot.load(std::memory_order_acquire));
    client->free(client, cache->denseValues);
    client->free(client, cache->startBits);
    client->free(client, cache->ligatureSeconds);
    client->free(client, cache->ligatureThirds);
    client->free(client, cache->classSets);
    client->free(client, cache->pairActing);
    client->free(client, cache->markBits);
    client->free(client, cache);
}

// The span of the glyphs the lookup's subtables can start on; false when
// some subtable's first coverage is not known or the span is empty.
bool startSpan(FontTableReader* table, const CachedLookup& lookup, uint32_t* first, uint32_t* last)
{
    // The reversed start values make an empty result visible: if no range is visited, low stays
    // above high and the function answers false without a separate flag.
    uint32_t low = 0xFFFFFFFF, high = 0;
    for (uint32_t s = 0; s < lookup.subtableCount; ++s) {
        const CachedSubtable& subtable = lookup.subtables[s];
        if (subtable.firstCoverage < 0 || !visitCoverage(table, subtable.firstCoverage, [&](uint32_t a, uint32_t b) {
                low = a < low ? a : low;
                high = b > high ? b : high;
            }))
            return false;
    }
    *first = low;
    *last = high;
    return low <= high;
}

// Start bits for the lookups whose every subtable has a known first
// coverage spanning at most 8,192 glyphs (a kilobyte), in lookup-list order
// while a table's budget lasts; a lookup without them is walked by its
// digest.
constexpr uint64_t kMaxStartSpan = 8192;
// 8,192 words of 8 bytes bound the start bits of one layout table to 64 KB.
constexpr uint64_t kMaxStartWords = 8192;

// Works in two passes over the lookups, the first choosing spans and adding up words, the second
// filling one shared block. Both go in the same order with the same rounding, which is what keeps
// each lookup inside its own words.
void buildStartBits(FontEngineClientCallbacks* client, FontTableReader* table, LookupTableCache* cache)
{
    uint64_t words = 0;
    for (uint32_t i = 0; i < cache->lookupCount; ++i) {
        CachedLookup& lookup = cache->lookups[i];
        uint32_t first = 0, last = 0;
        if (!lookup.readable || !lookup.subtables || !startSpan(table, lookup, &first, &last))
            continue;
        // The span is computed in 64 bits and rounded up to whole words: glyphs 100 to 199 span
        // 100 glyphs and take (100 + 63) / 64 = 2 words.
        const uint64_t span = uint64_t(last) - first + 1;
        // A lookup that does not fit is passed over, and a later, smaller one may still use what
        // is left of the budget.
        if (span > kMaxStartSpan || words + (span + 63) / 64 > kMaxStartWords)
            continue;
        lookup.startFirst = first;
        lookup.startCount = uint32_t(span);
        words += (span + 63) / 64;
    }
    if (words == 0)
        return;
    auto* block = static_cast<uint64_t*>(client->allocate(client, sizeof(uint64_t) * words));
    if (!block) {
        // The spans were already recorded, so they are cleared again. A count without bits behind
        // it would promise an answer that does not exist.
        for (uint32_t i = 0; i < cache->lookupCount; ++i)
            cache->lookups[i].startCount = 0;
        return;
    }
    std::memset(block, 0, sizeof(uint64_t) * words);
    cache->startBits = block;
    uint64_t* bits = block;
    for (uint32_t i = 0; i < cache->lookupCount; ++i) {
        CachedLookup& lookup = cache->lookups[i];
        if (lookup.startCount == 0)
            continue;
        const uint32_t first = lookup.startFirst;
        for (uint32_t s = 0; s < lookup.subtableCount; ++s) {
            // The result can be ignored because startSpan already made the same reads of the same
            // coverage without a failure.
            visitCoverage(table, lookup.subtables[s].firstCoverage, [&](uint32_t a, uint32_t b) {
                // Bits count from the lookup's first glyph, which is the minimum over all its
                // ranges, so the subtraction cannot go below 0. With first = 100, glyph 165
                // becomes 65: word 1, bit 1.
                for (uint32_t g = a - first; g <= b - first; ++g)
                    bits[g >> 6] |= 1ull << (g & 63);
            });
        }
        lookup.startBits = bits;
        bits += (uint64_t(lookup.startCount) + 63) / 64;
    }
}

// Tables are unfolded smallest first, in rounds of growing span, while a
// layout table has values left, so that a font's cache stays small. A table
// spanning up to 2,048 glyphs is unfolded however few it names: the walk
// searches such a table for every glyph the lookup's digest lets through,
// most of them glyphs it does not name. A wider table whose span is much
// wider than the glyphs it names and whose search takes few steps is left
// to its search.
constexpr uint32_t kDenseRounds[] = {512, 2048, 8192, 65536};
// A span wider than 2,048 is accepted if it holds at most this many glyphs for each glyph named.
constexpr uint32_t kDenseSpanPerGlyph = 8;
// From this many entries on, the search itself is long enough for the table to be unfolded
// whatever its span.
constexpr uint32_t kManyEntries = 24;
// With 2 bytes for each value, one layout table uses at most 128 KB for unfolded tables.
constexpr uint32_t kMaxDenseValues = 1u << 16;

// The glyphs a coverage or class definition names, first to last, when they
// are worth unfolding; false when they are not, when it names none or when
// some read of it fails.
bool denseSpan(FontTableReader* table, int64_t offset, DenseGlyphTable::Kind kind, uint32_t* first, uint32_t* last)
{
    int32_t error = 0;
    uint32_t format = table->readU16(&error, offset);
    uint32_t low = 0xFFFFFFFF, high = 0;
    uint64_t named = 0;
    uint32_t entries = 0;
    // Class format 1 is a plain array from a first glyph on, so its span is known without a loop.
    // The named glyphs equal the span, and the density test below then holds by itself.
    if (kind == DenseGlyphTable::kClasses && format == 1) {
        uint32_t start = table->readU16(&error, offset + 2);
        uint32_t count = table->readU16(&error, offset + 4);
        if (count > 0) {
            table->readU16(&error, offset + 6 + 2 * int64_t(count) - 2);
            low = start;
            high = start + count - 1;
            named = count;
        }
    } else if (format == 1 || format == 2) {
        entries = table->readU16(&error, offset + 2);
        for (uint32_t i = 0; i < entries && !hasError(&error); ++i) {
            int64_t record = offset + 4 + (format == 1 ? 2 : 6) * int64_t(i);
            uint32_t start = table->readU16(&error, record);
            uint32_t end = format == 1 ? start : table->readU16(&error, record + 2);
            if (format == 2)
                table->readU16(&error, record + 4);
            // A reversed range names no glyph and must not widen the span.
            if (start > end)
                continue;
            low = start < low ? start : low;
            high = end > high ? end : high;
            named += end - start + 1;
        }
    } else {
        return false;
    }
    *first = low;
    *last = high;
    // With nothing named this subtraction wraps around; the result does no harm because the return
    // also demands low <= high.
    uint64_t span = uint64_t(high) - low + 1;
    // Three ranges naming 500 glyphs across 5,000 fail all three tests: 5,000 is above 2,048 and
    // above 8 * 500, and 3 entries are below 24. With 700 glyphs named, 8 * 700 = 5,600 is enough.
    return !hasError(&error) && low <= high &&
           (span <= kDenseRounds[1] || span <= kDenseSpanPerGlyph * named || entries >= kManyEntries);
}

// Fills the table's values with what the search answers for each glyph of
// its span; false when an answer cannot be stored or a read fails.
bool unfold(FontTableReader* table, const DenseGlyphTable& dense, uint16_t* values)
{
    int32_t error = 0;
    for (uint32_t k = 0; k < dense.count; ++k) {
        uint32_t glyph = dense.first + k;
        // The answers come from the same search functions, so reading the array gives exactly what
        // the search would. Glyphs in the span that the table does not name get their answer
        // stored too.
        uint32_t value = dense.kind == DenseGlyphTable::kCoverage ? coverageIndex(table, &error, dense.offset, glyph)
                                                                 : glyphClass(table, &error, dense.offset, glyph);
        // Values written before a failure need no cleanup: the caller does not advance its
        // position, and the next table overwrites them.
        if (value > 0xFFFF || hasError(&error))
            return false;
        values[k] = uint16_t(value);
    }
    return true;
}

// The coverages and class definitions the walk searches in a subtable, at
// the offsets the walk computes, as many as the subtable has room for.
void denseCandidates(FontTableReader* table, uint32_t tableTag, const CachedSubtable& cached,
                     DenseGlyphTable (&out)[CachedSubtable::kDenseTables])
{
    int32_t error = 0;
    int32_t n = 0;
    // The offset argument is read before the body runs, so a failed read is noticed here and its
    // candidate is dropped, as are those after it. Candidates beyond the room are dropped too,
    // which makes the order of the calls below a ranking.
    auto add = [&](int64_t offset, DenseGlyphTable::Kind kind) {
        if (n < CachedSubtable::kDenseTables && !hasError(&error))
            out[n++] = {offset, kind, 0, 0, 0};
    };
    // For class definitions an offset of 0 means there is none, and the base of the subtable must
    // not be taken for a table.
    auto addAt = [&](int64_t field, DenseGlyphTable::Kind kind) {
        uint32_t offset = table->readU16(&error, field);
        if (offset != 0)
            add(cached.offset + offset, kind);
    };
    const int64_t at = cached.offset;
    const uint32_t context = tableTag == kGsubTag ? 5 : 7;
    const uint32_t format = table->readU16(&error, at);
    if (cached.type == 0 || cached.type > context + 1 || hasError(&error))
        return;
    if (cached.type < context) {
        add(at + table->readU16(&error, at + 2), DenseGlyphTable::kCoverage);
        // Pair positioning by classes has two class definitions, for the first and the second
        // glyph, at offsets 8 and 10.
        if (tableTag == kGposTag && cached.type == 2 && format == 2) {
            add(at + table->readU16(&error, at + 8), DenseGlyphTable::kClasses);
            add(at + table->readU16(&error, at + 10), DenseGlyphTable::kClasses);
        } else if (tableTag == kGposTag && cached.type >= 4) {
            // GPOS types 4 to 6 attach a mark to another glyph and have a second coverage, for the
            // glyph attached to, at offset 4.
            add(at + table->readU16(&error, at + 4), DenseGlyphTable::kCoverage);
        }
        return;
    }
    const bool chaining = cached.type == context + 1;
    if (format == 1 || format == 2) {
        add(at + table->readU16(&error, at + 2), DenseGlyphTable::kCoverage);
        // The chaining form has class definitions for backtrack, input and lookahead at offsets 4,
        // 6 and 8; the plain form has only the input one at 4. Format 1 has none, and the loop
        // does not run.
        for (int k = 0; format == 2 && k < (chaining ? 3 : 1); ++k)
            addAt(at + 4 + 2 * k, DenseGlyphTable::kClasses);
        return;
    }
    if (format != 3)
        return;
    // Input coverages first, then lookahead, then backtrack.
    int64_t backtrack = at + 2;
    uint32_t backtrackCount = chaining ? table->readU16(&error, backtrack) : 0;
    // With 2 backtrack coverages the input count lies 6 bytes after the backtrack count. In the
    // plain form it directly follows the format.
    int64_t input = chaining ? backtrack + 2 + 2 * int64_t(backtrackCount) : at + 2;
    uint32_t inputCount = table->readU16(&error, input);
    int64_t inputs = chaining ? input + 2 : input + 4;
    int64_t lookahead = input + 2 + 2 * int64_t(inputCount);
    uint32_t lookaheadCount = chaining ? table->readU16(&error, lookahead) : 0;
    // The inputs go first because prepareContextInputs needs the slots of the first two; when room
    // runs out, lookahead and backtrack are left to their search.
    for (uint32_t k = 0; k < inputCount; ++k)
        add(at + table->readU16(&error, inputs + 2 * int64_t(k)), DenseGlyphTable::kCoverage);
    for (uint32_t k = 0; k < lookaheadCount; ++k)
        add(at + table->readU16(&error, lookahead + 2 + 2 * int64_t(k)), DenseGlyphTable::kCoverage);
    for (uint32_t k = 0; k < backtrackCount; ++k)
        add(at + table->readU16(&error, backtrack + 2 + 2 * int64_t(k)), DenseGlyphTable::kCoverage);
}

// One round: every candidate of a span up to `limit` not yet unfolded.
uint32_t unfoldRound(FontTableReader* table, uint32_t tableTag, LookupTableCache* cache, uint32_t limit,
                     uint32_t used)
{
    for (uint64_t s = 0; s < cache->subtableCount; ++s) {
        CachedSubtable& cached = cache->subtables[s];
        DenseGlyphTable candidates[CachedSubtable::kDenseTables] = {};
        denseCandidates(table, tableTag, cached, candidates);
        for (DenseGlyphTable& dense : candidates) {
            uint32_t first = 0, last = 0;
            // Skips what this subtable has already unfolded, either in an earlier round or because
            // two of its fields name the same table. The check is per subtable, so a coverage
            // shared by two subtables is unfolded for each.
            if (dense.kind == DenseGlyphTable::kNone || cached.denseTable(dense.offset, dense.kind) ||
                !denseSpan(table, dense.offset, dense.kind, &first, &last) || last - first >= limit ||
                uint64_t(used) + (last - first + 1) > kMaxDenseValues)
                continue;
            dense.first = first;
            dense.count = last - first + 1;
            dense.start = used;
            // The slot is found before any value is written, and is filled only after unfold
            // succeeds. A half-written table can thus never be found by denseTable.
            DenseGlyphTable* slot = cached.emptyDenseSlot();
            if (!slot || !unfold(table, dense, cache->denseValues + used))
                continue;
            *slot = dense;
            // Moves only past tables that were kept, so the used values stay without gaps and can
            // be trimmed at the end.
            used += dense.count;
        }
    }
    return used;
}

// Takes the whole budget up front, because the final size is known only after the last round, and
// gives the unused rest back afterwards.
void unfoldTables(FontEngineClientCallbacks* client, FontTableReader* table, uint32_t tableTag,
                  LookupTableCache* cache)
{
    cache->denseValues = static_cast<uint16_t*>(client->allocate(client, sizeof(uint16_t) * kMaxDenseValues));
    if (!cache->denseValues)
        return;
    uint32_t used = 0;
    // A table spanning 300 glyphs is taken in the first round and one spanning 3,000 in the third,
    // so a single wide table early in the font cannot crowd out many small ones.
    for (uint32_t limit : kDenseRounds)
        used = unfoldRound(table, tableTag, cache, limit, used);
    // A null denseValues is the sign to buildCache that the steps relying on unfolded tables can
    // be left out.
    if (used == 0) {
        client->free(client, cache->denseValues);
        cache->denseValues = nullptr;
    } else if (auto* trimmed = static_cast<uint16_t*>(
                   client->reallocate(client, cache->denseValues, sizeof(uint16_t) * uint64_t(used)))) {
        // The block may have moved. That breaks nothing, since each unfolded table records an
        // index into the values and no pointer. If trimming fails, the larger block simply stays
        // in use.
        cache->denseValues = trimmed;
    }
}

// The slot of the unfolded table, -1 when it is not unfolded.
int8_t denseSlot(const CachedSubtable& cached, int64_t offset, DenseGlyphTable::Kind kind)
{
    const DenseGlyphTable* dense = cached.denseTable(offset, kind);
    // The index is stored instead of a pointer; -1 lets callers test for a missing table with a
    // plain comparison.
    return dense ? int8_t(dense - cached.dense) : int8_t(-1);
}

// Acting bits for the prepared pair subtables of classes that add no second
// record, while the budget lasts: most class pairs of a kerning table hold
// no values, and the walk passes them without trying the lookup.
constexpr uint64_t kMaxActingBits = 1u << 18;
// One subtable may use up to 262,144 bits, or 4,096 words, so two of the largest kind exhaust this
// budget.
constexpr uint64_t kMaxActingWords = 8192;

void buildPairActing(FontEngineClientCallbacks* client, FontTableReader* table, LookupTableCache* cache)
{
    // A subtable with 20 first and 30 second classes has 600 pairs and takes 10 words. Both the
    // budget test and the running position use this size, so they cannot drift apart.
    auto wordsOf = [](const CachedSubtable::PairClasses& pair) {
        return (uint64_t(pair.class1Count) * pair.class2Count + 63) / 64;
    };
    uint64_t words = 0;
    for (uint64_t s = 0; s < cache->subtableCount; ++s) {
        CachedSubtable::PairClasses& pair = cache->subtables[s].pairClasses;
        const uint64_t bits = uint64_t(pair.class1Count) * pair.class2Count;
        // Subtables that were not prepared have no coverage slot and drop out here. A second value
        // record rules a subtable out as well, because the stride used below covers the first
        // record only.
        if (pair.coverage < 0 || pair.format2 != 0 || bits == 0 || bits > kMaxActingBits ||
            words + wordsOf(pair) > kMaxActingWords)
            continue;
        // The position is kept as a word index before the block exists; it doubles as the mark by
        // which the second loop recognises chosen subtables.
        pair.acting = uint32_t(words);
        words += wordsOf(pair);
    }
    auto* block = words ? static_cast<uint64_t*>(client->allocate(client, sizeof(uint64_t) * words)) : nullptr;
    if (block)
        std::memset(block, 0, sizeof(uint64_t) * words);
    cache->pairActing = block;
    for (uint64_t s = 0; s < cache->subtableCount; ++s) {
        const CachedSubtable& cached = cache->subtables[s];
        CachedSubtable::PairClasses& pair = cache->subtables[s].pairClasses;
        if (pair.acting == CachedSubtable::PairClasses::kNoBits)
            continue;
        if (!block) {
            // Without memory the choice is taken back, or choosePairPasses would pick a pass whose
            // bits are missing.
            pair.acting = CachedSubtable::PairClasses::kNoBits;
            continue;
        }
        const int64_t size = valueRecordSize(pair.format1);
        const uint64_t pairs = uint64_t(pair.class1Count) * pair.class2Count;
        uint64_t* bits = block + pair.acting;
        for (uint64_t k = 0; k < pairs; ++k) {
            // Records start after the 16-byte header and run through all second classes for each
            // first class. First class 2 and second class 5 of 30 give k = 65, which is word 1,
            // bit 1. A bit is set when the pair holds some value.
            if (!valuesAllZero(table, pair.format1, cached.offset + 16 + size * int64_t(k)))
                bits[k >> 6] |= 1ull << (k & 63);
        }
    }
}

void preparePairClasses(FontEngineClientCallbacks* client, FontTableReader* table, LookupTableCache* cache)
{
    constexpr uint32_t kPairPositioning = 2;
    for (uint64_t s = 0; s < cache->subtableCount; ++s) {
        CachedSubtable& cached = cache->subtables[s];
        if (cached.type != kPairPositioning)
            continue;
        int32_t error = 0;
        const int64_t at = cached.offset;
        // The fields are read as those of format 2 before the format is known. In another format
        // they mean something else or may fail, but nothing is kept unless the format is 2 and no
        // read failed.
        const uint32_t format = table->readU16(&error, at);
        const int64_t coverage = at + table->readU16(&error, at + 2);
        const uint32_t format1 = table->readU16(&error, at + 4);
        const uint32_t format2 = table->readU16(&error, at + 6);
        const int64_t first = at + table->readU16(&error, at + 8);
        const int64_t second = at + table->readU16(&error, at + 10);
        const uint32_t class1Count = table->readU16(&error, at + 12);
        const uint32_t class2Count = table->readU16(&error, at + 14);
        CachedSubtable::PairClasses prepared{denseSlot(cached, coverage, DenseGlyphTable::kCoverage),
                                             denseSlot(cached, first, DenseGlyphTable::kClasses),
                                             denseSlot(cached, second, DenseGlyphTable::kClasses),
                                             false,
                                             uint16_t(format1),
                                             uint16_t(format2),
                                             uint16_t(class1Count),
                                             uint16_t(class2Count),
                                             CachedSubtable::PairClasses::kNoBits};
        // All three tables must be unfolded; with one missing, the subtable keeps its unprepared
        // state and is searched as usual.
        if (format == 2 && !hasError(&error) && prepared.coverage >= 0 && prepared.first >= 0 && prepared.second >= 0)
            cached.pairClasses = prepared;
    }
    // This must follow the loop above, where storing a prepared record resets lastOfLookup to
    // false. The mark goes to the final subtable of each lookup, whether or not it was prepared.
    for (uint32_t i = 0; i < cache->lookupCount; ++i) {
        const CachedLookup& lookup = cache->lookups[i];
        if (lookup.subtables && lookup.subtableCount > 0)
            cache->subtables[lookup.subtables - cache->subtables + lookup.subtableCount - 1].pairClasses.lastOfLookup =
                true;
    }
    // Comes last because it relies on the coverage slots, formats and class counts stored above.
    buildPairActing(client, table, cache);
}

constexpr uint32_t kSingleSubstitution = 1;
constexpr uint32_t kLigatureSubstitution = 4;

// Single substitutions whose every read for a covered glyph succeeds.
void prepareSingleGlyphs(FontTableReader* table, LookupTableCache* cache)
{
    for (uint64_t s = 0; s < cache->subtableCount; ++s) {
        CachedSubtable& cached = cache->subtables[s];
        if (cached.type != kSingleSubstitution)
            continue;
        int32_t error = 0;
        const int64_t at = cached.offset;
        const uint32_t format = table->readU16(&error, at);
        const int8_t slot = denseSlot(cached, at + table->readU16(&error, at + 2), DenseGlyphTable::kCoverage);
        if ((format != 1 && format != 2) || slot < 0 || hasError(&error))
            continue;
        const DenseGlyphTable& coverage = cached.dense[slot];
        uint32_t lastIndex = 0;
        for (uint32_t k = 0; k < coverage.count; ++k) {
            // Looks for the highest coverage index in use, since that one leads to the furthest
            // substitute. If it is 41, the read to check in format 2 is the one at subtable + 6 +
            // 82.
            const uint32_t index = cache->denseValues[coverage.start + k];
            if (index != kNotCovered && index > lastIndex)
                lastIndex = index;
        }
        // Reads are checked against the table's end: the furthest one
        // succeeding, every one before it does.
        const uint32_t delta = table->readU16(&error, format == 1 ? at + 4 : at + 6 + 2 * int64_t(lastIndex));
        // Only format 1 has a single delta for all its glyphs, so format 2 stores 0 and leaves the
        // substitutes in the table.
        if (!hasError(&error))
            cached.singleGlyphs = {slot, uint8_t(format), uint16_t(format == 1 ? delta : 0)};
    }
}

// The sets a ligature subtable names, 0 when its header cannot be read.
uint32_t ligatureSetCount(FontTableReader* table, const CachedSubtable& cached)
{
    int32_t error = 0;
    const uint32_t format = table->readU16(&error, cached.offset);
    const uint32_t count = table->readU16(&error, cached.offset + 4);
    // Answers 0 for any other type or format as well, so that callers can go over all subtables of
    // the table without sorting them first.
    return cached.type == kLigatureSubstitution && format == 1 && !hasError(&error) ? count : 0;
}

// The components after the first of a set's ligatures, component
// `component` (1 the second) as bits of glyph & 63, read as the walk reads
// them; every bit where a ligature has no such component.
uint64_t laterComponents(FontTableReader* table, int64_t subtable, uint32_t index, uint32_t component)
{
    int32_t error = 0;
    const int64_t set = subtable + table->readU16(&error, subtable + 6 + 2 * int64_t(index));
    const uint32_t ligatures = table->readU16(&error, set);
    uint64_t bits = 0;
    for (uint32_t l = 0; l < ligatures && !hasError(&error); ++l) {
        const int64_t ligature = set + table->readU16(&error, set + 2 + 2 * int64_t(l));
        const uint32_t count = table->readU16(&error, ligature + 2);
        // A count of 0 does not even include the first glyph; such a ligature adds no bits.
        if (count == 0)
            continue;
        // The count includes the first component. When asking for the third (component 2), a
        // ligature of two glyphs is complete without it, so no following glyph may be ruled out.
        if (count <= component)
            return ~0ull;
        // The second component is at ligature + 4, after the ligature glyph and the count. Glyph
        // 200 sets bit 8; glyphs 64 apart share a bit, so a set bit means possible and a clear bit
        // means impossible.
        bits |= 1ull << (table->readU16(&error, ligature + 2 + 2 * int64_t(component)) & 63);
    }
    // After a failed read the bits gathered are incomplete and could rule out a real match, so all
    // are set.
    return hasError(&error) ? ~0ull : bits;
}

void summarizeLigatureSets(FontEngineClientCallbacks* client, FontTableReader* table, LookupTableCache* cache)
{
    uint64_t total = 0;
    for (uint64_t s = 0; s < cache->subtableCount; ++s)
        total += ligatureSetCount(table, cache->subtables[s]);
    // Positions in the summaries are 32-bit numbers, and a larger total could not be addressed.
    if (total == 0 || total > 0xFFFFFFFFu)
        return;
    auto* block = static_cast<uint64_t*>(client->allocate(client, sizeof(uint64_t) * total));
    auto* thirds = static_cast<uint64_t*>(client->allocate(client, sizeof(uint64_t) * total));
    // The two arrays are used with the same index, so one without the other is given up.
    if (!block || !thirds) {
        client->free(client, block);
        client->free(client, thirds);
        return;
    }
    cache->ligatureSeconds = block;
    cache->ligatureThirds = thirds;
    uint32_t used = 0;
    for (uint64_t s = 0; s < cache->subtableCount; ++s) {
        CachedSubtable& cached = cache->subtables[s];
        const uint32_t sets = ligatureSetCount(table, cached);
        for (uint32_t k = 0; k < sets; ++k) {
            // Entry secondsStart + k of both arrays belongs to set k, which is also the coverage
            // index of the ligature's first glyph.
            block[used + k] = laterComponents(table, cached.offset, k, 1);
            thirds[used + k] = laterComponents(table, cached.offset, k, 2);
        }
        cached.secondsStart = used;
        cached.secondsCount = sets;
        if (sets > 0) {
            int32_t error = 0;
            const int64_t coverage = cached.offset + table->readU16(&error, cached.offset + 2);
            // Stays -1 when the coverage is not unfolded. The summaries are then still stored, but
            // choosePairPasses does not choose the ligature pass.
            cached.ligatureCoverage = denseSlot(cached, coverage, DenseGlyphTable::kCoverage);
        }
        used += sets;
    }
}

// The first two input coverages of context subtables of coverages, where
// the reads of the header and of the input offsets all succeed: the walk
// reads them before it compares the glyph after the first.
void prepareContextInputs(FontTableReader* table, uint32_t tableTag, LookupTableCache* cache)
{
    const uint32_t context = tableTag == kGsubTag ? 5 : 7;
    for (uint64_t s = 0; s < cache->subtableCount; ++s) {
        CachedSubtable& cached = cache->subtables[s];
        if (cached.type != context && cached.type != context + 1)
            continue;
        int32_t error = 0;
        const int64_t at = cached.offset;
        if (table->readU16(&error, at) != 3)
            continue;
        int64_t inputs, furthest;
        uint32_t count;
        if (cached.type == context) {
            // The plain form has the input count at 2, the lookup record count at 4 and the input
            // offsets from 6 on, so the last input offset is the furthest read.
            count = table->readU16(&error, at + 2);
            inputs = at + 6;
            furthest = inputs + 2 * int64_t(count) - 2;
        } else {
            // In the chaining form, one backtrack and two input coverages put the input count at
            // 6, the inputs at 8 and the lookahead count at 12. The furthest read is the record
            // count behind the lookahead.
            const int64_t input = at + 4 + 2 * int64_t(table->readU16(&error, at + 2));
            count = table->readU16(&error, input);
            inputs = input + 2;
            const int64_t lookahead = inputs + 2 * int64_t(count);
            furthest = lookahead + 2 + 2 * int64_t(table->readU16(&error, lookahead));
        }
        // With fewer than two inputs there is no following glyph to compare, and longer sequences
        // than kInlineIndices are left to the walk.
        if (count < 2 || count > uint32_t(kInlineIndices) || hasError(&error))
            continue;
        // Read only for its error: if the furthest word is inside the table, the words before it
        // are too.
        table->readU16(&error, furthest);
        const int8_t first = denseSlot(cached, at + table->readU16(&error, inputs), DenseGlyphTable::kCoverage);
        const int8_t second = denseSlot(cached, at + table->readU16(&error, inputs + 2), DenseGlyphTable::kCoverage);
        // Both slots are set or neither, because choosePairPasses looks at secondInput alone to
        // know that the pair is ready.
        if (!hasError(&error) && first >= 0 && second >= 0) {
            cached.firstInput = first;
            cached.secondInput = second;
        }
    }
}

// Where a context subtable of classes keeps what the walk reads before its
// rules, read as applyContext reads it; false where a read fails or a class
// definition it names is not unfolded.
struct ClassContextLayout {
    // Offset within the layout table of the first entry in the array of class set offsets.
    int64_t sets;
    uint32_t setCount;
    bool chaining;
    // Slots among the subtable's unfolded tables; for input and ahead, -1 in an accepted layout
    // means the subtable has no such class definition.
    int8_t coverage, input, ahead;
};

bool readClassContextLayout(FontTableReader* table, uint32_t tableTag, const CachedSubtable& cached,
                            ClassContextLayout* out)
{
    const uint32_t context = tableTag == kGsubTag ? 5 : 7;
    if (cached.type != context && cached.type != context + 1)
        return false;
    int32_t error = 0;
    const int64_t at = cached.offset;
    if (table->readU16(&error, at) != 2)
        return false;
    out->chaining = cached.type == context + 1;
    out->coverage = denseSlot(cached, at + table->readU16(&error, at + 2), DenseGlyphTable::kCoverage);
    // Ordered as backtrack, input and lookahead. The plain form's only class definition is stored
    // under index 1, so that the input is in the same place for both forms.
    int64_t classDefs[3] = {0, 0, 0};
    for (int k = 0; k < (out->chaining ? 3 : 1); ++k) {
        const uint32_t offset = table->readU16(&error, at + 4 + 2 * k);
        classDefs[out->chaining ? k : 1] = offset ? at + offset : 0;
    }
    // The class set count follows the class definition offsets: one of them puts it at 6, three at
    // 10.
    const int64_t countAt = at + (out->chaining ? 10 : 6);
    out->setCount = table->readU16(&error, countAt);
    out->sets = countAt + 2;
    if (out->setCount > 0)
        table->readU16(&error, out->sets + 2 * int64_t(out->setCount) - 2);
    out->input = classDefs[1] ? denseSlot(cached, classDefs[1], DenseGlyphTable::kClasses) : int8_t(-1);
    out->ahead = classDefs[2] ? denseSlot(cached, classDefs[2], DenseGlyphTable::kClasses) : int8_t(-1);
    // An absent class definition is accepted, but one that exists and is not unfolded is refused,
    // although both give slot -1. The backtrack definition is not checked, as the summaries do not
    // use it.
    return !hasError(&error) && out->coverage >= 0 && (!classDefs[1] || out->input >= 0) &&
           (!classDefs[2] || out->ahead >= 0) && out->setCount > 0;
}

// A class set's summary, read as tryRuleSet reads its rules.
ClassSetSummary summarizeClassSet(FontTableReader* table, const CachedSubtable& cached,
                                  const ClassContextLayout& layout, uint32_t index)
{
    // All bits set rules nothing out; it is the answer whenever a rule or a read does not allow a
    // sharper one.
    constexpr ClassSetSummary kEveryRule{~0ull, ~0ull};
    int32_t error = 0;
    const uint32_t setOffset = table->readU16(&error, layout.sets + 2 * int64_t(index));
    // A class without a set has no rules, so no glyph that follows can complete a match and both
    // masks stay empty.
    if (setOffset == 0)
        return {0, 0};
    const int64_t set = cached.offset + setOffset;
    const uint32_t rules = table->readU16(&error, set);
    ClassSetSummary summary{0, 0};
    for (uint32_t r = 0; r < rules && !hasError(&error); ++r) {
        const int64_t rule = set + table->readU16(&error, set + 2 + 2 * int64_t(r));
        uint32_t backtrack = 0, input, lookahead = 0;
        int64_t inputValues, aheadValues = 0;
        if (layout.chaining) {
            backtrack = table->readU16(&error, rule);
            int64_t at = rule + 2 + 2 * int64_t(backtrack);
            input = table->readU16(&error, at);
            inputValues = at + 2;
            // The stored input leaves out the first glyph, which the coverage has matched already.
            // An input of 3 has 2 values, so the lookahead count is 2 + 4 = 6 bytes past the input
            // count.
            at += 2 * int64_t(input);
            lookahead = table->readU16(&error, at);
            aheadValues = at + 2;
            // Reads the lookup record count at the end of the rule for its error alone, as the
            // read at rule + 2 does in the plain form.
            table->readU16(&error, at + 2 + 2 * int64_t(lookahead));
        } else {
            input = table->readU16(&error, rule);
            inputValues = rule + 4;
            table->readU16(&error, rule + 2);
        }
        if (input == 0)
            return kEveryRule;
        // The class of the second glyph decides whether this rule can go on, so its bit is added.
        // Class 3 sets bit 3, and classes 64 apart share one.
        if (input >= 2 && input <= uint32_t(kInlineIndices))
            summary.second |= 1ull << (table->readU16(&error, inputValues) & 63);
        else if (input == 1 && backtrack == 0 && lookahead > 0)
            summary.ahead |= 1ull << (table->readU16(&error, aheadValues) & 63);
        else
            return kEveryRule;
    }
    return hasError(&error) ? kEveryRule : summary;
}

// Class set summaries for context subtables of classes, in subtable order
// while the budget lasts.
constexpr uint64_t kMaxClassSets = 4096;

void prepareClassContexts(FontEngineClientCallbacks* client, FontTableReader* table, uint32_t tableTag,
                          LookupTableCache* cache)
{
    uint64_t total = 0;
    for (uint64_t s = 0; s < cache->subtableCount; ++s) {
        ClassContextLayout layout;
        // Checks the budget for each subtable: with 4,000 sets taken, one with 200 is passed over,
        // but a later one with 90 still fits under 4,096.
        if (readClassContextLayout(table, tableTag, cache->subtables[s], &layout) &&
            total + layout.setCount <= kMaxClassSets)
            total += layout.setCount;
    }
    if (total == 0)
        return;
    auto* block = static_cast<ClassSetSummary*>(client->allocate(client, sizeof(ClassSetSummary) * total));
    if (!block)
        return;
    cache->classSets = block;
    uint32_t used = 0;
    for (uint64_t s = 0; s < cache->subtableCount; ++s) {
        CachedSubtable& cached = cache->subtables[s];
        ClassContextLayout layout;
        // Makes the same choices as the first pass. A subtable refused there would go beyond 4,096
        // and so beyond the total as well, while an accepted one was counted in the total.
        if (!readClassContextLayout(table, tableTag, cached, &layout) || used + layout.setCount > total)
            continue;
        for (uint32_t k = 0; k < layout.setCount; ++k)
            block[used + k] = summarizeClassSet(table, cached, layout, k);
        // In a subtable of classes this slot is the subtable's own coverage. secondInput is left
        // alone, so these subtables are not mistaken for the ones prepareContextInputs handles.
        cached.firstInput = layout.coverage;
        cached.inputClasses = layout.input;
        cached.aheadClasses = layout.ahead;
        cached.classSetsStart = used;
        cached.classSetCount = layout.setCount;
        used += layout.setCount;
    }
}

constexpr uint32_t kIgnoreMarks = 0x8;

// Whether the lookup's flags skip marks alone, each glyph class readable.
bool skipsMarksAlone(const CachedLookup& lookup)
{
    // The masked flags must equal the mark bit exactly: a lookup that also skips ligatures or
    // filters marks by class would need more than one bit for each glyph.
    return (lookup.flags & kLookupFlagsNeedingGdef) == kIgnoreMarks && lookup.flagsNeverFail;
}

// Mark bits for the font's glyphs, from the glyph classes as the walk asks
// them, when some lookup skips marks alone.
void buildMarkBits(FontObject* font, LookupTableCache* cache)
{
    bool wanted = false;
    for (uint32_t i = 0; i < cache->lookupCount && !wanted; ++i)
        wanted = skipsMarksAlone(cache->lookups[i]);
    // These bits cost a class search for every glyph of the font, so the work is done only when a
    // lookup will use them.
    if (!wanted || !font->gdef || font->glyphCount <= 0)
        return;
    int32_t error = 0;
    GdefClasses gdef(font->gdef, &error);
    const uint32_t count = uint32_t(font->glyphCount);
    const uint64_t words = (uint64_t(count) + 63) / 64;
    auto* bits = static_cast<uint64_t*>(font->client->allocate(font->client, sizeof(uint64_t) * words));
    if (!bits)
        return;
    std::memset(bits, 0, sizeof(uint64_t) * words);
    for (uint32_t glyph = 0; glyph < count && !hasError(&error); ++glyph) {
        if (gdef.classOf(&error, glyph) == kGdefMark)
            bits[glyph >> 6] |= 1ull << (glyph & 63);
    }
    // Half-filled bits would present the remaining marks as ordinary glyphs, so the whole array is
    // dropped.
    if (hasError(&error)) {
        font->client->free(font->client, bits);
        return;
    }
    cache->markBits = bits;
    // Glyph numbers from this count on have no bit in the array.
    cache->markCount = count;
}

// Whether every subtable of the lookup lets the walk pass a glyph by it
// and the glyph after it (see PairPass).
bool everySubtable(const FontObject* font, const LookupTableCache* cache, const CachedLookup& lookup,
                   bool (*passes)(const CachedSubtable&))
{
    // Without GDEF the flags have no glyph classes to go by, so such a lookup counts as skipping
    // nothing.
    const bool skipsNothing = !font->gdef || !(lookup.flags & kLookupFlagsNeedingGdef);
    // A lookup qualifies if it has start bits and either skips nothing or skips marks alone with
    // the mark bits at hand. Any other skipping would make the next glyph uncertain.
    if (!lookup.readable || !lookup.subtables || lookup.subtableCount == 0 || !lookup.startBits ||
        (!skipsNothing && !(skipsMarksAlone(lookup) && cache->markBits)))
        return false;
    // One subtable that does not qualify is enough to refuse the lookup, since it could match
    // where the quick test says no.
    for (uint32_t s = 0; s < lookup.subtableCount; ++s) {
        if (!passes(lookup.subtables[s]))
            return false;
    }
    return true;
}

// The first kind that holds for all subtables wins, and a lookup that mixes kinds keeps
// PairPass::kNone. Runs after every preparing step, as it reads the results of them all.
void choosePairPasses(const FontObject* font, LookupTableCache* cache)
{
    for (uint32_t i = 0; i < cache->lookupCount; ++i) {
        CachedLookup& lookup = cache->lookups[i];
        if (everySubtable(font, cache, lookup, [](const CachedSubtable& s) {
                return s.type == 2 && s.pairClasses.acting != CachedSubtable::PairClasses::kNoBits;
            }))
            lookup.pairPass = PairPass::kPairs;
        else if (everySubtable(font, cache, lookup, [](const CachedSubtable& s) {
                     return s.type == kLigatureSubstitution && s.secondsCount > 0 && s.ligatureCoverage >= 0;
                 }))
            lookup.pairPass = PairPass::kLigatures;
        else if (everySubtable(font, cache, lookup, [](const CachedSubtable& s) { return s.secondInput >= 0; }))
            lookup.pairPass = PairPass::kContexts;
        else if (everySubtable(font, cache, lookup, [](const CachedSubtable& s) { return s.classSetCount > 0; }))
            lookup.pairPass = PairPass::kClassContexts;
        // A chosen pass with flags that matter can only be one that skips marks alone, as
        // everySubtable refused the others; the next glyph must then be found with the mark bits.
        lookup.pairPassOverMarks = lookup.pairPass != PairPass::kNone && font->gdef &&
                                   (lookup.flags & kLookupFlagsNeedingGdef) != 0;
    }
}

LookupTableCache* buildCache(FontObject* font, FontTableReader* table, uint32_t tableTag)
{
    int32_t error = 0;
    // Offset 8 of the GSUB and GPOS header leads to the lookup list, which starts with its count.
    int64_t lookupList = table->readU16(&error, 8);
    uint32_t count = table->readU16(&error, lookupList);
    if (hasError(&error))
        count = 0;
    uint64_t subtables = 0;
    for (uint32_t i = 0; i < count; ++i) {
        int64_t lookup = lookupList + table->readU16(&error, lookupList + 2 + 2 * int64_t(i));
        // Counts subtables before anything is allocated. fillLookup calls the same function on the
        // same data, so the array reserved here is exactly as long as what is later filled.
        int64_t n = readableSubtableCount(table, lookup);
        subtables += n > 0 ? uint64_t(n) : 0;
    }
    // Only a failure in the header or the list of lookup offsets prevents a cache. A damaged
    // lookup has its own error variable and just ends up as an entry that is not readable.
    if (hasError(&error))
        return nullptr;
    FontEngineClientCallbacks* client = font->client;
    // One block holds the cache, then the lookups, then the subtables, so a single allocation can
    // fail and a single free releases all three.
    uint64_t size = sizeof(LookupTableCache) + sizeof(CachedLookup) * uint64_t(count) +
                    sizeof(CachedSubtable) * subtables;
    void* block = client->allocate(client, size);
    if (!block)
        return nullptr;
    auto* cache = new (block) LookupTableCache{};
    cache->destroy = destroyCache;
    cache->lookupList = lookupList;
    cache->lookupCount = count;
    cache->lookups = reinterpret_cast<CachedLookup*>(cache + 1);
    cache->subtables = reinterpret_cast<CachedSubtable*>(cache->lookups + count);
    cache->subtableCount = subtables;
    CachedSubtable* next = cache->subtables;
    for (uint32_t i = 0; i < count; ++i) {
        int64_t lookup = lookupList + table->readU16(&error, lookupList + 2 + 2 * int64_t(i));
        fillLookup(font, table, tableTag, lookup, &cache->lookups[i], next);
    }
    // Must come before the preparing steps below, which ask denseSlot for tables unfolded here.
    // Each of them may fail for lack of memory and merely leaves its shortcut out; the cache is
    // still returned.
    unfoldTables(client, table, tableTag, cache);
    buildStartBits(client, table, cache);
    if (tableTag == kGposTag && cache->denseValues)
        preparePairClasses(client, table, cache);
    if (tableTag == kGsubTag && cache->denseValues)
        prepareSingleGlyphs(table, cache);
    if (tableTag == kGsubTag)
        summarizeLigatureSets(client, table, cache);
    if (cache->denseValues) {
        prepareContextInputs(table, tableTag, cache);
        prepareClassContexts(font->client, table, tableTag, cache);
    }
    // Needs the flags checked in fillLookup, and has to precede choosePairPasses, which asks
    // whether the mark bits exist.
    buildMarkBits(font, cache);
    choosePairPasses(font, cache);
    return cache;
}

} // namespace

void GlyphDigest::addRange(uint32_t first, uint32_t last)
{
    for (int k = 0; k < 3; ++k) {
        uint32_t low = first >> kDigestShifts[k], high = last >> kDigestShifts[k];
        // A difference of 63 or more touches all 64 positions, so the mask is full and no longer
        // rules out anything.
        if (high - low >= 63) {
            masks[k] = ~0ull;
            continue;
        }
        uint32_t a = low & 63, b = high & 63;
        uint64_t upTo = ~0ull >> (63 - b), from = ~0ull << a;
        // The shifted range may wrap past bit 63. Glyphs 60 to 70 give a = 60 and b = 6, so the
        // two halves are joined: bits 60 to 63 and 0 to 6, 11 in all. Without a wrap the halves
        // are intersected.
        masks[k] |= a <= b ? (upTo & from) : (upTo | from);
    }
}

bool LookupSelection::matches(const LookupSelectionKey& key) const
{
    // The counts are compared before the features, so the comparison of bytes never runs past the
    // shorter list. The features must agree in order as well.
    return script == key.script && language == key.language && vertical == key.vertical &&
           featureCount == key.featureCount &&
           (featureCount == 0 || std::memcmp(features, key.features, sizeof(uint32_t) * size_t(featureCount)) == 0);
}

bool LookupSelection::mayStartIn(const LayoutBuffer* buffer, int32_t start, int32_t end) const
{
    // With a lookup that has no dependable digest, firstGlyphs is incomplete and must not be used
    // to say no.
    if (!everyLookupDigested)
        return true;
    for (int32_t i = start; i < end; ++i) {
        // Glyphs can share digest bits, so true means only that a match may start. False is
        // definite, and is also the answer for an empty range.
        if (firstGlyphs.mayHold(buffer->element(i).code))
            return true;
    }
    return false;
}

const LookupSelection* LookupTableCache::findSelection(const LookupSelectionKey& key) const
{
    for (const std::atomic<LookupSelection*>& slot : selections) {
        const LookupSelection* kept = slot.load(std::memory_order_acquire);
        // Slots are filled from the front and not emptied while the cache lives, so the first
        // empty one ends the search. The acquire load pairs with the exchange in keepSelection and
        // makes the selection's contents visible.
        if (!kept)
            return nullptr;
        if (kept->matches(key))
            return kept;
    }
    return nullptr;
}

void LookupTableCache::keepSelection(FontEngineClientCallbacks* client, const LookupSelectionKey& key,
                                     const SelectedLookup* lookups, int32_t count) const
{
    // The features are copied into an array of fixed size; a longer list is simply not kept, and
    // the caller goes on with its own lookups.
    if (key.featureCount < 0 || key.featureCount > LookupSelection::kMaxFeatures)
        return;
    // The selection and its lookups share one block. Both lists are copied, so the caller keeps
    // ownership of its arrays.
    void* block = client->allocate(client, sizeof(LookupSelection) + sizeof(SelectedLookup) * uint64_t(count));
    if (!block)
        return;
    auto* made = new (block) LookupSelection{};
    made->script = key.script;
    made->language = key.language;
    made->vertical = key.vertical;
    made->featureCount = key.featureCount;
    if (key.featureCount > 0)
        std::memcpy(made->features, key.features, sizeof(uint32_t) * size_t(key.featureCount));
    made->count = count;
    made->lookups = reinterpret_cast<SelectedLookup*>(made + 1);
    if (count > 0)
        std::memcpy(made->lookups, lookups, sizeof(SelectedLookup) * size_t(count));
    made->everyLookupDigested = true;
    made->firstGlyphs = GlyphDigest::noGlyph();
    for (int32_t i = 0; i < count; ++i) {
        const CachedLookup* lookup = find(lookups[i].index, lookups[i].offset);
        if (!lookup || !lookup->flagsNeverFail) {
            // The digest merged so far is then only partial, which mayStartIn respects by checking
            // this flag first.
            made->everyLookupDigested = false;
            break;
        }
        made->firstGlyphs.merge(lookup->firstGlyphs);
    }
    for (std::atomic<LookupSelection*>& slot : selections) {
        // Reset for each slot, because a failed exchange overwrites it with the selection found
        // there.
        LookupSelection* expected = nullptr;
        if (slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel, std::memory_order_acquire))
            return;
        // Another thread kept the same selection first.
        if (expected->matches(key))
            break;
    }
    // Reached when the same selection was already there or all slots are taken. Nothing was
    // published, so no other thread can hold this block.
    client->free(client, made);
}

const LookupTableCache* lookupTableCache(FontObject* font, uint32_t tableTag)
{
    FontTableReader* table = tableTag == kGsubTag ? font->gsub : tableTag == kGposTag ? font->gpos : nullptr;
    if (!table)
        return nullptr;
    std::atomic<DerivedLayoutTable*>& slot = font->derivedLayout[tableTag == kGsubTag ? 0 : 1];
    // The usual path after the first call: a single load and no lock. The acquire order guarantees
    // that the cache is seen complete.
    if (DerivedLayoutTable* published = slot.load(std::memory_order_acquire))
        return static_cast<LookupTableCache*>(published);
    LookupTableCache* made = buildCache(font, table, tableTag);
    // A failure is not remembered, so the next call tries to build the cache again.
    if (!made)
        return nullptr;
    // Another thread may have finished first: its copy is the one kept.
    DerivedLayoutTable* expected = nullptr;
    if (!slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel, std::memory_order_acquire)) {
        // The copy made here was never visible to others and can be destroyed at once. The failed
        // exchange has put the published cache into `expected`.
        destroyCache(font->client, made);
        return static_cast<LookupTableCache*>(expected);
    }
    return made;
}

} // namespace fontengine
