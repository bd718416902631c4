/*
 * Exercises the RegExp class object, the functions on RegExp.prototype and the String functions
 * that take a RegExp, all in a started core. Most checks turn a call into one line of text:
 * outcome calls a function read from a prototype, and describe writes its result, or the raised
 * error's text takes its place. Expression objects carry state in lastIndex, so some tests reuse
 * one object across calls and depend on the order of those calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "vm/builtins/ArrayScriptFixture.h"
#include "vm/builtins/RegExpClass.h"
#include "vm/builtins/RegExpObject.h"

namespace razuvez {
namespace {

// The RegExp class object, its script half and the String methods that take
// a RegExp, in a started core. The expected texts agree with Node
// (node_regexp_class.js beside this file) except where noted.
class RegExpClassTest : public ArrayScriptFixture {
protected:
    RegExpClass* regExpClass() { return static_cast<RegExpClass*>(builtinClass(builtin::classes::RegExp)); }
    Atom regExpPrototype() { return regExpClass()->prototype()->toAtom(); }

    // Answers undefined when construction raises, with the error's text in raised, which is
    // overwritten on each call.
    Atom construct(std::vector<Atom> args, std::string& raised)
    {
        std::vector<Atom> argv{nullObjectAtom};
        argv.insert(argv.end(), args.begin(), args.end());
        Atom result = undefinedAtom;
        raised = raisedText([&] { result = regExpClass()->construct(int32_t(args.size()), argv.data()); });
        if (isObjectAtom(result))
            hold(atomObject(result));
        return result;
    }
    Atom regexp(const char* source, const char* flags = nullptr)
    {
        std::string raised;
        std::vector<Atom> args{str(source)};
        // A null flags pointer omits the argument, whereas an empty string is passed on as one.
        if (flags)
            args.push_back(str(flags));
        const Atom made = construct(args, raised);
        EXPECT_EQ(raised, "");
        return made;
    }
    // No heap memory here: a raised error long-jumps past the destructors.
    Atom callClass(std::initializer_list<Atom> args)
    {
        // Three slots are room for the receiver and at most two arguments.
        std::array<Atom, 3> argv{nullObjectAtom};
        std::copy(args.begin(), args.end(), argv.begin() + 1);
        return regExpClass()->call(int32_t(args.size()), argv.data());
    }

    // holder[name].call(receiver, args...) as text, or what it raised.
    std::string outcome(Atom holder, const char* name, Atom receiver, std::vector<Atom> args = {})
    {
        const Atom f = property(holder, name);
        std::vector<Atom> argv{receiver};
        argv.insert(argv.end(), args.begin(), args.end());
        Atom result = undefinedAtom;
        const std::string raised =
            raisedText([&] { result = atomObject(f)->call(int32_t(args.size()), argv.data()); });
        return raised.empty() ? describe(result) : raised;
    }
    std::string regExpCall(const char* name, Atom receiver, std::vector<Atom> args = {})
    {
        return outcome(regExpPrototype(), name, receiver, std::move(args));
    }
    std::string stringCall(const char* name, const char* subject, std::vector<Atom> args)
    {
        const Atom stringPrototype = builtinClass(builtin::classes::String)->prototype()->toAtom();
        return outcome(stringPrototype, name, str(subject), std::move(args));
    }

    // An Array as [a,b] with its index and input when it has them; other values as text.
    std::string describe(Atom value)
    {
        if (!isObjectAtom(value) || !atomObject(value)->asArrayObject())
            return textOf(value);
        std::string text = "[";
        VmObject* a = atomObject(value);
        for (uint32_t i = 0; i < a->getLengthProperty(); ++i)
            text += (i ? "," : "") + textOf(a->getByIndex(i));
        text += "]";
        // For example, the match of \d at 1 in a1b22 becomes "[1]@1 in a1b22"; an array without an
        // index property ends at the bracket.
        if (a->hasByAtom(core->internCString("index")->toAtom()))
            text += "@" + textOf(property(value, "index")) + " in " + textOf(property(value, "input"));
        return text;
    }
    int32_t lastIndex(Atom r) { return RegExpObject::fromAtom(r)->pattern().lastIndex(); }
    // Gives the result atom itself, for tests that read named properties off the match, which
    // outcome's text would lose.
    Atom execResult(Atom r, Atom subject)
    {
        Atom argv[2] = {r, subject};
        Atom result = undefinedAtom;
        EXPECT_EQ(raisedText([&] { result = atomObject(property(regExpPrototype(), "exec"))->call(1, argv); }), "");
        return result;
    }
};

TEST_F(RegExpClassTest, CallAnswersARegExpItselfConstructCopiesIt)
{
    const Atom original = regexp("a.", "g");
    // A nonzero lastIndex on the original lets the copy's 0 show that the position is not copied,
    // though both patterns share one holder.
    RegExpObject::fromAtom(original)->pattern().setLastIndex(3);
    EXPECT_EQ(callClass({original}), original);
    // An undefined second argument counts as no flags; a string there raises 1100, whether the
    // class is called or constructed.
    EXPECT_EQ(callClass({original, undefinedAtom}), original);

    std::string raised;
    const Atom copy = construct({original}, raised);
    EXPECT_EQ(raised, "");
    ASSERT_NE(copy, original);
    EXPECT_EQ(regExpCall("toString", copy), "/a./g");
    EXPECT_EQ(lastIndex(copy), 0);
    EXPECT_EQ(RegExpObject::fromAtom(copy)->pattern().holder(), RegExpObject::fromAtom(original)->pattern().holder());

    const std::string flagsBeside =
        "TypeError: Error #1100: Cannot supply flags when constructing one RegExp from another.";
    construct({original, str("i")}, raised);
    EXPECT_EQ(raised, flagsBeside);
    raised = raisedText([&] { callClass({original, str("i")}); });
    EXPECT_EQ(raised, flagsBeside);

    // Two expressions without a given source differ: the prototype reports (?:), a RegExp
    // constructed with no arguments an empty source.
    EXPECT_EQ(textOf(property(regExpPrototype(), "source")), "(?:)");
    EXPECT_EQ(regExpCall("toString", regExpPrototype()), "/(?:)/");
    EXPECT_EQ(textOf(property(construct({}, raised), "source")), "");
    EXPECT_EQ(textOf(property(regExpClass()->toAtom(), "length")), "1");
}

TEST_F(RegExpClassTest, ToStringWritesTheFlagsInFixedOrder)
{
    // Flags come out in the order g, i, m, s, x however they were given, and q is dropped: smgqi
    // becomes gims.
    const struct Case {
        const char* source;
        const char* flags;
        const char* text;
    } cases[] = {
        {"ab", "xig", "/ab/gix"},
        {"ab", "smgqi", "/ab/gims"},
        {"ab", "", "/ab/"},
        // The flags after the source's second slash apply; the source keeps them.
        {"/ab/i", nullptr, "//ab/i/i"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(regExpCall("toString", regexp(c.source, c.flags)), c.text) << c.source;
    // Comparing 21 characters stops after #103, so the last digit of the error number is left
    // open.
    EXPECT_EQ(regExpCall("toString", object({})->toAtom()).substr(0, 21), "TypeError: Error #103");
    EXPECT_EQ(regExpCall("exec", str("x")).substr(0, 21), "TypeError: Error #103");

    const Atom flagged = regexp("a", "gimsx");
    for (const char* getter : {"global", "ignoreCase", "multiline", "dotall", "extended"})
        EXPECT_EQ(textOf(property(flagged, getter)), "true") << getter;
}

TEST_F(RegExpClassTest, ExecAnswersAnArrayWithIndexInputAndNamedGroups)
{
    const Atom date = regexp("(?P<year>\\d{4})-(\\d\\d)");
    EXPECT_EQ(regExpCall("exec", date, {str("on 2026-12")}), "[2026-12,2026,12]@3 in on 2026-12");
    // The é is one character though two bytes in UTF-8, so the year begins at 2, not 3.
    const Atom match = execResult(date, str("é 1999-01"));
    EXPECT_EQ(textOf(property(match, "year")), "1999");
    EXPECT_EQ(textOf(property(match, "index")), "2");

    const Atom null = regexp("^nu");
    // An explicit null is converted to the text null, which ^nu matches. A missing argument acts
    // as an empty subject: ^nu finds nothing in it and ^$ matches at 0.
    EXPECT_EQ(regExpCall("exec", null, {nullObjectAtom}), "[nu]@0 in null");
    EXPECT_EQ(regExpCall("exec", null), "null");
    EXPECT_EQ(regExpCall("exec", regexp("^$")), "[]@0 in ");
}

TEST_F(RegExpClassTest, LastIndexMovesOnlyForGlobalExpressions)
{
    const Atom global = regexp("o", "g");
    // exec and test share lastIndex. In foo the matches are at 1 and 2, so it goes to 2, then 3;
    // the third search fails and resets it to 0, and the fourth finds the first o again.
    const struct Step {
        const char* function;
        const char* answer;
        int32_t lastIndex;
    } steps[] = {
        {"exec", "[o]@1 in foo", 2}, {"test", "true", 3}, {"exec", "null", 0}, {"test", "true", 2},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(regExpCall(s.function, global, {str("foo")}), s.answer) << s.function;
        EXPECT_EQ(lastIndex(global), s.lastIndex) << s.function;
    }
    const Atom once = regexp("o");
    EXPECT_EQ(regExpCall("test", once, {str("foo")}), "true");
    EXPECT_EQ(regExpCall("test", once, {str("bar")}), "false");
    EXPECT_EQ(lastIndex(once), 0);

    // A global match stops at an empty match and leaves lastIndex one past
    // where it found it when the matches did not move it (Node differs).
    const Atom empty = regexp("x*", "g");
    EXPECT_EQ(stringCall("match", "abc", {empty}), "[]");
    // The empty match is found at 0, so lastIndex is 0 + 1.
    EXPECT_EQ(lastIndex(empty), 1);
}

TEST_F(RegExpClassTest, StringMethodsUseTheRegExpTheyAreGiven)
{
    std::vector<std::string> calls;
    // Stores its arguments, joined by commas, and replaces each match with #. Slot 0 is the
    // receiver and is left out.
    const Atom replacer = function([&](int32_t argc, Atom* argv) {
        std::string call;
        for (int32_t i = 1; i <= argc; ++i)
            call += (i > 1 ? "," : "") + textOf(argv[i]);
        calls.push_back(call);
        return str("#");
    });
    // match and search read a string argument as a pattern, so "." is found at 0 in a.b, while
    // replace and split take it literally. In the template row $1 and $& give b, $` gives a, $'
    // gives cb, $$ gives $, and $2 stays as written because there is only one group. A split limit
    // counts captured pieces too: limit 2 leaves [a,1].
    const struct Case {
        const char* method;
        const char* subject;
        std::vector<Atom> args;
        const char* answer;
    } cases[] = {
        {"match", "a1b22", {regexp("\\d+", "g")}, "[1,22]"},
        {"match", "a1b22", {regexp("(\\d)(\\d)")}, "[22,2,2]@3 in a1b22"},
        {"match", "a1b22", {str("\\d")}, "[1]@1 in a1b22"},
        {"search", "éa.b", {regexp("\\.")}, "2"},
        {"search", "a.b", {str(".")}, "0"},
        {"replace", "abcb", {regexp("(b)"), str("[$1$&$`$'$$$2]")}, "a[bbacb$$2]cb"},
        {"replace", "abcb", {regexp("b", "g"), str("-")}, "a-c-"},
        // A text pattern inserts its replacement literally (Node differs).
        {"replace", "abcb", {str("b"), str("$&")}, "a$&cb"},
        {"replace", "éab", {regexp("(a)(x)?", "g"), replacer}, "é#b"},
        {"split", "a1b2c", {regexp("(\\d)")}, "[a,1,b,2,c]"},
        {"split", "a1b2c", {regexp("\\d"), n(2)}, "[a,b]"},
        {"split", "a1b2c", {regexp("(\\d)"), n(2)}, "[a,1]"},
        {"split", "abc", {regexp("")}, "[a,b,c]"},
        {"split", "a.b", {str(".")}, "[a,b]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stringCall(c.method, c.subject, c.args), c.answer) << c.method << " " << c.subject;
    // Character positions, groups that took no part as empty strings (Node
    // gives undefined).
    EXPECT_EQ(calls, (std::vector<std::string>{"a,a,,1,éab"}));
}

} // namespace
} // namespace razuvez
