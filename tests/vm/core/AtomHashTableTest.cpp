/*
 * Checks the open hash table from atom keys to atom values: when it grows, what a removal leaves
 * behind, the order of enumeration and the reference counts of stored values. Most tests work on a
 * table inside a HeapHashtable that a GCRoot keeps alive; others build an AtomHashTable on the
 * stack and destroy it by hand. Capacity is counted in atoms, two for each entry, whereas count()
 * is in entries and includes tombstones. Enumeration uses ordinals that start at 1, with 0 both as
 * the starting argument and as the end mark.
 */
#include <gtest/gtest.h>

#include <vector>

#include "VmCoreFixture.h"
#include "tests/vm/gc/RecordingMemoryObserver.h"
#include "vm/core/AtomHashTable.h"
#include "vm/core/HeapHashtable.h"
#include "vm/core/String.h"

namespace razuvez {
namespace {

class AtomHashTableTest : public VmCoreFixture {
protected:
    void SetUp() override
    {
        VmCoreFixture::SetUp();
        // The root covers the address of holder, not its present value, so it can be set up while
        // holder is null and protects the table from the moment it is assigned. It needs the gc
        // made by the base SetUp.
        root.emplace(gc, &holder, sizeof holder);
        holder = HeapHashtable::create(gc, 2);
    }
    void TearDown() override
    {
        // The root is tied to the collector, so it has to go before the base class takes the
        // fixture down.
        root.reset();
        VmCoreFixture::TearDown();
    }

    AtomHashTable& table() { return holder->table(); }
    Atom name(const char* text) { return core->internLatin1(text)->toAtom(); }

    // The enumeration as a script's for-in sees it.
    std::vector<Atom> enumerate()
    {
        std::vector<Atom> keys;
        // Each ordinal is passed back to obtain the next one; 0 starts the walk and also ends it.
        for (int32_t i = table().nextIndex(0); i != 0; i = table().nextIndex(i))
            keys.push_back(table().keyAtIndex(i));
        return keys;
    }

    // Integer keys in slot order, then the others in slot order.
    std::vector<Atom> slotOrder()
    {
        std::vector<Atom> ints, others;
        // Keys lie in the even slots with their value in the slot after, hence the step of two.
        for (uint32_t slot = 0; slot < table().capacity(); slot += 2) {
            // These two words mark slots without a live key: 0 for an unused one, undefined for a
            // removed one.
            const Atom key = table().atoms()[slot];
            if (key == 0 || key == undefinedAtom)
                continue;
            (isIntAtom(key) ? ints : others).push_back(key);
        }
        ints.insert(ints.end(), others.begin(), others.end());
        return ints;
    }

    HeapHashtable* holder = nullptr;
    std::optional<TVgc::GCRoot> root;
};

TEST_F(AtomHashTableTest, GrowsWhenTheNextKeyWouldFillFourFifths)
{
    struct Step {
        int64_t key;
        uint32_t capacityAfter;
    };
    // After each put there must be room for one more key below four fifths. After key 3 a fourth
    // would fill 4 of 4 entries, so the table doubles to 16 atoms; after key 5 a sixth would fill
    // only 6 of 8, so it stays; after key 6 a seventh would fill 7 of 8, and it doubles again.
    const Step steps[] = {{1, 8}, {2, 8}, {3, 16}, {4, 16}, {5, 16}, {6, 32}, {7, 32}};
    EXPECT_EQ(table().capacity(), 4u) << "two entries";
    for (const Step& step : steps) {
        table().put(intAtom(step.key), intAtom(step.key * 10));
        EXPECT_EQ(table().capacity(), step.capacityAfter) << "after key " << step.key;
    }
    // Growth moves the entries to new slots, so all keys are looked up again once the last one is
    // in.
    for (const Step& step : steps)
        EXPECT_EQ(table().get(intAtom(step.key)), intAtom(step.key * 10));
    EXPECT_EQ(table().count(), 7);
}

// Every new entry array is reported with its table; the end of the table
// with none.
TEST_F(AtomHashTableTest, NewArraysAndTheTablesEndAreReportedToTheObserver)
{
    TVgc::RecordingMemoryObserver observer;
    ASSERT_TRUE(gc->setMemoryObserver(&observer));
    // Starting at 4 atoms, keys 1 and 3 each cause a growth and key 2 none, which gives the two
    // array reports.
    for (int64_t key = 1; key <= 3; ++key)
        table().put(intAtom(key), intAtom(key));
    // The table is destroyed while the observer is still attached, as its end is the third report.
    // The observer is detached afterwards because it is a local object.
    table().destroy();
    gc->setMemoryObserver(nullptr);
    ASSERT_EQ(observer.tables.size(), 3u) << "two growths, then the end";
    for (const auto& report : observer.tables)
        EXPECT_EQ(report.owner, &table());
    EXPECT_NE(observer.tables[0].memory, nullptr);
    EXPECT_NE(observer.tables[1].memory, nullptr);
    EXPECT_EQ(observer.tables[2].memory, nullptr);
    EXPECT_TRUE(observer.lists.empty());
}

TEST_F(AtomHashTableTest, InitialCapacityIsTwiceTheNextPowerOfTwo)
{
    struct Case {
        uint32_t entries;
        uint32_t atoms;
    };
    // The entry count is rounded up to a power of two, with a minimum of 2, and then doubled for
    // key and value: 5 entries become 8 and so 16 atoms, while 16 stay 16 and need 32.
    for (const Case c : {Case{0, 4}, Case{1, 4}, Case{2, 4}, Case{3, 8}, Case{5, 16}, Case{16, 32}, Case{17, 64}}) {
        AtomHashTable fresh;
        fresh.initialize(gc, c.entries);
        EXPECT_EQ(fresh.capacity(), c.atoms) << c.entries << " entries";
        fresh.destroy();
    }
}

TEST_F(AtomHashTableTest, MissingKeysAnswerUndefined)
{
    table().put(name("a"), intAtom(1));
    EXPECT_EQ(table().get(name("b")), undefinedAtom);
    // remove() returns the value it took out, so for a missing key it answers undefined just as
    // get() does.
    EXPECT_EQ(table().remove(name("b")), undefinedAtom);
    EXPECT_FALSE(table().contains(name("b")));
}

TEST_F(AtomHashTableTest, RemovedEntryStaysAsATombstoneUntilTheNextGrowth)
{
    for (int64_t key = 1; key <= 3; ++key)
        table().put(intAtom(key), intAtom(key));
    ASSERT_EQ(table().capacity(), 16u);
    EXPECT_EQ(table().remove(intAtom(2)), intAtom(2));
    EXPECT_FALSE(table().contains(intAtom(2)));
    EXPECT_TRUE(table().hasDeletedItems());
    EXPECT_EQ(table().count(), 3) << "the tombstone still counts";
    // Putting the removed key back takes a fresh entry beside the tombstone: three old entries
    // plus one make 4, although only three keys are live.
    table().put(intAtom(2), intAtom(20));
    EXPECT_EQ(table().get(intAtom(2)), intAtom(20));
    EXPECT_EQ(table().count(), 4) << "the tombstone is not reused";
}

TEST_F(AtomHashTableTest, GrowthWithTombstonesRehashesAtTheSameCapacity)
{
    for (int64_t key = 1; key <= 5; ++key)
        table().put(intAtom(key), intAtom(key));
    ASSERT_EQ(table().capacity(), 16u);
    table().remove(intAtom(1));
    table().remove(intAtom(2));
    // With the two tombstones the sixth key brings the count to 6 of 8 entries, enough to trigger
    // growth. Dropping the tombstones frees the room instead: keys 3 to 6 remain, the capacity
    // stays 16 and the count falls to 4.
    table().put(intAtom(6), intAtom(6));
    EXPECT_EQ(table().capacity(), 16u);
    EXPECT_FALSE(table().hasDeletedItems());
    EXPECT_EQ(table().count(), 4);
    for (int64_t key = 3; key <= 6; ++key)
        EXPECT_EQ(table().get(intAtom(key)), intAtom(key));
}

TEST_F(AtomHashTableTest, EnumeratesIntegerKeysFirstEachGroupInSlotOrder)
{
    // The two kinds are put in alternately, so insertion order alone would not pass.
    for (Atom key : {name("b"), intAtom(5), name("a"), intAtom(2)})
        table().put(key, trueAtom);
    const std::vector<Atom> keys = enumerate();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_TRUE(isIntAtom(keys[0]) && isIntAtom(keys[1]));
    EXPECT_TRUE(isStringAtom(keys[2]) && isStringAtom(keys[3]));
    // The expected order is read from the slots themselves, so the test does not depend on where
    // hashing places a key.
    EXPECT_EQ(keys, slotOrder());
}

TEST_F(AtomHashTableTest, EnumerationPastTheEndGivesTheNullStringAndUndefined)
{
    table().put(name("only"), intAtom(1));
    EXPECT_EQ(table().keyAtIndex(1), name("only"));
    EXPECT_EQ(table().valueAtIndex(1), intAtom(1));
    EXPECT_EQ(table().keyAtIndex(2), nullStringAtom);
    EXPECT_EQ(table().valueAtIndex(2), undefinedAtom);
    EXPECT_EQ(table().nextIndex(1), 0);
    AtomHashTable empty;
    // A table that was never initialized has no entry array, and enumerating it must still end at
    // once.
    EXPECT_EQ(empty.nextIndex(0), 0);
}

TEST_F(AtomHashTableTest, RemovingDuringEnumerationKeepsEarlierOrdinals)
{
    for (int64_t key = 0; key < 6; ++key)
        table().put(intAtom(key), intAtom(key));
    const std::vector<Atom> before = enumerate();
    // The walk stands at ordinal 2 when ordinal 3 is removed. The position already reached stays
    // valid, and the former fourth key is now found at 3.
    const int32_t second = table().nextIndex(table().nextIndex(0));
    ASSERT_EQ(second, 2);
    table().removeAtOrdinal(3);
    EXPECT_EQ(table().keyAtIndex(1), before[0]);
    EXPECT_EQ(table().keyAtIndex(2), before[1]);
    EXPECT_EQ(table().keyAtIndex(3), before[3]) << "later ordinals shift down";
    EXPECT_EQ(enumerate().size(), 5u);
}

TEST_F(AtomHashTableTest, NotEnumerableKeysAreFoundButNotEnumerated)
{
    AtomHashTable marked;
    marked.setDontEnumSupport();
    marked.initialize(gc, 4);
    const Atom hidden = name("hidden");
    const Atom shown = name("shown");
    marked.put(hidden, intAtom(1));
    marked.put(shown, intAtom(2));
    // Hiding a key affects the nextIndex walk only; lookup still finds it and its value stays in
    // place.
    marked.setEnumerable(hidden, false);
    EXPECT_TRUE(marked.contains(hidden));
    EXPECT_FALSE(marked.isEnumerable(hidden));
    EXPECT_TRUE(marked.isEnumerable(shown));
    std::vector<Atom> keys;
    for (int32_t i = marked.nextIndex(0); i != 0; i = marked.nextIndex(i))
        keys.push_back(marked.keyAtIndex(i));
    EXPECT_EQ(keys, std::vector<Atom>{shown});
    marked.setEnumerable(hidden, true);
    EXPECT_TRUE(marked.isEnumerable(hidden));
    // Hiding and showing the key again must leave it in a form that remove() can still match.
    EXPECT_EQ(marked.remove(hidden), intAtom(1));
    marked.destroy();
}

TEST_F(AtomHashTableTest, StoredValuesAreCountedAndSurviveACollection)
{
    String* value = core->newStringLatin1("kept", 4);
    // The string's count is compared with its own starting value, so the test needs no fixed
    // number.
    const uint32_t before = value->refCount();
    table().put(name("key"), value->toAtom());
    EXPECT_EQ(value->refCount(), before + 1);
    collectFromRootsOnly();
    // Only the table holds the string in this collection, so it must be known to be alive before
    // its atom is looked up.
    ASSERT_FALSE(isDead(value));
    EXPECT_EQ(table().get(name("key")), value->toAtom());
    table().remove(name("key"));
    EXPECT_EQ(value->refCount(), before);
}

} // namespace
} // namespace razuvez
