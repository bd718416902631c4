/*
 * Matches contextual and chaining contextual subtables at one element and, on a match, runs the
 * lookups they name over the matched elements. applyContext reads the subtable header: formats 1
 * and 2 go through tryRuleSet, which decodes rule after rule, and format 3 goes through
 * coverageFormat. These paths fill a Rule, so tryRule, matchRule and runRecords work the same way
 * for the three formats. Limits, flags and the shared error word travel in LookupRun, and a
 * latched error ends the matching. The name table check serves only the backtrack order of format
 * 3 chaining subtables in GSUB.
 */
#include <cstring>

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/layout/opentype/LookupRun.h"

namespace fontengine {

namespace {

constexpr ErrorOrigin kOrigin{ErrorModule::kLayoutLookups, 0xC00};

SubtableResult notApplied(int32_t position) { return {position + 1, 0, false}; }

// How the values of a rule are compared with elements.
struct ValueList {
    enum Kind { kGlyphs, kClasses, kCoverages } kind;
    int64_t values;   // uint16 array
    int64_t base;     // the class definition, or the subtable coverages hang from
    uint32_t count;
    // Old tools wrote backtrack coverages in text order.
    bool reversed = false;

    bool matches(LookupRun& run, uint32_t k, int32_t element) const
    {
        // Matching goes outward from the input in either order, so only the index is mirrored: of
        // 3 reversed coverages, k = 0 (the element nearest the input) reads entry 2 and k = 2
        // reads entry 0.
        uint32_t index = reversed ? count - 1 - k : k;
        uint32_t value = run.table->readU16(run.error, values + 2 * int64_t(index));
        if (kind != kCoverages)
            return valueOf(run, element) == value;
        // Here the stored value is an offset from the subtable to a coverage table, and which
        // coverage index the glyph has does not matter.
        return run.coverageIndexAt(base + value, run.glyphAt(element)) != kNotCovered;
    }

    // What a glyph or class value of the list is compared with.
    uint32_t valueOf(LookupRun& run, int32_t element) const
    {
        uint32_t glyph = run.glyphAt(element);
        if (kind == kGlyphs)
            return glyph;
        // A class definition left out puts every glyph in class 0.
        return base ? run.glyphClassAt(base, glyph) : 0;
    }
};

struct Rule {
    ValueList backtrack;
    // The input values; in formats 1 and 2 they start at the second element.
    ValueList input;
    // True for format 3, where entry k belongs to input k. False for formats 1 and 2, where the
    // coverage or the class that chose the rule set has already tested the first element, so entry
    // k - 1 belongs to input k.
    bool inputIncludesFirst;
    // Counts the first element in both cases. It must be at least 1, because matchRule and
    // runRecords read indices[inputCount - 1]; the readers raise kMalformed for 0.
    uint32_t inputCount;
    ValueList lookahead;
    int64_t records;
    uint32_t recordCount;
};

// Fills indices, which needs room for inputCount entries, with the matched input elements. Skipped
// elements are stepped over, so the result may have gaps, such as 4, 5, 7.
bool matchRule(LookupRun& run, const Rule& rule, int32_t p, int32_t* indices)
{
    indices[0] = p;
    if (rule.inputIncludesFirst && !rule.input.matches(run, 0, p))
        return false;
    for (uint32_t k = 1; k < rule.inputCount; ++k) {
        // The input has to lie inside the range being worked on, while backtrack and lookahead
        // below may reach out to the wider context limits.
        int32_t next = run.nextUnskipped(indices[k - 1], run.rangeEnd);
        if (next < 0 || !rule.input.matches(run, rule.inputIncludesFirst ? k : k - 1, next))
            return false;
        indices[k] = next;
    }
    int32_t at = p;
    for (uint32_t k = 0; k < rule.backtrack.count; ++k) {
        at = run.previousUnskipped(at, run.contextStart);
        if (at < 0 || !rule.backtrack.matches(run, k, at))
            return false;
    }
    // Lookahead begins after the last matched input element, which may be well past p.
    at = indices[rule.inputCount - 1];
    for (uint32_t k = 0; k < rule.lookahead.count; ++k) {
        at = run.nextUnskipped(at, run.contextEnd);
        if (at < 0 || !rule.lookahead.matches(run, k, at))
            return false;
    }
    // A comparison made with a failed read proves nothing, so a match counts only while no error
    // is latched.
    return !hasError(run.error);
}

// Runs the rule's lookup records over the matched input range.
SubtableResult runRecords(LookupRun& run, const Rule& rule, const int32_t* indices, int32_t p)
{
    // A copy keeps the narrower range, the flags and the depth away from the caller's run; the
    // buffer and the error word are reached through pointers and stay shared.
    LookupRun nested = run;
    nested.rangeStart = p;
    // The nested range spans the whole match, skipped elements included: indices 4, 5, 7 give a
    // rangeEnd of 8. The context limits are inherited, so nested lookups can still look beyond the
    // match.
    nested.rangeEnd = indices[rule.inputCount - 1] + 1;
    nested.depth = run.depth + 1;
    nested.leaveGaps = false;
    // A contextual lookup can name itself or another that leads back to it; the depth limit ends
    // such a recursion with an error.
    if (nested.depth > kMaxLookupDepth) {
        raiseError(run.error, kOrigin, ErrorKind::kProcessingLimit);
        return notApplied(p);
    }
    int32_t total = 0;
    for (uint32_t r = 0; r < rule.recordCount && !hasError(run.error); ++r) {
        int64_t record = rule.records + 4 * int64_t(r);
        uint32_t sequence = run.table->readU16(run.error, record);
        uint32_t index = run.table->readU16(run.error, record + 2);
        if (sequence >= rule.inputCount) {
            raiseError(run.error, kOrigin, ErrorKind::kMalformed);
            break;
        }
        // Lookup offsets follow a two-byte count and are relative to the lookup list, so index 3
        // is read at lookupList + 8.
        int64_t offset = run.lookupList + run.table->readU16(run.error, run.lookupList + 2 + 2 * int64_t(index));
        CachedLookup read;
        const CachedLookup* lookup = findLookup(run, index, offset, &read);
        if (!lookup)
            continue;
        // These have to be set before skips(position) is asked: an element the outer lookup
        // matched may be one that the nested lookup ignores.
        nested.flags = lookup->flags;
        nested.markSet = lookup->markSet;
        int32_t position = indices[sequence];
        if (position >= nested.rangeEnd || nested.skips(position))
            continue;
        SubtableResult result = applyLookupAt(nested, *lookup, position);
        if (!result.applied())
            continue;
        // A nested lookup may lengthen or shorten the text, so both ends move with it: one element
        // turned into three gives a change of 2, and a rangeEnd of 8 becomes 10. The total lets
        // the caller adjust its own limits.
        nested.rangeEnd += result.change();
        nested.contextEnd += result.change();
        total += result.change();
        if (result.change() > 0 && hasError(run.error))
            return {nested.rangeEnd, total, true};
    }
    // A matched rule counts as applied even when no record changed anything, so later rules of the
    // set are not tried, and the walk resumes after the match.
    return {nested.rangeEnd, total, true};
}

// The filter sees the input elements but not backtrack or lookahead. A refusal is reported like a
// failed match, so tryRuleSet goes on to the next rule.
SubtableResult tryRule(LookupRun& run, const Rule& rule, int32_t p)
{
    LookupIndexArray indices(run.buffer->client(), run.error, int32_t(rule.inputCount));
    if (!indices.ok() || !matchRule(run, rule, p, indices.indices()) ||
        !run.allows(indices.indices(), int32_t(rule.inputCount)))
        return notApplied(p);
    return runRecords(run, rule, indices.indices(), p);
}

// A rule of a context rule set (formats 1 and 2): glyph or class values.
bool readContextRule(LookupRun& run, int64_t rule, ValueList::Kind kind, int64_t classDef, Rule& out)
{
    // The count includes the first element, whose value is not stored. With a count of 3 the
    // values lie at rule + 4 and rule + 6 and the records start at rule + 8. A count of 0 has to
    // stop here, since count - 1 would wrap around.
    uint32_t count = run.table->readU16(run.error, rule);
    if (count == 0) {
        raiseError(run.error, kOrigin, ErrorKind::kMalformed);
        return false;
    }
    out.backtrack = {kind, 0, classDef, 0};
    out.input = {kind, rule + 4, classDef, count - 1};
    out.inputIncludesFirst = false;
    out.inputCount = count;
    out.lookahead = {kind, 0, classDef, 0};
    out.records = rule + 4 + 2 * int64_t(count - 1);
    out.recordCount = run.table->readU16(run.error, rule + 2);
    return !hasError(run.error);
}

// Each list is preceded by its own count, so an offset is known only after the list before it is
// measured. With 2 backtrack, 3 input and 1 lookahead elements, the input count is at rule + 6,
// the lookahead count at rule + 12, the record count at rule + 16 and the records at rule + 18.
bool readChainingRule(LookupRun& run, int64_t rule, ValueList::Kind kind, const int64_t classDefs[3], Rule& out)
{
    FontTableReader* t = run.table;
    uint32_t backtrack = t->readU16(run.error, rule);
    int64_t at = rule + 2;
    out.backtrack = {kind, at, classDefs[0], backtrack};
    at += 2 * int64_t(backtrack);
    uint32_t input = t->readU16(run.error, at);
    if (input == 0) {
        raiseError(run.error, kOrigin, ErrorKind::kMalformed);
        return false;
    }
    out.input = {kind, at + 2, classDefs[1], input - 1};
    out.inputIncludesFirst = false;
    out.inputCount = input;
    at += 2 + 2 * int64_t(input - 1);
    uint32_t lookahead = t->readU16(run.error, at);
    out.lookahead = {kind, at + 2, classDefs[2], lookahead};
    at += 2 + 2 * int64_t(lookahead);
    out.recordCount = t->readU16(run.error, at);
    out.records = at + 2;
    return !hasError(run.error);
}

// Tries the rules of one rule set in order.
SubtableResult tryRuleSet(LookupRun& run, bool chaining, int64_t set, ValueList::Kind kind,
                          const int64_t classDefs[3], int32_t p)
{
    uint32_t rules = run.table->readU16(run.error, set);
    // Every rule of more than one input compares its first value with the
    // same element: the element and its value are found once, and a rule
    // whose value differs is passed without setting up its match.
    // Reads and questions keep the order of the match, so that a malformed
    // font raises the same error first.
    constexpr int32_t kNotYetFound = -2;
    int32_t second = kNotYetFound;
    bool valued = false;
    uint32_t secondValue = 0;
    // So is the first lookahead value of every rule of one input and no
    // backtrack, the first thing such a rule's match compares.
    int32_t ahead = kNotYetFound;
    bool aheadValued = false;
    uint32_t aheadValue = 0;
    for (uint32_t r = 0; r < rules && !hasError(run.error); ++r) {
        int64_t ruleOffset = set + run.table->readU16(run.error, set + 2 + 2 * int64_t(r));
        Rule rule;
        bool read = chaining ? readChainingRule(run, ruleOffset, kind, classDefs, rule)
                             : readContextRule(run, ruleOffset, kind, classDefs[1], rule);
        if (!read)
            return notApplied(p);
        if (rule.inputCount >= 2 && rule.inputCount <= kInlineIndices) {
            if (second == kNotYetFound)
                second = run.nextUnskipped(p, run.rangeEnd);
            // Without a second element this rule cannot match, but a later rule with a single
            // input still can, so the loop goes on.
            if (second < 0)
                continue;
            const uint32_t value = run.table->readU16(run.error, rule.input.values);
            // One cached value serves the whole set because its rules share the kind and the input
            // class definition.
            if (!valued) {
                secondValue = rule.input.valueOf(run, second);
                valued = true;
            }
            if (value != secondValue)
                continue;
        } else if (rule.inputCount == 1 && rule.backtrack.count == 0 && rule.lookahead.count > 0) {
            // With one input the lookahead starts right after p and is bounded by the context, not
            // the range.
            if (ahead == kNotYetFound)
                ahead = run.nextUnskipped(p, run.contextEnd);
            if (ahead < 0)
                continue;
            const uint32_t value = run.table->readU16(run.error, rule.lookahead.values);
            if (!aheadValued) {
                aheadValue = rule.lookahead.valueOf(run, ahead);
                aheadValued = true;
            }
            if (value != aheadValue)
                continue;
        }
        SubtableResult result = tryRule(run, rule, p);
        if (result.applied())
            return result;
    }
    return notApplied(p);
}

constexpr uint32_t kVersionNameId = 5;
constexpr int32_t kMaxVersionLength = 256;

// The result may equal end when c is the last character. It is null when c is missing, which
// startsWith accepts, so the two can be chained without a test between them.
const char* after(const char* text, const char* end, char c)
{
    const char* found = static_cast<const char*>(std::memchr(text, c, size_t(end - text)));
    return found ? found + 1 : nullptr;
}

bool startsWith(const char* text, const char* end, const char* prefix)
{
    size_t n = std::strlen(prefix);
    return text && size_t(end - text) >= n && std::memcmp(text, prefix, n) == 0;
}

// The version strings of one old font tool, whose fonts keep their backtrack
// coverages in text order.
bool isOldToolVersion(const char* text, int32_t length)
{
    const char* end = text + length;
    if (length < 16)
        return false;
    // Three parts separated by semicolons are expected, for example "OTF 1.0;PS 1.0;Core 1.0.23":
    // core[9] is '2' and core[10] is '3'. The text has no terminating zero, so each step is
    // bounded by end.
    if (startsWith(text, end, "OTF") && text[3] != ';') {
        const char* ps = after(text + 4, end, ';');
        if (startsWith(ps, end, "PS") && ps + 2 < end && ps[2] != ';') {
            const char* core = after(ps + 2, end, ';');
            if (startsWith(core, end, "Core 1.0.") && core + 10 < end && (core[9] == '2' || core[9] == '3') &&
                core[10] >= '0' && core[10] <= '9')
                return true;
        }
    }
    // Only the first "Core" is looked at. The part after the next semicolon has to start with the
    // library name and go on for at least one more character.
    for (const char* at = text; at + 4 <= end; ++at) {
        if (std::memcmp(at, "Core", 4) != 0)
            continue;
        const char* next = after(at + 4, end, ';');
        if (startsWith(next, end, "prenvol.lib") && next + 11 < end)
            return true;
        break;
    }
    return false;
}

bool computeOldTool(FontObject* font)
{
    FontTableReader* name = font->name;
    if (!name)
        return false;
    // A local error word keeps a damaged name table from failing the layout; the font then simply
    // counts as not made by the old tool.
    int32_t error = 0;
    uint32_t count = name->readU16(&error, 2);
    int64_t strings = name->readU16(&error, 4);
    for (uint32_t i = 0; i < count && error == 0; ++i) {
        int64_t record = 6 + 12 * int64_t(i);
        // In the name table this selects a Macintosh, Roman, English version string, which has one
        // byte per character. The first such record decides, and its text is cut at 256 bytes.
        if (name->readU16(&error, record) != 1 || name->readU16(&error, record + 2) != 0 ||
            name->readU16(&error, record + 4) != 0 || name->readU16(&error, record + 6) != kVersionNameId)
            continue;
        int32_t length = int32_t(name->readU16(&error, record + 8));
        int64_t offset = strings + name->readU16(&error, record + 10);
        char text[kMaxVersionLength];
        int32_t kept = length < kMaxVersionLength ? length : kMaxVersionLength;
        for (int32_t k = 0; k < kept; ++k)
            text[k] = char(name->readU8(&error, offset + k));
        return error == 0 && isOldToolVersion(text, kept);
    }
    return false;
}

bool passesOldToolTest(FontObject* font)
{
    // A negative flag means not yet computed. Threads that get here together may repeat the work,
    // but they store the same answer, and no other data is published with the flag, so relaxed
    // order is enough.
    int32_t flag = font->oldToolFlag.load(std::memory_order_relaxed);
    if (flag < 0) {
        flag = computeOldTool(font) ? 1 : 0;
        font->oldToolFlag.store(flag, std::memory_order_relaxed);
    }
    return flag == 1;
}

SubtableResult coverageFormat(LookupRun& run, bool chaining, int64_t subtable, int32_t p)
{
    FontTableReader* t = run.table;
    // Filled field by field: clearing the whole rule costs a slow string store per try.
    Rule rule;
    rule.backtrack = {ValueList::kCoverages, 0, subtable, 0};
    rule.lookahead = {ValueList::kCoverages, 0, subtable, 0};
    int64_t at = subtable + 2;
    if (chaining) {
        uint32_t backtrack = t->readU16(run.error, at);
        rule.backtrack = {ValueList::kCoverages, at + 2, subtable, backtrack};
        // Order makes no difference to a single coverage, so the name table is not consulted for
        // fewer than two.
        rule.backtrack.reversed = run.tableTag == kGsubTag && backtrack >= 2 && passesOldToolTest(run.font);
        at += 2 + 2 * int64_t(backtrack);
    }
    uint32_t input = t->readU16(run.error, at);
    if (input == 0) {
        raiseError(run.error, kOrigin, ErrorKind::kMalformed);
        return notApplied(p);
    }
    rule.inputCount = input;
    rule.inputIncludesFirst = true;
    if (chaining) {
        rule.input = {ValueList::kCoverages, at + 2, subtable, input};
        at += 2 + 2 * int64_t(input);
        uint32_t lookahead = t->readU16(run.error, at);
        rule.lookahead = {ValueList::kCoverages, at + 2, subtable, lookahead};
        at += 2 + 2 * int64_t(lookahead);
        rule.recordCount = t->readU16(run.error, at);
        rule.records = at + 2;
    } else {
        // Without chaining both counts come before the coverages: with 2 inputs the coverages
        // start at subtable + 6 and the records at subtable + 10.
        rule.recordCount = t->readU16(run.error, at + 2);
        rule.input = {ValueList::kCoverages, at + 4, subtable, input};
        rule.records = at + 4 + 2 * int64_t(input);
    }
    if (hasError(run.error))
        return notApplied(p);
    return tryRule(run, rule, p);
}

} // namespace

SubtableResult applyContext(LookupRun& run, bool chaining, int64_t subtable, int32_t p)
{
    FontTableReader* t = run.table;
    uint32_t format = t->readU16(run.error, subtable);
    // Format 3 branches off first because the field after its format is a count, not the coverage
    // offset that formats 1 and 2 have there.
    if (format == 3)
        return coverageFormat(run, chaining, subtable, p);
    if (format != 1 && format != 2) {
        raiseError(run.error, kOrigin, ErrorKind::kUnsupportedFormat);
        return notApplied(p);
    }
    uint32_t covered = run.coverageIndexAt(subtable + t->readU16(run.error, subtable + 2), run.glyphAt(p));
    if (covered == kNotCovered)
        return notApplied(p);
    // The order is backtrack, input, lookahead; a plain context fills just the middle one. An
    // entry of 0 stands for an absent definition, which puts glyphs in class 0.
    int64_t classDefs[3] = {0, 0, 0};
    uint32_t index = covered;
    int64_t sets = subtable + 6;
    uint32_t setCount = t->readU16(run.error, subtable + 4);
    if (format == 2) {
        for (int k = 0; k < (chaining ? 3 : 1); ++k) {
            uint32_t offset = t->readU16(run.error, subtable + 4 + 2 * k);
            classDefs[chaining ? k : 1] = offset ? subtable + offset : 0;
        }
        int64_t countAt = subtable + (chaining ? 10 : 6);
        setCount = t->readU16(run.error, countAt);
        sets = countAt + 2;
        // In format 2 the coverage only admits the glyph, and its class picks the rule set. In
        // format 1 the coverage index itself picks it.
        index = classDefs[1] ? run.glyphClassAt(classDefs[1], run.glyphAt(p)) : 0;
    }
    if (index >= setCount || hasError(run.error))
        return notApplied(p);
    uint32_t setOffset = t->readU16(run.error, sets + 2 * int64_t(index));
    if (setOffset == 0)
        return notApplied(p);
    return tryRuleSet(run, chaining, subtable + setOffset, format == 1 ? ValueList::kGlyphs : ValueList::kClasses,
                      classDefs, p);
}

} // namespace fontengine
