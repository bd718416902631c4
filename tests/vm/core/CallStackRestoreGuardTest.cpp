/*
 * Checks that the guard puts the core's call stack top back when an abort unwinds past it, and
 * leaves it alone when its scope ends normally.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ExceptionTestSupport.h"
#include "vm/core/CallStackRestoreGuard.h"
#include "vm/gc/HeapEntryFrame.h"

namespace razuvez {
namespace {

using CallStackRestoreGuardTest = ExceptionFixture;

CallStackEntry* fakeEntry(uintptr_t n)
{
    // These addresses point at nothing; the tests just store and compare them.
    return reinterpret_cast<CallStackEntry*>(n * 16);
}

TEST_F(CallStackRestoreGuardTest, AbortUnwindPutsTheCallStackBack)
{
    core->setCallStackTop(fakeEntry(1));
    // The worker makes its own entry frame, so unwindAll is called on that one and not on the
    // fixture's.
    std::thread worker([&] {
        TVgc::HeapEntryFrame entry;
        CallStackRestoreGuard guard(core);
        EXPECT_TRUE(entry.isTracked(&guard));
        core->setCallStackTop(fakeEntry(2));
        entry.unwindAll();
        EXPECT_EQ(core->callStackTop(), fakeEntry(1));
        EXPECT_FALSE(entry.isTracked(&guard));
    });
    worker.join();
}

TEST_F(CallStackRestoreGuardTest, EndOfScopeUnregistersAndRestoresNothing)
{
    core->setCallStackTop(fakeEntry(1));
    {
        CallStackRestoreGuard guard(core);
        EXPECT_TRUE(frame->isTracked(&guard));
        core->setCallStackTop(fakeEntry(2));
    }
    EXPECT_EQ(core->callStackTop(), fakeEntry(2));
    core->setCallStackTop(nullptr);
}

} // namespace
} // namespace razuvez
