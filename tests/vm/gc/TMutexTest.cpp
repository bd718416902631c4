#include "vm/gc/TMutex.h"

#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/HeapSettings.h"
#include "vm/platform/PlatformOutput.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <thread>

namespace {

using TVgc::TMutex;

void discard(const char*) {}

// True when another thread can take and release the mutex, that is, when this
// thread holds it no more.
bool takenByAnotherThread(TMutex& mutex)
{
    bool taken = false;
    std::thread other([&] {
        mutex.lock();
        taken = true;
        mutex.unlock();
    });
    other.join();
    return taken;
}

class TMutexInHeap : public testing::Test {
protected:
    void SetUp() override
    {
        razuvez::setPrintHook(discard);
        TVgc::initEntryLock();
        TVgc::GCHeap::init(TVgc::HeapSettings{});
    }

    void TearDown() override
    {
        // An abort destroys the heap when its frame leaves.
        if (TVgc::GCHeap::instance())
            TVgc::GCHeap::destroy();
        razuvez::setPrintHook(nullptr);
    }
};

TEST_F(TMutexInHeap, NestedHoldsRegisterOnceAndCountEach)
{
    TMutex mutex;
    TVgc::HeapEntryFrame frame;
    for (int i = 0; i < 3; ++i)
        TVgc::enterCriticalSection(mutex);
    EXPECT_EQ(mutex.holdCount(), 3u);
    EXPECT_TRUE(frame.isTracked(&mutex));
    for (uint32_t held = 3; held > 0; --held) {
        EXPECT_TRUE(frame.isTracked(&mutex)) << held;
        TVgc::leaveCriticalSection(mutex);
        mutex.unlock();
    }
    EXPECT_EQ(mutex.holdCount(), 0u);
    EXPECT_FALSE(frame.isTracked(&mutex));
    EXPECT_TRUE(takenByAnotherThread(mutex));
}

TEST_F(TMutexInHeap, HoldWithoutAFrameIsNotCounted)
{
    TMutex mutex;
    TVgc::enterCriticalSection(mutex);
    EXPECT_EQ(mutex.holdCount(), 0u);
    TVgc::leaveCriticalSection(mutex);
    mutex.unlock();
    EXPECT_TRUE(takenByAnotherThread(mutex));
}

TEST_F(TMutexInHeap, AbortReleasesEveryRegisteredHold)
{
    TMutex mutex;
    {
        TVgc::HeapEntryFrame frame;
        if (setjmp(frame.jmpbuf()) == 0) {
            for (int i = 0; i < 3; ++i)
                TVgc::enterCriticalSection(mutex);
            TVgc::GCHeap::failTooLarge();
        }
        EXPECT_EQ(mutex.holdCount(), 0u);
        EXPECT_FALSE(frame.isTracked(&mutex));
    }
    EXPECT_TRUE(takenByAnotherThread(mutex));
}

TEST_F(TMutexInHeap, DestructionDropsTheRegistrationOfAHeldMutex)
{
    TVgc::HeapEntryFrame frame;
    const TVgc::AbortUnwindObject* destroyed = nullptr;
    {
        TMutex mutex;
        TVgc::enterCriticalSection(mutex);
        TVgc::enterCriticalSection(mutex);
        EXPECT_TRUE(frame.isTracked(&mutex));
        destroyed = &mutex;
    }
    EXPECT_FALSE(frame.isTracked(destroyed));
}

TEST(TMutex, HoldWithoutAHeapIsNotCountedAndDestructionEnds)
{
    TMutex mutex;
    TVgc::enterCriticalSection(mutex);
    EXPECT_EQ(mutex.holdCount(), 0u);
    mutex.unlock();
}

TEST(TMutexWithCondition, TimedWaitWithoutWakeUpRunsOut)
{
    TVgc::TMutexWithCondition mutex;
    ASSERT_TRUE(mutex.initialized());
    ASSERT_TRUE(mutex.conditionInitialized());
    mutex.lock();
    EXPECT_TRUE(mutex.waitFor(1));
    mutex.unlock();
}

TEST(TMutexWithCondition, WaitReturnsAfterANotification)
{
    TVgc::TMutexWithCondition mutex;
    mutex.lock();
    bool changed = false;
    std::thread notifier([&] {
        mutex.lock();
        changed = true;
        mutex.notifyAll();
        mutex.unlock();
    });
    while (!changed)
        mutex.wait();
    mutex.unlock();
    notifier.join();
}

} // namespace
