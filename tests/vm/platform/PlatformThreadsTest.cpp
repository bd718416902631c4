/*
 * Checks the helpers over POSIX threads: how durations are split into a timespec, timed waits,
 * thread creation, per-thread keys, stack sizes and recursive mutexes. Tests that start a thread
 * hand it a pointer to a local and join it before reading the result, so the local outlives the
 * thread and its writes are visible.
 */
#include "vm/platform/PlatformThreads.h"

#include <gtest/gtest.h>


namespace {

// The input is 64 bits wide so that one struct serves both the millisecond and the microsecond
// tables; the millisecond test narrows it to 32 bits.
struct Split {
    uint64_t input;
    time_t seconds;
    long nanoseconds;
};

TEST(PlatformThreads, TimedWaitSplitsMillisecondsIntoSecondsAndNanoseconds)
{
    // The last row is the largest 32-bit input: 4294967295 ms is 4294967 s with 295 ms left over,
    // which is 295000000 ns.
    const Split cases[] = {
        {0, 0, 0},
        {999, 0, 999000000},
        {1000, 1, 0},
        {1500, 1, 500000000},
        {4294967295u, 4294967, 295000000},
    };
    for (const Split& c : cases) {
        SCOPED_TRACE(c.input);
        const timespec timeout = TVgc::relativeTimeout(static_cast<uint32_t>(c.input));
        EXPECT_EQ(timeout.tv_sec, c.seconds);
        EXPECT_EQ(timeout.tv_nsec, c.nanoseconds);
    }
}

// nanosleep refuses 10^9 nanoseconds or more, so a sleep of a second or more
// must carry its whole seconds apart.
TEST(PlatformThreads, SleepSplitsMicrosecondsIntoSecondsAndNanoseconds)
{
    // 999999 microseconds give 999999000 ns, still below the limit; one more microsecond must
    // carry into the seconds and leave 0 ns.
    const Split cases[] = {
        {0, 0, 0},
        {1000, 0, 1000000},
        {999999, 0, 999999000},
        {1000000, 1, 0},
        {1500000, 1, 500000000},
    };
    for (const Split& c : cases) {
        SCOPED_TRACE(c.input);
        const timespec duration = TVgc::sleepTimeFor(c.input);
        EXPECT_EQ(duration.tv_sec, c.seconds);
        EXPECT_EQ(duration.tv_nsec, c.nanoseconds);
    }
}

TEST(PlatformThreads, TimedWaitWithoutWakeUpTimesOut)
{
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t condition = PTHREAD_COND_INITIALIZER;
    // A condition wait requires the caller to hold the mutex. The wait takes it again before
    // returning, also on a timeout, so the unlock below is valid.
    ASSERT_EQ(pthread_mutex_lock(&mutex), 0);
    // True reports that the 1 ms ran out; nothing signals this condition.
    EXPECT_TRUE(TVgc::conditionWaitTimed(&condition, &mutex, 1));
    EXPECT_EQ(pthread_mutex_unlock(&mutex), 0);
}

TEST(PlatformThreads, ThreadRunsItsEntryWithItsArgument)
{
    int value = 0;
    pthread_t thread;
    ASSERT_TRUE(TVgc::createThread(&thread, nullptr, [](void* argument) -> void* {
        *static_cast<int*>(argument) = 42;
        return nullptr;
    }, &value));
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    EXPECT_EQ(value, 42);
}

TEST(PlatformThreads, ThreadKeysHoldOneValuePerThread)
{
    struct Probe {
        pthread_key_t key;
        void* seen;
    };
    Probe probe{};
    ASSERT_TRUE(TVgc::createThreadKey(&probe.key));
    int mine = 0;
    ASSERT_EQ(pthread_setspecific(probe.key, &mine), 0);
    // Starts as non-null, so the null expected below proves that the new thread read its own empty
    // slot.
    probe.seen = &mine;
    pthread_t thread;
    ASSERT_TRUE(TVgc::createThread(&thread, nullptr, [](void* argument) -> void* {
        Probe* probe = static_cast<Probe*>(argument);
        probe->seen = pthread_getspecific(probe->key);
        return nullptr;
    }, &probe));
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    EXPECT_EQ(probe.seen, nullptr);
    EXPECT_EQ(pthread_getspecific(probe.key), &mine);
    TVgc::deleteThreadKey(probe.key);
}

TEST(PlatformThreads, StackSizeBelowThePlatformMinimumIsRefused)
{
    pthread_attr_t attributes;
    ASSERT_TRUE(TVgc::initThreadAttributes(&attributes));
    // 2 MiB is accepted and 1 byte refused. The attributes must be initialised before either call.
    EXPECT_TRUE(TVgc::setThreadStackSize(&attributes, 0x200000));
    EXPECT_FALSE(TVgc::setThreadStackSize(&attributes, 1));
    EXPECT_EQ(pthread_attr_destroy(&attributes), 0);
}

TEST(PlatformThreads, RecursiveMutexIsTakenAgainByItsOwner)
{
    pthread_mutex_t mutex;
    ASSERT_EQ(TVgc::createRecursiveMutex(&mutex), 0);
    // A recursive mutex counts its locks, so the two successful ones need two unlocks before it
    // may be destroyed.
    TVgc::lockMutex(&mutex);
    EXPECT_TRUE(TVgc::tryLockMutex(&mutex));
    TVgc::unlockMutex(&mutex);
    TVgc::unlockMutex(&mutex);
    EXPECT_TRUE(TVgc::destroyMutex(&mutex));
}

} // namespace
