// What CTGlobals::install gives the platform threads: their start line in
// the player's life-events log, and an entry that the page heap guards, so
// that an out-of-memory abort inside it ends the thread as a return does.

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "LogFilesTestSupport.h"
#include "host/thread/TSafeThread.h"
#include "platform/ios/CTGlobals.h"
#include "player/core/player/SettingsFiles.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapFixture.h"

namespace vyr {
namespace {

class CTGlobalsThreadsTest : public TVgc::HeapFixture {
protected:
    void SetUp() override
    {
        HeapFixture::SetUp();
        CTGlobals::install();
    }
    void TearDown() override
    {
        // The factory, log hook and entry guard are process-wide, so they are taken out here,
        // while the heap still exists, rather than left for the next test.
        coreplayer::PlatformGlobals::installFactory(nullptr);
        host::TSafeThread::installLogHook(nullptr);
        host::TSafeThread::installEntryGuard(nullptr);
        HeapFixture::TearDown();
    }
};

void doNothing(host::TSafeThread&, void*) {}

TEST_F(CTGlobalsThreadsTest, AThreadsStartIsAPlayerLifeEvent)
{
    TemporaryDocuments documents;
    HeldGlobals globals;
    // Applied before the thread starts, so the start line already finds its log turned on.
    coreplayer::settings::applyAdministratorText(globals, "EnableFileLogging=4");
    host::TSafeThread thread(100);
    ASSERT_TRUE(thread.start(doNothing, nullptr, 0, "logged", nullptr));
    ASSERT_TRUE(thread.stopAndWait(2000));
    char expected[64];
    // The id is that of the thread calling start, not of the new one, and both values are cut to
    // 32 bits: 0x16fe87000 would print as 6fe87000.
    std::snprintf(expected, sizeof expected, "Thread Start: id=%x, instance=%x\n",
                  unsigned(uintptr_t(pthread_self())), unsigned(uintptr_t(&thread)));
    EXPECT_EQ(documents.logText("playerlifeevents.txt"), expected);
}

TEST_F(CTGlobalsThreadsTest, SuspendMarksAndResumptionsArePlayerLifeEvents)
{
    TemporaryDocuments documents;
    HeldGlobals globals;
    coreplayer::settings::applyAdministratorText(globals, "EnableFileLogging=4");
    host::TSafeThread thread(100);
    // The thread was never started; marking and resuming are logged all the same.
    thread.markForSuspend();
    thread.resume();
    const std::string text = documents.logText("playerlifeevents.txt");
    // Only fragments are looked for, since the ids vary; their order is not checked.
    for (const char* line : {"Mark thread for suspending: id=", ": Marked for suspending\n", "Thread Resumed: id="})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// Written on the started thread and read on the test's, hence atomic.
struct AbortingEntry {
    std::atomic<bool> entered{false};
    std::atomic<bool> returned{false};
};

void abortInside(host::TSafeThread&, void* data)
{
    auto* entry = static_cast<AbortingEntry*>(data);
    entry->entered = true;
    // Control leaves the entry here through the guard, so the store to returned below must not
    // happen.
    TVgc::GCHeap::abortOutOfMemory();
    entry->returned = true;
}

// Runs in a child process: the aborted heap is never given back.
TEST_F(CTGlobalsThreadsTest, AnAbortInsideTheEntryEndsTheThreadNormally)
{
    // The digits are started, entered, returned, ended and restarted: 11011 means that only
    // returned stayed false. The child leaves through _Exit, which skips destructors and the
    // fixture's teardown on the aborted heap.
    EXPECT_EXIT(
        {
            heap->holdDestruction();
            AbortingEntry entry;
            host::TSafeThread thread(100);
            const bool started = thread.start(abortInside, &entry, 0, "aborting", nullptr);
            const bool ended = thread.stopAndWait(2000);
            // The thread may be started again.
            const bool restarted = thread.start(doNothing, nullptr, 0, "again", nullptr) && thread.stopAndWait(2000);
            std::fprintf(stderr, "%d%d%d%d%d\n", started, entry.entered.load(), entry.returned.load(), ended,
                         restarted);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "11011\n");
}

} // namespace
} // namespace vyr
