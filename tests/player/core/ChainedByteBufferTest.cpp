/*
 * Checks a byte queue that stores its data in a chain of blocks: how large the blocks are, how the
 * chain grows, and that bytes come out in the order they went in. Tests append a computed pattern
 * and compare what they read with the matching stretch of it. Many of the sizes are chosen to end
 * just before, at or just after a block's edge, so they depend on the 65524 and 131060 byte
 * capacities.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "player/core/util/ChainedByteBuffer.h"

namespace coreplayer {
namespace {

// The pattern repeats every 2048 bytes. A block of 65524 bytes is 12 short of a multiple of that,
// so data taken from the wrong block does not match by chance. The seed shifts the starting point,
// which tells one append from the next.
std::vector<uint8_t> chainPattern(uint32_t count, uint32_t seed)
{
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i)
        bytes[i] = uint8_t((i + seed) * 131u >> 3);
    return bytes;
}

void appendTo(ChainedByteBuffer& buffer, const std::vector<uint8_t>& bytes)
{
    // A failed ASSERT returns from this helper alone, and the calling test carries on.
    ASSERT_TRUE(buffer.write(bytes.data(), uint32_t(bytes.size())));
}

TEST(ChainedByteBuffer, BlocksAreWholeMultiplesOf64KiBLessTheirHeader)
{
    struct Case {
        uint32_t appended;
        uint32_t capacity;
    };
    // A block takes 12 bytes of its 64 KiB units for the header: 65536 - 12 = 65524, and 2 x 65536
    // - 12 = 131060. Thus 70000 bytes need two units, while a single byte still gets a whole one.
    for (const Case& c : {Case{1, 65524}, Case{8192, 65524}, Case{70000, 131060}}) {
        // The total covers every buffer in the process, so the test measures the difference and
        // not the value itself.
        const uint64_t before = ChainedByteBuffer::allBlockBytes();
        ChainedByteBuffer buffer;
        appendTo(buffer, chainPattern(c.appended, 0));
        EXPECT_EQ(buffer.capacity(), c.capacity) << c.appended;
        EXPECT_EQ(buffer.available(), c.appended);
        EXPECT_EQ(ChainedByteBuffer::allBlockBytes() - before, c.capacity);
    }
}

TEST(ChainedByteBuffer, CapacityDoublesUnlessTheLimitCapsTheDoubling)
{
    struct Case {
        int32_t limit;
        uint32_t capacity;
    };
    // After 70000 bytes 61060 are free, so appending 62000 needs another block. Unlimited growth
    // doubles 131060 to 262120. With a limit of 150000 the chain gains just one small block,
    // 131060 + 65524 = 196584, which still ends above the limit. Zero and negative limits do not
    // cap anything.
    for (const Case& c : {Case{0, 262120}, Case{150000, 196584}, Case{-5, 262120}}) {
        ChainedByteBuffer buffer;
        buffer.setLimit(c.limit);
        appendTo(buffer, chainPattern(70000, 1));
        ASSERT_EQ(buffer.capacity(), 131060u);
        appendTo(buffer, chainPattern(62000, 2));
        EXPECT_EQ(buffer.capacity(), c.capacity) << c.limit;
    }
}

TEST(ChainedByteBuffer, ReadsPeeksAndSkipsAcrossBlocksInOrder)
{
    ChainedByteBuffer buffer;
    const std::vector<uint8_t> bytes = chainPattern(200000, 7);
    appendTo(buffer, bytes);
    std::vector<uint8_t> peeked(100000);
    EXPECT_EQ(buffer.read(peeked.data(), 100000, true), 100000u);
    EXPECT_TRUE(std::equal(peeked.begin(), peeked.end(), bytes.begin()));
    EXPECT_EQ(buffer.available(), 200000u);

    ASSERT_TRUE(buffer.skip(65000));
    std::vector<uint8_t> read(70000);
    EXPECT_EQ(buffer.read(read.data(), 70000, false), 70000u);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), bytes.begin() + 65000));
    // 65000 + 70000 of the 200000 bytes are gone, so 65000 remain. Asking for one more fails and
    // takes nothing, as the full read below shows.
    EXPECT_FALSE(buffer.skip(65001));
    std::vector<uint8_t> rest(65000);
    EXPECT_EQ(buffer.read(rest.data(), 65000, false), 65000u);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), bytes.begin() + 135000));
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(ChainedByteBuffer, AReadBeyondTheStoredBytesCopiesOnlyThose)
{
    ChainedByteBuffer buffer;
    appendTo(buffer, chainPattern(10, 3));
    std::vector<uint8_t> out(64, 0xEE);
    EXPECT_EQ(buffer.read(out.data(), 64, false), 10u);
    EXPECT_EQ(out[10], 0xEE);
    EXPECT_EQ(buffer.read(nullptr, 5, false), 0u);
}

TEST(ChainedByteBuffer, EmptyingAndResetGiveTheBlocksBack)
{
    ChainedByteBuffer drained;
    appendTo(drained, chainPattern(300, 0));
    std::vector<uint8_t> out(300);
    drained.read(out.data(), 300, false);
    EXPECT_TRUE(drained.skip(0));
    EXPECT_TRUE(drained.isEmpty());

    ChainedByteBuffer skipped;
    appendTo(skipped, chainPattern(300, 0));
    EXPECT_TRUE(skipped.skip(300));
    // Skipping the last stored byte releases the blocks too, leaving no capacity.
    EXPECT_EQ(skipped.capacity(), 0u);

    ChainedByteBuffer reset;
    appendTo(reset, chainPattern(300, 0));
    reset.reset();
    EXPECT_EQ(reset.capacity(), 0u);
    EXPECT_TRUE(reset.isEmpty());

    ChainedByteBuffer blockless;
    blockless.reset();
    EXPECT_EQ(blockless.capacity(), 0u);
    EXPECT_EQ(blockless.available(), 0u);
}

// Consumed blocks move to the end of the chain and take the next appends.
TEST(ChainedByteBuffer, ASteadyStreamReusesItsBlocksAndKeepsItsBytes)
{
    ChainedByteBuffer buffer;
    std::deque<uint8_t> model;
    uint32_t settled = 0;
    for (uint32_t round = 0; round < 60; ++round) {
        const uint32_t count = 30000 + round % 7 * 1000;
        // The first round appends 500 bytes more than it reads, and later rounds read as much as
        // they append. The buffer therefore never runs empty, and each read starts with 500 bytes
        // of an earlier append.
        const std::vector<uint8_t> bytes = chainPattern(round == 0 ? count + 500 : count, round);
        appendTo(buffer, bytes);
        model.insert(model.end(), bytes.begin(), bytes.end());
        std::vector<uint8_t> out(count);
        ASSERT_EQ(buffer.read(out.data(), count, false), count);
        ASSERT_TRUE(std::equal(out.begin(), out.end(), model.begin())) << round;
        model.erase(model.begin(), model.begin() + count);
        ASSERT_EQ(buffer.available(), model.size());
        if (round == 10)
            settled = buffer.capacity();
    }
    // Capacity after 60 rounds must equal that after round 10: about two million bytes have passed
    // through without the chain growing further.
    EXPECT_EQ(buffer.capacity(), settled);
}

TEST(ChainedByteBuffer, TheLongestContiguousRunEndsAtItsBlock)
{
    ChainedByteBuffer buffer;
    std::vector<uint8_t> out(65524);
    appendTo(buffer, chainPattern(60000, 0));
    buffer.read(out.data(), 60000, false);
    const std::vector<uint8_t> bytes = chainPattern(10000, 9);
    // The first block has 65524 - 60000 = 5524 bytes free, so the append splits into 5524 there
    // and 4476 in a second block. Reading the earlier 60000 bytes did not release the first block.
    appendTo(buffer, bytes);
    ASSERT_EQ(buffer.capacity(), 2 * 65524u);
    const uint8_t* run = nullptr;
    EXPECT_EQ(buffer.contiguousReadable(&run), 5524u);
    EXPECT_EQ(run[0], bytes[0]);
    // A read that ends at the end of a block leaves the position there.
    buffer.read(out.data(), 5524, false);
    // With the position at the end of the first block, the call must step on to the second one
    // instead of reporting an empty run.
    EXPECT_EQ(buffer.contiguousReadable(&run), 4476u);
    EXPECT_EQ(run[0], bytes[5524]);
}

} // namespace
} // namespace coreplayer
