/*
 * Checks the collector's scratch memory, which is pushed and popped in stack order across a chain
 * of segments, and the separately allocated rooted scratch. A push fills in a mark, and popping
 * that mark releases everything pushed since, including whole segments. Both kinds of memory act
 * as roots, so objects stored in them survive a collection until the memory is given back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "GCFixture.h"
#include "vm/gc/ScratchSegmentRoot.h"
#include "vm/gc/ScratchStack.h"
#include "vm/platform/PlatformOutput.h"

#include <cstdio>

namespace TVgc {
namespace {

// Death tests match their pattern against standard error, so the platform's output has to be sent
// there.
void toStandardError(const char* text)
{
    std::fputs(text, stderr);
}

class ScratchStackTest : public GCFixture {
protected:
    const ScratchStack& scratch() const { return gc->scratchStack(); }
};

TEST_F(ScratchStackTest, CollectorStartsWithOneSegmentOf1000Bytes)
{
    EXPECT_EQ(scratch().segmentCount(), 1u);
    EXPECT_EQ(scratch().currentSegmentBytes(), 1000u);
    EXPECT_NE(gc->scratchSegments(), nullptr);
}

TEST_F(ScratchStackTest, LargeRequestGetsASegmentOfItsOwnAndTheNextSmallOneAnother)
{
    ScratchMark big;
    ScratchMark small;
    char* first = static_cast<char*>(gc->stackAllocPush(5000, big));
    EXPECT_EQ(scratch().segmentCount(), 2u);
    EXPECT_EQ(scratch().currentSegmentBytes(), 5000u);
    // The request before filled its 5000-byte segment exactly, so even 8 bytes need a new segment,
    // which has the usual 1000.
    char* second = static_cast<char*>(gc->stackAllocPush(8, small));
    EXPECT_EQ(scratch().segmentCount(), 3u);
    EXPECT_EQ(scratch().currentSegmentBytes(), 1000u);
    EXPECT_NE(second, first + 5000);

    gc->stackAllocPop(small);
    EXPECT_EQ(scratch().segmentCount(), 2u);
    gc->stackAllocPop(big);
    EXPECT_EQ(scratch().segmentCount(), 1u);
}

TEST_F(ScratchStackTest, RequestsAreRoundedToEightBytesAndPoppingInASegmentReusesTheMemory)
{
    ScratchMark outer;
    ScratchMark inner;
    char* a = static_cast<char*>(gc->stackAllocPush(3, outer));
    char* b = static_cast<char*>(gc->stackAllocPush(10, inner));
    // The 3 bytes asked for first take up 8, so the second block starts 8 bytes on.
    EXPECT_EQ(b, a + 8);
    EXPECT_EQ(inner.gc, gc);
    // The mark keeps the top from before the push, which is where the pushed block begins; popping
    // returns to it.
    EXPECT_EQ(inner.top, b);
    std::memset(b, 0x5a, 10);
    gc->stackAllocPop(inner);
    ScratchMark again;
    EXPECT_EQ(gc->stackAllocPush(16, again), b) << "reused, and not cleared";
    EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x5a);
    // This older mark also covers the block pushed last, which is why that one is not popped by
    // itself.
    gc->stackAllocPop(outer);
    EXPECT_EQ(scratch().segmentCount(), 1u);
}

TEST_F(ScratchStackTest, NewSegmentsAreZeroAndPoppingToAnOlderMarkReleasesEveryNewerSegment)
{
    ScratchMark start;
    gc->stackAllocPush(8, start);
    ScratchMark mark;
    // Each push overwrites the same mark. That is fine because only the oldest mark is popped, and
    // it releases the four segments of 2000 bytes together.
    for (int i = 0; i < 4; ++i) {
        unsigned char* block = static_cast<unsigned char*>(gc->stackAllocPush(2000, mark));
        for (int j = 0; j < 2000; ++j)
            ASSERT_EQ(block[j], 0);
    }
    EXPECT_EQ(scratch().segmentCount(), 5u);
    gc->stackAllocPop(start);
    EXPECT_EQ(scratch().segmentCount(), 1u);
}

TEST_F(ScratchStackTest, ScratchMemoryIsARoot)
{
    ScratchMark mark;
    void** words = static_cast<void**>(gc->stackAllocPush(3000, mark));
    void** rooted = static_cast<void**>(gc->allocRootedScratch(64));
    // With 8-byte pointers this is index 374, the last whole word of the 3000 bytes, and index 7
    // below is the last of the 64, so both blocks must be scanned to their ends.
    words[2999 / sizeof(void*)] = gc->allocate(32, 0);
    rooted[7] = gc->allocate(32, 0);
    collectFromRootsOnly();
    EXPECT_FALSE(isDead(words[2999 / sizeof(void*)]));
    EXPECT_FALSE(isDead(rooted[7]));

    // Saved first, because the slot itself may not be read once its memory is freed.
    void* fromRooted = rooted[7];
    gc->freeRootedScratch(rooted);
    gc->stackAllocPop(mark);
    collectFromRootsOnly();
    EXPECT_TRUE(isDead(fromRooted));
}

TEST_F(ScratchStackTest, RootedScratchIsListedForTheReaperUntilFreed)
{
    void* memory = gc->allocRootedScratch(100);
    // A new rooted block goes to the head of the segment list, in front of the stack's own
    // segment.
    ScratchSegmentRoot* head = gc->scratchSegments();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->blockStart(), memory);
    EXPECT_EQ(head->blockSize(), 100u);
    EXPECT_TRUE(head->hasDynamicSize());
    gc->freeRootedScratch(memory);
    EXPECT_NE(gc->scratchSegments(), head);
}

TEST_F(ScratchStackTest, SizesBeyondFourGigabytesStopTheProcess)
{
    ScratchMark mark;
    // The statement runs in a child process, so neither the hook nor the stop affects the other
    // tests.
    EXPECT_DEATH(
        {
            razuvez::setPrintHook(toStandardError);
            gc->stackAllocPush(size_t(1) << 32, mark);
        },
        "Implementation limit exceeded");
    // 0xfffffff7 is nine short of 2 to the 32nd, so rooted scratch must already refuse sizes just
    // under four gigabytes.
    EXPECT_DEATH(
        {
            razuvez::setPrintHook(toStandardError);
            gc->allocRootedScratch(0xfffffff7);
        },
        "Implementation limit exceeded");
}

} // namespace
} // namespace TVgc
