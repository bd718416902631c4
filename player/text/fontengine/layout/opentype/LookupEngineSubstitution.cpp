#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/layout/LayoutBufferEditing.h"
#include "player/text/fontengine/layout/opentype/LookupRun.h"

namespace fontengine {

namespace {

constexpr ErrorOrigin kOrigin{ErrorModule::kLayoutLookups, 0x800};

enum SubstitutionType : uint32_t {
    kSingle = 1,
    kMultiple = 2,
    kAlternate = 3,
    kLigature = 4,
    kContext = 5,
    kChainingContext = 6,
    kExtension = 7,
};

SubtableResult notApplied(int32_t position) { return {position + 1, 0, false}; }

SubtableResult single(LookupRun& run, int64_t subtable, uint32_t covered, int32_t p)
{
    uint32_t format = run.table->readU16(run.error, subtable);
    uint32_t glyph;
    if (format == 1)
        glyph = (run.glyphAt(p) + run.table->readU16(run.error, subtable + 4)) & 0xFFFF;
    else if (format == 2)
        glyph = run.table->readU16(run.error, subtable + 6 + 2 * int64_t(covered));
    else {
        raiseError(run.error, kOrigin, ErrorKind::kUnsupportedFormat);
        return notApplied(p);
    }
    if (hasError(run.error) || !run.allows(&p, 1))
        return notApplied(p);
    run.buffer->element(p).code = glyph;
    return {p + 1, 0, true};
}

// single() for a prepared subtable, with no error latched: the same
// questions, without reading the header or searching for the coverage.
SubtableResult preparedSingle(LookupRun& run, const CachedSubtable& cached, int32_t p)
{
    const CachedSubtable::SingleGlyphs& prepared = cached.singleGlyphs;
    const uint32_t glyph = run.glyphAt(p);
    const uint32_t covered = cached.dense[prepared.coverage].valueOf(run.cache->denseValues, glyph, kNotCovered);
    if (covered == kNotCovered)
        return notApplied(p);
    const uint32_t substitute = prepared.format == 1
                                    ? (glyph + prepared.delta) & 0xFFFF
                                    : run.table->readU16(run.error, cached.offset + 6 + 2 * int64_t(covered));
    if (!run.allows(&p, 1))
        return notApplied(p);
    run.buffer->element(p).code = substitute;
    return {p + 1, 0, true};
}

SubtableResult multiple(LookupRun& run, int64_t subtable, uint32_t covered, int32_t p)
{
    int64_t sequence = subtable + run.table->readU16(run.error, subtable + 6 + 2 * int64_t(covered));
    int32_t count = int32_t(run.table->readU16(run.error, sequence));
    if (hasError(run.error))
        return notApplied(p);
    if (count == 0) {
        raiseError(run.error, kOrigin, ErrorKind::kMalformed);
        return notApplied(p);
    }
    if (run.buffer->count() + count - 1 > run.maxCount) {
        raiseError(run.error, kOrigin, ErrorKind::kProcessingLimit);
        return notApplied(p);
    }
    if (!run.allows(&p, 1))
        return notApplied(p);
    LookupIndexArray glyphs(run.buffer->client(), run.error, count);
    if (hasError(run.error))
        return notApplied(p);
    for (int32_t k = 0; k < count; ++k)
        glyphs.items()[k] = run.table->readU16(run.error, sequence + 2 + 2 * int64_t(k));
    if (hasError(run.error))
        return notApplied(p);
    splitElement(run.buffer, p, glyphs.items(), count);
    return {p + count, count - 1, true};
}

SubtableResult alternate(LookupRun& run, int64_t subtable, uint32_t covered, int32_t p)
{
    int64_t set = subtable + run.table->readU16(run.error, subtable + 6 + 2 * int64_t(covered));
    if (run.table->readU16(run.error, set) == 0 || hasError(run.error) || !run.allows(&p, 1))
        return notApplied(p);
    run.buffer->element(p).code = run.table->readU16(run.error, set + 2);
    return {p + 1, 0, true};
}

// The elements of the ligature's further components, each the next element
// the flags do not skip; false when one does not match.
bool matchComponents(LookupRun& run, int64_t ligature, int32_t count, int32_t p, int32_t* indices, bool* adjacent)
{
    indices[0] = p;
    *adjacent = true;
    for (int32_t k = 1; k < count; ++k) {
        int32_t next = run.nextUnskipped(indices[k - 1], run.rangeEnd);
        if (next < 0 || run.glyphAt(next) != run.table->readU16(run.error, ligature + 4 + 2 * int64_t(k - 1)))
            return false;
        *adjacent = *adjacent && next == indices[k - 1] + 1;
        indices[k] = next;
    }
    return !hasError(run.error);
}

// Marks skipped after each component learn which component they belong to:
// the components before it, counted from 0, which mark-to-ligature
// attachment reads as its component record.
uint32_t numberSkippedMarks(LookupRun& run, const int32_t* indices, int32_t count, bool ligatureClass)
{
    uint32_t components = 0;
    for (int32_t k = 0; k < count; ++k) {
        int32_t limit = k + 1 < count ? indices[k + 1] : run.rangeEnd;
        for (int32_t m = indices[k] + 1; m < limit && (k + 1 < count || run.skips(m)); ++m) {
            if (run.gdef->classOf(run.error, run.glyphAt(m)) != kGdefMark)
                continue;
            uint32_t value = ligatureClass ? components + run.buffer->placement(m).ligatureComponent : 0;
            if (value <= 0xFFFE)
                run.buffer->setPlacementField(m, &ElementPlacement::ligatureComponent, uint16_t(value));
        }
        components += run.buffer->placement(indices[k]).componentCount;
    }
    return components;
}

// Whether the cached summary of the set shows that no ligature of it can
// match, after asking for the element after the first as the walk would
// have; no other question the walk would ask could raise an error.
bool noLigatureMatches(LookupRun& run, uint32_t covered, int32_t p, int32_t* second)
{
    const CachedSubtable* cached = run.subtable;
    if (!cached || covered >= cached->secondsCount || hasError(run.error))
        return false;
    const uint64_t seconds = run.cache->ligatureSeconds[cached->secondsStart + covered];
    if (seconds == ~0ull)
        return false;
    // Without a ligature of two components or more, none is looked for.
    if (seconds == 0)
        return true;
    *second = run.nextUnskipped(p, run.rangeEnd);
    return *second < 0 || (seconds >> (run.glyphAt(*second) & 63) & 1) == 0;
}

SubtableResult ligature(LookupRun& run, int64_t subtable, uint32_t covered, int32_t p)
{
    // The second component of every ligature of the set is matched against
    // the same element: it is found once, and a ligature whose second
    // component differs is passed before anything else is read.
    constexpr int32_t kNotYetFound = -2;
    int32_t second = kNotYetFound;
    if (noLigatureMatches(run, covered, p, &second))
        return notApplied(p);
    int64_t set = subtable + run.table->readU16(run.error, subtable + 6 + 2 * int64_t(covered));
    uint32_t ligatures = run.table->readU16(run.error, set);
    for (uint32_t l = 0; l < ligatures && !hasError(run.error); ++l) {
        int64_t lig = set + run.table->readU16(run.error, set + 2 + 2 * int64_t(l));
        // The ligature glyph, before its count, is read only for a match: a
        // read that fails there fails at the count too, with the same code.
        int32_t count = int32_t(run.table->readU16(run.error, lig + 2));
        if (count == 0 || hasError(run.error))
            continue;
        if (count > 1) {
            if (second == kNotYetFound)
                second = run.nextUnskipped(p, run.rangeEnd);
            if (second < 0 || run.glyphAt(second) != run.table->readU16(run.error, lig + 4))
                continue;
        }
        uint32_t glyph = run.table->readU16(run.error, lig);
        LookupIndexArray indices(run.buffer->client(), run.error, count);
        bool adjacent = false;
        if (hasError(run.error) || !matchComponents(run, lig, count, p, indices.indices(), &adjacent) ||
            !run.allows(indices.indices(), count))
            continue;
        const int32_t* at = indices.indices();
        bool ligatureClass = run.gdef->classOf(run.error, glyph) == kGdefLigature;
        uint32_t components = numberSkippedMarks(run, at, count, ligatureClass);
        int32_t last = at[count - 1];
        if (run.leaveGaps)
            mergeElementsLeavingGaps(run.buffer, at, count, glyph);
        else if (adjacent)
            mergeElementRange(run.buffer, p, p + count, glyph);
        else
            mergeElementList(run.buffer, at, count, glyph);
        uint32_t total = ligatureClass ? components : 1;
        if (total <= 0xFFFE)
            run.buffer->setPlacementField(p, &ElementPlacement::componentCount, uint16_t(total));
        if (run.leaveGaps)
            return {last + 1, 0, true};
        return {last + 1 - (count - 1), 1 - count, true};
    }
    return notApplied(p);
}

} // namespace

SubtableResult applySubstitution(LookupRun& run, uint32_t type, int64_t subtable, int32_t position)
{
    if (type == kExtension) {
        if (!unwrapExtension(run, kOrigin, kExtension, &type, &subtable))
            return notApplied(position);
        return applySubstitution(run, type, subtable, position);
    }
    if (type == kContext || type == kChainingContext)
        return applyContext(run, type == kChainingContext, subtable, position);
    if (type == kSingle && run.subtable && run.subtable->singleGlyphs.coverage >= 0 && !hasError(run.error))
        return preparedSingle(run, *run.subtable, position);
    if (type < kSingle || type > kLigature) {
        raiseError(run.error, kOrigin, ErrorKind::kUnsupportedFormat);
        return notApplied(position);
    }
    uint32_t format = run.table->readU16(run.error, subtable);
    if (type != kSingle && format != 1) {
        raiseError(run.error, kOrigin, ErrorKind::kUnsupportedFormat);
        return notApplied(position);
    }
    uint32_t covered = run.coverageIndexAt(subtable + run.table->readU16(run.error, subtable + 2), run.glyphAt(position));
    if (covered == kNotCovered)
        return notApplied(position);
    switch (type) {
    case kSingle:
        return single(run, subtable, covered, position);
    case kMultiple:
        return multiple(run, subtable, covered, position);
    case kAlternate:
        return alternate(run, subtable, covered, position);
    default:
        return ligature(run, subtable, covered, position);
    }
}

} // namespace fontengine
