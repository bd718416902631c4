/*
 * Checks the string functions that script calls, through the static functions of StringNatives:
 * substrings, search, single units, replace, split, comparison and case. Most tests are tables of
 * inputs and expected texts, with odd numbers such as NaN, infinity and negative bounds among
 * them. A recording function object shows what a replace callback receives. Patterns and the
 * toplevel they need are made on demand by the fixture and dropped when the test ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ExceptionTestSupport.h"
#include "HeldRegExpPattern.h"
#include "vm/core/AtomList.h"
#include "vm/core/RegExpPattern.h"
#include "vm/core/String.h"
#include "vm/core/StringNatives.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmObject.h"

namespace razuvez {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A function value that answers a fixed value and notes its arguments.
class RecordingReplacer : public VmObject {
public:
    explicit RecordingReplacer(Atom answer) : VmObject(nullptr, nullptr), m_answer(answer) {}

    // Answering with itself makes the object count as a function, so replace calls it and does not
    // turn it into text.
    VmObject* asCallable() override { return this; }
    Atom call(int32_t argc, Atom* argv) override
    {
        // argv[0] is the receiver and argc does not count it, so the arguments are the argc atoms
        // from argv + 1 on.
        receivers.push_back(argv[0]);
        calls.emplace_back(argv + 1, argv + 1 + argc);
        return m_answer;
    }

    // Entry i here and entry i of calls belong to the same call.
    std::vector<Atom> receivers;
    std::vector<std::vector<Atom>> calls;

private:
    Atom m_answer;
};

class StringNativesTest : public ExceptionFixture {
protected:
    String* str(const char* s) { return core->newStringFromUtf8CString(s); }
    String* wide(const char16_t* units) { return core->newStringFromUtf16(units, -1); }

    // Runs one split into a fresh list and returns the pieces as plain text, so a test can compare
    // them with a literal.
    std::vector<std::string> split(const char* s, Atom delimiter, uint32_t limit)
    {
        AtomList out(core->gc(), 0);
        StringNatives::splitByText(core, str(s), delimiter, limit, out);
        return texts(out);
    }

    std::vector<std::string> texts(const AtomList& list)
    {
        // Pieces arrive as atoms; converting them to std::string makes the comparison go by
        // content and not by object.
        std::vector<std::string> pieces;
        for (uint32_t i = 0; i < list.length(); ++i)
            pieces.push_back(text(core->convertToString(list.get(i))));
        return pieces;
    }

    RegExpPattern& regexp(const char* source, const char* flags = "")
    {
        // Each call adds a pattern to the list, which is emptied in TearDown, so one test can use
        // several.
        patterns.emplace_back(hold(newRegExpPatternInCollector(gc, core, toplevelFor(), str(source), str(flags))));
        return *patterns.back();
    }

    Toplevel* toplevelFor()
    {
        // Made at the first call and shared by later ones; tests without a pattern do not pay for
        // it.
        if (!toplevel)
            toplevel = hold(Toplevel::create(core));
        return toplevel;
    }

    Toplevel* toplevel = nullptr;
    std::vector<TestRegExpPattern> patterns;

    void TearDown() override
    {
        // The patterns were made with the base fixture's collector and core, so they are released
        // before the base tears those down.
        patterns.clear();
        ExceptionFixture::TearDown();
    }
};

// ---- Substrings -----------------------------------------------------------------

struct RangeCase {
    const char* name;
    // A function per row lets one table mix substr, slice and substring, in their double and their
    // int32 forms.
    std::function<String*(String*)> op;
    const char* expected;
};

TEST_F(StringNativesTest, SubstringFamilyNormalisesItsBounds)
{
    using N = StringNatives;
    // The three families treat bounds differently. A count of -2 for substr on six units means 6 -
    // 2 = 4 units, so from 1 it gives "bcde". In slice a negative bound counts from the end, -1
    // being 5, and an end before the start gives an empty string. In substring a negative bound is
    // 0 and reversed bounds are swapped: 99, 3 is clamped to 6, 3 and read as 3, 6, "def".
    // Fractions truncate toward zero, and a NaN start is 0.
    const RangeCase cases[] = {
        {"substr end counts from the end", [](String* s) { return N::substr(s, 1, -2); }, "bcde"},
        {"_substr end counts from the end", [](String* s) { return N::substrInt(s, 1, -2); }, "bcde"},
        {"substr default reaches the end", [](String* s) { return N::substr(s, 3, N::kToEnd); }, "def"},
        {"_substr count near int max", [](String* s) { return N::substrInt(s, 1, 0x7FFFFFFE); }, "bcdef"},
        {"_substr start and count at int max", [](String* s) { return N::substrInt(s, N::kToEnd, N::kToEnd); }, ""},
        {"substr negative start", [](String* s) { return N::substr(s, -3, 2); }, "de"},
        {"substr start before the beginning", [](String* s) { return N::substr(s, -99, 2); }, "ab"},
        {"substr NaN start", [](String* s) { return N::substr(s, kNaN, 2); }, "ab"},
        {"substr NaN count", [](String* s) { return N::substr(s, 2, kNaN); }, ""},
        {"substr huge start", [](String* s) { return N::substr(s, 1e20, 2); }, ""},
        {"substr infinite count", [](String* s) { return N::substr(s, 4, kInf); }, "ef"},
        {"slice negative start", [](String* s) { return N::slice(s, -2, N::kToEnd); }, "ef"},
        {"slice end before start", [](String* s) { return N::slice(s, 4, 2); }, ""},
        {"slice NaN start", [](String* s) { return N::slice(s, kNaN, 3); }, "abc"},
        {"slice fractions truncate", [](String* s) { return N::slice(s, 1.9, -1.9); }, "bcde"},
        {"_slice negative end", [](String* s) { return N::sliceInt(s, 1, -1); }, "bcde"},
        {"substring swaps", [](String* s) { return N::substring(s, 4, 1); }, "bcd"},
        {"substring negative is zero", [](String* s) { return N::substring(s, -5, 2); }, "ab"},
        {"substring NaN and infinity", [](String* s) { return N::substring(s, kNaN, kInf); }, "abcdef"},
        {"_substring swaps and clamps", [](String* s) { return N::substringInt(s, 99, 3); }, "def"},
        {"_substring negative end", [](String* s) { return N::substringInt(s, 2, -1); }, "ab"},
    };
    for (const RangeCase& c : cases)
        EXPECT_EQ(text(c.op(str("abcdef"))), c.expected) << c.name;
}

// ---- Search ---------------------------------------------------------------------

struct SearchCase {
    const char* name;
    const char* s;
    const char* p;
    // Chooses lastIndexOf when true and indexOf when false.
    bool last;
    double start;
    int32_t expected;
};

TEST_F(StringNativesTest, IndexOfAndLastIndexOfNormaliseTheStart)
{
    // Starts truncate toward zero before use. For the last "a" in "aba" a start of 1.9 becomes 1,
    // so the match at 2 is out of reach and 0 is found; -0.5 becomes 0 and still finds the first
    // unit, while -1 lies before the text and not even an empty text is found there. NaN means 0
    // for indexOf but the end of the string for lastIndexOf.
    const SearchCase cases[] = {
        {"empty text past the end", "abc", "", false, 99, 3},
        {"negative start searches from 0", "abc", "b", false, -5, 1},
        {"fraction truncates", "abcabc", "c", false, 2.7, 2},
        {"NaN starts at 0", "abc", "a", false, kNaN, 0},
        {"not found", "abc", "x", false, 0, -1},
        {"last: empty text with -1", "abc", "", true, -1, -1},
        {"last: empty text past the end", "abc", "", true, 99, 3},
        {"last: NaN searches from the end", "abcb", "b", true, kNaN, 3},
        {"last: fraction truncates", "aba", "a", true, 1.9, 0},
        {"last: just above -1 reads 0", "aba", "a", true, -0.5, 0},
        {"last: from the end", "aba", "a", true, StringNatives::kToEnd, 2},
    };
    for (const SearchCase& c : cases) {
        const int32_t found = c.last ? StringNatives::lastIndexOf(core, str(c.s), str(c.p), c.start)
                                     : StringNatives::indexOf(core, str(c.s), str(c.p), c.start);
        EXPECT_EQ(found, c.expected) << c.name;
    }
    // The int32 forms follow the same rules: -1 finds nothing backwards, and a start of -7
    // searches forward from 0.
    EXPECT_EQ(StringNatives::lastIndexOfInt(core, str("abc"), str(""), -1), -1);
    EXPECT_EQ(StringNatives::indexOfInt(core, str("abc"), str("c"), -7), 2);
}

TEST_F(StringNativesTest, NullSearchTextReadsAsNull)
{
    // A null search text is looked up as the four letters "null": at 2 in "x null", and last at 4
    // in "nullnull".
    EXPECT_EQ(StringNatives::indexOf(core, str("x null"), nullptr, 0), 2);
    EXPECT_EQ(StringNatives::lastIndexOfInt(core, str("nullnull"), nullptr, StringNatives::kToEnd), 4);
}

// ---- Single units -----------------------------------------------------------------

TEST_F(StringNativesTest, CharAtAndCharCodeAtOutsideTheStringGiveEmptyAndNaN)
{
    struct Case {
        double index;
        const char* unit;
        double code;
    };
    // The index truncates toward zero, so -0.5 still reads unit 0 while -1 is outside. Index 3
    // equals the length and is already outside.
    const Case cases[] = {
        {kNaN, "a", 'a'}, {3, "", kNaN}, {-0.5, "a", 'a'}, {-1, "", kNaN}, {1.9, "b", 'b'}, {kInf, "", kNaN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(StringNatives::charAt(core, str("abc"), c.index)), c.unit) << c.index;
        const double code = StringNatives::charCodeAt(str("abc"), c.index);
        // NaN is not equal to itself, so EXPECT_EQ could not pass on these rows.
        if (std::isnan(c.code))
            EXPECT_TRUE(std::isnan(code)) << c.index;
        else
            EXPECT_EQ(code, c.code) << c.index;
    }
}

TEST_F(StringNativesTest, CharAtSharesAsciiUnitsAndMakesOthers)
{
    // An ASCII unit comes back as the core's shared string, compared here by pointer; the euro
    // sign needs a string of its own.
    EXPECT_EQ(StringNatives::charAt(core, str("xa"), 1), core->oneCharString(u'a'));
    String* euro = StringNatives::charAt(core, wide(u"a\u20AC"), 1);
    ASSERT_EQ(euro->length(), 1);
    EXPECT_EQ(euro->charCodeAtIndex(0), u'\u20AC');
    EXPECT_EQ(StringNatives::charCodeAt(wide(u"a\u20AC"), 1), 0x20AC);
}

TEST_F(StringNativesTest, FromCharCodeAppendsTheLow16BitsOfEachValue)
{
    // 0x20AC does not fit in 8 bits, so the whole result is 16-bit, including the A.
    Atom wideUnits[] = {VmCore::atomFromInt32(65), VmCore::atomFromInt32(0x20AC)};
    String* two = StringNatives::fromCharCode(core, 2, wideUnits);
    ASSERT_EQ(two->length(), 2);
    EXPECT_EQ(two->width(), String::k16);
    EXPECT_EQ(two->charCodeAtIndex(0), u'A');
    EXPECT_EQ(two->charCodeAtIndex(1), u'\u20AC');

    // 0x10041 keeps its low 16 bits, 0x0041, and that single A is the shared string.
    Atom beyond[] = {VmCore::atomFromInt32(0x10041)};
    EXPECT_EQ(StringNatives::fromCharCode(core, 1, beyond), core->oneCharString(u'A'));

    // 233 alone would fit in 8 bits, but -1 has the low bits 0xFFFF. The first unit must keep its
    // value when the second calls for a wide string.
    Atom latin[] = {VmCore::atomFromInt32(233), VmCore::atomFromInt32(-1)};
    String* mixed = StringNatives::fromCharCode(core, 2, latin);
    ASSERT_EQ(mixed->length(), 2);
    EXPECT_EQ(mixed->charCodeAtIndex(0), 233);
    EXPECT_EQ(mixed->charCodeAtIndex(1), 0xFFFF);

    // With no values the argument pointer may be null.
    EXPECT_EQ(StringNatives::fromCharCode(core, 0, nullptr), core->emptyString());
}

// ---- Replace ----------------------------------------------------------------------

TEST_F(StringNativesTest, ReplaceOfTextReplacesTheFirstOccurrenceLiterally)
{
    struct Case {
        const char* s;
        const char* pattern;
        const char* replacement;
        const char* expected;
    };
    // With a text pattern the dollar forms have no meaning and are copied as they stand. Only the
    // first match is replaced, so "aXbXc" gives "a-bXc", and an empty pattern matches at 0 and
    // puts the replacement in front.
    const Case cases[] = {
        {"abc", "b", "$&", "a$&c"},   {"abc", "b", "$1$$", "a$1$$c"}, {"aXbXc", "X", "-", "a-bXc"},
        {"abc", "", "-", "-abc"},     {"abc", "c", "", "ab"},         {"abc", "abc", "xyz", "xyz"},
    };
    for (const Case& c : cases) {
        String* result = StringNatives::replaceText(core, str(c.s), stringAtom(c.pattern), stringAtom(c.replacement));
        EXPECT_EQ(text(result), c.expected) << c.s << " " << c.pattern;
    }
    // Without a match the receiver itself comes back, not a copy.
    String* unchanged = str("abc");
    EXPECT_EQ(StringNatives::replaceText(core, unchanged, stringAtom("x"), stringAtom("y")), unchanged);
    // Pattern and replacement may be any value and are turned into text: the number 1 finds "1",
    // and undefined is inserted as its name.
    EXPECT_EQ(text(StringNatives::replaceText(core, str("a1b"), VmCore::atomFromInt32(1), undefinedAtom)),
              "aundefinedb");
}

TEST_F(StringNativesTest, ReplaceFunctionGetsTheCharacterIndexAndItsResultAsText)
{
    auto* replacer = new (core->gc()) RecordingReplacer(VmCore::atomFromInt32(7));
    // Each euro sign takes three bytes in UTF-8, so b lies at byte 6 but at unit 2. The callback
    // must be given 2.
    String* s = wide(u"\u20AC\u20ACb\u20AC");
    String* result = StringNatives::replaceText(core, s, stringAtom("b"), replacer->toAtom());
    ASSERT_EQ(replacer->calls.size(), 1u);
    const std::vector<Atom>& arguments = replacer->calls[0];
    // The callback gets the matched text, its index and the whole subject, which is passed as the
    // same object.
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(text(core->convertToString(arguments[0])), "b");
    EXPECT_EQ(arguments[1], VmCore::atomFromInt32(2));
    EXPECT_EQ(arguments[2], s->toAtom());
    EXPECT_EQ(replacer->receivers[0], undefinedAtom);
    EXPECT_EQ(result->length(), 4);
    // The number 7 returned by the function is inserted as the digit, in the place of the b.
    EXPECT_EQ(result->charCodeAtIndex(2), u'7');
}

TEST_F(StringNativesTest, ReplaceByPatternGivesFunctionsCharacterIndicesNotByteOffsets)
{
    auto* replacer = new (core->gc()) RecordingReplacer(stringAtom("_"));
    // The matches lie at units 1, 3 and 6, since the last character before the final b is a
    // surrogate pair of two units. In UTF-8 the same matches lie at bytes 2, 6 and 11.
    String* s = wide(u"\u00FCb\u20ACx\U0001F600b");
    String* result = StringNatives::replaceByPattern(core, s, regexp("(x)|(b)", "g"), replacer->toAtom());
    ASSERT_EQ(replacer->calls.size(), 3u);
    const int32_t expectedIndices[] = {1, 3, 6};
    for (size_t i = 0; i < 3; ++i) {
        // Five arguments: the match, the two groups, the index and the subject.
        ASSERT_EQ(replacer->calls[i].size(), 5u);
        EXPECT_EQ(replacer->calls[i][3], VmCore::atomFromInt32(expectedIndices[i])) << i;
        EXPECT_EQ(replacer->calls[i][4], s->toAtom());
        EXPECT_EQ(replacer->receivers[i], undefinedAtom);
    }
    EXPECT_EQ(text(core->convertToString(replacer->calls[1][1])), "x");
    // The second match is the x, so group 2 took no part, and its argument converts to an empty
    // text.
    EXPECT_EQ(text(core->convertToString(replacer->calls[1][2])), "");
    EXPECT_EQ(text(result), "\u00FC_\u20AC_\U0001F600_");
}

TEST_F(StringNativesTest, ReplaceByPatternSubstitutesDollarForms)
{
    // For a pattern object the dollar form is expanded to the matched text, unlike a replacement
    // for a text pattern.
    EXPECT_EQ(text(StringNatives::replaceByPattern(core, str("abc"), regexp("b"), stringAtom("[$&]"))), "a[b]c");
    // The g flag makes both matches change, and the number 0 is inserted as text.
    EXPECT_EQ(text(StringNatives::replaceByPattern(core, str("abab"), regexp("a", "g"), VmCore::atomFromInt32(0))),
              "0b0b");
}

TEST_F(StringNativesTest, SplitByPatternAnswersEmptySubjectsAndZeroLimitsBeforeMatching)
{
    using Pieces = std::vector<std::string>;
    struct Case {
        const char* s;
        const char* source;
        uint32_t limit;
        Pieces expected;
    };
    // An empty subject gives one empty piece, even for an empty pattern that could match it. A
    // limit of 0 gives no pieces at all, and a limit of 2 drops the "c" without joining it to "b".
    const Case cases[] = {
        {"", "x", StringNatives::kNoLimit, {""}},
        {"", "", StringNatives::kNoLimit, {""}},
        {"a1b", "\\d", 0, {}},
        {"a1b22c", "\\d+", StringNatives::kNoLimit, {"a", "b", "c"}},
        {"a1b22c", "\\d+", 2, {"a", "b"}},
    };
    for (const Case& c : cases) {
        AtomList out(core->gc(), 0);
        StringNatives::splitByPattern(str(c.s), regexp(c.source), c.limit, out);
        EXPECT_EQ(texts(out), c.expected) << c.s << " by " << c.source;
    }
}

TEST_F(StringNativesTest, SearchAndMatchByTextReadThePatternAsARegExp)
{
    // Taken literally, "." does not occur in "xabc"; as a regular expression it matches the first
    // unit.
    EXPECT_EQ(StringNatives::searchByText(core, toplevelFor(), str("xabc"), stringAtom(".")), 0);
    EXPECT_EQ(StringNatives::searchByText(core, toplevelFor(), str("abc"), stringAtom("c$")), 2);
    EXPECT_EQ(StringNatives::searchByText(core, toplevelFor(), str("abc"), stringAtom("x")), -1);
    // A number is turned into text first and then used as the pattern source.
    EXPECT_EQ(StringNatives::searchByText(core, toplevelFor(), str("a1"), VmCore::atomFromInt32(1)), 1);

    RegExpMatch match(core->gc());
    ASSERT_TRUE(StringNatives::matchByText(core, toplevelFor(), str("\u20ACab"), stringAtom("a(b)"), match));
    // The index counts units: the euro sign is one unit, though three bytes in UTF-8.
    EXPECT_EQ(match.index, 1);
    // Entry 0 is the whole match and the groups follow it.
    EXPECT_EQ(texts(match.groups), (std::vector<std::string>{"ab", "b"}));
    EXPECT_FALSE(StringNatives::matchByText(core, toplevelFor(), str("abc"), stringAtom("B"), match));
}

// ---- Split ------------------------------------------------------------------------

TEST_F(StringNativesTest, SplitByTextHonoursTheLimitAndTrailingDelimiters)
{
    using Pieces = std::vector<std::string>;
    const uint32_t all = StringNatives::kNoLimit;
    // An empty text gives one empty piece, which differs from the empty list that a limit of 0
    // gives.
    EXPECT_EQ(split("", stringAtom(","), all), Pieces{""});
    EXPECT_EQ(split("", stringAtom(""), all), Pieces{""});
    // A delimiter at the end leaves an empty piece behind it, and one at the start leaves an empty
    // piece before it. A text that is just the delimiter therefore gives two.
    EXPECT_EQ(split("a,b,", stringAtom(","), all), (Pieces{"a", "b", ""}));
    EXPECT_EQ(split("a,b,", stringAtom(","), 1), Pieces{"a"});
    EXPECT_EQ(split("a,b,", stringAtom(","), 0), Pieces{});
    EXPECT_EQ(split(",a", stringAtom(","), all), (Pieces{"", "a"}));
    EXPECT_EQ(split("a--b", stringAtom("--"), all), (Pieces{"a", "b"}));
    EXPECT_EQ(split("abc", stringAtom("abc"), all), (Pieces{"", ""}));
    EXPECT_EQ(split("abc", stringAtom("x"), all), Pieces{"abc"});
    // An empty delimiter cuts between units and adds no empty piece at either end; the limit
    // applies here too.
    EXPECT_EQ(split("abc", stringAtom(""), all), (Pieces{"a", "b", "c"}));
    EXPECT_EQ(split("abc", stringAtom(""), 2), (Pieces{"a", "b"}));
    EXPECT_EQ(split("a1b", VmCore::atomFromInt32(1), all), (Pieces{"a", "b"}));
}

// ---- Comparison and case ------------------------------------------------------------

TEST_F(StringNativesTest, LocaleCompareOrdersByCodeUnits)
{
    struct Case {
        const char* s;
        const char* other;
        int sign;
    };
    const Case cases[] = {{"a", "b", -1}, {"b", "a", 1}, {"a", "a", 0}, {"", "a", -1}, {"ab", "a", 1}, {"", "", 0}};
    for (const Case& c : cases) {
        const int32_t order = StringNatives::localeCompare(core, str(c.s), stringAtom(c.other));
        // Only the sign is compared, because the size of the result depends on the units or
        // lengths that differ.
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.s << " " << c.other;
    }
}

TEST_F(StringNativesTest, LocaleCompareWithUndefinedComparesItsTextWhenTheFlagIsSet)
{
    // Undefined and null are compared as their names, so "a" comes before "undefined".
    EXPECT_EQ(StringNatives::localeCompare(core, str("undefined"), undefinedAtom), 0);
    EXPECT_LT(StringNatives::localeCompare(core, str("a"), undefinedAtom), 0);
    EXPECT_EQ(StringNatives::localeCompare(core, str("null"), nullObjectAtom), 0);
}

TEST_F(StringNativesTest, LocaleCompareWithUndefinedSkipsTheComparisonWhenTheFlagIsClear)
{
    // With this content version undefined and null are no longer compared as text: a receiver with
    // characters gives 0 and an empty one gives 1. Comparing with an ordinary string works as
    // before.
    core->contentVersion = 1;
    EXPECT_EQ(StringNatives::localeCompare(core, str("a"), undefinedAtom), 0);
    EXPECT_EQ(StringNatives::localeCompare(core, str("abc"), nullObjectAtom), 0);
    EXPECT_EQ(StringNatives::localeCompare(core, str(""), undefinedAtom), 1);
    EXPECT_LT(StringNatives::localeCompare(core, str("a"), stringAtom("b")), 0);
}

TEST_F(StringNativesTest, CaseMappingKeepsTheReceiverWhenNothingChanges)
{
    String* lower = str("abc");
    // The pointers are compared, so the receiver itself must come back.
    EXPECT_EQ(StringNatives::toLowerCase(lower), lower);
    EXPECT_EQ(text(StringNatives::toUpperCase(lower)), "ABC");
    EXPECT_EQ(text(StringNatives::toLowerCase(str("aBC"))), "abc");
    // The length counts units, so the euro sign adds one.
    EXPECT_EQ(StringNatives::length(wide(u"a\u20AC")), 2);
}

} // namespace
} // namespace razuvez
