/*
 * Compares the property tables and case mappings with ICU, code point by code point. The shared
 * walk, mismatchesOverUnicode7, skips what 7.0 did not have and counts each kind of disagreement
 * under a text key. The tests then expect either no kinds at all or just those that later Unicode
 * versions explain. Because the numberings differ, values are mostly compared through ICU's short
 * names.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "player/text/fontengine/font/unicode/CaseMapping.h"
#include "player/text/fontengine/font/unicode/UnicodeProperties.h"

namespace fontengine {
namespace unicode_oracle_test {

// ICU carries a later Unicode than the tables: the judge covers characters
// of 7.0, and what changed for them since is listed where it is expected.
bool isOfUnicode7(UChar32 c)
{
    UVersionInfo age;
    u_charAge(c, age);
    // An age of 0.0 means unassigned; 7.0 itself passes, while 7.1 is already too late.
    return age[0] != 0 && (age[0] < 7 || (age[0] == 7 && age[1] == 0));
}

std::string shortName(UProperty property, UChar32 c)
{
    const char* name = u_getPropertyValueName(property, u_getIntPropertyValue(c, property), U_SHORT_PROPERTY_NAME);
    return name ? name : "";
}

// Counting by description keeps a systematic difference to one entry with a number, where an
// assertion per character could print thousands of failures.
struct Mismatches {
    std::map<std::string, int> counts;
    void add(const std::string& what) { ++counts[what]; }
};

// Visits every code point up to U+10FFFF, surrogates included, and calls check only for those with
// an age of at most 7.0.
template <typename Check>
std::map<std::string, int> mismatchesOverUnicode7(Check check)
{
    Mismatches found;
    for (UChar32 c = 0; c < 0x110000; ++c) {
        if (isOfUnicode7(c))
            check(c, found);
    }
    return found.counts;
}

TEST(UnicodeIcuOracleTest, GeneralCategoriesAgreeButForLaterCaseChanges)
{
    // Indexed by the value of generalCategory, so Cc is at 9 and Lu at 21. Gaps in the numbering,
    // and the places after Zs, are null and are reported as "?".
    const char* const names[64] = {
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Cc", "Cf", "Cn", "Co",
        "Cs", nullptr, nullptr, nullptr, "Ll", "Lm", "Lo", "Lt", "Lu", nullptr, nullptr, nullptr, "Mc", "Me",
        "Mn", nullptr, nullptr, nullptr, nullptr, nullptr, "Nd", "Nl", "No", nullptr, nullptr, nullptr, nullptr,
        nullptr, "Pc", "Pd", "Pe", "Pf", "Pi", "Po", "Ps", nullptr, "Sc", "Sk", "Sm", "So", nullptr, nullptr,
        nullptr, nullptr, "Zl", "Zp", "Zs"};
    auto found = mismatchesOverUnicode7([&](UChar32 c, Mismatches& m) {
        const char* ours = names[generalCategory(static_cast<uint32_t>(c))];
        std::string icu = shortName(UCHAR_GENERAL_CATEGORY, c);
        if (!ours || icu != ours)
            m.add(icu + " became of " + (ours ? ours : "?"));
    });
    // Cherokee (8.0) and Georgian Mkhedruli (11.0) gained case later.
    std::map<std::string, int> expected = {{"Lu became of Lo", 85}, {"Ll became of Lo", 46}};
    // The whole map is compared, so a different count fails as surely as a new kind of mismatch.
    EXPECT_EQ(found, expected);
}

// The full walk only checks which characters belong to no particular script, since the two sides
// number scripts differently. The samples then tie individual script numbers to names.
TEST(UnicodeIcuOracleTest, ScriptsAgree)
{
    auto found = mismatchesOverUnicode7([&](UChar32 c, Mismatches& m) {
        UErrorCode status = U_ZERO_ERROR;
        UScriptCode icu = uscript_getScript(c, &status);
        uint32_t ours = scriptOfChar(static_cast<uint32_t>(c));
        // The tables have one value for what ICU splits in three, so inherited marks such as
        // U+0300 count as common.
        bool common = icu == USCRIPT_COMMON || icu == USCRIPT_INHERITED || icu == USCRIPT_UNKNOWN;
        if (common != (ours == kScriptCommon))
            m.add(std::string("common or not: ") + uscript_getName(icu));
    });
    EXPECT_TRUE(found.empty());
    const std::pair<UChar32, const char*> samples[] = {
        {0x0041, "Latin"}, {0x0627, "Arabic"}, {0x05D0, "Hebrew"}, {0x0915, "Devanagari"}, {0x3042, "Hiragana"},
        {0x30A2, "Katakana"}, {0x4E00, "Han"}, {0xAC00, "Hangul"}, {0x0E01, "Thai"}, {0x1780, "Khmer"},
        {0x10330, "Gothic"}, {0x16A0, "Runic"}, {0x1A00, "Buginese"}, {0x11200, "Khojki"}};
    // Each sample name needs an entry here, as at() throws for a missing key.
    const std::map<std::string, uint32_t> codes = {
        {"Latin", kScriptLatin}, {"Arabic", kScriptArabic}, {"Hebrew", kScriptHebrew},
        {"Devanagari", kScriptDevanagari}, {"Hiragana", kScriptHiragana}, {"Katakana", kScriptKatakana},
        {"Han", kScriptHan}, {"Hangul", kScriptHangul}, {"Thai", kScriptThai}, {"Khmer", kScriptKhmer},
        {"Gothic", 19}, {"Runic", 47}, {"Buginese", 7}, {"Khojki", 109}};
    for (auto [c, name] : samples) {
        UErrorCode status = U_ZERO_ERROR;
        EXPECT_STREQ(uscript_getName(uscript_getScript(c, &status)), name);
        EXPECT_EQ(scriptOfChar(static_cast<uint32_t>(c)), codes.at(name)) << name;
    }
}

// The three name arrays are indexed by the values of bidiClass, eastAsianWidth and joiningType, so
// their order has to follow those numberings.
TEST(UnicodeIcuOracleTest, BidiWidthAndJoiningAgree)
{
    const char* const bidi[] = {"AL", "AN", "B", "BN", "CS", "EN", "ES", "ET", "L", "LRE", "LRO", "NSM",
                                "ON", "PDF", "R", "RLE", "RLO", "S", "WS", "FSI", "LRI", "PDI", "RLI"};
    const char* const widths[] = {"A", "F", "H", "Na", "N", "W"};
    const char* const joining[] = {"U", "C", "T", "D", "L", "R"};
    auto found = mismatchesOverUnicode7([&](UChar32 c, Mismatches& m) {
        uint32_t u = static_cast<uint32_t>(c);
        if (shortName(UCHAR_BIDI_CLASS, c) != bidi[bidiClass(u)])
            m.add("bidi " + shortName(UCHAR_BIDI_CLASS, c));
        if (shortName(UCHAR_EAST_ASIAN_WIDTH, c) != widths[eastAsianWidth(u)])
            m.add(std::string("width ") + shortName(UCHAR_EAST_ASIAN_WIDTH, c) + " was " + widths[eastAsianWidth(u)]);
        if (shortName(UCHAR_JOINING_TYPE, c) != joining[joiningType(u)])
            m.add("joining " + shortName(UCHAR_JOINING_TYPE, c));
        if (u_isUWhiteSpace(c) != isWhiteSpace(u))
            m.add("white space");
        // Both conditions together catch only a character that has a mirror here but is not
        // mirrored in ICU. The other direction is allowed, because a mirrored character may have
        // no counterpart to map to.
        if (static_cast<bool>(u_hasBinaryProperty(c, UCHAR_BIDI_MIRRORED)) != (bidiMirror(u) != u) &&
            bidiMirror(u) != u)
            m.add("mirror of a character that does not mirror");
        if (u_getIntPropertyValue(c, UCHAR_BIDI_PAIRED_BRACKET_TYPE) != U_BPT_NONE && bracketValue(u) == 0)
            m.add("bracket missing");
    });
    // 9.0 widened the emoji-presentation characters.
    EXPECT_EQ(found.size(), 1u);
    EXPECT_GT(found["width W was N"], 100);
}

// ICU's u_toupper and u_tolower map one character to one, so results of several characters, such
// as the two of sharp s, are left out. So are targets newer than 7.0: U+10D0 now has the uppercase
// U+1C90, which the tables can't know.
TEST(UnicodeIcuOracleTest, SimpleCaseMappingsAgreeWhereTheTargetIsOfUnicode7)
{
    auto found = mismatchesOverUnicode7([&](UChar32 c, Mismatches& m) {
        uint32_t out[kMaxCaseMapping];
        uint32_t u = static_cast<uint32_t>(c);
        UChar32 upper = u_toupper(c), lower = u_tolower(c);
        if (toUpper(u, false, out) == 1 && isOfUnicode7(upper) && out[0] != static_cast<uint32_t>(upper))
            m.add("upper");
        if (toLower(u, false, out) == 1 && isOfUnicode7(lower) && out[0] != static_cast<uint32_t>(lower))
            m.add("lower");
    });
    EXPECT_TRUE(found.empty());
}

// The opening bracket of a pair has an even value and its closing one the next odd value, as with
// 2 for '(' and 3 for ')'. The walk covers the BMP only.
TEST(UnicodeIcuOracleTest, BracketsPairOpeningWithClosing)
{
    for (UChar32 c = 0; c < 0x10000; ++c) {
        if (!isOfUnicode7(c) || u_getIntPropertyValue(c, UCHAR_BIDI_PAIRED_BRACKET_TYPE) != U_BPT_OPEN)
            continue;
        uint32_t open = bracketValue(static_cast<uint32_t>(c));
        uint32_t close = bracketValue(static_cast<uint32_t>(u_getBidiPairedBracket(c)));
        EXPECT_EQ(open % 2, 0u) << std::hex << c;
        EXPECT_EQ(close, open + 1) << std::hex << c;
    }
}

} // namespace unicode_oracle_test
} // namespace fontengine
