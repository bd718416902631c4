/*
 * Exercises the pointer table through its lookups and its entry counters: growth, shrinking,
 * entries left deleted after a removal, and iteration. The helpers derive each key and value from
 * one index, so a test can recompute what a lookup must return without keeping a second map. Most
 * tests use the collector's table, which starts at 16 entries; the last one starts at 1024 to show
 * that the same load rules follow the starting capacity.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "vm/gc/GCPointerTable.h"

namespace TVgc {
namespace {

// Keys are object addresses: 8-byte aligned and above the two markers.
const void* key(uintptr_t i)
{
    return reinterpret_cast<const void*>(0x10000 + i * 0x40);
}

void* value(uintptr_t i)
{
    return reinterpret_cast<void*>(0x900000 + i * 8);
}

void fill(PointerTable& table, uintptr_t count)
{
    for (uintptr_t i = 0; i < count; ++i)
        table.put(key(i), value(i));
}

TEST(PointerTableTest, TwelveEntriesFitInSixteenAndTheThirteenthGrowsTheTable)
{
    GCPointerTable table;
    fill(table, 12);
    EXPECT_EQ(table.capacity(), 16u);
    table.put(key(12), value(12));
    EXPECT_EQ(table.capacity(), 32u);
    EXPECT_EQ(table.liveEntries(), 13u);
    for (uintptr_t i = 0; i <= 12; ++i)
        EXPECT_EQ(table.get(key(i)), value(i)) << i;
}

TEST(PointerTableTest, RemovalsShrinkTheTableButNeverBelowSixteen)
{
    GCPointerTable table;
    fill(table, 16);
    // The thirteenth of the sixteen puts doubled the table, so the removals start from 32.
    ASSERT_EQ(table.capacity(), 32u);
    // Twelve removals leave 4 live entries, fewer than a fifth of 32 (6.4), so a removal that may
    // shrink has halved the table by then.
    for (uintptr_t i = 0; i < 12; ++i)
        EXPECT_EQ(table.remove(key(i), true), value(i));
    EXPECT_EQ(table.capacity(), 16u);
    for (uintptr_t i = 12; i < 16; ++i)
        EXPECT_EQ(table.remove(key(i), true), value(i));
    EXPECT_EQ(table.capacity(), 16u);
    EXPECT_EQ(table.liveEntries(), 0u);
}

TEST(PointerTableTest, RemovalWithoutShrinkKeepsTheCapacityUntilARehash)
{
    GCPointerTable table;
    fill(table, 16);
    // Passing false leaves the table at 32 although only 2 entries live; the 14 removed ones stay
    // as deleted entries until the rehash drops them.
    for (uintptr_t i = 0; i < 14; ++i)
        table.remove(key(i), false);
    EXPECT_EQ(table.capacity(), 32u);
    EXPECT_EQ(table.deletedEntries(), 14u);
    table.rehash(true);
    EXPECT_EQ(table.capacity(), 16u);
    EXPECT_EQ(table.deletedEntries(), 0u);
    EXPECT_EQ(table.get(key(15)), value(15));
}

TEST(PointerTableTest, PutReplacesAndDeletedEntriesAreReused)
{
    GCPointerTable table;
    fill(table, 5);
    table.put(key(3), value(99));
    EXPECT_EQ(table.get(key(3)), value(99));
    EXPECT_EQ(table.usedEntries(), 5u);

    table.remove(key(2), false);
    EXPECT_EQ(table.get(key(2)), nullptr);
    EXPECT_EQ(table.remove(key(2), false), nullptr) << "absent keys remove nothing";
    table.put(key(2), value(2));
    EXPECT_EQ(table.usedEntries(), 5u) << "the deleted entry took the key back";
    EXPECT_EQ(table.deletedEntries(), 0u);
}

TEST(PointerTableTest, IterationVisitsEachLiveEntryOnce)
{
    GCPointerTable table;
    fill(table, 20);
    // Indexes 0, 3 and so on up to 18 go, which is seven keys, so 13 of the 20 remain.
    for (uintptr_t i = 0; i < 20; i += 3)
        table.remove(key(i), false);
    std::set<const void*> seen;
    PointerTable::Iterator entries(table);
    const void* k;
    void* v;
    while (entries.next(k, v)) {
        EXPECT_TRUE(seen.insert(k).second);
        // Undoes key() to find the index: key(5) is 0x10140, less 0x10000 is 0x140, divided by
        // 0x40 is 5.
        EXPECT_EQ(v, value((reinterpret_cast<uintptr_t>(k) - 0x10000) / 0x40));
    }
    EXPECT_EQ(seen.size(), table.liveEntries());
    EXPECT_EQ(seen.size(), 13u);
}

// The sampler's tables start at 1024 entries: they grow past three quarters,
// shrink once a fifth lives, and a clear takes them back to 1024.
TEST(PointerTableTest, ALargerStartCapacityGrowsShrinksAndClearsBackToItself)
{
    PointerTable table(1024);
    EXPECT_EQ(table.capacity(), 1024u);
    // 768 is exactly three quarters of 1024 and still fits; the 769th entry doubles the table.
    fill(table, 768);
    EXPECT_EQ(table.capacity(), 1024u);
    table.put(key(768), value(768));
    EXPECT_EQ(table.capacity(), 2048u);
    // This removes indexes 0 to 359, leaving 409 live entries. A fifth of 2048 is 409.6, so 410
    // would still be too many to shrink. Key 768 is among those kept.
    for (uintptr_t i = 0; i < 769 - 409; ++i)
        table.remove(key(i), true);
    EXPECT_EQ(table.capacity(), 1024u) << "409 live entries are under a fifth of 2048";
    EXPECT_EQ(table.get(key(768)), value(768));
    table.clear();
    EXPECT_EQ(table.capacity(), 1024u);
    EXPECT_EQ(table.usedEntries(), 0u);
    EXPECT_EQ(table.get(key(768)), nullptr);
    table.put(key(1), value(1));
    EXPECT_EQ(table.get(key(1)), value(1));
}

} // namespace
} // namespace TVgc
