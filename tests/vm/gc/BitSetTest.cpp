/*
 * Checks how a bit set grows its word storage when a bit is set, how it reads bits past that
 * storage, and how it dies on an oversized resize.
 */
#include "vm/gc/BitSet.h"

#include "vm/platform/PlatformOutput.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

void toStandardError(const char* text)
{
    std::fputs(text, stderr);
}

TEST(BitSet, BitsWithinTheInlineWordsNeedNoGrowth)
{
    TVgc::BitSet bits;
    bits.set(0);
    bits.set(255);
    EXPECT_EQ(bits.capacityWords(), 4u);
    EXPECT_TRUE(bits.get(0));
    EXPECT_TRUE(bits.get(255));
    EXPECT_FALSE(bits.get(1));
    EXPECT_FALSE(bits.get(254));
}

TEST(BitSet, CapacityDoublesUntilItCoversTheBitAndKeepsEarlierBits)
{
    struct Case {
        size_t index;
        size_t capacity;
    };
    // With 64-bit words, bit 256 lies in word 4 and doubles the capacity from 4 to 8; bit 500
    // (word 7) still fits, 512 (word 8) needs 16 and 6400 (word 100) needs 128.
    const Case cases[] = {{256, 8}, {500, 8}, {512, 16}, {64 * 100, 128}};
    TVgc::BitSet bits;
    bits.set(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        bits.set(c.index);
        EXPECT_EQ(bits.capacityWords(), c.capacity);
        EXPECT_TRUE(bits.get(c.index));
        EXPECT_FALSE(bits.get(c.index - 1));
        EXPECT_TRUE(bits.get(3));
    }
}

TEST(BitSet, BitsBeyondTheCapacityAreClear)
{
    TVgc::BitSet bits;
    EXPECT_FALSE(bits.get(1u << 20));
    EXPECT_EQ(bits.capacityWords(), 4u);
}

TEST(BitSet, WordCountAboveTheLimitFailsAsTooLarge)
{
    TVgc::BitSet bits;
    // The statement runs in a child process, so the hook set there does not outlive it.
    EXPECT_DEATH(
        {
            razuvez::setPrintHook(toStandardError);
            bits.resize(0x20000000);
        },
        "Implementation limit exceeded: attempting to allocate too-large object");
}

} // namespace
