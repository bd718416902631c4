/*
 * Walks an object's dynamic properties with nextIndex, nameAtIndex and valueAtIndex, the way a
 * for-in loop does. The entries helper gathers the pairs, and the tests check order, hidden names,
 * removal in the middle of a walk, and objects with nothing to list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "VmObjectFixture.h"

namespace razuvez {
namespace {

class VmObjectEnumerationTest : public VmObjectFixture {
protected:
    void SetUp() override
    {
        VmObjectFixture::SetUp();
        addClass("Sealed", "", {});
        loadClasses();
    }

    struct Entry {
        Atom name;
        Atom value;
        // Lets the tests compare an entry's name and value in one step.
        bool operator==(const Entry&) const = default;
    };

    std::vector<Entry> entries(VmObject* o)
    {
        std::vector<Entry> seen;
        // nextIndex takes the previous index and returns 0 when no entry is left, the same value
        // that starts the walk.
        for (int32_t i = o->nextIndex(0); i != 0; i = o->nextIndex(i))
            seen.push_back({o->nameAtIndex(i), o->valueAtIndex(i)});
        return seen;
    }
};

TEST_F(VmObjectEnumerationTest, IntegerKeysComeFirstAndHiddenOnesAreSkipped)
{
    VmObject* o = make("Object");
    o->setByAtom(interned("b"), intAtom(1));
    o->setByIndex(5, intAtom(2));
    o->setByAtom(interned("hidden"), intAtom(3));
    // Stored as the integer 2, so it belongs to the integer group with 5. The test leaves the
    // order within that group open.
    o->setByAtom(interned("2"), intAtom(4));
    o->setEnumerableByAtom(interned("hidden"), false);

    const std::vector<Entry> seen = entries(o);
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(isIntAtom(seen[i].name)) << i;
    EXPECT_EQ(seen[2], (Entry{interned("b"), intAtom(1)}));
}

TEST_F(VmObjectEnumerationTest, AnEntryRemovedDuringTheWalkReadsAsTheNullString)
{
    VmObject* o = make("Object");
    o->setByAtom(interned("only"), intAtom(1));
    // The index is kept across the delete, as a running loop would keep it.
    const int32_t first = o->nextIndex(0);
    ASSERT_EQ(o->nameAtIndex(first), interned("only"));
    o->deleteByAtom(interned("only"));
    EXPECT_EQ(o->nameAtIndex(first), nullStringAtom);
    EXPECT_EQ(o->valueAtIndex(first), nullStringAtom);
    EXPECT_EQ(o->nextIndex(first), 0);
}

TEST_F(VmObjectEnumerationTest, EmptyAndSealedObjectsEnumerateNothing)
{
    struct Case {
        const char* className;
        Atom valueAnswer;
    };
    // Index 1 refers to no entry in either object. A dynamic object answers with the null string,
    // a sealed one with undefined for the value.
    const Case cases[] = {{"Object", nullStringAtom}, {"Sealed", undefinedAtom}};
    for (const Case& c : cases) {
        VmObject* o = make(c.className);
        EXPECT_EQ(o->nextIndex(0), 0) << c.className;
        EXPECT_EQ(o->nameAtIndex(1), nullStringAtom) << c.className;
        EXPECT_EQ(o->valueAtIndex(1), c.valueAnswer) << c.className;
    }
}

} // namespace
} // namespace razuvez
