/*
 * Checks the editing, resizing and memory accounting of lists of plain values that live in blocks
 * reported to a collector. Two rules recur: slots past the length hold zero, so growing a list
 * exposes zeros and not old entries, and the collector's dependent memory follows the size of the
 * current block. Contents are compared through a copy read out entry by entry.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ListFixture.h"
#include "vm/gc/DataList.h"
#include "vm/gc/UnmanagedPointerList.h"

namespace TVgc {
namespace {

class DataListTest : public ListFixture {
protected:
    static std::vector<int32_t> entriesOf(const DataList<int32_t>& list)
    {
        std::vector<int32_t> entries;
        for (uint32_t i = 0; i < list.length(); ++i)
            entries.push_back(list.get(i));
        return entries;
    }

    // Slots beyond the length must read zero once the length covers them again.
    static void expectZerosAfter(DataList<int32_t>& list, uint32_t length)
    {
        // Taken before the list grows, because the loop looks at just the slots that setLength
        // newly exposes. A length that is not above the old one checks nothing.
        const uint32_t old = list.length();
        list.setLength(length);
        for (uint32_t i = old; i < length; ++i)
            EXPECT_EQ(list.get(i), 0) << i;
    }
};

TEST_F(DataListTest, SpliceReplacesARunWithTheGivenValues)
{
    struct Case {
        uint32_t index;
        uint32_t deleteCount;
        std::vector<int32_t> inserted;
        bool zeros;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {1, 0, {9, 8}, false, {1, 9, 8, 2, 3, 4, 5}},
        {1, 2, {}, false, {1, 4, 5}},
        {1, 3, {9}, false, {1, 9, 5}},
        {1, 1, {9, 8, 7}, false, {1, 9, 8, 7, 3, 4, 5}},
        {5, 0, {9, 8}, false, {1, 2, 3, 4, 5, 9, 8}},
        {0, 5, {6, 7, 8, 9, 10}, false, {6, 7, 8, 9, 10}},
        {2, 0, {0, 0}, true, {1, 2, 0, 0, 3, 4, 5}},
        {0, 0, {}, false, {1, 2, 3, 4, 5}},
    };
    const int32_t initial[] = {1, 2, 3, 4, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.index << " delete " << c.deleteCount << " insert "
                                        << c.inserted.size());
        DataList<int32_t> list(gc, 5, initial);
        // The insert count comes before the delete count, and a null source inserts zeros. For {1,
        // 3, {9}} the entries 2, 3 and 4 go and 9 takes their place, leaving 1, 9, 5.
        list.splice(c.index, uint32_t(c.inserted.size()), c.deleteCount, c.zeros ? nullptr : c.inserted.data());
        EXPECT_EQ(entriesOf(list), c.expected);
        // 12 is longer than any result above. After a shrinking splice such as {1, 2, {}}, slots 3
        // and 4 used to hold 4 and 5 and must now read zero.
        expectZerosAfter(list, 12);
    }
}

TEST_F(DataListTest, SpliceTakesValuesFromAnotherList)
{
    const int32_t initial[] = {1, 2, 3, 4, 5};
    const int32_t others[] = {10, 20, 30, 40};
    DataList<int32_t> list(gc, 5, initial);
    DataList<int32_t> from(gc, 4, others);
    // The last argument is the offset in the source: two values from index 2 on, 30 and 40,
    // replace the single entry 2.
    list.splice(1, 2, 1, from, 2);
    EXPECT_EQ(entriesOf(list), (std::vector<int32_t>{1, 30, 40, 3, 4, 5}));
}

TEST_F(DataListTest, ReverseTurnsTheEntriesAround)
{
    for (const std::vector<int32_t>& entries : std::vector<std::vector<int32_t>>{{}, {1}, {1, 2}, {1, 2, 3}}) {
        SCOPED_TRACE(entries.size());
        DataList<int32_t> list(gc, uint32_t(entries.size()), entries.data());
        list.reverse();
        EXPECT_EQ(entriesOf(list), std::vector<int32_t>(entries.rbegin(), entries.rend()));
    }
    const double doubles[] = {0.5, -1.0, 2.25};
    DataList<double> list(gc, 3, doubles);
    list.reverse();
    EXPECT_EQ(list.get(0), 2.25);
    EXPECT_EQ(list.get(2), 0.5);
}

TEST_F(DataListTest, SetLengthClearsWhatItCutsOff)
{
    const int32_t initial[] = {1, 2, 3, 4, 5};
    DataList<int32_t> list(gc, 5, initial);
    list.setLength(2);
    EXPECT_EQ(entriesOf(list), (std::vector<int32_t>{1, 2}));
    expectZerosAfter(list, 300);
    // Growth asks for a quarter more than the new length: 300 + 75 = 375 entries, passed on to the
    // capacity rounding.
    EXPECT_EQ(list.capacity(), untracedCapacityFor(300 + 300 / 4, sizeof(int32_t)));
    EXPECT_EQ(list.last(), 0);
}

TEST_F(DataListTest, SetCapacityMakesExactRoomAndKeepsWhatFits)
{
    struct Case {
        uint32_t capacity;
        uint32_t room;
        uint32_t kept;
    };
    const int32_t initial[] = {1, 2, 3, 4, 5, 6};
    // A request for 2 still makes room for 4, so four of the six entries survive; 1000 and 6 keep
    // them all.
    for (const Case& c : {Case{1000, 1000, 6}, Case{2, 4, 4}, Case{6, 6, 6}}) {
        SCOPED_TRACE(c.capacity);
        DataList<int32_t> list(gc, 6, initial);
        list.setCapacity(c.capacity);
        EXPECT_EQ(list.capacity(), untracedCapacityFor(c.room, sizeof(int32_t)));
        EXPECT_EQ(entriesOf(list), std::vector<int32_t>(initial, initial + c.kept));
    }
}

TEST_F(DataListTest, BlocksCountAsTheCollectorsDependentMemory)
{
    const uint64_t before = gc->policy().dependentMemory();
    {
        DataList<double> list(gc, 0);
        // Even an empty list owns a block with room for at least four entries, and its byte size
        // counts one more entry's size on top of the capacity.
        EXPECT_EQ(list.byteSize(), untracedCapacityFor(4, sizeof(double)) * sizeof(double) + sizeof(double));
        EXPECT_EQ(gc->policy().dependentMemory(), before + list.byteSize());
        // Replaces the block. Had the old one stayed on the account, the total would exceed the
        // list's present byte size.
        list.setLength(1000);
        EXPECT_EQ(gc->policy().dependentMemory(), before + list.byteSize()) << "the old block was given back";
        EXPECT_GE(list.byteSize(), 1000 * sizeof(double));
    }
    // The list's destructor has run at the end of the scope and taken its block off the account.
    EXPECT_EQ(gc->policy().dependentMemory(), before);

    UnmanagedPointerList<int> unowned(nullptr, 500);
    EXPECT_EQ(gc->policy().dependentMemory(), before) << "a list without a collector reports to none";
    EXPECT_GE(unowned.byteSize(), 500 * sizeof(int*));
}

} // namespace
} // namespace TVgc
