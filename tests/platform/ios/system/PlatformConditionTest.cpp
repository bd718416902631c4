// The platform threads' conditions: a limited wait answers false only when
// its time ran out, an unlimited one answers true, and a broadcast wakes
// every waiter where a signal wakes one.

#include <gtest/gtest.h>

#include <pthread.h>

#include <thread>
#include <vector>

#include "host/thread/MonotonicWait.h"
#include "platform/ios/system/PlatformCondition.h"
#include "tests/Eventually.h"

namespace vyr {
namespace {

// Waiters count themselves in and wait until released by a counter they
// read under the same mutex.
struct ConditionBoard {
    ConditionBoard() { host::initMonotonicCondition(&condition); }
    ~ConditionBoard()
    {
        pthread_cond_destroy(&condition);
        pthread_mutex_destroy(&mutex);
    }

    void waitForRelease(uint32_t timeoutMs)
    {
        pthread_mutex_lock(&mutex);
        ++waiting;
        platformCondBroadcast(&arrived);
        const int ticket = released;
        while (released == ticket && platformCondWait(&condition, &mutex, timeoutMs)) {
        }
        if (released != ticket)
            ++woken;
        pthread_mutex_unlock(&mutex);
    }

    // False when they did not all arrive within ten seconds.
    bool awaitWaiters(int count)
    {
        pthread_mutex_lock(&mutex);
        while (waiting < count && platformCondWait(&arrived, &mutex, 10000)) {
        }
        const bool arrivedAll = waiting >= count;
        pthread_mutex_unlock(&mutex);
        return arrivedAll;
    }

    void release(bool all)
    {
        pthread_mutex_lock(&mutex);
        ++released;
        EXPECT_TRUE(all ? platformCondBroadcast(&condition) : platformCondSignal(&condition));
        pthread_mutex_unlock(&mutex);
    }

    int wokenCount()
    {
        pthread_mutex_lock(&mutex);
        const int count = woken;
        pthread_mutex_unlock(&mutex);
        return count;
    }

    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t condition;
    pthread_cond_t arrived = PTHREAD_COND_INITIALIZER;
    int waiting = 0;
    int released = 0;
    int woken = 0;
};

TEST(PlatformConditionTest, ALimitedWaitWithoutSignalAnswersFalse)
{
    ConditionBoard board;
    pthread_mutex_lock(&board.mutex);
    EXPECT_FALSE(platformCondWait(&board.condition, &board.mutex, 0));
    EXPECT_FALSE(platformCondWait(&board.condition, &board.mutex, 5));
    pthread_mutex_unlock(&board.mutex);
}

TEST(PlatformConditionTest, SignalWakesOneWaiterAndBroadcastEveryOne)
{
    struct Case {
        bool broadcast;
        uint32_t timeoutMs;
    };
    for (const Case& c : {Case{false, kPlatformWaitForever}, Case{true, kPlatformWaitForever}, Case{true, 60000}}) {
        ConditionBoard board;
        std::vector<std::thread> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.emplace_back([&board, &c] { board.waitForRelease(c.timeoutMs); });
        EXPECT_TRUE(board.awaitWaiters(3));
        board.release(c.broadcast);
        if (!c.broadcast) {
            // The other two are still waiting for a release of their own.
            EXPECT_TRUE(eventually([&] { return board.wokenCount() >= 1; }));
            EXPECT_EQ(board.wokenCount(), 1);
            board.release(true);
        }
        for (std::thread& waiter : waiters)
            waiter.join();
        EXPECT_EQ(board.wokenCount(), 3) << "broadcast " << c.broadcast;
    }
}

} // namespace
} // namespace vyr
