/*
 * Checks that ScopedLock releases its mutex both at the end of a scope and when an out-of-memory
 * jump leaves the scope. The heap entry frame tracks held mutexes, and a second thread probes
 * whether the lock is really free.
 */
#include <csetjmp>
#include <thread>

#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/HeapFixture.h"
#include "vm/gc/TMutex.h"

#include "player/core/util/ScopedLock.h"

namespace coreplayer {
namespace {

class ScopedLockTest : public TVgc::HeapFixture {};

// A player lock that another thread can try without blocking.
class ProbedMutex : public TVgc::TMutex {
public:
    // The holding thread may lock again, so only another thread's attempt shows whether the mutex
    // is held. The join makes the result ready to read.
    bool lockableFromAnotherThread()
    {
        bool locked = false;
        std::thread other([&] {
            locked = pthread_mutex_trylock(&m_mutex) == 0;
            if (locked)
                pthread_mutex_unlock(&m_mutex);
        });
        other.join();
        return locked;
    }
};

TEST_F(ScopedLockTest, HoldsForItsScopeAndNests)
{
    ProbedMutex mutex;
    TVgc::HeapEntryFrame frame;
    {
        ScopedLock outer(mutex);
        {
            ScopedLock inner(mutex);
            EXPECT_EQ(mutex.holdCount(), 2u);
            EXPECT_FALSE(mutex.lockableFromAnotherThread());
        }
        // Leaving the inner scope gives back one hold only, so the frame must go on tracking the
        // mutex until the outer one ends.
        EXPECT_EQ(mutex.holdCount(), 1u);
        EXPECT_TRUE(frame.isTracked(&mutex));
    }
    EXPECT_EQ(mutex.holdCount(), 0u);
    EXPECT_FALSE(frame.isTracked(&mutex));
    EXPECT_TRUE(mutex.lockableFromAnotherThread());
}

TEST_F(ScopedLockTest, AnOutOfMemoryJumpReleasesTheLock)
{
    TVgc::PrintCapture quiet;
    ProbedMutex mutex;
    heap->holdDestruction();
    volatile bool jumped = false;
    {
        TVgc::HeapEntryFrame frame;
        // The first return is 0 and takes the locks; the jump returns here a second time with
        // another value. A long jump cannot be relied on to run the destructors of the two locks,
        // so both holds have to be released through the frame's tracking.
        if (setjmp(frame.jmpbuf()) == 0) {
            ScopedLock held(mutex);
            ScopedLock again(mutex);
            TVgc::GCHeap::abortOutOfMemory();
        } else {
            jumped = true;
        }
        EXPECT_EQ(mutex.holdCount(), 0u);
        EXPECT_FALSE(frame.isTracked(&mutex));
        EXPECT_TRUE(mutex.lockableFromAnotherThread());
    }
    EXPECT_TRUE(jumped);
    heap->releaseDestructionHold();
}

} // namespace
} // namespace coreplayer
