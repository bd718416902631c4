/*
 * Checks the behaviour of the legacy script object and its helpers: the variable table and its
 * index, attribute bits, version rules, watches, accessors, arrays, change listeners, the
 * arguments property, constant pools, native data and teardown. Objects mostly come from the
 * fixture class, which holds them in counted slots until the test ends. Native handlers are plain
 * functions without a test pointer, so a test passes them values and reads their results through
 * globals. Tests of version rules write the movie's version just before the call they check, and
 * some write it again between setting a variable and reading it.
 */
#include "../PlayerFixture.h"

#include "player/core/legacy/ConstantPool.h"
#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/PropertyEntry.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScopeLink.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariableIterator.h"
#include "player/core/legacy/SharedObjectChangeListener.h"
#include "player/core/legacy/VariableIndex.h"
#include "player/core/player/PlayerVersions.h"
#include "player/core/util/StringRep16.h"
#include "player/swf/ActionContext.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/SystemAlloc.h"
#include "vm/platform/PlatformOutput.h"

#include <cstdio>
#include <string>
#include <vector>

namespace coreplayer {
namespace {

// A native function whose answer a test chooses.
ScriptAtom g_answer = ScriptAtom::undefined();
// Counts the runs of answerWith since SetUp. A test that loops over cases and expects a fixed
// count has to zero it itself at the end of each pass.
int32_t g_calls = 0;
// Serves as watch callback, as getter and as the player's arguments accessor. It looks at no
// arguments, so what the caller receives depends on g_answer alone.
void answerWith(NativeCallInfo* call)
{
    ++g_calls;
    call->result = g_answer;
}

// Adds object, function and name helpers to the player fixture, and owns the slots that keep the
// helpers' objects referenced.
class ScriptObjectTest : public PlayerFixture {
protected:
    // The globals outlive a single test, so both are reset here, or a count or answer left by one
    // test would leak into the next.
    void SetUp() override
    {
        PlayerFixture::SetUp();
        g_calls = 0;
        g_answer = ScriptAtom::undefined();
    }

    // Kept alive by a counted slot for the test's length.
    ScriptObject* newObject(int32_t capacity = 0)
    {
        // The slot is put into the list first and takes the object in place, so the object is
        // referenced from the list before the caller gets the raw pointer.
        ScriptObject* object = ScriptObject::create(*player, capacity);
        held.emplace_back(ScriptAtom::undefined());
        held.back().setObject(object);
        return object;
    }
    // A function here is an ordinary script object with a native call handler; the handler is what
    // makes addProperty and watch accept it.
    ScriptObject* newFunction(NativeDispatcher handler)
    {
        ScriptObject* function = newObject();
        function->setCallHandler(handler);
        return function;
    }
    ScriptAtom name(const char* text) { return player->internAtom(text); }
    // Undefined comes back both for a missing variable and for one that holds undefined. Where the
    // difference matters, tests compare getVariableByName with nullptr instead.
    ScriptAtom value(ScriptObject* object, const char* text)
    {
        ScriptVariable* record = object->getVariableByName(text);
        return record ? record->value.seen() : ScriptAtom::undefined();
    }

    void TearDown() override
    {
        // Every slot, and the answer a test may have left, lets go of its value before the base
        // fixture is torn down, so no reference from here is left by then.
        for (ScriptAtom& slot : held)
            slot.clear();
        held.clear();
        g_answer = ScriptAtom::undefined();
        PlayerFixture::TearDown();
    }

    std::vector<ScriptAtom> held;
};

// A request for 0 still gives room for 4 records and no index, while a request for 8 gets an index
// of 8 at once. So a table of eight records may or may not have an index, depending on whether it
// was created at that size or grew to it.
TEST_F(ScriptObjectTest, CapacitiesAndTheIndex)
{
    ScriptObject* small = newObject(0);
    EXPECT_EQ(small->capacity(), 4u);
    EXPECT_EQ(small->index(), nullptr);
    ScriptObject* eight = newObject(8);
    ASSERT_NE(eight->index(), nullptr);
    EXPECT_EQ(eight->index()->capacity(), 8u);

    for (int32_t i = 0; i < 8; ++i)
        small->setVariable(player->indexName(i), ScriptAtom::fromInt(i), 0);
    EXPECT_EQ(small->index(), nullptr) << "eight records need no index yet";
    // Eight records fill the grown table, so the ninth forces it to 16 and that growth builds the
    // index. A used count of 9, not 1, shows that the eight earlier records were entered as well;
    // otherwise lookups through the index would miss them.
    small->setVariable(name("ninth"), ScriptAtom::fromInt(9), 0);
    ASSERT_NE(small->index(), nullptr);
    EXPECT_EQ(small->index()->capacity(), 16u);
    EXPECT_EQ(small->index()->used(), 9u);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(value(small, std::to_string(i).c_str()), ScriptAtom::fromInt(i));
    EXPECT_EQ(value(small, "ninth"), ScriptAtom::fromInt(9));
}

TEST_F(ScriptObjectTest, ThousandsOfVariablesStayFindableUnderBothCaseRules)
{
    for (const int32_t version : {6, 7}) {
        movie.version = version;
        ScriptObject* object = newObject();
        constexpr int32_t kCount = 10000;
        for (int32_t i = 0; i < kCount; ++i)
            ASSERT_NE(object->setVariable(name(("Name" + std::to_string(i)).c_str()), ScriptAtom::fromInt(i), 0), nullptr)
                << i;
        // A step of 97 reads 104 of the 10000 names, from Name0 to Name9991, so the sample is
        // spread over the whole table and not bunched at its start.
        for (int32_t i = 0; i < kCount; i += 97)
            EXPECT_EQ(value(object, ("Name" + std::to_string(i)).c_str()), ScriptAtom::fromInt(i)) << i;
        // The variable was stored as "Name5". Version 6 ignores case and finds it; version 7 does
        // not. The live count after this shows that no two of the names were merged under either
        // rule.
        EXPECT_EQ(object->getVariableByName("name5") != nullptr, version == 6);
        EXPECT_EQ(object->liveCount(), uint32_t(kCount));
    }
}

// When a full table needs room, the number of live records decides how it gets it. With 5 live of
// 8 the deleted records are squeezed out and the capacity stays 8, leaving 6 records with the new
// one. With 6 live the table grows to 16 and holds 7.
TEST_F(ScriptObjectTest, AFullTableCompactsAtFiveLiveAndGrowsAtSix)
{
    for (const int32_t live : {5, 6}) {
        ScriptObject* object = newObject(8);
        for (int32_t i = 0; i < 8; ++i)
            object->setVariable(player->indexName(i), ScriptAtom::fromInt(i), 0);
        for (int32_t i = live; i < 8; ++i)
            object->deleteVariable(player->indexName(i));
        // A deleted record keeps its place, so count still says 8 although only 5 or 6 are live.
        // Without this the next set would find room and neither path would run.
        ASSERT_EQ(object->count(), 8u);
        object->setVariable(name("new"), ScriptAtom::fromInt(99), 0);
        EXPECT_EQ(object->capacity(), live == 5 ? 8u : 16u) << live;
        EXPECT_EQ(object->count(), uint32_t(live + 1)) << live;
        for (int32_t i = 0; i < live; ++i)
            EXPECT_EQ(value(object, std::to_string(i).c_str()), ScriptAtom::fromInt(i));
        EXPECT_EQ(value(object, "new"), ScriptAtom::fromInt(99));
        // Element 7 was deleted in both passes, and moving the records must not bring it back.
        EXPECT_EQ(object->getVariableByName("7"), nullptr);
    }
}

TEST_F(ScriptObjectTest, CaseRuleFollowsTheVersion)
{
    for (const int32_t version : {6, 7}) {
        movie.version = version;
        ScriptObject* object = newObject();
        object->setVariable(name("Score"), ScriptAtom::fromInt(1), 0);
        const bool found = object->getVariableByName("score") != nullptr;
        EXPECT_EQ(found, version == 6) << version;
    }
}

// A refused set shows in two ways: the call returns null and the old value stays. Read-only
// refuses a plain set but gives way to kForce, while don't-delete has no say over setting.
TEST_F(ScriptObjectTest, SetVariableByAttributeBits)
{
    struct Case {
        const char* what;
        uint32_t existingFlags;
        uint32_t setFlags;
        bool stored;
    };
    const Case cases[] = {
        {"plain", 0, 0, true},
        {"read-only", ScriptVariable::kReadOnly, 0, false},
        {"read-only forced", ScriptVariable::kReadOnly, ScriptVariable::kForce, true},
        {"don't delete", ScriptVariable::kDontDelete, 0, true},
    };
    for (const Case& c : cases) {
        ScriptObject* object = newObject();
        // kForce is passed along with the attributes under test, so the last check of the loop can
        // show that it acts on the one call and is not kept in the record.
        object->setVariable(name("v"), ScriptAtom::fromInt(1), c.existingFlags | ScriptVariable::kForce);
        const ScriptVariable* record = object->setVariable(name("v"), ScriptAtom::fromInt(2), c.setFlags);
        EXPECT_EQ(record != nullptr, c.stored) << c.what;
        EXPECT_EQ(value(object, "v"), ScriptAtom::fromInt(c.stored ? 2 : 1)) << c.what;
        EXPECT_FALSE(object->getVariableByName("v")->flags() & ScriptVariable::kForce) << "force is never stored";
    }
    ScriptObject* object = newObject();
    object->setVariable(name("kept"), ScriptAtom::fromInt(1), ScriptVariable::kDontDelete);
    // Deletion answers 0 both for a protected variable and for one that does not exist, so a
    // caller cannot tell the two apart by the result.
    EXPECT_EQ(object->deleteVariable(name("kept")), 0);
    EXPECT_EQ(object->deleteVariable(name("absent")), 0);
    EXPECT_EQ(object->setVariable(name(""), ScriptAtom::fromInt(1), 0), nullptr) << "empty names are refused";
    // An integer atom is no name: it is refused, not turned into the name "3".
    EXPECT_EQ(object->setVariable(ScriptAtom::fromInt(3), ScriptAtom::fromInt(1), 0), nullptr);
}

// A set from an older movie strips visibility bits even though it passes no flags itself. For
// example, version 6 keeps the bits for 6 and 7 and loses those for 8, 9 and 10, while version 5
// keeps none.
TEST_F(ScriptObjectTest, VersionBitsOfOlderWritersAreCleared)
{
    struct Case {
        int32_t version;
        uint32_t kept;
    };
    const uint32_t all = ScriptVariable::kVisibleFrom6 | ScriptVariable::kVisibleFrom7 | ScriptVariable::kVisibleFrom8
                         | ScriptVariable::kVisibleFrom9 | ScriptVariable::kVisibleFrom10;
    const Case cases[] = {
        {5, 0},
        {6, ScriptVariable::kVisibleFrom6 | ScriptVariable::kVisibleFrom7},
        {8, ScriptVariable::kVisibleFrom6 | ScriptVariable::kVisibleFrom7 | ScriptVariable::kVisibleFrom8},
        {10, all},
    };
    for (const Case& c : cases) {
        // The variable is made under version 10, the row that keeps all five bits, so what is
        // missing at the end was taken by the second set.
        movie.version = 10;
        ScriptObject* object = newObject();
        object->setVariable(name("v"), ScriptAtom::fromInt(1), all);
        movie.version = c.version;
        object->setVariable(name("v"), ScriptAtom::fromInt(2), 0);
        EXPECT_EQ(object->getVariableByName("v")->flags() & all, c.kept) << c.version;
    }
}

// proto() gives the link whatever the version, while getPrototype() hides it from movies older
// than its flags allow. A link flagged kVisibleFrom8 is hidden at version 7 and seen at 8; one
// without flags is seen even at 5.
TEST_F(ScriptObjectTest, PrototypeVisibilityByVersion)
{
    struct Case {
        uint32_t flags;
        int32_t version;
        bool visible;
    };
    const Case cases[] = {
        {ScriptVariable::kVisibleFrom8, 7, false}, {ScriptVariable::kVisibleFrom8, 8, true},
        {ScriptVariable::kVisibleFrom6, 5, false}, {ScriptVariable::kVisibleFrom6, 6, true},
        {ScriptVariable::kVisibleFrom7, 6, false}, {ScriptVariable::kVisibleFrom10, 9, false},
        {ScriptVariable::kVisibleFrom10, 10, true}, {0, 5, true},
    };
    for (const Case& c : cases) {
        // The link is written under version 10 and the version changed afterwards, so the cases
        // differ in who reads the link and not in who made it.
        movie.version = 10;
        ScriptObject* object = newObject();
        ScriptObject* prototype = newObject();
        object->setPrototype(ScriptAtom::fromObject(prototype), c.flags);
        EXPECT_EQ(object->proto(), prototype);
        movie.version = c.version;
        EXPECT_EQ(object->getPrototype() == prototype, c.visible) << c.flags << " at " << c.version;
    }
}

// The object keeps a bit mask of the clip event handlers it has, updated as variables are set and
// deleted: onPress is bit 10 and onConstruct bit 18. Deleting one handler must clear its own bit
// and leave the others.
TEST_F(ScriptObjectTest, ClipEventNamesSetAndClearTheirBits)
{
    ScriptObject* object = newObject();
    object->setVariable(name("onPress"), ScriptAtom::fromInt(1), 0);
    EXPECT_EQ(object->clipEventFlags(), 1u << 10);
    object->setVariable(name("onChanged"), ScriptAtom::fromInt(1), 0);
    object->setVariable(name("onConstruct"), ScriptAtom::fromInt(1), 0);
    EXPECT_EQ(object->clipEventFlags(), (1u << 10) | (1u << 18)) << "onChanged sets no bit";
    object->deleteVariable(name("onPress"));
    EXPECT_EQ(object->clipEventFlags(), 1u << 18);
    // This note belongs to the player, not the object, and is read after one handler has been
    // deleted while another is still there.
    EXPECT_TRUE(player->legacy().clipEventHandlersNoted());
}

// While a watch is in place, a set stores what the callback returns: 1 is set, the callback
// answers 42, and 42 is what the variable holds. After unwatch the set of 2 is stored as given and
// the count stays at 1.
TEST_F(ScriptObjectTest, AWatchReplacesTheStoredValue)
{
    for (const int32_t version : {6, 7}) {
        movie.version = version;
        ScriptObject* object = newObject();
        ScriptObject* callback = newFunction(answerWith);
        g_answer = ScriptAtom::fromInt(42);
        ASSERT_EQ(object->watch(name("w"), ScriptAtom::fromObject(callback), ScriptAtom::undefined()), 1);
        object->setVariable(name("w"), ScriptAtom::fromInt(1), 0);
        EXPECT_EQ(value(object, "w"), ScriptAtom::fromInt(42)) << version;
        EXPECT_EQ(g_calls, 1);
        EXPECT_EQ(object->unwatch(name("w")), 1);
        object->setVariable(name("w"), ScriptAtom::fromInt(2), 0);
        EXPECT_EQ(value(object, "w"), ScriptAtom::fromInt(2));
        EXPECT_EQ(g_calls, 1);
        // SetUp runs once for both versions, so without this reset the second pass would count to
        // 2 and fail its check for 1.
        g_calls = 0;
    }
}

// A watch callback that sets the watched variable again.
ScriptObject* g_watched = nullptr;
// The number of setAgain calls now in progress; g_deepest keeps the highest value it reached.
int32_t g_depth = 0;
int32_t g_deepest = 0;
void setAgain(NativeCallInfo* call)
{
    ++g_depth;
    g_deepest = std::max(g_deepest, g_depth);
    // args[0] is the watched name and args[2] the value being set. The set is unconditional, so
    // nothing in this function ends the recursion; only the object's own limit does. The depth is
    // raised before this line and lowered after it, so it counts nested calls and not calls in a
    // row.
    g_watched->setVariable(call->args[0], call->args[2], 0);
    --g_depth;
    call->result = call->args[2];
}

// In version 6 a set made from inside the callback does not call it again, so the depth stays at
// 1. In version 7 it does, until 65 calls are nested.
TEST_F(ScriptObjectTest, WatchRecursionIsBoundedByVersion)
{
    for (const auto& [version, deepest] : {std::pair{6, 1}, std::pair{7, 65}}) {
        movie.version = version;
        // The callback reaches the object through this global, so it has to be in place before the
        // watched variable is set below.
        g_watched = newObject();
        g_depth = g_deepest = 0;
        ScriptObject* callback = newFunction(setAgain);
        g_watched->watch(name("w"), ScriptAtom::fromObject(callback), ScriptAtom::undefined());
        g_watched->setVariable(name("w"), ScriptAtom::fromInt(1), 0);
        EXPECT_EQ(g_deepest, deepest) << version;
    }
    g_watched = nullptr;
}

TEST_F(ScriptObjectTest, AccessorPropertiesAndWatchRules)
{
    ScriptObject* object = newObject();
    ScriptObject* getter = newFunction(answerWith);
    const ScriptAtom notAFunction = ScriptAtom::fromInt(3);
    // Null is the one way shown here to leave the setter out: the integer is refused as a setter,
    // and as a getter too, while null with a real getter is accepted. The refused calls come
    // first, on the same name, and do not stop the later one from succeeding.
    EXPECT_EQ(object->addProperty(name("p"), ScriptAtom::fromObject(getter), notAFunction, 0), 0);
    EXPECT_EQ(object->addProperty(name("p"), notAFunction, ScriptAtom::null(), 0), 0);
    EXPECT_EQ(object->addProperty(name("p"), ScriptAtom::fromObject(getter), ScriptAtom::null(), 0), 1);
    // A successful addProperty marks both the variable and the object that holds it.
    EXPECT_TRUE(object->getVariableByName("p")->flags() & ScriptVariable::kHasAccessor);
    EXPECT_TRUE(object->flags() & ScriptObject::kHasAccessors);
    EXPECT_EQ(object->unwatch(name("p")), 0) << "an accessor keeps its entry";
    EXPECT_EQ(object->watch(name("p"), notAFunction, ScriptAtom::undefined()), 0);
    EXPECT_EQ(object->unwatch(name("nothing")), 0);
}

// Records the value a setter receives.
ScriptAtom g_setterValue = ScriptAtom::undefined();
void recordSetter(NativeCallInfo* call)
{
    g_setterValue = call->argc ? call->args[0] : ScriptAtom::undefined();
}

// Setting a name that the prototype defines as an accessor calls that setter and reports success
// with a non-null record, though the object gains no variable. So a non-null result does not mean
// that the object itself now has the name.
TEST_F(ScriptObjectTest, AnInheritedAccessorTakesTheSet)
{
    ScriptObject* prototype = newObject();
    ScriptObject* object = newObject();
    prototype->addProperty(name("p"), ScriptAtom::fromObject(newFunction(answerWith)),
                           ScriptAtom::fromObject(newFunction(recordSetter)), 0);
    object->setPrototype(ScriptAtom::fromObject(prototype), 0);
    g_setterValue = ScriptAtom::undefined();
    ASSERT_NE(object->setVariable(name("p"), ScriptAtom::fromInt(5), 0), nullptr);
    EXPECT_EQ(g_setterValue, ScriptAtom::fromInt(5));
    EXPECT_EQ(object->findVariableExact(name("p")), nullptr) << "no variable is made on the object";
    // With this flag the set passes over the prototype's accessor and makes a variable on the
    // object, which then answers for the name with 6.
    object->setVariable(name("p"), ScriptAtom::fromInt(6), ScriptVariable::kNoInheritedAccessor);
    EXPECT_EQ(value(object, "p"), ScriptAtom::fromInt(6));
}

TEST_F(ScriptObjectTest, AnIteratorStopsWhenTheTableIsReplaced)
{
    ScriptObject* object = newObject();
    for (int32_t i = 0; i < 4; ++i)
        object->setVariable(player->indexName(i), ScriptAtom::fromInt(i), 0);
    ScriptVariableIterator forward;
    forward.init(object, false);
    EXPECT_EQ(forward.next()->value, ScriptAtom::fromInt(0));
    ScriptVariableIterator reverse;
    reverse.init(object, true);
    EXPECT_EQ(reverse.next()->value, ScriptAtom::fromInt(3));
    // The four variables fill the smallest table, so this fifth set replaces it. The iterator had
    // three records to go, but those were in the old table; it ends with null and does not carry
    // on in either one.
    object->setVariable(name("grow"), ScriptAtom::fromInt(4), 0);
    EXPECT_EQ(forward.next(), nullptr);
    ScriptVariableIterator empty;
    // A null object is accepted and gives an iterator that is at its end from the start.
    empty.init(nullptr, false);
    EXPECT_EQ(empty.next(), nullptr);
}

TEST_F(ScriptObjectTest, ArrayLengthFollowsItsElements)
{
    ScriptObject* array = newObject();
    array->setKind(ScriptObject::kArrayKind);
    array->setLength(3, true);
    // Setting an element past the end of an Array lengthens it to the index plus one, so element 5
    // takes the length from 3 to 6.
    array->setVariable(name("5"), ScriptAtom::fromInt(1), 0);
    EXPECT_EQ(array->getLength(), 6);
    array->setVariable(name("length"), ScriptAtom::fromInt(2), 0);
    EXPECT_EQ(array->getLength(), 2);
    EXPECT_EQ(array->getVariableByName("5"), nullptr) << "shortening deletes the elements past the end";

    ScriptObject* plain = newObject();
    // This object is not given the Array kind, yet push stores under the names "0", "1" and "2"
    // and keeps a length, and pop hands back the last element.
    plain->push(ScriptAtom::fromInt(1), 0);
    plain->push(ScriptAtom::fromInt(2), 0);
    plain->push(ScriptAtom::fromInt(3), 0);
    EXPECT_EQ(plain->getLength(), 3);
    EXPECT_EQ(value(plain, "2"), ScriptAtom::fromInt(3));
    EXPECT_EQ(plain->pop(), ScriptAtom::fromInt(3));

    ScriptObject* shifted = newObject();
    shifted->setKind(ScriptObject::kArrayKind);
    for (int32_t i = 0; i < 3; ++i)
        shifted->push(ScriptAtom::fromInt(10 + i), 0);
    // A positive shift opens a gap at the front: [10, 11, 12] becomes two empty places followed by
    // 10, 11, 12, with length 5. The shift by -3 then drops the first three places, the two empty
    // ones and 10, which leaves [11, 12].
    shifted->shiftElements(2);
    EXPECT_EQ(shifted->getLength(), 5);
    EXPECT_EQ(shifted->getAt(0), ScriptAtom::undefined());
    EXPECT_EQ(shifted->getAt(2), ScriptAtom::fromInt(10));
    EXPECT_EQ(shifted->getAt(4), ScriptAtom::fromInt(12));
    shifted->shiftElements(-3);
    EXPECT_EQ(shifted->getLength(), 2);
    EXPECT_EQ(shifted->getAt(0), ScriptAtom::fromInt(11));
}

// Despite its name, moveElement copies: the source keeps its value. What becomes of an existing
// target's attributes depends on whether it may be deleted. A deletable target loses them along
// with its record, while a don't-delete target keeps its record and attributes and only its value
// changes.
TEST_F(ScriptObjectTest, MovingAnElementLeavesItsSourceAndFillsItsTarget)
{
    struct Case {
        const char* what;
        int32_t capacity;
        bool targetExists;
        uint32_t targetFlags;
        // The target's record after the move: a new one without the old
        // attributes, or the old one with its attributes.
        uint32_t flagsAfter;
    };
    const Case cases[] = {
        {"indexed: a new record at the end takes the target's place", 8, true, ScriptVariable::kDontEnum, 0},
        {"indexed: a missing target is set", 8, false, 0, 0},
        {"indexed: a don't-delete target is set over", 8, true, ScriptVariable::kDontDelete,
         ScriptVariable::kDontDelete},
        {"unindexed: the target is deleted, then set", 0, true, ScriptVariable::kDontEnum, 0},
        {"unindexed: a don't-delete target is set over", 0, true, ScriptVariable::kDontDelete,
         ScriptVariable::kDontDelete},
    };
    for (const Case& c : cases) {
        // The capacity picks the path: 8 gives a table with an index, 0 a small one without, and
        // both have to end in the same state.
        ScriptObject* object = newObject(c.capacity);
        ScriptObject* element = newObject();
        object->setVariable(name("0"), ScriptAtom::fromObject(element), 0);
        if (c.targetExists)
            object->setVariable(name("1"), ScriptAtom::fromInt(7), c.targetFlags);
        object->moveElement(0, 1);
        EXPECT_EQ(value(object, "0"), ScriptAtom::fromObject(element)) << c.what << ": the source stays";
        ASSERT_NE(object->getVariableByName("1"), nullptr) << c.what;
        EXPECT_EQ(value(object, "1"), ScriptAtom::fromObject(element)) << c.what;
        EXPECT_EQ(object->getVariableByName("1")->flags(), c.flagsAfter) << c.what;
        // Source and target make two live records. A third would mean that the target's old record
        // was still counted beside its replacement.
        EXPECT_EQ(object->liveCount(), 2u) << c.what;
    }

    // Onto itself: the value outlives the record that gives way.
    ScriptObject* object = newObject(8);
    ScriptObject* element = newObject();
    object->setVariable(name("3"), ScriptAtom::fromObject(element), 0);
    object->moveElement(3, 3);
    EXPECT_EQ(value(object, "3"), ScriptAtom::fromObject(element));
    EXPECT_EQ(object->liveCount(), 1u);
    EXPECT_FALSE(element->isFinalized());
}

TEST_F(ScriptObjectTest, TypedSettersStoreCValues)
{
    ScriptObject* object = newObject();
    EXPECT_EQ(object->setNumberVariable("whole", 3.0), 1);
    EXPECT_EQ(value(object, "whole"), ScriptAtom::fromInt(3)) << "integral numbers fold inline";
    EXPECT_EQ(object->setNumberVariable("half", 0.5), 1);
    // A half has no integer form, so it is stored as a boxed double, unlike 3.0 above.
    EXPECT_EQ(value(object, "half").kind(), ScriptAtom::kBoxedDouble);
    EXPECT_EQ(object->setBoolVariable("on", true), 1);
    EXPECT_EQ(value(object, "on"), ScriptAtom::fromBool(true));
    EXPECT_EQ(object->setStringVariable("text", "caf\xc3\xa9"), 1);
    // The UTF-8 copy belongs to the caller and has to be given back through systemFree. The two
    // bytes of the accented letter must come back unchanged.
    char* text = value(object, "text").toUtf8Copy();
    EXPECT_STREQ(text, "caf\xc3\xa9");
    TVgc::systemFree(text);

    object->setVariable(name("fixed"), ScriptAtom::fromInt(1), ScriptVariable::kReadOnly);
    EXPECT_EQ(object->setNumberVariable("fixed", 2), 0) << "a refused set reports 0";
    // The first argument has to be a name atom; an integer is refused with 0 and not converted.
    EXPECT_EQ(object->setStringVariableAtom(ScriptAtom::fromInt(4), "x"), 0) << "only names name variables";
}

// Notes each change as the name and the value the variable still holds,
// so a note made after the change would show.
class NotingListener final : public SharedObjectChangeListener {
public:
    // Looks the variable up during the call and notes "name=value" if it holds an integer, or the
    // bare name if it is missing or holds something else. So "score=1" means that 1 was still
    // stored when the listener was told, and "fresh" that no integer was there.
    void variableChanging(ScriptObject& object, ScriptAtom name) override
    {
        ScriptVariable* record = object.findVariableByMovie(name);
        const ScriptAtom before = record ? record->value.seen() : ScriptAtom::undefined();
        char* text = name.toUtf8Copy();
        notes.push_back(std::string(text) + (before.kind() == ScriptAtom::kInteger ? "=" + std::to_string(before.asInt()) : ""));
        TVgc::systemFree(text);
        // Takes the listener off the list from inside the call that is telling it, while the
        // object may still be going through that list.
        if (leaveWhenTold)
            std::erase(object.changeListenerSlot(), this);
    }
    std::vector<std::string> notes;
    bool leaveWhenTold = false;
};

// The notes are compared in order, so both the number of calls and their sequence are fixed. The
// shift by -2 ends with the same three notes as a length set to 1, and before those it is told of
// element 1 once already while 11 is still in place.
TEST_F(ScriptObjectTest, SharedObjectListenersHearOfEachChangeBeforeIt)
{
    struct Case {
        const char* what;
        void (*change)(ScriptObject& object, CorePlayer& player);
        std::vector<std::string> heard;
    };
    // Each starts from an Array [10, 11, 12] with "score" 1.
    const Case cases[] = {
        {"a number", [](ScriptObject& o, CorePlayer&) { o.setNumberVariable("score", 5); }, {"score=1"}},
        {"a Boolean", [](ScriptObject& o, CorePlayer&) { o.setBoolVariable("score", true); }, {"score=1"}},
        {"a text", [](ScriptObject& o, CorePlayer&) { o.setStringVariable("score", "x"); }, {"score=1"}},
        {"a text by atom",
         [](ScriptObject& o, CorePlayer& p) { o.setStringVariableAtom(p.internAtom("fresh"), "x"); }, {"fresh"}},
        {"an element", [](ScriptObject& o, CorePlayer&) { o.setAt(1, ScriptAtom::fromInt(7)); }, {"1=11"}},
        // An Array's set past its end lengthens it, which they hear of too.
        {"a push", [](ScriptObject& o, CorePlayer&) { o.push(ScriptAtom::fromInt(13), 0); }, {"3", "length=3"}},
        // The pop deletes the last element, then the shorter length deletes
        // from there again: the listeners hear of it twice, as of every
        // element a shorter length drops.
        {"a pop", [](ScriptObject& o, CorePlayer&) { o.pop(); }, {"2=12", "2", "length=3"}},
        {"a shorter length", [](ScriptObject& o, CorePlayer&) { o.setLength(1, true); }, {"1=11", "2=12", "length=3"}},
        {"the same length", [](ScriptObject& o, CorePlayer&) { o.setLength(3, true); }, {}},
        {"a shift to the front", [](ScriptObject& o, CorePlayer&) { o.shiftElements(-2); },
         {"0=10", "1=11", "1=11", "2=12", "length=3"}},
    };
    for (const Case& c : cases) {
        ScriptObject* array = newObject();
        array->setKind(ScriptObject::kArrayKind);
        for (int32_t i = 0; i < 3; ++i)
            array->push(ScriptAtom::fromInt(10 + i), 0);
        array->setVariable(name("score"), ScriptAtom::fromInt(1), 0);
        NotingListener listener;
        // The listener joins after the array is filled, so the notes hold nothing from the setup.
        array->changeListenerSlot().push_back(&listener);
        c.change(*array, *player);
        EXPECT_EQ(listener.notes, c.heard) << c.what;
        // The listener is a local of this pass while the array lives on in the fixture's slots, so
        // its address has to leave the list before the pass ends.
        std::erase(array->changeListenerSlot(), &listener);
    }
}

// Setting an existing element normally deletes its record and makes a new one, which loses
// kDontEnum. With a listener on the object the record is set over instead, so the attribute
// survives.
TEST_F(ScriptObjectTest, AnElementSharedObjectDataHearsOfKeepsItsRecord)
{
    for (const bool listened : {false, true}) {
        ScriptObject* array = newObject();
        array->setKind(ScriptObject::kArrayKind);
        array->setVariable(name("0"), ScriptAtom::fromInt(1), ScriptVariable::kDontEnum);
        NotingListener listener;
        if (listened)
            array->changeListenerSlot().push_back(&listener);
        array->setAt(0, ScriptAtom::fromInt(2));
        EXPECT_EQ(value(array, "0"), ScriptAtom::fromInt(2)) << listened;
        EXPECT_EQ(array->getVariableByName("0")->flags(), listened ? ScriptVariable::kDontEnum : 0u)
            << (listened ? "set over: its attributes stay" : "deleted, then made anew");
        std::erase(array->changeListenerSlot(), &listener);
    }

    // Without listeners nothing is told and no record is made for it.
    ScriptObject* plain = newObject();
    EXPECT_EQ(plain->setNumberVariable("n", 1), 1);
    // An ordinary set must not create the auxiliary record just to find out that nobody is
    // listening.
    EXPECT_FALSE(plain->hasOwnAux());
    EXPECT_FALSE(plain->hearsChanges());
    // The kind alone is enough to make the object hear of changes; no listener has been added.
    plain->setKind(ScriptObject::kSharedObjectDataKind);
    EXPECT_TRUE(plain->hearsChanges()) << "shared-object data hears of its changes";
}

TEST_F(ScriptObjectTest, AListenerThatLeavesWhileToldLetsTheOthersHearAndTeardownDropsThemAll)
{
    ScriptObject* object = newObject();
    NotingListener leaving;
    leaving.leaveWhenTold = true;
    NotingListener staying;
    // The one that leaves comes first, so its removal moves the other into its place while the
    // first change is being told. Going on to the next position would then skip the one that
    // stays, whose notes show that it heard "a".
    object->changeListenerSlot() = {&leaving, &staying};
    object->setNumberVariable("a", 1);
    object->setNumberVariable("b", 2);
    EXPECT_EQ(leaving.notes, std::vector<std::string>{"a"});
    EXPECT_EQ(staying.notes, (std::vector<std::string>{"a", "b"}));
    // Teardown empties the list, which matters because both listeners are locals and the object
    // outlives them in the fixture's slots.
    object->teardown();
    EXPECT_FALSE(object->hearsChanges());
}

TEST_F(ScriptObjectTest, TheArgumentsPropertyUsesThePlayersAccessor)
{
    ScriptObject* activation = newObject();
    player->legacy().setArgumentsAccessor(nullptr);
    // The result 0 means that no accessor was installed, not that nothing happened: a plain
    // variable is there afterwards. The second call below turns that same variable into an
    // accessor property.
    EXPECT_EQ(activation->addArgumentsProperty(), 0);
    ASSERT_NE(activation->getVariableByName("arguments"), nullptr) << "a plain variable without an accessor";
    EXPECT_FALSE(activation->getVariableByName("arguments")->flags() & ScriptVariable::kHasAccessor);

    player->legacy().setArgumentsAccessor(answerWith);
    EXPECT_EQ(activation->addArgumentsProperty(), 1);
    EXPECT_TRUE(activation->getVariableByName("arguments")->flags() & ScriptVariable::kHasAccessor);
    PropertyEntry* entry = activation->findPropertyEntry(name("arguments"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getter.asObject()->callHandler(), answerWith);
    // The native data tells the two functions apart, 0 on the getter and 1 on the setter, so one
    // native handler can know a read from a write.
    EXPECT_EQ(entry->getter.asObject()->nativeData(), reinterpret_cast<void*>(0));
    EXPECT_EQ(entry->setter.asObject()->nativeData(), reinterpret_cast<void*>(1));
    player->legacy().setArgumentsAccessor(nullptr);
}

// The player's own accessor: the first read makes the running context's
// arguments array and keeps it; a write replaces it.
TEST_F(ScriptObjectTest, TheArgumentsOfAnActivationAreMadeFromTheRunningContextOnFirstRead)
{
    ActionContextChain& chain = player->actionLists().contexts;
    // The context is made for two arguments and pushed, so it is the running one. Its arguments
    // lie in an array held by the chain, starting at argumentIndex(), and are filled in there by
    // hand.
    auto* context = new (gc, ActionContext::kAllocFlags) ActionContext(chain, 2);
    chain.push(context);
    chain.arguments().at(context->argumentIndex()) = ScriptAtom::fromInt(10);
    chain.arguments().at(context->argumentIndex() + 1) = ScriptAtom::fromInt(20);
    ScriptObject* activation = newObject();
    activation->setActivation(true);
    ASSERT_EQ(activation->addArgumentsProperty(), 1);
    // Taken before the first read, because building the arguments array must not leave values
    // behind on the chain's stack.
    const int32_t stacked = chain.values().used();

    ScriptAtom read = ScriptAtom::undefined();
    ASSERT_TRUE(LegacyCalls::getVariable(*player, activation, name("arguments"), read, 0));
    ScriptObject* arguments = read.asObject();
    ASSERT_NE(arguments, nullptr);
    EXPECT_EQ(arguments->kind(), ScriptObject::kArrayKind);
    EXPECT_EQ(arguments->getLength(), 2);
    EXPECT_EQ(arguments->getAt(0).asInt(), 10);
    EXPECT_EQ(arguments->getAt(1).asInt(), 20);
    EXPECT_TRUE(value(arguments, "callee").isUndefined());
    EXPECT_EQ(value(arguments, "caller"), ScriptAtom::null());
    EXPECT_EQ(chain.values().used(), stacked) << "the stack is left as it was";

    ScriptAtom again = ScriptAtom::undefined();
    ASSERT_TRUE(LegacyCalls::getVariable(*player, activation, name("arguments"), again, 0));
    EXPECT_EQ(again.asObject(), arguments) << "made once";

    ASSERT_NE(activation->setVariable(name("arguments"), ScriptAtom::fromInt(5), 0), nullptr);
    ASSERT_TRUE(LegacyCalls::getVariable(*player, activation, name("arguments"), again, 0));
    EXPECT_EQ(again.asInt(), 5) << "a write replaces it";
    // With the context popped, the object below has no running context to take arguments from, and
    // reading the property gives an empty array and not a failure.
    chain.pop(false);

    ScriptObject* outside = newObject();
    ASSERT_EQ(outside->addArgumentsProperty(), 1);
    ASSERT_TRUE(LegacyCalls::getVariable(*player, outside, name("arguments"), read, 0));
    ASSERT_NE(read.asObject(), nullptr);
    EXPECT_EQ(read.asObject()->getLength(), 0) << "no running context, no arguments";
}

// clipEventMask() joins the bits of the object and of both prototypes above it: onLoad is bit 0,
// onKeyUp bit 7 and onPress bit 10, together 1 + 128 + 1024 = 1153.
TEST_F(ScriptObjectTest, AnObjectsClipEventMaskGathersItsPrototypes)
{
    ScriptObject* base = newObject();
    ScriptObject* middle = newObject();
    ScriptObject* object = newObject();
    middle->setPrototype(ScriptAtom::fromObject(base), 0);
    object->setPrototype(ScriptAtom::fromObject(middle), 0);
    base->setVariable(name("onLoad"), ScriptAtom::fromInt(1), 0);
    middle->setVariable(name("onKeyUp"), ScriptAtom::fromInt(1), 0);
    object->setVariable(name("onPress"), ScriptAtom::fromInt(1), 0);
    const uint32_t expected = 1u << 0 | 1u << 7 | 1u << 10;
    EXPECT_EQ(object->clipEventMask(), expected) << "no display object filters them";
    object->deleteVariable(name("onPress"));
    // Stores the gathered bits in the object's own flags. Its own handler is gone by now, so the
    // 129 it ends with comes entirely from its prototypes.
    object->updateClipEventFlags();
    EXPECT_EQ(object->clipEventFlags(), expected & ~(1u << 10)) << "the object now holds its chain's bits";
}

TEST_F(ScriptObjectTest, AConstantPoolInternsItsNamesOnFirstUse)
{
    // The literal brings a zero byte of its own at the end. Passing the size less one leaves that
    // byte out, so "unended" has no terminator and only three texts count, the third of them
    // empty.
    const char block[] = "alpha\0Beta\0\0unended";
    ConstantPool* pool =
        ConstantPool::create(*player, reinterpret_cast<const uint8_t*>(block), uint32_t(sizeof(block) - 1), 9);
    EXPECT_EQ(pool->size(), 3u) << "a text the block does not end is no entry";
    ScriptAtom out = ScriptAtom::null();
    EXPECT_EQ(pool->get(1, out), 1);
    EXPECT_EQ(out, name("Beta")) << "the interned name itself";
    // The second read of the same entry takes place after its name has been interned, and must
    // give the same atom as the first.
    EXPECT_EQ(pool->get(1, out), 1);
    EXPECT_EQ(out, name("Beta"));
    EXPECT_EQ(pool->get(2, out), 1);
    EXPECT_EQ(out, player->names().nameAtom(0)) << "an empty text is the empty name";
    // An index past the end returns 0 and also overwrites the output with undefined, so a value
    // from an earlier call does not linger there.
    EXPECT_EQ(pool->get(3, out), 0);
    EXPECT_EQ(out, ScriptAtom::undefined());

    ConstantPool* counted =
        ConstantPool::create(*player, reinterpret_cast<const uint8_t*>(block), uint32_t(sizeof(block) - 1), 1);
    // The block holds three ended texts, but a given count of 1 limits the pool to the first. In
    // the pool above the count of 9 was more than the block had, so the smaller number wins both
    // times.
    EXPECT_EQ(counted->size(), 1u) << "the pool holds the count it was given";
}

TEST_F(ScriptObjectTest, TheAuxiliaryRecordIsMadeOnlyWhenAValueChanges)
{
    ScriptObject* object = newObject();
    EXPECT_EQ(object->nativeData(), nullptr);
    // Null native data and an AMF index of -1 are what an object without the record already
    // reports, so storing them changes nothing and must not allocate one.
    object->setNativeData(nullptr);
    EXPECT_FALSE(object->hasOwnAux());
    object->setAmfIndex(-1);
    EXPECT_FALSE(object->hasOwnAux());
    int data = 0;
    object->setNativeData(&data);
    EXPECT_TRUE(object->hasOwnAux());
    EXPECT_EQ(object->nativeData(), &data);
}

// Checks the write barrier on the auxiliary record. Once incremental marking has traced the
// record, a pointer stored in it would go unseen, and its target could be swept while still in
// use. Storing native data therefore has to put the record back in the queue.
TEST_F(ScriptObjectTest, NativeDataStoredWhileMarkingSendsABlackRecordBack)
{
    ScriptObject* object = newObject();
    // A value other than the default forces the record into being now, so that the mark below has
    // it to trace.
    object->setAmfIndex(3);
    ASSERT_TRUE(object->hasOwnAux());
    // This local word is registered as a root, which makes the object, and through it the record,
    // reachable for the mark.
    void* rootWord = object;
    TVgc::GCRoot root(gc, &rootWord, sizeof rootWord);
    // The mask covers both the Mark and the Queued bit, so the result tells a traced record from
    // one that waits to be traced.
    const auto colour = [](const void* item) { return *TVgc::GC::bitsOf(item) & TVgc::ObjectBits::FreeItem; };

    // A string made after the record was traced, held by nothing else.
    StringRep16* text = StringRep16::create(gc, u"made late", 9, false);
    gc->startIncrementalMark();
    // Steps until the mark stack is empty but does not finish the mark. The store has to fall in
    // this gap, after tracing and before the sweep.
    while (!gc->markStack().isEmpty())
        gc->incrementalMarkStep();
    ASSERT_EQ(colour(&object->aux()), TVgc::ObjectBits::Mark);
    object->setNativeData(text);
    EXPECT_EQ(colour(&object->aux()), TVgc::ObjectBits::Queued) << "traced again before the sweep";
    gc->finishIncrementalMark(false, true);
    EXPECT_EQ(object->nativeData(), text);
}

int32_t g_destroyed = 0;
// The data must point to an int. The global counts the calls, and the int shows that the
// destructor was handed the pointer stored on the object.
void countDestruction(ScriptObject*, void* data)
{
    ++g_destroyed;
    ++*static_cast<int*>(data);
}

TEST_F(ScriptObjectTest, TeardownReleasesNativeDataOnce)
{
    g_destroyed = 0;
    int destroyedData = 0;
    // Made directly and not through newObject, so none of the fixture's slots refers to it while
    // the test tears it down by hand.
    ScriptObject* object = ScriptObject::create(*player, 0);
    object->setNativeData(&destroyedData);
    object->setNativeDataDestructor(countDestruction);
    object->setVariable(name("a"), ScriptAtom::fromInt(1), 0);
    object->teardown();
    // The second call is the point of the test: the destructor must not run again for data that
    // has already been released.
    object->teardown();
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(destroyedData, 1);
    EXPECT_EQ(object->count(), 0u);
    EXPECT_EQ(object->setVariable(name("b"), ScriptAtom::fromInt(1), 0), nullptr) << "a torn-down object takes nothing";
}

// The limit counts links and not different objects, since the same scope fills all sixteen. Past
// the limit prepend hands back the chain it was given, so a caller sees no null and the new scope
// is simply not on the chain.
TEST_F(ScriptObjectTest, ScopeChainsStopAtSixteenLinks)
{
    ScriptObject* scope = newObject();
    ScopeLink* chain = nullptr;
    for (int32_t i = 0; i < 16; ++i)
        chain = ScopeLink::prepend(scope, chain, nullptr, 0);
    EXPECT_EQ(chain->chainLength(), 16);
    EXPECT_EQ(ScopeLink::prepend(scope, chain, nullptr, 0), chain) << "a 17th link is refused";
}

// A death test matches its pattern against what the dying process writes to standard error, so the
// player's messages have to be sent there for the text to be found.
void printToStandardError(const char* text)
{
    std::fputs(text, stderr);
}

using ScriptObjectDeathTest = ScriptObjectTest;

// A capacity from outside is refused before its byte count could wrap.
TEST_F(ScriptObjectDeathTest, ATablePastItsRecordLimitStopsTheProcess)
{
    // The statement runs in a child process, so the print hook it installs does not affect the
    // tests that run in the parent. The capacity is one past the limit, the smallest that has to
    // be refused.
    EXPECT_DEATH(
        {
            razuvez::setPrintHook(printToStandardError);
            ScriptObject::create(*player, int32_t(ScriptObject::kMaxCapacity + 1));
        },
        "too-large");
}

} // namespace
} // namespace coreplayer
