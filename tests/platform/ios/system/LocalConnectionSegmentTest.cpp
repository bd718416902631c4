// The local connections' segment and semaphore: one segment a process, found
// again by a second opening; a lock recursive within a thread that posts once;
// the per-user key and the semaphore's name.

#include <gtest/gtest.h>

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ios/system/LocalConnectionSegment.h"
#include "platform/ios/system/SharedSegments.h"

namespace vyr {
namespace {

TEST(LocalConnectionSegmentTest, ASecondOpeningFindsTheSameSegmentInUse)
{
    LocalConnectionSegment first;
    ASSERT_NE(first.memory(), nullptr);
    EXPECT_TRUE(first.fresh());
    {
        LocalConnectionSegment second;
        EXPECT_EQ(second.segmentId(), first.segmentId());
        EXPECT_EQ(second.memory(), first.memory());
        EXPECT_FALSE(second.fresh()) << "in use";
    }
    SegmentStatus status;
    ASSERT_EQ(SharedSegments::control(first.segmentId(), SharedSegments::kStatus, &status), 0);
    EXPECT_EQ(status.attachedCount, 1) << "the second detached";
}

TEST(LocalConnectionSegmentTest, TheLastClosingRemovesTheSegment)
{
    int32_t id = 0;
    {
        LocalConnectionSegment only;
        id = only.segmentId();
        ASSERT_NE(id, 0);
    }
    SegmentStatus status;
    EXPECT_EQ(SharedSegments::control(id, SharedSegments::kStatus, &status), -1);
    LocalConnectionSegment again;
    EXPECT_TRUE(again.fresh());
}

// Another thread can take the lock only once the outer unlock posted once.
TEST(LocalConnectionSegmentTest, LockingTwiceAndUnlockingTwicePostsOnce)
{
    LocalConnectionSegment segment;
    ASSERT_NE(segment.memory(), nullptr);
    EXPECT_EQ(segment.unlock(), 0) << "an unlock without the lock posts nothing";
    EXPECT_EQ(segment.lock(), 1);
    EXPECT_EQ(segment.lock(), 2);
    EXPECT_EQ(segment.unlock(), 1);
    std::atomic<int32_t> otherDepth{-1};
    std::thread other([&] {
        LocalConnectionSegment theirs;
        otherDepth = theirs.lock();
        if (otherDepth > 0)
            theirs.unlock();
    });
    other.join();
    EXPECT_EQ(otherDepth.load(), 0) << "still held: the other thread's bounded wait fails";
    EXPECT_EQ(segment.unlock(), 0);
    std::thread after([&] {
        LocalConnectionSegment theirs;
        otherDepth = theirs.lock();
        // One post: a second lock of another thread would wait.
        if (otherDepth > 0)
            theirs.unlock();
    });
    after.join();
    EXPECT_EQ(otherDepth.load(), 1);
}

// A thread holding the lock may open another transport: it finds the segment
// at once, and its own outer unlock still lets the next thread in.
TEST(LocalConnectionSegmentTest, AnOpeningUnderTheLockKeepsTheLockersDepth)
{
    LocalConnectionSegment segment;
    ASSERT_NE(segment.memory(), nullptr);
    ASSERT_EQ(segment.lock(), 1);
    {
        LocalConnectionSegment second;
        EXPECT_EQ(second.memory(), segment.memory()) << "no wait against the thread's own lock";
    }
    EXPECT_EQ(segment.lock(), 2) << "the depth survived the opening";
    EXPECT_EQ(segment.unlock(), 1);
    EXPECT_EQ(segment.unlock(), 0);
    std::atomic<int32_t> otherDepth{-1};
    std::thread other([&] {
        LocalConnectionSegment theirs;
        otherDepth = theirs.lock();
        if (otherDepth > 0)
            theirs.unlock();
    });
    other.join();
    EXPECT_EQ(otherDepth.load(), 1) << "the outer unlock posted";
}

TEST(LocalConnectionSegmentTest, TheKeyOfAUserIsTheSameEveryRunAndNamesTheSemaphore)
{
    // The hash in 32-bit arithmetic, step by step, for uid 501.
    uint32_t h = 501u + ~(501u << 15);
    h ^= h >> 10;
    h += h << 3;
    h ^= h >> 6;
    h *= 16389u;
    const uint32_t expected = h ^ (h >> 16);
    EXPECT_EQ(LocalConnectionSegment::keyOfUser(501), expected);
    EXPECT_EQ(LocalConnectionSegment::keyOfUser(501), LocalConnectionSegment::keyOfUser(501));
    EXPECT_NE(LocalConnectionSegment::keyOfUser(501), LocalConnectionSegment::keyOfUser(502));
    EXPECT_EQ(LocalConnectionSegment::semaphoreName(LocalConnectionSegment::keyOfUser(501)), std::to_string(expected));
    // The keys every player of the user finds.
    EXPECT_EQ(59918130u, LocalConnectionSegment::keyOfUser(501));
    EXPECT_EQ("59918130", LocalConnectionSegment::semaphoreName(59918130u));
    EXPECT_EQ(3071522579u, LocalConnectionSegment::keyOfUser(0));
}

TEST(LocalConnectionSegmentTest, SegmentCallsAnswerAsTheSystemCallsDo)
{
    const int32_t id = SharedSegments::get(0x1234, 16);
    ASSERT_GT(id, 0);
    EXPECT_EQ(SharedSegments::get(0x1234, 99), id) << "the size of an existing one is not compared";
    SegmentStatus status;
    EXPECT_EQ(SharedSegments::control(id, SharedSegments::kSet, &status), -1);
    EXPECT_EQ(SharedSegments::control(id + 1000, SharedSegments::kStatus, &status), -1);
    EXPECT_EQ(SharedSegments::get(0x4321, -1), -1) << "a negative size cannot be had";
    void* block = SharedSegments::attach(id);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(SharedSegments::control(id, SharedSegments::kStatus, &status), 0);
    EXPECT_EQ(status.attachedCount, 1);
    EXPECT_EQ(SharedSegments::detach(block), 0);
    EXPECT_EQ(SharedSegments::detach(&status), -1);
    EXPECT_EQ(SharedSegments::control(id, SharedSegments::kRemove, nullptr), 0);
    EXPECT_EQ(SharedSegments::control(id, SharedSegments::kStatus, &status), -1);
}

} // namespace
} // namespace vyr
