#include "vm/gc/TMutex.h"

#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/HeapSettings.h"
#include "vm/platform/PlatformOutput.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "BoundedWait.h"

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

struct ConditionWaitCase {
    const char* name;
    bool timed;
    bool notifyAll;

    friend void PrintTo(const ConditionWaitCase& c, std::ostream* out) { *out << c.name; }
};

// Shared with the bounded runner, which may leave it behind when the wake-up is lost.
struct ConditionWaitState {
    TVgc::TMutexWithCondition mutex;
    bool changed = false;
    bool ranOut = false;
};

class TMutexConditionWaitTest : public testing::TestWithParam<ConditionWaitCase> {};

TEST_P(TMutexConditionWaitTest, ANotificationEndsTheWaitBeforeItRunsOut)
{
    const ConditionWaitCase c = GetParam();
    auto state = std::make_shared<ConditionWaitState>();
    const bool ended = TVgc::endsWithin(TVgc::kWakeUpBound, [state, c] {
        state->mutex.lock();
        std::thread notifier([state, c] {
            state->mutex.lock();
            state->changed = true;
            if (c.notifyAll)
                state->mutex.notifyAll();
            else
                state->mutex.notify();
            state->mutex.unlock();
        });
        while (!state->changed) {
            if (c.timed)
                state->ranOut = state->mutex.waitFor(60000);
            else
                state->mutex.wait();
        }
        state->mutex.unlock();
        notifier.join();
    });
    ASSERT_TRUE(ended) << "the notification did not end the wait";
    EXPECT_TRUE(state->changed);
    EXPECT_FALSE(state->ranOut);
}

INSTANTIATE_TEST_SUITE_P(Waits, TMutexConditionWaitTest,
                         testing::Values(ConditionWaitCase{"Wait", false, false},
                                         ConditionWaitCase{"WaitNotifiedAll", false, true},
                                         ConditionWaitCase{"TimedWait", true, false},
                                         ConditionWaitCase{"TimedWaitNotifiedAll", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
