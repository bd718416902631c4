/*
 * Checks a hash table that maps a name and a namespace to one word, which is either plain data or
 * a collector pointer. Namespaces carry a version: a public entry answers for its own version and
 * later ones, while other kinds answer for themselves alone. Lookups take one namespace, a set, a
 * whole Multiname or just a name, and 0 means not found except in set lookups, which answer a
 * special quad. Slots are walked with next, which starts from 0 and gives 0 at the end. The last
 * tests cover growth and what the table keeps alive.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "NamingFixture.h"
#include "vm/core/Multiname.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/gc/GCRoot.h"

namespace razuvez {
namespace {

using Quad = MultinameHashtable::Quad;

class MultinameHashtableTest : public NamingFixture {
protected:
    void SetUp() override
    {
        NamingFixture::SetUp();
        table = MultinameHashtable::create(gc, MultinameHashtable::ValueStore::kPlainWord, 8);
        // The root covers the member and not the table it points to now, so a test may assign
        // another table and have that one rooted instead.
        root.emplace(gc, &table, sizeof table);
    }

    void TearDown() override
    {
        // The root is tied to the collector, so it has to go before the base fixture is torn down.
        root.reset();
        NamingFixture::TearDown();
    }

    // The public namespace of the versioned URI "lib" at a version.
    Namespace* lib(int32_t version) { return ns("lib", Namespace::kPublic, version); }

    // The lowest bit of the word is a flag and the version sits above it: both 2 and 3 give
    // version 1.
    static int32_t smallestVersion(const Quad& quad) { return int32_t(quad.versions >> 1); }

    MultinameHashtable* table = nullptr;
    std::optional<TVgc::GCRoot> root;
};

TEST_F(MultinameHashtableTest, AddingALaterVersionReusesTheQuadOfAnEarlierOne)
{
    String* x = name("x");
    table->add(x, lib(1), 10);
    // Version 3 is already served by the quad of version 1, so its value is replaced and its
    // smallest version stays 1. That is why version 2 now reads 30 and version 0 still finds
    // nothing.
    table->add(x, lib(3), 30);
    EXPECT_EQ(table->count(), 1);
    EXPECT_EQ(table->get(x, lib(0)), 0u);
    EXPECT_EQ(table->get(x, lib(2)), 30u);
    EXPECT_EQ(table->get(x, lib(66)), 30u);
    EXPECT_EQ(smallestVersion(table->quadAt(table->next(0))), 1);
}

TEST_F(MultinameHashtableTest, AddingAnEarlierVersionAfterALaterOneTakesAQuadOfItsOwn)
{
    String* x = name("x");
    table->add(x, lib(3), 30);
    // The existing quad starts at 3 and does not serve version 1, so a second one is needed.
    table->add(x, lib(1), 10);
    EXPECT_EQ(table->count(), 2);
    EXPECT_EQ(table->get(x, lib(0)), 0u);
    EXPECT_EQ(table->get(x, lib(2)), 10u) << "the version-3 quad is passed";
    // Both quads could serve version 3, as neither starts above it; the one met first answers.
    EXPECT_EQ(table->get(x, lib(3)), 30u);
}

TEST_F(MultinameHashtableTest, NonPublicNamespacesServeOnlyThemselves)
{
    String* x = name("x");
    Namespace* early = ns("lib", Namespace::kProtected, 1);
    table->add(x, early, 10);
    EXPECT_EQ(table->get(x, early), 10u);
    // The same URI and kind at a later version is a different namespace here, whereas a public
    // entry would have answered.
    EXPECT_EQ(table->get(x, ns("lib", Namespace::kProtected, 3)), 0u);
    EXPECT_EQ(table->get(x, lib(3)), 0u);
    EXPECT_EQ(table->get(name("y"), early), 0u);
}

struct AmbiguityCase {
    const char* what;
    uintptr_t valueUnderA;
    uintptr_t valueUnderB;
    uintptr_t expected;
};

TEST_F(MultinameHashtableTest, SetLookupOverTwoUrisIsAmbiguousOnlyForDifferentValues)
{
    const AmbiguityCase cases[] = {
        {"different values", 1, 2, MultinameHashtable::kAmbiguousValue},
        {"equal values", 7, 7, 7},
    };
    for (const AmbiguityCase& c : cases) {
        // Both cases use the same name and namespaces, so in a shared table the second would
        // overwrite the entries of the first.
        MultinameHashtable* t = MultinameHashtable::create(gc, MultinameHashtable::ValueStore::kPlainWord, 8);
        String* x = name("x");
        Namespace* a = ns("a");
        Namespace* b = ns("b");
        t->add(x, a, c.valueUnderA);
        t->add(x, b, c.valueUnderB);
        // Once a name is bound under two namespaces, both of its quads must carry the flag,
        // including the one added before the second binding.
        for (int32_t i = t->next(0); i; i = t->next(i))
            EXPECT_TRUE(t->quadAt(i).versions & MultinameHashtable::kMultiNamespace) << c.what;

        // The set lists b first, yet for equal values the answer is the quad under a: the table's
        // probe order decides, not the order of the set.
        const Quad& quad = t->getMultiQuad(x, set({b, a}));
        EXPECT_EQ(quad.value, c.expected) << c.what;
        if (c.expected != MultinameHashtable::kAmbiguousValue) {
            EXPECT_EQ(quad.ns, a) << c.what << ": the first quad in probe order";
        }
        // Ambiguity depends on the namespaces asked for; with b alone the entry under a does not
        // count.
        EXPECT_EQ(t->getMultiQuad(x, set({b})).value, c.valueUnderB) << c.what;
    }
}

TEST_F(MultinameHashtableTest, SetLookupThatFindsNothingAnswersTheNotFoundQuad)
{
    String* x = name("x");
    table->add(x, ns("a"), 1);
    // Addresses are compared, since the lookup returns a reference and a miss has to give this one
    // shared quad.
    EXPECT_EQ(&table->getMultiQuad(x, set({ns("b")})), &MultinameHashtable::notFoundQuad());
    EXPECT_EQ(&table->getMultiQuad(x, set({})), &MultinameHashtable::notFoundQuad());
    EXPECT_EQ(&table->getMultiQuad(name("y"), set({ns("a")})), &MultinameHashtable::notFoundQuad());
}

TEST_F(MultinameHashtableTest, SetLookupUsesTheVersionOfEachMember)
{
    String* x = name("x");
    table->add(x, lib(5), 50);
    EXPECT_EQ(&table->getMultiQuad(x, set({lib(4)})), &MultinameHashtable::notFoundQuad());
    // Version 4 lies below the entry's 5 and misses, but 6 reaches it, so each member has to be
    // tried with its own version.
    EXPECT_EQ(table->getMultiQuad(x, set({lib(4), lib(6)})).value, 50u);
}

TEST_F(MultinameHashtableTest, GetMultiAnswersTheNamespaceFoundUnder)
{
    String* x = name("x");
    Namespace* a = ns("a");
    table->add(x, a, 5);
    Namespace* found = nullptr;
    EXPECT_EQ(table->getMulti(Multiname(a, x), found), 5u);
    EXPECT_EQ(found, a);
    EXPECT_EQ(table->getMulti(Multiname(set({ns("b"), a}), x), found), 5u);
    EXPECT_EQ(found, a);
    // found still holds a from the call before, so this also shows that a miss clears it.
    EXPECT_EQ(table->getMulti(Multiname(ns("b"), x), found), 0u);
    EXPECT_EQ(found, nullptr);
}

TEST_F(MultinameHashtableTest, GetNameAnswersTheFirstQuadOfTheNameInTableOrder)
{
    String* x = name("x");
    table->add(x, ns("a"), 1);
    table->add(x, ns("b"), 2);
    Namespace* found = nullptr;
    uintptr_t firstValue = 0;
    // The hash decides which of the two entries comes first, so the expected value is read from
    // the table itself; the walk stops at the first value that is not 0.
    for (int32_t i = table->next(0); i && !firstValue; i = table->next(i))
        firstValue = table->quadAt(i).value;
    EXPECT_EQ(table->getName(x, found), firstValue);
    EXPECT_EQ(found, firstValue == 1 ? ns("a") : ns("b"));
    EXPECT_EQ(table->getName(name("y"), found), 0u);
    EXPECT_EQ(found, nullptr);
}

TEST_F(MultinameHashtableTest, GrowsBelowFourFifthsAndKeepsEveryEntry)
{
    Namespace* a = ns("a");
    std::vector<String*> names;
    for (uintptr_t i = 1; i <= 300; ++i) {
        names.push_back(name(("n" + std::to_string(i)).c_str()));
        table->add(names.back(), a, i);
        // This is count / capacity < 4/5 without division. With capacity 8, six entries pass (30 <
        // 32) and a seventh would not (35), so the table must have grown by then. The wide type
        // keeps the products from overflowing.
        ASSERT_LT(int64_t(table->count()) * 5, int64_t(table->capacity()) * 4);
    }
    EXPECT_EQ(table->count(), 300);
    for (uintptr_t i = 1; i <= 300; ++i)
        EXPECT_EQ(table->get(names[i - 1], a), i);

    // Duplicates collapse in the set, so a size of 300 proves that the walk reaches every value.
    std::set<uintptr_t> enumerated;
    for (int32_t i = table->next(0); i; i = table->next(i))
        enumerated.insert(table->quadAt(i).value);
    EXPECT_EQ(enumerated.size(), 300u);
}

TEST_F(MultinameHashtableTest, CapacitiesAreRaisedToPowersOfTwo)
{
    // Requested capacity against the actual one. 0 stays 0, while 1 is raised to 2, the smallest
    // size a table with slots gets here.
    const int32_t requests[][2] = {{0, 0}, {1, 2}, {2, 2}, {3, 4}, {9, 16}, {1024, 1024}};
    for (const auto& r : requests)
        EXPECT_EQ(MultinameHashtable::create(gc, MultinameHashtable::ValueStore::kPlainWord, r[0])->capacity(), r[1])
            << r[0];
}

TEST_F(MultinameHashtableTest, TableWithoutCapacityMakesRoomOnTheFirstAdd)
{
    MultinameHashtable* empty = MultinameHashtable::create(gc, MultinameHashtable::ValueStore::kPlainWord, 0);
    String* x = name("x");
    Namespace* a = ns("a");
    // With no slots at all, a lookup and a walk still have to come to an end.
    EXPECT_EQ(empty->get(x, a), 0u);
    EXPECT_EQ(empty->next(0), 0);
    empty->add(x, a, 3);
    EXPECT_EQ(empty->get(x, a), 3u);
}

TEST_F(MultinameHashtableTest, PointerValuesAndKeysLiveAsLongAsTheTable)
{
    // Replaces the fixture's table under the same root. The value store has to be the pointer
    // kind, or the collector would not see the value.
    table = MultinameHashtable::create(gc, MultinameHashtable::ValueStore::kCollectorPointer, 2);
    String* own = core->newStringLatin1("a name of its own", 17);
    Namespace* privateNs = Namespace::create(gc, nullStringAtom, own, Namespace::kPrivate, 0);
    NamespaceSet* value = set({});
    table->add(own, privateNs, reinterpret_cast<uintptr_t>(value));
    // Starting from capacity 2, these entries force the table to grow several times, so the first
    // entry must survive being moved as well.
    for (int i = 0; i < 20; ++i)
        table->add(name(("grow" + std::to_string(i)).c_str()), privateNs, 0);

    // The local variables above still point to the objects, so the collection must not count the
    // stack, or it would prove nothing about the table.
    collectFromRootsOnly();

    EXPECT_FALSE(isDead(own));
    EXPECT_FALSE(isDead(privateNs));
    EXPECT_FALSE(isDead(value));
    EXPECT_EQ(table->get(own, privateNs), reinterpret_cast<uintptr_t>(value));
}

} // namespace
} // namespace razuvez
