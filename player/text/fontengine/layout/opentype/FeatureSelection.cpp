/*
 * Selects and applies the OpenType features of one run of glyphs. The settings on the run's
 * elements decide which default tags are requested, and the condition paired with a tag is tested
 * again on the elements a lookup matched, so a feature needed by part of a run acts on that part
 * alone. applyOpenTypeFeatures drives the work in a fixed order: substitutions, advances, pair
 * kerning, then positioning, as the later steps read the glyphs and positions left by the earlier
 * ones. Runs of one placement share memos of lookup selections, which let a later run with the
 * same key skip the feature search or a whole table.
 */
#include "player/text/fontengine/layout/opentype/FeatureSelection.h"

#include <algorithm>
#include <cstring>

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/layout/opentype/LookupCache.h"
#include "player/text/fontengine/layout/opentype/OpenTypeTables.h"

namespace fontengine {

namespace {

namespace a = element_attributes;

// Indexed by script code, so an entry's place is its meaning: code 35 gives 'latn'. Codes without
// a tag of their own hold 'DFLT', and inserting or removing an entry would shift the codes after
// it.
constexpr uint32_t kScriptTags[65] = {
    openTypeTag("DFLT"), openTypeTag("arab"), openTypeTag("armn"), openTypeTag("DFLT"), openTypeTag("bng2"),
    openTypeTag("bopo"), openTypeTag("brai"), openTypeTag("DFLT"), openTypeTag("DFLT"), openTypeTag("cans"),
    openTypeTag("cher"), openTypeTag("DFLT"), openTypeTag("DFLT"), openTypeTag("cyrl"), openTypeTag("dev2"),
    openTypeTag("DFLT"), openTypeTag("ethi"), openTypeTag("geor"), openTypeTag("DFLT"), openTypeTag("DFLT"),
    openTypeTag("grek"), openTypeTag("gjr2"), openTypeTag("gur2"), openTypeTag("hang"), openTypeTag("hani"),
    openTypeTag("DFLT"), openTypeTag("hebr"), openTypeTag("kana"), openTypeTag("kana"), openTypeTag("DFLT"),
    openTypeTag("kana"), openTypeTag("DFLT"), openTypeTag("khmr"), openTypeTag("knd2"), openTypeTag("lao "),
    openTypeTag("latn"), openTypeTag("DFLT"), openTypeTag("DFLT"), openTypeTag("mlm2"), openTypeTag("mong"),
    openTypeTag("mymr"), openTypeTag("DFLT"), openTypeTag("ogam"), openTypeTag("ory2"), openTypeTag("DFLT"),
    openTypeTag("DFLT"), openTypeTag("DFLT"), openTypeTag("runr"), openTypeTag("DFLT"), openTypeTag("sinh"),
    openTypeTag("DFLT"), openTypeTag("syrc"), openTypeTag("DFLT"), openTypeTag("DFLT"), openTypeTag("DFLT"),
    openTypeTag("tml2"), openTypeTag("tel2"), openTypeTag("DFLT"), openTypeTag("DFLT"), openTypeTag("thaa"),
    openTypeTag("thai"), openTypeTag("tibt"), openTypeTag("DFLT"), openTypeTag("DFLT"), openTypeTag("DFLT"),
};

uint32_t caseOf(const LayoutElement& e) { return (e.attributes & a::kCaseMask) >> a::kCaseShift; }
uint32_t rotationOf(const LayoutElement& e) { return (e.flags & element_flags::kRotationMask) >> element_flags::kRotationShift; }

// Every element from the first matched to the last matched one.
template <typename Test>
bool all(const LayoutBuffer* buffer, const int32_t* matched, int32_t count, Test test)
{
    // Elements a lookup skipped between two matched ones are tested too: matches at 4 and 6 test
    // 4, 5 and 6, so element 5 can refuse the feature. matched must be ascending and hold at least
    // one index.
    for (int32_t i = matched[0]; i <= matched[count - 1]; ++i) {
        if (!test(buffer->element(i), buffer->placement(i)))
            return false;
    }
    return true;
}

// Every boundary after the first matched element up to the last matched one.
template <typename Test>
bool innerBoundaries(const LayoutBuffer* buffer, const int32_t* matched, int32_t count, Test test)
{
    // Boundary i lies between elements i - 1 and i. Matches at 4 and 6 test boundaries 5 and 6; a
    // single match has no inner boundary and passes without a test.
    for (int32_t i = matched[0] + 1; i <= matched[count - 1]; ++i) {
        if (!test(buffer->boundary(i)))
            return false;
    }
    return true;
}

bool caseOneOrTwo(const LayoutBuffer* b, const int32_t* m, int32_t n, uint32_t)
{
    return all(b, m, n, [](const LayoutElement& e, const ElementPlacement&) { return caseOf(e) == 1 || caseOf(e) == 2; });
}
// Either of two settings is enough, element by element, so a match may mix elements of case 1 with
// elements that carry the flag.
bool titling(const LayoutBuffer* b, const int32_t* m, int32_t n, uint32_t)
{
    return all(b, m, n, [](const LayoutElement& e, const ElementPlacement&) {
        return caseOf(e) == 1 || (e.attributes & a::kFeatureFlag5);
    });
}
bool rotatedOnce(const LayoutBuffer* b, const int32_t* m, int32_t n, uint32_t)
{
    return all(b, m, n, [](const LayoutElement& e, const ElementPlacement&) { return rotationOf(e) == 1; });
}
bool digitCase(const LayoutBuffer* b, const int32_t* m, int32_t n, uint32_t arg)
{
    return all(b, m, n, [arg](const LayoutElement& e, const ElementPlacement&) {
        return ((e.attributes & a::kDigitCaseMask) >> a::kDigitCaseShift) == arg;
    });
}
bool digitWidth(const LayoutBuffer* b, const int32_t* m, int32_t n, uint32_t arg)
{
    return all(b, m, n, [arg](const LayoutElement& e, const ElementPlacement&) {
        return ((e.attributes & a::kDigitWidthMask) >> a::kDigitWidthShift) == arg;
    });
}
bool slashedZero(const LayoutBuffer* b, const int32_t* m, int32_t n, uint32_t)
{
    return all(b, m, n, [](const LayoutElement& e, const ElementPlacement&) { return (e.attributes & a::kFeatureFlag10) != 0; });
}
bool caseSelector(const LayoutBuffer* b, const int32_t* m, int32_t n, uint32_t arg)
{
    return all(b, m, n, [arg](const LayoutElement& e, const ElementPlacement&) { return caseOf(e) == arg; });
}
// The low four bits of featureBits hold one number, not separate flags, so at most one of the ten
// glyph form features that use this test can accept an element.
bool glyphForms(const LayoutBuffer* b, const int32_t* m, int32_t n, uint32_t arg)
{
    return all(b, m, n, [arg](const LayoutElement&, const ElementPlacement& p) { return (p.featureBits & 0xFu) == arg; });
}
// One setting serves two features: the bit asks for kana forms, and the argument picks the
// direction by rotation, 0 for 'hkna' and 1 for 'vkna'.
bool kanaForms(const LayoutBuffer* b, const int32_t* m, int32_t n, uint32_t arg)
{
    return all(b, m, n, [arg](const LayoutElement& e, const ElementPlacement& p) {
        return rotationOf(e) == arg && (p.featureBits & 0x10u);
    });
}
// Bits 5 to 7 hold the width choice: featureBits of 0x60 gives 3, which only the entry with
// argument 3, 'qwid', accepts.
bool widths(const LayoutBuffer* b, const int32_t* m, int32_t n, uint32_t arg)
{
    return all(b, m, n, [arg](const LayoutElement&, const ElementPlacement& p) { return ((p.featureBits >> 5) & 7u) == arg; });
}
bool proportionalKana(const LayoutBuffer* b, const int32_t* m, int32_t n, uint32_t)
{
    return all(b, m, n, [](const LayoutElement&, const ElementPlacement& p) { return (p.featureBits & 0x100u) != 0; });
}
bool italics(const LayoutBuffer* b, const int32_t* m, int32_t n, uint32_t)
{
    return all(b, m, n, [](const LayoutElement&, const ElementPlacement& p) { return (p.featureBits & 0x400u) != 0; });
}
bool proportionalAlternates(const LayoutBuffer* b, const int32_t* m, int32_t n, uint32_t arg)
{
    return all(b, m, n, [arg](const LayoutElement& e, const ElementPlacement& p) {
        return rotationOf(e) == arg && (p.featureBits & 0x200u);
    });
}
// Here the argument is a mask, not a value to equal: with 6 in the ligature bits, features of
// argument 2 and of argument 4 both pass. One inner boundary without the bit refuses the whole
// ligature, while a substitution that matched a single element passes.
bool ligatureLevel(const LayoutBuffer* b, const int32_t* m, int32_t n, uint32_t arg)
{
    return innerBoundaries(b, m, n, [arg](uint64_t word) { return ((word >> boundary_bits::kLigatureShift) & arg) != 0; });
}
bool kerningOn(const LayoutBuffer* b, const int32_t* m, int32_t n, uint32_t)
{
    return innerBoundaries(b, m, n, [](uint64_t word) {
        return ((word & boundary_bits::kKerningMask) >> boundary_bits::kKerningShift) == kKerningOn;
    });
}

// Parallel to kSubstitutionConditions: the same position in both describes one feature. Positions
// 0, 1 and kVerticalFeature are also addressed by number in applyRunFeatures, so a reorder must
// change all of these together.
const uint32_t kSubstitutionTags[kDefaultSubstitutionFeatures] = {
    openTypeTag("case"), openTypeTag("titl"), openTypeTag("ccmp"), openTypeTag("locl"), openTypeTag("vert"),
    openTypeTag("lnum"), openTypeTag("onum"), openTypeTag("pnum"), openTypeTag("tnum"), openTypeTag("zero"),
    openTypeTag("c2sc"), openTypeTag("smcp"), openTypeTag("jp78"), openTypeTag("jp83"), openTypeTag("jp90"),
    openTypeTag("jp04"), openTypeTag("expt"), openTypeTag("hojo"), openTypeTag("nlck"), openTypeTag("trad"),
    openTypeTag("tnam"), openTypeTag("simp"), openTypeTag("hkna"), openTypeTag("vkna"), openTypeTag("fwid"),
    openTypeTag("hwid"), openTypeTag("qwid"), openTypeTag("twid"), openTypeTag("pwid"), openTypeTag("pkna"),
    openTypeTag("ital"), openTypeTag("rlig"), openTypeTag("liga"), openTypeTag("clig"), openTypeTag("dlig"),
    openTypeTag("hlig"),
};

// Each entry gives the predicate, its argument, then the setting selector and value that must
// occur in the run for the tag to be requested. {digitCase, 2, 3, 2} requests 'onum' when selector
// 3 has value 2 somewhere, and then accepts matches whose elements all have digit case 2. Selector
// 0 means no such check, and a null predicate accepts any match that the element kinds allow.
const FeatureCondition kSubstitutionConditions[kDefaultSubstitutionFeatures] = {
    {caseOneOrTwo, 0, 0, 0}, {titling, 1, 0, 0}, {nullptr, 0, 0, 0}, {nullptr, 0, 0, 0}, {rotatedOnce, 0, 0, 0},
    {digitCase, 1, 3, 1}, {digitCase, 2, 3, 2}, {digitWidth, 1, 4, 1}, {digitWidth, 2, 4, 2},
    {slashedZero, 1, 5, 1}, {caseSelector, 3, 1, 3}, {caseSelector, 4, 1, 4},
    {glyphForms, 1, 11, 1}, {glyphForms, 2, 11, 2}, {glyphForms, 3, 11, 3}, {glyphForms, 4, 11, 4},
    {glyphForms, 5, 11, 5}, {glyphForms, 6, 11, 6}, {glyphForms, 7, 11, 7}, {glyphForms, 8, 11, 8},
    {glyphForms, 9, 11, 9}, {glyphForms, 10, 11, 10}, {kanaForms, 0, 12, 1}, {kanaForms, 1, 12, 1},
    {widths, 1, 13, 1}, {widths, 2, 13, 2}, {widths, 3, 13, 3}, {widths, 4, 13, 4}, {widths, 5, 13, 5},
    {proportionalKana, 1, 14, 1}, {italics, 1, 16, 1}, {ligatureLevel, 1, 7, 1}, {ligatureLevel, 2, 8, 1},
    {ligatureLevel, 2, 8, 1}, {ligatureLevel, 4, 9, 1}, {ligatureLevel, 8, 10, 1},
};

const uint32_t kPositioningTags[kDefaultPositioningFeatures] = {
    openTypeTag("cpsp"), openTypeTag("palt"), openTypeTag("vpal"), openTypeTag("mark"), openTypeTag("mkmk"),
    openTypeTag("kern"),
};

// Parallel to kPositioningTags. 'palt' and 'vpal' share selector 15 and differ in the rotation
// they accept, 0 and 1, so both may be requested for a run while a given element satisfies one of
// them.
const FeatureCondition kPositioningConditions[kDefaultPositioningFeatures] = {
    {caseOneOrTwo, 0, 0, 0}, {proportionalAlternates, 0, 15, 1}, {proportionalAlternates, 1, 15, 1},
    {nullptr, 0, 0, 0},      {nullptr, 0, 0, 0},                 {kerningOn, 1, 6, 1},
};

const uint32_t kKernTag = openTypeTag("kern");

// The cast is unchecked: the element's languageOrContent must point to a language record, which
// holds for the glyph elements of a run but is not tested here.
uint32_t languageOf(const LayoutElement& element)
{
    return languageSystemTag(static_cast<const LanguageRecord*>(element.languageOrContent));
}

bool hasKerningOn(const FeatureSettingSummary& summary) { return testFeatureSetting(summary, 6, kKerningOn); }

// Position of 'vert' in kSubstitutionTags.
constexpr int32_t kVerticalFeature = 4;

// Applies the 'kern' table only when GPOS offers no 'kern' feature for this script and language;
// otherwise a pair could be kerned twice. It adds to positions, so it must follow
// computeGlyphAdvances, which sets them.
void kernFromTable(LayoutBuffer* buffer, int32_t first, int32_t end, FontObject* font, uint32_t script,
                   uint32_t language)
{
    int32_t probe = 0;
    if (!hasKernTable(font) || hasFeatures(font, &probe, kGposTag, script, language, &kKernTag, 1))
        return;
    // Stops one short of end: the last glyph has no partner in the run, and a pair across two runs
    // is not kerned. The adjustment goes to the first glyph of the pair.
    for (int32_t i = first; i + 1 < end; ++i) {
        if (((buffer->boundary(i + 1) & boundary_bits::kKerningMask) >> boundary_bits::kKerningShift) != kKerningOn)
            continue;
        int32_t pairError = 0, horizontal = 0, vertical = 0;
        getPairKerning(&pairError, font, buffer->element(i).code, buffer->element(i + 1).code, &horizontal, &vertical);
        if (pairError == 0)
            buffer->addPosition(i, 0, 0, horizontal, vertical);
    }
}

} // namespace

// Codes outside the table, such as -1 or 65, fall back to 'DFLT' instead of reading past it.
uint32_t scriptTagForCode(int32_t code)
{
    return code >= 0 && code < 65 ? kScriptTags[code] : openTypeTag("DFLT");
}

// Copies all or nothing: -1 for a null pointer, even when the size is 0, and -2 when the
// destination is too small. Both sizes are in bytes, sourceSize must not be negative, and the two
// ranges must not overlap.
int32_t copyBounded(void* destination, int64_t destinationSize, const void* source, int64_t sourceSize)
{
    if (!destination || !source)
        return -1;
    if (destinationSize < sourceSize)
        return -2;
    std::memcpy(destination, source, size_t(sourceSize));
    return 0;
}

// Counts bytes before the first zero, up to limit, so the bytes need no terminator if limit stays
// within them. Null gives 0.
int32_t boundedLength(const char* bytes, int32_t limit)
{
    int32_t n = 0;
    while (bytes && n < limit && bytes[n] != 0)
        ++n;
    return n;
}

int32_t compareCounted(const char* first, int32_t firstLength, const char* second, int32_t secondLength)
{
    if (firstLength < secondLength)
        return -1;
    int result = std::memcmp(first, second, size_t(secondLength));
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

// The capacities are in bytes while count is in features. The two source lists must be parallel,
// since clearing a tag relies on the condition at the same position.
void copyFeatureList(const FeatureSettingSummary* summary, uint32_t* tags, int32_t tagCapacityBytes,
                     FeatureCondition* conditions, int32_t conditionCapacityBytes, const uint32_t* sourceTags,
                     const FeatureCondition* sourceConditions, int32_t count)
{
    if (copyBounded(tags, tagCapacityBytes, sourceTags, int64_t(sizeof(uint32_t)) * count) != 0 ||
        copyBounded(conditions, conditionCapacityBytes, sourceConditions, int64_t(sizeof(FeatureCondition)) * count) != 0)
        return;
    clearAbsentFeatures(summary, tags, conditions, count);
}

// A cleared tag becomes 0 and stays in its place. Closing the gap would shift the later features,
// and lookupFilter finds a condition by the feature's position in this list.
void clearAbsentFeatures(const FeatureSettingSummary* summary, uint32_t* tags, const FeatureCondition* conditions,
                         int32_t count)
{
    for (int32_t k = 0; k < count; ++k) {
        const FeatureCondition& condition = conditions[k];
        if (condition.presenceSelector != 0 &&
            !testFeatureSetting(*summary, condition.presenceSelector, condition.presenceValue))
            tags[k] = 0;
    }
}

// Decides whether a matched lookup may act: 1 lets it, 0 refuses. The filter must be the base of a
// FeatureFilter, as applyRunFeatures builds it. A lookup can be reached through several requested
// features, and one whose condition holds is enough; with no features the answer is 0.
int32_t lookupFilter(LookupFilter* filter, LayoutBuffer* buffer, const int32_t* matched, int32_t count,
                     const int32_t* featurePositions, int32_t featureCount)
{
    auto* features = static_cast<FeatureFilter*>(filter);
    // The kind test comes before the conditions because features such as 'ccmp' have no predicate
    // that could refuse these elements. A single one among the matched elements refuses the
    // lookup; elements skipped between them are not looked at here.
    for (int32_t k = 0; k < count; ++k) {
        uint32_t kind = buffer->element(matched[k]).kind();
        if (kind == kElementSynthesizedGlyph || (features->substitution && kind == 2))
            return 0;
    }
    for (int32_t k = 0; k < featureCount; ++k) {
        const int32_t position = featurePositions[k];
        // Positions below extraFrom belong to the default list and the rest to the shaper's
        // extras: with extraFrom 36, position 38 reads extras[2].
        const FeatureCondition& condition = position < features->extraFrom
                                                 ? features->conditions[position]
                                                 : features->extras[position - features->extraFrom];
        if (!condition.predicate || condition.predicate(buffer, matched, count, condition.argument))
            return 1;
    }
    return 0;
}

// Sets each glyph's advance and extents in font design units. Rotation is read from the first
// element alone, so the run must have one rotation throughout. It sets positions rather than
// adding to them, so it must run before kerning and positioning.
void computeGlyphAdvances(LayoutBuffer* buffer, int32_t first, int32_t end, FontObject* font,
                          int32_t hintingResolution)
{
    if (first >= end)
        return;
    int32_t* error = buffer->errorWord();
    uint32_t rotation = rotationOf(buffer->element(first));
    bool vertical = rotation == 1 || rotation == 3;
    int32_t unitsPerEm = int32_t(getUnitsPerEm(font));
    bool pixelAdvances = hintingResolution != 0 && getFontSourceKind(font) == 1;
    for (int32_t i = first; i < end; ++i) {
        LayoutElement& element = buffer->element(i);
        // Synthesized glyphs get these marks too, but keep the position and extents they already
        // have.
        element.attributes |= a::kPlaced;
        buffer->boundary(i) &= ~boundary_bits::kPositioned;
        if (element.kind() == kElementSynthesizedGlyph)
            continue;
        bool zero = (element.flags & element_flags::kZeroAdvance) != 0;
        // l is the advance, and o and m are the extents on either side of the origin. In each
        // branch below o + m equals l, also for a zero advance, where a vertical glyph gets r and
        // -r. Code that changes l must keep that sum.
        int32_t o, m, l;
        if (vertical) {
            int32_t r = getVerticalOrigin(error, font, element.code);
            l = zero ? 0 : getAdvanceHeight(error, font, element.code);
            o = rotation == 1 ? r : l - r;
            m = rotation == 1 ? l - r : r;
        } else {
            int32_t r = getAdvanceWidth(error, font, element.code);
            if (pixelAdvances) {
                // The result still carries one factor of kLayoutUnit; adding half a unit before
                // the next division rounds to the nearest whole pixel size. The product is taken
                // in 64 bits because it can exceed 32.
                int64_t size = int64_t(element.fontSize) * hintingResolution / (72 * kLayoutUnit);
                int32_t ppem = int32_t((size + kLayoutUnit / 2) / kLayoutUnit);
                if (ppem > 0) {
                    int64_t pixels = getPixelAdvance(error, font, element.code, ppem);
                    // Turns whole pixels back into design units, rounded to nearest, so that
                    // hinted and unhinted advances share one scale: 9 pixels at 16 ppem in a 1000
                    // unit em give (9000 + 8) / 16 = 563. A size that rounds to 0 ppem would
                    // divide by zero, so it keeps the design advance.
                    r = int32_t((pixels * unitsPerEm + ppem / 2) / ppem);
                }
            }
            l = zero ? 0 : r;
            o = rotation == 2 ? l : 0;
            m = rotation == 2 ? 0 : l;
        }
        // Only a glyph exactly one em wide is halved. Unrotated, with l = 1000, o = 0 and m =
        // 1000, case 0 gives o = -500 and m = 1000, case 1 gives -250 and 750, case 2 gives 0 and
        // 500, each with an advance of 500. The cases differ in which side loses the space; other
        // mask values leave the glyph at full width.
        if (l == unitsPerEm && l != 0) {
            switch (element.attributes & a::kHalfWidthMask) {
            case 0:
                o -= l / 2;
                l /= 2;
                break;
            case 1:
                o -= l / 4;
                m -= l / 4;
                l /= 2;
                break;
            case 2:
                m -= l / 2;
                l /= 2;
                break;
            default:
                break;
            }
        }
        buffer->setPosition(i, o, 0, l, 0);
        buffer->setExtents(i, o, m);
    }
}

namespace {

// What the choice of features depends on. sameRunKey compares all of it, so a new field that
// affects the requested tags must join that comparison and RunFeatureMemo, or a run could take the
// wrong selection.
struct RunSelection {
    FontObject* font;
    uint32_t script;
    uint32_t language;
    FeatureSettingSummary summary;
    bool rotatedOnce;
};

// A table's default features, their conditions, and how many features a
// shaper's extras may add to them.
struct RunFeatureTable {
    uint32_t table;
    bool substitution;
    const uint32_t* tags;
    const FeatureCondition* conditions;
    int32_t defaults;
    // applyRunFeatures sizes its local arrays by the substitution limits for both tables, so the
    // positioning limits must not exceed those.
    int32_t maxExtras;
};

const RunFeatureTable kSubstitutionTable{kGsubTag,
                                         true,
                                         kSubstitutionTags,
                                         kSubstitutionConditions,
                                         kDefaultSubstitutionFeatures,
                                         kMaxSubstitutionFeatures - kDefaultSubstitutionFeatures};
const RunFeatureTable kPositioningTable{kGposTag,
                                        false,
                                        kPositioningTags,
                                        kPositioningConditions,
                                        kDefaultPositioningFeatures,
                                        kMaxPositioningFeatures - kDefaultPositioningFeatures};

// Whether one of the selection's lookups may start on the glyph, by their
// own digests and start bits; true when one of them is not in the cache.
bool someLookupMayStartOn(const LookupTableCache& cache, const LookupSelection& selection, uint32_t glyph)
{
    for (int32_t k = 0; k < selection.count; ++k) {
        const CachedLookup* lookup = cache.find(selection.lookups[k].index, selection.lookups[k].offset);
        // The digest can let through glyphs that the lookup does not start on, so the start bits
        // settle it where there are any. A lookup missing from the cache counts as a possible
        // start: a needless walk costs time, a skipped one would lose a feature.
        if (!lookup || (lookup->firstGlyphs.mayHold(glyph) && (!lookup->startBits || lookup->mayStartOn(glyph))))
            return true;
    }
    return false;
}

// Whether a lookup of a kept selection may start on a glyph: the
// selection's digest joins the glyphs of all its lookups and lets through
// many a glyph that none of them starts on, as kana do in a font whose
// lookups start on a few glyphs each across the whole font; the lookups'
// answers for such a glyph are kept for the rest of the placement.
class StartTest {
public:
    // Keeps a reference to the selection, and the memo slots remember its address. The selection
    // must therefore outlive this object and stay in place as long as the memos are used.
    StartTest(FontObject* font, uint32_t table, const LookupSelection& selection, PlacementMemos* memos)
        : m_font(font), m_table(table), m_selection(selection), m_memos(memos)
    {
    }

    bool mayStartOn(uint32_t glyph)
    {
        if (!m_selection.firstGlyphs.mayHold(glyph))
            return false;
        // Different pairs of selection and glyph may share a slot, so both are compared before its
        // answer is used; on a mismatch the new answer replaces the old one. Without memos the
        // answer is worked out each time.
        StartMemo* slot = m_memos ? &m_memos->startSlot(&m_selection, glyph) : nullptr;
        if (slot && slot->selection == &m_selection && slot->glyph == glyph)
            return slot->mayStart;
        // Fetched only when a glyph passes the digest and has no kept answer. If there is no cache
        // the answer is true, and it is not kept, as it says nothing about the glyph.
        m_cache = m_cache ? m_cache : lookupTableCache(m_font, m_table);
        if (!m_cache)
            return true;
        const bool mayStart = someLookupMayStartOn(*m_cache, m_selection, glyph);
        if (slot)
            *slot = StartMemo{&m_selection, glyph, mayStart};
        return mayStart;
    }

private:
    FontObject* m_font;
    uint32_t m_table;
    const LookupSelection& m_selection;
    PlacementMemos* m_memos;
    const LookupTableCache* m_cache = nullptr;
};

// Whether a lookup of the selection may start on a glyph of the run. When
// every lookup passes the glyphs it cannot start on, a run none of whose
// glyphs passes any lookup's own digest is one the walk would leave as it is.
// Both tests stay out of line: every run enters applyOpenTypeFeatures, and
// inlined they would double it.
[[gnu::noinline]] bool someLookupMayStartIn(FontObject* font, uint32_t table, const LookupSelection& selection,
                                            LayoutBuffer* buffer, int32_t first, int32_t end)
{
    // If some lookup has no digest, the joined digest says nothing about it and cannot rule out a
    // glyph.
    if (!selection.everyLookupDigested)
        return true;
    StartTest test(font, table, selection, buffer->placementMemos());
    for (int32_t i = first; i < end; ++i) {
        if (test.mayStartOn(buffer->element(i).code))
            return true;
    }
    return false;
}

// Both tables' answers in one pass over the run: whether a lookup of the
// kept substitutions, and one of the kept positionings, may start on its
// glyphs as they are before the substitutions.
struct StartAnswers {
    bool substitution;
    bool positioning;
};

[[gnu::noinline]] StartAnswers lookupsMayStartIn(FontObject* font, const LookupSelection& substitution,
                                                 const LookupSelection& positioning, LayoutBuffer* buffer,
                                                 int32_t first, int32_t end)
{
    // An undigested selection starts out as true, which also spares its glyph tests. The loop ends
    // as soon as both answers are true, since a later glyph cannot turn one back to false.
    StartAnswers answers{!substitution.everyLookupDigested, !positioning.everyLookupDigested};
    StartTest substitutes(font, kGsubTag, substitution, buffer->placementMemos());
    StartTest positions(font, kGposTag, positioning, buffer->placementMemos());
    for (int32_t i = first; i < end && !(answers.substitution && answers.positioning); ++i) {
        const uint32_t glyph = buffer->element(i).code;
        answers.substitution = answers.substitution || substitutes.mayStartOn(glyph);
        answers.positioning = answers.positioning || positions.mayStartOn(glyph);
    }
    return answers;
}

// The run's features of one table: the kept selection when one is given,
// else the defaults its settings leave on and the shaper's extras.
int32_t applyRunFeatures(LayoutBuffer* buffer, int32_t first, int32_t end, const RunSelection& run,
                         const RunFeatureTable& set, FeatureExtras shaperExtras, int32_t shaperExtraCount,
                         const LookupSelection* given, const LookupSelection** kept)
{
    FeatureCondition extras[kMaxSubstitutionFeatures - kDefaultSubstitutionFeatures];
    // The filter points at this call's extras array, so it must not be kept beyond the call.
    FeatureFilter filter{{lookupFilter}, set.substitution, set.conditions, set.defaults, extras};
    // A kept selection replaces the choice of tags but not the conditions: the filter still tests
    // this run's own elements. Runs with shaper extras are never given one, so the empty extras
    // array is not read on this path.
    if (given)
        return applyKeptSelection(run.font, set.table, given, buffer, first, end, &filter);
    const FeatureSettingSummary& summary = run.summary;
    uint32_t tags[kMaxSubstitutionFeatures];
    std::memcpy(tags, set.tags, sizeof(uint32_t) * size_t(set.defaults));
    clearAbsentFeatures(&summary, tags, set.conditions, set.defaults);
    // 'case' and 'cpsp' both stand at position 0 and both accept case 1 or 2. A condition entry
    // can name just one setting value, so this either-or is checked by hand, as is the one for
    // 'titl' below.
    if (!testFeatureSetting(summary, 1, 1) && !testFeatureSetting(summary, 1, 2))
        tags[0] = 0;
    if (set.substitution) {
        if (!testFeatureSetting(summary, 1, 1) && !testFeatureSetting(summary, 2, 1))
            tags[1] = 0;
        if (!run.rotatedOnce)
            tags[kVerticalFeature] = 0;
    }
    const int32_t extra = shaperExtras && shaperExtraCount > 0 ? std::min(shaperExtraCount, set.maxExtras) : 0;
    // Slots the shaper leaves untouched stay 0 and so request no feature. The shaper is told the
    // clipped size in bytes, so it cannot be asked for more than maxExtras entries.
    std::fill(tags + set.defaults, tags + set.defaults + set.maxExtras, 0u);
    if (extra > 0) {
        std::fill(extras, extras + extra, FeatureCondition{});
        shaperExtras(&summary, tags + set.defaults, int32_t(sizeof(uint32_t)) * extra, extras,
                     int32_t(sizeof(FeatureCondition)) * extra);
    }
    return applyFeatures(run.font, set.table, run.script, run.language, tags, set.defaults + extra, buffer, first,
                         end, first, end, &filter, kept);
}

bool sameRunKey(const RunFeatureMemo& memo, const RunSelection& run)
{
    // rotatedOnce is compared besides the setting words because it decides whether 'vert' was
    // requested, and so which lookups the selection holds.
    return memo.font == run.font && memo.script == run.script && memo.language == run.language &&
           memo.settings[0] == run.summary.words[0] && memo.settings[1] == run.summary.words[1] &&
           memo.conditions == uint32_t(run.rotatedOnce);
}

// The kept selections of an earlier run with the same key, or null.
const RunFeatureMemo* findRunMemo(LayoutBuffer* buffer, const RunSelection& run)
{
    PlacementMemos* placement = buffer->placementMemos();
    if (!placement)
        return nullptr;
    RunFeatureMemo* memos = placement->runs;
    for (int32_t k = 0; k < PlacementMemos::kRuns; ++k) {
        // A null font marks a slot that was never filled. Runs without a font do not reach this
        // search, so they cannot match one.
        if (memos[k].font && sameRunKey(memos[k], run))
            return &memos[k];
    }
    return nullptr;
}

// The newest memo goes first, the oldest out.
void keepRunMemo(LayoutBuffer* buffer, const RunSelection& run, const LookupSelection* substitution,
                 const LookupSelection* positioning)
{
    PlacementMemos* placement = buffer->placementMemos();
    if (!placement)
        return;
    RunFeatureMemo* memos = placement->runs;
    // Moves from the back so that no memo is overwritten before it has been copied. It is called
    // only after the search found no match, so a key does not occur twice.
    for (int32_t k = PlacementMemos::kRuns - 1; k > 0; --k)
        memos[k] = memos[k - 1];
    memos[0] = RunFeatureMemo{run.font,        run.script,
                              run.language,    {run.summary.words[0], run.summary.words[1]},
                              run.rotatedOnce, {substitution, positioning}};
}

} // namespace

// A run without a shaper's extras whose font, script, language and settings
// an earlier run of the same placement had takes that run's selections.
int32_t applyOpenTypeFeatures(LayoutBuffer* buffer, int32_t first, int32_t end, int32_t hintingResolution,
                              uint32_t script, FeatureExtras substitutionExtras, int32_t substitutionExtraCount,
                              FeatureExtras positioningExtras, int32_t positioningExtraCount)
{
    if (first >= end)
        return end;
    RunSelection run;
    run.font = static_cast<FontObject*>(buffer->element(first).fontOrGroupBox);
    run.script = script;
    run.language = languageOf(buffer->element(first));
    // 'vert' acts only where every matched element is rotated once: a run
    // without such an element cannot use it, and like a feature whose
    // setting no element asks for it is not requested.
    collectFeatureSettings(buffer, first, end, &run.summary, &run.rotatedOnce);
    // Extras come from a callback whose choices are not part of the memo key, so runs with extras
    // neither take nor leave a memo.
    const bool memoable = run.font && !substitutionExtras && !positioningExtras;
    const RunFeatureMemo* memo = memoable ? findRunMemo(buffer, run) : nullptr;
    const auto* givenSubstitution = memo ? static_cast<const LookupSelection*>(memo->selections[0]) : nullptr;
    const auto* givenPositioning = memo ? static_cast<const LookupSelection*>(memo->selections[1]) : nullptr;
    const LookupSelection* keptSubstitution = nullptr;
    const LookupSelection* keptPositioning = nullptr;
    // An earlier run of this placement kept the selections, after the reads
    // every walk makes over the same font had succeeded: a table none of
    // whose lookups starts on the run's glyphs leaves it as it is. The
    // positionings' answer holds while the substitutions leave the glyphs.
    StartAnswers starts{true, true};
    // With both selections at hand one pass answers for both tables. Without a memo both answers
    // stay true and the tables are walked in full, which is what yields the selections to keep.
    if (givenSubstitution && givenPositioning)
        starts = lookupsMayStartIn(run.font, *givenSubstitution, *givenPositioning, buffer, first, end);
    else if (givenSubstitution)
        starts.substitution = someLookupMayStartIn(run.font, kGsubTag, *givenSubstitution, buffer, first, end);
    const bool substitutes = hasGsub(run.font);
    // Substitutions can change the number of elements, so the new end must be used from here on.
    if (substitutes && starts.substitution)
        end = applyRunFeatures(buffer, first, end, run, kSubstitutionTable, substitutionExtras, substitutionExtraCount,
                               givenSubstitution, &keptSubstitution);
    if (!run.font)
        return end;
    // Has to follow the substitutions, since advances belong to the final glyphs, and precede the
    // kerning and positioning that adjust them.
    computeGlyphAdvances(buffer, first, end, run.font, hintingResolution);
    if (hasKerningOn(run.summary))
        kernFromTable(buffer, first, end, run.font, script, run.language);
    const bool positions = hasGpos(run.font);
    // The earlier positioning answer stands only if substitutions were skipped. If they ran, the
    // glyphs may have changed; if no substitution selection was given, the question has not been
    // asked yet. Both cases test the current glyphs.
    if (givenPositioning && (!givenSubstitution || starts.substitution))
        starts.positioning = someLookupMayStartIn(run.font, kGposTag, *givenPositioning, buffer, first, end);
    if (positions && starts.positioning)
        end = applyRunFeatures(buffer, first, end, run, kPositioningTable, positioningExtras, positioningExtraCount,
                               givenPositioning, &keptPositioning);
    // A table the font lacks needs no selection, but one it has must have yielded one. A
    // half-filled memo would match later runs, which would then search that table's features again
    // each time while the memo is never completed.
    const bool keptBoth = (!substitutes || keptSubstitution) && (!positions || keptPositioning);
    if (memoable && !memo && keptBoth && (substitutes || positions))
        keepRunMemo(buffer, run, keptSubstitution, keptPositioning);
    return end;
}

} // namespace fontengine
