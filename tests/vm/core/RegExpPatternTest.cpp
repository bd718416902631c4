/*
 * Tests regular expressions from construction to matching, splitting and replacing, with results
 * compared as UTF-8 text. Patterns are made through regexp() or regexpOf() and held for the test;
 * the tables then run one operation per row and compare the texts of the resulting atoms. Many
 * subjects contain characters of two or more UTF-8 bytes, because matching positions are byte
 * offsets inside while callers see string indices. The last tests look at what an operation leaves
 * behind: match data, shared compiled patterns and the thread's toplevel.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ExceptionTestSupport.h"
#include "HeldRegExpPattern.h"
#include "VmCoreFixture.h"
#include "vm/core/CompiledRegExp.h"
#include "vm/core/RegExpPattern.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/gc/FixedMalloc.h"

namespace razuvez {
namespace {

class RegExpPatternTest : public VmCoreFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because Toplevel::create needs the core.
        VmCoreFixture::SetUp();
        toplevel = hold(Toplevel::create(core));
    }

    String* str(const std::string& s) { return core->newStringFromUtf8(s.data(), int32_t(s.size())); }

    TestRegExpPattern regexp(const std::string& source, const char* flags = nullptr)
    {
        // Null and empty flags are different inputs: null lets the flags be read from the source,
        // while an empty string counts as flags given, with none set.
        return regexpOf(str(source), flags ? str(flags) : nullptr);
    }
    TestRegExpPattern regexpOf(String* source, String* flags)
    {
        return TestRegExpPattern(hold(newRegExpPatternInCollector(gc, core, toplevel, source, flags)));
    }

    // Gives an atom that is not a string its own marker, so that a group which took no part in the
    // match can be told from one that matched empty text.
    static std::string text(Atom a)
    {
        if (!isStringAtom(a))
            return "<undefined>";
        StringUtf8View view(atomString(a));
        return view.c_str();
    }
    static std::string text(String* s) { return text(atomFromPointer(s, kStringType)); }

    static std::vector<std::string> texts(const AtomList& list)
    {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < list.length(); ++i)
            out.push_back(text(list.get(i)));
        return out;
    }

    AtomList list() { return AtomList(gc, 0); }

    Toplevel* toplevel = nullptr;
};

TEST_F(RegExpPatternTest, FlagsComeFromTheFlagsStringOrAfterTheSourcesSecondSlash)
{
    struct Case {
        const char* source;
        const char* flags;
        bool global, ignoreCase, multiline, dotall, extended;
    };
    // The unknown letter q is ignored. An escaped slash does not count as the second one, so
    // /a\/b/g still yields g. With an empty flags string the i after the slash is not used, and a
    // source that does not start with a slash has no flags in it.
    const Case cases[] = {
        {"a", "gimsx", true, true, true, true, true},
        {"a", "qi", false, true, false, false, false},
        {"/ab/i", nullptr, false, true, false, false, false},
        {"/a\\/b/g", nullptr, true, false, false, false, false},
        {"/ab/i", "", false, false, false, false, false},
        {"a/b", nullptr, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        auto r = regexp(c.source, c.flags);
        SCOPED_TRACE(c.source);
        EXPECT_EQ(r->global(), c.global);
        EXPECT_EQ(r->ignoreCase(), c.ignoreCase);
        EXPECT_EQ(r->multiline(), c.multiline);
        EXPECT_EQ(r->dotall(), c.dotall);
        EXPECT_EQ(r->extended(), c.extended);
        EXPECT_TRUE(r->options() & CompiledRegExp::kUtf);
    }
}

TEST_F(RegExpPatternTest, FlagsFoundInTheSourceStillCompileWithTheSlashes)
{
    auto r = regexp("/ab/i");
    RegExpMatch match(gc);
    // The slashes and the trailing i belong to the pattern as well, so AB alone cannot match; the
    // flag only makes the case irrelevant.
    EXPECT_FALSE(r->exec(str("AB"), match));
    ASSERT_TRUE(r->exec(str("x/AB/I"), match));
    EXPECT_EQ(text(match.groups.get(0)), "/AB/I");
}

TEST_F(RegExpPatternTest, ExecReportsGroupsIndexAndInputInStringIndices)
{
    auto r = regexp("(b)(x)?(ü+)");
    String* subject = str("\xF0\x9F\x98\x80" "ébüü!");
    RegExpMatch match(gc);
    ASSERT_TRUE(r->exec(subject, match));
    EXPECT_EQ(texts(match.groups), (std::vector<std::string>{"büü", "b", "<undefined>", "üü"}));
    EXPECT_EQ(match.index, 3) << "a surrogate pair and one BMP character come before it";
    EXPECT_EQ(match.input, subject);
    // The byte offset counts UTF-8: four bytes for the surrogate pair and two for é, against an
    // index of 3.
    EXPECT_EQ(match.byteStart, 6);
}

TEST_F(RegExpPatternTest, GlobalExecMovesLastIndexInStringIndices)
{
    auto r = regexp("ü", "g");
    String* subject = str("aüaü");
    RegExpMatch match(gc);
    ASSERT_TRUE(r->exec(subject, match));
    // The first ü ends at byte 3 but at string index 2, and it is the index that is stored.
    EXPECT_EQ(r->lastIndex(), 2);
    ASSERT_TRUE(r->exec(subject, match));
    EXPECT_EQ(match.index, 3);
    EXPECT_EQ(r->lastIndex(), 4);
    // A failed global match sets lastIndex back to 0, so the next call starts over.
    EXPECT_FALSE(r->exec(subject, match));
    EXPECT_EQ(r->lastIndex(), 0);
    r->setLastIndex(99);
    EXPECT_FALSE(r->exec(subject, match)) << "a start beyond the subject fails";
    EXPECT_EQ(r->lastIndex(), 0);

    auto once = regexp("ü");
    once->setLastIndex(3);
    ASSERT_TRUE(once->exec(subject, match));
    EXPECT_EQ(match.index, 1) << "without g the match starts at 0";
    // Without g, lastIndex is neither used nor changed, even by a successful match.
    EXPECT_EQ(once->lastIndex(), 3);
}

TEST_F(RegExpPatternTest, NullSubjectIsTheTextNull)
{
    RegExpMatch match(gc);
    ASSERT_TRUE(regexp("ul+")->exec(nullptr, match));
    EXPECT_EQ(text(match.groups.get(0)), "ull");
}

TEST_F(RegExpPatternTest, NamedGroupsBecomeNameValuePairs)
{
    auto r = regexp("(?P<year>\\d{4})(?P<tail>x)?");
    EXPECT_TRUE(r->hasNamedGroups());
    RegExpMatch match(gc);
    ASSERT_TRUE(r->exec(str("in 2024"), match));
    // The list alternates name and value. Here tail comes before year although year is the first
    // group, and a group that did not match gives an empty string, not undefined.
    std::vector<std::string> pairs = texts(match.namedGroups);
    EXPECT_EQ(pairs, (std::vector<std::string>{"tail", "", "year", "2024"}));
    EXPECT_TRUE(atomString(match.namedGroups.get(2))->isInterned());
    EXPECT_FALSE(regexp("(?<year>\\d)")->hasNamedGroups()) << "only the (?P< form is looked for";
}

TEST_F(RegExpPatternTest, NamedGroupNumberAbove48AnswersNoMatch)
{
    std::string source;
    for (int i = 0; i < 48; ++i)
        source += "(a)?";
    // Each "(a)?" is four characters, so this keeps 47 groups and the named one is number 48. With
    // all 48 in front it becomes number 49 and the same subject no longer matches. The groups are
    // optional, so b alone is enough.
    auto fine = regexp(source.substr(0, 47 * 4) + "(?P<last>b)");
    RegExpMatch match(gc);
    EXPECT_TRUE(fine->exec(str("b"), match));
    auto tooHigh = regexp(source + "(?P<last>b)");
    EXPECT_FALSE(tooHigh->exec(str("b"), match));
}

TEST_F(RegExpPatternTest, SearchAnswersTheStringIndexOrMinusOne)
{
    // The two ä take four bytes but two indices.
    EXPECT_EQ(regexp("c")->search(str("ääc")), 2);
    EXPECT_EQ(regexp("z")->search(str("abc")), -1);
    EXPECT_EQ(regexp("(")->search(str("(")), -1) << "an invalid pattern never matches";
}

TEST_F(RegExpPatternTest, GlobalMatchCollectsWholeMatchesAndStopsAtAnEmptyOne)
{
    struct Case {
        const char* source;
        const char* subject;
        int32_t lastIndexBefore;
        std::vector<std::string> matches;
        int32_t lastIndexAfter;
    };
    // Collecting starts at the beginning of the subject whatever lastIndex was: with 5 before the
    // call, both runs of a are still found. The value left afterwards does depend on it, 1 in the
    // first row and 0 in the second. For x* on xxy, the empty match at y ends the list and is not
    // added.
    const Case cases[] = {
        {"a+", "baaca", 0, {"aa", "a"}, 1},
        {"a+", "baaca", 5, {"aa", "a"}, 0},
        {"", "abc", 0, {}, 1},
        {"x*", "xxy", 0, {"xx"}, 2},
        {"ü", "üaü", 0, {"ü", "ü"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        auto r = regexp(c.source, "g");
        r->setLastIndex(c.lastIndexBefore);
        AtomList out = list();
        r->matchAll(str(c.subject), out);
        EXPECT_EQ(texts(out), c.matches);
        EXPECT_EQ(r->lastIndex(), c.lastIndexAfter);
    }
}

// Node agrees with every row but the second (node_split_and_decode.js beside
// this file prints its answers): a non-empty pattern that matches the empty
// string stops the split here.
TEST_F(RegExpPatternTest, SplitByPattern)
{
    struct Case {
        const char* source;
        const char* subject;
        uint32_t limit;
        std::vector<std::string> pieces;
    };
    // The limit counts captured groups as well as pieces: splitting a,b by (,) with limit 2 gives
    // a and the comma, and b is dropped. Groups that did not match keep their place as undefined.
    // In ,|$ the empty match at the end adds no further piece. An empty subject that the pattern
    // does not match gives one empty piece.
    const Case cases[] = {
        {"", "aüc", 0xFFFFFFFF, {"a", "ü", "c"}},
        {"x*", "abc", 0xFFFFFFFF, {"abc"}},
        {",", "a,b,c", 0xFFFFFFFF, {"a", "b", "c"}},
        {",", "a,b,c", 2, {"a", "b"}},
        {",", "a,b", 0, {}},
        {"(,)|(;)", "a,b;c", 0xFFFFFFFF, {"a", ",", "<undefined>", "b", "<undefined>", ";", "c"}},
        {"(,)", "a,b", 2, {"a", ","}},
        {"é", "aébéc", 0xFFFFFFFF, {"a", "b", "c"}},
        // A match that ends the subject leaves an empty last piece.
        {"a", "banana", 0xFFFFFFFF, {"b", "n", "n", ""}},
        {",", "a,", 0xFFFFFFFF, {"a", ""}},
        {",", ",", 0xFFFFFFFF, {"", ""}},
        {",|$", "a,", 0xFFFFFFFF, {"a", ""}},
        {"(,)", "a,b,", 0xFFFFFFFF, {"a", ",", "b", ",", ""}},
        {",", "a,b,", 3, {"a", "b", ""}},
        {",", "a,b,", 2, {"a", "b"}},
        {"a", "", 0xFFFFFFFF, {""}},
        {"", "", 0xFFFFFFFF, {}},
        {"", "abc", 0xFFFFFFFF, {"a", "b", "c"}},
        // An empty subject that the pattern matches gives no piece at all.
        {"(?:)", "", 0xFFFFFFFF, {}},
        {"x*", "", 0xFFFFFFFF, {}},
        {"(x)?", "", 0xFFFFFFFF, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " on " + c.subject);
        AtomList out = list();
        regexp(c.source)->split(str(c.subject), c.limit, out);
        EXPECT_EQ(texts(out), c.pieces);
    }
}

TEST_F(RegExpPatternTest, ReplaceWithDollarForms)
{
    struct Case {
        const char* source;
        const char* flags;
        const char* subject;
        const char* replacement;
        const char* result;
    };
    // A two-digit reference is used only if that group exists: with nine groups $10 is group 1
    // followed by 0, giving a0, and with ten it is j. $0, $x and the number of a group the pattern
    // lacks stay as written, while an existing group that did not match gives empty text. For x*
    // on axb, the match of x and the empty match before b each insert a dash.
    const Case cases[] = {
        {"b", "", "abc", "[$&]", "a[b]c"},
        {"b", "", "abc", "[$`|$']", "a[a|c]c"},
        {"b", "", "abc", "$$", "a$c"},
        {"b", "", "abc", "$x$", "a$x$c"},
        {"(b)", "", "abc", "$1$2$0", "ab$2$0c"},
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)", "", "abcdefghi", "$10", "a0"},
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "", "abcdefghij", "$10|$01", "j|a"},
        {"(x)|(b)", "", "abc", "[$1]", "a[]c"},
        {"o", "g", "foo boo", "0", "f00 b00"},
        {"o", "", "foo", "0", "f0o"},
        {"", "g", "aü", "-", "-a-ü-"},
        {"x*", "g", "axb", "-", "-a--b-"},
        {"ü", "g", "aüüb", "$&$&", "aüüüüb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " with " + c.replacement);
        EXPECT_EQ(text(regexp(c.source, c.flags)->replace(str(c.subject), str(c.replacement))), c.result);
    }
}

// Records each call's arguments and answers the match in brackets.
class BracketReplacer : public RegExpReplacer {
public:
    explicit BracketReplacer(VmCore* core) : m_core(core) {}

    // The arguments are the whole match, the groups, the match's index and the subject, joined
    // with commas for comparison.
    String* replacementFor(const AtomList& arguments) override
    {
        std::string call;
        for (uint32_t i = 0; i < arguments.length(); ++i) {
            const Atom a = arguments.get(i);
            // An integer atom holds its value above three low bits, so shifting right by 3
            // recovers the index.
            call += isIntAtom(a) ? std::to_string(int64_t(a) >> 3) : StringUtf8View(atomString(a)).c_str();
            call += i + 1 < arguments.length() ? "," : "";
        }
        calls.push_back(call);
        const std::string replaced = "[" + std::string(StringUtf8View(atomString(arguments.get(0))).c_str()) + "]";
        return m_core->newStringFromUtf8(replaced.data(), int32_t(replaced.size()));
    }

    std::vector<std::string> calls;

private:
    VmCore* m_core;
};

TEST_F(RegExpPatternTest, ReplaceWithFunctionPassesGroupsAndCharacterIndices)
{
    BracketReplacer replacer(core);
    String* result = regexp("(x)|(b)", "g")->replaceWithFunction(str("übxb"), replacer);
    EXPECT_EQ(text(result), "ü[b][x][b]");
    // The first b is at index 1 although ü takes two bytes. Its call has an empty second field
    // because group (x) did not match there.
    EXPECT_EQ(replacer.calls, (std::vector<std::string>{"b,,b,1,übxb", "x,x,,2,übxb", "b,,b,3,übxb"}));

    BracketReplacer empty(core);
    // The function is called before a and before b, but not at the end of the subject; the text
    // form above also inserts after the last character.
    EXPECT_EQ(text(regexp("", "g")->replaceWithFunction(str("ab"), empty)), "[]a[]b");
}

// A replacement function that raises on its nth call.
class RaisingReplacer : public RegExpReplacer {
public:
    RaisingReplacer(VmCore* core, int raiseOnCall) : m_core(core), m_raiseOnCall(raiseOnCall) {}

    String* replacementFor(const AtomList&) override
    {
        // The count goes up before it is compared, so 0 means never. The raised value is the
        // number of the call, which lets the test tell which call raised it.
        if (++m_calls == m_raiseOnCall)
            m_core->throwValue(intAtom(m_calls));
        return m_core->newStringLatin1CString("-");
    }

private:
    VmCore* m_core;
    int m_raiseOnCall;
    int m_calls = 0;
};

// Returns the bytes in use, the second figure of getUsage; the requested bytes are not needed.
size_t fixedMallocInUse()
{
    size_t requested = 0;
    size_t used = 0;
    TVgc::FixedMalloc::instance()->getUsage(requested, used);
    return used;
}

// The match data comes from FixedMalloc, which the leak checker cannot see
// into: what it holds before and after the raising calls shows a loss.
TEST_F(RegExpPatternTest, AReplacementFunctionThatRaisesLeavesNoMatchDataBehind)
{
    auto pattern = regexp("(b)", "g");
    // A complete run comes before the first measurement, so that anything allocated once and kept
    // is already part of the baseline.
    RaisingReplacer never(core, 0);
    EXPECT_EQ(text(pattern->replaceWithFunction(str("abcb"), never)), "a-c-");
    const size_t before = fixedMallocInUse();
    // The subject has two matches. Raising on the first call leaves before any replacement has
    // been made, raising on the second after one has already been put in.
    for (int raiseOnCall : {1, 2}) {
        SCOPED_TRACE(raiseOnCall);
        RaisingReplacer raising(core, raiseOnCall);
        ExceptionRecord* raised =
            catchIn(core, TryFrame::kCatchesAll, [&] { pattern->replaceWithFunction(str("abcb"), raising); });
        // A null record means nothing was raised, and the value below could not be read.
        ASSERT_NE(raised, nullptr);
        EXPECT_EQ(raised->value(), intAtom(raiseOnCall));
        EXPECT_EQ(fixedMallocInUse(), before);
    }
}

TEST_F(RegExpPatternTest, ObjectsFromOneLiteralShareOneCompiledPattern)
{
    SKIP_UNDER_COLLECTOR_STRESS("a collection between the two objects empties the pattern cache");
    // Both objects must get this very String, as they would from one literal in a script; equal
    // text in a new String compiles again.
    String* source = str("/a+/g");
    auto first = regexpOf(source, nullptr);
    auto second = regexpOf(source, nullptr);
    EXPECT_EQ(first->holder(), second->holder());
    EXPECT_TRUE(second->global());
    auto equalText = regexp("/a+/g");
    EXPECT_NE(equalText->holder(), first->holder()) << "the cache compares strings by identity";

    // A copy shares the compiled pattern and the source string instead of compiling again.
    RegExpPattern copy(*first);
    EXPECT_EQ(copy.holder(), first->holder());
    EXPECT_EQ(copy.lastIndex(), 0);
    EXPECT_EQ(copy.source(), source);
}

TEST_F(RegExpPatternTest, CompilingLeavesTheThreadWithoutAToplevel)
{
    regexp("(a)");
    // Compiling is given a toplevel, but the thread must not still refer to it once the pattern is
    // built.
    EXPECT_EQ(VmCore::threadToplevel(), nullptr);
}

} // namespace
} // namespace razuvez
