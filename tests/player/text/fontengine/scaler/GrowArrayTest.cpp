/*
 * Checks a growable array that takes memory from a client and writes failure codes into an int32_t
 * owned by the caller. Each test passes both to init first, and calls release before it expects
 * zero live blocks.
 */
#include <gtest/gtest.h>

#include "player/text/fontengine/FontEngineTestClient.h"
#include "player/text/fontengine/scaler/GrowArray.h"

namespace fontengine {
namespace grow_array_test {

struct Wide {
    int64_t a, b;
};

TEST(GrowArrayTest, IndexErrorsLatchTheirCodes)
{
    test::TestClient client;
    int32_t error = 0;
    GrowArray<Wide> array;
    array.init(&client, &error);

    Wide& missing = array.get(0);
    EXPECT_EQ(error, 0x00982B02) << "get on an empty array";
    EXPECT_EQ(missing.a, 0);
    EXPECT_EQ(missing.b, 0);

    struct Case {
        const char* what;
        bool (*operation)(GrowArray<Wide>&);
        int32_t code;
    };
    const Case cases[] = {
        {"insert past the count", [](GrowArray<Wide>& a) { return a.insert(3, Wide{1, 1}); }, 0x00D62B02},
        {"remove at the count", [](GrowArray<Wide>& a) { return a.remove(2); }, 0x00F72B02},
        {"reserve below the count", [](GrowArray<Wide>& a) { return a.reserveExactly(1); }, 0x005B2B02},
        {"get past the count", [](GrowArray<Wide>& a) { return a.get(2).a == 0; }, 0x00982B02},
    };
    for (const Case& c : cases) {
        error = 0;
        array.clear();
        // Two elements make 2 the first index that get and remove refuse, and make
        // reserveExactly(1) a request below the count.
        array.append({1, 2});
        array.append({3, 4});
        const bool answer = c.operation(array);
        EXPECT_EQ(error, c.code) << c.what;
        // The get case is left out because its lambda compares the zeroed scratch element with 0
        // and so answers true even though the call failed.
        if (c.code != 0x00982B02) {
            EXPECT_FALSE(answer) << c.what;
        }
        EXPECT_EQ(array.count(), 2u) << c.what;
    }
    error = 0;
    array.get(5).a = 99;
    EXPECT_EQ(array.get(7).a, 0) << "the scratch element is zeroed each time";
    array.release();
    EXPECT_EQ(client.liveBlocks(), 0u);
}

TEST(GrowArrayTest, GrowsTenAtATimeAndKeepsOrder)
{
    test::TestClient client;
    int32_t error = 0;
    GrowArray<int32_t> array;
    array.init(&client, &error);
    for (int32_t i = 0; i < 25; ++i)
        ASSERT_TRUE(array.append(i));
    EXPECT_EQ(array.capacity(), 30u);
    EXPECT_EQ(client.requests(), 3);
    // After the insert, value v sits at index v + 1, so index 10 holds 9. Removing it moves 10
    // into its place and brings the count back to 25.
    ASSERT_TRUE(array.insert(0, -1));
    ASSERT_TRUE(array.remove(10));
    EXPECT_EQ(array[0], -1);
    EXPECT_EQ(array[10], 10);
    EXPECT_EQ(array.count(), 25u);
    // Raises the count together with the capacity, from 25 to 40.
    ASSERT_TRUE(array.reserveExactly(40));
    EXPECT_EQ(array.count(), 40u);
    EXPECT_EQ(array.capacity(), 40u);
    EXPECT_EQ(error, 0);
    array.release();
    EXPECT_EQ(client.liveBlocks(), 0u);
}

TEST(GrowArrayTest, AFailedGrowthKeepsTheElements)
{
    test::TestClient client;
    int32_t error = 0;
    GrowArray<int32_t> array;
    array.init(&client, &error);
    for (int32_t i = 0; i < 10; ++i)
        array.append(i);
    // Ten appends fill the first block exactly, so the eleventh must ask for memory, and that
    // request is the one made to fail.
    client.failRequest(client.requests() + 1);
    EXPECT_FALSE(array.append(10));
    EXPECT_EQ(error, 0x00642B01);
    EXPECT_EQ(array.count(), 10u);
    EXPECT_EQ(array[9], 9);
    array.release();
    EXPECT_EQ(client.liveBlocks(), 0u);
}

} // namespace grow_array_test
} // namespace fontengine
