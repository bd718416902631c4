#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "vm/builtins/ArrayScriptFixture.h"
#include "vm/builtins/ArraySorter.h"

namespace razuvez {
namespace {

constexpr int64_t kCaseInsensitive = 1;
constexpr int64_t kDescending = 2;
constexpr int64_t kUniqueSort = 4;
constexpr int64_t kReturnIndexedArray = 8;
constexpr int64_t kNumeric = 16;

const char* const kNotANumber = "TypeError: Error #1034: Type Coercion failed: cannot convert undefined to Number.";

// Array.prototype.sort and sortOn on arrays and array-likes in a started core.
// The rows the language shares with Node agree with node_array_algorithms.js.
class ArraySortTest : public ArrayScriptFixture {
protected:
    // An object's "x" (and "y" when it has one) in braces, other values as text.
    std::string keyed(Atom value)
    {
        if (!isObjectAtom(value))
            return textOf(value);
        VmObject* o = atomObject(value);
        std::string text = "{" + textOf(property(value, "x"));
        if (o->hasByAtom(core->internCString("y")->toAtom()))
            text += "," + textOf(property(value, "y"));
        return text + "}";
    }
    std::string keyedElements(ArrayObject* a)
    {
        std::string joined;
        for (uint32_t i = 0; i < a->getLength(); ++i)
            joined += (i ? "|" : "") + (a->hasByIndex(i) ? keyed(a->getByIndex(i)) : std::string("_"));
        return joined;
    }
    Atom xObject(Atom x) { return object({{"x", x}})->toAtom(); }

    // An object whose "length" is the value and that holds no elements.
    Atom arrayLike(double length) { return object({{"length", number(length)}})->toAtom(); }
};

TEST_F(ArraySortTest, OptionsOrderTheElementsUndefinedAndHolesLast)
{
    const struct Case {
        const char* what;
        std::vector<Atom> values;
        std::vector<Atom> args;
        const char* sorted;
    } cases[] = {
        {"strings by default", {n(3), undefinedAtom, n(1), kHole, n(2)}, {}, "1|2|3|undefined|_"},
        {"numbers as strings", {n(10), n(9), n(1)}, {}, "1|10|9"},
        {"NUMERIC", {n(10), n(9), n(1)}, {n(kNumeric)}, "1|9|10"},
        {"NUMERIC | DESCENDING", {n(10), n(9), n(1)}, {n(kNumeric | kDescending)}, "10|9|1"},
        {"NaN last", {n(1), number(NAN), n(0)}, {n(kNumeric)}, "0|1|NaN"},
        {"doubles and integers", {number(2.5), n(-3), number(-INFINITY), n(2)}, {n(kNumeric)}, "-Infinity|-3|2|2.5"},
        {"code-unit order", {str("b"), str("C"), str("a")}, {}, "C|a|b"},
        {"CASEINSENSITIVE", {str("b"), str("C"), str("a")}, {n(kCaseInsensitive)}, "a|b|C"},
        {"DESCENDING strings", {str("b"), str("C"), str("a")}, {n(kDescending)}, "b|a|C"},
        {"a hole in the middle", {n(2), kHole, n(1)}, {n(kDescending)}, "2|1|_"},
        {"NUMERIC over texts of numbers", {str("10"), n(9), number(1.5)}, {n(kNumeric)}, "1.5|9|10"},
        {"NUMERIC | DESCENDING, mixed", {str("10"), n(9), number(1.5)}, {n(kNumeric | kDescending)}, "10|9|1.5"},
        {"equal first units", {str("ABCDz"), str("abcda"), str("abc")}, {n(kCaseInsensitive)}, "abc|abcda|ABCDz"},
        {"equal first eight units", {str("abcdefghZ"), str("abcdefgh"), str("abcdefghA")}, {},
         "abcdefgh|abcdefghA|abcdefghZ"},
        {"objects by their text", {n(3), array({n(1), n(0)})->toAtom(), n(2)}, {}, "1,0|2|3"},
        {"wide and narrow texts", {str("\xE2\x82\xAC"), str("z"), str("\xC3\xA9")}, {}, "z|\xC3\xA9|\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        ArrayObject* a = array(c.values);
        const Atom answer = callPrototype("sort", a->toAtom(), c.args);
        EXPECT_EQ(answer, a->toAtom()) << c.what;
        EXPECT_EQ(elements(answer), c.sorted) << c.what;
        EXPECT_EQ(a->getLength(), c.values.size()) << c.what;
    }
}

TEST_F(ArraySortTest, UniqueSortAndIndexedArrayLeaveTheArrayAlone)
{
    ArrayObject* repeated = array({n(2), n(1), n(2)});
    EXPECT_EQ(callPrototype("sort", repeated->toAtom(), {n(kUniqueSort)}), n(0));
    EXPECT_EQ(elements(repeated->toAtom()), "2|1|2");

    ArrayObject* distinct = array({n(2), n(1)});
    EXPECT_EQ(callPrototype("sort", distinct->toAtom(), {n(kUniqueSort)}), distinct->toAtom());
    EXPECT_EQ(elements(distinct->toAtom()), "1|2");

    ArrayObject* values = array({n(30), n(10), n(20)});
    const Atom positions = callPrototype("sort", values->toAtom(), {n(kReturnIndexedArray)});
    EXPECT_EQ(elements(positions), "1|2|0");
    EXPECT_EQ(elements(values->toAtom()), "30|10|20");
}

TEST_F(ArraySortTest, ArgumentsThatAreNeitherFunctionNorNumberAreRefused)
{
    const char* const notAFunction = "TypeError: Error #1034: Type Coercion failed: cannot convert ";
    const struct Case {
        const char* what;
        std::vector<Atom> args;
        std::string raised;
    } cases[] = {
        {"null", {nullObjectAtom}, std::string(notAFunction) + "null to Function."},
        {"undefined", {undefinedAtom}, std::string(notAFunction) + "undefined to Function."},
        {"a string", {str("x")}, std::string(notAFunction) + "\"x\" to Function."},
        {"NUMERIC over undefined", {n(kNumeric)}, kNotANumber},
        {"NUMERIC over a hole", {n(kNumeric)}, kNotANumber},
    };
    for (const Case& c : cases) {
        const bool hole = std::string(c.what).find("hole") != std::string::npos;
        ArrayObject* a = array({n(1), hole ? kHole : undefinedAtom});
        const std::string before = elements(a->toAtom());
        EXPECT_EQ(raisedBy("sort", a->toAtom(), c.args), c.raised) << c.what;
        EXPECT_EQ(elements(a->toAtom()), before) << c.what;
    }
    const Atom f = function([](int32_t, Atom*) { return n(0); });
    EXPECT_EQ(raisedBy("sort", array({n(1)})->toAtom(), {f, str("x")}),
              std::string(notAFunction) + "\"x\" to Number.");
}

TEST_F(ArraySortTest, ComparisonFunctionsAndTheirFractionalAnswers)
{
    // a - b scaled below 1: only the sign tells the order.
    const Atom scaled = function([this](int32_t, Atom* argv) {
        return number(double(atomInt(argv[1]) - atomInt(argv[2])) / 10);
    });
    ArrayObject* modern = array({n(3), n(1), n(2)});
    callPrototype("sort", modern->toAtom(), {scaled});
    EXPECT_EQ(elements(modern->toAtom()), "1|2|3");

    ArrayObject* descending = array({n(3), n(1), n(2)});
    callPrototype("sort", descending->toAtom(), {scaled, n(kDescending)});
    EXPECT_EQ(elements(descending->toAtom()), "3|2|1");

    // Older content truncates the answer: everything compares equal.
    ArrayObject* legacy = array({n(3), n(1), n(2)});
    std::vector<Atom> args{scaled};
    ArrayObject* argArray = array(args);
    ArraySorter::sort(toplevel, legacy->toAtom(), argArray, 0);
    EXPECT_EQ(elements(legacy->toAtom()), "3|1|2");

    // The receiver of the comparison function is the sorted object.
    Atom receiver = 0;
    const Atom noting = function([&receiver](int32_t, Atom* argv) {
        receiver = argv[0];
        return n(0);
    });
    ArrayObject* noted = array({n(1), n(2)});
    callPrototype("sort", noted->toAtom(), {noting});
    EXPECT_EQ(receiver, noted->toAtom());
}

TEST_F(ArraySortTest, IntegersFarApartKeepTheirOrderForOlderContent)
{
    const int64_t big = int64_t(1) << 30;
    ArrayObject* values = array({n(big), n(5), n(-big), n(-5)});
    ArraySorter::sort(toplevel, values->toAtom(), array({n(kNumeric)}), 0);
    EXPECT_EQ(elements(values->toAtom()), "-1073741824|-5|5|1073741824");
}

TEST_F(ArraySortTest, SortOnOneFieldPlacesObjectsThenOtherValuesThenHoles)
{
    ArrayObject* a = array({xObject(n(3)), n(5), xObject(n(1)), kHole, xObject(n(2)), str("s")});
    callPrototype("sortOn", a->toAtom(), {str("x")});
    const std::string sorted = keyedElements(a);
    EXPECT_EQ(sorted.substr(0, 11), "{1}|{2}|{3}");
    EXPECT_TRUE(sorted == "{1}|{2}|{3}|5|s|_" || sorted == "{1}|{2}|{3}|s|5|_") << sorted;

    ArrayObject* numeric = array({xObject(n(10)), xObject(n(9))});
    callPrototype("sortOn", numeric->toAtom(), {str("x"), n(kNumeric)});
    EXPECT_EQ(keyedElements(numeric), "{9}|{10}");
    callPrototype("sortOn", numeric->toAtom(), {str("x"), n(kNumeric | kDescending)});
    EXPECT_EQ(keyedElements(numeric), "{10}|{9}");
}

TEST_F(ArraySortTest, SortOnFieldsWithTheirOwnOptions)
{
    auto xy = [this](Atom x, const char* y) {
        VmObject* o = object({{"y", str(y)}});
        if (x != undefinedAtom)
            o->setByAtom(core->internCString("x")->toAtom(), x);
        return o->toAtom();
    };
    const Atom names = array({str("x"), str("y")})->toAtom();

    ArrayObject* a = array({xy(n(10), "b"), xy(undefinedAtom, "z"), xy(n(9), "a"), xy(n(10), "a")});
    callPrototype("sortOn", a->toAtom(), {names, array({n(kNumeric), n(0)})->toAtom()});
    EXPECT_EQ(keyedElements(a), "{9,a}|{10,a}|{10,b}|{undefined,z}");

    // Options of another length than the names: every field compares as strings.
    ArrayObject* b = array({xy(n(9), "a"), xy(n(10), "a")});
    callPrototype("sortOn", b->toAtom(), {names, array({n(kNumeric)})->toAtom()});
    EXPECT_EQ(keyedElements(b), "{10,a}|{9,a}");

    ArrayObject* oneName = array({xObject(n(9)), xObject(n(10))});
    callPrototype("sortOn", oneName->toAtom(), {array({str("x")})->toAtom(), array({n(kNumeric), n(0)})->toAtom()});
    EXPECT_EQ(keyedElements(oneName), "{10}|{9}");
}

TEST_F(ArraySortTest, SortOnUniqueSortComparesUnreadKeysAsUndefined)
{
    const struct Case {
        const char* what;
        Atom x;
        bool answersZero;
    } cases[] = {
        {"a key that reads null", str("null"), false},
        {"a key that reads undefined", str("undefined"), true},
        {"a key of its own", n(1), false},
    };
    for (const Case& c : cases) {
        ArrayObject* a = array({xObject(c.x), n(5)});
        const Atom answer = callPrototype("sortOn", a->toAtom(), {str("x"), n(kUniqueSort)});
        EXPECT_EQ(answer == n(0), c.answersZero) << c.what;
    }
}

TEST_F(ArraySortTest, LongArraysSortLikeShortOnes)
{
    std::mt19937 random(15);
    for (uint32_t length : {3u, 999u, 1000u, 1001u, 5000u}) {
        std::vector<Atom> values;
        std::vector<std::string> expected;
        for (uint32_t i = 0; i < length; ++i) {
            const int64_t value = int64_t(random() % 2001) - 1000;
            values.push_back(n(value));
            expected.push_back(std::to_string(value));
        }
        values.push_back(undefinedAtom);
        values.push_back(kHole);
        std::sort(expected.begin(), expected.end());
        ArrayObject* a = array(values);
        callPrototype("sort", a->toAtom());
        ASSERT_EQ(a->getLength(), length + 2);
        for (uint32_t i = 0; i < length; ++i)
            ASSERT_EQ(textOf(a->getByIndex(i)), expected[i]) << "length " << length << " at " << i;
        EXPECT_EQ(a->getByIndex(length), undefinedAtom);
        EXPECT_TRUE(a->hasByIndex(length));
        EXPECT_FALSE(a->hasByIndex(length + 1));
    }
}

TEST_F(ArraySortTest, RandomValuesComeOutAsAnOrderedPermutation)
{
    std::mt19937 random(1234);
    for (int round = 0; round < 20; ++round) {
        const uint32_t length = 1 + random() % 1500;
        std::vector<double> numbers;
        std::vector<std::string> texts;
        for (uint32_t i = 0; i < length; ++i) {
            numbers.push_back(random() % 4 == 0 ? double(int32_t(random() % 100)) : double(random() % 100000) / 7);
            texts.push_back(std::string(1 + random() % 3, char('a' + random() % 5)));
        }
        std::vector<Atom> numberAtoms;
        std::vector<Atom> textAtoms;
        for (uint32_t i = 0; i < length; ++i) {
            numberAtoms.push_back(number(numbers[i]));
            textAtoms.push_back(str(texts[i].c_str()));
        }
        ArrayObject* byNumber = array(numberAtoms);
        ArrayObject* byText = array(textAtoms);
        callPrototype("sort", byNumber->toAtom(), {n(kNumeric)});
        callPrototype("sort", byText->toAtom());
        std::sort(numbers.begin(), numbers.end());
        std::sort(texts.begin(), texts.end());
        for (uint32_t i = 0; i < length; ++i) {
            ASSERT_EQ(core->convertToNumber(byNumber->getByIndex(i)), numbers[i]) << round << " at " << i;
            ASSERT_EQ(textOf(byText->getByIndex(i)), texts[i]) << round << " at " << i;
        }
    }
}

TEST_F(ArraySortTest, AThrowingComparisonLeavesTheObjectAndTheScratchMemory)
{
    for (uint32_t length : {10u, 2000u}) {
        std::vector<Atom> values;
        for (uint32_t i = 0; i < length; ++i)
            values.push_back(n(length - i));
        ArrayObject* a = array(values);
        const std::string before = elements(a->toAtom());
        const char* const top = gc->scratchStack().mark().top;
        int calls = 0;
        const Atom throwing = function([this, &calls](int32_t, Atom*) -> Atom {
            if (++calls == 50)
                core->throwValue(str("stop"));
            return n(-1);
        });
        EXPECT_EQ(raisedBy("sort", a->toAtom(), {throwing}), "stop") << length;
        EXPECT_EQ(elements(a->toAtom()), before) << length;
        EXPECT_EQ(gc->scratchStack().mark().top, top) << length;
    }
}

TEST_F(ArraySortTest, ArrayLikesSortThroughTheirIndexedProperties)
{
    VmObject* o = object({{"length", n(3)}, {"0", str("c")}, {"2", str("a")}});
    callPrototype("sort", o->toAtom());
    EXPECT_EQ(elements(o->toAtom()), "a|c|_");
    EXPECT_EQ(callPrototype("sort", n(5)), undefinedAtom);
}

TEST_F(ArraySortTest, LengthsPastTheValueListRaiseMemoryError)
{
    const std::string outOfMemory = "Error #1000";
    const struct Case {
        const char* what;
        double length;
        bool raises;
    } cases[] = {
        {"2^27", 134217728.0, true},
        {"2^28 - 1", 268435455.0, true},
        {"2^28: given back unsorted", 268435456.0, false},
    };
    for (const Case& c : cases) {
        const Atom o = arrayLike(c.length);
        const std::string raised = raisedBy("sort", o);
        EXPECT_EQ(raised.find(outOfMemory) != std::string::npos, c.raises) << c.what << ": " << raised;
        EXPECT_EQ(raised.empty(), !c.raises) << c.what;
    }
    ArrayObject* names = array({});
    names->setLength(268435456u);
    const std::string raised = raisedBy("sortOn", array({xObject(n(1))})->toAtom(), {names->toAtom()});
    EXPECT_NE(raised.find(outOfMemory), std::string::npos) << raised;
}

} // namespace
} // namespace razuvez
