/*
 * Checks how a call through an interface finds the class's method. Each table has a few slots, and
 * an interface method's id picks one; a slot starts with a lazy stub and, once used, holds either
 * the one environment that answers there or a stub that searches the ids sharing it. The tests
 * give each method index an environment with its own tag, so the value a call returns tells which
 * method was reached.
 */
#include <gtest/gtest.h>

#include <string>

#include "DispatchFixture.h"
#include "vm/exec/AotHelpers.h"
#include "vm/exec/InterfaceTableStub.h"
#include "vm/exec/LazyInterfaceStub.h"

namespace razuvez {
namespace {

// Eight methods cannot all take different slots of seven: at least two ids
// collide, whatever the addresses of their MethodInfos.
constexpr int kMemberCount = 8;

// Adds an interface wide enough to force collisions, and tables whose environments and stubs are
// installed by hand instead of by resolving with a scope chain.
class InterfaceDispatchTest : public DispatchFixture {
protected:
    static std::string memberName(int i) { return "f" + std::to_string(i); }

    // The interface declares its members in its own namespace while the class implements them
    // under its ordinary names, so dispatch has to match the two by more than an equal qualified
    // name.
    void declareWideInterface()
    {
        std::vector<Trait> declared;
        std::vector<Trait> implemented;
        for (int i = 0; i < kMemberCount; ++i) {
            declared.push_back(Trait::method(member(memberName(i)), method()));
            implemented.push_back(Trait::method(name(memberName(i)), method()));
        }
        addInterface("I", declared);
        addClass("C", "Object", implemented, 0, {name("I")});
    }

    DispatchTable* resolvedTable(std::string_view className, uintptr_t tag, DispatchTable* base = nullptr)
    {
        DispatchTable* table = tableFor(className, base);
        // With tag 100 the method at index 3 answers 103, so no two methods of one table give the
        // same value.
        giveOwnEnvs(table, tag);
        InterfaceDispatch::installInterfaceStubs(table);
        return table;
    }
};

TEST_F(InterfaceDispatchTest, EverySlotStartsWithTheTablesOneLazyStub)
{
    declareWideInterface();
    loadBlock();
    DispatchTable* table = resolvedTable("C", 100);
    void* first = table->interfaceSlot(0);
    EXPECT_TRUE(InterfaceDispatch::isLazy(first));
    EXPECT_EQ(static_cast<LazyInterfaceStub*>(first)->owner(), table);
    // The lazy stub belongs to the table and not to a slot, so one object serves them all.
    for (int32_t slot = 1; slot < DispatchTable::kInterfaceSlotCount; ++slot)
        EXPECT_EQ(table->interfaceSlot(slot), first);
}

TEST_F(InterfaceDispatchTest, CollidingIdsShareASortedTableStubAndEachReachesItsMethod)
{
    declareWideInterface();
    loadBlock();
    DispatchTable* table = resolvedTable("C", 100);
    VmObject* receiver = instanceOf(table);
    // These calls also do the resolving: the slots inspected below are no longer lazy because each
    // id has been called once.
    for (int i = 0; i < kMemberCount; ++i)
        EXPECT_EQ(call(receiver, iidOf("I", memberName(i))), 100 + methodIndexOf("C", memberName(i)))
            << memberName(i);

    int tableStubs = 0;
    for (int32_t slot = 0; slot < DispatchTable::kInterfaceSlotCount; ++slot) {
        void* content = table->interfaceSlot(slot);
        if (!InterfaceDispatch::isTableStub(content))
            continue;
        auto* stub = static_cast<InterfaceTableStub*>(content);
        ++tableStubs;
        // A stub for a single id would be pointless, since such a slot holds the environment
        // directly.
        ASSERT_GE(stub->count(), 2);
        // Strictly rising ids mean both that the pairs are sorted, as the search needs, and that
        // no id occurs twice.
        for (int32_t p = 1; p < stub->count(); ++p)
            EXPECT_LT(stub->pair(p - 1).iid, stub->pair(p).iid);
    }
    EXPECT_GE(tableStubs, 1);
}

TEST_F(InterfaceDispatchTest, FindInterfaceMethodResolvesLazySlotsToTheImplementingEnvironments)
{
    declareWideInterface();
    loadBlock();
    DispatchTable* table = resolvedTable("C", 100);
    for (int i = 0; i < kMemberCount; ++i) {
        const uintptr_t iid = iidOf("I", memberName(i));
        // Nothing has been called before, so the first look-up of a slot meets the lazy stub; a
        // later id that shares the slot meets what the earlier one left there.
        MethodEnv* env =
            InterfaceDispatch::findInterfaceMethod(table->interfaceSlot(InterfaceDispatch::slotOf(iid)), table, iid);
        EXPECT_EQ(env, table->methodEnv(methodIndexOf("C", memberName(i)))) << memberName(i);
    }
}

TEST_F(InterfaceDispatchTest, CompiledCodeResolvesAnInterfaceMethodOnItsReceiver)
{
    declareWideInterface();
    loadBlock();
    VmObject* receiver = instanceOf(resolvedTable("C", 100));
    for (int i = 0; i < kMemberCount; ++i) {
        auto* interfaceMethod = reinterpret_cast<MethodInfo*>(iidOf("I", memberName(i)));
        // The interface method's id is the address of its MethodInfo, so casting it back gives the
        // very argument compiled code passes.
        MethodEnv* env = aotResolveInterfaceMethod(nullptr, interfaceMethod, receiver);
        EXPECT_EQ(TaggedEnv::tagOf(env), 100 + methodIndexOf("C", memberName(i))) << memberName(i);
    }
}

TEST_F(InterfaceDispatchTest, ASlotOfOneMethodHoldsItsEnvironmentItself)
{
    addInterface("I", {Trait::method(member("f"), method())});
    addClass("C", "Object", {Trait::method(name("f"), method())}, 0, {name("I")});
    loadBlock();
    DispatchTable* table = resolvedTable("C", 100);
    const uintptr_t iid = iidOf("I", "f");
    EXPECT_EQ(call(instanceOf(table), iid), 100 + methodIndexOf("C", "f"));
    // No stub stands between: the slot's content is the environment's own address as a collector
    // object.
    EXPECT_EQ(table->interfaceSlot(InterfaceDispatch::slotOf(iid)),
              InterfaceDispatch::contentOf(table->methodEnv(methodIndexOf("C", "f"))));
}

TEST_F(InterfaceDispatchTest, GetterAndSetterReachTheClassAccessors)
{
    // Getter and setter share one name but have two ids, and each must lead to its own accessor.
    addInterface("I", {Trait::getter(member("p"), method()), Trait::setter(member("p"), setterMethod())});
    addClass("C", "Object", {Trait::getter(name("p"), method()), Trait::setter(name("p"), setterMethod())}, 0,
             {name("I")});
    loadBlock();
    DispatchTable* table = resolvedTable("C", 100);
    VmObject* receiver = instanceOf(table);
    const uint32_t getterIndex = methodIndexOf("C", "p");
    EXPECT_EQ(call(receiver, iidOf("I", "p")), 100 + getterIndex);
    // The setter's method index directly follows the getter's, so if the getter is at 0 the two
    // calls answer 100 and 101.
    EXPECT_EQ(call(receiver, iidOf("I", "p", true)), 100 + getterIndex + 1);
}

TEST_F(InterfaceDispatchTest, OverrideInASubclassIsReachedThroughTheCopiedSlot)
{
    declareWideInterface();
    addClass("D", "C", {Trait::method(name("f3"), method()).withAttributes(abcasm::TraitAttr::Override)}, 0);
    loadBlock();
    DispatchTable* base = resolvedTable("C", 100);
    DispatchTable* derived = tableFor("D", base);
    const uint32_t overridden = methodIndexOf("D", "f3");
    // Inherited methods keep the base's environments, tagged from 100, and only f3 gets a new one
    // tagged from 200. The returned value thus shows both the method and the table it came from.
    for (uint32_t i = 0; i < derived->methodCount(); ++i)
        derived->setMethodEnv(i, i == overridden ? hold(new (gc) TaggedEnv(200 + i))->asEnv() : base->methodEnv(i));
    // Follows the environments, since the stubs lead calls to whatever the table holds.
    InterfaceDispatch::installInterfaceStubs(derived);

    VmObject* receiver = instanceOf(derived);
    for (int i = 0; i < kMemberCount; ++i) {
        const uint32_t index = methodIndexOf("D", memberName(i));
        EXPECT_EQ(call(receiver, iidOf("I", memberName(i))), (index == overridden ? 200 : 100) + index)
            << memberName(i);
    }
    // Installing stubs on the derived table must leave the base's slots as they were, so a plain C
    // still reaches its own f3.
    EXPECT_EQ(call(instanceOf(base), iidOf("I", "f3")), 100 + methodIndexOf("C", "f3"));
}

TEST_F(InterfaceDispatchTest, AnIdTheClassDoesNotImplementFindsNothingAndStopsACall)
{
    addInterface("I", {Trait::method(member("f"), method())});
    addClass("C", "Object", {Trait::method(name("g"), method())}, 0);
    loadBlock();
    DispatchTable* table = resolvedTable("C", 100);
    const uintptr_t iid = iidOf("I", "f");
    // A search that finds nothing answers null, whereas a call has no way to report it and ends
    // the process.
    EXPECT_EQ(InterfaceDispatch::findInterfaceMethod(table->interfaceSlot(InterfaceDispatch::slotOf(iid)), table, iid),
              nullptr);
    VmObject* receiver = instanceOf(table);
    // The call runs in a child process, so its end does not take the other tests with it.
    EXPECT_DEATH(call(receiver, iid), "Interface method not implemented");
}

TEST_F(InterfaceDispatchTest, TableStubSortsManyPairsAndFindsTheLowerBound)
{
    addClass("C", "Object", {}, 0);
    loadBlock();
    DispatchTable* owner = tableFor("C");
    constexpr int32_t kCount = 200;
    auto* stub = hold(InterfaceTableStub::create(gc, owner, kCount));
    // A permutation of 0..kCount-1, scaled to ids 16 apart.
    for (int32_t i = 0; i < kCount; ++i) {
        // 73 and 200 have no common factor, so i * 73 % 200 meets each key once: 0, 73, 146, 19
        // and so on. The pair at position 3 gets the id 0x1000 + 16 * 19 and the method index 19.
        const uint32_t key = uint32_t(i * 73 % kCount);
        stub->setPair(i, 0x1000 + 16 * key, key);
    }
    stub->sortByIid();
    for (int32_t i = 0; i < kCount; ++i)
        ASSERT_EQ(stub->pair(i).iid, uintptr_t(0x1000 + 16 * i));
    // The index was stored equal to the key, so a match shows that sorting moved both halves of a
    // pair together. The next two look-ups cover the first and the last pair, where a search by
    // halves is easiest to get wrong.
    EXPECT_EQ(stub->methodIndexOf(0x1000 + 16 * 57), 57u);
    EXPECT_EQ(stub->methodIndexOf(0x1000), 0u);
    EXPECT_EQ(stub->methodIndexOf(0x1000 + 16 * (kCount - 1)), uint32_t(kCount - 1));
}

} // namespace
} // namespace razuvez
