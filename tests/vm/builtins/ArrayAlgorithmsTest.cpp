#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/builtins/ArrayScriptFixture.h"

namespace razuvez {
namespace {

const char* const kMethodWithThis =
    "TypeError: Error #1510: When the callback argument is a method of a class, the optional this argument must be "
    "null.";

// The functions on Array.prototype on arrays and on array-likes, as `call`
// and `apply` reach them. Node agrees with the tables but where
// node_array_algorithms.js (beside this file) says it differs on purpose.
class ArrayAlgorithmsTest : public ArrayScriptFixture {
protected:
    // An object with a length and the elements given (holes left out).
    VmObject* arrayLike(const std::vector<Atom>& values)
    {
        VmObject* o = object({{"length", n(int64_t(values.size()))}});
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i] != kHole)
                o->setByIndex(uint32_t(i), values[i]);
        }
        return o;
    }
    ArrayObject* sparse(const std::vector<Atom>& values)
    {
        ArrayObject* a = array(values);
        a->convertToSparse();
        return a;
    }
    // The owner's AS3 push, which takes any arguments.
    Atom methodClosure(ArrayObject* owner)
    {
        const Multiname push(atomNamespace(globalProperty("AS3")), core->internCString("push"));
        return toplevel->readProperty(owner->toAtom(), &push, owner->dispatchTable());
    }
};

TEST_F(ArrayAlgorithmsTest, JoinGivesEmptyFieldsForHolesUndefinedAndNull)
{
    const struct Case {
        const char* what;
        std::vector<Atom> values;
        std::vector<Atom> args;
        const char* joined;
    } cases[] = {
        {"a hole", {n(1), kHole, n(3)}, {}, "1,,3"},
        {"undefined and null", {n(1), undefinedAtom, nullObjectAtom, n(3)}, {}, "1,,,3"},
        {"a null separator", {n(1), n(2)}, {nullObjectAtom}, "1null2"},
        {"an undefined separator", {n(1), n(2)}, {undefinedAtom}, "1,2"},
        {"empty", {}, {}, ""},
        {"nested", {n(1), kHole}, {str("-")}, "1-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textOf(callPrototype("join", array(c.values)->toAtom(), c.args)), c.joined) << c.what;
        EXPECT_EQ(textOf(callPrototype("join", arrayLike(c.values)->toAtom(), c.args)), c.joined) << c.what;
    }
    EXPECT_EQ(textOf(callPrototype("toString", array({n(1), array({n(2), n(3)})->toAtom()})->toAtom())), "1,2,3");
    EXPECT_EQ(raisedBy("toString", arrayLike({n(1)})->toAtom()).substr(0, 21), "TypeError: Error #103");
    EXPECT_EQ(raisedBy("toLocaleString", n(5)).substr(0, 21), "TypeError: Error #103");
    const Atom inner = array({nullObjectAtom, kHole})->toAtom();
    EXPECT_EQ(textOf(callPrototype("toLocaleString", array({inner, kHole, undefinedAtom, inner})->toAtom())), ",,,,,");
}

TEST_F(ArrayAlgorithmsTest, ConcatKeepsDenseHolesAndReadsSparseOnesAsUndefined)
{
    const Atom nested = array({n(6)})->toAtom();
    const Atom result =
        callPrototype("concat", array({n(1), n(2)})->toAtom(), {n(3), array({n(4), n(5)})->toAtom(), array({nested})->toAtom()});
    EXPECT_EQ(elements(result), "1|2|3|4|5|6");
    EXPECT_EQ(atomObject(result)->getByIndex(5), nested);

    EXPECT_EQ(elements(callPrototype("concat", array({n(1), kHole, n(3)})->toAtom())), "1|_|3");
    EXPECT_EQ(elements(callPrototype("concat", sparse({n(1), kHole, n(3)})->toAtom())), "1|undefined|3");
    EXPECT_EQ(elements(callPrototype("concat", array({})->toAtom(), {nullObjectAtom, undefinedAtom})), "null|undefined");
    // A receiver that is no array adds nothing but room.
    EXPECT_EQ(elements(callPrototype("concat", arrayLike({n(7), n(8)})->toAtom(), {n(1)})), "1");
}

TEST_F(ArrayAlgorithmsTest, SliceAndSpliceClampTheirPositions)
{
    const struct SliceCase {
        std::vector<Atom> args;
        const char* sliced;
    } slices[] = {
        {{n(-2)}, "2|3"},
        {{n(2), n(1)}, ""},
        {{number(1.9)}, "2|3"},
        {{number(NAN)}, "1|2|3"},
        {{n(-10), n(10)}, "1|2|3"},
        {{n(0), number(4294967296.0)}, "1|2|3"},
    };
    for (const SliceCase& c : slices) {
        EXPECT_EQ(elements(callPrototype("slice", array({n(1), n(2), n(3)})->toAtom(), c.args)), c.sliced);
        EXPECT_EQ(elements(callPrototype("slice", arrayLike({n(1), n(2), n(3)})->toAtom(), c.args)), c.sliced);
    }

    const struct SpliceCase {
        const char* what;
        std::vector<Atom> args;
        const char* removed;
        const char* left;
    } splices[] = {
        {"no arguments", {}, "undefined", "1|2|3"},
        {"from 1", {n(1)}, "2|3", "1"},
        {"2^32 to delete", {n(0), number(4294967296.0)}, "", "1|2|3"},
        {"the last by two", {n(-1), n(1), str("x"), str("y")}, "3", "1|2|x|y"},
        {"a negative count", {n(1), n(-1), str("x")}, "", "1|x|2|3"},
        {"the middle by nothing", {n(1), n(1)}, "2", "1|3"},
        {"past the end", {n(9), n(1), str("x")}, "", "1|2|3|x"},
    };
    for (const SpliceCase& c : splices) {
        ArrayObject* a = array({n(1), n(2), n(3)});
        EXPECT_EQ(elements(callPrototype("splice", a->toAtom(), c.args)), c.removed) << c.what;
        EXPECT_EQ(elements(a->toAtom()), c.left) << c.what;
        VmObject* o = arrayLike({n(1), n(2), n(3)});
        EXPECT_EQ(elements(callPrototype("splice", o->toAtom(), c.args)), c.removed) << c.what << " (array-like)";
        EXPECT_EQ(elements(o->toAtom()), c.left) << c.what << " (array-like)";
    }
}

TEST_F(ArrayAlgorithmsTest, IndexOfIsStrictAndClampsItsStart)
{
    const Atom values = array({n(1), str("1"), n(1)})->toAtom();
    const struct Case {
        const char* function;
        std::vector<Atom> args;
        int64_t found;
    } cases[] = {
        {"indexOf", {str("1")}, 1},
        {"indexOf", {n(1), n(1)}, 2},
        {"indexOf", {n(1), n(-1)}, 2},
        {"indexOf", {n(1), n(3)}, -1},
        {"indexOf", {number(1.0)}, 0},
        {"lastIndexOf", {n(1)}, 2},
        {"lastIndexOf", {n(1), n(1)}, 0},
        {"lastIndexOf", {n(1), n(-10)}, 0},
        {"lastIndexOf", {str("1"), n(-10)}, -1},
        {"lastIndexOf", {n(2)}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callPrototype(c.function, values, c.args), n(c.found)) << c.function << " " << c.found;
    EXPECT_EQ(callPrototype("indexOf", n(5), {n(5)}), n(-1));
}

TEST_F(ArrayAlgorithmsTest, CallbacksCountOnlyTheTrueAnswer)
{
    std::vector<std::string> seen;
    Atom answer = trueAtom;
    const Atom callback = function([&](int32_t argc, Atom* argv) {
        seen.push_back(textOf(argv[1]) + "@" + textOf(argv[2]) + (argc == 3 ? "" : "?"));
        return answer;
    });
    const Atom values = array({str("a"), kHole, str("c")})->toAtom();
    const struct Case {
        const char* function;
        Atom answer;
        const char* result;
        size_t calls;
    } cases[] = {
        {"every", trueAtom, "true", 3},
        {"every", n(1), "false", 1},
        {"some", str("yes"), "false", 3},
        {"some", trueAtom, "true", 1},
        {"filter", trueAtom, "a|undefined|c", 3},
        {"filter", n(1), "", 3},
        {"map", n(7), "7|7|7", 3},
        {"forEach", trueAtom, "undefined", 3},
    };
    for (const Case& c : cases) {
        seen.clear();
        answer = c.answer;
        EXPECT_EQ(elements(callPrototype(c.function, values, {callback})), c.result) << c.function;
        EXPECT_EQ(seen.size(), c.calls) << c.function;
    }
    seen.clear();
    answer = trueAtom;
    callPrototype("forEach", values, {callback});
    EXPECT_EQ(seen, (std::vector<std::string>{"a@0", "undefined@1", "c@2"}));
}

TEST_F(ArrayAlgorithmsTest, AMethodCallbackTakesNoThisObjectButInMap)
{
    ArrayObject* owner = array({n(1)});
    const Atom method = methodClosure(owner);
    ASSERT_TRUE(isObjectAtom(method) && atomObject(method)->asMethodClosure());
    const Atom values = array({n(1)})->toAtom();
    for (const char* f : {"every", "filter", "forEach", "some"}) {
        EXPECT_EQ(raisedBy(f, values, {method, undefinedAtom}), kMethodWithThis) << f;
        EXPECT_EQ(raisedBy(f, values, {method, owner->toAtom()}), kMethodWithThis) << f;
        EXPECT_EQ(raisedBy(f, values, {method, nullObjectAtom}), "") << f;
        EXPECT_EQ(raisedBy(f, values, {method}), "") << f;
    }
    EXPECT_EQ(raisedBy("map", values, {method, undefinedAtom}), "");
    EXPECT_EQ(callPrototype("every", n(5), {method}), trueAtom);
}

TEST_F(ArrayAlgorithmsTest, EndsOfArrayLikes)
{
    VmObject* pushed = object({{"length", str("2")}});
    EXPECT_EQ(callPrototype("push", pushed->toAtom(), {str("x")}), n(3));
    EXPECT_EQ(elements(pushed->toAtom()), "_|_|x");

    VmObject* unshifted = arrayLike({str("a"), kHole});
    EXPECT_EQ(callPrototype("unshift", unshifted->toAtom(), {str("x"), str("y")}), n(4));
    EXPECT_EQ(elements(unshifted->toAtom()), "x|y|a|_");

    ArrayObject* a = array({str("a"), str("b")});
    EXPECT_EQ(callPrototype("unshift", a->toAtom(), {str("x")}), n(3));
    EXPECT_EQ(elements(a->toAtom()), "x|a|b");

    const struct Case {
        const char* function;
        const char* answer;
        const char* left;
    } cases[] = {
        {"pop", "c", "a|_"},
        {"shift", "a", "undefined|c"},
        {"reverse", "c|_|a", "c|_|a"},
    };
    for (const Case& c : cases) {
        VmObject* o = arrayLike({str("a"), kHole, str("c")});
        EXPECT_EQ(elements(callPrototype(c.function, o->toAtom())), c.answer) << c.function;
        EXPECT_EQ(elements(o->toAtom()), c.left) << c.function;
    }
    EXPECT_EQ(callPrototype("pop", n(5)), undefinedAtom);
    EXPECT_EQ(callPrototype("reverse", n(5)), n(5));
}

} // namespace
} // namespace razuvez
