/*
 * Checks a store of three separately growing arrays: commands, data and extra. Each append returns
 * a pointer to the new elements and reports their range as first and end, with end exclusive.
 * Capacity becomes the needed count plus a quarter, rounded down, and the collector is charged
 * four bytes per element of capacity rather than of use. The remaining tests cover cloning and the
 * abort on oversized requests.
 */
#include <gtest/gtest.h>

#include <memory>

#include "player/display/PathStorage.h"
#include "vm/gc/GCFixture.h"

namespace coreplayer {
namespace {

class PathStorageTest : public TVgc::GCFixture {
protected:
    uint64_t charged() const { return gc->policy().dependentMemory(); }
};

TEST_F(PathStorageTest, AppendsReportTheirRangeAndGrowByAQuarterOfTheRequest)
{
    PathStorage storage(gc);
    // Reserved to 128 elements, and a quarter more.
    EXPECT_EQ(storage.commandCapacity(), 160u);
    EXPECT_EQ(storage.dataCapacity(), 160u);
    EXPECT_EQ(storage.extraCapacity(), 160u);

    uint32_t first = 0, end = 0;
    float* xy = storage.appendData(100, first, end);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(end, 100u);
    xy[99] = 7;
    // Exactly fills the 160 elements, so nothing grows; the single element appended next does it,
    // giving 161 + 40 = 201.
    storage.appendData(60, first, end);
    EXPECT_EQ(first, 100u);
    EXPECT_EQ(end, 160u);
    EXPECT_EQ(storage.dataCapacity(), 160u);

    storage.appendData(1, first, end);
    EXPECT_EQ(end, 161u);
    EXPECT_EQ(storage.dataCapacity(), 161u + 161u / 4);
    // Read through data() again, as growth may have moved the block that xy points into.
    EXPECT_EQ(storage.data()[99], 7);

    int32_t* commands = storage.appendCommands(3, first, end);
    commands[2] = 5;
    EXPECT_EQ(storage.commandCount(), 3u);
    storage.appendExtra(0, first, end);
    EXPECT_EQ(first, end);
}

TEST_F(PathStorageTest, CollectorIsChargedWithEveryBlockAndRefundedWhenItGoes)
{
    // Charges are compared with this baseline, so whatever the fixture has already charged does
    // not matter.
    const uint64_t before = charged();
    auto storage = std::make_unique<PathStorage>(gc);
    EXPECT_EQ(charged() - before, 3u * 160 * 4);
    uint32_t first = 0, end = 0;
    storage->appendCommands(200, first, end);
    // The commands now hold 200 + 50 = 250 elements, while the other two arrays stay at 160.
    EXPECT_EQ(charged() - before, 2u * 160 * 4 + 250 * 4);

    std::unique_ptr<PathStorage> copy(storage->clone());
    EXPECT_EQ(charged() - before, 2 * (2u * 160 * 4 + 250 * 4));
    storage.reset();
    copy.reset();
    EXPECT_EQ(charged(), before);
}

TEST_F(PathStorageTest, CloneCopiesAllThreeArrays)
{
    PathStorage storage(gc);
    uint32_t first = 0, end = 0;
    storage.appendCommands(2, first, end)[1] = 3;
    storage.appendData(4, first, end)[3] = 1.5f;
    storage.appendExtra(3, first, end)[2] = 0.25f;
    std::unique_ptr<PathStorage> copy(storage.clone());
    // Clearing the source before the checks shows that the copy has its own elements.
    storage.clear();
    EXPECT_EQ(storage.dataCount(), 0u);
    ASSERT_EQ(copy->commandCount(), 2u);
    ASSERT_EQ(copy->dataCount(), 4u);
    ASSERT_EQ(copy->extraCount(), 3u);
    EXPECT_EQ(copy->commands()[1], 3);
    EXPECT_EQ(copy->data()[3], 1.5f);
    EXPECT_EQ(copy->extra()[2], 0.25f);
}

using PathStorageDeathTest = PathStorageTest;

// A count and a request that wrap around in 32 bits must not pass for a
// small total: the caller would write past the block.
TEST_F(PathStorageDeathTest, CapacitiesOfTwoToThe30ElementsOrWrappingTotalsTakeTheLimitAbort)
{
    PathStorage storage(nullptr);
    uint32_t first = 0, end = 0;
    // These 16 elements make the next request wrap: 16 + 0xfffffff8 is 8 in 32 bits.
    storage.appendData(16, first, end);
    EXPECT_DEATH(storage.appendData(0xfffffff8u, first, end), "");
    EXPECT_DEATH(storage.appendCommands(1u << 30, first, end), "");
    // With its quarter the first request whose capacity reaches 2^30.
    EXPECT_DEATH(storage.appendExtra(858993460u, first, end), "");
}

} // namespace
} // namespace coreplayer
