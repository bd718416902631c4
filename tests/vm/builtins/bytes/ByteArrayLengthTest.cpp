/*
 * Checks how a byte array's length, capacity and position change together. Length can be set
 * natively with setLength or through setLengthFromScript, and the two reserve room differently, so
 * the capacity table replays short sequences of both on a fresh array.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ByteArrayFixture.h"

namespace razuvez {
namespace {

using ByteArrayLengthTest = ByteArrayFixture;

// Native growth reserves spare room: length 1 on an empty array takes 4096, and 3001 on a room of
// 3000 takes 6000. The script setter takes 10 for 10, and 10000 when double the room, 6000, would
// not be enough.
TEST_F(ByteArrayLengthTest, CapacityFollowsTheGrowthRules)
{
    // A step: the length set, and whether through the script setter.
    struct Step {
        uint32_t length;
        bool fromScript;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        uint32_t capacity;
    };
    const Case cases[] = {
        {"setter on an empty array is exact", {{10, true}}, 10},
        {"a write on an empty array takes the minimum", {{1, false}}, 4096},
        {"a write past the room doubles it", {{3000, true}, {3001, false}}, 6000},
        {"the setter past double takes what it asks", {{3000, true}, {10000, true}}, 10000},
        {"shrinking keeps the room", {{5000, true}, {10, true}}, 5000},
    };
    for (const Case& c : cases) {
        ByteArray& bytes = byteArrayObject()->byteArray();
        for (const Step& step : c.steps) {
            if (step.fromScript)
                bytes.setLengthFromScript(step.length);
            else
                bytes.setLength(step.length);
        }
        EXPECT_EQ(bytes.buffer()->capacity(), c.capacity) << c.name;
        EXPECT_EQ(bytes.length(), c.steps.back().length) << c.name;
    }
}

TEST_F(ByteArrayLengthTest, GrowingKeepsTheBytesAndZeroesTheRest)
{
    ByteArray& bytes = byteArrayObject(3)->byteArray();
    bytes.dataPointer()[0] = 'a';
    bytes.dataPointer()[2] = 'c';
    bytes.setLength(5000);
    const uint8_t* data = bytes.dataPointer();
    EXPECT_EQ(data[0], 'a');
    EXPECT_EQ(data[2], 'c');
    EXPECT_EQ(data[4999], 0);
}

TEST_F(ByteArrayLengthTest, ShorterLengthPullsThePositionBack)
{
    ByteArray& bytes = byteArrayObject(100)->byteArray();
    bytes.setPosition(80);
    bytes.setLength(50);
    EXPECT_EQ(bytes.position(), 50u);
    // Growing again does not bring back the old position of 80.
    bytes.setLength(60);
    EXPECT_EQ(bytes.position(), 50u);
}

// The limit itself is already refused, and the failed call leaves the length at 8.
TEST_F(ByteArrayLengthTest, LengthsAtTheLimitAreOutOfMemory)
{
    ByteArray& bytes = byteArrayObject(8)->byteArray();
    EXPECT_EQ(raised([&] { bytes.setLength(ByteArray::kLengthLimit); }),
              "MemoryError: Error #1000: The system is out of memory.");
    EXPECT_EQ(bytes.length(), 8u);
}

// Unlike setting a shorter length, which keeps the room, clearing gives the storage back.
TEST_F(ByteArrayLengthTest, ClearFreesTheStorage)
{
    ByteArray& bytes = byteArrayObject(5000)->byteArray();
    bytes.clear();
    EXPECT_EQ(bytes.length(), 0u);
    EXPECT_EQ(bytes.buffer()->capacity(), 0u);
    EXPECT_EQ(bytes.buffer()->data(), nullptr);
}

} // namespace
} // namespace razuvez
