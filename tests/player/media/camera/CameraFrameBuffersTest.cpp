/*
 * Checks the pair of frame buffers that a camera's writer and reader share. Each buffer can be
 * held by one writer or by several readers, and FrameBufferLock holds it for a scope. Allocating
 * and releasing need the buffers free, so both are tried here against held ones.
 */
#include "player/media/camera/CameraFrameBuffers.h"

#include <gtest/gtest.h>

#include <thread>

namespace coreplayer::test {
namespace {

TEST(CameraFrameBuffersTest, HoldsFailAtOnceInsteadOfWaiting)
{
    CameraFrameBuffers buffers;
    ASSERT_TRUE(buffers.allocate(16));
    {
        FrameBufferLock writer(buffers, 0, true);
        ASSERT_TRUE(writer.held());
        // These temporaries end with their statement, so no hold is left behind.
        EXPECT_FALSE(FrameBufferLock(buffers, 0, false).held());
        EXPECT_FALSE(FrameBufferLock(buffers, 0, true).held());
        // The other buffer is free.
        EXPECT_TRUE(FrameBufferLock(buffers, 1, true).held());
    }
    {
        // Readers share a buffer, and one reader is enough to keep a writer out.
        FrameBufferLock reader(buffers, 0, false);
        FrameBufferLock second(buffers, 0, false);
        EXPECT_TRUE(reader.held());
        EXPECT_TRUE(second.held());
        EXPECT_FALSE(FrameBufferLock(buffers, 0, true).held());
    }
    EXPECT_TRUE(FrameBufferLock(buffers, 0, true).held());
}

TEST(CameraFrameBuffersTest, FlippingSwapsTheReadAndWriteBuffers)
{
    CameraFrameBuffers buffers;
    EXPECT_EQ(buffers.readIndex(), 0);
    EXPECT_EQ(buffers.writeIndex(), 1);
    buffers.flip();
    EXPECT_EQ(buffers.readIndex(), 1);
    EXPECT_EQ(buffers.writeIndex(), 0);
}

TEST(CameraFrameBuffersTest, AllocationNeedsTheBuffersFreeAndASaneSize)
{
    CameraFrameBuffers buffers;
    // The limit itself is already refused, and nothing is allocated.
    EXPECT_FALSE(buffers.allocate(CameraFrameBuffers::kTooLarge));
    EXPECT_FALSE(buffers.allocated());
    ASSERT_TRUE(buffers.allocate(64));
    {
        FrameBufferLock reader(buffers, 1, false);
        // A new size cannot be given while a reader has the old one.
        EXPECT_FALSE(buffers.allocate(128));
        EXPECT_EQ(buffers.size(1), 64u);
    }
    EXPECT_TRUE(buffers.allocate(128));
    EXPECT_EQ(buffers.size(0), 128u);
    EXPECT_EQ(buffers.size(1), 128u);
}

TEST(CameraFrameBuffersTest, ReleasingKeepsAStillHeldBufferAfterTheBound)
{
    CameraFrameBuffers buffers;
    ASSERT_TRUE(buffers.allocate(64));
    {
        FrameBufferLock reader(buffers, 1, false);
        // A bound of 0 does not wait: buffer 0 is freed, and the held buffer 1 stays for its
        // reader until a later call.
        EXPECT_FALSE(buffers.releaseAll(0));
        EXPECT_EQ(buffers.data(0), nullptr);
        EXPECT_NE(buffers.data(1), nullptr);
    }
    EXPECT_TRUE(buffers.releaseAll(0));
    EXPECT_FALSE(buffers.allocated());
    EXPECT_EQ(buffers.data(1), nullptr);
}

TEST(CameraFrameBuffersTest, ReleasingWaitsForAHolderOnAnotherThread)
{
    CameraFrameBuffers buffers;
    ASSERT_TRUE(buffers.allocate(64));
    // Taken without the scoped lock, because the hold has to end on the other thread.
    ASSERT_TRUE(buffers.acquire(0, true));
    std::thread holder([&] { buffers.release(0, true); });
    // Far longer than the release takes: the answer does not depend on
    // which thread runs first.
    EXPECT_TRUE(buffers.releaseAll(60000));
    // The thread refers to the local buffers, so it is joined before they go.
    holder.join();
    EXPECT_FALSE(buffers.allocated());
}

} // namespace
} // namespace coreplayer::test
