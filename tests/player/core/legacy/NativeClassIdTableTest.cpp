/*
 * Checks the table that maps a class id to a native dispatcher, and the function objects made from
 * its rows. The tests reach it by two ways: through asNativeDispatcher, as script would with
 * "ASnative" and "ASconstructor", and through newNativeFunction directly. They cover the rows
 * themselves, the prototype and constructor links a new function gets, and the player's cache of
 * row lookups. That cache belongs to the player, and the scan count is compared before and after
 * rather than taken as an absolute number.
 */
#include "../PlayerFixture.h"

#include <set>

#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/util/HashTable.h"

namespace coreplayer {
namespace {

class NativeClassIdTableTest : public PlayerFixture {
protected:
    // "ASnative" (kind 0) or "ASconstructor" (1) called with the arguments.
    ScriptAtom callAsNative(uint64_t kind, std::vector<ScriptAtom> arguments)
    {
        // The result starts as undefined, so a dispatcher that refuses the call and writes nothing
        // reads as undefined. args points into the by-value vector, which lives until this method
        // returns.
        NativeCallInfo call{};
        call.player = player;
        call.argc = int32_t(arguments.size());
        call.args = arguments.data();
        call.result = ScriptAtom::undefined();
        call.thisValue = ScriptAtom::undefined();
        call.methodIndex = kind;
        NativeClassIdTable::asNativeDispatcher(&call);
        return call.result;
    }
};

TEST_F(NativeClassIdTableTest, SixtyEightRowsWithUniqueIds)
{
    // A set drops repeated ids, so its size equals the number of rows just when no id occurs
    // twice.
    std::set<uint32_t> ids;
    for (int32_t i = 0; i < NativeClassIdTable::kRowCount; ++i) {
        EXPECT_EQ(NativeClassIdTable::row(i).flags, 0u);
        EXPECT_NE(NativeClassIdTable::row(i).dispatcher, nullptr);
        ids.insert(NativeClassIdTable::row(i).classId);
    }
    EXPECT_EQ(ids.size(), 68u);
    const std::pair<int32_t, uint32_t> landmarks[] = {{0, 101}, {19, 2107}, {20, 2150}, {21, 2151}, {47, 103}, {67, 15}};
    for (const auto& [row, id] : landmarks)
        EXPECT_EQ(NativeClassIdTable::row(row).classId, id) << row;
    // Two class ids, 2150 and 2151, share one dispatcher, so a dispatcher alone does not identify
    // its class.
    EXPECT_EQ(NativeClassIdTable::row(20).dispatcher, NativeClassIdTable::row(21).dispatcher);
}

TEST_F(NativeClassIdTableTest, AsNativeNeedsExactlyTwoArguments)
{
    // One argument and three arguments are both refused; class 101 with method 9 and nothing more
    // yields the function.
    EXPECT_EQ(callAsNative(0, {ScriptAtom::fromInt(101)}), ScriptAtom::undefined());
    EXPECT_EQ(callAsNative(0, {ScriptAtom::fromInt(101), ScriptAtom::fromInt(9), ScriptAtom::fromInt(0)}),
              ScriptAtom::undefined());
    const ScriptAtom object = callAsNative(0, {ScriptAtom::fromInt(101), ScriptAtom::fromInt(9)});
    ScriptObject* constructor = object.asObject();
    ASSERT_NE(constructor, nullptr);
    EXPECT_TRUE(constructor->isFunction());
    EXPECT_EQ(constructor->getVariableByName("prototype"), nullptr) << "ASnative makes no prototype";

    // Called as a function, the Object constructor makes a new Object.
    const ScriptAtom made = constructor->call(ScriptAtom::undefined(), nullptr, 0, false);
    // The call had an undefined receiver and no construct flag, so the object has to come from the
    // native itself.
    ASSERT_NE(made.asObject(), nullptr);
    EXPECT_EQ(made.asObject()->kind(), ScriptObject::kObjectKind);
    EXPECT_FALSE(made.asObject()->isFunction());
}

TEST_F(NativeClassIdTableTest, AsConstructorLinksPrototypeAndConstructor)
{
    const ScriptAtom function = callAsNative(1, {ScriptAtom::fromInt(1100), ScriptAtom::fromInt(0)});
    ScriptObject* constructor = function.asObject();
    ASSERT_NE(constructor, nullptr);
    ScriptVariable* prototype = constructor->getVariableByName("prototype");
    ASSERT_NE(prototype, nullptr);
    // The mask looks at the two lowest flag bits, which must both be set, and ignores any higher
    // ones.
    EXPECT_EQ(prototype->flags() & 3u, 3u);
    // The links form a ring: function.prototype.constructor is the function again.
    ScriptVariable* back = prototype->value.asObject()->getVariableByName("constructor");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->value.asObject(), constructor);
}

// What testGlobal answers; it has no other state, so the test changes the global by writing here.
ScriptObject* g_global = nullptr;
ScriptObject* testGlobal(CorePlayer&)
{
    return g_global;
}

// Made while a global object holds Object and Function, a native function
// is an instance of Function and its prototype one of Object.
TEST_F(NativeClassIdTableTest, NativeFunctionsLinkToTheGlobalObjectAndFunction)
{
    std::vector<ScriptAtom> held;
    // Holds each value in a slot of its own until the clearing loop at the end, and hands back the
    // object pointer for use in the test.
    const auto keep = [&](ScriptAtom value) {
        held.emplace_back(ScriptAtom::undefined());
        held.back().assign(value);
        return value.asObject();
    };
    // A missing variable reads as null, so the check for an absent "constructor" needs no separate
    // lookup.
    const auto member = [](ScriptObject* object, const char* name) {
        ScriptVariable* record = object->getVariableByName(name);
        return record ? record->value.asObject() : nullptr;
    };
    ScriptObject* global = keep(ScriptAtom::newObject(*player));
    ScriptObject* objectClass = keep(ScriptAtom::newObject(*player));
    ScriptObject* functionClass = keep(ScriptAtom::newObject(*player));
    ScriptObject* objectPrototype = keep(ScriptAtom::newObject(*player));
    ScriptObject* functionPrototype = keep(ScriptAtom::newObject(*player));
    objectClass->setVariable(player->internAtom("prototype"), objectPrototype->toAtom(), 3);
    functionClass->setVariable(player->internAtom("prototype"), functionPrototype->toAtom(), 3);
    global->setVariable(player->internAtom("Object"), objectClass->toAtom(), 0);
    global->setVariable(player->internAtom("Function"), functionClass->toAtom(), 0);

    player->legacy().setGlobalLookup(testGlobal);
    // The same function is made twice, first while the lookup answers null and then with the
    // filled global. The prototype and its link back exist in both rounds; the links to Object and
    // Function appear in the second alone, since they are taken from the global when the function
    // is made.
    for (ScriptObject* answer : {static_cast<ScriptObject*>(nullptr), global}) {
        g_global = answer;
        ScriptAtom result = ScriptAtom::undefined();
        NativeClassIdTable::newNativeFunction(*player, 101, 9, true, result);
        ScriptObject* function = keep(result);
        ASSERT_NE(function, nullptr);
        ScriptObject* prototype = member(function, "prototype");
        ASSERT_NE(prototype, nullptr);
        EXPECT_EQ(member(prototype, "constructor"), function);
        if (!answer) {
            EXPECT_EQ(function->proto(), nullptr) << "made while no global answers: no links";
            EXPECT_EQ(member(function, "constructor"), nullptr);
            continue;
        }
        EXPECT_EQ(member(function, "constructor"), functionClass);
        EXPECT_EQ(function->proto(), functionPrototype);
        // The two "__proto__" links differ: the function's own carries kVisibleFrom6, the one on
        // its prototype does not.
        EXPECT_TRUE(function->getVariableByName("__proto__")->flags() & ScriptVariable::kVisibleFrom6);
        EXPECT_EQ(prototype->proto(), objectPrototype);
        EXPECT_FALSE(prototype->getVariableByName("__proto__")->flags() & ScriptVariable::kVisibleFrom6);
    }
    // The lookup goes before the slots are cleared, so the player cannot be answered with a global
    // that is no longer held.
    player->legacy().setGlobalLookup(nullptr);
    g_global = nullptr;
    for (ScriptAtom& slot : held)
        slot.clear();
}

TEST_F(NativeClassIdTableTest, AMissIsCachedAndNotScannedAgain)
{
    EXPECT_EQ(player->registries().nativeClassRowCache->bucketCount(), 127);
    EXPECT_EQ(callAsNative(0, {ScriptAtom::fromInt(7), ScriptAtom::fromInt(0)}), ScriptAtom::undefined());
    // Counted after the first miss on id 7, which may scan. The repeat through "ASnative" and the
    // direct rowOf must leave the count alone, so a miss is cached as -1. Id 2107 is new and costs
    // one scan for its two lookups, hence scans + 1.
    const int32_t scans = NativeClassIdTable::scanCount();
    EXPECT_EQ(callAsNative(0, {ScriptAtom::fromInt(7), ScriptAtom::fromInt(0)}), ScriptAtom::undefined());
    EXPECT_EQ(NativeClassIdTable::rowOf(*player, 7), -1);
    EXPECT_EQ(NativeClassIdTable::scanCount(), scans) << "the miss was remembered";
    EXPECT_EQ(NativeClassIdTable::rowOf(*player, 2107), 19);
    EXPECT_EQ(NativeClassIdTable::rowOf(*player, 2107), 19);
    EXPECT_EQ(NativeClassIdTable::scanCount(), scans + 1);
}

TEST_F(NativeClassIdTableTest, RowsOfLaterClassesAnswerUndefined)
{
    for (const uint32_t id : {2107u, 2100u, 2101u, 2106u, 2108u, 2150u}) {
        ScriptAtom slot = ScriptAtom::undefined();
        NativeClassIdTable::newNativeFunction(*player, id, 3, false, slot);
        // The function object is made although its native gives nothing: having a row is enough
        // for creation, and undefined comes from the call.
        ASSERT_NE(slot.asObject(), nullptr) << id;
        const ScriptAtom receiver = ScriptAtom::newObject(*player);
        const ScriptAtom argument = ScriptAtom::fromInt(1);
        EXPECT_EQ(slot.asObject()->call(receiver, &argument, 1, false), ScriptAtom::undefined()) << id;
    }
}

} // namespace
} // namespace coreplayer
