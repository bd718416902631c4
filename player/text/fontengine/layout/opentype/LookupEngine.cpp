#include "player/text/fontengine/layout/opentype/LookupEngine.h"

#include <cstring>

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/font/KernPairs.h"
#include "player/text/fontengine/layout/LayoutBufferEditing.h"
#include "player/text/fontengine/layout/opentype/LookupRun.h"

namespace fontengine {

namespace {

constexpr ErrorOrigin kOrigin{ErrorModule::kLayoutLookups, 0x400};
constexpr uint32_t kDefaultLanguage = openTypeTag("dflt");
constexpr uint32_t kVerticalFeature = openTypeTag("vert");
constexpr uint32_t kLigatureSubstitution = 4;

// A client-memory array that grows by doubling.
template <typename T>
struct GrowingArray {
    FontEngineClientCallbacks* client;
    T* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    explicit GrowingArray(FontEngineClientCallbacks* owner) : client(owner) {}
    ~GrowingArray() { client->free(client, items); }
    GrowingArray(const GrowingArray&) = delete;
    GrowingArray& operator=(const GrowingArray&) = delete;

    bool append(const T& item)
    {
        if (count == capacity) {
            int32_t grown = capacity ? capacity * 2 : 8;
            auto* moved = static_cast<T*>(client->reallocate(client, items, sizeof(T) * uint64_t(grown)));
            if (!moved)
                return false;
            items = moved;
            capacity = grown;
        }
        items[count++] = item;
        return true;
    }
};

struct FeatureEntry {
    uint32_t tag;
    int64_t offset; // of the Feature table
};

FontTableReader* tableOf(FontObject* font, uint32_t tag)
{
    return tag == kGsubTag ? font->gsub : tag == kGposTag ? font->gpos : nullptr;
}

bool buildFeatureSet(FontTableReader* table, int32_t* error, uint32_t script, uint32_t language, bool vertical,
                     GrowingArray<FeatureEntry>& set)
{
    int64_t scriptTable = findScript(table, error, table->readU16(error, 4), script, true);
    int64_t featureList = table->readU16(error, 6);
    if (scriptTable == 0 || hasError(error))
        return !hasError(error);
    int64_t langSys = table->readU16(error, scriptTable) ? scriptTable + table->readU16(error, scriptTable) : 0;
    if (language != kDefaultLanguage) {
        uint32_t records = table->readU16(error, scriptTable + 2);
        for (uint32_t i = 0; i < records && !hasError(error); ++i) {
            int64_t record = scriptTable + 4 + 6 * int64_t(i);
            if (table->readU32(error, record) == language) {
                langSys = scriptTable + table->readU16(error, record + 4);
                break;
            }
        }
    }
    bool hasVertical = false;
    uint32_t featureCount = langSys ? table->readU16(error, langSys + 4) : 0;
    for (uint32_t i = 0; i < featureCount && !hasError(error); ++i) {
        uint32_t index = table->readU16(error, langSys + 6 + 2 * int64_t(i));
        int64_t record = featureList + 2 + 6 * int64_t(index);
        FeatureEntry entry{table->readU32(error, record), featureList + table->readU16(error, record + 4)};
        hasVertical = hasVertical || entry.tag == kVerticalFeature;
        if (!set.append(entry)) {
            raiseError(error, kOrigin, ErrorKind::kAllocation);
            return false;
        }
    }
    if (vertical && !hasVertical) {
        uint32_t records = table->readU16(error, featureList);
        for (uint32_t i = 0; i < records && !hasError(error); ++i) {
            int64_t record = featureList + 2 + 6 * int64_t(i);
            if (table->readU32(error, record) != kVerticalFeature)
                continue;
            if (set.count >= 0xFFFF) {
                raiseError(error, kOrigin, ErrorKind::kMalformed);
                return false;
            }
            if (!set.append(FeatureEntry{kVerticalFeature, featureList + table->readU16(error, record + 4)})) {
                raiseError(error, kOrigin, ErrorKind::kAllocation);
                return false;
            }
            break;
        }
    }
    return !hasError(error);
}

bool buildLookupList(FontTableReader* table, int32_t* error, const GrowingArray<FeatureEntry>& set,
                     const uint32_t* features, int32_t count, GrowingArray<SelectedLookup>& list)
{
    // The requested features' lookups as listed, then sorted stably, so that
    // a lookup two features share keeps the order they were requested in.
    for (int32_t j = 0; j < count; ++j) {
        if (features[j] == 0)
            continue;
        for (int32_t f = 0; f < set.count; ++f) {
            if (set.items[f].tag != features[j])
                continue;
            int64_t feature = set.items[f].offset;
            uint32_t lookups = table->readU16(error, feature + 2);
            for (uint32_t k = 0; k < lookups && !hasError(error); ++k) {
                if (!list.append(SelectedLookup{table->readU16(error, feature + 4 + 2 * int64_t(k)), j, 0})) {
                    raiseError(error, kOrigin, ErrorKind::kAllocation);
                    return false;
                }
            }
            break;
        }
    }
    // Lookups run in lookup-list order, even those of one feature that
    // lists them out of order: each sees what the ones before it did.
    for (int32_t i = 1; i < list.count; ++i) {
        SelectedLookup moving = list.items[i];
        int32_t k = i - 1;
        while (k >= 0 && list.items[k].index > moving.index) {
            list.items[k + 1] = list.items[k];
            --k;
        }
        list.items[k + 1] = moving;
    }
    int64_t lookupList = table->readU16(error, 8);
    for (int32_t i = 0; i < list.count; ++i)
        list.items[i].offset = lookupList + table->readU16(error, lookupList + 2 + 2 * int64_t(list.items[i].index));
    return !hasError(error);
}

// The features' lookups in the order they run: those the font's cache
// kept for the same key, else built into `list` (errors raised) and offered
// to the cache. False after an error.
bool selectLookups(FontObject* font, FontTableReader* table, const LookupTableCache* cache, int32_t* error,
                   const LookupSelectionKey& key, GrowingArray<SelectedLookup>& list, const SelectedLookup** lookups,
                   int32_t* count, const LookupSelection** keptSelection = nullptr)
{
    if (cache && !hasError(error)) {
        if (const LookupSelection* kept = cache->findSelection(key)) {
            *lookups = kept->lookups;
            *count = kept->count;
            if (keptSelection)
                *keptSelection = kept;
            return true;
        }
    }
    GrowingArray<FeatureEntry> set(font->client);
    if (!buildFeatureSet(table, error, key.script, key.language, key.vertical, set) ||
        !buildLookupList(table, error, set, key.features, key.featureCount, list))
        return false;
    if (cache)
        cache->keepSelection(font->client, key, list.items, list.count);
    *lookups = list.items;
    *count = list.count;
    return true;
}

bool everyElementStartsACluster(const LookupRun& run)
{
    for (int32_t i = run.rangeStart; i < run.rangeEnd; ++i) {
        if (!(run.buffer->boundary(i) & boundary_bits::kClusterStart))
            return false;
    }
    return true;
}

// The glyphs of a run's range: a dense copy of each element's glyph (its
// low 16 bits, all a digest reads), so that a walk passes the glyphs a
// lookup cannot start on without touching their elements, and their digest.
// The copy follows each substitution where it applied; the digest is worked
// out again from it before the next lookup, as a substitution may have
// taken glyphs out. Without memory for the copy the elements are read.
class RangeGlyphs {
public:
    explicit RangeGlyphs(FontEngineClientCallbacks* client) : m_client(client) {}
    ~RangeGlyphs() { m_client->free(m_client, m_glyphs); }
    RangeGlyphs(const RangeGlyphs&) = delete;
    RangeGlyphs& operator=(const RangeGlyphs&) = delete;

    // The digest of the range as it is now.
    const GlyphDigest& digest(const LookupRun& run)
    {
        if (!m_copied)
            copy(run);
        if (!m_digestCurrent) {
            m_digest = GlyphDigest::noGlyph();
            if (m_glyphs) {
                for (int32_t k = 0; k < m_count; ++k)
                    m_digest.addGlyph(m_glyphs[k]);
            } else {
                for (int32_t p = run.rangeStart; p < run.rangeEnd; ++p)
                    m_digest.addGlyph(run.glyphAt(p));
            }
            m_digestCurrent = true;
        }
        return m_digest;
    }

    // The copy, kept up to date, or null: then the elements are read.
    const uint16_t* glyphs() const { return m_copied ? m_glyphs : nullptr; }

    // A substitution applied at p changed elements up to next and the
    // element count by change; the range ended at end before it.
    void substituted(const LookupRun& run, int32_t p, int32_t next, int32_t change, int32_t end)
    {
        m_digestCurrent = false;
        if (!m_copied || !m_glyphs)
            return;
        const int32_t count = m_count + change;
        if (!reserve(count)) {
            m_copied = false;
            return;
        }
        if (change != 0)
            std::memmove(m_glyphs + (next - run.rangeStart), m_glyphs + (next - change - run.rangeStart),
                         sizeof(uint16_t) * size_t(end - (next - change)));
        for (int32_t k = p; k < next; ++k)
            m_glyphs[k - run.rangeStart] = uint16_t(run.glyphAt(k));
        m_count = count;
    }

    // The elements changed in ways the copy did not follow.
    void forget()
    {
        m_copied = false;
        m_digestCurrent = false;
    }

private:
    void copy(const LookupRun& run)
    {
        m_count = run.rangeEnd - run.rangeStart;
        m_copied = true;
        if (!reserve(m_count))
            return;
        for (int32_t k = 0; k < m_count; ++k)
            m_glyphs[k] = uint16_t(run.glyphAt(run.rangeStart + k));
    }

    // False, with the copy given up, when memory for count glyphs cannot be had.
    bool reserve(int32_t count)
    {
        if (count <= m_capacity && m_glyphs)
            return true;
        const int32_t capacity = count + count / 2 + 16;
        auto* grown = static_cast<uint16_t*>(
            m_client->reallocate(m_client, m_glyphs, sizeof(uint16_t) * uint64_t(capacity)));
        if (!grown) {
            m_client->free(m_client, m_glyphs);
            m_glyphs = nullptr;
            m_capacity = 0;
            return false;
        }
        m_glyphs = grown;
        m_capacity = capacity;
        return true;
    }

    FontEngineClientCallbacks* m_client;
    GlyphDigest m_digest = GlyphDigest::noGlyph();
    bool m_digestCurrent = false;
    bool m_copied = false;
    uint16_t* m_glyphs = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};

// Whether every subtable of the cached lookup is a ligature substitution.
bool ligaturesOnly(const LookupRun& run, const CachedLookup& lookup)
{
    if (run.tableTag != kGsubTag || !lookup.subtables)
        return false;
    for (uint32_t s = 0; s < lookup.subtableCount; ++s) {
        if (lookup.subtables[s].type != kLigatureSubstitution)
            return false;
    }
    return true;
}

// Whether a glyph may be put to the filter before the lookup's subtables
// are read: every subtable is a single substitution the cache prepared (its
// coverage unfolded and each read it makes for a covered glyph succeeding),
// so that a glyph the filter refuses, which no subtable could substitute,
// would have raised nothing either.
bool filterFirst(const LookupRun& run, const CachedLookup& lookup)
{
    if (run.tableTag != kGsubTag || !run.filter || !lookup.subtables)
        return false;
    for (uint32_t s = 0; s < lookup.subtableCount; ++s) {
        if (lookup.subtables[s].singleGlyphs.coverage < 0)
            return false;
    }
    return true;
}

// For a lookup that skips marks: the glyph after glyph k that is not a
// mark (count when none), kNotAMatch when glyph k is a mark itself and
// kUnknown when a glyph lies beyond the mark bits.
constexpr int32_t kNotAMatch = -1;
constexpr int32_t kUnknown = -2;

[[gnu::noinline]] int32_t glyphAfterMarks(const LookupTableCache& cache, const uint16_t* glyphs, int32_t k,
                                          int32_t count)
{
    auto isMark = [&cache](uint32_t g) { return (cache.markBits[g >> 6] >> (g & 63) & 1) != 0; };
    if (glyphs[k] >= cache.markCount)
        return kUnknown;
    if (isMark(glyphs[k]))
        return kNotAMatch;
    int32_t after = k + 1;
    while (after < count && glyphs[after] < cache.markCount && isMark(glyphs[after]))
        ++after;
    return after < count && glyphs[after] >= cache.markCount ? kUnknown : after;
}

// Whether the lookup may act on glyph k of count, by what its pair pass
// knows of that glyph and the next ones (contextAfter: whether the context
// goes on after the range, as lookahead may): a pair whose class pair holds
// no value, a ligature set none of whose ligatures goes on with the next
// glyphs, a context set none of whose rules' first compared value is the
// next glyph's, and a glyph without a next leave the glyph as it is and the
// walk goes on after it, asking nothing.
bool mayActOnPair(const LookupTableCache& cache, const CachedLookup& lookup, const uint16_t* glyphs, int32_t k,
                  int32_t count, bool contextAfter)
{
    const uint32_t glyph = glyphs[k];
    const int32_t after = lookup.pairPassOverMarks ? glyphAfterMarks(cache, glyphs, k, count) : k + 1;
    if (after < 0)
        return after == kUnknown;
    const bool last = after >= count;
    for (uint32_t s = 0; s < lookup.subtableCount; ++s) {
        const CachedSubtable& subtable = lookup.subtables[s];
        if (lookup.pairPass == PairPass::kPairs) {
            const CachedSubtable::PairClasses& pair = subtable.pairClasses;
            if (subtable.dense[pair.coverage].valueOf(cache.denseValues, glyph, kNotCovered) == kNotCovered || last)
                continue;
            const uint32_t class1 = subtable.dense[pair.first].valueOf(cache.denseValues, glyph, 0);
            const uint32_t class2 = subtable.dense[pair.second].valueOf(cache.denseValues, glyphs[after], 0);
            if (class1 >= pair.class1Count || class2 >= pair.class2Count)
                return true;
            const uint32_t bit = class1 * pair.class2Count + class2;
            if (cache.pairActing[pair.acting + (bit >> 6)] >> (bit & 63) & 1)
                return true;
            continue;
        }
        if (lookup.pairPass == PairPass::kClassContexts) {
            if (subtable.dense[subtable.firstInput].valueOf(cache.denseValues, glyph, kNotCovered) == kNotCovered)
                continue;
            auto classOf = [&](int8_t slot, uint32_t g) {
                return slot < 0 ? 0 : subtable.dense[slot].valueOf(cache.denseValues, g, 0);
            };
            const uint32_t index = classOf(subtable.inputClasses, glyph);
            if (index >= subtable.classSetCount)
                continue;
            // Rules of two inputs or more compare the next glyph of the
            // range, rules looking ahead the next of the context.
            const ClassSetSummary& summary = cache.classSets[subtable.classSetsStart + index];
            if (summary.isEveryRule() || (summary.ahead != 0 && last && contextAfter))
                return true;
            if (last)
                continue;
            if ((summary.second >> (classOf(subtable.inputClasses, glyphs[after]) & 63) & 1) ||
                (summary.ahead >> (classOf(subtable.aheadClasses, glyphs[after]) & 63) & 1))
                return true;
            continue;
        }
        if (lookup.pairPass == PairPass::kContexts) {
            // No rule of one input: the input after the first decides.
            if (subtable.dense[subtable.firstInput].valueOf(cache.denseValues, glyph, kNotCovered) == kNotCovered ||
                last)
                continue;
            if (subtable.dense[subtable.secondInput].valueOf(cache.denseValues, glyphs[after], kNotCovered) !=
                kNotCovered)
                return true;
            continue;
        }
        const uint32_t covered =
            subtable.dense[subtable.ligatureCoverage].valueOf(cache.denseValues, glyph, kNotCovered);
        if (covered == kNotCovered)
            continue;
        if (covered >= subtable.secondsCount)
            return true;
        const uint64_t seconds = cache.ligatureSeconds[subtable.secondsStart + covered];
        if (seconds == ~0ull)
            return true;
        if (seconds == 0 || last || !(seconds >> (glyphs[after] & 63) & 1))
            continue;
        // The second component may match: so may the third.
        const uint64_t thirds = cache.ligatureThirds[subtable.secondsStart + covered];
        const int32_t third = lookup.pairPassOverMarks ? glyphAfterMarks(cache, glyphs, after, count) : after + 1;
        if (thirds == ~0ull || third < 0 || (third < count && (thirds >> (glyphs[third] & 63) & 1)))
            return true;
    }
    return false;
}

// The first of glyphs k to count - 1 that the lookup may start on and act
// on by its pair pass; count when none. The start bits are scanned in a
// loop of their own: asking the pair pass inside it costs every glyph.
int32_t nextPairStart(const LookupTableCache& cache, const CachedLookup& lookup, const uint16_t* glyphs, int32_t k,
                      int32_t count, bool contextAfter)
{
    const uint64_t* bits = lookup.startBits;
    const uint32_t first = lookup.startFirst, span = lookup.startCount;
    for (;; ++k) {
        for (; k < count; ++k) {
            const uint32_t bit = glyphs[k] - first;
            if (bit < span && (bits[bit >> 6] >> (bit & 63) & 1))
                break;
        }
        if (k == count || mayActOnPair(cache, lookup, glyphs, k, count, contextAfter))
            return k;
    }
}

// What applyLookupAt does for a lookup of prepared single substitutions
// (see filterFirst) whose filter was asked: the first subtable that covers
// the glyph substitutes it. False when none does; an error already latched
// leaves every glyph uncovered.
bool substituteSingle(LookupRun& run, const CachedLookup& lookup, int32_t p)
{
    if (hasError(run.error))
        return false;
    LayoutElement& element = run.buffer->element(p);
    const uint32_t glyph = element.code;
    for (uint32_t s = 0; s < lookup.subtableCount; ++s) {
        const CachedSubtable& cached = lookup.subtables[s];
        const CachedSubtable::SingleGlyphs& prepared = cached.singleGlyphs;
        const uint32_t covered = cached.dense[prepared.coverage].valueOf(run.cache->denseValues, glyph, kNotCovered);
        if (covered == kNotCovered)
            continue;
        element.code = prepared.format == 1
                           ? (glyph + prepared.delta) & 0xFFFF
                           : run.table->readU16(run.error, cached.offset + 6 + 2 * int64_t(covered));
        return true;
    }
    return false;
}

// Runs the lookup's subtables at each position of the run's range.
void runLookup(LookupRun& run, uint32_t index, int64_t offset, int32_t& attachableMarks, RangeGlyphs& range)
{
    CachedLookup read;
    const CachedLookup* lookup = findLookup(run, index, offset, &read);
    if (!lookup)
        return;
    run.flags = lookup->flags;
    run.markSet = lookup->markSet;
    if (run.tableTag == kGposTag && lookup->type >= 4 && lookup->type <= 6) {
        if (attachableMarks < 0)
            attachableMarks = everyElementStartsACluster(run) ? 0 : 1;
        if (attachableMarks == 0)
            return;
    }
    // A glyph no subtable starts on is passed without asking the flags when
    // asking cannot raise an error.
    const bool passUnstarted = lookup->flagsNeverFail;
    if (passUnstarted) {
        // When no glyph of the range may start the lookup, the walk below
        // would pass every one: a run of a few glyphs and a lookup of other
        // glyphs are told apart at once.
        if (!range.digest(run).mayMeet(lookup->firstGlyphs))
            return;
    }
    const uint16_t* copied = passUnstarted ? range.glyphs() : nullptr;
    run.leaveGaps = ligaturesOnly(run, *lookup);
    const bool askFirst = filterFirst(run, *lookup);
    int32_t firstApplied = -1;
    const bool pairPass = lookup->pairPass != PairPass::kNone;
    for (int32_t p = run.rangeStart; p < run.rangeEnd;) {
        if (copied && pairPass) {
            p = run.rangeStart +
                nextPairStart(*run.cache, *lookup, copied, p - run.rangeStart, run.rangeEnd - run.rangeStart,
                              run.contextEnd > run.rangeEnd);
            if (p == run.rangeEnd)
                break;
        } else if (copied && lookup->startBits) {
            while (p < run.rangeEnd && !lookup->mayStartOn(copied[p - run.rangeStart]))
                ++p;
            if (p == run.rangeEnd)
                break;
        } else if (copied) {
            while (p < run.rangeEnd && !lookup->firstGlyphs.mayHold(copied[p - run.rangeStart]))
                ++p;
            if (p == run.rangeEnd)
                break;
        } else if (passUnstarted && !lookup->firstGlyphs.mayHold(run.glyphAt(p))) {
            ++p;
            continue;
        }
        // Where asking the flags cannot raise an error, the filter, which
        // refuses more, is asked first.
        const bool passed = askFirst && passUnstarted ? !run.allows(&p, 1) || run.skips(p)
                                                      : run.skips(p) || (askFirst && !run.allows(&p, 1));
        if (passed) {
            ++p;
            continue;
        }
        if (askFirst) {
            if (substituteSingle(run, *lookup, p)) {
                range.substituted(run, p, p + 1, 0, run.rangeEnd);
                copied = passUnstarted ? range.glyphs() : nullptr;
            }
            ++p;
            continue;
        }
        SubtableResult result = applyLookupAt(run, *lookup, p);
        if (!result.applied()) {
            ++p;
            continue;
        }
        if (run.tableTag == kGsubTag) {
            range.substituted(run, p, result.next(), result.change(), run.rangeEnd);
            copied = passUnstarted ? range.glyphs() : nullptr;
        }
        if (firstApplied < 0)
            firstApplied = p;
        run.contextEnd += result.change();
        run.rangeEnd += result.change();
        if (result.change() > 0 && hasError(run.error))
            break;
        p = result.next();
    }
    if (run.leaveGaps && firstApplied >= 0) {
        const int32_t removed = removeReleasedElements(run.buffer, firstApplied, run.rangeEnd);
        run.contextEnd -= removed;
        run.rangeEnd -= removed;
        range.forget();
    }
    run.leaveGaps = false;
}

} // namespace

SubtableResult applySubtable(LookupRun& run, uint32_t type, int64_t subtable, int32_t position)
{
    return run.tableTag == kGsubTag ? applySubstitution(run, type, subtable, position)
                                    : applyPositioning(run, type, subtable, position);
}

const CachedLookup* findLookup(LookupRun& run, uint32_t index, int64_t offset, CachedLookup* read)
{
    if (const CachedLookup* cached = run.cache ? run.cache->find(index, offset) : nullptr)
        return cached;
    FontTableReader* table = run.table;
    *read = {};
    read->offset = offset;
    read->type = table->readU16(run.error, offset);
    read->flags = table->readU16(run.error, offset + 2);
    read->subtableCount = table->readU16(run.error, offset + 4);
    read->markSet = (read->flags & kUseMarkFilteringSet)
                        ? table->readU16(run.error, offset + 6 + 2 * int64_t(read->subtableCount))
                        : 0xFFFF;
    read->readable = true;
    read->firstGlyphs = GlyphDigest::everyGlyph();
    return hasError(run.error) ? nullptr : read;
}

SubtableResult applyLookupAt(LookupRun& run, const CachedLookup& lookup, int32_t position)
{
    uint32_t glyph = run.glyphAt(position);
    for (uint32_t s = 0; s < lookup.subtableCount; ++s) {
        uint32_t type = lookup.type;
        int64_t subtable;
        if (lookup.subtables) {
            const CachedSubtable& cached = lookup.subtables[s];
            if (!cached.firstGlyphs.mayHold(glyph))
                continue;
            type = cached.type;
            subtable = cached.offset;
            run.subtable = &cached;
        } else {
            run.subtable = nullptr;
            subtable = lookup.offset + run.table->readU16(run.error, lookup.offset + 6 + 2 * int64_t(s));
        }
        SubtableResult result = applySubtable(run, type, subtable, position);
        if (result.applied())
            return result;
    }
    return {position + 1, 0, false};
}

bool unwrapExtension(LookupRun& run, ErrorOrigin origin, uint32_t extensionType, uint32_t* type, int64_t* subtable)
{
    if (run.table->readU16(run.error, *subtable) != 1) {
        raiseError(run.error, origin, ErrorKind::kUnsupportedFormat);
        return false;
    }
    *type = run.table->readU16(run.error, *subtable + 2);
    *subtable += run.table->readU32(run.error, *subtable + 4);
    if (*type == extensionType || hasError(run.error)) {
        raiseError(run.error, origin, ErrorKind::kUnsupportedFormat);
        return false;
    }
    return true;
}

bool LookupRun::skips(int32_t i) const
{
    if (!gdef->present() || !(flags & kLookupFlagsNeedingGdef))
        return false;
    uint32_t glyph = glyphAt(i);
    uint32_t cls = gdef->classOf(error, glyph);
    if (cls == kGdefBase)
        return flags & 0x2;
    if (cls == kGdefLigature)
        return flags & 0x4;
    if (cls != kGdefMark)
        return false;
    if (flags & 0x8)
        return true;
    FontTableReader* table = gdef->table();
    if (flags & kUseMarkFilteringSet) {
        int64_t sets = table->readU16(error, 12);
        if (sets == 0)
            return true;
        if (table->readU16(error, sets) != 1 || table->readU16(error, sets + 2) <= markSet) {
            raiseError(error, kOrigin, ErrorKind::kMalformed);
            return true;
        }
        int64_t coverage = sets + table->readU32(error, sets + 4 + 4 * int64_t(markSet));
        if (coverageIndex(table, error, coverage, glyph) == kNotCovered)
            return true;
    }
    uint32_t attachType = flags >> 8;
    if (attachType != 0) {
        int64_t attachClasses = table->readU16(error, 10);
        uint32_t attachClass = attachClasses ? glyphClass(table, error, attachClasses, glyph) : 0;
        return attachClass != attachType;
    }
    return false;
}

// A search over a table that already holds an error answers nothing found.
uint32_t LookupRun::coverageIndexAt(int64_t offset, uint32_t glyph) const
{
    if (const DenseGlyphTable* dense = subtable ? subtable->denseTable(offset, DenseGlyphTable::kCoverage) : nullptr)
        return hasError(error) ? kNotCovered : dense->valueOf(cache->denseValues, glyph, kNotCovered);
    return coverageIndex(table, error, offset, glyph);
}

uint32_t LookupRun::glyphClassAt(int64_t offset, uint32_t glyph) const
{
    if (const DenseGlyphTable* dense = subtable ? subtable->denseTable(offset, DenseGlyphTable::kClasses) : nullptr)
        return hasError(error) ? 0 : dense->valueOf(cache->denseValues, glyph, 0);
    return glyphClass(table, error, offset, glyph);
}

bool LookupRun::allows(const int32_t* matched, int32_t count)
{
    return !filter || filter->filter(filter, buffer, matched, count, featurePositions, featureCount) != 0;
}

int32_t LookupRun::nextUnskipped(int32_t i, int32_t limit) const
{
    for (int32_t k = i + 1; k < limit; ++k) {
        if (!skips(k))
            return k;
    }
    return -1;
}

int32_t LookupRun::previousUnskipped(int32_t i, int32_t limit) const
{
    for (int32_t k = i - 1; k >= limit; --k) {
        if (!skips(k))
            return k;
    }
    return -1;
}

void LookupIndexArray::allocate(int32_t* error, int32_t count)
{
    m_items = static_cast<uint32_t*>(m_client->allocate(m_client, sizeof(uint32_t) * uint64_t(count)));
    m_heap = m_items != nullptr;
    if (!m_items)
        raiseError(error, kOrigin, ErrorKind::kAllocation);
}

bool hasGsub(const FontObject* font) { return font && font->gsub; }
bool hasGpos(const FontObject* font) { return font && font->gpos; }
bool hasKernTable(const FontObject* font) { return font && font->kernPairs; }
bool hasVerticalMetrics(const FontObject* font) { return font && font->verticalMetrics.reader(); }

bool hasScript(int32_t* error, FontObject* font, bool useGsub, uint32_t script)
{
    FontTableReader* table = useGsub ? font->gsub : font->gpos;
    return table && findScript(table, error, table->readU16(error, 4), script, false) != 0;
}

int32_t hasFeatures(FontObject* font, int32_t* error, uint32_t tableTag, uint32_t script, uint32_t language,
                    const uint32_t* features, int32_t count)
{
    if ((tableTag != kGsubTag && tableTag != kGposTag) || count == 0) {
        raiseError(error, kOrigin, ErrorKind::kInvalidArgument);
        return 0;
    }
    FontTableReader* table = tableOf(font, tableTag);
    if (!table)
        return 0;
    GrowingArray<SelectedLookup> list(font->client);
    const SelectedLookup* lookups = nullptr;
    int32_t selected = 0;
    if (!selectLookups(font, table, lookupTableCache(font, tableTag), error,
                       LookupSelectionKey{script, language, false, features, count}, list, &lookups, &selected))
        return 0;
    return selected > 0 ? 1 : 0;
}

namespace {

// Runs the selected lookups over the range; returns its new end.
int32_t walkLookups(FontObject* font, FontTableReader* table, uint32_t tableTag, const LookupTableCache* cache,
                    const SelectedLookup* lookups, int32_t selected, const LookupSelection* kept, LayoutBuffer* buffer,
                    int32_t contextStart, int32_t contextEnd, int32_t rangeStart, int32_t rangeEnd,
                    LookupFilter* filter)
{
    int32_t* error = buffer->errorWord();
    GdefClasses gdef(font->gdef, error);
    int32_t growth = (rangeEnd - rangeStart) * 64 + 1024;
    // Field by field: the compiler clears a braced run with a slow string store.
    LookupRun run;
    run.font = font;
    run.buffer = buffer;
    run.table = table;
    run.tableTag = tableTag;
    run.error = error;
    run.gdef = &gdef;
    run.filter = filter;
    run.featurePositions = nullptr;
    run.featureCount = 0;
    run.flags = 0;
    run.markSet = 0xFFFF;
    run.contextStart = contextStart;
    run.contextEnd = contextEnd;
    run.rangeStart = rangeStart;
    run.rangeEnd = rangeEnd;
    run.lookupList = table->readU16(error, 8);
    run.cache = cache;
    run.depth = 0;
    run.maxCount = buffer->count() + growth;
    run.leaveGaps = false;
    run.subtable = nullptr;
    // A short run of glyphs that no lookup starts on, as most runs of
    // ideographs and kana are, is passed after the reads every walk makes
    // (which may raise) without visiting its lookups.
    if (kept && !kept->mayStartIn(buffer, rangeStart, rangeEnd))
        return run.rangeEnd;
    int32_t positions[64];
    int32_t attachableMarks = -1;
    RangeGlyphs range(font->client);
    for (int32_t i = 0; i < selected && !hasError(error);) {
        int32_t group = 0;
        int64_t lookup = lookups[i].offset;
        uint32_t index = lookups[i].index;
        while (i < selected && lookups[i].offset == lookup) {
            if (group < 64)
                positions[group++] = lookups[i].featurePosition;
            ++i;
        }
        run.featurePositions = positions;
        run.featureCount = group;
        runLookup(run, index, lookup, attachableMarks, range);
    }
    return run.rangeEnd;
}

} // namespace

int32_t applyFeatures(FontObject* font, uint32_t tableTag, uint32_t script, uint32_t language,
                      const uint32_t* features, int32_t count, LayoutBuffer* buffer, int32_t contextStart,
                      int32_t contextEnd, int32_t rangeStart, int32_t rangeEnd, LookupFilter* filter,
                      const LookupSelection** keptSelection)
{
    int32_t* error = buffer->errorWord();
    FontTableReader* table = tableOf(font, tableTag);
    if (!table || hasError(error))
        return rangeEnd;
    bool vertical = false;
    if (tableTag == kGsubTag && font->loca) {
        for (int32_t j = 0; j < count; ++j)
            vertical = vertical || features[j] == kVerticalFeature;
    }
    const LookupTableCache* cache = lookupTableCache(font, tableTag);
    GrowingArray<SelectedLookup> list(font->client);
    const SelectedLookup* lookups = nullptr;
    int32_t selected = 0;
    const LookupSelection* kept = nullptr;
    if (!selectLookups(font, table, cache, error, LookupSelectionKey{script, language, vertical, features, count},
                       list, &lookups, &selected, &kept))
        return rangeEnd;
    if (keptSelection)
        *keptSelection = kept;
    return walkLookups(font, table, tableTag, cache, lookups, selected, kept, buffer, contextStart, contextEnd,
                       rangeStart, rangeEnd, filter);
}

int32_t applyKeptSelection(FontObject* font, uint32_t tableTag, const LookupSelection* kept, LayoutBuffer* buffer,
                           int32_t rangeStart, int32_t rangeEnd, LookupFilter* filter)
{
    FontTableReader* table = tableOf(font, tableTag);
    if (!table || hasError(buffer->errorWord()))
        return rangeEnd;
    return walkLookups(font, table, tableTag, lookupTableCache(font, tableTag), kept->lookups, kept->count, kept,
                       buffer, rangeStart, rangeEnd, rangeStart, rangeEnd, filter);
}

int32_t getLigatureCarets(int32_t* error, FontObject* font, uint32_t glyph, int32_t* values, int32_t capacity)
{
    FontTableReader* gdef = font->gdef;
    if (!gdef)
        return 0;
    uint32_t caretList = gdef->readU16(error, 8);
    if (caretList == 0 || hasError(error))
        return hasError(error) ? -1 : 0;
    uint32_t index = coverageIndex(gdef, error, caretList + gdef->readU16(error, caretList), glyph);
    if (index == kNotCovered)
        return hasError(error) ? -1 : 0;
    int64_t ligGlyph = caretList + gdef->readU16(error, caretList + 4 + 2 * int64_t(index));
    int32_t carets = int32_t(gdef->readU16(error, ligGlyph));
    if (values && capacity >= carets) {
        for (int32_t k = 0; k < carets; ++k) {
            int64_t caret = ligGlyph + gdef->readU16(error, ligGlyph + 2 + 2 * int64_t(k));
            uint32_t format = gdef->readU16(error, caret);
            if (format == 1 || format == 3) {
                values[k] = gdef->readS16(error, caret + 2);
            } else {
                raiseError(error, kOrigin, ErrorKind::kUnsupportedFormat);
                values[k] = 0;
            }
        }
    }
    return hasError(error) ? -1 : carets;
}

} // namespace fontengine
