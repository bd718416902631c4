// Restrict patterns: the characters each one allows, the whole-text check
// of native input, and what setting an empty pattern means by version.

#include <gtest/gtest.h>

#include "FieldTestSupport.h"
#include "player/text/field/RestrictSet.h"

namespace coreplayer::test {
namespace {

// Checks RestrictSet one UTF-16 unit at a time over a table of patterns, then the way
// RichEditField applies a pattern to whole strings and reports it back. A PatternCase pairs its
// pattern with units that must pass and units that must not. The field tests place a new field for
// the version they need, because an empty or absent pattern means one thing below version 9 and
// another from it on.
struct PatternCase {
    const char* name;
    std::u16string pattern;
    std::u16string allowed;
    std::u16string refused;
};

class RestrictPatternTest : public testing::TestWithParam<PatternCase> {};

TEST_P(RestrictPatternTest, AllowsExactlyItsCharacters)
{
    const PatternCase& c = GetParam();
    const RestrictSet set(c.pattern, true);
    // The strings are samples, mostly at the edges of a pattern, such as '@' and '[' on either
    // side of A-Z. A unit in neither string goes unchecked.
    for (const char16_t unit : c.allowed)
        EXPECT_TRUE(set.allows(unit)) << "U+" << std::hex << int(unit);
    for (const char16_t unit : c.refused)
        EXPECT_FALSE(set.allows(unit)) << "U+" << std::hex << int(unit);
}

// A hyphen with no start of its own begins its range at zero: in "a-c-e" the first range uses up
// 'a' and 'c', so "-e" allows everything from 0 to 'e', U+0001 included. A pattern that opens with
// a caret starts from all units and takes away. The range ending at U+FFFF matters because a
// 16-bit counter wraps to 0 there and never passes the end. Case names become test names, so they
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Patterns, RestrictPatternTest,
    testing::Values(PatternCase{"CapitalRange", u"A-Z", u"AMZ", u"a@[0"},
                    PatternCase{"ExcludedDigits", u"^0-9", u"a \u00e9\uffff", u"059"},
                    PatternCase{"SmallLettersButQ", u"a-z^q", u"apz", u"qQA"},
                    PatternCase{"EscapedHyphen", u"\\-", u"-", u"\\a"},
                    PatternCase{"EscapedBackslashAndCaret", u"\\\\\\^", u"\\^", u"a"},
                    PatternCase{"LeadingHyphenStartsAtZero", u"-c", u"\u0001 Abc", u"d"},
                    PatternCase{"TrailingHyphenIsIgnored", u"ab-", u"ab", u"-c"},
                    PatternCase{"BackwardsRangeAddsNothingToItsStart", u"z-a", u"z", u"amy"},
                    PatternCase{"TrailingCaretExcludesNothingMore", u"a-c^", u"abc", u"d^"},
                    PatternCase{"RangeUpToTheLastUnitEnds", u"\ufff0-\uffff", u"\ufff0\uffff", u"a"},
                    PatternCase{"RangeAfterARangeStartsAtZero", u"a-c-e", u"\u0001abcde", u"f"}),
    [](const testing::TestParamInfo<PatternCase>& info) { return info.param.name; });

TEST(RestrictSetTest, AnEmptyPatternHasNoBits)
{
    EXPECT_FALSE(RestrictSet(u"", true).hasBits());
    EXPECT_TRUE(RestrictSet(u"a", true).hasBits());
}

class RestrictFieldTest : public FieldFixture {
protected:
    RichEditField& field(int32_t version)
    {
        return placedField(monoFont() + "edit_text 2 bounds 0 2000 0 400 font 1 height 240 outlines multiline", version);
    }
};

TEST_F(RestrictFieldTest, WholeTextCheck)
{
    struct Case {
        const char* name;
        int32_t version;
        const std::u16string* pattern;
        std::u16string text;
        bool check;
        bool allowed;
    };
    const std::u16string small = u"a-z";
    const std::u16string empty;
    const std::u16string digits = u"0-9";
    const Case cases[] = {
        {"CapitalPassesThroughItsSmallLetter", 10, &small, u"Hello", true, true},
        {"ADigitFailsSmallLetters", 10, &small, u"ab1", true, false},
        {"LineBreaksAlwaysPass", 10, &digits, u"1\r2\n3", true, true},
        {"UncheckedPassesAll", 10, &small, u"123", false, true},
        {"EmptyPatternFrom9RefusesText", 9, &empty, u"a", true, false},
        {"EmptyPatternFrom9PassesLineBreaks", 9, &empty, u"\r\n", true, true},
        {"EmptyPatternBefore9AllowsAll", 8, &empty, u"a1", true, true},
        {"EmptyTextPasses", 10, &digits, u"", true, true},
        {"NoPatternPasses", 10, nullptr, u"abc", true, true},
    };
    for (const Case& c : cases) {
        RichEditField& f = field(c.version);
        // A null pattern here means setRestrict is never called, which differs from passing it
        // nullptr: from version 9 that call restricts everything.
        if (c.pattern)
            f.setRestrict(c.pattern);
        EXPECT_EQ(f.isTextAllowed(reinterpret_cast<const uint16_t*>(c.text.data()), int32_t(c.text.size()), c.check), c.allowed)
            << c.name;
    }
}

TEST_F(RestrictFieldTest, SettingAnEmptyPatternByVersion)
{
    RichEditField& newer = field(9);
    newer.setRestrict(nullptr);
    EXPECT_TRUE(newer.hasRestrict()) << "from version 9 an absent pattern restricts everything";
    EXPECT_EQ(newer.getRestrict(), u"");

    RichEditField& older = field(8);
    older.setRestrict(nullptr);
    EXPECT_FALSE(older.hasRestrict()) << "before version 9 an absent pattern changes nothing";
    const std::u16string pattern = u"a-z";
    older.setRestrict(&pattern);
    EXPECT_TRUE(older.hasRestrict());
    const std::u16string empty;
    // Unlike the nullptr above, this empties a pattern already in force: the text reads back empty
    // in both cases, but the flag stays on until clearRestrict.
    older.setRestrict(&empty);
    EXPECT_TRUE(older.hasRestrict()) << "emptying an older pattern keeps the flag";
    EXPECT_EQ(older.getRestrict(), u"");

    older.clearRestrict();
    EXPECT_FALSE(older.hasRestrict());
}

} // namespace
} // namespace coreplayer::test
