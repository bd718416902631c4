/*
 * Shapes text of the Indic scripts, Sinhala and Khmer in two phases that communicate through the
 * layout buffer. The first phase works on characters, one cluster at a time: it splits vowel
 * signs, removes joiners, and writes a shaping category on elements and a ligature level on the
 * boundaries between them. The second phase applies the font's substitution features one by one,
 * using those categories and levels to decide which matches are allowed. Between the two feature
 * lists it sorts each syllable into visual order, then hands the run to positioning. The first
 * phase must have run before the second, because the second reads the stored categories and does
 * not look characters up again. Most functions that add or remove elements report the new end, and
 * callers must carry it on.
 */
#include "player/text/fontengine/layout/shaping/IndicShaper.h"

#include "player/text/fontengine/font/unicode/LanguageRecords.h"

#include "player/text/fontengine/layout/LayoutBufferEditing.h"
#include "player/text/fontengine/layout/opentype/FeatureSelection.h"
#include "player/text/fontengine/layout/opentype/LookupEngine.h"
#include "player/text/fontengine/layout/opentype/OpenTypeTables.h"
#include "player/text/fontengine/layout/shaping/CharacterPreparation.h"
#include "player/text/fontengine/layout/shaping/DefaultShapers.h"

namespace fontengine {

namespace {

// Both ends are inclusive, so a single character has first equal to last.
struct CategoryRange {
    uint16_t first;
    uint16_t last;
    uint8_t category;
};

// Example: 0x0930 has 0x71, which is type 1 (consonant), 0x10 for can form a reph, 0x20 for the
// later of the two reph positions, and 0x40 for a below-base form. For vowel signs bits 4-5 give
// the side instead: 0x04 before the base, 0x14 after, 0x24 above, 0x34 below. There 0x40 marks a
// sign that attaches closer to the base.
constexpr CategoryRange kCategories[] = {
    // Devanagari
    {0x0900, 0x0902, 0x26}, {0x0903, 0x0903, 0x16}, {0x0904, 0x0914, 0x03}, {0x0915, 0x092F, 0x01}, {0x0930, 0x0930, 0x71},
    {0x0931, 0x0939, 0x01}, {0x093A, 0x093A, 0x26}, {0x093B, 0x093B, 0x16}, {0x093C, 0x093C, 0x35}, {0x093E, 0x093E, 0x14},
    {0x093F, 0x093F, 0x04}, {0x0940, 0x0940, 0x14}, {0x0941, 0x0944, 0x34}, {0x0945, 0x0948, 0x24}, {0x0949, 0x094C, 0x14},
    {0x094D, 0x094D, 0x02}, {0x094E, 0x094E, 0x04}, {0x094F, 0x094F, 0x14}, {0x0951, 0x0951, 0x26}, {0x0952, 0x0952, 0x36},
    {0x0953, 0x0955, 0x26}, {0x0956, 0x0957, 0x36}, {0x0958, 0x0961, 0x01}, {0x0962, 0x0963, 0x34}, {0x0972, 0x0977, 0x03},
    {0x0979, 0x097F, 0x01},
    // Bengali
    {0x0981, 0x0981, 0x26}, {0x0982, 0x0983, 0x16}, {0x0985, 0x098C, 0x03}, {0x098F, 0x0990, 0x03}, {0x0993, 0x0994, 0x03},
    {0x0995, 0x09A8, 0x01}, {0x09AA, 0x09AB, 0x01}, {0x09AC, 0x09AC, 0x41}, {0x09AD, 0x09AE, 0x01}, {0x09AF, 0x09AF, 0x81},
    {0x09B0, 0x09B0, 0x51}, {0x09B2, 0x09B2, 0x01}, {0x09B6, 0x09B9, 0x01}, {0x09BC, 0x09BC, 0x35}, {0x09BE, 0x09BE, 0x14},
    {0x09BF, 0x09BF, 0x04}, {0x09C0, 0x09C0, 0x14}, {0x09C1, 0x09C4, 0x34}, {0x09C7, 0x09C8, 0x04}, {0x09CB, 0x09CC, 0x0C},
    {0x09CD, 0x09CD, 0x02}, {0x09CE, 0x09CE, 0x01}, {0x09D7, 0x09D7, 0x14}, {0x09DC, 0x09DD, 0x01}, {0x09DF, 0x09E1, 0x01},
    {0x09E2, 0x09E3, 0x34}, {0x09F0, 0x09F0, 0x51}, {0x09F1, 0x09F1, 0x01},
    // Gurmukhi
    {0x0A01, 0x0A02, 0x26}, {0x0A03, 0x0A03, 0x16}, {0x0A05, 0x0A0A, 0x03}, {0x0A0F, 0x0A10, 0x03}, {0x0A13, 0x0A14, 0x03},
    {0x0A15, 0x0A28, 0x01}, {0x0A2A, 0x0A2E, 0x01}, {0x0A2F, 0x0A2F, 0x81}, {0x0A30, 0x0A30, 0x41}, {0x0A32, 0x0A33, 0x01},
    {0x0A35, 0x0A35, 0x41}, {0x0A36, 0x0A36, 0x01}, {0x0A38, 0x0A38, 0x01}, {0x0A39, 0x0A39, 0x41}, {0x0A3C, 0x0A3C, 0x35},
    {0x0A3E, 0x0A3E, 0x14}, {0x0A3F, 0x0A3F, 0x04}, {0x0A40, 0x0A40, 0x14}, {0x0A41, 0x0A42, 0x34}, {0x0A47, 0x0A48, 0x24},
    {0x0A4B, 0x0A4C, 0x24}, {0x0A4D, 0x0A4D, 0x02}, {0x0A59, 0x0A5C, 0x01}, {0x0A5E, 0x0A5E, 0x01}, {0x0A70, 0x0A71, 0x26},
    // Gujarati
    {0x0A81, 0x0A82, 0x26}, {0x0A83, 0x0A83, 0x16}, {0x0A85, 0x0A8D, 0x03}, {0x0A8F, 0x0A91, 0x03}, {0x0A93, 0x0A94, 0x03},
    {0x0A95, 0x0AA8, 0x01}, {0x0AAA, 0x0AAF, 0x01}, {0x0AB0, 0x0AB0, 0x71}, {0x0AB2, 0x0AB3, 0x01}, {0x0AB5, 0x0AB9, 0x01},
    {0x0ABC, 0x0ABC, 0x35}, {0x0ABE, 0x0ABE, 0x14}, {0x0ABF, 0x0ABF, 0x04}, {0x0AC0, 0x0AC0, 0x14}, {0x0AC1, 0x0AC4, 0x34},
    {0x0AC5, 0x0AC5, 0x24}, {0x0AC7, 0x0AC8, 0x24}, {0x0AC9, 0x0AC9, 0x14}, {0x0ACB, 0x0ACC, 0x14}, {0x0ACD, 0x0ACD, 0x02},
    {0x0AE0, 0x0AE1, 0x03}, {0x0AE2, 0x0AE3, 0x34},
    // Oriya
    {0x0B01, 0x0B02, 0x26}, {0x0B03, 0x0B03, 0x16}, {0x0B05, 0x0B0C, 0x03}, {0x0B0F, 0x0B10, 0x03}, {0x0B13, 0x0B14, 0x03},
    {0x0B15, 0x0B28, 0x41}, {0x0B2A, 0x0B2F, 0x41}, {0x0B30, 0x0B30, 0x51}, {0x0B32, 0x0B33, 0x41}, {0x0B35, 0x0B39, 0x41},
    {0x0B3C, 0x0B3C, 0x35}, {0x0B3E, 0x0B3E, 0x14}, {0x0B3F, 0x0B3F, 0x24}, {0x0B40, 0x0B40, 0x14}, {0x0B41, 0x0B43, 0x34},
    {0x0B47, 0x0B47, 0x04}, {0x0B48, 0x0B48, 0x0C}, {0x0B4B, 0x0B4C, 0x0C}, {0x0B4D, 0x0B4D, 0x02}, {0x0B56, 0x0B56, 0x24},
    {0x0B57, 0x0B57, 0x14}, {0x0B5C, 0x0B5D, 0x41}, {0x0B5F, 0x0B5F, 0x81}, {0x0B60, 0x0B61, 0x03},
    // Tamil
    {0x0B82, 0x0B82, 0x26}, {0x0B85, 0x0B8A, 0x03}, {0x0B8E, 0x0B90, 0x03}, {0x0B92, 0x0B94, 0x03}, {0x0B95, 0x0B95, 0x01},
    {0x0B99, 0x0B9A, 0x01}, {0x0B9C, 0x0B9C, 0x01}, {0x0B9E, 0x0B9F, 0x01}, {0x0BA3, 0x0BA4, 0x01}, {0x0BA8, 0x0BAA, 0x01},
    {0x0BAE, 0x0BB9, 0x01}, {0x0BBE, 0x0BBF, 0x14}, {0x0BC0, 0x0BC0, 0x24}, {0x0BC1, 0x0BC2, 0x34}, {0x0BC6, 0x0BC8, 0x04},
    {0x0BCA, 0x0BCC, 0x0C}, {0x0BCD, 0x0BCD, 0x02}, {0x0BD7, 0x0BD7, 0x14},
    // Telugu
    {0x0C01, 0x0C03, 0x16}, {0x0C05, 0x0C0C, 0x03}, {0x0C0E, 0x0C10, 0x03}, {0x0C12, 0x0C14, 0x03}, {0x0C15, 0x0C28, 0x41},
    {0x0C2A, 0x0C33, 0x41}, {0x0C35, 0x0C39, 0x41}, {0x0C3E, 0x0C40, 0x64}, {0x0C41, 0x0C42, 0x54}, {0x0C43, 0x0C44, 0x14},
    {0x0C46, 0x0C47, 0x64}, {0x0C48, 0x0C48, 0x0C}, {0x0C4A, 0x0C4C, 0x64}, {0x0C4D, 0x0C4D, 0x02}, {0x0C55, 0x0C55, 0x64},
    {0x0C56, 0x0C56, 0x74}, {0x0C60, 0x0C61, 0x03},
    // Kannada
    {0x0C82, 0x0C83, 0x16}, {0x0C85, 0x0C8C, 0x03}, {0x0C8E, 0x0C90, 0x03}, {0x0C92, 0x0C94, 0x03}, {0x0C95, 0x0CA8, 0x41},
    {0x0CAA, 0x0CAF, 0x41}, {0x0CB0, 0x0CB0, 0x71}, {0x0CB1, 0x0CB3, 0x41}, {0x0CB5, 0x0CB9, 0x41}, {0x0CBC, 0x0CBC, 0x35},
    {0x0CBE, 0x0CBE, 0x54}, {0x0CBF, 0x0CBF, 0x64}, {0x0CC0, 0x0CC0, 0x0C}, {0x0CC1, 0x0CC4, 0x54}, {0x0CC6, 0x0CC6, 0x64},
    {0x0CC7, 0x0CC8, 0x0C}, {0x0CCA, 0x0CCB, 0x0C}, {0x0CCC, 0x0CCC, 0x64}, {0x0CCD, 0x0CCD, 0x02}, {0x0CD5, 0x0CD6, 0x54},
    {0x0CDE, 0x0CDE, 0x41}, {0x0CE0, 0x0CE1, 0x03}, {0x0CE2, 0x0CE3, 0x74},
    // Malayalam
    {0x0D02, 0x0D03, 0x16}, {0x0D05, 0x0D0C, 0x03}, {0x0D0E, 0x0D10, 0x03}, {0x0D12, 0x0D14, 0x03}, {0x0D15, 0x0D2E, 0x01},
    {0x0D2F, 0x0D2F, 0x81}, {0x0D30, 0x0D30, 0xC1}, {0x0D31, 0x0D31, 0x01}, {0x0D32, 0x0D32, 0x41}, {0x0D33, 0x0D34, 0x01},
    {0x0D35, 0x0D35, 0x81}, {0x0D36, 0x0D3A, 0x01}, {0x0D3E, 0x0D43, 0x14}, {0x0D46, 0x0D48, 0x04}, {0x0D4A, 0x0D4C, 0x0C},
    {0x0D4D, 0x0D4D, 0x02}, {0x0D57, 0x0D57, 0x14}, {0x0D60, 0x0D61, 0x03},
    // Sinhala
    {0x0D82, 0x0D83, 0x16}, {0x0D85, 0x0D96, 0x03}, {0x0D9A, 0x0DB1, 0x01}, {0x0DB3, 0x0DBB, 0x01}, {0x0DBD, 0x0DBD, 0x01},
    {0x0DC0, 0x0DC6, 0x01}, {0x0DCA, 0x0DCA, 0x02}, {0x0DCF, 0x0DD1, 0x14}, {0x0DD2, 0x0DD3, 0x24}, {0x0DD4, 0x0DD4, 0x34},
    {0x0DD6, 0x0DD6, 0x34}, {0x0DD8, 0x0DD8, 0x14}, {0x0DD9, 0x0DD9, 0x04}, {0x0DDA, 0x0DDA, 0x0C}, {0x0DDB, 0x0DDB, 0x04},
    {0x0DDC, 0x0DDE, 0x0C}, {0x0DDF, 0x0DDF, 0x14}, {0x0DF2, 0x0DF3, 0x14},
    // Khmer
    {0x1780, 0x1782, 0x41}, {0x1783, 0x1783, 0x81}, {0x1784, 0x1787, 0x41}, {0x1788, 0x1788, 0x81}, {0x1789, 0x178C, 0x41},
    {0x178D, 0x178D, 0x81}, {0x178E, 0x1793, 0x41}, {0x1794, 0x1794, 0x81}, {0x1795, 0x1798, 0x41}, {0x1799, 0x1799, 0x81},
    {0x179A, 0x179A, 0xC1}, {0x179B, 0x179D, 0x41}, {0x179E, 0x179F, 0x81}, {0x17A0, 0x17B3, 0x41}, {0x17B4, 0x17B5, 0x01},
    {0x17B6, 0x17B6, 0x14}, {0x17B7, 0x17BA, 0x24}, {0x17BB, 0x17BD, 0x34}, {0x17BE, 0x17BE, 0x24}, {0x17BF, 0x17C0, 0x14},
    {0x17C1, 0x17C3, 0x04}, {0x17C4, 0x17C5, 0x14}, {0x17C6, 0x17C6, 0x24}, {0x17C7, 0x17C8, 0x14}, {0x17C9, 0x17CA, 0x65},
    {0x17CB, 0x17D1, 0x26}, {0x17D2, 0x17D2, 0x02}, {0x17D3, 0x17D3, 0x26},
};

// The categories above, one byte per code point of the Indic blocks and of
// Khmer, laid out at compile time: the shaper asks for every character
// several times.
constexpr uint32_t kIndicBlocksFirst = 0x0900;
constexpr uint32_t kIndicBlocksSize = 0x0500;
constexpr uint32_t kKhmerFirst = 0x1780;
constexpr uint32_t kKhmerSize = 0x0080;

// Code points that no range covers keep 0, the type that ends the consonant part of a syllable.
struct CategoryTable {
    uint8_t indic[kIndicBlocksSize];
    uint8_t khmer[kKhmerSize];
};

// Sorted, apart, and inside the table.
constexpr bool categoriesFitTheTable()
{
    // The lowest code point the next range may start at. Raising it past each range rejects
    // overlaps and wrong order in one comparison.
    uint32_t next = 0;
    for (const CategoryRange& range : kCategories) {
        // Both ends must lie in the same block, so a range that ran from the Indic blocks into
        // Khmer is rejected too.
        const bool indic = range.first >= kIndicBlocksFirst && range.last < kIndicBlocksFirst + kIndicBlocksSize;
        const bool khmer = range.first >= kKhmerFirst && range.last < kKhmerFirst + kKhmerSize;
        if (range.first < next || range.first > range.last || !(indic || khmer))
            return false;
        next = range.last + 1u;
    }
    return true;
}
// An edit that breaks the order or leaves the blocks stops the build here, before it could index
// outside the arrays.
static_assert(categoriesFitTheTable());

constexpr CategoryTable categoryTable()
{
    CategoryTable table{};
    for (const CategoryRange& range : kCategories) {
        for (uint32_t c = range.first; c <= range.last; ++c) {
            // Example: 0x0930 goes to indic[0x30] and 0x179A to khmer[0x1A].
            if (c >= kKhmerFirst)
                table.khmer[c - kKhmerFirst] = range.category;
            else
                table.indic[c - kIndicBlocksFirst] = range.category;
        }
    }
    return table;
}

constexpr CategoryTable kCategoryTable = categoryTable();

// count says how many entries of parts are used; the third one is zero in a two-part vowel and
// must not reach the buffer.
struct SplitVowel {
    uint16_t code;
    uint8_t count;
    uint16_t parts[3];
};

// Each code here has bit 3 set in kCategories and none of the parts does, so a part is not split a
// second time. A new entry needs that bit in the table, or decomposeSplitVowel returns before it
// searches here.
constexpr SplitVowel kSplitVowels[] = {
    {0x09CB, 2, {0x09C7, 0x09BE}}, {0x09CC, 2, {0x09C7, 0x09D7}}, {0x0B48, 2, {0x0B47, 0x0B56}},
    {0x0B4B, 2, {0x0B47, 0x0B3E}}, {0x0B4C, 2, {0x0B47, 0x0B57}}, {0x0BCA, 2, {0x0BC6, 0x0BBE}},
    {0x0BCB, 2, {0x0BC7, 0x0BBE}}, {0x0BCC, 2, {0x0BC6, 0x0BD7}}, {0x0C48, 2, {0x0C46, 0x0C56}},
    {0x0CC0, 2, {0x0CBF, 0x0CD5}}, {0x0CC7, 2, {0x0CC6, 0x0CD5}}, {0x0CC8, 2, {0x0CC6, 0x0CD6}},
    {0x0CCA, 2, {0x0CC6, 0x0CC2}}, {0x0CCB, 3, {0x0CC6, 0x0CC2, 0x0CD5}}, {0x0D4A, 2, {0x0D46, 0x0D3E}},
    {0x0D4B, 2, {0x0D47, 0x0D3E}}, {0x0D4C, 2, {0x0D46, 0x0D57}}, {0x0DDA, 2, {0x0DD9, 0x0DCA}},
    {0x0DDC, 2, {0x0DD9, 0x0DCF}}, {0x0DDD, 3, {0x0DD9, 0x0DCF, 0x0DCA}}, {0x0DDE, 2, {0x0DD9, 0x0DDF}},
};

// The tables also use types without a name here: 3 for independent vowels, 4 for vowel signs and 6
// for other signs such as anusvara.
enum IndicType : uint32_t {
    kIndicOther = 0,
    kIndicConsonant = 1,
    kIndicVirama = 2,
    kIndicNukta = 5,
};

constexpr uint32_t kZeroWidthNonJoiner = 0x200C;
constexpr uint32_t kZeroWidthJoiner = 0x200D;

uint32_t typeOf(uint32_t category) { return category & 7; }

bool isJoiner(uint32_t code) { return code == kZeroWidthJoiner || code == kZeroWidthNonJoiner; }

// Boundary i lies before element i. Level 3 means nothing separated the neighbours, 1 that a zero
// width joiner did, and 0 that a non-joiner did or that joining was ruled out by a later step.
uint32_t ligatureLevelAt(const LayoutBuffer* buffer, int32_t i)
{
    return uint32_t((buffer->boundary(i) & boundary_bits::kLigatureMask) >> boundary_bits::kLigatureShift);
}

// Looks the character up afresh, so it fits only the character phase. The feature phase reads
// shapingCategory, which can differ: a virama may carry its consonant's category there.
uint32_t categoryAt(const LayoutBuffer* buffer, int32_t i) { return indicCategory(buffer->element(i).code); }

// The elements matched by a feature and the boundaries between them.
bool everyMatch(const LayoutBuffer* buffer, const int32_t* matched, int32_t count, bool (*test)(uint32_t category))
{
    for (int32_t k = 0; k < count; ++k) {
        if (!test(shapingCategory(buffer->element(matched[k]))))
            return false;
    }
    return true;
}

// Covers each boundary from the first matched element to the last, including those next to
// elements the lookup skipped. For matches at 4 and 6 it tests boundaries 5 and 6. A single
// element has no inner boundary and passes.
bool everyInsideBoundary(const LayoutBuffer* buffer, const int32_t* matched, int32_t count, bool (*test)(uint32_t))
{
    if (count == 0)
        return true;
    for (int32_t b = matched[0] + 1; b <= matched[count - 1]; ++b) {
        if (!test(ligatureLevelAt(buffer, b)))
            return false;
    }
    return true;
}

// These two tests set what a joiner permits: a feature using levelIsCommon stops at either joiner,
// while one using levelIsAny still applies across a zero width joiner, whose level is 1.
bool levelIsCommon(uint32_t level) { return level == 3; }
bool levelIsAny(uint32_t level) { return level != 0; }

bool consonantsJoinable(const LayoutBuffer* buffer, const int32_t* matched, int32_t count, uint32_t)
{
    return everyMatch(buffer, matched, count, [](uint32_t c) { return typeOf(c) == 1 || typeOf(c) == 2; }) &&
           everyInsideBoundary(buffer, matched, count, levelIsCommon);
}
// The consonant and its virama both carry the consonant's category from markConsonantPairs, so one
// mask test is enough for the pair. The mask ignores 0x20 and the form bits, so 0x51 and 0x71 both
// pass.
bool isRephPair(const LayoutBuffer* buffer, const int32_t* matched, int32_t count, uint32_t)
{
    return everyMatch(buffer, matched, count, [](uint32_t c) { return (c & 0x17) == 0x11; });
}
bool commonInside(const LayoutBuffer* buffer, const int32_t* matched, int32_t count, uint32_t)
{
    return everyInsideBoundary(buffer, matched, count, levelIsCommon);
}
// 0xC1 is a consonant with both form bits set. An unmarked consonant was given plain 1 and fails,
// even when its table entry has those bits.
bool isPreBasePair(const LayoutBuffer* buffer, const int32_t* matched, int32_t count, uint32_t)
{
    return everyMatch(buffer, matched, count, [](uint32_t c) { return (c & 0xC7) == 0xC1; });
}
// Accepts the marked below-base pairs and also signs with 0x35, a nukta or a Khmer shifter that
// was pushed below the base.
bool isBelowBase(const LayoutBuffer* buffer, const int32_t* matched, int32_t count, uint32_t)
{
    return everyMatch(buffer, matched, count, [](uint32_t c) { return (c & 0xC7) == 0x41 || (c & 0x37) == 0x35; });
}
bool isAboveBaseMatra(const LayoutBuffer* buffer, const int32_t* matched, int32_t count, uint32_t)
{
    return everyMatch(buffer, matched, count, [](uint32_t c) { return (c & 0x37) == 0x24; });
}
// Takes marked post-base pairs and vowel signs to the right of the base, attached or not, since
// the second mask drops 0x40.
bool isPostBase(const LayoutBuffer* buffer, const int32_t* matched, int32_t count, uint32_t)
{
    return everyMatch(buffer, matched, count, [](uint32_t c) { return (c & 0xC7) == 0x81 || (c & 0x37) == 0x14; });
}
bool ligatureInside(const LayoutBuffer* buffer, const int32_t* matched, int32_t count, uint32_t)
{
    return everyInsideBoundary(buffer, matched, count, levelIsAny);
}
// Every matched element needs the word-start flag on its own boundary, so a longer match fails if
// only its first element begins a word.
bool atWordStart(const LayoutBuffer* buffer, const int32_t* matched, int32_t count, uint32_t)
{
    for (int32_t k = 0; k < count; ++k) {
        if (!(buffer->boundary(matched[k]) & boundary_bits::kWordStart))
            return false;
    }
    return true;
}

struct IndicFeature {
    uint32_t tag;
    FeaturePredicate predicate;
};

// The order is part of the behaviour: each feature is a separate pass over the result of the one
// before, so rphf can form the reph before half sees the remaining consonants.
constexpr IndicFeature kBeforeReordering[] = {
    {openTypeTag("ccmp"), nullptr},          {openTypeTag("locl"), nullptr},
    {openTypeTag("nukt"), nullptr},          {openTypeTag("akhn"), consonantsJoinable},
    {openTypeTag("rphf"), isRephPair},       {openTypeTag("rkrf"), commonInside},
    {openTypeTag("pref"), isPreBasePair},    {openTypeTag("blwf"), isBelowBase},
    {openTypeTag("abvf"), isAboveBaseMatra}, {openTypeTag("pstf"), isPostBase},
    {openTypeTag("half"), ligatureInside},   {openTypeTag("vatu"), nullptr},
    {openTypeTag("cjct"), commonInside},
};
constexpr uint32_t kBelowBaseForms = openTypeTag("blwf");

// These run on syllables already in visual order, so their lookups see a pre-base vowel sign in
// front of its base.
constexpr IndicFeature kAfterReordering[] = {
    {openTypeTag("init"), atWordStart},    {openTypeTag("pres"), commonInside},
    {openTypeTag("clig"), commonInside},   {openTypeTag("abvs"), ligatureInside},
    {openTypeTag("blws"), ligatureInside}, {openTypeTag("psts"), ligatureInside},
    {openTypeTag("haln"), nullptr},
};

constexpr FeatureCondition kNoCondition{nullptr, 0, 0, 0};
// Paired by index with kPositioningConditions; the literal 3 in positioningExtras is the length of
// both, so the three must change together.
constexpr uint32_t kPositioningTags[] = {openTypeTag("abvm"), openTypeTag("blwm"), openTypeTag("dist")};
constexpr FeatureCondition kPositioningConditions[] = {kNoCondition, kNoCondition, kNoCondition};

void positioningExtras(const FeatureSettingSummary* summary, uint32_t* tags, int32_t tagBytes,
                       FeatureCondition* conditions, int32_t conditionBytes)
{
    copyFeatureList(summary, tags, tagBytes, conditions, conditionBytes, kPositioningTags, kPositioningConditions, 3);
}

struct OlderTag {
    uint32_t current;
    uint32_t older;
};

constexpr OlderTag kOlderTags[] = {
    {openTypeTag("dev2"), openTypeTag("deva")}, {openTypeTag("bng2"), openTypeTag("beng")},
    {openTypeTag("gjr2"), openTypeTag("gujr")}, {openTypeTag("gur2"), openTypeTag("guru")},
    {openTypeTag("knd2"), openTypeTag("knda")}, {openTypeTag("mlm2"), openTypeTag("mlym")},
    {openTypeTag("ory2"), openTypeTag("orya")}, {openTypeTag("tel2"), openTypeTag("telu")},
    {openTypeTag("tml2"), openTypeTag("taml")},
};

// A tag without an older form comes back unchanged, and positionIndic relies on that to tell that
// there is nothing to fall back to.
uint32_t olderTagOf(uint32_t tag)
{
    for (const OlderTag& entry : kOlderTags) {
        if (entry.current == tag)
            return entry.older;
    }
    return tag;
}

// Removes the joiner at i when there is one; returns its level (1 for a
// joiner, 0 for a non-joiner) or -1.
int32_t takeJoiner(LayoutBuffer* buffer, int32_t i, int32_t* syllableEnd, int32_t* runEnd)
{
    if (i >= *syllableEnd || buffer->element(i).kind() != kElementCharacter || !isJoiner(buffer->element(i).code))
        return -1;
    // The level is read before the removal, because afterwards index i holds the next element.
    int32_t level = buffer->element(i).code == kZeroWidthJoiner ? 1 : 0;
    removeElement(buffer, i);
    // The buffer got one element shorter, so both the syllable's end and the run's end move;
    // missing either would make a caller read past its part.
    --*syllableEnd;
    --*runEnd;
    return level;
}

// The elements from start to consonantEnd are the consonant part and those from there to end the
// vowel part, both ends exclusive. Shifter is the index of a Khmer register shifter, or -1.
struct Syllable {
    int32_t start;
    int32_t end;
    int32_t consonantEnd;
    int32_t shifter = -1;
};

// Steps of the consonant part from one of its elements; returns the next index.
int32_t shapeConsonantStep(LayoutBuffer* buffer, Syllable* syllable, int32_t i, int32_t* runEnd)
{
    // Any element that starts a step gets plain 1, independent vowels included. The table's reph
    // and form bits are left out on purpose here: whether they count depends on the neighbours,
    // and markConsonantPairs writes them back where they do.
    setShapingCategory(buffer->element(i), 1);
    ++i;
    int32_t joiner = takeJoiner(buffer, i, &syllable->end, runEnd);
    uint32_t level = joiner < 0 ? 3 : uint32_t(joiner);
    if (i < syllable->end && typeOf(categoryAt(buffer, i)) == kIndicNukta) {
        uint32_t category = categoryAt(buffer, i);
        // A nukta belongs to its consonant even if a joiner stood between them, so its boundary is
        // fully joinable. After a non-joiner it gets 0x37 instead: type 7 fails isBelowBase, and
        // visualKeys keeps it behind its logical neighbour.
        setLigatureLevel(buffer, i, 3);
        setShapingCategory(buffer->element(i), level == 0 ? 0x37 : category);
        level = 3;
        // Matches the Khmer shifters, 0x65, but not an ordinary nukta: 0x35 & 0x47 is 0x05.
        if ((category & 0x47) == 0x45)
            syllable->shifter = i;
        ++i;
    }
    setLigatureLevel(buffer, i, level);
    if (i < syllable->end && typeOf(categoryAt(buffer, i)) == kIndicVirama) {
        int32_t virama = i;
        setShapingCategory(buffer->element(virama), 2);
        ++i;
        // A joiner after the virama acts on the consonant before it, so its level goes on the
        // boundary before the virama and the one after is closed. Ka, virama, joiner, ssa gives
        // levels 1 and 0: half accepts ka with the virama, but akhn and cjct refuse the conjunct.
        // A non-joiner gives 0 and 0, so half is refused as well.
        int32_t after = takeJoiner(buffer, i, &syllable->end, runEnd);
        if (after >= 0) {
            setLigatureLevel(buffer, virama, uint32_t(after));
            setLigatureLevel(buffer, virama + 1, 0);
        } else {
            setLigatureLevel(buffer, virama + 1, 3);
        }
    }
    return i;
}

void markConsonantPairs(LayoutBuffer* buffer, const Syllable& syllable)
{
    int32_t s = syllable.start;
    int32_t n = syllable.consonantEnd - s;
    // A virama that ends the consonant part with no joiner has no consonant to join to. Level 0
    // before it keeps half from matching, so it remains for haln. With a joiner after it the level
    // is already 1 and the half form is kept.
    if (n > 1 && typeOf(categoryAt(buffer, syllable.consonantEnd - 1)) == kIndicVirama &&
        ligatureLevelAt(buffer, syllable.consonantEnd - 1) == 3 && ligatureLevelAt(buffer, syllable.consonantEnd) == 3)
        setLigatureLevel(buffer, syllable.consonantEnd - 1, 0);
    // Must follow the step above: for a lone ra and virama that step has set the level to 0, so no
    // reph is made. A joiner after the virama prevents it likewise, since the level is then 1 or
    // 0.
    bool reph = n > 1 && (categoryAt(buffer, s) & 0x17) == 0x11 && typeOf(categoryAt(buffer, s + 1)) == kIndicVirama &&
                ligatureLevelAt(buffer, s + 1) == 3;
    if (reph) {
        setShapingCategory(buffer->element(s), categoryAt(buffer, s));
        setShapingCategory(buffer->element(s + 1), categoryAt(buffer, s));
    }
    // A reph uses up its virama. In ra, virama, ka the scan would otherwise pair that same virama
    // with ka.
    int32_t floor = s + (reph ? 2 : 0);
    // Walks back from the last consonant over virama and consonant pairs and stops at the first
    // that has no special form, so whatever stands before it stays in the base group. In ka,
    // virama, ra the ra is paired and ka remains the base.
    for (int32_t j = syllable.consonantEnd - 1; j - 1 >= floor; j -= 2) {
        uint32_t category = categoryAt(buffer, j);
        bool pair = typeOf(category) == kIndicConsonant && typeOf(categoryAt(buffer, j - 1)) == kIndicVirama &&
                    ligatureLevelAt(buffer, j) == 3 && ((category & 0xC7) == 0x81 || (category & 0x47) == 0x41);
        if (!pair)
            break;
        // Clearing 0x10 keeps the pair from being taken for a reph later. Devanagari ra, 0x71,
        // becomes 0x61 on both elements, which still reads as below-base under the 0xC7 mask.
        setShapingCategory(buffer->element(j), category & ~0x10u);
        setShapingCategory(buffer->element(j - 1), category & ~0x10u);
    }
}

void shapeVowelPart(LayoutBuffer* buffer, Syllable* syllable, int32_t* runEnd)
{
    for (int32_t i = syllable->consonantEnd; i < syllable->end && !buffer->error(); ++i) {
        // When a sign is split, index i now holds its first part; the other parts are reached by
        // the following turns of the loop because the end has grown.
        int32_t added = decomposeSplitVowel(buffer, i, buffer->element(i).code);
        syllable->end += added;
        *runEnd += added;
        uint32_t category = categoryAt(buffer, i);
        // A vowel sign above the base takes the shifter's place, so the shifter becomes a
        // below-base sign.
        if (syllable->shifter >= 0 && (category & 0x37) == 0x24)
            setShapingCategory(buffer->element(syllable->shifter), 0x35);
        setShapingCategory(buffer->element(i), category);
        int32_t joiner = takeJoiner(buffer, i + 1, &syllable->end, runEnd);
        setLigatureLevel(buffer, i + 1, joiner < 0 ? 3 : uint32_t(joiner));
    }
}

// Returns the syllable's new end.
int32_t shapeSyllable(LayoutBuffer* buffer, int32_t s, int32_t m, int32_t* runEnd)
{
    Syllable syllable{s, m, s};
    int32_t i = s;
    while (i < syllable.end && !buffer->error()) {
        // Splitting comes before the type test so that the test sees the first part, not the
        // combined sign.
        int32_t added = decomposeSplitVowel(buffer, i, buffer->element(i).code);
        syllable.end += added;
        *runEnd += added;
        uint32_t type = typeOf(categoryAt(buffer, i));
        // Vowel signs, other signs and unlisted characters begin the vowel part. Independent
        // vowels are type 3 and stay in the consonant part, where they act as the base.
        if (type == 0 || type == 4 || type == 6)
            break;
        i = shapeConsonantStep(buffer, &syllable, i, runEnd);
    }
    syllable.consonantEnd = i < syllable.end ? i : syllable.end;
    // Has to run before the shifter is moved. With the shifter last, the backward scan would begin
    // on a type 5 element and stop without finding any pair.
    markConsonantPairs(buffer, syllable);
    if (syllable.shifter >= 0 && syllable.shifter + 1 < syllable.consonantEnd) {
        moveElements(buffer, syllable.shifter, syllable.shifter + 1, syllable.consonantEnd);
        // The new index must be stored before shapeVowelPart, which rewrites the shifter's
        // category through it.
        syllable.shifter = syllable.consonantEnd - 1;
    }
    shapeVowelPart(buffer, &syllable, runEnd);
    return syllable.end;
}

// Where an element goes in its syllable's visual order.
struct VisualKey {
    int32_t rank;
    int32_t sub;
    int32_t logical;
};

// The logical index breaks ties, so no two keys are equal and elements of the same rank keep their
// typed order.
bool keyBefore(const VisualKey& a, const VisualKey& b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank;
    if (a.sub != b.sub)
        return a.sub < b.sub;
    return a.logical < b.logical;
}

// Listed from left to right in the sorted syllable. The gaps leave room for a reph, which uses the
// rank of an above or post vowel sign plus 1. The value -1 only reports that there is no rank and
// is not stored in a key.
enum VisualRank : int32_t {
    kRankPreBaseMatra = 0,
    kRankPreBaseForm = 2,
    kRankBase = 4,
    kRankAttachedAbove = 6,
    kRankAttachedBelow = 8,
    kRankAttachedPost = 10,
    kRankBelowForm = 12,
    kRankBelowMatra = 14,
    kRankBelowModifier = 16,
    kRankAboveMatra = 18,
    kRankPostForm = 20,
    kRankPostMatra = 22,
    kRankAboveModifier = 24,
    kRankPostModifier = 26,
    kRankUnlisted = -1,
};

// Example: 0x64 masks to 0x24 with 0x40 set and gives 6, next to the base, while 0x24 gives 18,
// after the below-base forms. Types other than 4 and 6 are unlisted.
int32_t vowelRank(uint32_t category)
{
    bool attached = category & 0x40;
    switch (category & 0x37) {
    case 0x04: return kRankPreBaseMatra;
    case 0x24: return attached ? kRankAttachedAbove : kRankAboveMatra;
    case 0x34: return attached ? kRankAttachedBelow : kRankBelowMatra;
    case 0x14: return attached ? kRankAttachedPost : kRankPostMatra;
    case 0x36: return kRankBelowModifier;
    case 0x26: return kRankAboveModifier;
    case 0x16: return kRankPostModifier;
    default: return kRankUnlisted;
    }
}

int32_t formRank(uint32_t category)
{
    switch (category & 0xC7) {
    case 0x41: return kRankBelowForm;
    case 0x81: return kRankPostForm;
    case 0xC1: return kRankPreBaseForm;
    default: return kRankUnlisted;
    }
}

// Marked pairs carry form bits, for example 0x61, so they are not equal to 1 and end the base
// group.
bool isBaseElement(uint32_t shaping)
{
    uint32_t type = typeOf(shaping);
    return shaping == 1 || type == 0 || type == 2 || type == 5;
}

constexpr int32_t kMaxReorderedSyllable = 64;

// The visual keys of one syllable's elements; false when it is too long to reorder.
bool visualKeys(const LayoutBuffer* buffer, int32_t s, int32_t e, VisualKey* keys)
{
    int32_t n = e - s;
    // The caller's key array has this fixed size. A longer syllable is left in logical order.
    if (n > kMaxReorderedSyllable)
        return false;
    int32_t k = 0;
    uint32_t rephCategory = 0;
    while (k < n && (shapingCategory(buffer->element(s + k)) & 0x17) == 0x11) {
        rephCategory = shapingCategory(buffer->element(s + k));
        ++k;
    }
    int32_t rephs = k;
    int32_t baseStart = k;
    int32_t lastVirama = -1;
    while (k < n && isBaseElement(shapingCategory(buffer->element(s + k)))) {
        if (typeOf(shapingCategory(buffer->element(s + k))) == kIndicVirama)
            lastVirama = k;
        ++k;
    }
    // A reph moves from the front to behind the base: 0x71 has 0x20 and gets 23, after the post
    // vowel signs; 0x51 lacks it and gets 19, right after the above vowel signs. Both still come
    // before the modifiers at 24 and 26.
    for (int32_t j = 0; j < rephs; ++j)
        keys[j] = {(rephCategory & 0x20) ? kRankPostMatra + 1 : kRankAboveMatra + 1, 0, j};
    // A virama left in the base group divides it: elements up to it have sub 0 and those behind it
    // sub 2, which leaves sub 1 free for a pre-base sign.
    for (int32_t j = baseStart; j < k; ++j)
        keys[j] = {kRankBase, lastVirama >= 0 && j > lastVirama ? 2 : 0, j};
    // Forms are expected first, then vowel signs and modifiers. Once an element has no form rank,
    // the rest are ranked as signs.
    bool inForms = true;
    for (int32_t j = k; j < n; ++j) {
        uint32_t shaping = shapingCategory(buffer->element(s + j));
        int32_t rank = kRankUnlisted;
        if (inForms) {
            rank = formRank(shaping);
            if (rank == kRankUnlisted && typeOf(shaping) == kIndicNukta)
                rank = kRankBelowForm;
            inForms = rank != kRankUnlisted;
        }
        if (!inForms)
            rank = vowelRank(shaping);
        if (rank == kRankUnlisted) {
            // Kinds the order does not list stay after their logical neighbour.
            keys[j] = j > 0 ? VisualKey{keys[j - 1].rank, keys[j - 1].sub, j} : VisualKey{kRankBase, 0, j};
            continue;
        }
        // With a visible virama the sign goes behind it instead of to the very front. Ka, virama,
        // ta and a pre-base sign get subs 0, 0, 2 and 1, giving ka, virama, sign, ta.
        if (lastVirama >= 0 && (rank == kRankPreBaseMatra || rank == kRankPreBaseForm))
            keys[j] = {kRankBase, 1, j};
        else
            keys[j] = {rank, 0, j};
    }
    return true;
}

void reorderSyllable(LayoutBuffer* buffer, int32_t s, int32_t e)
{
    VisualKey keys[kMaxReorderedSyllable];
    if (!visualKeys(buffer, s, e, keys))
        return;
    int32_t n = e - s;
    // Selection by key, one element moved at a time.
    for (int32_t pos = 0; pos < n && !buffer->error(); ++pos) {
        int32_t best = pos;
        for (int32_t j = pos + 1; j < n; ++j) {
            if (keyBefore(keys[j], keys[best]))
                best = j;
        }
        if (best == pos)
            continue;
        // Moving a single element keeps the others in their relative order. The keys are shifted
        // the same way below, so keys[j] still describes element s + j; without that the next turn
        // would compare the wrong elements.
        moveElements(buffer, s + best, s + best + 1, s + pos);
        VisualKey moved = keys[best];
        for (int32_t j = best; j > pos; --j)
            keys[j] = keys[j - 1];
        keys[pos] = moved;
    }
}

// The older tags put the consonant of a below-base, post-base or pre-base
// pair before its virama.
void swapOlderPairs(LayoutBuffer* buffer, int32_t start, int32_t end)
{
    for (int32_t i = start; i + 1 < end; ++i) {
        uint32_t shaping = shapingCategory(buffer->element(i));
        uint32_t form = shaping & 0xC7;
        // A reph pair such as 0x51 also passes as 0x41 under the form mask, but must stay
        // consonant first, so it is left out.
        if ((form != 0x41 && form != 0x81 && form != 0xC1) || (shaping & 0x17) == 0x11)
            continue;
        uint32_t code = buffer->element(i).code;
        // Exchanging the codes is enough, because both elements of a pair have the same shaping
        // category.
        buffer->element(i).code = buffer->element(i + 1).code;
        buffer->element(i + 1).code = code;
        // Skips the pair's second element, which has the same category and would start another
        // swap.
        ++i;
    }
}

int32_t applyOneFeature(LayoutBuffer* buffer, FontObject* font, uint32_t script, uint32_t language,
                        uint32_t tag, FeaturePredicate predicate, int32_t start, int32_t end)
{
    FeatureCondition condition{predicate, 0, 0, 0};
    FeatureFilter filter{{lookupFilter}, true, &condition};
    return applyFeatures(font, kGsubTag, script, language, &tag, 1, buffer, start, end, start, end, &filter);
}

} // namespace

uint32_t indicCategory(uint32_t code)
{
    // Space, no-break space and the dotted circle count as consonants so that signs typed after
    // them have a base.
    if (code == 0x20 || code == 0xA0 || code == 0x25CC)
        return 1;
    // The subtraction is unsigned, so a code below the block wraps to a huge value and fails the
    // same comparison.
    if (code - kIndicBlocksFirst < kIndicBlocksSize)
        return kCategoryTable.indic[code - kIndicBlocksFirst];
    if (code - kKhmerFirst < kKhmerSize)
        return kCategoryTable.khmer[code - kKhmerFirst];
    return 0;
}

int32_t decomposeSplitVowel(LayoutBuffer* buffer, int32_t index, uint32_t code)
{
    // Bit 3 settles it for most characters without a search through the list.
    if (!(indicCategory(code) & 0x08))
        return 0;
    for (const SplitVowel& vowel : kSplitVowels) {
        if (vowel.code != code)
            continue;
        const uint32_t parts[3] = {vowel.parts[0], vowel.parts[1], vowel.parts[2]};
        splitElement(buffer, index, parts, vowel.count);
        // Returns the growth, not the number of parts: 0x0CCB becomes three elements and gives 2.
        // On a failed split it returns 0, so callers leave their ends as they were.
        return buffer->error() ? 0 : vowel.count - 1;
    }
    return 0;
}

int32_t shapeIndic(LayoutBuffer* buffer, int32_t start, int32_t end)
{
    int32_t cluster = start;
    while (cluster < end && !buffer->error()) {
        int32_t clusterEnd = buffer->nextClusterStart(cluster, end);
        const LayoutElement& first = buffer->element(cluster);
        if (first.kind() != kElementCharacter) {
            cluster = clusterEnd;
        } else if (isSeparatorCharacter(first.code)) {
            // The cluster's first element stands for the whole separator; the others become spaces
            // that take no width.
            for (int32_t k = cluster; k < clusterEnd; ++k) {
                buffer->element(k).code = 0x20;
                if (k > cluster)
                    buffer->element(k).flags |= element_flags::kZeroAdvance;
            }
            cluster = clusterEnd;
        } else if (isInvisibleControl(first.code)) {
            // The result corrects both indexes: -1 would shorten the run by one and leave cluster
            // where it is, now on the following element.
            int32_t merged = absorbControlCharacter(buffer, cluster);
            end += merged;
            cluster += merged + 1;
        } else {
            // Takes the run's end by pointer, since removed joiners and split vowels change it
            // while the syllable is shaped.
            int32_t syllableEnd = shapeSyllable(buffer, cluster, clusterEnd, &end);
            cluster = syllableEnd;
        }
    }
    return end;
}

void reorderSyllables(LayoutBuffer* buffer, int32_t start, int32_t end)
{
    for (int32_t s = start; s < end && !buffer->error();) {
        // The cluster end is computed anew for each syllable. Reordering moves elements inside it
        // and changes no count, so e stays valid.
        int32_t e = buffer->nextClusterStart(s, end);
        reorderSyllable(buffer, s, e);
        s = e;
    }
}

int32_t positionIndic(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t hintingResolution)
{
    // An empty run has no first element to take the font, script and language from. All three are
    // read from that element alone, so a run must not mix them.
    if (start >= end)
        return end;
    auto* font = static_cast<FontObject*>(buffer->element(start).fontOrGroupBox);
    uint32_t script = runScriptTag(buffer, start);
    uint32_t language = languageSystemTag(static_cast<const LanguageRecord*>(buffer->element(start).languageOrContent));
    if (font && hasGsub(font)) {
        int32_t error = 0;
        // Falls back only when the font lacks the current tag and an older one exists, such as
        // deva for dev2. Scripts missing from kOlderTags keep their tag.
        bool older = !hasScript(&error, font, true, script) && olderTagOf(script) != script;
        if (older) {
            script = olderTagOf(script);
            // Comes before the first feature, so that lookups under the older tag meet the
            // consonant ahead of its virama.
            swapOlderPairs(buffer, start, end);
        }
        for (const IndicFeature& feature : kBeforeReordering) {
            // Under an older tag blwf is decided by the boundary levels alone and no longer by
            // category.
            FeaturePredicate predicate = older && feature.tag == kBelowBaseForms ? commonInside : feature.predicate;
            end = applyOneFeature(buffer, font, script, language, feature.tag, predicate, start, end);
        }
        // Reads the categories left after the first list of substitutions. It sits inside this
        // branch, so without a font or a GSUB table the run keeps its logical order.
        reorderSyllables(buffer, start, end);
        for (const IndicFeature& feature : kAfterReordering)
            end = applyOneFeature(buffer, font, script, language, feature.tag, feature.predicate, start, end);
    }
    // Uses the script tag chosen above, so positioning looks under the older tag when substitution
    // did.
    return applyOpenTypeFeatures(buffer, start, end, hintingResolution, script, nullptr, 0, positioningExtras, 3);
}

int32_t shapeKhmer(LayoutBuffer* buffer, int32_t start, int32_t end)
{
    for (int32_t i = start; i < end && !buffer->error(); ++i) {
        uint32_t code = buffer->element(i).code;
        // These Khmer signs have a part to the left of the base but no bit 3 in the table, so
        // decomposeSplitVowel does not touch them.
        bool split = code == 0x17BE || code == 0x17BF || code == 0x17C0 || code == 0x17C4 || code == 0x17C5;
        if (buffer->element(i).kind() != kElementCharacter || !split)
            continue;
        // The left part is 0x17C1, category 0x04, and the sign itself stays as the second part
        // with its own place above or after the base. Reordering can then move the left part alone
        // to the front.
        const uint32_t parts[2] = {0x17C1, code};
        splitElement(buffer, i, parts, 2);
        // Steps over the second part, which is the same code; stopping on it would split it again
        // without end.
        ++i;
        ++end;
    }
    return shapeIndic(buffer, start, end);
}

int32_t positionKhmer(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t hintingResolution)
{
    return positionIndic(buffer, start, end, hintingResolution);
}

} // namespace fontengine
