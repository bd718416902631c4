/*
 * Checks inserting and removing in the middle of a list, for the kinds that have set. Each test
 * fills a list from the eight prepared values and compares it entry by entry after every edit. The
 * values are made once in SetUp, as some kinds create a new object on each call and could not
 * repeat one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ListKinds.h"

namespace TVgc {
namespace {

template <class List>
class ListEditingTest : public ListFixture {
protected:
    using Kind = ListKind<List>;
    using Value = typename Kind::Value;

    void SetUp() override
    {
        // Has to come first, because making the values uses the collector.
        ListFixture::SetUp();
        for (int i = 0; i < 8; ++i)
            values.push_back(Kind::value(gc, i));
    }

    // The list's entries must be these values, by their indexes in `values`.
    static void expectEntries(const List& list, const std::vector<Value>& expected)
    {
        // A failed assertion leaves just this helper, which keeps the loop from reading past a
        // short list; the test itself goes on.
        ASSERT_EQ(list.length(), expected.size());
        for (uint32_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(list.get(i), expected[i]) << i;
    }

    std::vector<Value> values;
};

TYPED_TEST_SUITE(ListEditingTest, SettableListKinds, ListKindNames);

TYPED_TEST(ListEditingTest, InsertMovesTheTailUpAndAppendsBeyondTheEnd)
{
    const auto& v = this->values;
    TypeParam list(this->gc, 0);
    for (uint32_t i = 0; i < 4; ++i)
        list.set(i, v[i]);

    list.insert(1, v[4], 2);
    this->expectEntries(list, {v[0], v[4], v[4], v[1], v[2], v[3]});
    // The list has 6 entries, so index 100 means position 6; unlike set, insert fills no gap.
    list.insert(100, v[5], 1);
    this->expectEntries(list, {v[0], v[4], v[4], v[1], v[2], v[3], v[5]});
    list.insert(0, v[6], 0);
    EXPECT_EQ(list.length(), 7u) << "inserting no copies changes nothing";
}

TYPED_TEST(ListEditingTest, RemoveAtMovesTheTailDownAndLeavesZeroBehind)
{
    using Value = typename TestFixture::Value;
    const auto& v = this->values;
    TypeParam list(this->gc, 0);
    for (uint32_t i = 0; i < 4; ++i)
        list.set(i, v[i]);

    EXPECT_EQ(list.removeAt(1), v[1]);
    this->expectEntries(list, {v[0], v[2], v[3]});
    EXPECT_EQ(list.removeLast(), v[3]);
    this->expectEntries(list, {v[0], v[2]});

    // The length goes from 2 to 4, which brings slot 2 back into view. It last held v[3], so a
    // stale entry would show here.
    list.set(3, v[5]);
    EXPECT_EQ(list.get(2), Value{}) << "the slot the removals vacated was zeroed";
}

TYPED_TEST(ListEditingTest, InsertIntoAFullListGrowsIt)
{
    const auto& v = this->values;
    TypeParam list(this->gc, 0);
    // The room depends on the kind's block sizes, so it is read from the list to fill it exactly.
    const uint32_t room = list.capacity();
    for (uint32_t i = 0; i < room; ++i)
        list.set(i, v[1]);
    list.insert(0, v[2], 3);
    ASSERT_EQ(list.length(), room + 3);
    EXPECT_EQ(list.get(2), v[2]);
    EXPECT_EQ(list.get(3), v[1]);
    EXPECT_EQ(list.get(room + 2), v[1]);
}

} // namespace
} // namespace TVgc
