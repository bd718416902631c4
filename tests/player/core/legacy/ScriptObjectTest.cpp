#include "../PlayerFixture.h"

#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScopeLink.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariableIterator.h"
#include "player/core/legacy/VariableIndex.h"
#include "player/core/player/PlayerVersions.h"
#include "player/core/util/StringRep16.h"
#include "vm/platform/PlatformOutput.h"

#include <cstdio>

namespace coreplayer {
namespace {

// A native function whose answer a test chooses.
ScriptAtom g_answer = ScriptAtom::undefined();
int32_t g_calls = 0;
void answerWith(NativeCallInfo* call)
{
    ++g_calls;
    call->result = g_answer;
}

class ScriptObjectTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        g_calls = 0;
        g_answer = ScriptAtom::undefined();
    }

    // Kept alive by a counted slot for the test's length.
    ScriptObject* newObject(int32_t capacity = 0)
    {
        ScriptObject* object = ScriptObject::create(*player, capacity);
        held.emplace_back(ScriptAtom::undefined());
        held.back().setObject(object);
        return object;
    }
    ScriptObject* newFunction(NativeDispatcher handler)
    {
        ScriptObject* function = newObject();
        function->setCallHandler(handler);
        return function;
    }
    ScriptAtom name(const char* text) { return player->internAtom(text); }
    ScriptAtom value(ScriptObject* object, const char* text)
    {
        ScriptVariable* record = object->getVariableByName(text);
        return record ? record->value.seen() : ScriptAtom::undefined();
    }

    void TearDown() override
    {
        for (ScriptAtom& slot : held)
            slot.clear();
        held.clear();
        g_answer = ScriptAtom::undefined();
        PlayerFixture::TearDown();
    }

    std::vector<ScriptAtom> held;
};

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
        for (int32_t i = 0; i < kCount; i += 97)
            EXPECT_EQ(value(object, ("Name" + std::to_string(i)).c_str()), ScriptAtom::fromInt(i)) << i;
        EXPECT_EQ(object->getVariableByName("name5") != nullptr, version == 6);
        EXPECT_EQ(object->liveCount(), uint32_t(kCount));
    }
}

TEST_F(ScriptObjectTest, AFullTableCompactsAtFiveLiveAndGrowsAtSix)
{
    for (const int32_t live : {5, 6}) {
        ScriptObject* object = newObject(8);
        for (int32_t i = 0; i < 8; ++i)
            object->setVariable(player->indexName(i), ScriptAtom::fromInt(i), 0);
        for (int32_t i = live; i < 8; ++i)
            object->deleteVariable(player->indexName(i));
        ASSERT_EQ(object->count(), 8u);
        object->setVariable(name("new"), ScriptAtom::fromInt(99), 0);
        EXPECT_EQ(object->capacity(), live == 5 ? 8u : 16u) << live;
        EXPECT_EQ(object->count(), uint32_t(live + 1)) << live;
        for (int32_t i = 0; i < live; ++i)
            EXPECT_EQ(value(object, std::to_string(i).c_str()), ScriptAtom::fromInt(i));
        EXPECT_EQ(value(object, "new"), ScriptAtom::fromInt(99));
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
        object->setVariable(name("v"), ScriptAtom::fromInt(1), c.existingFlags | ScriptVariable::kForce);
        const ScriptVariable* record = object->setVariable(name("v"), ScriptAtom::fromInt(2), c.setFlags);
        EXPECT_EQ(record != nullptr, c.stored) << c.what;
        EXPECT_EQ(value(object, "v"), ScriptAtom::fromInt(c.stored ? 2 : 1)) << c.what;
        EXPECT_FALSE(object->getVariableByName("v")->flags() & ScriptVariable::kForce) << "force is never stored";
    }
    ScriptObject* object = newObject();
    object->setVariable(name("kept"), ScriptAtom::fromInt(1), ScriptVariable::kDontDelete);
    EXPECT_EQ(object->deleteVariable(name("kept")), 0);
    EXPECT_EQ(object->deleteVariable(name("absent")), 0);
    EXPECT_EQ(object->setVariable(name(""), ScriptAtom::fromInt(1), 0), nullptr) << "empty names are refused";
    EXPECT_EQ(object->setVariable(ScriptAtom::fromInt(3), ScriptAtom::fromInt(1), 0), nullptr);
}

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
        movie.version = 10;
        ScriptObject* object = newObject();
        object->setVariable(name("v"), ScriptAtom::fromInt(1), all);
        movie.version = c.version;
        object->setVariable(name("v"), ScriptAtom::fromInt(2), 0);
        EXPECT_EQ(object->getVariableByName("v")->flags() & all, c.kept) << c.version;
    }
}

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
        movie.version = 10;
        ScriptObject* object = newObject();
        ScriptObject* prototype = newObject();
        object->setPrototype(ScriptAtom::fromObject(prototype), c.flags);
        EXPECT_EQ(object->proto(), prototype);
        movie.version = c.version;
        EXPECT_EQ(object->getPrototype() == prototype, c.visible) << c.flags << " at " << c.version;
    }
}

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
    EXPECT_TRUE(player->legacy().clipEventHandlersNoted());
}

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
        g_calls = 0;
    }
}

// A watch callback that sets the watched variable again.
ScriptObject* g_watched = nullptr;
int32_t g_depth = 0;
int32_t g_deepest = 0;
void setAgain(NativeCallInfo* call)
{
    ++g_depth;
    g_deepest = std::max(g_deepest, g_depth);
    g_watched->setVariable(call->args[0], call->args[2], 0);
    --g_depth;
    call->result = call->args[2];
}

TEST_F(ScriptObjectTest, WatchRecursionIsBoundedByVersion)
{
    for (const auto& [version, deepest] : {std::pair{6, 1}, std::pair{7, 65}}) {
        movie.version = version;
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
    EXPECT_EQ(object->addProperty(name("p"), ScriptAtom::fromObject(getter), notAFunction, 0), 0);
    EXPECT_EQ(object->addProperty(name("p"), notAFunction, ScriptAtom::null(), 0), 0);
    EXPECT_EQ(object->addProperty(name("p"), ScriptAtom::fromObject(getter), ScriptAtom::null(), 0), 1);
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
    object->setVariable(name("grow"), ScriptAtom::fromInt(4), 0);
    EXPECT_EQ(forward.next(), nullptr);
    ScriptVariableIterator empty;
    empty.init(nullptr, false);
    EXPECT_EQ(empty.next(), nullptr);
}

TEST_F(ScriptObjectTest, ArrayLengthFollowsItsElements)
{
    ScriptObject* array = newObject();
    array->setKind(ScriptObject::kArrayKind);
    array->setLength(3, true);
    array->setVariable(name("5"), ScriptAtom::fromInt(1), 0);
    EXPECT_EQ(array->getLength(), 6);
    array->setVariable(name("length"), ScriptAtom::fromInt(2), 0);
    EXPECT_EQ(array->getLength(), 2);
    EXPECT_EQ(array->getVariableByName("5"), nullptr) << "shortening deletes the elements past the end";

    ScriptObject* plain = newObject();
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
    shifted->shiftElements(2);
    EXPECT_EQ(shifted->getLength(), 5);
    EXPECT_EQ(shifted->getAt(0), ScriptAtom::undefined());
    EXPECT_EQ(shifted->getAt(2), ScriptAtom::fromInt(10));
    EXPECT_EQ(shifted->getAt(4), ScriptAtom::fromInt(12));
    shifted->shiftElements(-3);
    EXPECT_EQ(shifted->getLength(), 2);
    EXPECT_EQ(shifted->getAt(0), ScriptAtom::fromInt(11));
}

TEST_F(ScriptObjectTest, TheAuxiliaryRecordIsMadeOnlyWhenAValueChanges)
{
    ScriptObject* object = newObject();
    EXPECT_EQ(object->nativeData(), nullptr);
    object->setNativeData(nullptr);
    EXPECT_FALSE(object->hasOwnAux());
    object->setAmfIndex(-1);
    EXPECT_FALSE(object->hasOwnAux());
    int data = 0;
    object->setNativeData(&data);
    EXPECT_TRUE(object->hasOwnAux());
    EXPECT_EQ(object->nativeData(), &data);
}

int32_t g_destroyed = 0;
void countDestruction(ScriptObject*, void* data)
{
    ++g_destroyed;
    ++*static_cast<int*>(data);
}

TEST_F(ScriptObjectTest, TeardownReleasesNativeDataOnce)
{
    g_destroyed = 0;
    int destroyedData = 0;
    ScriptObject* object = ScriptObject::create(*player, 0);
    object->setNativeData(&destroyedData);
    object->setNativeDataDestructor(countDestruction);
    object->setVariable(name("a"), ScriptAtom::fromInt(1), 0);
    object->teardown();
    object->teardown();
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(destroyedData, 1);
    EXPECT_EQ(object->count(), 0u);
    EXPECT_EQ(object->setVariable(name("b"), ScriptAtom::fromInt(1), 0), nullptr) << "a torn-down object takes nothing";
}

TEST_F(ScriptObjectTest, ScopeChainsStopAtSixteenLinks)
{
    ScriptObject* scope = newObject();
    ScopeLink* chain = nullptr;
    for (int32_t i = 0; i < 16; ++i)
        chain = ScopeLink::prepend(scope, chain, nullptr, 0);
    EXPECT_EQ(chain->chainLength(), 16);
    EXPECT_EQ(ScopeLink::prepend(scope, chain, nullptr, 0), chain) << "a 17th link is refused";
}

void printToStandardError(const char* text)
{
    std::fputs(text, stderr);
}

using ScriptObjectDeathTest = ScriptObjectTest;

// A capacity from outside is refused before its byte count could wrap.
TEST_F(ScriptObjectDeathTest, ATablePastItsRecordLimitStopsTheProcess)
{
    EXPECT_DEATH(
        {
            razuvez::setPrintHook(printToStandardError);
            ScriptObject::create(*player, int32_t(ScriptObject::kMaxCapacity + 1));
        },
        "too-large");
}

} // namespace
} // namespace coreplayer
