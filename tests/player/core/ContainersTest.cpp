/*
 * Checks the growth, lookup and ownership rules of the pointer list and of the hash tables, one
 * keyed by pointer and one by string. The containers treat list items and table values as opaque
 * pointers, so small integers stand in for objects. String keys are different: they are read as
 * text, and a table told to own them also frees them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/core/util/ArrayList.h"
#include "player/core/util/CStrings.h"
#include "player/core/util/StringHashTable.h"

namespace coreplayer {
namespace {

// The result is just a number in pointer form and must not be dereferenced.
void* itemAt(intptr_t i)
{
    return reinterpret_cast<void*>(i);
}

TEST(ArrayList, GrowsBySevenQuartersPlusEight)
{
    ArrayList list;
    std::vector<int32_t> capacities{list.capacity()};
    for (intptr_t i = 1; i <= 161; ++i) {
        list.add(itemAt(i));
        if (list.capacity() != capacities.back())
            capacities.push_back(list.capacity());
    }
    // Each step is 7/4 of the old capacity plus 8, brought down to a multiple of eight: 24 gives
    // 42 + 8 = 50, hence 48, and 160 gives exactly 288. Item 161 is the first that needs the last
    // step.
    EXPECT_EQ(capacities, (std::vector<int32_t>{24, 48, 88, 160, 288}));
}

TEST(ArrayList, InsertAtTheCountAppendsAndBeyondFails)
{
    ArrayList list;
    list.add(itemAt(1));
    list.add(itemAt(3));
    EXPECT_TRUE(list.insert(1, itemAt(2)));
    // The list holds three items here, so index 3 appends. Afterwards the count is 4 and index 5
    // would leave a gap, so it is refused.
    EXPECT_TRUE(list.insert(3, itemAt(4)));
    EXPECT_FALSE(list.insert(5, itemAt(9)));
    EXPECT_FALSE(list.insert(-1, itemAt(9)));
    ASSERT_EQ(list.count(), 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(list.get(i), itemAt(i + 1));
    EXPECT_EQ(list.get(4), nullptr);
    EXPECT_EQ(list.get(-1), nullptr);
    // Setting returns the item that was replaced, or null when the index is out of range.
    EXPECT_EQ(list.set(1, itemAt(7)), itemAt(2));
    EXPECT_EQ(list.set(4, itemAt(7)), nullptr);
    EXPECT_EQ(list.indexOf(itemAt(7)), 1);
    EXPECT_EQ(list.indexOf(itemAt(2)), -1);
}

TEST(HashTable, WithoutBucketsNothingIsStored)
{
    HashTable table(0);
    EXPECT_FALSE(table.insert(itemAt(1), itemAt(2)));
    void* value = nullptr;
    EXPECT_FALSE(table.lookup(itemAt(1), &value));
    EXPECT_FALSE(table.remove(itemAt(1)));
}

TEST(HashTable, DoublesItsBucketsWhenHalfFull)
{
    HashTable table(15);
    std::vector<std::pair<int32_t, int32_t>> growth;
    for (intptr_t i = 1; i <= 15; ++i) {
        const int32_t before = table.bucketCount();
        ASSERT_TRUE(table.insert(itemAt(i * 8), itemAt(i)));
        if (table.bucketCount() != before)
            growth.push_back({int32_t(i), table.bucketCount()});
    }
    // Half is rounded down: 15 buckets double at the 7th entry, 30 at the 15th. The lookups that
    // follow show that entries survive being moved to new buckets.
    EXPECT_EQ(growth, (std::vector<std::pair<int32_t, int32_t>>{{7, 30}, {15, 60}}));
    for (intptr_t i = 1; i <= 15; ++i) {
        void* value = nullptr;
        ASSERT_TRUE(table.lookup(itemAt(i * 8), &value));
        EXPECT_EQ(value, itemAt(i));
    }
    EXPECT_TRUE(table.remove(itemAt(8)));
    EXPECT_FALSE(table.remove(itemAt(8)));
    EXPECT_EQ(table.entryCount(), 14);
    table.removeAll();
    EXPECT_EQ(table.entryCount(), 0);
    // Removing everything keeps the enlarged bucket array.
    EXPECT_EQ(table.bucketCount(), 60);
}

TEST(HashTable, ForEachUntilStopsAtTheFirstEvenAnswer)
{
    // Five entries stay below half of 31, so the table does not grow and the bucket order expected
    // below holds.
    HashTable table(31);
    for (intptr_t i = 1; i <= 5; ++i)
        table.insert(itemAt(i), itemAt(i));
    std::vector<intptr_t> seen;
    table.forEachUntil(
        [](const void*, void* value, void* user) {
            auto* visited = static_cast<std::vector<intptr_t>*>(user);
            visited->push_back(reinterpret_cast<intptr_t>(value));
            // An odd answer continues the walk and an even one ends it, so 2 stops it at the third
            // entry.
            return visited->size() == 3 ? 2 : 1;
        },
        &seen);
    EXPECT_EQ(seen, (std::vector<intptr_t>{1, 2, 3})) << "buckets in order, the walk stops after the third";
    intptr_t sum = 0;
    table.forEach([](void* value, void* user) { *static_cast<intptr_t*>(user) += reinterpret_cast<intptr_t>(value); }, &sum);
    EXPECT_EQ(sum, 15);
}

TEST(StringHashTable, CaseRules)
{
    StringHashTable noCase(15, 0);
    noCase.insert("Key", itemAt(1));
    // The keys are equal without case, so this replaces the value and the count stays at 1.
    noCase.insert("KEY", itemAt(2));
    EXPECT_EQ(noCase.entryCount(), 1);
    void* value = nullptr;
    EXPECT_TRUE(noCase.lookup("kEy", &value));
    EXPECT_EQ(value, itemAt(2));
    EXPECT_EQ(hashStringNoCase("Key"), hashStringNoCase("KEY"));

    StringHashTable withCase(15, StringHashTable::kCaseSensitive);
    withCase.insert("Key", itemAt(1));
    withCase.insert("KEY", itemAt(2));
    EXPECT_EQ(withCase.entryCount(), 2);
    EXPECT_FALSE(withCase.lookup("kEy", &value));
    EXPECT_FALSE(withCase.lookup(nullptr, &value)) << "a null key equals nothing";
}

// For each byte the hash rotates left by four bits, then XORs the byte in, so "ab" gives 0x410 ^
// 0x42 = 0x452. In the nine-byte case the trailing ones spread to 0x11111111, and the first byte,
// back in its place after a full turn, makes that 0x11111190.
TEST(StringHashTable, HashRotatesAndXorsFoldedBytes)
{
    EXPECT_EQ(hashStringNoCase(""), 0u);
    EXPECT_EQ(hashStringNoCase("a"), uint32_t('A'));
    EXPECT_EQ(hashStringNoCase("ab"), (uint32_t('A') << 4) ^ 'B');
    // Eight rotations by four bits are a full turn, so the lead byte's bits
    // wrap around (value worked out with Python's integers).
    EXPECT_EQ(hashStringNoCase("\x81\x01\x01\x01\x01\x01\x01\x01\x01"), 0x11111190u);
}

// An owning table whose released keys are counted before they are freed.
class CountingKeyTable : public StringHashTable {
public:
    CountingKeyTable() : StringHashTable(15, kOwnsKeys) {}
    // The table has to be emptied here, because once the base destructor runs a virtual call no
    // longer reaches this class's releaseEntry.
    ~CountingKeyTable() override { removeAll(); }
    std::vector<std::string> released;

protected:
    void releaseEntry(const void* key, void* value) override
    {
        // The text is copied before the base call, which frees the key.
        released.push_back(static_cast<const char*>(key));
        StringHashTable::releaseEntry(key, value);
    }
};

TEST(StringHashTable, OwnedKeysAreFreedWhenReplacedOrRemoved)
{
    CountingKeyTable table;
    // The table takes over these keys and frees them, so they must be heap copies and not
    // literals.
    char* first = duplicateCString("name");
    char* second = duplicateCString("NAME");
    table.insert(first, itemAt(1));
    table.insert(second, itemAt(2));
    EXPECT_EQ(table.released, (std::vector<std::string>{"name"}));
    table.forEachUntil(
        [](const void* key, void*, void* expected) {
            EXPECT_EQ(key, expected) << "the new key text stays";
            return 1;
        },
        second);
    // The argument serves just for the comparison. What gets released is the stored key, "NAME".
    table.remove("Name");
    EXPECT_EQ(table.released, (std::vector<std::string>{"name", "NAME"}));
}

} // namespace
} // namespace coreplayer
