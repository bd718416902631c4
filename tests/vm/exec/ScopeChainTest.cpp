/*
 * Builds scope type lists and scope chains by hand over two empty classes, A and B, and checks the
 * order of their entries, their equality, their copying and their contents after garbage
 * collections. The types describe the scopes and the chain stores one value for each of them, so
 * the chain tests first create types and then a chain over them. Both kinds of copy hand back the
 * same object when nothing would change, which the tests check by comparing pointers.
 */
#include <gtest/gtest.h>

#include "DispatchFixture.h"
#include "vm/core/String.h"
#include "vm/exec/ScopeChain.h"
#include "vm/exec/ScopeTypes.h"

namespace razuvez {
namespace {

class ScopeChainTest : public DispatchFixture {
protected:
    // The classes must be added before the block is loaded, and their traits can be fetched only
    // after it.
    void SetUp() override
    {
        DispatchFixture::SetUp();
        addClass("A", "Object", {}, 0);
        addClass("B", "Object", {}, 0);
        loadBlock();
        a = instance("A");
        b = instance("B");
    }

    // An entry is a traits pointer whose lowest bit marks a `with` scope. That bit is free because
    // the objects are aligned to more than one byte. A null traits gives the word 0.
    static uintptr_t word(Traits* t, bool with = false) { return reinterpret_cast<uintptr_t>(t) | (with ? 1 : 0); }

    Atom stringValue(std::string_view s) { return intern(s)->toAtom(); }

    // An outer chain over two scopes, A and a `with` scope of B.
    ScopeTypes* outerTypes()
    {
        const uintptr_t stack[] = {word(a), word(b, true)};
        return hold(ScopeTypes::create(gc, a, nullptr, stack, 2, nullptr, nullptr));
    }

    Traits* a = nullptr;
    Traits* b = nullptr;
};

TEST_F(ScopeChainTest, TypesAreOuterThenStackThenAppendedThenExtra)
{
    ScopeTypes* outer = outerTypes();
    // A null entry takes its place in the list like the others: it becomes entry 2, after the two
    // outer ones.
    const uintptr_t stack[] = {word(nullptr)};
    ScopeTypes* types = hold(ScopeTypes::create(gc, b, outer, stack, 1, b, a));
    // Two outer entries, one from the stack and the appended b make 4 visible ones; the extra a
    // comes last and counts only in the total, 5.
    EXPECT_EQ(types->visibleCount(), 4);
    EXPECT_EQ(types->totalCount(), 5);
    EXPECT_EQ(types->traits(), b);
    const uintptr_t expected[] = {word(a), word(b, true), word(nullptr), word(b), word(a)};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(types->entry(i), expected[i]) << i;
    EXPECT_TRUE(types->isWithScope(1));
    EXPECT_EQ(types->entryTraits(1), b);
    // Entries 1 and 3 both name b, but only entry 1 carries the `with` bit.
    EXPECT_FALSE(types->isWithScope(3));
}

TEST_F(ScopeChainTest, TypesEqualByCountsAndEntries)
{
    ScopeTypes* outer = outerTypes();
    const uintptr_t stack[] = {word(a), word(b, true)};
    // Made for b where outer was made for a: the traits a list belongs to play no part in
    // equality.
    ScopeTypes* same = hold(ScopeTypes::create(gc, b, nullptr, stack, 2, nullptr, nullptr));
    ScopeTypes* withExtra = hold(ScopeTypes::create(gc, a, nullptr, stack, 2, nullptr, a));
    // Differs from outer in nothing but the `with` bit of the second entry, which is enough to
    // make the lists unequal.
    const uintptr_t plain[] = {word(a), word(b)};
    ScopeTypes* noWith = hold(ScopeTypes::create(gc, a, nullptr, plain, 2, nullptr, nullptr));
    EXPECT_TRUE(ScopeTypes::equals(outer, outer));
    EXPECT_TRUE(ScopeTypes::equals(outer, same));
    EXPECT_FALSE(ScopeTypes::equals(outer, withExtra));
    EXPECT_FALSE(ScopeTypes::equals(outer, noWith));
    EXPECT_FALSE(ScopeTypes::equals(outer, nullptr));
    EXPECT_TRUE(ScopeTypes::equals(nullptr, nullptr));
}

TEST_F(ScopeChainTest, TypesCopyOnlyForOtherTraits)
{
    ScopeTypes* outer = outerTypes();
    EXPECT_EQ(outer->copyFor(gc, a), outer);
    ScopeTypes* copy = hold(outer->copyFor(gc, b));
    EXPECT_NE(copy, outer);
    EXPECT_EQ(copy->traits(), b);
    EXPECT_TRUE(ScopeTypes::equals(copy, outer));
}

TEST_F(ScopeChainTest, ChainStartsWithTheOuterValuesAndTheRestEmpty)
{
    DispatchTable* table = tableFor("A");
    ScopeChain* outer = hold(ScopeChain::create(gc, table, nullptr, outerTypes(), nullptr, nullptr));
    outer->setValue(gc, 0, stringValue("first"));
    outer->setValue(gc, 1, intAtom(7));
    // Two outer entries, none from the stack and the appended b give three places: the first two
    // are filled from outer, the last is left for the test to set.
    ScopeTypes* innerTypes = hold(ScopeTypes::create(gc, a, outer->scopeTypes(), nullptr, 0, b, nullptr));
    ScopeChain* inner = hold(ScopeChain::create(gc, table, nullptr, innerTypes, outer, nullptr));
    ASSERT_EQ(inner->size(), 3);
    EXPECT_EQ(inner->value(0), stringValue("first"));
    EXPECT_EQ(inner->value(1), intAtom(7));
    // An unset place holds the zero atom, which is distinct from a set value such as trueAtom.
    EXPECT_EQ(inner->value(2), Atom(0));
    inner->setValue(gc, 2, trueAtom);
    EXPECT_EQ(inner->value(2), trueAtom);
    EXPECT_EQ(outer->size(), 2);
}

TEST_F(ScopeChainTest, CopyForAnotherTableClonesTypesAndKeepsValuesAndNamespace)
{
    DispatchTable* tableA = tableFor("A");
    DispatchTable* tableB = tableFor("B");
    Namespace* dxns = publicNamespace();
    ScopeChain* chain = hold(ScopeChain::create(gc, tableA, nullptr, outerTypes(), nullptr, dxns));
    chain->setValue(gc, 0, stringValue("kept"));
    EXPECT_EQ(chain->copyFor(gc, tableA, nullptr, nullptr), chain);

    ScopeChain* copy = hold(chain->copyFor(gc, tableB, nullptr, nullptr));
    EXPECT_NE(copy, chain);
    EXPECT_EQ(copy->dispatchTable(), tableB);
    EXPECT_EQ(copy->scopeTypes()->traits(), b);
    EXPECT_TRUE(ScopeTypes::equals(copy->scopeTypes(), chain->scopeTypes()));
    EXPECT_EQ(copy->defaultXmlNamespace(), dxns);
    EXPECT_EQ(copy->value(0), stringValue("kept"));

    // These types have one entry where the chain has two, so the copy uses the given list and
    // takes over just the value that has a place in it.
    ScopeTypes* given = hold(ScopeTypes::create(gc, b, nullptr, nullptr, 0, b, nullptr));
    ScopeChain* narrowed = hold(chain->copyFor(gc, tableB, nullptr, given));
    EXPECT_EQ(narrowed->scopeTypes(), given);
    EXPECT_EQ(narrowed->value(0), stringValue("kept"));
}

TEST_F(ScopeChainTest, ValuesSurviveACollection)
{
    DispatchTable* table = tableFor("A");
    ScopeChain* chain = hold(ScopeChain::create(gc, table, nullptr, outerTypes(), nullptr, nullptr));
    // An interned string could be kept alive by the table of interned strings; this one is left
    // out of it, so that the chain's own reference is what is tested.
    chain->setValue(gc, 1, core->newStringLatin1("not interned", 12)->toAtom());
    gc->collect(false);
    gc->collect(false);
    EXPECT_EQ(text(atomString(chain->value(1))), "not interned");
}

} // namespace
} // namespace razuvez
