/*
 * Checks reads, writes, deletes and queries of dynamic properties, named by atom or by index. A
 * name spelled like an index is turned into an integer key, so both routes meet in the same entry.
 * Reads continue along the delegate chain, while the has queries stop at the object itself. Sealed
 * objects have no table: they read through delegates and raise on writes. Some tests also watch
 * side effects, namely when a table is created and when a spelling is interned.
 */
#include <gtest/gtest.h>

#include "VmObjectFixture.h"

namespace razuvez {
namespace {

// Dynamic properties by atom and by index: name normalisation, the delegate
// chain, sealed objects, and when the table comes into being.
class VmObjectDynamicPropertyTest : public VmObjectFixture {
protected:
    void SetUp() override
    {
        VmObjectFixture::SetUp();
        addClass("Sealed", "", {});
        addClass("Dyn", "Object", {}, 0);
        loadClasses();
    }

    // Finds the table by its offset inside the object instead of asking the object for it, so
    // looking does not bring the table into being. Call it only for objects of a class that has a
    // dynamic table.
    const AtomHashTable* dynamicTableOf(VmObject* object)
    {
        return reinterpret_cast<const AtomHashTable*>(reinterpret_cast<char*>(object)
                                                      + object->traits()->dynamicTableOffset());
    }
};

TEST_F(VmObjectDynamicPropertyTest, IndexNamesAreIntegerKeysAndOtherSpellingsAreNot)
{
    VmObject* o = make("Object");
    // "7" and the integer 7 are one key, so the second write replaces the first. "07" is not the
    // canonical spelling of a number and stays a separate string key.
    o->setByAtom(interned("7"), intAtom(1));
    o->setByAtom(intAtom(7), intAtom(2));
    o->setByAtom(interned("07"), intAtom(3));
    // The number is 2^28, and the string is deliberately not interned; the reads below must still
    // find it by its interned spelling and by its integer atom.
    o->setByAtom(fresh("268435456"), intAtom(4));

    struct Case {
        Atom name;
        Atom expected;
    };
    const Case cases[] = {
        {interned("7"), intAtom(2)},         {intAtom(7), intAtom(2)},
        {fresh("07"), intAtom(3)},           {interned("07"), intAtom(3)},
        {interned("268435456"), intAtom(4)}, {intAtom(268435456), intAtom(4)},
        {interned("7.0"), undefinedAtom},    {intAtom(-7), undefinedAtom},
    };
    for (const Case& c : cases)
        EXPECT_EQ(o->getByAtom(c.name), c.expected) << textOf(c.name);
    EXPECT_EQ(o->getByIndex(7), intAtom(2));
    int32_t entries = 0;
    // Index 0 both starts the walk and marks its end, so a real entry never has index 0.
    for (int32_t i = o->nextIndex(0); i != 0; i = o->nextIndex(i))
        ++entries;
    // Four writes leave three entries: 7, "07" and 268435456.
    EXPECT_EQ(entries, 3);
}

TEST_F(VmObjectDynamicPropertyTest, ReadsFollowTheDelegateChainAndOwnValuesHideInheritedOnes)
{
    VmObject* root = make("Object");
    // The chain runs from leaf to middle to root.
    VmObject* middle = make("Dyn", root);
    VmObject* leaf = make("Object", middle);
    root->setByAtom(interned("a"), intAtom(1));
    root->setByAtom(interned("b"), intAtom(1));
    middle->setByAtom(interned("b"), intAtom(2));
    middle->setByIndex(3, intAtom(30));
    leaf->setByAtom(interned("c"), undefinedAtom);
    // An own undefined is a value, not an absence.
    middle->setByAtom(interned("a"), undefinedAtom);

    // The search ends at middle, whose own undefined hides the 1 in root. Treating undefined as
    // absent would return 1 here.
    EXPECT_EQ(leaf->getByAtom(interned("a")), undefinedAtom);
    EXPECT_EQ(middle->getByAtom(interned("a")), undefinedAtom);
    EXPECT_EQ(root->getByAtom(interned("a")), intAtom(1));
    EXPECT_EQ(leaf->getByAtom(interned("b")), intAtom(2));
    EXPECT_EQ(leaf->getByIndex(3), intAtom(30));
    // The spelling is normalised before the chain is walked, so "3" finds what was stored under
    // index 3 in middle.
    EXPECT_EQ(leaf->getByAtom(interned("3")), intAtom(30));
    EXPECT_EQ(leaf->getByAtom(interned("missing")), undefinedAtom);
    // Only the own table answers has.
    EXPECT_FALSE(leaf->hasByAtom(interned("b")));
    EXPECT_TRUE(leaf->hasByAtom(interned("c")));
}

TEST_F(VmObjectDynamicPropertyTest, SealedObjectsReadOnlyThroughTheirDelegates)
{
    VmObject* proto = make("Object");
    proto->setByAtom(interned("shared"), intAtom(5));
    proto->setByIndex(2, intAtom(20));
    VmObject* sealed = make("Sealed", proto);
    // With no delegate at all, the miss must give the same error as a chain that was searched in
    // vain.
    VmObject* orphan = make("Sealed");

    EXPECT_EQ(sealed->getByAtom(interned("shared")), intAtom(5));
    // The index key of the delegate is found from its spelling and from the index.
    EXPECT_EQ(sealed->getByAtom(interned("2")), intAtom(20));
    EXPECT_EQ(sealed->getByIndex(2), intAtom(20));
    EXPECT_EQ(raised([&] { sealed->getByAtom(interned("gone")); }),
              "ReferenceError: Error #1069: Property gone not found on Sealed and there is no default value.");
    EXPECT_EQ(raised([&] { orphan->getByAtom(interned("gone")); }),
              "ReferenceError: Error #1069: Property gone not found on Sealed and there is no default value.");
    // The contrast: a dynamic object answers a missing name with undefined and does not raise.
    EXPECT_EQ(make("Object")->getByAtom(interned("gone")), undefinedAtom);
}

TEST_F(VmObjectDynamicPropertyTest, SealedObjectsRefuseWritesAndAnswerFalse)
{
    VmObject* sealed = make("Sealed");
    const std::string cannotCreate = "ReferenceError: Error #1056: Cannot create property x on Sealed.";
    EXPECT_EQ(raised([&] { sealed->setByAtom(interned("x"), intAtom(1)); }), cannotCreate);
    // Changing enumerability counts as a write here and raises the same error, even though no
    // value is stored.
    EXPECT_EQ(raised([&] { sealed->setEnumerableByAtom(interned("x"), false); }), cannotCreate);
    EXPECT_EQ(raised([&] { sealed->setByIndex(4, intAtom(1)); }),
              "ReferenceError: Error #1056: Cannot create property 4 on Sealed.");
    // Deletes and queries on a sealed object answer false and, unlike writes, do not raise.
    EXPECT_FALSE(sealed->deleteByAtom(interned("x")));
    EXPECT_FALSE(sealed->deleteByIndex(4));
    EXPECT_FALSE(sealed->hasByAtom(interned("x")));
    EXPECT_FALSE(sealed->hasByIndex(4));
    EXPECT_FALSE(sealed->isEnumerableByAtom(interned("x")));
}

TEST_F(VmObjectDynamicPropertyTest, DeleteAnswersTrueAlsoForAbsentNames)
{
    VmObject* o = make("Object");
    o->setByAtom(interned("x"), intAtom(1));
    o->setByIndex(9, intAtom(2));
    EXPECT_TRUE(o->deleteByAtom(interned("x")));
    // True means that the property is not there afterwards, not that something was removed.
    EXPECT_TRUE(o->deleteByAtom(interned("never")));
    EXPECT_TRUE(o->deleteByIndex(9));
    EXPECT_TRUE(o->deleteByIndex(10));
    EXPECT_FALSE(o->hasByAtom(interned("x")));
    EXPECT_FALSE(o->hasByIndex(9));
    EXPECT_EQ(o->getByAtom(interned("x")), undefinedAtom);
}

TEST_F(VmObjectDynamicPropertyTest, HasIsFalseForNamesThatAreNotInternedStrings)
{
    VmObject* o = make("Object");
    o->setByAtom(interned("xy"), intAtom(1));
    o->setByIndex(1, intAtom(1));
    EXPECT_TRUE(o->hasByAtom(interned("xy")));
    EXPECT_TRUE(o->hasByAtom(interned("1")));
    // Unlike getByAtom, hasByAtom does not normalise its argument. A string with equal text that
    // is not interned misses, and so does an integer atom, although the interned "1" and
    // hasByIndex(1) find the entry.
    EXPECT_FALSE(o->hasByAtom(fresh("xy")));
    EXPECT_FALSE(o->hasByAtom(intAtom(1)));
    EXPECT_TRUE(o->hasByIndex(1));
}

TEST_F(VmObjectDynamicPropertyTest, LargeIndexReadsNeverInternTheirSpelling)
{
    // This is 268435747, or 2^28 + 291, spelled out in the expectations below.
    const uint32_t index = 0x10000123;
    String* spelling;
    // The test needs an index whose spelling has not been interned yet; otherwise the reads below
    // would prove nothing.
    ASSERT_FALSE(core->findInternedUint(index, spelling));
    VmObject* sealed = make("Sealed");
    VmObject* o = make("Object");
    // A spelling that was never interned cannot name a property, so even the sealed object answers
    // undefined here without raising.
    EXPECT_EQ(sealed->getByIndex(index), undefinedAtom);
    EXPECT_EQ(o->getByIndex(index), undefinedAtom);
    EXPECT_FALSE(core->findInternedUint(index, spelling));

    o->setByIndex(index, intAtom(8));
    EXPECT_EQ(o->getByAtom(interned("268435747")), intAtom(8));
    EXPECT_EQ(o->getByIndex(index), intAtom(8));
    EXPECT_TRUE(o->hasByIndex(index));
    // Once spelled, a sealed object looks it up and misses as any name does.
    EXPECT_EQ(raised([&] { sealed->getByIndex(index); }),
              "ReferenceError: Error #1069: Property 268435747 not found on Sealed and there is no default value.");
}

TEST_F(VmObjectDynamicPropertyTest, IndicesAboveTwoToThe31AreSpelledInFull)
{
    VmObject* o = make("Object");
    // This is 4294967294. Passed through a signed 32-bit integer it would be spelled "-2".
    o->setByIndex(0xFFFFFFFE, intAtom(1));
    EXPECT_EQ(o->getByAtom(interned("4294967294")), intAtom(1));
}

TEST_F(VmObjectDynamicPropertyTest, TheTableComesIntoBeingOnFirstUseWithRoomForTwo)
{
    struct Case {
        const char* operation;
        // The lambdas below capture nothing, which lets them convert to a plain function pointer.
        void (*use)(VmObject*);
    };
    const Case cases[] = {
        {"nameAtIndex", [](VmObject* o) { o->nameAtIndex(1); }},
        {"nextIndex", [](VmObject* o) { o->nextIndex(0); }},
        {"approximateSize", [](VmObject* o) { o->approximateSize(); }},
    };
    for (const Case& c : cases) {
        // Each operation gets an untouched object, since the first use would create the table for
        // the ones after it.
        VmObject* o = make("Object");
        EXPECT_EQ(dynamicTableOf(o)->capacity(), 0u) << c.operation;
        c.use(o);
        // A capacity of 4 counts atoms: two entries of a name and a value.
        EXPECT_EQ(dynamicTableOf(o)->capacity(), 4u) << c.operation;
    }
}

TEST_F(VmObjectDynamicPropertyTest, NotEnumerablePropertiesStayReadable)
{
    VmObject* o = make("Object");
    o->setByAtom(interned("hidden"), intAtom(1));
    EXPECT_TRUE(o->isEnumerableByAtom(interned("hidden")));
    o->setEnumerableByAtom(interned("hidden"), false);
    EXPECT_FALSE(o->isEnumerableByAtom(interned("hidden")));
    EXPECT_EQ(o->getByAtom(interned("hidden")), intAtom(1));
    // A property hidden from enumeration is still inherited through the delegate chain.
    EXPECT_EQ(make("Object", o)->getByAtom(interned("hidden")), intAtom(1));
    EXPECT_TRUE(o->hasByAtom(interned("hidden")));
    // Writing a new value must keep the mark; a write that added the entry afresh would make it
    // enumerable again.
    o->setByAtom(interned("hidden"), intAtom(2));
    EXPECT_EQ(o->getByAtom(interned("hidden")), intAtom(2));
    EXPECT_FALSE(o->isEnumerableByAtom(interned("hidden")));
}

} // namespace
} // namespace razuvez
