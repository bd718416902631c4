/*
 * Checks how much room lists make and that their entries survive when it changes. Each test body
 * runs once per list type, and the traits in ListKind supply the values and the expected capacity.
 * Three fixtures split the tests by what a kind can do: all kinds are constructed, some have set,
 * and the pointer kinds have add, clear and indexOf.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ListKinds.h"

namespace TVgc {
namespace {

template <class List>
class ListCapacityTest : public ListFixture {
protected:
    using Kind = ListKind<List>;
    using Value = typename Kind::Value;

    Value value(int i) { return Kind::value(gc, i); }
};

TYPED_TEST_SUITE(ListCapacityTest, AllListKinds, ListKindNames);

TYPED_TEST(ListCapacityTest, ConstructionMakesRoomForAtLeastFour)
{
    using Kind = ListKind<TypeParam>;
    struct Case {
        uint32_t capacity;
        uint32_t room;
    };
    // Requests for 0 and 3 entries are raised to 4; from 4 on the request itself counts.
    for (const Case& c : {Case{0, 4}, Case{3, 4}, Case{4, 4}, Case{40, 40}, Case{600, 600}}) {
        SCOPED_TRACE(c.capacity);
        TypeParam list(this->gc, c.capacity);
        EXPECT_EQ(list.length(), 0u);
        EXPECT_TRUE(list.isEmpty());
        // The capacity may exceed the room asked for, since a block is rounded up to its size
        // class or to whole pages.
        EXPECT_EQ(list.capacity(), Kind::capacityFor(c.room));
    }
}

TYPED_TEST(ListCapacityTest, ConstructionWithValuesStoresThemInOrder)
{
    using Value = typename TestFixture::Value;
    std::vector<Value> values;
    for (int i = 0; i < 6; ++i)
        values.push_back(this->value(i));
    TypeParam list(this->gc, uint32_t(values.size()), values.data());
    // A wrong length has to end the test here, because get at or past the length aborts the
    // process.
    ASSERT_EQ(list.length(), values.size());
    for (uint32_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(list.get(i), values[i]) << i;
}

template <class List>
class SettableListTest : public ListCapacityTest<List> {};

TYPED_TEST_SUITE(SettableListTest, SettableListKinds, ListKindNames);

TYPED_TEST(SettableListTest, SetPastTheEndFillsTheGapWithZeros)
{
    using Value = typename TestFixture::Value;
    TypeParam list(this->gc, 0);
    const Value stored = this->value(0);
    // The length becomes 11 in one step, so the slots 0 to 9 were never written by the test and
    // must read as zero, or null in a pointer list.
    list.set(10, stored);
    ASSERT_EQ(list.length(), 11u);
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(list.get(i), Value{}) << i;
    EXPECT_EQ(list.get(10), stored);
}

TYPED_TEST(SettableListTest, GrowthMakesRoomForAQuarterMoreThanNeeded)
{
    using Kind = ListKind<TypeParam>;
    for (uint32_t needed : {10u, 100u, 1000u, 3000u}) {
        SCOPED_TRACE(needed);
        TypeParam list(this->gc, 0);
        // A single set at the last index makes the list grow straight to the needed length, not
        // through several smaller steps.
        list.set(needed - 1, this->value(1));
        // For 3000 doubles the room is 3750. With the guard's slot that is 3751 * 8 = 30008 bytes;
        // rounded to whole pages it is 32768, which holds 4095 entries.
        EXPECT_EQ(list.capacity(), Kind::capacityFor(needed + needed / 4));
        EXPECT_GE(list.capacity(), needed + needed / 4);
    }
}

TYPED_TEST(SettableListTest, EntriesSurviveEveryGrowth)
{
    using Value = typename TestFixture::Value;
    TypeParam list(this->gc, 0);
    std::vector<Value> values;
    // Appending one at a time passes through many growths, and each must carry over all earlier
    // entries.
    for (int i = 0; i < 700; ++i) {
        values.push_back(this->value(i));
        list.set(uint32_t(i), values.back());
    }
    ASSERT_EQ(list.length(), values.size());
    for (uint32_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(list.get(i), values[i]) << i;
}

template <class List>
class PointerListTest : public ListCapacityTest<List> {};

TYPED_TEST_SUITE(PointerListTest, PointerListKinds, ListKindNames);

TYPED_TEST(PointerListTest, ClearEmptiesTheListAndShrinksALargeBlockToRoomForFour)
{
    using Kind = ListKind<TypeParam>;
    // Three entries fit the first block, while 5 and 300 need a larger one; clearing must end at
    // the same room for all.
    for (uint32_t count : {3u, 5u, 300u}) {
        SCOPED_TRACE(count);
        TypeParam list(this->gc, 0);
        for (uint32_t i = 0; i < count; ++i)
            list.add(this->value(int(i)));
        list.clear();
        EXPECT_EQ(list.length(), 0u);
        EXPECT_EQ(list.capacity(), Kind::capacityFor(4));
        list.add(this->value(1));
        EXPECT_EQ(list.length(), 1u) << "usable after clearing";
    }
}

TYPED_TEST(PointerListTest, IndexOfFindsTheFirstEqualEntry)
{
    using Value = typename TestFixture::Value;
    const Value a = this->value(0);
    const Value b = this->value(1);
    TypeParam list(this->gc, 0);
    for (Value v : {a, b, a})
        list.add(v);
    EXPECT_EQ(list.indexOf(a), 0);
    EXPECT_EQ(list.indexOf(b), 1);
    // This value was never added, and it differs from a and b in every kind.
    EXPECT_EQ(list.indexOf(this->value(2)), -1);
}

} // namespace
} // namespace TVgc
