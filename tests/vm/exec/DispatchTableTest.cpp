/*
 * Checks how a dispatch table gets its method environments, its initialiser environment, its
 * interface slots and the properties it takes from a base table. Most tests declare class A with a
 * subclass B, load the block, create a table for A and resolve it with a scope chain, and then
 * build B's table on top of it. The base has to come first, since B's entry for an inherited
 * method is the very environment that A's table holds.
 */
#include <gtest/gtest.h>

#include "DispatchFixture.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/exec/ScopeChain.h"
#include "vm/exec/ScopeTypes.h"

namespace razuvez {
namespace {

class DispatchTableTest : public DispatchFixture {
protected:
    // The scope types are made from the table's traits before the chain that refers to them. Both
    // are held, so a collection during the test cannot free them.
    ScopeChain* chainFor(DispatchTable* table)
    {
        ScopeTypes* types = hold(ScopeTypes::create(gc, table->traits(), nullptr, nullptr, 0, nullptr, nullptr));
        return hold(ScopeChain::create(gc, table, nullptr, types, nullptr, nullptr));
    }

    // Creates and resolves in one step. A base passed here should be resolved already, or it has
    // no environments to share.
    DispatchTable* resolvedTable(std::string_view className, DispatchTable* base = nullptr)
    {
        DispatchTable* table = tableFor(className, base);
        table->resolve(chainFor(table));
        return table;
    }

    // A declares f and g; B overrides g only.
    void declareOverride()
    {
        addClass("A", "Object", {Trait::method(name("f"), method()), Trait::method(name("g"), method())}, 0);
        addClass("B", "A", {Trait::method(name("g"), method()).withAttributes(abcasm::TraitAttr::Override)}, 0);
    }

    // Goes from the member's binding to its method index and from there to the MethodInfo in the
    // class's own bindings, so for an override it yields the overriding method.
    MethodInfo* methodOf(std::string_view className, std::string_view member)
    {
        return instance(className)->getBindings()->method(methodIndexOf(className, member));
    }
};

TEST_F(DispatchTableTest, SubclassSharesInheritedEnvironmentsAndOwnsItsOverrides)
{
    declareOverride();
    loadBlock();
    DispatchTable* a = resolvedTable("A");
    DispatchTable* b = resolvedTable("B", a);
    // The indices are looked up in B but used on both tables, which works because an override
    // keeps the index of the method it replaces.
    const uint32_t f = methodIndexOf("B", "f");
    const uint32_t g = methodIndexOf("B", "g");
    ASSERT_NE(a->methodEnv(f), nullptr);
    EXPECT_EQ(b->methodEnv(f), a->methodEnv(f));
    EXPECT_NE(b->methodEnv(g), a->methodEnv(g));
    EXPECT_EQ(b->methodEnv(g)->method(), methodOf("B", "g"));
    EXPECT_EQ(a->methodEnv(g)->method(), methodOf("A", "g"));
    EXPECT_EQ(b->methodEnv(g)->dispatchTable(), b);
}

TEST_F(DispatchTableTest, ResolutionMakesTheInitialiserEnvironmentAndInstallsLazyStubs)
{
    declareOverride();
    loadBlock();
    DispatchTable* table = tableFor("A");
    EXPECT_FALSE(table->isResolved());
    ScopeChain* chain = chainFor(table);
    table->resolve(chain);
    EXPECT_TRUE(table->isResolved());
    ASSERT_NE(table->initEnv(), nullptr);
    EXPECT_EQ(table->initEnv()->method(), table->traits()->init());
    EXPECT_EQ(table->initEnv()->scope(), chain);
    for (int32_t slot = 0; slot < DispatchTable::kInterfaceSlotCount; ++slot)
        EXPECT_TRUE(InterfaceDispatch::isLazy(table->interfaceSlot(slot)));
}

TEST_F(DispatchTableTest, ResolvingAgainKeepsEveryEnvironment)
{
    declareOverride();
    loadBlock();
    DispatchTable* table = resolvedTable("A");
    MethodEnv* init = table->initEnv();
    MethodEnv* f = table->methodEnv(methodIndexOf("A", "f"));
    void* slot = table->interfaceSlot(0);
    // The second resolution gets a fresh chain, so an environment made anew would show as a
    // changed pointer.
    table->resolve(chainFor(table));
    EXPECT_EQ(table->initEnv(), init);
    EXPECT_EQ(table->methodEnv(methodIndexOf("A", "f")), f);
    EXPECT_EQ(table->interfaceSlot(0), slot);
}

TEST_F(DispatchTableTest, UnresolvedTraitsTakeTheDeclaringScopeOfTheChain)
{
    declareOverride();
    loadBlock();
    // Built from instance() and not through tableFor(), which would hand over traits that are
    // already resolved and leave nothing for the table to do.
    DispatchTable* table = hold(DispatchTable::create(core, instance("A"), nullptr, toplevel));
    ScopeChain* chain = chainFor(table);
    table->resolve(chain);
    EXPECT_TRUE(instance("A")->isResolved());
    EXPECT_EQ(instance("A")->declaringScope(), chain->scopeTypes());
}

TEST_F(DispatchTableTest, OutOfLineDynamicTableFlagPassesToSubclasses)
{
    declareOverride();
    loadBlock();
    DispatchTable* a = tableFor("A");
    instance("A")->setFlag(Traits::kOutOfLineDynamicTable);
    a->resolve(chainFor(a));
    // Resolving A's table leaves B's traits alone; the flag reaches them when B's own table is
    // resolved over A's.
    EXPECT_FALSE(instance("B")->hasOutOfLineDynamicTable());
    resolvedTable("B", a);
    EXPECT_TRUE(instance("B")->hasOutOfLineDynamicTable());
}

VmObject* otherFactory(ClassClosure*) { return nullptr; }

TEST_F(DispatchTableTest, InstanceFactoryComesFromTheBase)
{
    declareOverride();
    loadBlock();
    DispatchTable* a = tableFor("A");
    EXPECT_EQ(a->instanceFactory(), nullptr);
    a->setInstanceFactory(&otherFactory);
    EXPECT_EQ(tableFor("B", a)->instanceFactory(), &otherFactory);
}

TEST_F(DispatchTableTest, MemorySizeCountsSlotsOwnMethodsAndTheInstanceTable)
{
    // f takes two parameters; B overrides g and inherits f unchanged.
    addClass("A", "Object",
             {Trait::method(name("f"), method({abcasm::Parameter{}, abcasm::Parameter{}})),
              Trait::method(name("g"), method())},
             0);
    addClass("B", "A", {Trait::method(name("g"), method()).withAttributes(abcasm::TraitAttr::Override)}, 0);
    loadBlock();
    DispatchTable* a = resolvedTable("A");
    DispatchTable* b = resolvedTable("B", a);
    // Each own method adds 112 bytes and 16 per parameter, so f counts 144 and g 112. With two
    // methods A comes to 136 + 16 + 144 + 112 = 408, and B, which does not count the inherited f,
    // to 136 + 16 + 112 = 264.
    EXPECT_EQ(a->memorySize(), 136 + 8 * a->methodCount() + (112 + 2 * 16) + 112);
    EXPECT_EQ(b->memorySize(), 136 + 8 * b->methodCount() + 112);

    DispatchTable* classTable = tableFor("A");
    // Measured before the instance table is attached, so that the difference is exactly that
    // table's size.
    const size_t alone = classTable->memorySize();
    classTable->setInstanceTable(b);
    EXPECT_EQ(classTable->memorySize(), alone + b->memorySize());
}

} // namespace
} // namespace razuvez
