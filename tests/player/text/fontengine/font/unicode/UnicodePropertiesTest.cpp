/*
 * Pins chosen results of the property lookups, case mapping, composition of sequences and UTF-16
 * decoding to fixed values, without ICU. Each test is a table of named cases run through one loop,
 * and the name is printed on failure. The cases favour edges: characters whose properties changed
 * after 7.0, values past U+10FFFF, algorithmic Hangul, empty input and broken surrogates.
 */
#include <gtest/gtest.h>

#include <vector>

#include "player/text/fontengine/font/unicode/CaseMapping.h"
#include "player/text/fontengine/font/unicode/Composition.h"
#include "player/text/fontengine/font/unicode/UnicodeProperties.h"
#include "player/text/fontengine/font/unicode/Utf16.h"

namespace fontengine {
namespace unicode_properties_test {

struct PropertyCase {
    const char* name;
    // All the lookups share this signature, so one table can mix properties; expected is then read
    // in the numbering of the property in its row.
    uint32_t (*property)(uint32_t);
    uint32_t codePoint;
    uint32_t expected;
};

// Hangul syllables follow from arithmetic: the distance from U+AC00 is a multiple of 28 for LV and
// not for LVT. U+D7A3 lies 11171 further, which leaves 27, so it is H3. Code points past U+10FFFF
// must give the default value and not read outside a table, and an unassigned one can still have a
// class, as U+05FF has R.
TEST(UnicodePropertiesTest, PropertiesFollowUnicode7)
{
    const PropertyCase cases[] = {
        {"U+0100 is Lu", generalCategory, 0x0100, kCategoryLu},
        {"U+0101 is Ll", generalCategory, 0x0101, kCategoryLl},
        {"U+20BD is assigned", generalCategory, 0x20BD, kCategorySc},
        {"U+20BE is unassigned in 7.0", generalCategory, 0x20BE, kCategoryCn},
        {"Cherokee was Lo in 7.0", generalCategory, 0x13A0, kCategoryLo},
        {"Georgian Mkhedruli was Lo in 7.0", generalCategory, 0x10D0, kCategoryLo},
        {"past the last code point", generalCategory, 0x110000, kCategoryCn},
        {"U+AC00 is H2", lineBreakClass, 0xAC00, kLineH2},
        {"U+AC01 is H3", lineBreakClass, 0xAC01, kLineH3},
        {"U+D7A3 is H3", lineBreakClass, 0xD7A3, kLineH3},
        {"U+AC00 is LV", graphemeClass, 0xAC00, kGraphemeLV},
        {"U+AC01 is LVT", graphemeClass, 0xAC01, kGraphemeLVT},
        {"Devanagari virama", graphemeClass, 0x094D, kGraphemeVirama},
        {"Balinese adeg adeg", graphemeClass, 0x1B44, kGraphemeSpacingVirama},
        {"Devanagari KA is a consonant", graphemeClass, 0x0915, kGraphemeConsonant},
        {"U+0041 is Latin", scriptOfChar, 0x0041, kScriptLatin},
        {"U+0300 is inherited", scriptOfChar, 0x0300, kScriptCommon},
        {"U+0020 is common", scriptOfChar, 0x0020, kScriptCommon},
        {"Warang Citi", scriptOfChar, 0x118A0, 125},
        {"script past the last code point", scriptOfChar, 0x110000, kScriptCommon},
        {"U+0027 is a single quote", wordBreakClass, 0x0027, kWordSingleQuote},
        {"U+05D0 is a Hebrew letter", wordBreakClass, 0x05D0, kWordHebrewLetter},
        {"U+200D was Extend in 7.0", wordBreakClass, 0x200D, kWordExtend},
        {"U+0020 was Other in 7.0", wordBreakClass, 0x0020, kWordOther},
        {"U+05D0 is R", bidiClass, 0x05D0, kBidiR},
        {"U+0627 is AL", bidiClass, 0x0627, kBidiAL},
        {"U+2067 is RLI", bidiClass, 0x2067, kBidiRLI},
        {"unassigned Hebrew block is R", bidiClass, 0x05FF, kBidiR},
        {"'(' mirrors to ')'", bidiMirror, '(', ')'},
        {"')' mirrors to '('", bidiMirror, ')', '('},
        {"'<' mirrors to '>'", bidiMirror, '<', '>'},
        {"'a' does not mirror", bidiMirror, 'a', 'a'},
        {"'(' opens pair 0", bracketValue, '(', 2},
        {"')' closes pair 0", bracketValue, ')', 3},
        {"U+2329 shares U+3008", bracketValue, 0x2329, bracketValue(0x3008)},
        {"'a' is no bracket", bracketValue, 'a', 0},
        {"U+3042 is wide", eastAsianWidth, 0x3042, kWidthW},
        {"U+FF61 is half width", eastAsianWidth, 0xFF61, kWidthH},
        {"U+0041 is narrow", eastAsianWidth, 0x0041, kWidthNa},
        {"U+0628 is dual joining", joiningType, 0x0628, kJoiningD},
        {"U+0627 is right joining", joiningType, 0x0627, kJoiningR},
        {"U+064B is transparent", joiningType, 0x064B, kJoiningT},
    };
    for (const PropertyCase& c : cases)
        EXPECT_EQ(c.property(c.codePoint), c.expected) << c.name;

    EXPECT_TRUE(isWhiteSpace(0x3000));
    EXPECT_FALSE(isWhiteSpace(0x200B));
    EXPECT_TRUE(isDefaultIgnorable(0x200B));
    // The two predicates don't overlap here, so code that wants to skip every invisible character
    // has to ask for variation selectors as well.
    EXPECT_FALSE(isDefaultIgnorable(0xFE0F)) << "a variation selector has its own value";
    EXPECT_TRUE(isVariationSelector(0xFE0F));
    EXPECT_TRUE(isVariationSelector(0xE0100));
    EXPECT_TRUE(isNonspacingMark(0x0300));
}

struct CaseMappingCase {
    const char* name;
    // Takes the code point, the Turkic switch and an output buffer, and returns how many code
    // points were written.
    int32_t (*map)(uint32_t, bool, uint32_t*);
    uint32_t codePoint;
    bool turkic;
    std::vector<uint32_t> expected;
};

// A character without a mapping comes back as itself with count 1, not as an empty result. The
// Turkic switch changes only the i letters in these cases: U+0130 lowers to U+0069 alone with it,
// and to U+0069 U+0307 without it. The pairs at U+0100 and U+0139 show that the capital may be the
// even or the odd one of two neighbours.
TEST(UnicodePropertiesTest, CaseMappingsIncludeSpecialAndTurkicRules)
{
    const CaseMappingCase cases[] = {
        {"DZ caron lower to upper", toUpper, 0x01C6, false, {0x01C4}},
        {"DZ caron upper to lower", toLower, 0x01C4, false, {0x01C6}},
        {"DZ caron title to upper", toUpper, 0x01C5, false, {0x01C4}},
        {"DZ caron title to lower", toLower, 0x01C5, false, {0x01C6}},
        {"dotted capital I, plain", toLower, 0x0130, false, {0x0069, 0x0307}},
        {"dotted capital I, Turkic", toLower, 0x0130, true, {0x0069}},
        {"small i, Turkic", toUpper, 0x0069, true, {0x0130}},
        {"small i, plain", toUpper, 0x0069, false, {0x0049}},
        {"capital I, Turkic", toLower, 0x0049, true, {0x0131}},
        {"capital I, plain", toLower, 0x0049, false, {0x0069}},
        {"sharp s upper", toUpper, 0x00DF, false, {0x0053, 0x0053}},
        {"sharp s lower unchanged", toLower, 0x00DF, false, {0x00DF}},
        {"ffi ligature upper", toUpper, 0xFB03, false, {0x0046, 0x0046, 0x0049}},
        {"A lower", toLower, 'A', false, {'a'}},
        {"z upper", toUpper, 'z', false, {'Z'}},
        {"A upper unchanged", toUpper, 'A', false, {'A'}},
        {"even-upper pair", toLower, 0x0100, false, {0x0101}},
        {"odd-upper pair", toLower, 0x0139, false, {0x013A}},
        {"long s upper", toUpper, 0x017F, false, {0x0053}},
        {"Kelvin lower", toLower, 0x212A, false, {0x006B}},
        {"deseret lower", toLower, 0x10400, false, {0x10428}},
        {"Cherokee has no case in 7.0", toLower, 0x13A0, false, {0x13A0}},
        {"Georgian has no uppercase in 7.0", toUpper, 0x10D0, false, {0x10D0}},
        {"digit unchanged", toUpper, '1', false, {'1'}},
    };
    for (const CaseMappingCase& c : cases) {
        // The mapping gets no length, so the buffer must have room for the longest result; the ffi
        // ligature already needs three places.
        uint32_t out[kMaxCaseMapping] = {};
        int32_t n = c.map(c.codePoint, c.turkic, out);
        EXPECT_EQ(std::vector<uint32_t>(out, out + n), c.expected) << c.name;
    }
}

struct ComposeCase {
    const char* name;
    std::vector<uint32_t> input;
    // The composed code point, or -1 when the sequence as a whole has no composition.
    int32_t expected;
};

// The whole sequence has to match: U+05E9 alone gives -1, though longer sequences start with it.
// Pass marks in full and not composed step by step, since U+05E9 U+05BC U+05C1 gives U+FB2C but
// U+FB49 U+05C1 gives nothing. U+AC00 lies above U+8000 too, yet it still takes a trailing
// consonant by the Hangul arithmetic: U+11A8 is the first one, so the result is U+AC00 + 1. U+0958
// is composed although normalization to NFC would exclude it.
TEST(UnicodePropertiesTest, ComposeSequenceUsesTrieThenHangul)
{
    const ComposeCase cases[] = {
        {"L + V", {0x1100, 0x1161}, 0xAC00},
        {"LV + T", {0xAC00, 0x11A8}, 0xAC01},
        {"L + V + T", {0x1100, 0x1161, 0x11A8}, 0xAC01},
        {"LVT + T is none", {0xAC01, 0x11A8}, -1},
        {"A ring", {0x0041, 0x030A}, 0x00C5},
        {"exclusion KA nukta", {0x0915, 0x093C}, 0x0958},
        {"shin dagesh shin dot", {0x05E9, 0x05BC, 0x05C1}, 0xFB2C},
        {"shin dagesh", {0x05E9, 0x05BC}, 0xFB49},
        {"C cedilla acute, full", {0x0043, 0x0327, 0x0301}, 0x1E08},
        {"lone A", {0x0041}, -1},
        {"inner node without composition", {0x05E9}, -1},
        {"unknown pair", {0x0041, 0x0041}, -1},
        {"code points from U+8000 never match", {0xFB49, 0x05C1}, -1},
        {"empty", {}, -1},
    };
    // For the empty case data() may be null, so the length of 0 has to be enough to give -1.
    for (const ComposeCase& c : cases)
        EXPECT_EQ(composeSequence(c.input.data(), static_cast<int32_t>(c.input.size())), c.expected) << c.name;
}

struct DecodeCase {
    const char* name;
    std::vector<uint16_t> units;
    std::vector<int32_t> expected;
};

// A valid pair joins ten bits from each half: 0xD83D 0xDE00 gives 0x10000 + 0x3D * 0x400 + 0x200 =
// 0x1F600. A run of lone low surrogates is reported once, as the two before 'A' show. A high
// surrogate without its low one is reported without consuming the next unit, so in 0xD800 0xD801
// 0xDC00 the last two still form U+10400.
TEST(UnicodePropertiesTest, DecodeUtf16ReportsMalformedSurrogates)
{
    const DecodeCase cases[] = {
        {"pair", {0xD83D, 0xDE00}, {0x1F600, kUtf16End}},
        {"lone lows then A", {0xDE00, 0xDE01, 0x0041}, {kUtf16Malformed, 0x0041, kUtf16End}},
        {"high at the end", {0x0041, 0xD800}, {0x0041, kUtf16Malformed, kUtf16End}},
        {"high before A", {0xD800, 0x0041}, {kUtf16Malformed, 0x0041, kUtf16End}},
        {"two highs then a low", {0xD800, 0xD801, 0xDC00}, {kUtf16Malformed, 0x10400, kUtf16End}},
        {"empty", {}, {kUtf16End}},
    };
    for (const DecodeCase& c : cases) {
        std::vector<int32_t> got;
        // Each call moves this index past what it read, and the next call goes on from there.
        int32_t position = 0;
        int32_t value;
        do {
            value = decodeUtf16(c.units.data(), &position, static_cast<int32_t>(c.units.size()));
            got.push_back(value);
        } while (value != kUtf16End && got.size() < 10);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

} // namespace unicode_properties_test
} // namespace fontengine
