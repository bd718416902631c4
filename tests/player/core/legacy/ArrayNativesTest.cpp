// The Array natives of class 252 through ASnative: the constructor, the
// element methods' edge cases as a table, and the sort engine: the orders
// Node's sort gives for the same comparisons (ArraySortCases.h, written by
// make_array_sort_cases.js), the option bits, UNIQUESORT and
// RETURNINDEXEDARRAY, sortOn with its option arrays, and sorted and reversed
// input of a size a naive quicksort could not take, and a comparison that
// empties the array and collects while the sort still holds its elements.

#include "../PlayerFixture.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "ArraySortCases.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/array/ArrayNatives.h"
#include "player/core/legacy/array/ArraySort.h"
#include "player/core/util/NumberText15.h"
#include "player/core/util/ZephylString16.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

constexpr uint32_t kArrayClass = 252;

class ArrayNativesTest;

// The comparison of the collecting sort: by the elements' "n", emptying the
// array and collecting on its first call.
struct CollectingComparison {
    // The call handler is a bare function with no state of its own, so the running test leaves the
    // fixture and the array here for it. Both pointers are borrowed and must be set anew before a
    // sort that uses the handler.
    ArrayNativesTest* fixture = nullptr;
    ScriptObject* array = nullptr;
    // Zero marks the first call, the one that empties and collects; a final count above 1 shows
    // that the sort went on comparing afterwards.
    int32_t calls = 0;
} g_collecting;

void compareAfterCollecting(NativeCallInfo* call);

class ArrayNativesTest : public PlayerFixture {
    // The handler works on the fixture through a pointer, so it needs the access that a member
    // has.
    friend void compareAfterCollecting(NativeCallInfo* call);

protected:
    // A version 7 root movie, whose undefined reads "undefined" as the
    // Node tables have it.
    void SetUp() override
    {
        // The base set-up runs first, so nothing it does can overwrite the two movie settings
        // below.
        PlayerFixture::SetUp();
        movie.version = 7;
        movie.undefinedAsText = true;
    }

    void TearDown() override
    {
        // The slots give up their values one by one before the vector drops them, and all of it
        // happens before the base teardown.
        for (ScriptAtom& slot : m_kept)
            slot.clear();
        m_kept.clear();
        PlayerFixture::TearDown();
    }

    // Holds a value in a slot until TearDown and hands the same value back, so that a creating
    // expression can be wrapped in place. The slot begins as undefined and takes its value through
    // assign, the counterpart of the clear in TearDown.
    ScriptAtom kept(ScriptAtom value)
    {
        m_kept.emplace_back(ScriptAtom::undefined());
        m_kept.back().assign(value);
        return value;
    }

    // Makes a fresh native function for the method index and calls it on the receiver. Function
    // and result both go into kept slots, so a result stays held while the test reads it. The
    // arguments come in as a copy, so a native that writes to its argument slots leaves the
    // callers' case tables as they were.
    ScriptAtom call(uint32_t method, ScriptAtom receiver, std::vector<ScriptAtom> arguments = {}, bool construct = false)
    {
        ScriptAtom function = ScriptAtom::undefined();
        NativeClassIdTable::newNativeFunction(*player, kArrayClass, method, false, function);
        kept(function);
        return kept(function.asObject()->call(receiver, arguments.data(), int32_t(arguments.size()), construct));
    }

    ScriptAtom text(const std::string& units) { return ScriptAtom::fromStringChars(ZephylString16::fromCString(*player, units.c_str(), 7)); }
    ScriptAtom number(double x) { return ScriptAtom::fromDouble(*player, x); }

    // A JSON array of numbers, texts, null, booleans and "$undefined".
    ScriptAtom fromJson(const std::string& json)
    {
        // The parser takes the flat, well-formed texts of the case tables: it checks no syntax,
        // reads no nested arrays and expects no blanks. The array is kept before the first push,
        // since making the elements may allocate.
        const ScriptAtom array = kept(ScriptAtom::newArray(*player));
        size_t i = 1;
        while (i < json.size() && json[i] != ']') {
            if (json[i] == '"') {
                std::string s;
                // A backslash makes the next character literal, so an escaped quote gives a quote,
                // but an escaped n gives the letter n. The loop stops on the closing quote, which
                // the step after it passes.
                for (++i; json[i] != '"'; ++i)
                    s += json[i] == '\\' ? json[++i] : json[i];
                ++i;
                // JSON has no undefined, so this one text stands for it, and toJson writes the
                // same mark back.
                array.asObject()->push(s == "$undefined" ? ScriptAtom::undefined() : text(s), 0);
            } else if (json.compare(i, 4, "null") == 0) {
                array.asObject()->push(ScriptAtom::null(), 0);
                i += 4;
            } else if (json.compare(i, 4, "true") == 0) {
                array.asObject()->push(ScriptAtom::fromBool(true), 0);
                i += 4;
            } else if (json.compare(i, 5, "false") == 0) {
                array.asObject()->push(ScriptAtom::fromBool(false), 0);
                i += 5;
            } else {
                // strtod reports where the number ended, and parsing resumes there: in [1.5,2] it
                // starts at index 1 and stops at 4, on the comma.
                char* end = nullptr;
                array.asObject()->push(number(std::strtod(json.c_str() + i, &end)), 0);
                i = size_t(end - json.c_str());
            }
            if (json[i] == ',')
                ++i;
        }
        return array;
    }

    std::string toJson(ScriptAtom array)
    {
        // Writes the form that fromJson reads. Texts go out without escapes, so a round trip holds
        // for texts free of quotes and backslashes. Whatever is not a number, undefined, null or a
        // boolean is written as its text.
        std::string out = "[";
        ScriptObject* o = array.asObject();
        for (int32_t i = 0, n = o->getLength(); i < n; ++i) {
            const ScriptAtom v = o->getAt(i).seen();
            if (i)
                out += ",";
            char digits[kNumberText15Size];
            if (v.isNumeric())
                out += formatNumber15(v.toNumber(*player), digits);
            else if (v.isUndefined())
                out += "\"$undefined\"";
            else if (v.valueKind() == ScriptAtom::kNullKind)
                out += "null";
            else if (v.valueKind() == ScriptAtom::kBooleanKind)
                out += v == ScriptAtom::fromBool(true) ? "true" : "false";
            else
                out += "\"" + utf8(v) + "\"";
        }
        return out + "]";
    }

    static std::string utf8(ScriptAtom value)
    {
        // The copy belongs to the caller, so it is moved into a string and released with
        // systemFree. A null copy reads as the empty text.
        char* copy = value.toUtf8Copy();
        std::string out = copy ? copy : "";
        TVgc::systemFree(copy);
        return out;
    }

private:
    std::vector<ScriptAtom> m_kept;
};

TEST_F(ArrayNativesTest, SortsAsNodeDoes)
{
    for (const ArraySortCase& c : kArraySortCases) {
        const ScriptAtom array = fromJson(c.input);
        // The round trip is checked first, so that a mismatch after the call points to the sort
        // and not to the parser or the writer.
        EXPECT_EQ(toJson(array), c.input);
        const ScriptAtom result = call(ArrayNatives::kSort, array, {number(c.options)});
        // The sort works in place and answers the receiver itself, not a copy.
        EXPECT_EQ(result.asObject(), array.asObject()) << c.input;
        EXPECT_EQ(toJson(array), c.sorted) << c.input << " options " << c.options;
    }
}

TEST_F(ArrayNativesTest, ConstructsFromItsArguments)
{
    struct Case {
        std::vector<ScriptAtom> arguments;
        bool construct;
        std::string json;
    };
    // A lone number is a length, so 3 gives three undefined elements, while the lone text "3"
    // becomes an element. Two numbers are both elements.
    const Case cases[] = {
        {{number(3)}, false, "[\"$undefined\",\"$undefined\",\"$undefined\"]"},
        {{text("3")}, true, "[\"3\"]"},
        {{}, true, "[]"},
        {{number(1), number(2)}, false, "[1,2]"},
    };
    for (const Case& c : cases) {
        // The receiver starts as a plain object. With construct set it must itself turn into the
        // array; in a plain call it is passed over and a new array comes back. The checks on kind
        // and identity tell the two apart.
        const ScriptAtom self = kept(ScriptAtom::newObject(*player));
        const ScriptAtom made = call(ArrayNatives::kConstructor, self, c.arguments, c.construct);
        EXPECT_EQ(made.asObject()->kind(), ScriptObject::kArrayKind);
        EXPECT_EQ(made.asObject() == self.asObject(), c.construct);
        EXPECT_EQ(toJson(made), c.json);
    }
}

TEST_F(ArrayNativesTest, ElementMethodsFollowTheirBounds)
{
    struct Case {
        const char* what;
        ArrayNatives::Method method;
        std::vector<ScriptAtom> arguments;
        std::string result;
        // The receiver's contents after the call, which show whether the method worked in place.
        std::string after;
    };
    const ScriptAtom undefined = ScriptAtom::undefined();
    // Negative positions count from the end, so splice(-1, 1) on five elements starts at 4 and
    // removes the 5. A negative count or an undefined start leaves the array alone and answers
    // undefined, whereas slice(3, 1) still answers an empty array. push and unshift answer the new
    // length. join tells an undefined separator from a missing one: the first is spelled out under
    // the version 7 setting, the second is a comma.
    const Case cases[] = {
        {"splice(2)", ArrayNatives::kSplice, {number(2)}, "[3,4,5]", "[1,2]"},
        {"splice(1, -1)", ArrayNatives::kSplice, {number(1), number(-1)}, "", "[1,2,3,4,5]"},
        {"splice(-1, 1)", ArrayNatives::kSplice, {number(-1), number(1)}, "[5]", "[1,2,3,4]"},
        {"splice(1, 2, 9)", ArrayNatives::kSplice, {number(1), number(2), number(9)}, "[2,3]", "[1,9,4,5]"},
        {"splice(undefined)", ArrayNatives::kSplice, {undefined}, "", "[1,2,3,4,5]"},
        {"slice(-2)", ArrayNatives::kSlice, {number(-2)}, "[4,5]", "[1,2,3,4,5]"},
        {"slice(3, 1)", ArrayNatives::kSlice, {number(3), number(1)}, "[]", "[1,2,3,4,5]"},
        {"concat(6, [7, 8])", ArrayNatives::kConcat, {number(6), fromJson("[7,8]")}, "[1,2,3,4,5,6,7,8]", "[1,2,3,4,5]"},
        {"reverse()", ArrayNatives::kReverse, {}, "[5,4,3,2,1]", "[5,4,3,2,1]"},
        {"unshift(0)", ArrayNatives::kUnshift, {number(0)}, "6", "[0,1,2,3,4,5]"},
        {"shift()", ArrayNatives::kShift, {}, "1", "[2,3,4,5]"},
        {"pop()", ArrayNatives::kPop, {}, "5", "[1,2,3,4]"},
        {"push(6, 7)", ArrayNatives::kPush, {number(6), number(7)}, "7", "[1,2,3,4,5,6,7]"},
        {"join(undefined)", ArrayNatives::kJoin, {undefined}, "1undefined2undefined3undefined4undefined5", "[1,2,3,4,5]"},
        {"join()", ArrayNatives::kJoin, {}, "1,2,3,4,5", "[1,2,3,4,5]"},
        {"toString()", ArrayNatives::kToString, {}, "1,2,3,4,5", "[1,2,3,4,5]"},
    };
    for (const Case& c : cases) {
        // Each case gets its own array, because many of the methods change it.
        const ScriptAtom array = fromJson("[1,2,3,4,5]");
        const ScriptAtom result = call(c.method, array, c.arguments);
        char digits[kNumberText15Size];
        // An object is shown as JSON, a text as it is and a number by its digits. Anything else is
        // shown as nothing, so an expected "" means undefined, and an empty text would look the
        // same.
        const std::string shown = result.asObject() ? toJson(result)
            : result.isText()                       ? utf8(result)
            : result.isNumeric()                    ? formatNumber15(result.toNumber(*player), digits)
                                                    : "";
        EXPECT_EQ(shown, c.result) << c.what;
        EXPECT_EQ(toJson(array), c.after) << c.what;
    }
}

TEST_F(ArrayNativesTest, SortOptionsDecideTheAnswer)
{
    struct Case {
        const char* input;
        std::vector<ScriptAtom> arguments;
        std::string result;
        std::string after;
    };
    // Without options 10 and 9 compare as texts, and "10" comes before "9". Bit 16 compares as
    // numbers, 2 turns the order round and 1 ignores case. Bit 4 answers 0 and leaves the array
    // alone when two elements are equal, as "A" and "a" are under 1 | 4. Bit 8 answers indices
    // instead of sorting: in [30,10,20] the smallest is at 1, then 2, then 0. A text argument is
    // neither options nor a comparison, so it answers undefined.
    const Case cases[] = {
        {"[10,9]", {}, "[10,9]", "[10,9]"},
        {"[10,9]", {number(16)}, "[9,10]", "[9,10]"},
        {"[9,10]", {number(18)}, "[10,9]", "[10,9]"},
        {"[3,1,3]", {number(4)}, "0", "[3,1,3]"},
        {"[3,1,2]", {number(4)}, "[1,2,3]", "[1,2,3]"},
        {"[30,10,20]", {number(8 | 16)}, "[1,2,0]", "[30,10,20]"},
        {"[30,10,20]", {number(8 | 16 | 2)}, "[0,2,1]", "[30,10,20]"},
        {"[\"b\",\"a\"]", {text("x")}, "undefined", "[\"b\",\"a\"]"},
        {"[\"b\",\"A\",\"a\"]", {number(1 | 4)}, "0", "[\"b\",\"A\",\"a\"]"},
    };
    for (const Case& c : cases) {
        const ScriptAtom array = fromJson(c.input);
        const ScriptAtom result = call(ArrayNatives::kSort, array, c.arguments);
        const std::string shown = result.asObject() ? toJson(result)
            : result.isUndefined()                  ? "undefined"
                                                    : std::to_string(int(result.toNumber(*player)));
        EXPECT_EQ(shown, c.result) << c.input;
        EXPECT_EQ(toJson(array), c.after) << c.input;
    }
}

TEST_F(ArrayNativesTest, SortOnComparesFieldByField)
{
    auto record = [&](std::vector<std::pair<const char*, ScriptAtom>> members) {
        const ScriptAtom object = kept(ScriptAtom::newObject(*player));
        for (auto& [name, value] : members)
            object.asObject()->setVariable(player->internAtom(name), value, 0);
        return object;
    };
    auto names = [&](ScriptAtom array) {
        std::string out;
        // Each id is followed by a blank, hence the trailing blank in the expected orders. The
        // lookup is not checked, so a record needs an id.
        for (int32_t i = 0, n = array.asObject()->getLength(); i < n; ++i)
            out += utf8(array.asObject()->getAt(i).asObject()->getVariableByName("id")->value) + " ";
        return out;
    };
    // Built anew for each case, since sortOn reorders the array in place. Record c has no age and
    // so brings undefined into the comparisons; b and c share a name, so a second field has to
    // decide between them.
    auto people = [&]() {
        const ScriptAtom array = kept(ScriptAtom::newArray(*player));
        array.asObject()->push(record({{"id", text("a")}, {"age", number(30)}, {"name", text("bob")}}), 0);
        array.asObject()->push(record({{"id", text("b")}, {"age", number(4)}, {"name", text("amy")}}), 0);
        array.asObject()->push(record({{"id", text("c")}, {"name", text("amy")}}), 0);
        array.asObject()->push(record({{"id", text("d")}, {"age", number(31)}, {"name", text("al")}}), 0);
        return array;
    };
    struct Case {
        const char* what;
        std::vector<ScriptAtom> arguments;
        const char* order;
    };
    // As texts the ages run "30", "31", "4", "undefined", which gives a d b c. As numbers 4 comes
    // first and undefined last, and descending puts undefined in front. With options [0,18] the
    // names ascend as texts, and the tie between b and c is broken by age, numeric and descending,
    // so c leads. With [18] for two fields the options do not apply at all: both fields ascend as
    // texts, and "4" puts b before c.
    const Case cases[] = {
        {"age as text", {text("age")}, "a d b c "},
        {"age as number", {text("age"), number(16)}, "b a d c "},
        {"age descending", {text("age"), number(16 | 2)}, "c d a b "},
        {"age then name", {fromJson("[\"age\",\"name\"]"), number(16)}, "b a d c "},
        {"per-field options", {fromJson("[\"name\",\"age\"]"), fromJson("[0,18]")}, "d c b a "},
        {"option arrays of another length", {fromJson("[\"name\",\"age\"]"), fromJson("[18]")}, "d b c a "},
    };
    for (const Case& c : cases) {
        const ScriptAtom array = people();
        call(ArrayNatives::kSortOn, array, c.arguments);
        EXPECT_EQ(names(array), c.order) << c.what;
    }
}

TEST_F(ArrayNativesTest, SortedAndReversedInputSortsWithoutDeepRecursion)
{
    // A quicksort that took the first element as its pivot would go about 20000 calls deep on such
    // input.
    constexpr int32_t kCount = 20000;
    const char* const kinds[] = {"sorted", "reversed"};
    for (const char* kind : kinds) {
        const ScriptAtom array = kept(ScriptAtom::newArray(*player));
        for (int32_t i = 0; i < kCount; ++i)
            array.asObject()->push(ScriptAtom::fromInt(kind[0] == 's' ? i : kCount - i), 0);
        // Option 16 is needed for the check below: compared as texts, 10 would come before 9.
        call(ArrayNatives::kSort, array, {number(16)});
        // One flag covers the whole run, so a wrong order is reported once and not thousands of
        // times.
        bool ordered = true;
        for (int32_t i = 1; i < kCount && ordered; ++i)
            ordered = array.asObject()->getAt(i - 1).toNumber(*player) <= array.asObject()->getAt(i).toNumber(*player);
        EXPECT_TRUE(ordered) << kind;
    }
}

void compareAfterCollecting(NativeCallInfo* call)
{
    // Emptying the array removes its references, so during the collection the elements depend on
    // whatever the sort itself holds.
    if (g_collecting.calls++ == 0) {
        g_collecting.array->setLength(0, true);
        g_collecting.fixture->collectNow();
    }
    const auto n = [call](int32_t i) { return call->args[i].asObject()->getVariableByName("n")->value.toNumber(*call->player); };
    // A negative answer puts the first argument first. The values of n run from 0 to 11, so the
    // difference fits an int32_t.
    call->result = ScriptAtom::fromInt(int32_t(n(0) - n(1)));
}

TEST_F(ArrayNativesTest, AComparisonThatEmptiesTheArrayAndCollectsLeavesTheElementsAlive)
{
    constexpr int32_t kCount = 12;
    // The array, the comparison and the sort method are rooted in scratch
    // memory the collector scans; the elements, in reverse order so that
    // each is stored back, only through the array.
    auto* rooted = static_cast<ScriptAtom*>(gc->allocRootedScratch(3 * sizeof(ScriptAtom)));
    const ScriptAtom array = rooted[0] = ScriptAtom::newArray(*player);
    for (int32_t i = 0; i < kCount; ++i) {
        const ScriptAtom element = ScriptAtom::newObject(*player);
        // n falls from 11 to 0 as i rises, so after the sort the element at index i must carry n
        // equal to i.
        element.asObject()->setVariable(player->internAtom("n"), ScriptAtom::fromInt(kCount - 1 - i), 0);
        array.asObject()->push(element, 0);
    }
    ScriptObject* comparison = ScriptObject::create(*player, 0);
    comparison->setCallHandler(compareAfterCollecting);
    rooted[1] = comparison->toAtom();
    ScriptAtom sort = ScriptAtom::undefined();
    NativeClassIdTable::newNativeFunction(*player, kArrayClass, ArrayNatives::kSort, false, sort);
    rooted[2] = sort;
    // This must come before the call. It also sets the count back to 0, without which no
    // comparison would collect.
    g_collecting = {this, array.asObject(), 0};

    ScriptAtom argument = comparison->toAtom();
    const ScriptAtom result = sort.asObject()->call(array, &argument, 1, false);
    // From here on nothing roots the array, so no step that collects may come between this line
    // and the checks.
    gc->freeRootedScratch(rooted);

    EXPECT_EQ(result, array);
    EXPECT_GT(g_collecting.calls, 1);
    // The comparison had set the length to 0, so a length of 12 shows that the sort stored its own
    // elements back. The check is fatal because the loop below dereferences what it finds at each
    // index.
    ASSERT_EQ(array.asObject()->getLength(), kCount);
    for (int32_t i = 0; i < kCount; ++i) {
        ScriptVariable* n = array.asObject()->getAt(i).asObject()->getVariableByName("n");
        ASSERT_TRUE(n) << i;
        EXPECT_EQ(n->value, ScriptAtom::fromInt(i)) << i;
    }
}

} // namespace
} // namespace coreplayer
